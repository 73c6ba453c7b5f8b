#include "imageview/imgview32.h"

#include "imageview/rangebar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QSizeGrip>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

TVylCustomImgView32::TVylCustomImgView32(QWidget *parent)
    : QWidget(parent)
{
    // The paint covers the control itself, so Qt does not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers moves without a button held, so layers and MouseMoved also see hovering.
    setMouseTracking(true);
    m_color = palette().color(QPalette::Button);

    m_horBar = new TVylRangeBar(Qt::Horizontal, this);
    m_vertBar = new TVylRangeBar(Qt::Vertical, this);
    for (TVylRangeBar *bar : {m_horBar, m_vertBar}) {
        bar->SetBorderStyle(0);
        // The bars start with the geometry's centring, so both agree before any setter runs.
        bar->SetCentered(Centered());
        // Each bar reports its own user changes; changes pushed by SyncScrollBars are filtered out
        // in ScrollBarChanged by the scroll lock.
        connect(bar, &TVylRangeBar::UserChange, this, [this, bar] { ScrollBarChanged(bar); });
    }
    m_grip = new QSizeGrip(this);
    m_grip->hide();

    // Any change to the layer list asks for a repaint.
    m_layers.OnChange = [this] { Changed(); };

    // The bar extent is set before Resize so that the viewport leaves room for the bars; the bars
    // are then placed and filled from the model.
    m_geo.SetScrollBarExtent(ResolvedScrollBarSize());
    m_geo.Resize(width(), height());
    AlignScrollBars();
    SyncScrollBars();
}

TVylCustomImgView32::~TVylCustomImgView32()
{
    // Cleared because the layer list is destroyed after this body and its callback captures this
    // widget.
    m_layers.OnChange = nullptr;
}

int TVylCustomImgView32::ResolvedScrollBarSize() const
{
    // A positive explicit size wins; 0 falls back to the style's metric.
    if (m_scrollBarSize > 0)
        return m_scrollBarSize;
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// --- The picture -------------------------------------------------------------------------

const QImage &TVylCustomImgView32::Bitmap() const
{
    // Whoever needs the pixels gets them: the decode of a pending picture is finished first.
    if (PicturePending())
        const_cast<TVylCustomImgView32 *>(this)->CompletePicture();
    return m_bitmap;
}

void TVylCustomImgView32::SetPendingPicture(QSize size)
{
    // Read before the geometry changes, so BitmapResized runs only when the size really differs.
    const QSize oldSize = m_geo.BitmapSize();
    m_cache.Clear();
    m_bitmap = QImage();
    m_standIn = QImage();
    m_standInArea = QRectF();
    m_pendingSize = size;
    // The new generation makes every cached scaled copy's key stale.
    ++m_generation;
    m_geo.SetBitmapSize(size);
    if (size != oldSize)
        BitmapResized();
    Changed();
}

void TVylCustomImgView32::SetStandIn(QImage pixels, const QRectF &area)
{
    // Everything is kept as ARGB32, so the cache and the composition handle a single format.
    if (!pixels.isNull() && pixels.format() != QImage::Format_ARGB32)
        pixels.convertTo(QImage::Format_ARGB32);
    m_cache.Clear();
    m_standIn = std::move(pixels);
    // A null image drops the area too, so the coverage test in ComposeStandIn fails and asks
    // again.
    m_standInArea = m_standIn.isNull() ? QRectF() : area;
    ++m_generation;
    // Made while painting: that paint draws it.
    if (!m_composing)
        Changed();
}

void TVylCustomImgView32::SetBitmap(QImage image)
{
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    // The size shown before: that of a pending picture too, so that its pixels move nothing.
    const QSize oldSize = m_geo.BitmapSize();
    // Drop the old pixels and the scaled copies before the new ones are kept.
    m_cache.Clear();
    // Read before m_pendingSize is cleared, since PicturePending tests it.
    const bool wasPending = PicturePending();
    m_pendingSize = QSize();
    m_standIn = QImage();
    m_standInArea = QRectF();
    m_bitmap = std::move(image);
    ++m_generation;
    // A null image counts as 0x0, so clearing a 0x0 picture moves nothing.
    const QSize newSize = m_bitmap.isNull() ? QSize(0, 0) : m_bitmap.size();
    m_geo.SetBitmapSize(newSize);
    if (newSize != oldSize)
        BitmapResized();
    Changed();
    // Raised last, after the geometry and the repaint request, so overrides see the final state.
    if (wasPending)
        PendingEnded();
}

void TVylCustomImgView32::SetBitmapFilter(TStretchFilter filter)
{
    if (filter == m_geo.BitmapFilter())
        return;
    m_geo.SetBitmapFilter(filter);
    Changed();
}

void TVylCustomImgView32::SetScale(float scale)
{
    // A zero or negative scale is ignored, as is the current one.
    if (scale == m_geo.Scale() || scale <= 0)
        return;
    m_geo.SetScale(scale);
    ScaleChanged();
}

void TVylCustomImgView32::SetColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Changed();
}

