// The image selection of a view: the user drags a rectangle open over the picture, and a
// rubber band (a layer scaled with the image, so it moves and zooms with the picture)
// shows it with eight handles. Dragging the band's body moves it, its sides and corners
// resize it, always kept inside the bitmap.
//
// Coordinates are bitmap pixels; the selected pixels are the view's bitmap as it is held
// (rotation and inversion included, the draw-time adjustments and the zoom not).
#pragma once

#include "imageview/selectiongeometry.h"

#include <QImage>
#include <QObject>
#include <QRectF>

#include <optional>

class QMouseEvent;
class TVylCustomImgView32;
class TVylLayer;
struct TLayerPaintContext;

class TImageSelection : public QObject
{
    Q_OBJECT
public:
    // Control pixels around an edge of the band that still grab it.
    static constexpr double HandleTolerance = 4;

    explicit TImageSelection(TVylCustomImgView32 &view, QObject *parent = nullptr);
    ~TImageSelection() override;

    // A left press at a control point: starts a new selection there (a selection that
    // exists is removed first; presses on the band never reach here).
    void BeginSelection(QPointF control);
    // The pointer moved with the button held: the rectangle from the press point to here.
    // The band appears once the rectangle covers at least one pixel.
    void ExtendSelection(QPointF control);
    // The button was released: later moves no longer extend the rectangle.
    void EndSelection() { m_selecting = false; }
    void ClearSelection();
    bool HasSelection() const { return m_band != nullptr; }
    bool Selecting() const { return m_selecting; }
    // The selection in bitmap coordinates (empty without a selection).
    QRectF SelectionRect() const;
    // Sets the selection directly (clamped to the bitmap); an empty rectangle removes it.
    void SetSelectionRect(const QRectF &rect);

    // The selected pixels, one to one; false without a selection or when no whole pixel
    // lies inside it.
    bool GetSelectionBitmap(QImage &bitmap) const;
    // Puts the selected pixels on the clipboard; false when there were none.
    bool CopySelectionToClipboard() const;

    // The pixels of r as an opaque RGB32 picture: the view's bitmap keeps no meaningful
    // alpha (inversion, for one, clears it), and other programs must not see it.
    static QImage OpaqueCopy(const QImage &bitmap, const QRect &r);

    // The part of the band under a control point (None when there is no selection).
    TSelectionHandle HandleAt(QPointF control) const;
    TVylLayer *BandLayer() const { return m_band; }
    // The pointer shape over a handle (the cross-hair off the band).
    static Qt::CursorShape CursorFor(TSelectionHandle handle);

signals:
    // The selection appeared, changed or went away.
    void SelectionChanged();

private:
    class TRubberband;
    friend class TRubberband;

    void CreateBand();
    void PaintBand(QImage &buffer, const TLayerPaintContext &context);
    bool BandMouseDown(QMouseEvent *event, const TLayerPaintContext &context);
    bool BandMouseMove(QMouseEvent *event, const TLayerPaintContext &context);
    bool BandMouseUp(QMouseEvent *event);

    TVylCustomImgView32 &m_view;
    TVylLayer *m_band = nullptr;
    bool m_selecting = false;
    QPoint m_pressPixel;
    QRectF m_rect;

    struct Drag {
        TSelectionHandle handle;
        QPointF pressControl;
        QRectF startRect;
    };
    std::optional<Drag> m_drag;
};
