#include "imageview/imgview.h"

#include "imageview/highlighterband.h"
#include "imageview/imageformats.h"
#include "imageview/imageprefetch.h"
#include "imageview/pixelops.h"
#include "common/translator.h"
#include "common/messagebox.h"

#include <QApplication>

TVylImgView::TVylImgView(QWidget *parent)
    : TVylImgView32(parent)
{
    SetSmoothScroll(true);
    Geo().SetStretchFilter(TStretchFilter::sfMitchell);
    Geo().SetStretchFilterZoomedIn(TStretchFilter::sfLanczos);
    // At the default zoom of 100 the picture is drawn with the zoomed-out filter.
    Geo().SetBitmapFilter(Geo().FilterForZoom(Zoom()));
    m_highlighter = new THighlighterBand(*this);
}

TVylImgView::~TVylImgView()
{
    delete m_highlighter;
    m_highlighter = nullptr;
    if (m_adjustmentLayer) {
        Layers().Remove(m_adjustmentLayer);
        m_adjustmentLayer = nullptr;
    }
}

void TVylImgView::Beep()
{
    QApplication::beep();
}

void TVylImgView::GeometryChanged()
{
    PositionsChanged();
}

// --- Loading -------------------------------------------------------------------------------

bool TVylImgView::LoadImageFile(const QString &fileName, int page)
{
    // 1. Whether a picture was shown before decides the alternating rotation.
    const bool wasEmpty = BitmapEmpty();
    // 2. No paint on a half-made picture, one redraw at the end.
    LockDrawing();
    BeginUpdate();

    // A page decoded ahead of time holds the same raw pixels as a decode now; for the file
    // shown already it is used only when it came from the remembered reader.
    std::optional<TPrefetchedPage> prefetched;
    if (m_prefetcher)
        prefetched = m_prefetcher->Take(fileName, page);
    if (prefetched && fileName == m_lastFileName && prefetched->Handler != m_lastHandler)
        prefetched.reset();

    // 3. Detect the format only for a new name; paging through one file reuses the reader.
    if (fileName != m_lastFileName) {
        m_currentPage = 1;
        m_pageCount = 1;
        m_lastHandler = prefetched ? prefetched->Handler : DetectImageFormat(fileName);
        m_lastFileName = fileName;
    }

    // 4. A content-detecting reader loads the page; the generic loader goes by extension.
    ImageLoadResult result;
    if (prefetched) {
        result.image = std::move(prefetched->Image);
        result.pageCount = prefetched->PageCount;
    } else {
        result = LoadImagePage(fileName, m_lastHandler, page - 1);
    }
    const bool ok = result.ok() && !result.image.isNull();
    if (ok) {
        if (m_lastHandler) {
            m_currentPage = page;
            m_pageCount = result.pageCount;
        }
        SetBitmap(std::move(result.image));
        // 5.
        AfterImageLoad(wasEmpty);
    }

    // 6.
    EndUpdate();
    UnlockDrawing();
    Changed();

    if (!ok) {
        const ImageLoadError error =
            result.error == ImageLoadError::None ? ImageLoadError::InvalidImage : result.error;
        ShowMessage(ImageLoadErrorText(error, result.detail), _("Open Image"), QMessageBox::Ok,
                    QMessageBox::Warning, this);
    }
    return ok;
}

void TVylImgView::AssignPicture(const QImage &picture)
{
    LockDrawing();
    BeginUpdate();
    SetBitmap(picture.convertToFormat(QImage::Format_ARGB32));
    AfterImageLoad(false);
    EndUpdate();
    UnlockDrawing();
    Changed();
}

void TVylImgView::AfterImageLoad(bool wasEmpty)
{
    // 1. Right and left pages alternate: only the stored value changes here.
    if (m_rememberImageSettings && m_alternateLeftRightRotation && !wasEmpty) {
        if (m_rotation == TVylRotation::rot90)
            m_rotation = TVylRotation::rot270;
        else if (m_rotation == TVylRotation::rot270)
            m_rotation = TVylRotation::rot90;
    }
    // 2.
    ApplyImageSettings(false);
    // 3. Start position.
    switch (m_horPositioning) {
    case THorizontalPositioningType::hptCenter:
        ScrollTo(0, m_startVertImagePos);
        CenterHorizontally();
        break;
    case THorizontalPositioningType::hptDiffEdgeAll:
        ScrollTo(m_horStartPosLeft, m_startVertImagePos);
        break;
    case THorizontalPositioningType::hptDiffEdgeLeftRight:
        ScrollTo(m_isLeftPage ? m_horStartPosLeft : m_horStartPosRight, m_startVertImagePos);
        break;
    }
    // 4.
    m_highlighter->MoveTo(m_highlighter->StartOffset());
    emit ImageLoaded();
}

