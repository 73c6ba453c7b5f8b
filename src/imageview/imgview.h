// The image view of the program: zoom, rotation, inversion, the draw-time adjustments,
// the start position of each newly loaded page, page positions for two-page scans, and
// loading of image files and pages.
#pragma once

#include "imageview/imgview32.h"

#include <memory>

class ImageFormatHandler;
class TBackgroundDecode;
class THighlighterBand;
class TImagePrefetcher;

class TVylImgView : public TVylImgView32
{
    Q_OBJECT
    Q_PROPERTY(bool RememberImageSettings READ RememberImageSettings WRITE SetRememberImageSettings)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(int Brightness READ Brightness WRITE SetBrightness)
    Q_PROPERTY(bool Sharpen READ Sharpen WRITE SetSharpen)
    Q_PROPERTY(bool GrayScale READ GrayScale WRITE SetGrayScale)
    Q_PROPERTY(bool Inverted READ Inverted WRITE SetInverted)
    Q_PROPERTY(bool AutoContrast READ AutoContrast WRITE SetAutoContrast)
    Q_PROPERTY(bool AlternateLeftRightRotation READ AlternateLeftRightRotation WRITE SetAlternateLeftRightRotation)
    Q_PROPERTY(bool AllDefault READ AllDefault)
    Q_PROPERTY(int StartVertImagePos READ StartVertImagePos WRITE SetStartVertImagePos)
    Q_PROPERTY(bool IsLeftPage READ IsLeftPage WRITE SetIsLeftPage)
    Q_PROPERTY(int HorStartPosLeft READ HorStartPosLeft WRITE SetHorStartPosLeft)
    Q_PROPERTY(int HorStartPosRight READ HorStartPosRight WRITE SetHorStartPosRight)
    Q_PROPERTY(int VertImagePos READ VertImagePos)
    Q_PROPERTY(int HorImagePos READ HorImagePos)
    Q_PROPERTY(int PageScrollOverlap READ PageScrollOverlap WRITE SetPageScrollOverlap)
    Q_PROPERTY(bool RulerVisible READ RulerVisible WRITE SetRulerVisible)
    Q_PROPERTY(int RulerOffset READ RulerOffset WRITE SetRulerOffset)
    Q_PROPERTY(int RulerHeight READ RulerHeight WRITE SetRulerHeight)
    Q_PROPERTY(int RulerStartOffset READ RulerStartOffset WRITE SetRulerStartOffset)
    Q_PROPERTY(int RulerZoom READ RulerZoom WRITE SetRulerZoom)
    Q_PROPERTY(int RulerBrightness READ RulerBrightness WRITE SetRulerBrightness)

public:
    explicit TVylImgView(QWidget *parent = nullptr);
    ~TVylImgView() override;

    // --- Loading --------------------------------------------------------------------
    // Loads page `page` (1-based) of the file; true when the view now shows it. Load
    // errors are shown in an "Open Image" box and leave the previous picture in place.
    // A large JPEG not decoded ahead is shown at once from the part that is seen (decoded
    // when the view is painted) and decoded in full on a worker thread; its pixels replace
    // the first frame when they are ready (PictureCompleted), or when Bitmap() asks for them.
    bool LoadImageFile(const QString &fileName, int page = 1);
    // Waits for the full decode of a pending picture and shows it (tests, measurements).
    void FinishPendingPicture() { CompletePicture(); }
    // Copies a picture held in memory (a scanned page) into the bitmap, then treats it as
    // a newly loaded image.
    void AssignPicture(const QImage &picture);
    // The file of the last load (also after a failed one) and its page position.
    QString FileName() const { return m_lastFileName; }
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    // The content-detecting reader remembered for FileName(); nullptr for the generic loader.
    const ImageFormatHandler *FormatHandler() const { return m_lastHandler; }
    // Where LoadImageFile looks for a page decoded ahead of time (not owned; nullptr: none).
    void SetPrefetcher(TImagePrefetcher *prefetcher);
    TImagePrefetcher *Prefetcher() const { return m_prefetcher; }

    // --- Adjustments ----------------------------------------------------------------
    bool RememberImageSettings() const { return m_rememberImageSettings; }
    void SetRememberImageSettings(bool on) { m_rememberImageSettings = on; }
    TVylRotation Rotation() const { return m_rotation; }
    void SetRotation(TVylRotation rotation);
    bool Inverted() const { return m_inverted; }
    void SetInverted(bool inverted);
    int Brightness() const { return m_brightness; }
    // 50..150; anything else is ignored.
    void SetBrightness(int brightness);
    bool GrayScale() const { return m_grayScale; }
    void SetGrayScale(bool on);
    bool Sharpen() const { return m_sharpen; }
    void SetSharpen(bool on);
    bool AutoContrast() const { return m_autoContrast; }
    void SetAutoContrast(bool on);
    bool AlternateLeftRightRotation() const { return m_alternateLeftRightRotation; }
    void SetAlternateLeftRightRotation(bool on) { m_alternateLeftRightRotation = on; }
    // Zoom 100, brightness 100, rot0 and no inversion, greyscale, sharpening or auto contrast.
    bool AllDefault() const;
    // Back to the image as loaded; with reapply the stored zoom and positions come back.
    void ResetToOriginal(bool reapply);
    // Brings a freshly loaded bitmap in line with the stored settings (force, or while
    // RememberImageSettings), or resets the stored settings to the defaults.
    void ApplyImageSettings(bool force);
    // Creates, re-places or drops the adjustment layer.
    void UpdateAdjustmentLayer();
    TVylLayer *AdjustmentLayer() const { return m_adjustmentLayer; }

