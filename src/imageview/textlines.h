// The text lines of a page: found by Tesseract's page layout analysis (no language data
// needed), in bitmap coordinates of the picture they were found on. The image follows
// these lines while the user types when "Follow text lines" is on.
//
// Tesseract was chosen because its layout analysis is well kept, handles skew, columns
// and marginal notes, gives a baseline per line and needs no trained language data;
// Leptonica (under it) is not needed directly, since the picture is handed over as grey
// bytes.
#pragma once

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRect>
#include <QString>

struct TTextLine {
    QRect Box;        // the line's bounding box
    QLineF Baseline;  // through the line's baseline, from its left to its right end

    // The baseline's height at x (the line's own ends extended).
    double BaselineAt(double x) const;
    double CentreY() const { return Box.top() + Box.height() / 2.0; }
    bool operator==(const TTextLine &) const = default;
};

// Finds the text lines of a picture; the lines come in reading order (OrderTextLines). Pages with
// more than maxSide pixels on their longer side are analysed at a reduced size (the
// lines are given back in the picture's own pixels). error (when given) is set when the
// analysis could not run; an empty list without error means no text was found.
constexpr int MaxDetectSide = 1800;
QList<TTextLine> DetectTextLines(const QImage &image, QString *error = nullptr, int maxSide = MaxDetectSide);

// Joins pieces of one printed line that the analysis gave as separate boxes side by side
// (columns, a marginal note level with the line): boxes that barely overlap horizontally
// and mostly overlap vertically become one. The result is sorted by the lines' centres.
QList<TTextLine> MergeTextLines(QList<TTextLine> lines);

// The lines in reading order. Columns are found by their gutters (a strip no line
// crosses, with at least three lines and a fifth of them on each side); each column is
// read from top to bottom before the next, and a line across the columns (a heading)
// ends the columns above it. Pieces of one line are joined within a column only, so a
// line never takes in its neighbour of the next column. A page without columns comes
// out as MergeTextLines gives it.
QList<TTextLine> OrderTextLines(QList<TTextLine> lines);

// The line the band sits on: among the lines whose box holds the band's centre (bitmap
// y), the one whose centre is nearest; -1 when none holds it.
int LineAtBand(const QList<TTextLine> &lines, double bandCentreY);
// The line to go to from the band's centre in direction +1 (down) or -1 (up): the
// neighbour of the line the band sits on, or the first line past the centre when the
// band sits on none; -1 when there is no such line.
int NextTextLine(const QList<TTextLine> &lines, double bandCentreY, int direction);
