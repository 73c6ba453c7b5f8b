/*
 * Paints the band: a strip of the view's buffer, magnified about its centre, adjusted in
 * brightness and framed with raised rings. THighlighterBand keeps two layers in the view's layer
 * list: the band layer, whose paint callback calls PaintHighlighter, and a THandles layer over it
 * at the same location, which takes the mouse, draws the dashed outline and grips when shown, and
 * passes presses, moves and releases back to the band. Geometry lives in m_geo, and every location
 * change goes through SetBandLocation so that both layers move together. An event filter on the
 * view handles hovering, with its cursor and PointerLeft.
 */
#include "imageview/highlighterband.h"

#include "imageview/imgview32.h"
#include "imageview/layers.h"
#include "imageview/pixelops.h"
#include "imageview/viewgeometry.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Blends a ring edge (white or black) over a pixel: c + (target - c) * a / 255, rounded.
inline QRgb BlendOver(QRgb dst, int target, int alpha)
{
    // Rounds half away from zero in both directions: c 100, target 255, alpha 128 gives 100 +
    // (19840 + 127) / 255 = 178. Alpha is always set to 255.
    auto ch = [&](int c) { return c + ((target - c) * alpha + (target >= c ? 127 : -127)) / 255; };
    return qRgba(ch(qRed(dst)), ch(qGreen(dst)), ch(qBlue(dst)), 255);
}

void BlendRow(QImage &buffer, int y, int x0, int x1, int target, int alpha)
{
    // Rows outside the buffer are skipped and the columns are clipped to it, so rings of a band
    // partly outside the buffer stay in bounds.
    if (y < 0 || y >= buffer.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, buffer.width() - 1);
    QRgb *row = reinterpret_cast<QRgb *>(buffer.scanLine(y));
    for (int x = x0; x <= x1; ++x)
        row[x] = BlendOver(row[x], target, alpha);
}

void BlendColumn(QImage &buffer, int x, int y0, int y1, int target, int alpha)
{
    if (x < 0 || x >= buffer.width())
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, buffer.height() - 1);
    for (int y = y0; y <= y1; ++y) {
        QRgb *p = reinterpret_cast<QRgb *>(buffer.scanLine(y)) + x;
        *p = BlendOver(*p, target, alpha);
    }
}

// One bilinear tap along an axis: two source indices and the weight of the second (0..256).
struct Tap {
    int i0, i1, w;
    bool inside; // false: the sample lies beyond the sampling area, where the buffer holds nothing
};

std::vector<Tap> Taps(int count, double origin, double centre, double zoom, int lo, int hi)
{
    // Output pixel i maps to origin + centre + (i + 0.5 - centre) / zoom - 0.5. For a 200-pixel
    // band at origin 50 and zoom 2 this runs from 99.75 to 199.25: the middle 100 source pixels,
    // shown twice as large. At zoom 1 it is origin + i.
    std::vector<Tap> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Pixel centres of the band map back about the band's centre.
        double s = origin + centre + (i + 0.5 - centre) / zoom - 0.5;
        // Half a pixel of slack: the outermost pixel centres still belong to the area.
        const bool inside = s > lo - 0.5 && s < hi + 0.5;
        s = std::clamp(s, double(lo), double(hi));
        const int i0 = static_cast<int>(std::floor(s));
        // The fraction in 256ths: s 99.75 gives i0 99 and w 192. At hi both indices are the same
        // pixel.
        const int w = static_cast<int>(std::lround((s - i0) * 256));
        taps[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, hi), w, inside};
    }
    return taps;
}

} // namespace

