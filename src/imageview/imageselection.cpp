/*
 * Keeps one rectangular selection over a view's bitmap, in bitmap pixels, and shows it through a
 * rubber band layer that is created on demand in the view's layer list. A drag on the picture runs
 * BeginSelection, ExtendSelection and EndSelection, and the band appears only once the rectangle
 * covers a pixel. Presses on the band go to its own mouse callbacks, which move or resize m_rect
 * using the rectangle and pointer position saved at the press. m_band links the selection and its
 * layer, and whichever of the two goes first clears that link.
 */
#include "imageview/imageselection.h"

#include "imageview/imgview32.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>

// The rubber band layer. It tells the selection when the view's layer list destroys it,
// so that a selection outliving its view never touches the view again.
class TImageSelection::TRubberband : public TVylLayer
{
public:
    explicit TRubberband(TImageSelection *owner) : m_owner(owner) {}
    ~TRubberband() override
    {
        // When the layer list destroys the band first, the selection's m_band must not keep
        // pointing at the freed layer; after Release this step is skipped.
        if (m_owner)
            m_owner->m_band = nullptr;
    }
    // Called before the selection removes the band itself, so the destructor does not write into a
    // selection that is clearing or being destroyed.
    void Release() { m_owner = nullptr; }

    // Accepts points up to HandleTolerance control pixels outside the frame, so a 100x50 frame
    // takes points in a 108x58 area.
    bool HitTest(QPointF point, const TLayerPaintContext &context) const override
    {
        // The handles reach a little outside the frame.
        const QRectF r = ControlLocation(context).adjusted(-HandleTolerance, -HandleTolerance, HandleTolerance,
                                                           HandleTolerance);
        return r.contains(point);
    }

private:
    TImageSelection *m_owner;
};

TImageSelection::TImageSelection(TVylCustomImgView32 &view, QObject *parent) : QObject(parent), m_view(view) {}

TImageSelection::~TImageSelection()
{
    // Release comes first because Remove destroys the band, and its destructor must not write to
    // this object while it is being destroyed.
    if (m_band) {
        static_cast<TRubberband *>(m_band)->Release();
        m_view.Layers().Remove(m_band);
    }
}

QRectF TImageSelection::SelectionRect() const
{
    return m_band ? m_rect : QRectF();
}

void TImageSelection::BeginSelection(QPointF control)
{
    ClearSelection();
    m_selecting = true;
    // Kept in bitmap pixels; every later move builds the rectangle from this point, not from the
    // previous move.
    m_pressPixel = m_view.ControlToBitmap(control);
    m_rect = QRectF(m_pressPixel, m_pressPixel);
}

void TImageSelection::ExtendSelection(QPointF control)
{
    if (!m_selecting || m_view.BitmapEmpty())
        return;
    m_rect = SelectionFromCorners(m_pressPixel, m_view.ControlToBitmap(control), m_view.PictureSize());
    // A press without movement (or a drag within one pixel) selects nothing.
    if (m_rect.width() < 1 || m_rect.height() < 1) {
        if (m_band)
            ClearSelection();
        // ClearSelection ends the drag, so it is switched back on: the button is still held, and a
        // later move may still open a band.
        m_selecting = true;
        return;
    }
    if (!m_band)
        CreateBand();
    m_band->SetLocation(m_rect);
    m_view.Layers().BringToFront(m_band);
    m_view.Changed();
    emit SelectionChanged();
}

void TImageSelection::SetSelectionRect(const QRectF &rect)
{
    m_selecting = false;
    const QRectF r = ConstrainSelection(rect, m_view.PictureSize(), false);
    if (r.width() < 1 || r.height() < 1) {
        ClearSelection();
        return;
    }
    m_rect = r;
    if (!m_band)
        CreateBand();
    m_band->SetLocation(m_rect);
    m_view.Layers().BringToFront(m_band);
    emit SelectionChanged();
}

void TImageSelection::ClearSelection()
{
    m_selecting = false;
    m_drag.reset();
    if (!m_band)
        return;
    // m_band is cleared and the band released before Remove, so nothing reaches the layer while it
    // is being destroyed.
    TVylLayer *band = m_band;
    static_cast<TRubberband *>(band)->Release();
    m_band = nullptr;
    m_view.Layers().Remove(band);
    m_view.Changed();
    emit SelectionChanged();
}

void TImageSelection::CreateBand()
{
    auto band = std::make_unique<TRubberband>(this);
    band->SetScaledWithImage(true);
    band->SetMouseEvents(true);
    // The callbacks capture this; the selection always releases and removes the band before it
    // goes away.
    band->OnPaint = [this](TVylLayer &, QImage &buffer, const TLayerPaintContext &context) {
        PaintBand(buffer, context);
    };
    band->OnMouseDown = [this](TVylLayer &, QMouseEvent *event, const TLayerPaintContext &context) {
        return BandMouseDown(event, context);
    };
    band->OnMouseMove = [this](TVylLayer &, QMouseEvent *event, const TLayerPaintContext &context) {
        return BandMouseMove(event, context);
    };
    band->OnMouseUp = [this](TVylLayer &, QMouseEvent *event, const TLayerPaintContext &) {
        return BandMouseUp(event);
    };
    m_band = m_view.Layers().Insert(std::move(band));
}