void TVylCustomImgView32::BitmapResized()
{
    // The model re-ranges and resets positions first; the bars then follow and a repaint is asked
    // for.
    m_geo.BitmapResized();
    PositionsChanged();
}

void TVylCustomImgView32::ScaleChanged()
{
    // Ranges are updated before the image, which depends on them.
    UpdateScrollBars();
    UpdateImage();
}

// --- Control properties ----------------------------------------------------------------------

void TVylCustomImgView32::SetCentered(bool centered)
{
    m_horBar->SetCentered(centered);
    m_vertBar->SetCentered(centered);
    m_geo.SetCentered(centered);
    PositionsChanged();
}

void TVylCustomImgView32::SetScrollBarSize(int size)
{
    // Negative sizes are rejected; 0 restores the style's extent.
    if (size == m_scrollBarSize || size < 0)
        return;
    m_scrollBarSize = size;
    m_geo.SetScrollBarExtent(ResolvedScrollBarSize());
    AlignScrollBars();
    PositionsChanged();
}

void TVylCustomImgView32::SetSizeGrip(TSizeGripStyle style)
{
    if (style == m_sizeGrip)
        return;
    m_sizeGrip = style;
    // The grip's place and visibility depend on the style, so the corner is laid out again.
    AlignScrollBars();
    update();
}

void TVylCustomImgView32::SetHorOverSize(int value)
{
    if (value == m_geo.HorOverSize())
        return;
    m_geo.SetHorOverSize(value);
    SyncScrollBars();
    Changed();
}

void TVylCustomImgView32::SetVertOverSize(int value)
{
    if (value == m_geo.VertOverSize())
        return;
    m_geo.SetVertOverSize(value);
    SyncScrollBars();
    Changed();
}

void TVylCustomImgView32::SetSmoothScroll(bool on)
{
    m_geo.SetSmoothScroll(on);
    SyncScrollBars();
}

// --- Geometry ------------------------------------------------------------------------------

void TVylCustomImgView32::SyncScrollBars()
{
    // The previous lock state is restored rather than cleared, so a nested call leaves an outer
    // lock in place.
    const bool wasLocked = m_scrollLock;
    m_scrollLock = true;
    const auto push = [](TVylRangeBar *bar, const TScrollAxis &axis) {
        bar->SetRange(axis.Range);
        bar->SetWindow(axis.Length);
        bar->SetIncrement(axis.Increment);
        // Position goes last, after the range and window it lies within.
        bar->SetPosition(axis.Position);
    };
    push(m_horBar, m_geo.Hor());
    push(m_vertBar, m_geo.Vert());
    m_scrollLock = wasLocked;
}

void TVylCustomImgView32::PositionsChanged()
{
    SyncScrollBars();
    Changed();
}

void TVylCustomImgView32::UpdateScrollBars()
{
    m_geo.UpdateScrollBars();
    SyncScrollBars();
}

void TVylCustomImgView32::UpdateImage()
{
    m_geo.UpdateImage();
    Changed();
}

void TVylCustomImgView32::UpdateScrollIncrements()
{
    m_geo.UpdateScrollIncrements();
    SyncScrollBars();
}

void TVylCustomImgView32::ScrollBy(int dx, int dy)
{
    m_geo.ScrollBy(dx, dy);
    PositionsChanged();
}

