#include "imageview/imgview.h"

#include "imageview/backgrounddecode.h"
#include "imageview/highlighterband.h"
#include "imageview/imageformats.h"
#include "imageview/imageprefetch.h"
#include "imageview/jpegdecoder.h"
#include "imageview/pixelops.h"
#include "common/fileutil.h"
#include "common/translator.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

// Below this many pixels a JPEG is decoded whole before it is shown: a first frame of a
// part would save little.
constexpr qint64 MinFirstFramePixels = 4000000;
// Screen pixels decoded around the part that is seen, so that a short scroll while the whole
// picture is decoded still finds pixels.
constexpr double StandInMargin = 64;
// Stand-in columns or rows given up at most to start it on a whole screen pixel.
constexpr int MaxStandInTrim = 64;
// The full decode starts after the first frame is drawn, or this long after the load.
constexpr std::chrono::milliseconds FullDecodeLatestStart(150);

bool IsJpegFileName(const QString &fileName)
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                        QStringLiteral("jfif")};
    return extensions.contains(FileExtension(fileName));
}

// `r` in a picture of `size`, after the picture is turned `turns` quarter turns clockwise.
QRectF TurnRect(const QRectF &r, QSizeF size, int turns)
{
    const double w = size.width();
    const double h = size.height();
    switch (((turns % 4) + 4) % 4) {
    case 1:
        return QRectF(h - r.bottom(), r.left(), r.height(), r.width());
    case 2:
        return QRectF(w - r.right(), h - r.bottom(), r.width(), r.height());
    case 3:
        return QRectF(r.top(), w - r.right(), r.height(), r.width());
    default:
        return r;
    }
}

} // namespace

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
    m_decode.reset();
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

    // 4. A large JPEG not decoded ahead: a first frame from the part that is seen, the
    // whole picture on a worker thread.
    if (!prefetched && !m_lastHandler && StartPendingLoad(fileName, wasEmpty)) {
        EndUpdate();
        UnlockDrawing();
        Changed();
        return true;
    }

    // A content-detecting reader loads the page; the generic loader goes by extension.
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

void TVylImgView::SetPrefetcher(TImagePrefetcher *prefetcher)
{
    m_prefetcher = prefetcher;
}

QSize TVylImgView::ShownSize(QSize decoded) const
{
    const bool across = m_rotation == TVylRotation::rot90 || m_rotation == TVylRotation::rot270;
    return across ? decoded.transposed() : decoded;
}

