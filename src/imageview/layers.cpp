/*
 * Maps rectangles between bitmap and control coordinates and keeps an owned, ordered stack of
 * layers that paint over the view's drawing buffer and may take mouse events. It also applies
 * draw-time adjustments to one rectangle of that buffer. Each layer setter returns early when the
 * value is unchanged. Otherwise it calls Changed, which forwards to the owning list and from there
 * to the list's OnChange callback, so the view redraws. Painting runs from the bottom up and hit
 * testing from the top down, so the layer drawn last is offered the mouse first.
 */
#include "imageview/layers.h"

#include "imageview/pixelops.h"

#include <cstring>

#include <algorithm>

QRectF TLayerPaintContext::BitmapToControl(const QRectF &r) const
{
    // For example, with Scale 2 and Offset (10, 20), the bitmap rectangle (5, 5, 4, 4) becomes
    // (20, 30, 8, 8) in control coordinates.
    return QRectF(r.left() * Scale + Offset.x(), r.top() * Scale + Offset.y(), r.width() * Scale,
                  r.height() * Scale);
}

QRectF TLayerPaintContext::ControlToBitmap(const QRectF &r) const
{
    // A zero or negative scale would divide by zero, so an empty rectangle is returned instead.
    if (Scale <= 0)
        return QRectF();
    return QRectF((r.left() - Offset.x()) / Scale, (r.top() - Offset.y()) / Scale, r.width() / Scale,
                  r.height() / Scale);
}

// --- TVylLayer ------------------------------------------------------------------------

void TVylLayer::SetLocation(const QRectF &location)
{
    if (location == m_location)
        return;
    m_location = location;
    Changed();
}

void TVylLayer::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Changed();
}

void TVylLayer::SetScaledWithImage(bool scaled)
{
    if (scaled == m_scaled)
        return;
    m_scaled = scaled;
    Changed();
}

QRectF TVylLayer::ControlLocation(const TLayerPaintContext &context) const
{
    // An unscaled layer already stores control coordinates, so only a scaled layer goes through
    // the mapping.
    return m_scaled ? context.BitmapToControl(m_location) : m_location;
}

void TVylLayer::Paint(QImage &buffer, const TLayerPaintContext &context)
{
    if (OnPaint)
        OnPaint(*this, buffer, context);
}

bool TVylLayer::HitTest(QPointF point, const TLayerPaintContext &context) const
{
    const QRectF r = ControlLocation(context);
    // The test is half-open: the right and bottom edges are outside, so two layers that touch
    // never both contain the same point.
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

bool TVylLayer::MouseDown(QMouseEvent *event, const TLayerPaintContext &context)
{
    // Without a handler the event is not taken, and the view handles it.
    return OnMouseDown ? OnMouseDown(*this, event, context) : false;
}

bool TVylLayer::MouseMove(QMouseEvent *event, const TLayerPaintContext &context)
{
    return OnMouseMove ? OnMouseMove(*this, event, context) : false;
}

bool TVylLayer::MouseUp(QMouseEvent *event, const TLayerPaintContext &context)
{
    return OnMouseUp ? OnMouseUp(*this, event, context) : false;
}

void TVylLayer::Changed()
{
    // A layer that has been taken out of a list has no owner, so its changes request no redraw.
    if (m_owner)
        m_owner->Changed();
}

// --- TVylLayerList --------------------------------------------------------------------

TVylLayerList::~TVylLayerList()
{
    // No redraw requests while the view goes away.
    OnChange = nullptr;
    m_layers.clear();
}

TVylLayer *TVylLayerList::Insert(std::unique_ptr<TVylLayer> layer, int index)
{
    if (!layer)
        return nullptr;
    TVylLayer *raw = layer.get();
    // From here on, the layer reports its changes through this list.
    raw->m_owner = this;
    // A negative index, or one at or past the end, appends the layer on top; with 3 layers, both
    // -1 and 3 push it to the back of the vector.
    if (index < 0 || index >= Count())
        m_layers.push_back(std::move(layer));
    else
        m_layers.insert(m_layers.begin() + index, std::move(layer));
    Changed();
    return raw;
}

std::unique_ptr<TVylLayer> TVylLayerList::Take(TVylLayer *layer)
{
    const int index = IndexOf(layer);
    if (index < 0)
        return nullptr;
    // The pointer is moved out before the erase, so the layer outlives it and goes back to the
    // caller with no owner.
    std::unique_ptr<TVylLayer> taken = std::move(m_layers[static_cast<size_t>(index)]);
    m_layers.erase(m_layers.begin() + index);
    taken->m_owner = nullptr;
    Changed();
    return taken;
}

void TVylLayerList::Remove(TVylLayer *layer)
{
    // An unknown pointer gives back null, so nothing happens; otherwise the layer is destroyed
    // after Changed has already run.
    Take(layer).reset();
}

void TVylLayerList::Clear()
{
    // An empty list requests no redraw.
    if (m_layers.empty())
        return;
    m_layers.clear();
    Changed();
}

int TVylLayerList::IndexOf(const TVylLayer *layer) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].get() == layer)
            return static_cast<int>(i);
    return -1;
}