void PaintHighlighter(QImage &buffer, const QRect &band, int zoom, int brightness, QRgb outside)
{
    // 1.
    const QRect R = band;
    const int w = R.width();
    const int h = R.height();
    if (w <= 0 || h <= 0 || buffer.isNull())
        return;
    const double z = zoom / 100.0;

    // 2. Sampling area: the band widened so that a zoom below 100 can fetch pixels from
    // above and below it, within the buffer.
    const QRect area = R.adjusted(-h / 2, -w / 2, h / 2, w / 2) & buffer.rect();
    if (area.isEmpty())
        return;

    // 3. Bilinear sampling of the buffer through the inverse transformation.
    const std::vector<Tap> xs = Taps(w, R.left(), w / 2.0, z, area.left(), area.right());
    const std::vector<Tap> ys = Taps(h, R.top(), h / 2.0, z, area.top(), area.bottom());
    // The buffer is read as QRgb rows, so it must hold 32 bits per pixel.
    QImage temp(w, h, QImage::Format_ARGB32);
    // 4. Brightness table; alpha becomes 255.
    const ChannelTable table = PixelOps::BrightnessTable(brightness);
    for (int y = 0; y < h; ++y) {
        const Tap &ty = ys[static_cast<size_t>(y)];
        const QRgb *r0 = reinterpret_cast<const QRgb *>(buffer.constScanLine(ty.i0));
        const QRgb *r1 = reinterpret_cast<const QRgb *>(buffer.constScanLine(ty.i1));
        QRgb *out = reinterpret_cast<QRgb *>(temp.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const Tap &tx = xs[static_cast<size_t>(x)];
            // Zoomed out, the band's ends reach past what the buffer holds: show the
            // background there instead of stretching the edge pixels into streaks.
            if (!tx.inside || !ty.inside) {
                // The background colour is made opaque.
                out[x] = 0xff000000u | outside;
                continue;
            }
            const QRgb a = r0[tx.i0], b = r0[tx.i1], c = r1[tx.i0], d = r1[tx.i1];
            auto mix = [&](int shift) {
                const int top = (((a >> shift) & 0xff) * (256 - tx.w) + ((b >> shift) & 0xff) * tx.w);
                const int bottom = (((c >> shift) & 0xff) * (256 - tx.w) + ((d >> shift) & 0xff) * tx.w);
                return (top * (256 - ty.w) + bottom * ty.w + (1 << 15)) >> 16;
            };
            out[x] = 0xff000000u | (uint(table[size_t(mix(16))]) << 16) | (uint(table[size_t(mix(8))]) << 8) |
                     uint(table[size_t(mix(0))]);
        }
    }

    // 5.
    const QRect target = R & buffer.rect();
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(temp.constScanLine(y - R.top())) + (target.left() - R.left());
        QRgb *dst = reinterpret_cast<QRgb *>(buffer.scanLine(y)) + target.left();
        std::copy(src, src + target.width(), dst);
    }

    // 6. Raised frame: five rings from the outside in.
    static constexpr int Contrasts[] = {35, 27, 19, 11, 3};
    for (int i = 0; i < 5; ++i) {
        const QRect ring = R.adjusted(i, i, -i, -i);
        // A band too small for all five rings gets only those that fit.
        if (ring.width() <= 0 || ring.height() <= 0)
            break;
        const int c = Contrasts[i];
        const int light = std::min(255, c * 512 / 100);
        const int dark = std::min(255, c * 255 / 100);
        BlendRow(buffer, ring.top(), ring.left(), ring.right(), 255, light);
        BlendRow(buffer, ring.bottom(), ring.left(), ring.right(), 0, dark);
        // The columns leave out the top and bottom rows, so corners are not blended twice.
        BlendColumn(buffer, ring.left(), ring.top() + 1, ring.bottom() - 1, 255, light);
        BlendColumn(buffer, ring.right(), ring.top() + 1, ring.bottom() - 1, 0, dark);
    }
}

// --- The handles -------------------------------------------------------------------------

class THighlighterBand::THandles : public TVylLayer
{
public:
    explicit THandles(THighlighterBand &band) : m_owner(band) {}