    // --- Zoom and filters -----------------------------------------------------------
    int Zoom() const { return Geometry().Zoom(); }
    // 20..1000; other values beep. Zooms about the viewport's centre.
    void SetZoom(int zoom);
    // Zooms about a control point; the image point under it stays under it.
    void ZoomAt(int zoom, QPoint point);
    // Filter while the zoom is 100 or more, and while it is below 100.
    TStretchFilter StretchFilter() const { return Geometry().StretchFilter(); }
    void SetStretchFilter(TStretchFilter filter);
    TStretchFilter StretchFilterZoomedIn() const { return Geometry().StretchFilterZoomedIn(); }
    void SetStretchFilterZoomedIn(TStretchFilter filter);

    // --- Positions ------------------------------------------------------------------
    int VertImagePos() const { return Geometry().VertImagePos(); }
    int HorImagePos() const { return Geometry().HorImagePos(); }
    int StartVertImagePos() const { return m_startVertImagePos; }
    void SetStartVertImagePos(int pos) { m_startVertImagePos = pos; }
    THorizontalPositioningType HorPositioning() const { return m_horPositioning; }
    void SetHorPositioning(THorizontalPositioningType type) { m_horPositioning = type; }
    bool IsLeftPage() const { return m_isLeftPage; }
    void SetIsLeftPage(bool left) { m_isLeftPage = left; }
    int HorStartPosLeft() const { return m_horStartPosLeft; }
    void SetHorStartPosLeft(int pos) { m_horStartPosLeft = pos; }
    int HorStartPosRight() const { return m_horStartPosRight; }
    void SetHorStartPosRight(int pos) { m_horStartPosRight = pos; }
    int PageScrollOverlap() const { return m_pageScrollOverlap; }
    // 0..299; anything else is ignored.
    void SetPageScrollOverlap(int overlap);

    void SavePositions();
    void RestorePositions();
    void ScrollTo(int hor, int vert);
    void ScrollToTop();
    void ScrollToBottom();
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();
    void PageUp();
    void PageDown();
    void CenterHorizontally();
    void ShowLeftPage();
    void ShowRightPage();

    // --- Highlighter band (THighlighterBand does the work) -----------------------------
    THighlighterBand &Highlighter() const { return *m_highlighter; }
    bool RulerVisible() const;
    void SetRulerVisible(bool visible);
    // -1 while the band is hidden.
    int RulerOffset() const;
    void SetRulerOffset(int offset);
    int RulerHeight() const;
    void SetRulerHeight(int height);
    int RulerStartOffset() const;
    void SetRulerStartOffset(int offset);
    int RulerZoom() const;
    void SetRulerZoom(int zoom);
    int RulerBrightness() const;
    void SetRulerBrightness(int brightness);
    void MoveHighlighterBy(int delta);
    void MoveHighlighterTo(int offset);
    bool HighlighterHitTest(QPoint point) const;
    void ShowBandHandles(bool show);
    void SyncBandHandles();

signals:
    // A new picture is shown and placed (end of every successful load and of AssignPicture);
    // the highlighter band returns to its start offset here.
    void ImageLoaded();
    // The full pixels of a picture shown from a first frame are in place (Bitmap() is ready).
    void PictureCompleted();

protected:
    void AfterImageLoad(bool wasEmpty);
    // The "information" sound for a refused zoom.
    virtual void Beep();
    void resizeEvent(QResizeEvent *event) override;
    void NeedStandIn(const QRectF &seen) override;
    void CompletePicture() override;
    void PendingEnded() override;

private:
    // Starts showing a large JPEG from its first frame; false when the file is none (the
    // ordinary load then reports what is wrong with it).
    bool StartPendingLoad(const QString &fileName, bool wasEmpty);
    // The worker's decode ended: its pixels replace the first frame (wait: for it to end).
    void TakeDecodedPicture(bool wait);
    void CancelPendingDecode();
    // Starts the full decode of the pending picture unless it runs already.
    void StartFullDecode();
    // The picture's size as shown (turned) for a size as decoded.
    QSize ShownSize(QSize decoded) const;
    bool DrawTimeAdjustmentsActive() const;
    void PaintAdjustmentLayer(QImage &buffer, const TLayerPaintContext &context);
    void GeometryChanged();

    bool m_rememberImageSettings = false;
    TVylRotation m_rotation = TVylRotation::rot0;
    bool m_inverted = false;
    int m_brightness = 100;
    bool m_grayScale = false;
    bool m_sharpen = false;
    bool m_autoContrast = false;
    bool m_alternateLeftRightRotation = false;
    int m_startVertImagePos = 0;
    THorizontalPositioningType m_horPositioning = THorizontalPositioningType::hptCenter;
    bool m_isLeftPage = false;
    int m_horStartPosLeft = 0;
    int m_horStartPosRight = 0;
    int m_pageScrollOverlap = 0;
    double m_savedHor = 0;
    double m_savedVert = 0;

    QString m_lastFileName;
    const ImageFormatHandler *m_lastHandler = nullptr;
    TImagePrefetcher *m_prefetcher = nullptr;
    // The picture shown from a first frame: its file, its size as decoded, the full decode.
    QString m_pendingFile;
    QSize m_pendingDecodedSize;
    bool m_standInFailed = false;
    // What the last stand-in was decoded for.
    QRectF m_standInSeen;
    float m_standInScale = 0;
    std::unique_ptr<TBackgroundDecode> m_decode;
    // Keeps the neighbours' decodes waiting from the load until the full decode ends.
    std::shared_ptr<void> m_prefetchHold;
    int m_currentPage = 1;
    int m_pageCount = 1;

    TVylLayer *m_adjustmentLayer = nullptr;
    THighlighterBand *m_highlighter = nullptr;
};
