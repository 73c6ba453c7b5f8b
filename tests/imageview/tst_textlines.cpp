// Text lines of a page: the stepping rules on lines given by hand (tables), the joining
// of pieces of one line, and the page layout analysis on pages drawn by ImageMagick at
// known line positions (uneven spacing, a 2 degree skew, a marginal note, a cursive font).
#include "imageview/textlinefinder.h"
#include "imageview/textlines.h"

#include "testenv.h"
#include "textpages.h"

#include <QStandardPaths>
#include <QTest>

namespace {
TTextLine lineAt(int left, int top, int right, int bottom)
{
    TTextLine l;
    l.Box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    l.Baseline = QLineF(left, bottom - 5, right, bottom - 5);
    return l;
}

// Four lines with uneven gaps; the third is long.
QList<TTextLine> page()
{
    return {lineAt(100, 100, 900, 130), lineAt(100, 150, 900, 180), lineAt(100, 230, 1200, 262),
            lineAt(100, 275, 700, 305)};
}
} // namespace

Q_DECLARE_METATYPE(TTextLine)

class TestTextLines : public QObject {
    Q_OBJECT
private slots:
    void nextLine_data()
    {
        QTest::addColumn<double>("bandCentre");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the first, down") << 115.0 << 1 << 1;
        QTest::newRow("on the second, down past a wide gap") << 165.0 << 1 << 2;
        QTest::newRow("on the last, down: none") << 290.0 << 1 << -1;
        QTest::newRow("on the first, up: none") << 115.0 << -1 << -1;
        QTest::newRow("on the third, up") << 246.0 << -1 << 1;
        QTest::newRow("above every line, down") << 20.0 << 1 << 0;
        QTest::newRow("in a gap, down") << 200.0 << 1 << 2;
        QTest::newRow("in a gap, up") << 200.0 << -1 << 1;
        QTest::newRow("below every line, up") << 900.0 << -1 << 3;
    }
    void nextLine()
    {
        QFETCH(double, bandCentre);
        QFETCH(int, direction);
        QFETCH(int, expected);
        QCOMPARE(NextTextLine(page(), bandCentre, direction), expected);
        QCOMPARE(NextTextLine({}, bandCentre, direction), -1);
    }

    void overlappingBoxesOfASkewedPage()
    {
        // Skewed lines: each box reaches into its neighbours' heights. The band on a line
        // (centred on it) stays that line, and the next is the one below.
        QList<TTextLine> lines = {lineAt(0, 100, 2000, 190), lineAt(0, 150, 2000, 240), lineAt(0, 200, 2000, 290)};
        lines = MergeTextLines(lines);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(LineAtBand(lines, 195), 1);
        QCOMPARE(NextTextLine(lines, 195, 1), 2);
        QCOMPARE(NextTextLine(lines, 195, -1), 0);
    }

    void piecesOfOneLineAreJoined_data()
    {
        QTest::addColumn<QList<TTextLine>>("pieces");
        QTest::addColumn<int>("count");
        QTest::newRow("a marginal note level with a line")
            << QList<TTextLine>{lineAt(300, 100, 2000, 140), lineAt(20, 104, 250, 136)} << 1;
        QTest::newRow("two columns") << QList<TTextLine>{lineAt(100, 100, 1000, 140), lineAt(1100, 102, 2000, 141)}
                                     << 1;
        QTest::newRow("two lines one above the other")
            << QList<TTextLine>{lineAt(100, 100, 1000, 140), lineAt(100, 160, 1000, 200)} << 2;
        QTest::newRow("a note between two lines stays apart")
            << QList<TTextLine>{lineAt(300, 100, 2000, 140), lineAt(20, 130, 250, 170), lineAt(300, 160, 2000, 200)}
            << 3;
    }
    void piecesOfOneLineAreJoined()
    {
        QFETCH(QList<TTextLine>, pieces);
        QFETCH(int, count);
        const QList<TTextLine> merged = MergeTextLines(pieces);
        QCOMPARE(merged.size(), count);
        if (count == 1) {
            QRect all;
            for (const TTextLine &l : pieces)
                all = all.united(l.Box);
            QCOMPARE(merged[0].Box, all);
            // The baseline spans the joined line.
            QCOMPARE(merged[0].Baseline.x1(), double(all.left()));
        }
    }