bool TVylImgView::StartPendingLoad(const QString &fileName, bool wasEmpty)
{
    if (!IsJpegFileName(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !file.peek(3).startsWith("\xFF\xD8\xFF"))
        return false;
    // A header that cannot be read goes the ordinary way, which says what is wrong.
    const QSize size = JpegImageSize(&file);
    if (!size.isValid() || qint64(size.width()) * size.height() < MinFirstFramePixels)
        return false;
    file.close();

    CancelPendingDecode();
    m_pendingFile = fileName;
    m_pendingDecodedSize = size;
    m_standInFailed = false;
    // The neighbours' decodes wait for this one.
    if (m_prefetcher)
        m_prefetchHold = m_prefetcher->Hold();
    // The fresh picture is unturned; the stored settings turn it (see SetRotation).
    SetPendingPicture(size);
    AfterImageLoad(wasEmpty);
    // The full decode starts once the first frame is drawn, so that it does not slow that
    // frame down; a view that is not painted soon starts it anyway.
    QTimer::singleShot(FullDecodeLatestStart, this, &TVylImgView::StartFullDecode);
    return true;
}

void TVylImgView::StartFullDecode()
{
    if (!PicturePending() || m_decode || m_pendingFile.isEmpty())
        return;
    m_decode = std::make_unique<TBackgroundDecode>(m_pendingFile, m_rotation, m_inverted, std::move(m_prefetchHold), [this] {
        QMetaObject::invokeMethod(this, [this] { TakeDecodedPicture(false); }, Qt::QueuedConnection);
    });
}

void TVylImgView::NeedStandIn(const QRectF &seen)
{
    if (m_standInFailed || m_pendingFile.isEmpty() || seen.isEmpty())
        return;
    // One decode per view: a stand-in that still falls short (rounding at an edge) is drawn
    // as it is rather than decoded again at every paint.
    if (seen == m_standInSeen && Scale() == m_standInScale && !StandIn().isNull())
        return;
    m_standInSeen = seen;
    m_standInScale = Scale();
    // After this frame is shown.
    QTimer::singleShot(0, this, &TVylImgView::StartFullDecode);
    // The smallest of the decoder's reductions that still gives a pixel per screen pixel:
    // 1/8, 1/4 or 1/2 (the others are slower, their transforms have no vector code).
    const double scale = Scale();
    int eighths = 8;
    for (const int e : {1, 2, 4}) {
        if (e >= scale * 8 - 1e-6) {
            eighths = e;
            break;
        }
    }
    const QSizeF shown(PictureSize());
    const double margin = StandInMargin / scale;
    const QRectF wanted = seen.adjusted(-margin, -margin, margin, margin).intersected(QRectF(QPointF(0, 0), shown));
    const int turns = static_cast<int>(m_rotation);
    const QRect decodedPart = TurnRect(wanted, shown, -turns).toAlignedRect();
    QFile file(m_pendingFile);
    JpegPart part;
    if (file.open(QIODevice::ReadOnly))
        part = ReadJpegPart(&file, decodedPart, eighths);
    if (part.image.isNull() || part.fullSize != m_pendingDecodedSize) {
        // The whole picture's decode says what went wrong; until then the background shows.
        m_standInFailed = true;
        return;
    }
    QImage pixels = turns ? PixelOps::Rotate(part.image, turns) : std::move(part.image);
    if (m_inverted) {
        QImage flipped;
        PixelOps::Invert(flipped, pixels);
        pixels = std::move(flipped);
    }
    QRectF area = TurnRect(part.area, QSizeF(m_pendingDecodedSize), turns);
    // The stand-in must start on a whole screen pixel, as the whole picture's pixels there
    // do: then both are resampled in the same phase and the swap changes nothing. A few
    // columns and rows of the margin are given up for it where that is possible.
    const double step = 8.0 / part.eighths;
    const auto whole = [scale](double v) { return std::abs(v * scale - std::round(v * scale)) < 1e-3; };
    // Never past the part that is seen: the stand-in must still cover it.
    const auto trim = [&](double start, double seenStart, int length) {
        for (int t = 0; t < std::min(MaxStandInTrim, length / 2) && start + t * step <= seenStart + 0.5; ++t)
            if (whole(start + t * step))
                return t;
        return 0;
    };
    const int trimX = trim(area.left(), seen.left(), pixels.width());
    const int trimY = trim(area.top(), seen.top(), pixels.height());
    if (trimX > 0 || trimY > 0) {
        pixels = pixels.copy(trimX, trimY, pixels.width() - trimX, pixels.height() - trimY);
        area.adjust(trimX * step, trimY * step, 0, 0);
    }
    SetStandIn(std::move(pixels), area);
}

void TVylImgView::CompletePicture()
{
    if (!PicturePending())
        return;
    StartFullDecode();
    TakeDecodedPicture(true);
}

void TVylImgView::TakeDecodedPicture(bool wait)
{
    if (!m_decode || (!wait && !m_decode->Finished()))
        return;
    TBackgroundDecode::Result result = m_decode->Take();
    m_decode.reset();
    m_prefetchHold.reset();
    if (!PicturePending())
        return;
    m_pendingFile.clear();
    if (!result.Load.ok() || result.Load.image.isNull()) {
        // The first frame was all there was: the view is emptied and the reason told, after
        // whatever asked for the pixels has finished.
        const ImageLoadError error = result.Load.error == ImageLoadError::None ? ImageLoadError::InvalidImage : result.Load.error;
        const QString detail = result.Load.detail;
        SetBitmap(QImage());
        QTimer::singleShot(0, this, [this, error, detail] {
            ShowMessage(ImageLoadErrorText(error, detail), _("Open Image"), QMessageBox::Ok, QMessageBox::Warning, this);
        });
        return;
    }
    // Turned or inverted since the decode began: the same steps on the pixels.
    QImage image = std::move(result.Load.image);
    if (result.Rotation != m_rotation)
        image = PixelOps::Rotate(image, result.Rotation, m_rotation);
    if (result.Inverted != m_inverted) {
        QImage flipped;
        PixelOps::Invert(flipped, image);
        image = std::move(flipped);
    }
    // Same size as the first frame's geometry: nothing moves.
    SetBitmap(std::move(image));
    emit PictureCompleted();
}

void TVylImgView::CancelPendingDecode()
{
    m_decode.reset();
    m_prefetchHold.reset();
}

void TVylImgView::PendingEnded()
{
    CancelPendingDecode();
    m_pendingFile.clear();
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
    if (PicturePending()) {
        // A new first frame is made for the turned picture; the full decode is turned when it ends.
        m_standInFailed = false;
        SetPendingPicture(ShownSize(m_pendingDecodedSize));
        return;
    }
    if (!BitmapEmpty())
        SetBitmap(PixelOps::Rotate(Bitmap(), old, rotation));
}

void TVylImgView::SetInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    m_inverted = inverted;
    if (PicturePending()) {
        m_standInFailed = false;
        SetStandIn(QImage(), QRectF());
        return;
    }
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
