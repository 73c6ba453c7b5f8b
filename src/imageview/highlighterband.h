// The highlighter band of the image view: a strip across the viewport that shows the
// picture under it magnified and brightened, framed by a soft raised edge. It stays
// fixed in the view while the picture moves under it.
//
// Two layers of the view's layer list carry it: the band itself (painted over the
// picture and the adjustment layer) and, above it, the handles that take the mouse.
// The handles are invisible unless shown; dragging the band's body moves it, dragging
// its top or bottom edge resizes it, always through ConstrainBand.
#pragma once

#include "imageview/bandgeometry.h"

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

#include <QRgb>

class QImage;
class QMouseEvent;
class TVylCustomImgView32;
class TVylLayer;
struct TLayerPaintContext;

// Paints the band into the drawing buffer over `band` (control = buffer coordinates):
// the strip magnified by zoom / 100 about the band's centre with bilinear sampling,
// the brightness table of `brightness`, then the five frame rings. Where the zoom is
// below 100 and the band's ends would sample beyond the buffer, they show `outside`.
void PaintHighlighter(QImage &buffer, const QRect &band, int zoom, int brightness, QRgb outside = 0xff000000u);

class THighlighterBand : public QObject
{
    Q_OBJECT
public:
    // A press counts as on an edge within this many pixels of it.
    static constexpr int EdgeTolerance = 4;

    explicit THighlighterBand(TVylCustomImgView32 &view);
    ~THighlighterBand() override;

    bool Visible() const { return m_band != nullptr; }
    void SetVisible(bool visible);

    // -1 while the band is hidden; the stored values survive hiding.
    int Offset() const { return Visible() ? m_geo.Offset() : -1; }
    int Height() const { return Visible() ? m_geo.Height() : -1; }
    int StoredOffset() const { return m_geo.Offset(); }
    int StoredHeight() const { return m_geo.Height(); }
    void SetOffset(int offset);
    void SetHeight(int height);
    int StartOffset() const { return m_startOffset; }
    void SetStartOffset(int offset) { m_startOffset = offset; }
    int Zoom() const { return m_zoom; }
    // 20..500; anything else is ignored.
    void SetZoom(int zoom);
    int Brightness() const { return m_brightness; }
    // 50..150; anything else is ignored.
    void SetBrightness(int brightness);

    // Both do nothing while the band is hidden.
    void MoveBy(int delta);
    void MoveTo(int offset);
    // The band is shown and the control point lies on it.
    bool HitTest(QPointF point) const;
    // The point lies on the band or within the edge tolerance of it (where the handles
    // take the mouse).
    bool HandlesHitTest(QPointF point) const;
    void ShowHandles(bool show);
    bool HandlesShown() const { return m_handlesShown; }
    // Puts the handles exactly over the band and redraws.
    void SyncHandles();
    // The view's viewport changed: the band spans it again at the stored offset and height.
    void Replace();
    // Whether the handles take the mouse (off while the view is in select mode).
    void SetMouseEnabled(bool on);
    bool MouseEnabled() const { return m_mouseEnabled; }

    // The band's location in control coordinates (empty while hidden).
    QRectF Location() const;
    TVylLayer *BandLayer() const { return m_band; }
    TVylLayer *HandlesLayer() const { return m_handles; }
    bool Dragging() const { return m_drag.has_value(); }

signals:
    // A press on the band or its handles, any button, before a drag starts.
    void Pressed(QMouseEvent *event);
    // The pointer left the band (no button held).
    void PointerLeft();
    // The user finished moving or resizing the band.
    void DragFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class THandles;
    friend class THandles;

    double ViewportBottom() const;
    QRectF ViewportRect() const;
    void SetBandLocation(const QRectF &r);
    TBandChange KindAt(QPointF point) const;
    void UpdateHoverCursor(QPointF point);
    void RestoreCursor();
    void PaintHandles(QImage &buffer);

    bool HandlesMouseDown(QMouseEvent *event);
    bool HandlesMouseMove(QMouseEvent *event);
    bool HandlesMouseUp(QMouseEvent *event);

    TVylCustomImgView32 &m_view;
    TBandGeometry m_geo;
    int m_startOffset = 0;
    int m_zoom = 100;
    int m_brightness = 110;
    TVylLayer *m_band = nullptr;
    TVylLayer *m_handles = nullptr;
    bool m_handlesShown = false;
    bool m_mouseEnabled = true;

    struct Drag {
        TBandChange kind;
        QPointF pressPoint;
        QRectF startRect;
    };
    std::optional<Drag> m_drag;
    bool m_hovering = false;
    std::optional<QCursor> m_savedCursor;
};