// --- Adjustments ---------------------------------------------------------------------------

void TVylImgView::SetRotation(TVylRotation rotation)
{
    if (rotation == m_rotation)
        return;
    const TVylRotation old = m_rotation;
    m_rotation = rotation;
    if (!BitmapEmpty())
        SetBitmap(PixelOps::Rotate(Bitmap(), old, rotation));
}

void TVylImgView::SetInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    m_inverted = inverted;
    if (BitmapEmpty())
        return;
    QImage flipped;
    PixelOps::Invert(flipped, Bitmap());
    SetBitmap(std::move(flipped));
}

void TVylImgView::SetBrightness(int brightness)
{
    if (brightness < 50 || brightness > 150 || brightness == m_brightness)
        return;
    m_brightness = brightness;
    UpdateAdjustmentLayer();
    Changed();
}

void TVylImgView::SetGrayScale(bool on)
{
    if (on == m_grayScale)
        return;
    m_grayScale = on;
    UpdateAdjustmentLayer();
    Changed();
}

void TVylImgView::SetSharpen(bool on)
{
    if (on == m_sharpen)
        return;
    m_sharpen = on;
    UpdateAdjustmentLayer();
    Changed();
}

void TVylImgView::SetAutoContrast(bool on)
{
    if (on == m_autoContrast)
        return;
    m_autoContrast = on;
    UpdateAdjustmentLayer();
    Changed();
}

bool TVylImgView::AllDefault() const
{
    return Zoom() == 100 && m_brightness == 100 && m_rotation == TVylRotation::rot0 && !m_grayScale &&
           !m_inverted && !m_sharpen && !m_autoContrast;
}

bool TVylImgView::DrawTimeAdjustmentsActive() const
{
    return m_autoContrast || m_sharpen || m_grayScale || m_brightness != 100;
}

void TVylImgView::UpdateAdjustmentLayer()
{
    if (!DrawTimeAdjustmentsActive()) {
        if (m_adjustmentLayer) {
            Layers().Remove(m_adjustmentLayer);
            m_adjustmentLayer = nullptr;
        }
        return;
    }
    if (!m_adjustmentLayer) {
        auto layer = std::make_unique<TVylLayer>();
        layer->SetMouseEvents(false);
        layer->SetScaledWithImage(false);
        layer->OnPaint = [this](TVylLayer &, QImage &buffer, const TLayerPaintContext &context) {
            PaintAdjustmentLayer(buffer, context);
        };
        // First in the list: directly above the picture, below the band and the selection.
        m_adjustmentLayer = Layers().Insert(std::move(layer), 0);
    }
    m_adjustmentLayer->SetLocation(QRectF(GetViewportRect()));
}

