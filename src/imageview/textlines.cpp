/*
 * Detects text lines with Tesseract's layout analysis on a grey and possibly reduced copy of the
 * picture, scales the boxes and baselines back to the picture's pixels and puts them in reading
 * order. OrderTextLines finds column gutters and groups the lines by column and by the lines that
 * run across. It hands each group to MergeTextLines, which joins side-by-side pieces of one
 * printed line and sorts by centre. LineAtBand and NextTextLine then look lines up in that order
 * from a band's vertical centre.
 */
#include "imageview/textlines.h"

#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

double TTextLine::BaselineAt(double x) const
{
    // A vertical baseline, with both ends at one x, has no slope, so the height of its first end
    // is given for every x.
    const double dx = Baseline.x2() - Baseline.x1();
    if (std::abs(dx) < 1e-9)
        return Baseline.y1();
    return Baseline.y1() + (x - Baseline.x1()) * (Baseline.y2() - Baseline.y1()) / dx;
}

namespace {

// The picture as 8-bit grey, reduced by a whole factor by averaging f x f blocks.
QImage GreyReduced(const QImage &image, int f)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (f <= 1)
        return grey;
    // Integer division drops the right and bottom rims that do not fill a whole f x f block: a
    // picture 1001 pixels wide at f = 2 gives 500 columns, and its last source column is never
    // averaged.
    const int w = grey.width() / f, h = grey.height() / f;
    QImage out(w, h, QImage::Format_Grayscale8);
    // sums holds one block total per output column and is cleared for each output row, then filled
    // from f source rows.
    std::vector<unsigned> sums(static_cast<size_t>(w));
    const unsigned area = static_cast<unsigned>(f * f);
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = 0; k < f; ++k) {
            const uchar *src = grey.constScanLine(y * f + k);
            for (int x = 0; x < w; ++x) {
                const uchar *p = src + x * f;
                unsigned s = 0;
                for (int j = 0; j < f; ++j)
                    s += p[j];
                sums[static_cast<size_t>(x)] += s;
            }
        }
        uchar *dst = out.scanLine(y);
        // Adding half the area rounds the mean to the nearest value instead of down: at f = 2 a
        // block sum of 6 gives (6 + 2) / 4 = 2.
        for (int x = 0; x < w; ++x)
            dst[x] = static_cast<uchar>((sums[static_cast<size_t>(x)] + area / 2) / area);
    }
    return out;
}

} // namespace

QList<TTextLine> DetectTextLines(const QImage &image, QString *error, int maxSide)
{
    if (error)
        error->clear();
    // Pictures narrower or lower than 8 pixels give no lines and leave error empty.
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return {};
    const int longer = std::max(image.width(), image.height());
    // f is the rounded-up quotient of the longer side by maxSide: a 4000-pixel side with maxSide
    // 1800 gives (4000 + 1799) / 1800 = 3 and is analysed at 1333 pixels. The inner max keeps the
    // divisor from being zero.
    const int f = std::max(1, (longer + maxSide - 1) / std::max(1, maxSide));
    const QImage grey = GreyReduced(image, f);

    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);
    // The grey copy is passed as one byte per pixel together with its own row stride, so any
    // padding at the end of each row is stepped over.
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    // A stated resolution spares the estimate (and its message on stderr); scans are
    // usually 300 dpi at full size.
    api.SetSourceResolution(std::max(70, 300 / f));
    // AnalyseLayout gives an iterator that the caller deletes, hence the unique_ptr. A null
    // iterator means the analysis did not run, which is reported through error with an empty list.
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    QList<TTextLine> lines;
    if (!it) {
        if (error)
            *error = QStringLiteral("The page layout analysis failed.");
        return lines;
    }
    it->Begin();
    do {
        int l = 0, t = 0, r = 0, b = 0;
        // Elements without a text-line box are skipped; continue inside a do-while still evaluates
        // Next, so the walk goes on.
        if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b))
            continue;
        // The box's bottom edge serves as a flat baseline, which is also used when Tesseract gives
        // no baseline.
        int x1 = l, y1 = b, x2 = r, y2 = b;
        if (!it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)) {
            x1 = l;
            x2 = r;
            y1 = y2 = b;
        }
        TTextLine line;
        // Scaling by f maps the reduced pixels back. The code takes r and b as one past the box,
        // so r * f - 1 is the last pixel covered: edges 10 and 20 at f = 3 span 30 to 59.
        line.Box = QRect(QPoint(l * f, t * f), QPoint(r * f - 1, b * f - 1));
        line.Baseline = QLineF(x1 * f, y1 * f, x2 * f, y2 * f);
        // Specks and rules are no lines of text.
        if (line.Box.height() >= 4 && line.Box.width() >= 4)
            lines.append(line);
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return OrderTextLines(lines);
}