void TVylCustomImgView32::ScrollToCenter(int x, int y)
{
    m_geo.ScrollToCenter(x, y);
    PositionsChanged();
}

void TVylCustomImgView32::ScrollNotify()
{
    emit Scrolled();
}

void TVylCustomImgView32::ScrollBarChanged(TVylRangeBar *bar)
{
    // Pushes made in code hold the lock and must not feed back into the model.
    if (m_scrollLock)
        return;
    if (bar == m_horBar)
        m_geo.SetHorPosition(bar->Position());
    else
        m_geo.SetVertPosition(bar->Position());
    bar->update();
    UpdateImage();
    ScrollNotify();
    // Repainted at once rather than queued, so a dragged bar shows each position; a batch update
    // suppresses it.
    if (m_updateCount == 0)
        repaint();
}

void TVylCustomImgView32::AlignScrollBars()
{
    const int s = ResolvedScrollBarSize();
    const int w = width();
    const int h = height();
    // The bars run along the bottom and right edges and leave an s×s corner; std::max stops
    // negative lengths, e.g. w = 10 and s = 16 give a width of 0.
    m_horBar->setGeometry(0, h - s, std::max(0, w - s), s);
    m_vertBar->setGeometry(w - s, 0, s, std::max(0, h - s));
    m_horBar->show();
    m_vertBar->show();
    m_grip->setGeometry(w - s, h - s, s, s);
    m_grip->setVisible(SizeGripVisible());
}

bool TVylCustomImgView32::SizeGripVisible() const
{
    switch (m_sizeGrip) {
    case TSizeGripStyle::sgNone:
        return false;
    case TSizeGripStyle::sgAlways:
        return true;
    case TSizeGripStyle::sgAuto:
        break;
    }
    // Shown only when the control's corner is the window's corner: the control and every
    // parent up to the window fill their parents down to the bottom-right edge.
    const QWidget *top = window();
    // A top-level control's corner is the window's corner.
    if (top == this)
        return true;
    // A maximized or full-screen window is not resized by a grip.
    if (top->isMaximized() || top->isFullScreen())
        return false;
    // Each widget up to the window must end at its parent's bottom-right pixel, e.g. geometry
    // (0,0,100,50) in a 100×50 parent gives (99,49) on both sides.
    for (const QWidget *w = this; w && w != top; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent || w->geometry().bottomRight() != parent->rect().bottomRight())
            return false;
    }
    return true;
}

TLayerPaintContext TVylCustomImgView32::PaintContext() const
{
    TLayerPaintContext context;
    context.Viewport = m_geo.Viewport();
    context.Offset = m_geo.Offset();
    context.Scale = m_geo.Scale();
    return context;
}

// --- Updates -------------------------------------------------------------------------------

void TVylCustomImgView32::BeginUpdate()
{
    ++m_updateCount;
}

void TVylCustomImgView32::EndUpdate()
{
    // Extra calls are ignored; EndUpdate does not repaint by itself, so callers follow it with
    // Changed.
    if (m_updateCount > 0)
        --m_updateCount;
}

void TVylCustomImgView32::Changed()
{
    if (m_updateCount == 0)
        update();
}

void TVylCustomImgView32::Compose()
{
    const QRect viewport = m_geo.Viewport();
    // With no viewport there is nothing to compose; paint then fills only the corner.
    if (viewport.isEmpty()) {
        m_buffer = QImage();
        return;
    }
    // The buffer is reallocated only on a size change and is otherwise overwritten in place.
    if (m_buffer.size() != viewport.size())
        m_buffer = QImage(viewport.size(), QImage::Format_ARGB32);
    if (m_buffer.isNull())
        return;

    const QRect bitmapRect = m_geo.BitmapRect();
    // The part of the scaled picture that is seen, in control coordinates.
    const QRect visible = BitmapEmpty() ? QRect() : bitmapRect.intersected(viewport);
    // Background only where the picture does not cover the viewport (a pending picture's
    // stand-in may cover only part of it).
    const QRgb background = m_color.rgba();
    const bool pending = PicturePending();
    for (const QRect &r : QRegion(viewport).subtracted(QRegion(pending ? QRect() : visible))) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(m_buffer.scanLine(y));
            std::fill(row + r.left(), row + r.left() + r.width(), background);
        }
    }
    if (pending) {
        if (!visible.isEmpty())
            ComposeStandIn(visible, bitmapRect);
    } else if (!visible.isEmpty()) {
        // A new picture, zoom or filter changes the key and misses the cache.
        const TScaledPictureCache::Key key{m_generation, m_geo.Scale(), m_geo.BitmapFilter()};
        // The target rectangle in scaled-picture coordinates.
        const QRect target = visible.translated(-bitmapRect.topLeft());
        const bool cached =
            m_cache.Draw(m_buffer, visible.topLeft(), m_bitmap, key, target, bitmapRect.size());
        // On a miss, the surrounding margin is resampled after this frame.
        if (!cached)
            ExtendCacheLater();
    }
    // Layers are drawn last, over the picture.
    m_layers.Paint(m_buffer, PaintContext());
}