    void Paint(QImage &buffer, const TLayerPaintContext &) override
    {
        // The outline and grips are drawn only while shown; the layer still takes the mouse while
        // they are hidden.
        if (m_owner.m_handlesShown && m_owner.m_band)
            m_owner.PaintHandles(buffer);
    }
    bool HitTest(QPointF point, const TLayerPaintContext &) const override
    {
        // With the mouse disabled the hit test fails, so clicks reach the layers below.
        return m_owner.m_mouseEnabled && m_owner.HandlesHitTest(point);
    }
    bool MouseDown(QMouseEvent *event, const TLayerPaintContext &) override { return m_owner.HandlesMouseDown(event); }
    bool MouseMove(QMouseEvent *event, const TLayerPaintContext &) override { return m_owner.HandlesMouseMove(event); }
    bool MouseUp(QMouseEvent *event, const TLayerPaintContext &) override { return m_owner.HandlesMouseUp(event); }

private:
    THighlighterBand &m_owner;
};

// --- The band ----------------------------------------------------------------------------

THighlighterBand::THighlighterBand(TVylCustomImgView32 &view) : QObject(&view), m_view(view)
{
    // The filter sees the view's own mouse moves, so hovering can be handled without a button
    // pressed.
    view.installEventFilter(this);
}

THighlighterBand::~THighlighterBand()
{
    // Called while the view is still whole (its destructor deletes the band first).
    m_view.removeEventFilter(this);
    if (m_band)
        m_view.Layers().Remove(m_band);
    // The handles layer is removed only if it is still in the list.
    if (m_handles && m_view.Layers().IndexOf(m_handles) >= 0)
        m_view.Layers().Remove(m_handles);
}

QRectF THighlighterBand::ViewportRect() const
{
    // The viewport in control coordinates, the same ones the band's location uses.
    return QRectF(m_view.GetViewportRect());
}

double THighlighterBand::ViewportBottom() const
{
    return ViewportRect().bottom();
}

QRectF THighlighterBand::Location() const
{
    return m_band ? m_band->Location() : QRectF();
}

// The band layer is made anew each time the band is shown and removed when it is hidden. The
// handles layer is made once and reused while it stays in the list, brought to the front so it
// lies over the new band. Hiding cancels any drag, restores the cursor, and turns the handles
// invisible and deaf to the mouse instead of removing them.
void THighlighterBand::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    TVylLayerList &layers = m_view.Layers();
    if (visible) {
        // 1. and 2. The band: control coordinates, takes the mouse, on top.
        auto band = std::make_unique<TVylLayer>();
        band->SetScaledWithImage(false);
        band->SetMouseEvents(true);
        band->SetLocation(m_geo.Place(ViewportRect()));
        band->OnPaint = [this](TVylLayer &layer, QImage &buffer, const TLayerPaintContext &) {
            const QRectF r = layer.Location();
            // QRect edges are inclusive, hence the - 1: r (0, 100, 800 x 60) gives (0, 100) to
            // (799, 159), 800 by 60 pixels.
            const QRect R(QPoint(RoundHalfEven(r.left()), RoundHalfEven(r.top())),
                          QPoint(RoundHalfEven(r.right()) - 1, RoundHalfEven(r.bottom()) - 1));
            // Over an empty view (no image, or the image just closed) there is nothing to read.
            if (m_view.BitmapEmpty())
                return;
            PaintHighlighter(buffer, R, m_zoom, m_brightness, m_view.Color().rgb());
        };
        m_band = layers.Insert(std::move(band));
        // 3. The handles over it, invisible but taking the mouse.
        if (!m_handles || layers.IndexOf(m_handles) < 0) {
            auto handles = std::make_unique<THandles>(*this);
            handles->SetScaledWithImage(false);
            m_handles = layers.Insert(std::move(handles));
        } else {
            layers.BringToFront(m_handles);
        }
        // A newly shown band starts with its outline hidden until ShowHandles(true).
        m_handlesShown = false;
        m_handles->SetMouseEvents(true);
        SyncHandles();
    } else {
        m_drag.reset();
        RestoreCursor();
        m_hovering = false;
        m_handlesShown = false;
        if (m_handles) {
            m_handles->SetMouseEvents(false);
            m_handles->SetVisible(false);
        }
        layers.Remove(m_band);
        m_band = nullptr;
    }
    m_view.Changed();
}