QList<TTextLine> OrderTextLines(QList<TTextLine> lines)
{
    constexpr int MinPerColumn = 3;
    // Fewer than six lines cannot form two columns of three each, so they are only merged.
    if (lines.size() < 2 * MinPerColumn)
        return MergeTextLines(std::move(lines));
    int left = lines.first().Box.left(), right = lines.first().Box.right();
    std::vector<int> heights;
    for (const TTextLine &l : lines) {
        left = std::min(left, l.Box.left());
        right = std::max(right, l.Box.right());
        heights.push_back(l.Box.height());
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int width = right - left + 1;
    const int minGutter = std::max(heights[heights.size() / 2], width / 50);
    // 1. Where no line of column width (narrower than 60 % of the text) lies.
    const auto narrow = [&](const TTextLine &l) { return l.Box.width() * 10 <= width * 6; };
    // coverage is a difference array with +1 at each narrow line's left and -1 just past its
    // right. Its running sum below is the number of narrow lines over each x, and the extra slot
    // takes the -1 of a line that ends at right.
    std::vector<int> coverage(static_cast<size_t>(width) + 1, 0);
    int narrowCount = 0;
    for (const TTextLine &l : lines) {
        if (!narrow(l))
            continue;
        ++narrowCount;
        ++coverage[static_cast<size_t>(l.Box.left() - left)];
        --coverage[static_cast<size_t>(l.Box.right() - left + 1)];
    }
    // 2. Gutters: gaps wide enough with enough lines on each side.
    std::vector<std::pair<int, int>> gutters;
    int run = 0, covered = 0;
    // run counts consecutive uncovered columns, and a gap is judged only when a covered column
    // follows it. A strip at the right edge is therefore never judged, and one at the left edge
    // fails the count of lines before it.
    for (int x = 0; x < width; ++x) {
        covered += coverage[static_cast<size_t>(x)];
        if (covered > 0) {
            if (run >= minGutter) {
                const int g0 = left + x - run, g1 = left + x - 1;
                int before = 0, after = 0;
                for (const TTextLine &l : lines) {
                    if (!narrow(l))
                        continue;
                    before += l.Box.right() < g0;
                    after += l.Box.left() > g1;
                }
                // Each side needs three narrow lines lying wholly on it and a fifth of all narrow
                // lines: with 40 narrow lines, at least 8 on each side.
                if (before >= MinPerColumn && after >= MinPerColumn && before * 5 >= narrowCount &&
                    after * 5 >= narrowCount)
                    gutters.emplace_back(g0, g1);
            }
            run = 0;
        } else {
            ++run;
        }
    }
    if (gutters.empty())
        return MergeTextLines(std::move(lines));

    // 3. Each line to its column, or across the columns.
    const int columns = static_cast<int>(gutters.size()) + 1;
    std::vector<QList<TTextLine>> inColumn(static_cast<size_t>(columns));
    QList<TTextLine> across;
    for (const TTextLine &l : lines) {
        int column = 0;
        bool crosses = false;
        // A line's column is the number of gutters wholly to its left, and a line that reaches
        // into any gutter goes across.
        for (const auto &[g0, g1] : gutters) {
            if (l.Box.left() > g1)
                ++column;
            else if (l.Box.right() >= g0)
                crosses = true;
        }
        if (crosses)
            across.append(l);
        else
            inColumn[static_cast<size_t>(column)].append(l);
    }
    // Merging within each column only keeps a line from being joined with its level neighbour in
    // the next column.
    for (QList<TTextLine> &c : inColumn)
        c = MergeTextLines(std::move(c));
    across = MergeTextLines(std::move(across));

    // 4. Section by section between the lines across: the columns left to right.
    QList<TTextLine> ordered;
    double from = -1e12;
    // The loop runs one step past the last line across, with to = 1e12, so the column lines below
    // the last heading are also output. Each section is half-open on centres, so every column line
    // lands in exactly one section.
    for (qsizetype a = 0; a <= across.size(); ++a) {
        const double to = a < across.size() ? across[a].CentreY() : 1e12;
        for (const QList<TTextLine> &c : inColumn)
            for (const TTextLine &l : c)
                if (l.CentreY() >= from && l.CentreY() < to)
                    ordered.append(l);
        if (a < across.size())
            ordered.append(across[a]);
        from = to;
    }
    return ordered;
}

QList<TTextLine> MergeTextLines(QList<TTextLine> lines)
{
    auto byCentre = [](const TTextLine &a, const TTextLine &b) { return a.CentreY() < b.CentreY(); };
    std::sort(lines.begin(), lines.end(), byCentre);
    bool merged = true;
    while (merged) {
        merged = false;
        for (qsizetype i = 0; i < lines.size() && !merged; ++i) {
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                const QRect a = lines[i].Box, b = lines[j].Box;
                // The search for partners of line i stops at the first later line whose top lies
                // below a's box.
                if (b.top() > a.bottom())
                    break;
                const int hOverlap = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
                const int vOverlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                // Worked case: widths 100 and 80 with hOverlap 5 pass, since 5 <= 80 / 10 = 8, and
                // heights 30 and 20 with vOverlap 12 pass, since 12 >= 10.
                const int minW = std::min(a.width(), b.width());
                const int minH = std::min(a.height(), b.height());
                // Side by side (at most a tenth of the narrower overlapping) and level
                // (at least half the lower one shared).
                if (hOverlap > minW / 10 || vOverlap < minH / 2)
                    continue;
                TTextLine joined;
                joined.Box = a.united(b);
                // The wider piece carries the slope; the baseline spans the whole line.
                const TTextLine &wide = a.width() >= b.width() ? lines[i] : lines[j];
                // The wider piece's baseline is evaluated at the ends of the united box, so it is
                // extended over the narrower piece.
                joined.Baseline = QLineF(joined.Box.left(), wide.BaselineAt(joined.Box.left()), joined.Box.right(),
                                         wide.BaselineAt(joined.Box.right()));
                lines[i] = joined;
                lines.removeAt(j);
                merged = true;
                // After each join the scan starts again from the first line on a resorted list,
                // because the joined box has a new centre. It ends when a full pass joins nothing.
                break;
            }
        }
        if (merged)
            std::sort(lines.begin(), lines.end(), byCentre);
    }
    return lines;
}