void TVylCustomImgView32::ComposeStandIn(const QRect &visible, const QRect &bitmapRect)
{
    const double scale = m_geo.Scale();
    // What is seen, in picture pixels.
    const QRectF seen((visible.left() - bitmapRect.left()) / scale, (visible.top() - bitmapRect.top()) / scale,
                      visible.width() / scale, visible.height() / scale);
    const QRectF picture(QPointF(0, 0), QSizeF(m_pendingSize));
    const QRectF wanted = seen.intersected(picture);
    // The stand-in must hold at least one pixel per screen pixel (or every picture pixel).
    const auto covers = [&] {
        if (m_standIn.isNull() || m_standInArea.isEmpty())
            return false;
        const double resolution = m_standIn.width() / m_standInArea.width();
        if (resolution < std::min(1.0, scale) * 0.99)
            return false;
        // Half a pixel of slack absorbs rounding of the area's edges.
        return m_standInArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(wanted);
    };
    if (!covers()) {
        // While set, a SetStandIn called from NeedStandIn does not ask for another repaint.
        m_composing = true;
        NeedStandIn(wanted);
        m_composing = false;
    }
    if (m_standIn.isNull() || m_standInArea.isEmpty())
        return;
    // The stand-in scaled to the screen: f screen pixels per stand-in pixel, placed where its
    // area lies in the scaled picture.
    const double f = scale * m_standInArea.width() / m_standIn.width();
    const QPoint origin = bitmapRect.topLeft() + QPoint(RoundHalfEven(m_standInArea.left() * scale),
                                                        RoundHalfEven(m_standInArea.top() * scale));
    const QSize scaledSize(std::max(1, RoundHalfEven(m_standIn.width() * f)),
                           std::max(1, RoundHalfEven(m_standIn.height() * f)));
    // Only inside the picture: a stand-in may reach a little past its edge.
    const QRect target = QRect(origin, scaledSize).intersected(visible).intersected(bitmapRect);
    if (target.isEmpty())
        return;
    const TScaledPictureCache::Key key{m_generation, float(f), m_geo.BitmapFilter()};
    m_cache.Draw(m_buffer, target.topLeft(), m_standIn, key, target.translated(-origin), scaledSize);
}

void TVylCustomImgView32::ExtendCacheLater()
{
    // After a fresh resample the margin around the viewport is filled once the frame is
    // shown; the request is dropped if the zoom, filter or picture changed meanwhile.
    if (m_extendPending)
        return;
    // At most one timer is outstanding.
    m_extendPending = true;
    // A zero timeout runs after the current event processing, so the frame is shown first.
    QTimer::singleShot(0, this, [this] {
        m_extendPending = false;
        const QRect bitmapRect = m_geo.BitmapRect();
        const QRect visible = bitmapRect.intersected(m_geo.Viewport());
        // A pending picture has null pixels, so nothing is extended for it.
        if (m_bitmap.isNull() || visible.isEmpty())
            return;
        const TScaledPictureCache::Key key{m_generation, m_geo.Scale(), m_geo.BitmapFilter()};
        const int margin = m_cache.Margin();
        // The visible part in scaled-picture coordinates, grown by the cache's margin on every
        // side.
        const QRect wanted = visible.translated(-bitmapRect.topLeft()).adjusted(-margin, -margin, margin, margin);
        m_cache.Extend(m_bitmap, key, wanted, bitmapRect.size());
    });
}

