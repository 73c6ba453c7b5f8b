/*
 * Converts between ruler pixels and paragraph points and decides where markers stand and land.
 * MakeScale builds the Scale that every other function reads. Ticks walks the grid of small steps
 * across a pixel range. HitTest maps a mouse position to a marker. PointsAt, DragIndent and
 * DragTab turn a dragged x into whole points clamped to the text area. The functions keep no
 * state; each result depends only on its arguments.
 */
#include "editor/rulergeometry.h"

#include "editor/paraunits.h"

#include <algorithm>
#include <cmath>

namespace RulerGeometry {

Scale MakeScale(double origin, int zoomPercent, double textWidthPt, int unit)
{
    Scale s;
    s.Origin = origin;
    // A zoom below 1 counts as 1, so the factor is never zero and ToPoints never divides by it;
    // zoom 150 gives 4/3 × 1.5 = 2.0 pixels per point.
    s.PixelsPerPoint = 4.0 / 3.0 * std::max(1, zoomPercent) / 100.0;
    s.TextWidthPt = std::max(0.0, textWidthPt);
    // Any unit other than 1 falls back to inches.
    s.Unit = unit == 1 ? 1 : 0;
    return s;
}

double SnapStepPt(int unit)
{
    // Centimetres step 72 / 2.54 / 4 ≈ 7.087 pt; inches step 9 pt.
    return unit == 1 ? 72.0 / 2.54 / 4.0 : 72.0 / 8.0;
}

QList<Tick> Ticks(const Scale &scale, double fromX, double toX)
{
    QList<Tick> ticks;
    const int perUnit = scale.Unit == 1 ? 4 : 8; // small steps per whole unit
    const double step = SnapStepPt(scale.Unit);
    // first and last are step indices; the 1e-9 allowance keeps a tick lying exactly on an edge
    // from being lost to floating-point error.
    const long first = long(std::ceil(scale.ToPoints(fromX) / step - 1e-9));
    const long last = long(std::floor(scale.ToPoints(toX) / step + 1e-9));
    for (long i = first; i <= last; ++i) {
        Tick t;
        t.X = scale.ToPixels(i * step);
        // C++ % keeps the sign of i, so adding perUnit folds ticks left of the text edge into [0,
        // perUnit): i = -3 with 8 per inch gives -3 + 8 = 5.
        const long inUnit = ((i % perUnit) + perUnit) % perUnit;
        if (inUnit == 0) {
            t.Type = Tick::Whole;
            // At a whole unit the division is exact, so negative labels come out right: i = -16 in
            // inches labels -2.
            t.Number = int(i / perUnit);
        } else if (inUnit == perUnit / 2) {
            t.Type = Tick::Half;
        }
        ticks.append(t);
    }
    return ticks;
}

double FirstIndentX(const Scale &scale, const Indents &in) { return scale.ToPixels(in.LeftIndent + in.FirstIndent); }
double LeftIndentX(const Scale &scale, const Indents &in) { return scale.ToPixels(in.LeftIndent); }
double RightIndentX(const Scale &scale, const Indents &in)
{
    return scale.ToPixels(scale.TextWidthPt - in.RightIndent);
}

Hit HitTest(const Scale &scale, const Indents &indents, const QList<TextFormat::TabStop> &tabs, double x, double y,
            int height)
{
    if (y < 0 || y >= height)
        return {};
    const double mid = height / 2.0;
    // Half a pixel of allowance: marker positions are fractions of pixels.
    const auto near = [x](double markerX) { return std::abs(x - markerX) <= MarkerHalfWidth + 0.5; };
    // The upper half only offers the first-line triangle. Below it the left indent is tested
    // before the right one, so where both lie within reach the left wins.
    if (y < mid) {
        if (near(FirstIndentX(scale, indents)))
            return {Marker::FirstIndent, -1};
    } else {
        if (near(LeftIndentX(scale, indents)))
            return {y >= height - 6 ? Marker::LeftIndent : Marker::HangingIndent, -1};
        if (near(RightIndentX(scale, indents)))
            return {Marker::RightIndent, -1};
    }
    // Tab stops sit on the scale; the nearest one within reach wins.
    int best = -1;
    // Tabs are tried only after the indent markers miss, so an indent marker within reach hides a
    // tab. With strict <, a tab at exactly the reach limit is not taken, and on equal distances
    // the first tab wins.
    double bestDistance = MarkerHalfWidth + 0.5;
    for (int i = 0; i < tabs.size(); ++i) {
        const double d = std::abs(x - scale.ToPixels(tabs[i].positionPt));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (best >= 0)
        return {Marker::Tab, best};
    return {};
}

int PointsAt(const Scale &scale, double x, bool snap)
{
    double points = scale.ToPoints(x);
    if (snap) {
        const double step = SnapStepPt(scale.Unit);
        // In centimetres, x at 20 pt gives 20 / 7.087 ≈ 2.82 steps, which rounds to 3; 3 × 7.087 ≈
        // 21.26 then rounds to 21 pt.
        points = std::round(points / step) * step;
    }
    return ParaUnits::RoundHalfEven(points);
}

Indents DragIndent(const Scale &scale, const Indents &start, Marker marker, double x, bool snap)
{
    // The width is floored to whole points, because the indents are whole points.
    const int width = int(std::floor(scale.TextWidthPt));
    const int at = PointsAt(scale, x, snap);
    Indents r = start;
    // leftLimit is the furthest the first line or left indent may go and still leave
    // MinTextWidthPt before the right indent: width 468 and right 36 give 414. It never drops
    // below 0.
    const int leftLimit = std::max(0, width - start.RightIndent - MinTextWidthPt);
    switch (marker) {
    case Marker::FirstIndent: {
        // The first line moves alone.
        const int firstLine = std::clamp(at, 0, leftLimit);
        // The first line's absolute position is clamped first, then stored back relative to the
        // unchanged left indent.
        r.FirstIndent = firstLine - start.LeftIndent;
        break;
    }
    case Marker::HangingIndent: {
        // The other lines move; the first line stays where it is.
        const int firstLine = start.LeftIndent + start.FirstIndent;
        r.LeftIndent = std::clamp(at, 0, leftLimit);
        // With left 36 and first -18 the first line sits at 18; dragging to 72 gives left 72 and
        // first -54, so the first line stays at 18.
        r.FirstIndent = firstLine - r.LeftIndent;
        break;
    }
    case Marker::LeftIndent: {
        // Both move together, the first line keeping its distance (and staying on the text area).
        const int low = std::max(0, -start.FirstIndent);
        const int high = std::max(low, leftLimit - std::max(0, start.FirstIndent));
        r.LeftIndent = std::clamp(at, low, high);
        break;
    }
    case Marker::RightIndent: {
        const int leftmost = std::max(start.LeftIndent, start.LeftIndent + start.FirstIndent);
        // at counts from the left edge while the right indent counts from the right edge, hence
        // width - at. The upper bound keeps 18 pt between the further-right of left indent and
        // first line and the right indent.
        r.RightIndent = std::clamp(width - at, 0, std::max(0, width - leftmost - MinTextWidthPt));
        break;
    }
    default:
        break;
    }
    return r;
}

int DragTab(const Scale &scale, double x, bool snap)
{
    // The width is at least 1, so the range [1, width] stays valid when the text area is 0 wide.
    const int width = std::max(1, int(std::floor(scale.TextWidthPt)));
    return std::clamp(PointsAt(scale, x, snap), 1, width);
}

bool TabDraggedOff(double y, int height)
{
    // The pointer must be strictly more than 12 pixels past the ruler's top or bottom edge.
    return y < -TabRemoveDistance || y > height + TabRemoveDistance;
}

}
