// Geometry of the image view without any widget: scroll ranges with over-size margins,
// placement of the scaled picture, zoom about a point, scrolling and page positions.
//
// Coordinates: the control is W x H; both scroll bars are S thick; the viewport is the
// rectangle (0, 0)-(W - S, H - S). Scroll positions are in scaled pixels, held in floating
// point and read back truncated. Pixel results are rounded to the nearest integer, halves
// to even.
#pragma once

#include "imageview/pixelops.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

enum class THorizontalPositioningType { hptCenter, hptDiffEdgeAll, hptDiffEdgeLeftRight };

// Nearest integer, halves to even (the default floating-point rounding mode).
int RoundHalfEven(double value);

// A position on a range bar: at most range minus the visible length, then at least 0,
// so a range shorter than the visible length always gives 0.
double ClampRangePosition(double position, int range, int visibleLength);

// One scroll bar's state as the view sees it.
struct TScrollAxis {
    double Position = 0;
    int Range = 0;
    int Length = 0;     // the visible length (the bar's own length)
    int Increment = 8;  // arrow step

    void SetPosition(double position) { Position = ClampRangePosition(position, Range, Length); }
    int Truncated() const { return static_cast<int>(Position); }
};

class TViewGeometry
{
public:
    enum class ZoomResult { Unchanged, OutOfRange, Changed };

    static constexpr int MinZoom = 20;
    static constexpr int MaxZoom = 1000;
    // The zoom (percent, within the zoom range) that makes a bitmap as wide as the
    // viewport, or (wholePage) fit it in both directions; 0 without a bitmap.
    static int FitZoom(QSize viewport, QSize bitmap, bool wholePage);

    // --- The control ----------------------------------------------------------------
    int ControlWidth() const { return m_width; }
    int ControlHeight() const { return m_height; }
    int ScrollBarExtent() const { return m_barExtent; }
    int ViewportWidth() const;
    int ViewportHeight() const;
    QRect Viewport() const { return QRect(0, 0, ViewportWidth(), ViewportHeight()); }
    // A resize of the control: the bar lengths follow, then ranges, increments and placement.
    void Resize(int width, int height);
    // The resolved thickness of the bars (never 0 here; the widget resolves "0 = style's").
    void SetScrollBarExtent(int extent);

    // --- The picture ----------------------------------------------------------------
    QSize BitmapSize() const { return m_bitmap; }
    // Records the bitmap's size; BitmapResized applies the consequences.
    void SetBitmapSize(QSize size) { m_bitmap = size; }
    // A new bitmap size: new ranges, then centred (Centered) or both positions 0.
    void BitmapResized();
    int ScaledWidth() const;
    int ScaledHeight() const;

    float Scale() const { return m_scale; }
    // A new scale: new ranges and placement (positions stay, clamped by the bars).
    void SetScale(float scale);

    bool Centered() const { return m_centered; }
    void SetCentered(bool centered);
    int HorOverSize() const { return m_horOverSize; }
    int VertOverSize() const { return m_vertOverSize; }
    void SetHorOverSize(int value);
    void SetVertOverSize(int value);
    int HorMargin() const;   // round(HorOverSize * s)
    int VertMargin() const;  // round(VertOverSize * s)

    // --- Ranges and placement -------------------------------------------------------
    const TScrollAxis &Hor() const { return m_hor; }
    const TScrollAxis &Vert() const { return m_vert; }
    void UpdateScrollBars();
    void UpdateImage();
    // Drawing offset: control coordinates of the bitmap's top-left corner (floating point).
    QPointF Offset() const { return QPointF(m_ox, m_oy); }
    // Where the scaled bitmap is drawn, in whole control pixels.
    QRect BitmapRect() const;
    // Control point to bitmap pixel: floor((x - ox) / s), floor((y - oy) / s).
    QPoint ControlToBitmap(QPointF point) const;

    bool SmoothScroll() const { return m_smoothScroll; }
    void SetSmoothScroll(bool on);
    int HorStepPercent() const { return m_horStepPercent; }
    int VertStepPercent() const { return m_vertStepPercent; }
    void SetStepPercents(int hor, int vert);
    void UpdateScrollIncrements();
    void SetIncrements(int hor, int vert);

    // --- Scrolling (each clamps through the bars and re-places the picture) ---------
    void SetPositions(double hor, double vert);
    void SetHorPosition(double hor);
    void SetVertPosition(double vert);
    int HorImagePos() const { return m_hor.Truncated(); }
    int VertImagePos() const { return m_vert.Truncated(); }
    void ScrollBy(int dx, int dy);
    void ScrollTo(int hor, int vert) { SetPositions(hor, vert); }
    void ScrollToCenter(int x, int y);
    void ScrollToTop();
    void ScrollToBottom();
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();
    void PageUp(int overlap);
    void PageDown(int overlap);
    void CenterHorizontally();
    void ShowLeftPage();
    void ShowRightPage();

    // --- Zoom and resampling filters ------------------------------------------------
    int Zoom() const { return m_zoom; }
    // Stores a zoom value without any other effect (used to force a re-application).
    void SetStoredZoom(int zoom) { m_zoom = zoom; }
    // Zooms about control point `point`; the image point under it stays there.
    ZoomResult ZoomAt(int zoom, QPoint point);
    // The point the Zoom setter zooms about: the viewport's centre, integer division.
    QPoint ViewportCentre() const { return QPoint(ViewportWidth() / 2, ViewportHeight() / 2); }

    TStretchFilter StretchFilter() const { return m_stretchFilter; }
    TStretchFilter StretchFilterZoomedIn() const { return m_stretchFilterZoomedIn; }
    TStretchFilter BitmapFilter() const { return m_bitmapFilter; }
    // Both setters also put the filter on the bitmap at once, whatever the zoom.
    void SetStretchFilter(TStretchFilter filter);
    void SetStretchFilterZoomedIn(TStretchFilter filter);
    void SetBitmapFilter(TStretchFilter filter) { m_bitmapFilter = filter; }
    // The filter the zoom rule selects for `zoom`.
    TStretchFilter FilterForZoom(int zoom) const;

private:
    double HorizontalCentrePosition(double bitmapX) const;

    int m_width = 0;
    int m_height = 0;
    int m_barExtent = 16;
    QSize m_bitmap{0, 0};
    float m_scale = 1.0f;
    int m_zoom = 100;
    bool m_centered = true;
    int m_horOverSize = 0;
    int m_vertOverSize = 0;
    TScrollAxis m_hor;
    TScrollAxis m_vert;
    double m_ox = 0;
    double m_oy = 0;
    bool m_smoothScroll = false;
    int m_horStepPercent = 5;
    int m_vertStepPercent = 10;
    TStretchFilter m_stretchFilter = TStretchFilter::sfMitchell;
    TStretchFilter m_stretchFilterZoomedIn = TStretchFilter::sfLanczos;
    TStretchFilter m_bitmapFilter = TStretchFilter::sfMitchell;
};