void TVylLayerList::SetIndex(TVylLayer *layer, int index)
{
    const int from = IndexOf(layer);
    if (from < 0)
        return;
    // With 3 layers, index 7 becomes 2 (the top) and -4 becomes 0. Insertion happens after the
    // erase, so every clamped index is valid.
    index = std::clamp(index, 0, Count() - 1);
    if (index == from)
        return;
    std::unique_ptr<TVylLayer> moved = std::move(m_layers[static_cast<size_t>(from)]);
    m_layers.erase(m_layers.begin() + from);
    m_layers.insert(m_layers.begin() + index, std::move(moved));
    Changed();
}

void TVylLayerList::Paint(QImage &buffer, const TLayerPaintContext &context)
{
    for (const auto &layer : m_layers)
        if (layer->Visible())
            layer->Paint(buffer, context);
}

TVylLayer *TVylLayerList::LayerAt(QPointF point, const TLayerPaintContext &context) const
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        TVylLayer *layer = it->get();
        // Layers with MouseEvents off are skipped even when they cover the point, so a layer below
        // them can take the mouse.
        if (layer->Visible() && layer->MouseEvents() && layer->HitTest(point, context))
            return layer;
    }
    return nullptr;
}

void TVylLayerList::Changed()
{
    if (OnChange)
        OnChange();
}

// --- Draw-time adjustments --------------------------------------------------------------

void PaintAdjustments(QImage &buffer, const QRect &area, int brightness, bool greyScale, bool autoContrast,
                      bool sharpen)
{
    // The area is clipped to the buffer, so no pixel outside the buffer is touched.
    const QRect r = area.intersected(buffer.rect());
    if (r.isEmpty())
        return;
    if (r == buffer.rect()) {
        // The usual case: the layer covers the whole viewport, which is the whole buffer.
        PixelOps::ApplyDrawTimeAdjustments(buffer, brightness, greyScale, autoContrast, sharpen);
        return;
    }
    // For a partial area, the adjustments run on a copy of the area, so buffer pixels outside it
    // are neither read nor written.
    QImage part = buffer.copy(r);
    PixelOps::ApplyDrawTimeAdjustments(part, brightness, greyScale, autoContrast, sharpen);
    // Alpha is 255 everywhere after the adjustments, so a plain copy equals the blend.
    const int rowBytes = r.width() * 4;
    // Each row is copied back at 4 bytes per pixel; for example, a rectangle with left 10 and
    // width 100 writes bytes 40 through 439 of each buffer row.
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(buffer.scanLine(r.top() + y) + r.left() * 4, part.constScanLine(y), static_cast<size_t>(rowBytes));
}