int LineAtBand(const QList<TTextLine> &lines, double bandCentreY)
{
    int best = -1;
    double bestDistance = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect &box = lines[i].Box;
        // The band's centre may lie up to bottom() + 1, the box's end one past its last row. Among
        // the boxes that hold it, the nearest centre wins, and on a tie the earlier index wins.
        if (bandCentreY < box.top() || bandCentreY > box.bottom() + 1)
            continue;
        const double d = std::abs(lines[i].CentreY() - bandCentreY);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

int NextTextLine(const QList<TTextLine> &lines, double bandCentreY, int direction)
{
    const int current = LineAtBand(lines, bandCentreY);
    if (current >= 0) {
        // On a line, the answer is the neighbouring index, so it follows the list's order, which
        // is reading order for an ordered list, rather than position on the page. Past either end
        // it is -1.
        const int next = current + (direction > 0 ? 1 : -1);
        return next >= 0 && next < lines.size() ? next : -1;
    }
    if (direction > 0) {
        // Off any line, going down takes the first line in list order whose centre is below the
        // band, and going up takes the last one whose centre is above it.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].CentreY() > bandCentreY)
                return static_cast<int>(i);
        return -1;
    }
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].CentreY() < bandCentreY)
            return static_cast<int>(i);
    return -1;
}
