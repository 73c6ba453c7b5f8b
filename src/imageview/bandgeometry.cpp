/*
 * Keeps the band's stored offset and height and corrects proposed locations: ConstrainBand clamps
 * a proposal into the viewport, enforces the minimum height and writes the stored values back,
 * while MoveBy and MoveTo only build a proposal and pass it through as a move.
 */
#include "imageview/bandgeometry.h"

void TBandGeometry::SetOffset(int v, int viewportBottom)
{
    // With a viewport bottom of 600, 650 and -5 both become 0.
    m_offset = (v >= 0 && v < viewportBottom) ? v : 0;
}

void TBandGeometry::SetHeight(int v, int viewportHeight)
{
    // With a viewport height of 600, 10 and 600 both become 20.
    m_height = (v >= MinHeight && v < viewportHeight) ? v : MinHeight;
}

QRectF TBandGeometry::Place(const QRectF &viewport) const
{
    return QRectF(viewport.left(), viewport.top() + m_offset, viewport.width(), m_height);
}

QRectF TBandGeometry::ConstrainBand(const QRectF &oldRect, QRectF newRect, TBandChange kind, double viewportBottom)
{
    // 1. The band keeps its horizontal extent.
    newRect.setLeft(oldRect.left());
    newRect.setRight(oldRect.right());
    // 2. Not above the viewport's top.
    if (newRect.top() < 0) {
        newRect.setTop(0);
        // A move keeps the old height: old height 100 and proposed top -30 give 0..100.
        if (kind == TBandChange::Move)
            newRect.setBottom(oldRect.height());
    }
    // 3. Not below the viewport's bottom.
    if (newRect.bottom() > viewportBottom) {
        newRect.setBottom(viewportBottom);
        // A move that runs past the bottom is pushed back by the stored height: bottom 600 and
        // height 100 give top 500.
        if (kind == TBandChange::Move)
            newRect.setTop(viewportBottom - m_height);
    }
    // 4.
    if (newRect.top() != oldRect.top())
        m_offset = static_cast<int>(newRect.top());
    // 5. Minimum height, kept at the edge that was not dragged.
    m_height = static_cast<int>(newRect.bottom() - newRect.top());
    // Example: the top dragged down to leave 12 pixels becomes bottom - 20; a drag of the bottom
    // up to leave 12 pixels becomes top + 20.
    if (m_height < MinHeight) {
        if (kind == TBandChange::ResizeBottom) {
            newRect.setBottom(newRect.top() + MinHeight);
        } else {
            newRect.setTop(newRect.bottom() - MinHeight);
            // The stored offset follows the corrected top, or it would no longer
            // describe the band.
            m_offset = static_cast<int>(newRect.top());
        }
        m_height = static_cast<int>(newRect.bottom() - newRect.top());
    }
    // The caller shows this corrected rectangle, not the proposal.
    return newRect;
}

QRectF TBandGeometry::MoveBy(const QRectF &oldRect, int delta, double viewportBottom)
{
    const QRectF proposed(QPointF(oldRect.left(), oldRect.top() + delta),
                          QPointF(oldRect.right(), oldRect.bottom() + delta));
    const QRectF r = ConstrainBand(oldRect, proposed, TBandChange::Move, viewportBottom);
    // The offset is set from the result even when the top did not change, which ConstrainBand's
    // own update skips.
    m_offset = static_cast<int>(r.top());
    return r;
}

QRectF TBandGeometry::MoveTo(const QRectF &oldRect, int offset, double viewportBottom)
{
    // The proposal keeps the stored height, so only its top comes from the caller.
    const QRectF proposed(QPointF(oldRect.left(), offset), QPointF(oldRect.right(), offset + m_height));
    const QRectF r = ConstrainBand(oldRect, proposed, TBandChange::Move, viewportBottom);
    m_offset = static_cast<int>(r.top());
    return r;
}