    void twoColumnsAreReadColumnByColumn()
    {
        // A heading across the page, two columns of four lines (the right column set a
        // little lower, as printing does), a line across at the foot, then two more
        // short columns.
        QList<TTextLine> lines{lineAt(100, 40, 2000, 80)};
        for (int i = 0; i < 4; ++i) {
            lines << lineAt(100, 120 + 50 * i, 1000, 150 + 50 * i);
            lines << lineAt(1100, 124 + 50 * i, 2000, 153 + 50 * i);
        }
        lines << lineAt(100, 340, 2000, 370);
        for (int i = 0; i < 3; ++i) {
            lines << lineAt(100, 400 + 50 * i, 1000, 430 + 50 * i);
            lines << lineAt(1100, 400 + 50 * i, 1900, 430 + 50 * i);
        }
        const QList<TTextLine> ordered = OrderTextLines(lines);
        QStringList order;
        for (const TTextLine &l : ordered)
            order << QStringLiteral("%1@%2").arg(l.Box.left()).arg(l.Box.top());
        QCOMPARE(order, (QStringList{"100@40",   "100@120",  "100@170",  "100@220",  "100@270",  "1100@124",
                                     "1100@174", "1100@224", "1100@274", "100@340",  "100@400",  "100@450",
                                     "100@500",  "1100@400", "1100@450", "1100@500"}));
        // No line took in its neighbour of the other column: sixteen lines stay sixteen.
        QCOMPARE(ordered.size(), lines.size());

        // One column with a marginal note beside two of its lines: joined as before.
        QList<TTextLine> single;
        for (int i = 0; i < 8; ++i)
            single << lineAt(300, 100 + 50 * i, 2000, 130 + 50 * i);
        single << lineAt(20, 152, 250, 178) << lineAt(20, 202, 250, 228);
        QCOMPARE(OrderTextLines(single), MergeTextLines(single));
        QCOMPARE(OrderTextLines(single).size(), 8);
    }

    void layoutAnalysisFindsTheLines_data()
    {
        QTest::addColumn<double>("skew");
        QTest::addColumn<QString>("font");
        const QString roman = TTextPageSpec().Font;
        const QString cursive = QStringLiteral("/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf");
        QTest::newRow("straight, roman") << 0.0 << roman;
        QTest::newRow("2 degrees, roman") << 2.0 << roman;
        QTest::newRow("2 degrees, cursive") << 2.0 << cursive;
    }
    void layoutAnalysisFindsTheLines()
    {
        QFETCH(double, skew);
        QFETCH(QString, font);
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            QSKIP("ImageMagick's convert is needed to draw the pages");
        if (!QFile::exists(font))
            QSKIP("the URW fonts (fonts-urw-base35) are needed to draw the pages");
        TTextPageSpec spec;
        spec.SkewDegrees = skew;
        spec.Font = font;
        const QString path = TestEnv::FreshFolder(QStringLiteral("pages")) + "/page.jpg";
        const TTextPageTruth truth = MakeTextPage(path, spec);
        QVERIFY(!truth.Baselines.isEmpty());
        const QImage image(path);
        QCOMPARE(image.size(), QSize(spec.Width, spec.Height));
        QString error;
        const QList<TTextLine> lines = DetectTextLines(image, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QList<QLineF> baselines;
        for (const TTextLine &l : lines)
            baselines.append(l.Baseline);
        const TTextLineScore score = ScoreTextLines(baselines, truth);
        qInfo("%s: %d of %d lines within a quarter line height, worst %.1f px, %d other lines",
              QTest::currentDataTag(), score.Found, score.Total, score.WorstError, score.Extra);
        // At least 95 % of the lines, each within a quarter of a line height.
        QVERIFY(score.Found * 100 >= score.Total * 95);
        // The marginal note joins its line instead of making lines of its own.
        QVERIFY(score.Extra <= 1);
        // Lines come from top to bottom.
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines[i - 1].CentreY() <= lines[i].CentreY());
    }

    void finderWorksOffTheCallingThread()
    {
        TTextLineFinder finder;
        QImage blank(600, 800, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        const TTextLineKey key{QStringLiteral("blank"), 1, 0, false, 1};
        finder.Request(key, blank, true);
        finder.Request(key, blank, true);
        QVERIFY(finder.WaitUntilIdle(60000));
        QCOMPARE(finder.DetectionsRun(), 1);
        // A page without text has no lines, and that is known (not asked again).
        QVERIFY(finder.Lines(key).has_value());
        QVERIFY(finder.Lines(key)->isEmpty());
        finder.Request(key, blank, false);
        QVERIFY(finder.WaitUntilIdle(60000));
        QCOMPARE(finder.DetectionsRun(), 1);
        // A page turned differently is another page.
        TTextLineKey turned = key;
        turned.Rotation = 1;
        QVERIFY(!finder.Lines(turned));
    }
};

QUILLORA_TEST_MAIN(TestTextLines)
#include "tst_textlines.moc"