bool TImageSelection::GetSelectionBitmap(QImage &bitmap) const
{
    if (!m_band || m_view.BitmapEmpty())
        return false;
    // Clipped to the bitmap, so a band partly outside it copies only the overlap.
    const QRect pixels = SelectionPixels(m_band->Location()).intersected(m_view.Bitmap().rect());
    if (pixels.isEmpty())
        return false;
    bitmap = OpaqueCopy(m_view.Bitmap(), pixels);
    return !bitmap.isNull();
}

QImage TImageSelection::OpaqueCopy(const QImage &bitmap, const QRect &r)
{
    // The conversion gives 32-bit ARGB pixels whatever the bitmap's format, so each pixel can be
    // written below as one QRgb.
    QImage out = bitmap.copy(r).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xff000000u;
    }
    out.reinterpretAsFormat(QImage::Format_RGB32);
    return out;
}

bool TImageSelection::CopySelectionToClipboard() const
{
    QImage image;
    if (!GetSelectionBitmap(image))
        return false;
    QApplication::clipboard()->setImage(image);
    return true;
}

TSelectionHandle TImageSelection::HandleAt(QPointF control) const
{
    if (!m_band)
        return TSelectionHandle::None;
    return SelectionHandleAt(m_band->ControlLocation(m_view.PaintContext()), control, HandleTolerance);
}

Qt::CursorShape TImageSelection::CursorFor(TSelectionHandle handle)
{
    switch (handle) {
    case TSelectionHandle::Body: return Qt::SizeAllCursor;
    case TSelectionHandle::Left:
    case TSelectionHandle::Right: return Qt::SizeHorCursor;
    case TSelectionHandle::Top:
    case TSelectionHandle::Bottom: return Qt::SizeVerCursor;
    case TSelectionHandle::TopLeft:
    case TSelectionHandle::BottomRight: return Qt::SizeFDiagCursor;
    case TSelectionHandle::TopRight:
    case TSelectionHandle::BottomLeft: return Qt::SizeBDiagCursor;
    case TSelectionHandle::None: break;
    }
    return Qt::CrossCursor;
}

void TImageSelection::PaintBand(QImage &buffer, const TLayerPaintContext &context)
{
    // The band's control rectangle, moved into the buffer's coordinates by taking off the
    // viewport's top left.
    const QRectF r = m_band->ControlLocation(context).translated(-context.Viewport.topLeft());
    QPainter painter(&buffer);
    // A frame that shows on light and dark pictures alike: white under black dashes.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, inside the band's rectangle.
    const QRectF frame = r.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(frame);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    const double xs[] = {r.left(), r.center().x(), r.right()};
    const double ys[] = {r.top(), r.center().y(), r.bottom()};
    // Eight 6x6 handles at the corners and side midpoints; i == 1 with j == 1 is the centre, which
    // gets none.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                painter.drawRect(QRectF(xs[i] - 3, ys[j] - 3, 6, 6));
}

bool TImageSelection::BandMouseDown(QMouseEvent *event, const TLayerPaintContext &context)
{
    // The right button opens the view's menu as anywhere else.
    if (event->button() != Qt::LeftButton)
        return false;
    const TSelectionHandle handle =
        SelectionHandleAt(m_band->ControlLocation(context), event->position(), HandleTolerance);
    if (handle == TSelectionHandle::None)
        return false;
    // Grabbing the band ends any rectangle still being opened.
    m_selecting = false;
    // The start rectangle and press point are kept so that every move is computed from the press,
    // not from the last move, and rounding does not add up.
    m_drag = Drag{handle, event->position(), m_rect};
    m_view.setCursor(CursorFor(handle));
    return true;
}

bool TImageSelection::BandMouseMove(QMouseEvent *event, const TLayerPaintContext &context)
{
    if (!m_drag || !m_band || context.Scale <= 0)
        return true;
    // Control pixels become bitmap pixels: at Scale 2, a pointer 10 pixels right of the press
    // gives a delta of 5.
    const QPointF delta = (event->position() - m_drag->pressControl) / context.Scale;
    const QRectF proposed = DragSelection(m_drag->startRect, m_drag->handle, delta);
    const QRectF r = ConstrainSelection(proposed, m_view.PictureSize(), m_drag->handle == TSelectionHandle::Body);
    // A result smaller than a pixel, or no change, keeps the old band and sends no signal.
    if (r.width() < 1 || r.height() < 1 || r == m_rect)
        return true;
    m_rect = r;
    m_band->SetLocation(r);
    emit SelectionChanged();
    return true;
}

bool TImageSelection::BandMouseUp(QMouseEvent *)
{
    m_drag.reset();
    return true;
}
