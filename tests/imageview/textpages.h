// Scan-like pages with text at known places, drawn by ImageMagick, for the tests and the
// benchmark of text line finding: uneven line spacing, an optional skew about the page's
// centre and a marginal note level with two of the lines.
#pragma once

#include <QFile>
#include <QLineF>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

struct TTextPageSpec {
    int Width = 2480;
    int Height = 3508;
    int Lines = 36;
    int FontPixels = 42;         // the font's size in pixels (about 10 pt at 300 dpi)
    double SkewDegrees = 0;      // clockwise
    bool MarginalNote = true;
    QString Font = QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf");
};

struct TTextPageTruth {
    QList<QLineF> Baselines;  // one per line of the body text, after the skew
    double LineHeight = 0;    // the font's size in pixels
};

// The i-th line's text: words of a fixed pseudo-random sequence, about 60 letters.
inline QString TextPageLine(int i)
{
    static const char *const words[] = {"the", "quick", "parish", "register", "of", "baptisms", "anno", "domini",
                                        "was", "kept", "by", "Johannes", "Mercator", "clerk", "in", "county",
                                        "marriage", "between", "Thomas", "and", "Elizabeth", "witnessed", "year",
                                        "lord", "seventeen", "hundred", "daughter", "son", "buried", "church"};
    unsigned seed = 2166136261u ^ static_cast<unsigned>(i * 7919);
    QString line;
    while (line.size() < 58) {
        seed = seed * 1103515245u + 12345u;
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += QLatin1String(words[(seed >> 16) % (sizeof(words) / sizeof(*words))]);
    }
    return line;
}

// Draws the page into path (a jpg); empty truth when ImageMagick failed.
inline TTextPageTruth MakeTextPage(const QString &path, const TTextPageSpec &spec = TTextPageSpec())
{
    TTextPageTruth truth;
    const int left = spec.Width / 8;
    QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(spec.Width).arg(spec.Height),
                     QStringLiteral("xc:white"), QStringLiteral("-fill"), QStringLiteral("black"),
                     QStringLiteral("-font"), spec.Font, QStringLiteral("-pointsize"),
                     QString::number(spec.FontPixels)};
    // Uneven spacing: the gaps cycle through 1.6, 2.1, 1.8, 2.5 and 1.7 font sizes.
    static const double gaps[] = {1.6, 2.1, 1.8, 2.5, 1.7};
    QList<double> ys;
    double y = spec.Height / 14.0;
    for (int i = 0; i < spec.Lines && y < spec.Height - spec.Height / 14.0; ++i) {
        ys.append(y);
        args << QStringLiteral("-annotate") << QStringLiteral("+%1+%2").arg(left).arg(qRound(y)) << TextPageLine(i);
        y += gaps[i % 5] * spec.FontPixels;
    }
    if (spec.MarginalNote && ys.size() > 8) {
        // Two short lines in the left margin, level with lines 6 and 7.
        args << QStringLiteral("-pointsize") << QString::number(spec.FontPixels * 2 / 3);
        args << QStringLiteral("-annotate") << QStringLiteral("+%1+%2").arg(spec.Width / 60).arg(qRound(ys[6]))
             << QStringLiteral("nota bene");
        args << QStringLiteral("-annotate") << QStringLiteral("+%1+%2").arg(spec.Width / 60).arg(qRound(ys[7]))
             << QStringLiteral("vide infra");
    }
    if (spec.SkewDegrees != 0)
        args << QStringLiteral("-virtual-pixel") << QStringLiteral("white") << QStringLiteral("-distort")
             << QStringLiteral("SRT") << QString::number(spec.SkewDegrees);
    args << QStringLiteral("-quality") << QStringLiteral("85") << path;
    QProcess convert;
    convert.start(QStringLiteral("convert"), args);
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0 || !QFile::exists(path))
        return truth;
    // The body lines' baselines, turned with the page about its centre (y grows downwards,
    // so a clockwise turn is a positive angle here).
    const double a = spec.SkewDegrees * M_PI / 180.0;
    const double cx = spec.Width / 2.0, cy = spec.Height / 2.0;
    auto turn = [&](double x, double yy) {
        return QPointF(cx + (x - cx) * std::cos(a) - (yy - cy) * std::sin(a),
                       cy + (x - cx) * std::sin(a) + (yy - cy) * std::cos(a));
    };
    const double right = spec.Width - spec.Width / 8.0;
    for (double base : ys)
        truth.Baselines.append(QLineF(turn(left, base), turn(right, base)));
    truth.LineHeight = spec.FontPixels;
    return truth;
}

struct TTextLineScore {
    int Found = 0;          // true lines with a found baseline within a quarter line height
    int Total = 0;
    int Extra = 0;          // found lines that match no true line
    double WorstError = 0;  // of the lines found, in pixels
};

// Compares found lines (as baselines) with the truth, at the middle of each true line.
inline TTextLineScore ScoreTextLines(const QList<QLineF> &found, const TTextPageTruth &truth)
{
    TTextLineScore score;
    score.Total = int(truth.Baselines.size());
    const double tolerance = truth.LineHeight / 4;
    QList<bool> used(found.size(), false);
    for (const QLineF &t : truth.Baselines) {
        const QPointF mid = t.center();
        int best = -1;
        double bestError = 0;
        for (int i = 0; i < found.size(); ++i) {
            const QLineF &f = found[i];
            const double dx = f.x2() - f.x1();
            const double yAt = std::abs(dx) < 1e-9 ? f.y1() : f.y1() + (mid.x() - f.x1()) * (f.y2() - f.y1()) / dx;
            const double e = std::abs(yAt - mid.y());
            if (best < 0 || e < bestError) {
                best = i;
                bestError = e;
            }
        }
        if (best >= 0 && bestError <= tolerance) {
            ++score.Found;
            used[best] = true;
            score.WorstError = std::max(score.WorstError, bestError);
        }
    }
    score.Extra = int(std::count(used.begin(), used.end(), false));
    return score;
}

// The characters to change, insert or delete to turn a into b (Levenshtein): the errors of a
// line read from a page against its truth.
inline int EditDistance(const QString &a, const QString &b)
{
    std::vector<int> prev(size_t(b.size()) + 1), cur(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        prev[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (int j = 1; j <= b.size(); ++j)
            cur[size_t(j)] = std::min({prev[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1), prev[size_t(j)] + 1,
                                       cur[size_t(j - 1)] + 1});
        std::swap(prev, cur);
    }
    return prev[size_t(b.size())];
}