void THighlighterBand::SetOffset(int offset)
{
    // The value is checked against the current viewport and stored even while the band is hidden,
    // so the next SetVisible(true) places the band there.
    m_geo.SetOffset(offset, static_cast<int>(ViewportBottom()));
    if (m_band)
        SetBandLocation(m_geo.Place(ViewportRect()));
}

void THighlighterBand::SetHeight(int height)
{
    m_geo.SetHeight(height, static_cast<int>(ViewportRect().height()));
    if (m_band)
        SetBandLocation(m_geo.Place(ViewportRect()));
}

void THighlighterBand::SetZoom(int zoom)
{
    // Zooms outside 20..500 are ignored; a valid one only repaints, and the location is unchanged.
    if (zoom < 20 || zoom > 500)
        return;
    m_zoom = zoom;
    if (m_band)
        m_band->Changed();
}

void THighlighterBand::SetBrightness(int brightness)
{
    // Brightness values outside 50..150 are ignored.
    if (brightness < 50 || brightness > 150)
        return;
    m_brightness = brightness;
    if (m_band)
        m_band->Changed();
}

void THighlighterBand::SetBandLocation(const QRectF &r)
{
    // The handles carry the band: both always share one location.
    m_band->SetLocation(r);
    if (m_handles)
        m_handles->SetLocation(r);
}

void THighlighterBand::MoveBy(int delta)
{
    if (!m_band)
        return;
    SetBandLocation(m_geo.MoveBy(m_band->Location(), delta, ViewportBottom()));
}

void THighlighterBand::MoveTo(int offset)
{
    if (!m_band)
        return;
    SetBandLocation(m_geo.MoveTo(m_band->Location(), offset, ViewportBottom()));
}