void TVylImgView::PaintAdjustmentLayer(QImage &buffer, const TLayerPaintContext &)
{
    const QRectF loc = m_adjustmentLayer->Location();
    const QPoint topLeft(RoundHalfEven(loc.left()), RoundHalfEven(loc.top()));
    const QPoint bottomRight(RoundHalfEven(loc.right()), RoundHalfEven(loc.bottom()));
    const QRect area(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    PaintAdjustments(buffer, area, m_brightness, m_grayScale, m_autoContrast, m_sharpen);
}

void TVylImgView::ApplyImageSettings(bool force)
{
    if (force || m_rememberImageSettings) {
        // The fresh bitmap is unrotated and not inverted: re-apply the stored state to it.
        const TVylRotation rotation = m_rotation;
        m_rotation = TVylRotation::rot0;
        SetRotation(rotation);
        const bool inverted = m_inverted;
        m_inverted = false;
        SetInverted(inverted);
        // A stored zoom of 0 makes the setter re-apply scale and filter, centred.
        const int zoom = Zoom();
        Geo().SetStoredZoom(0);
        SetZoom(zoom);
        if (force)
            RestorePositions();
    } else {
        m_rotation = TVylRotation::rot0;
        m_grayScale = false;
        m_inverted = false;
        m_autoContrast = false;
        m_sharpen = false;
        m_brightness = 100;
        SetZoom(100);
    }
    UpdateAdjustmentLayer();
}

void TVylImgView::ResetToOriginal(bool reapply)
{
    // 1.
    SavePositions();
    BeginUpdate();
    // 2. The setters turn and invert the pixels back to the loaded image.
    SetRotation(TVylRotation::rot0);
    SetInverted(false);
    SetZoom(100);
    m_grayScale = false;
    m_sharpen = false;
    m_autoContrast = false;
    m_brightness = 100;
    // 3.
    if (reapply)
        ApplyImageSettings(true);
    else
        UpdateAdjustmentLayer();
    // 4.
    EndUpdate();
    Changed();
    RestorePositions();
}

// --- Zoom and filters ----------------------------------------------------------------------

void TVylImgView::SetZoom(int zoom)
{
    ZoomAt(zoom, Geometry().ViewportCentre());
}

void TVylImgView::ZoomAt(int zoom, QPoint point)
{
    switch (Geo().ZoomAt(zoom, point)) {
    case TViewGeometry::ZoomResult::Unchanged:
        return;
    case TViewGeometry::ZoomResult::OutOfRange:
        Beep();
        return;
    case TViewGeometry::ZoomResult::Changed:
        GeometryChanged();
        return;
    }
}

void TVylImgView::SetStretchFilter(TStretchFilter filter)
{
    Geo().SetStretchFilter(filter);
    Changed();
}

void TVylImgView::SetStretchFilterZoomedIn(TStretchFilter filter)
{
    Geo().SetStretchFilterZoomedIn(filter);
    Changed();
}

// --- Positions -----------------------------------------------------------------------------

void TVylImgView::SetPageScrollOverlap(int overlap)
{
    if (overlap < 0 || overlap > 299)
        return;
    m_pageScrollOverlap = overlap;
}

void TVylImgView::SavePositions()
{
    m_savedHor = Geometry().Hor().Position;
    m_savedVert = Geometry().Vert().Position;
}

void TVylImgView::RestorePositions()
{
    Geo().SetPositions(m_savedHor, m_savedVert);
    GeometryChanged();
}

void TVylImgView::ScrollTo(int hor, int vert)
{
    Geo().ScrollTo(hor, vert);
    GeometryChanged();
}

void TVylImgView::ScrollToTop()
{
    Geo().ScrollToTop();
    GeometryChanged();
}

void TVylImgView::ScrollToBottom()
{
    Geo().ScrollToBottom();
    GeometryChanged();
}

void TVylImgView::ScrollUp()
{
    Geo().ScrollUp();
    GeometryChanged();
}

void TVylImgView::ScrollDown()
{
    Geo().ScrollDown();
    GeometryChanged();
}

void TVylImgView::ScrollLeft()
{
    Geo().ScrollLeft();
    GeometryChanged();
}

void TVylImgView::ScrollRight()
{
    Geo().ScrollRight();
    GeometryChanged();
}

void TVylImgView::PageUp()
{
    Geo().PageUp(m_pageScrollOverlap);
    GeometryChanged();
}

void TVylImgView::PageDown()
{
    Geo().PageDown(m_pageScrollOverlap);
    GeometryChanged();
}

void TVylImgView::CenterHorizontally()
{
    Geo().CenterHorizontally();
    GeometryChanged();
}

void TVylImgView::ShowLeftPage()
{
    Geo().ShowLeftPage();
    GeometryChanged();
}

void TVylImgView::ShowRightPage()
{
    Geo().ShowRightPage();
    GeometryChanged();
}

// --- Resize --------------------------------------------------------------------------------

void TVylImgView::resizeEvent(QResizeEvent *event)
{
    TVylImgView32::resizeEvent(event);
    // The adjustment layer always covers the viewport; the band spans it.
    UpdateAdjustmentLayer();
    m_highlighter->Replace();
}

// --- Highlighter band ----------------------------------------------------------------------

bool TVylImgView::RulerVisible() const { return m_highlighter->Visible(); }
void TVylImgView::SetRulerVisible(bool visible) { m_highlighter->SetVisible(visible); }
int TVylImgView::RulerOffset() const { return m_highlighter->Offset(); }
void TVylImgView::SetRulerOffset(int offset) { m_highlighter->SetOffset(offset); }
int TVylImgView::RulerHeight() const { return m_highlighter->Height(); }
void TVylImgView::SetRulerHeight(int height) { m_highlighter->SetHeight(height); }
int TVylImgView::RulerStartOffset() const { return m_highlighter->StartOffset(); }
void TVylImgView::SetRulerStartOffset(int offset) { m_highlighter->SetStartOffset(offset); }
int TVylImgView::RulerZoom() const { return m_highlighter->Zoom(); }
void TVylImgView::SetRulerZoom(int zoom) { m_highlighter->SetZoom(zoom); }
int TVylImgView::RulerBrightness() const { return m_highlighter->Brightness(); }
void TVylImgView::SetRulerBrightness(int brightness) { m_highlighter->SetBrightness(brightness); }
void TVylImgView::MoveHighlighterBy(int delta) { m_highlighter->MoveBy(delta); }
void TVylImgView::MoveHighlighterTo(int offset) { m_highlighter->MoveTo(offset); }
bool TVylImgView::HighlighterHitTest(QPoint point) const { return m_highlighter->HitTest(point); }
void TVylImgView::ShowBandHandles(bool show) { m_highlighter->ShowHandles(show); }
void TVylImgView::SyncBandHandles() { m_highlighter->SyncHandles(); }
