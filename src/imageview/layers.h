// The layers drawn over the picture of the image view, in order, onto the view's
// viewport-sized drawing buffer (32-bit 0xAARRGGBB words, control coordinates).
//
// A layer has a location (control coordinates, or bitmap coordinates when it is scaled
// with the image), a paint step over the drawing buffer and optional mouse handling.
// The list owns its layers; the view asks it to paint and to find the layer under the mouse.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QMouseEvent;
class TVylLayerList;

// How the view maps bitmap coordinates to control coordinates at paint time.
struct TLayerPaintContext {
    QRect Viewport;            // control coordinates; the drawing buffer covers it from (0, 0)
    QPointF Offset;            // control coordinates of the bitmap's top-left corner
    double Scale = 1.0;

    QRectF BitmapToControl(const QRectF &r) const;
    QRectF ControlToBitmap(const QRectF &r) const;
};

class TVylLayer
{
public:
    using PaintHandler = std::function<void(TVylLayer &layer, QImage &buffer, const TLayerPaintContext &context)>;
    // Returns true when the handler took the event.
    using MouseHandler = std::function<bool(TVylLayer &layer, QMouseEvent *event, const TLayerPaintContext &context)>;

    TVylLayer() = default;
    virtual ~TVylLayer() = default;
    TVylLayer(const TVylLayer &) = delete;
    TVylLayer &operator=(const TVylLayer &) = delete;

    TVylLayerList *Owner() const { return m_owner; }

    QRectF Location() const { return m_location; }
    void SetLocation(const QRectF &location);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // A scaled layer's location is in bitmap coordinates: it scrolls and zooms with the picture.
    bool ScaledWithImage() const { return m_scaled; }
    void SetScaledWithImage(bool scaled);
    bool MouseEvents() const { return m_mouseEvents; }
    void SetMouseEvents(bool on) { m_mouseEvents = on; }

    // The location in control coordinates for this paint.
    QRectF ControlLocation(const TLayerPaintContext &context) const;

    // Paint step: the default runs OnPaint.
    virtual void Paint(QImage &buffer, const TLayerPaintContext &context);
    // Whether a control point lies on the layer (its location by default).
    virtual bool HitTest(QPointF point, const TLayerPaintContext &context) const;
    // Mouse steps: the defaults run the handlers below; false lets the view handle the event.
    virtual bool MouseDown(QMouseEvent *event, const TLayerPaintContext &context);
    virtual bool MouseMove(QMouseEvent *event, const TLayerPaintContext &context);
    virtual bool MouseUp(QMouseEvent *event, const TLayerPaintContext &context);

    PaintHandler OnPaint;
    MouseHandler OnMouseDown;
    MouseHandler OnMouseMove;
    MouseHandler OnMouseUp;

    // Asks the owning view to redraw.
    void Changed();

private:
    friend class TVylLayerList;
    TVylLayerList *m_owner = nullptr;
    QRectF m_location;
    bool m_visible = true;
    bool m_scaled = false;
    bool m_mouseEvents = false;
};

class TVylLayerList
{
public:
    TVylLayerList() = default;
    ~TVylLayerList();
    TVylLayerList(const TVylLayerList &) = delete;
    TVylLayerList &operator=(const TVylLayerList &) = delete;

    // Takes ownership; index -1 (or past the end) puts the layer on top.
    TVylLayer *Insert(std::unique_ptr<TVylLayer> layer, int index = -1);
    template <class Layer = TVylLayer, class... Args>
    Layer *Add(Args &&...args)
    {
        return static_cast<Layer *>(Insert(std::make_unique<Layer>(std::forward<Args>(args)...)));
    }
    // Gives the layer back to the caller (nullptr when it is not in the list).
    std::unique_ptr<TVylLayer> Take(TVylLayer *layer);
    // Destroys the layer.
    void Remove(TVylLayer *layer);
    void Clear();

    int Count() const { return static_cast<int>(m_layers.size()); }
    TVylLayer *At(int index) const { return m_layers.at(static_cast<size_t>(index)).get(); }
    int IndexOf(const TVylLayer *layer) const;
    void SetIndex(TVylLayer *layer, int index);
    void BringToFront(TVylLayer *layer) { SetIndex(layer, Count() - 1); }
    void SendToBack(TVylLayer *layer) { SetIndex(layer, 0); }

    // Paints every visible layer from the bottom up.
    void Paint(QImage &buffer, const TLayerPaintContext &context);
    // The topmost visible layer that takes the mouse and lies under the point.
    TVylLayer *LayerAt(QPointF point, const TLayerPaintContext &context) const;

    // Called whenever a layer or the order changes (the view redraws).
    std::function<void()> OnChange;
    void Changed();

private:
    std::vector<std::unique_ptr<TVylLayer>> m_layers;
};

// The draw-time adjustments over the rectangle `area` of the drawing buffer, in their fixed
// order (brightness, greyscale, auto contrast, sharpen); alpha there becomes 255. Only the
// buffer's pixels inside `area` are read and written.
void PaintAdjustments(QImage &buffer, const QRect &area, int brightness, bool greyScale, bool autoContrast,
                      bool sharpen);