bool THighlighterBand::HitTest(QPointF point) const
{
    if (!m_band)
        return false;
    const QRectF r = m_band->Location();
    // Right and bottom edges are exclusive.
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

bool THighlighterBand::HandlesHitTest(QPointF point) const
{
    if (!m_band)
        return false;
    // Widened by EdgeTolerance above and below, so an edge can be grabbed just outside the band.
    const QRectF r = m_band->Location().adjusted(0, -EdgeTolerance, 0, EdgeTolerance);
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

void THighlighterBand::ShowHandles(bool show)
{
    if (!m_band || show == m_handlesShown)
        return;
    m_handlesShown = show;
    m_view.Changed();
}

void THighlighterBand::SyncHandles()
{
    if (!m_handles)
        return;
    // Without a band the handles keep their last state; the view repaints in any case.
    if (m_band) {
        m_handles->SetVisible(true);
        m_handles->SetLocation(m_band->Location());
    }
    m_view.Changed();
}

void THighlighterBand::Replace()
{
    // Places the band again from the stored offset and height, so it follows a changed viewport.
    if (m_band)
        SetBandLocation(m_geo.Place(ViewportRect()));
}

void THighlighterBand::SetMouseEnabled(bool on)
{
    m_mouseEnabled = on;
    // Turning the mouse off ends any drag; the cursor is restored only when it had been changed
    // for hovering.
    if (!on) {
        m_drag.reset();
        if (m_hovering) {
            m_hovering = false;
            RestoreCursor();
        }
    }
}

TBandChange THighlighterBand::KindAt(QPointF point) const
{
    const QRectF r = m_band->Location();
    // The top edge is tested first, so on a band no taller than twice EdgeTolerance the top wins
    // where both edges are in reach.
    if (std::abs(point.y() - r.top()) <= EdgeTolerance)
        return TBandChange::ResizeTop;
    if (std::abs(point.y() - r.bottom()) <= EdgeTolerance)
        return TBandChange::ResizeBottom;
    return TBandChange::Move;
}

void THighlighterBand::UpdateHoverCursor(QPointF point)
{
    // The view's cursor is saved once, at the first hover, so repeated changes between the two
    // sizing cursors never overwrite it; RestoreCursor brings it back and clears it.
    if (!m_savedCursor)
        m_savedCursor = m_view.cursor();
    // During a drag the cursor shows the drag's kind, not what lies under the pointer.
    const TBandChange kind = m_drag ? m_drag->kind : KindAt(point);
    m_view.setCursor(kind == TBandChange::Move ? Qt::SizeAllCursor : Qt::SizeVerCursor);
}

void THighlighterBand::RestoreCursor()
{
    if (m_savedCursor) {
        m_view.setCursor(*m_savedCursor);
        m_savedCursor.reset();
    }
}

void THighlighterBand::PaintHandles(QImage &buffer)
{
    const QRectF r = m_band->Location();
    QPainter painter(&buffer);
    QPen pen(Qt::black, 1, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel dashed line on the pixel centres just inside the band.
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Grips at the middle of the two edges that resize.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    const double cx = r.center().x();
    // Both 7 by 7 grips lie inside the band, centred horizontally, one against the top edge and
    // one against the bottom.
    painter.drawRect(QRectF(cx - 3.5, r.top() - 0.5, 7, 7));
    painter.drawRect(QRectF(cx - 3.5, r.bottom() - 6.5, 7, 7));
}

bool THighlighterBand::HandlesMouseDown(QMouseEvent *event)
{
    if (!m_band || !m_mouseEnabled)
        return false;
    // Pressed is emitted for every button before any drag starts.
    emit Pressed(event);
    // A handler may have hidden the band.
    if (!m_band)
        return true;
    if (event->button() == Qt::LeftButton) {
        // The drag keeps the press point and the starting rectangle; each move is measured from
        // them, so rounding does not build up over many moves.
        m_drag = Drag{KindAt(event->position()), event->position(), m_band->Location()};
        UpdateHoverCursor(event->position());
    }
    return true;
}

bool THighlighterBand::HandlesMouseMove(QMouseEvent *event)
{
    // Moves are consumed even without a drag, so they do not reach layers below.
    if (!m_band || !m_drag)
        return true;
    const double dy = event->position().y() - m_drag->pressPoint.y();
    QRectF proposed = m_drag->startRect;
    switch (m_drag->kind) {
    case TBandChange::Move:
        proposed.translate(0, dy);
        break;
    case TBandChange::ResizeTop:
        proposed.setTop(proposed.top() + dy);
        break;
    case TBandChange::ResizeBottom:
        proposed.setBottom(proposed.bottom() + dy);
        break;
    }
    // The current location, not the starting one, is the old rectangle, so the left and right
    // edges stay where they are now.
    SetBandLocation(m_geo.ConstrainBand(m_band->Location(), proposed, m_drag->kind, ViewportBottom()));
    return true;
}

bool THighlighterBand::HandlesMouseUp(QMouseEvent *event)
{
    const bool wasDragging = m_drag.has_value();
    m_drag.reset();
    // A release outside the handles' area ends the hover as though the pointer had left.
    if (m_band && !HandlesHitTest(event->position())) {
        m_hovering = false;
        RestoreCursor();
        emit PointerLeft();
    }
    // DragFinished follows only a left-button press, the only kind that starts a drag.
    if (wasDragging)
        emit DragFinished();
    return true;
}

bool THighlighterBand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Only plain hovering is handled here: with no band, with the mouse off, during a drag or
        // with a button held, the view gets the move.
        if (!m_band || !m_mouseEnabled || m_drag || me->buttons() != Qt::NoButton)
            return false;
        const bool over = HandlesHitTest(me->position());
        if (over) {
            m_hovering = true;
            UpdateHoverCursor(me->position());
            // Hovering over the band belongs to the band: the view's own move handling
            // (and its cursor) stays out of it.
            return true;
        }
        if (m_hovering) {
            m_hovering = false;
            RestoreCursor();
            emit PointerLeft();
        }
        return false;
    }
    case QEvent::Leave:
        // A drag keeps the hover state and cursor, even when the pointer leaves the view.
        if (m_hovering && !m_drag) {
            m_hovering = false;
            RestoreCursor();
            emit PointerLeft();
        }
        return false;
    default:
        return false;
    }
}
