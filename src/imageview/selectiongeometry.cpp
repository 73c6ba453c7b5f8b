/*
 * Computes image selections from plain arguments, without any widget state: a rectangle opened
 * between two corners, the part of the frame a press grabs, the rectangle after a drag, the same
 * rounded to whole pixels and kept inside the bitmap, and the whole pixels a location covers. Each
 * result depends only on the arguments, so the caller chooses how to combine them.
 */
#include "imageview/selectiongeometry.h"

#include <algorithm>
#include <cmath>

QRectF SelectionFromCorners(QPoint press, QPoint current, QSize bitmap)
{
    // Each edge is clamped on its own: a drag from (-20, 10) to (50, 600) on a 100 x 500 bitmap
    // gives left 0, top 10, right 50, bottom 500, and two points both left of the bitmap give a
    // zero-width rectangle.
    const int left = std::clamp(std::min(press.x(), current.x()), 0, bitmap.width());
    const int top = std::clamp(std::min(press.y(), current.y()), 0, bitmap.height());
    const int right = std::clamp(std::max(press.x(), current.x()), 0, bitmap.width());
    const int bottom = std::clamp(std::max(press.y(), current.y()), 0, bitmap.height());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF ConstrainSelection(const QRectF &proposed, QSize bitmap, bool keepSize, bool *limited)
{
    const QRectF n = proposed.normalized();
    // Edges are rounded before any limit, so 10.4..50.6 becomes 10..51 and the size may change by
    // a pixel.
    double left = std::round(n.left());
    double top = std::round(n.top());
    double right = std::round(n.right());
    double bottom = std::round(n.bottom());
    const double w = bitmap.width();
    const double h = bitmap.height();
    bool hit = false;
    if (keepSize) {
        // Slide back inside; a selection wider than the bitmap is cut below.
        const double dx = left < 0 ? -left : (right > w ? w - right : 0);
        const double dy = top < 0 ? -top : (bottom > h ? h - bottom : 0);
        if (dx != 0 || dy != 0) {
            hit = true;
            left += dx;
            right += dx;
            top += dy;
            bottom += dy;
        }
    }
    const double l = std::clamp(left, 0.0, w), t = std::clamp(top, 0.0, h);
    const double r = std::clamp(right, 0.0, w), b = std::clamp(bottom, 0.0, h);
    // limited is also set when only the clamp moved an edge, as for any resize past the bitmap.
    hit = hit || l != left || t != top || r != right || b != bottom;
    if (limited)
        *limited = hit;
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QRect SelectionPixels(const QRectF &location)
{
    const QRectF n = location.normalized();
    // 1.5..4.2 gives pixels 2..4, a width of 2; a location holding no whole pixel, such as
    // 1.2..1.8, gives a null QRect.
    const int left = int(std::ceil(n.left()));
    const int top = int(std::ceil(n.top()));
    const int right = int(std::floor(n.right()));
    const int bottom = int(std::floor(n.bottom()));
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

TSelectionHandle SelectionHandleAt(const QRectF &frame, QPointF p, double tolerance)
{
    const QRectF outer = frame.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    if (!outer.contains(p))
        return TSelectionHandle::None;
    // Small selections keep a body to grab: the edges take at most a third of each side.
    const double tx = std::min(tolerance, frame.width() / 3);
    const double ty = std::min(tolerance, frame.height() / 3);
    // A point outside the frame but inside the outer band always counts as an edge; left is tested
    // before right and top before bottom, so on a frame narrower than the band the left or top
    // edge wins.
    const bool left = std::abs(p.x() - frame.left()) <= std::max(tx, 0.0) || p.x() < frame.left();
    const bool right = !left && (std::abs(p.x() - frame.right()) <= std::max(tx, 0.0) || p.x() > frame.right());
    const bool top = std::abs(p.y() - frame.top()) <= std::max(ty, 0.0) || p.y() < frame.top();
    const bool bottom = !top && (std::abs(p.y() - frame.bottom()) <= std::max(ty, 0.0) || p.y() > frame.bottom());
    if (top && left)
        return TSelectionHandle::TopLeft;
    if (top && right)
        return TSelectionHandle::TopRight;
    if (bottom && left)
        return TSelectionHandle::BottomLeft;
    if (bottom && right)
        return TSelectionHandle::BottomRight;
    if (left)
        return TSelectionHandle::Left;
    if (right)
        return TSelectionHandle::Right;
    if (top)
        return TSelectionHandle::Top;
    if (bottom)
        return TSelectionHandle::Bottom;
    return TSelectionHandle::Body;
}

QRectF DragSelection(const QRectF &start, TSelectionHandle handle, QPointF delta)
{
    double l = start.left(), t = start.top(), r = start.right(), b = start.bottom();
    switch (handle) {
    case TSelectionHandle::None: return start;
    // A body drag only moves the rectangle; no bounds are applied here.
    case TSelectionHandle::Body: return start.translated(delta);
    case TSelectionHandle::Left: l += delta.x(); break;
    case TSelectionHandle::Right: r += delta.x(); break;
    case TSelectionHandle::Top: t += delta.y(); break;
    case TSelectionHandle::Bottom: b += delta.y(); break;
    case TSelectionHandle::TopLeft: l += delta.x(); t += delta.y(); break;
    case TSelectionHandle::TopRight: r += delta.x(); t += delta.y(); break;
    case TSelectionHandle::BottomLeft: l += delta.x(); b += delta.y(); break;
    case TSelectionHandle::BottomRight: r += delta.x(); b += delta.y(); break;
    }
    // normalized swaps edges that crossed: dragging Left of 0..10 by 15 gives 10..15.
    return QRectF(QPointF(l, t), QPointF(r, b)).normalized();
}
