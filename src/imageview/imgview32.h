// The base image control: a 32-bit bitmap drawn at a scale into the client area, two
// floating-point range bars, the corner with its size grip, over-size margins, smooth
// scroll steps, and a stack of layers drawn over the picture.
//
// Drawing: every paint composes one viewport-sized ARGB32 buffer (background colour, the
// visible part of the scaled picture, then each visible layer in order) and blits it once.
// The scaled picture is resampled only where it is seen and cached (TScaledPictureCache).
#pragma once

#include "imageview/layers.h"
#include "imageview/scalecache.h"
#include "imageview/viewgeometry.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QSizeGrip;
class TVylRangeBar;

enum class TSizeGripStyle { sgAuto, sgNone, sgAlways };

class TVylCustomImgView32 : public QWidget
{
    Q_OBJECT

public:
    explicit TVylCustomImgView32(QWidget *parent = nullptr);
    ~TVylCustomImgView32() override;

    // --- The picture ----------------------------------------------------------------
    // The pixels; while they are still being decoded (PicturePending) this waits for them.
    const QImage &Bitmap() const;
    // No picture at all: neither pixels nor a picture on its way.
    bool BitmapEmpty() const { return (m_bitmap.isNull() || m_bitmap.size().isEmpty()) && !PicturePending(); }
    // A picture is shown from a first frame while its pixels are decoded (see SetPendingPicture).
    bool PicturePending() const { return !m_pendingSize.isEmpty(); }
    // The size of the picture shown, also while it is pending.
    QSize PictureSize() const { return m_geo.BitmapSize(); }
    // The first frame's pixels while the picture is pending, and the part of the picture they show.
    const QImage &StandIn() const { return m_standIn; }
    QRectF StandInArea() const { return m_standInArea; }
    // Replaces the bitmap (converted to ARGB32 if needed). A new size re-ranges the bars and
    // resets the positions (centred, or 0 and 0).
    void SetBitmap(QImage image);
    void ClearBitmap() { SetBitmap(QImage()); }
    // Counts bitmap changes; the scaled-picture cache is keyed by it.
    quint64 BitmapGeneration() const { return m_generation; }
    // The resampling filter the picture is drawn with now.
    TStretchFilter BitmapFilter() const { return m_geo.BitmapFilter(); }
    void SetBitmapFilter(TStretchFilter filter);
    float Scale() const { return m_geo.Scale(); }
    void SetScale(float scale);
    // Background around the picture.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    // --- Control properties ---------------------------------------------------------
    bool Centered() const { return m_geo.Centered(); }
    void SetCentered(bool centered);
    // Thickness of both bars; 0 means the style's scroll bar extent.
    int ScrollBarSize() const { return m_scrollBarSize; }
    void SetScrollBarSize(int size);
    TSizeGripStyle SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(TSizeGripStyle style);
    int HorOverSize() const { return m_geo.HorOverSize(); }
    void SetHorOverSize(int value);
    int VertOverSize() const { return m_geo.VertOverSize(); }
    void SetVertOverSize(int value);
    bool SmoothScroll() const { return m_geo.SmoothScroll(); }
    void SetSmoothScroll(bool on);
    TVylRangeBar *HorScrollBar() const { return m_horBar; }
    TVylRangeBar *VertScrollBar() const { return m_vertBar; }
    bool ScrollLock() const { return m_scrollLock; }

    // --- Geometry -------------------------------------------------------------------
    // The client area less the scroll bars.
    QRect GetViewportRect() const { return m_geo.Viewport(); }
    const TViewGeometry &Geometry() const { return m_geo; }
    void ScrollBy(int dx, int dy);
    void ScrollToCenter(int x, int y);
    virtual void UpdateScrollBars();
    virtual void UpdateImage();
    // Control coordinates to bitmap pixels.
    QPoint ControlToBitmap(QPointF point) const { return m_geo.ControlToBitmap(point); }

    // --- Layers ---------------------------------------------------------------------
    TVylLayerList &Layers() { return m_layers; }
    TLayerPaintContext PaintContext() const;

