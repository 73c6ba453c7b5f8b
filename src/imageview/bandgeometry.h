// Geometry of the highlighter band: a horizontal strip of the viewport in control
// coordinates. Only its top and height vary; it always spans the viewport's width.
#pragma once

#include <QRectF>

enum class TBandChange { Move, ResizeTop, ResizeBottom };

class TBandGeometry
{
public:
    static constexpr int MinHeight = 20;

    // Stored values: kept while the band is hidden and used when it is shown again.
    int Offset() const { return m_offset; }
    int Height() const { return m_height; }

    // 0 <= v < viewportBottom is taken, anything else becomes 0.
    void SetOffset(int v, int viewportBottom);
    // MinHeight <= v < viewportHeight is taken, anything else becomes MinHeight.
    void SetHeight(int v, int viewportHeight);

    // The band's location for a viewport: left to right edge, stored offset and height.
    QRectF Place(const QRectF &viewport) const;

    // Corrects a location the user (or code) proposes and updates the stored offset
    // and height from the result.
    QRectF ConstrainBand(const QRectF &oldRect, QRectF newRect, TBandChange kind, double viewportBottom);

    // Proposed locations passed through ConstrainBand as moves; the offset becomes the
    // truncated top of the result.
    QRectF MoveBy(const QRectF &oldRect, int delta, double viewportBottom);
    QRectF MoveTo(const QRectF &oldRect, int offset, double viewportBottom);

private:
    int m_offset = 0;
    int m_height = 100;
};
