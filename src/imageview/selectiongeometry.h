// The arithmetic of an image selection: a rectangle in bitmap coordinates that the user
// drags open, moves and resizes with handles. Plain functions, so that the rules can be
// checked by tables without a window.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

// What part of the selection's frame lies under the pointer.
enum class TSelectionHandle { None, Body, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The rectangle spanned by the press point and the current point (bitmap pixels),
// normalised and clamped to the bitmap: left and top at least 0, right at most the width,
// bottom at most the height. Right and bottom are edges (exclusive), so a drag from (300, 400)
// to (100, 50) gives left 100, top 50, right 300, bottom 400.
QRectF SelectionFromCorners(QPoint press, QPoint current, QSize bitmap);

// A location proposed while the user moves or resizes the selection: rounded to whole
// pixels and kept inside the bitmap. A moved selection (keepSize) slides back inside with
// its size kept; a resized one is cut at the bitmap's edges. limited tells whether a
// limit applied.
QRectF ConstrainSelection(const QRectF &proposed, QSize bitmap, bool keepSize, bool *limited = nullptr);

// The whole pixels inside a location: left and top rounded up, right and bottom down.
QRect SelectionPixels(const QRectF &location);

// The handle under a control point for a selection drawn at `frame` (control
// coordinates); tolerance is how far outside an edge still counts as on it.
TSelectionHandle SelectionHandleAt(const QRectF &frame, QPointF point, double tolerance);

// The location after dragging `handle` by `delta` bitmap pixels from `start`. Dragging an
// edge across the opposite one turns the rectangle over (it stays normalised).
QRectF DragSelection(const QRectF &start, TSelectionHandle handle, QPointF delta);