    // --- Updates --------------------------------------------------------------------
    // Batch: no redraws between BeginUpdate and the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Asks for a redraw unless a batch update runs.
    void Changed();
    // The composed viewport exactly as the next paint shows it (ARGB32, viewport size).
    QImage RenderViewport();
    // The scaled-picture cache (measurements and tests).
    const TScaledPictureCache &ScaleCache() const { return m_cache; }
    // Forgets the scaled copies; the next paint resamples what it shows.
    void DropScaledCache() { m_cache.Clear(); }

signals:
    // The user moved a scroll bar (OnScroll).
    void Scrolled();
    // Mouse and wheel events that no layer took; handlers may accept the event.
    void MousePressed(QMouseEvent *event);
    void MouseMoved(QMouseEvent *event);
    void MouseReleased(QMouseEvent *event);
    // Unaccepted wheel events scroll the picture by the bar increments.
    void WheelTurned(QWheelEvent *event);

protected:
    // Raises Scrolled.
    virtual void ScrollNotify();
    // A user change on one of the bars.
    virtual void ScrollBarChanged(TVylRangeBar *bar);
    // The platform-side notifications: a new bitmap size, a new scale.
    virtual void BitmapResized();
    virtual void ScaleChanged();

    void AlignScrollBars();
    void UpdateScrollIncrements();
    bool SizeGripVisible() const;
    // Pushes the model's ranges, increments and positions into the bars.
    void SyncScrollBars();
    // Positions changed in code: the scroll lock is held while the bars follow.
    void PositionsChanged();

    // Mutable access for the derived view; callers end with PositionsChanged or Changed.
    TViewGeometry &Geo() { return m_geo; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

    // A picture of `size` whose pixels are still on their way: the geometry is that of the
    // picture, Bitmap() is null, and each paint draws the stand-in where it has one (the
    // background elsewhere), asking NeedStandIn first when the stand-in does not cover what is
    // seen at the resolution the scale needs. SetBitmap ends the pending state; with pixels of
    // the same size nothing moves.
    void SetPendingPicture(QSize size);
    // The stand-in: `pixels` show the part `area` of the picture (picture pixels, possibly at a
    // lower resolution). A null image drops it.
    void SetStandIn(QImage pixels, const QRectF &area);
    // Asked while painting a pending picture: `seen` (picture pixels) needs a stand-in.
    virtual void NeedStandIn(const QRectF &seen) { Q_UNUSED(seen); }
    // Asked by Bitmap() while the picture is pending: bring the pixels now.
    virtual void CompletePicture() {}
    // A pending picture was replaced by SetBitmap (its pixels or anything else).
    virtual void PendingEnded() {}

    // While the drawing surface is locked (a load in progress) paints show the last frame.
    void LockDrawing() { ++m_drawLock; }
    void UnlockDrawing() { --m_drawLock; }

private:
    int ResolvedScrollBarSize() const;
    void Compose();
    void ComposeStandIn(const QRect &visible, const QRect &bitmapRect);
    void ExtendCacheLater();
    TVylLayer *LiveMouseLayer() const;

    TViewGeometry m_geo;
    QImage m_bitmap;
    QSize m_pendingSize;
    QImage m_standIn;
    QRectF m_standInArea;
    bool m_composing = false;
    quint64 m_generation = 0;
    QColor m_color;
    int m_scrollBarSize = 0;
    TSizeGripStyle m_sizeGrip = TSizeGripStyle::sgAuto;
    TVylRangeBar *m_horBar = nullptr;
    TVylRangeBar *m_vertBar = nullptr;
    QSizeGrip *m_grip = nullptr;
    bool m_scrollLock = false;
    int m_updateCount = 0;
    int m_drawLock = 0;
    TVylLayerList m_layers;
    TVylLayer *m_mouseLayer = nullptr;
    QImage m_buffer;
    TScaledPictureCache m_cache;
    bool m_extendPending = false;
};

// The base control with its properties exposed to Qt's property system (and so to
// designers and scripts); it adds no behaviour.
class TVylImgView32 : public TVylCustomImgView32
{
    Q_OBJECT
    Q_PROPERTY(bool Centered READ Centered WRITE SetCentered)
    Q_PROPERTY(int ScrollBarSize READ ScrollBarSize WRITE SetScrollBarSize)
    Q_PROPERTY(int HorOverSize READ HorOverSize WRITE SetHorOverSize)
    Q_PROPERTY(int VertOverSize READ VertOverSize WRITE SetVertOverSize)
    Q_PROPERTY(bool SmoothScroll READ SmoothScroll WRITE SetSmoothScroll)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    using TVylCustomImgView32::TVylCustomImgView32;
};