QImage TVylCustomImgView32::RenderViewport()
{
    // Composes even while drawing is locked.
    Compose();
    // Shared, not copied: the next composition detaches if the caller still holds it.
    return m_buffer;
}

void TVylCustomImgView32::paintEvent(QPaintEvent *)
{
    // While drawing is locked, the last buffer is shown again unchanged.
    if (m_drawLock == 0)
        Compose();
    QPainter painter(this);
    if (!m_buffer.isNull()) {
        // The picture is opaque: the words' alpha byte is not blended with anything.
        const QImage opaque(m_buffer.constBits(), m_buffer.width(), m_buffer.height(), m_buffer.bytesPerLine(),
                            QImage::Format_RGB32);
        painter.drawImage(QPoint(0, 0), opaque);
    }
    // Without a grip the corner between the bars would stay unpainted.
    if (!m_grip->isVisible()) {
        const int s = ResolvedScrollBarSize();
        painter.fillRect(QRect(width() - s, height() - s, s, s), palette().color(QPalette::Button));
    }
}

void TVylCustomImgView32::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Bars are placed, the model resized, then the bars refilled from the new ranges.
    AlignScrollBars();
    m_geo.Resize(width(), height());
    SyncScrollBars();
    Changed();
}

void TVylCustomImgView32::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Visibility depends on the ancestors, which are settled once the control is shown.
    m_grip->setVisible(SizeGripVisible());
}

void TVylCustomImgView32::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only when the thickness follows the style does a style change move anything.
    if (event->type() == QEvent::StyleChange && m_scrollBarSize == 0) {
        m_geo.SetScrollBarExtent(ResolvedScrollBarSize());
        AlignScrollBars();
        PositionsChanged();
    }
}

// --- Mouse ---------------------------------------------------------------------------------

TVylLayer *TVylCustomImgView32::LiveMouseLayer() const
{
    // The layer may have been removed by its own handler.
    return m_mouseLayer && m_layers.IndexOf(m_mouseLayer) >= 0 ? m_mouseLayer : nullptr;
}

void TVylCustomImgView32::mousePressEvent(QMouseEvent *event)
{
    const TLayerPaintContext context = PaintContext();
    if (TVylLayer *layer = m_layers.LayerAt(event->position(), context)) {
        // A layer that accepts the press receives the following moves and the release.
        if (layer->MouseDown(event, context)) {
            m_mouseLayer = layer;
            return;
        }
    }
    // No capture: the press goes to the signal instead.
    m_mouseLayer = nullptr;
    emit MousePressed(event);
}

void TVylCustomImgView32::mouseMoveEvent(QMouseEvent *event)
{
    if (TVylLayer *layer = LiveMouseLayer()) {
        if (layer->MouseMove(event, PaintContext()))
            return;
    }
    emit MouseMoved(event);
}

void TVylCustomImgView32::mouseReleaseEvent(QMouseEvent *event)
{
    TVylLayer *layer = LiveMouseLayer();
    // Cleared before MouseUp so the handler may remove or replace layers.
    m_mouseLayer = nullptr;
    if (layer && layer->MouseUp(event, PaintContext()))
        return;
    emit MouseReleased(event);
}

void TVylCustomImgView32::wheelEvent(QWheelEvent *event)
{
    // Ignored first, so acceptance by a handler of WheelTurned can be detected.
    event->ignore();
    emit WheelTurned(event);
    if (event->isAccepted())
        return;
    // 120 units per notch; smaller high-resolution deltas give zero steps and are ignored, while
    // 240 gives 2 steps, i.e. scrolling by -2 increments.
    const QPoint steps = event->angleDelta() / 120;
    if (steps.isNull())
        return;
    // Shift turns the wheel sideways, as scroll areas do.
    if (event->modifiers() & Qt::ShiftModifier || steps.y() == 0)
        m_geo.ScrollBy(-(steps.y() ? steps.y() : steps.x()) * m_geo.Hor().Increment, 0);
    else
        m_geo.ScrollBy(0, -steps.y() * m_geo.Vert().Increment);
    PositionsChanged();
    // Wheel scrolling reports Scrolled like a bar change does.
    ScrollNotify();
    event->accept();
}
