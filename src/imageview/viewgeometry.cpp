/*
 * Computes the picture's geometry without any widget. Control size and bar thickness give the
 * viewport, bitmap size times scale plus the scaled over-size margins give each bar's range, and
 * the two clamped scroll positions give the drawing offset. Setters rerun the dependent steps in a
 * fixed order: UpdateScrollBars (ranges, lengths, re-clamped positions), then
 * UpdateScrollIncrements where the viewport changed, then UpdateImage, which reads the clamped
 * positions. Each scroll and zoom ends in SetPositions or a one-axis setter, so a scroll always
 * re-places the picture.
 */
#include "imageview/viewgeometry.h"

#include <algorithm>
#include <cmath>

int RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even.
    return static_cast<int>(std::nearbyint(value));
}

// Example: with range 1000 and visible length 680, position 500 clamps to 320 and position -5
// clamps to 0.
double ClampRangePosition(double position, int range, int visibleLength)
{
    position = std::min(position, static_cast<double>(range - visibleLength));
    return std::max(position, 0.0);
}

int TViewGeometry::ViewportWidth() const
{
    return std::max(0, m_width - m_barExtent);
}

int TViewGeometry::ViewportHeight() const
{
    return std::max(0, m_height - m_barExtent);
}

// The bars must take their new lengths and re-clamp first, because the increments read the
// viewport and the placement reads the clamped positions.
void TViewGeometry::Resize(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    UpdateScrollBars();
    UpdateScrollIncrements();
    UpdateImage();
}

void TViewGeometry::SetScrollBarExtent(int extent)
{
    m_barExtent = std::max(0, extent);
    UpdateScrollBars();
    UpdateScrollIncrements();
    UpdateImage();
}

int TViewGeometry::ScaledWidth() const
{
    if (m_bitmap.isEmpty())
        return 0;
    return RoundHalfEven(static_cast<double>(m_bitmap.width()) * m_scale);
}

int TViewGeometry::ScaledHeight() const
{
    if (m_bitmap.isEmpty())
        return 0;
    return RoundHalfEven(static_cast<double>(m_bitmap.height()) * m_scale);
}

int TViewGeometry::HorMargin() const
{
    return RoundHalfEven(static_cast<double>(m_horOverSize) * m_scale);
}

int TViewGeometry::VertMargin() const
{
    return RoundHalfEven(static_cast<double>(m_vertOverSize) * m_scale);
}

// Ranges are rebuilt before scrolling because SetPositions clamps against them. In centred mode
// the bitmap's middle pixel goes to the viewport centre.
void TViewGeometry::BitmapResized()
{
    UpdateScrollBars();
    if (m_centered)
        ScrollToCenter(m_bitmap.width() / 2, m_bitmap.height() / 2);
    else
        SetPositions(0, 0);
}

void TViewGeometry::SetScale(float scale)
{
    m_scale = scale;
    UpdateScrollBars();
    UpdateImage();
}

void TViewGeometry::SetCentered(bool centered)
{
    m_centered = centered;
    UpdateScrollBars();
    UpdateImage();
    if (centered)
        ScrollToCenter(m_bitmap.width() / 2, m_bitmap.height() / 2);
    else
        ScrollToCenter(0, 0);
}

void TViewGeometry::SetHorOverSize(int value)
{
    if (value == m_horOverSize)
        return;
    m_horOverSize = value;
    // The placement follows at the next UpdateImage.
    UpdateScrollBars();
}

void TViewGeometry::SetVertOverSize(int value)
{
    if (value == m_vertOverSize)
        return;
    m_vertOverSize = value;
    UpdateScrollBars();
}

// Example of the single rounding: over-size 3 at scale 1.5 adds round(9) = 9 to the range, while 2
// * HorMargin would be 2 * round(4.5) = 8.
void TViewGeometry::UpdateScrollBars()
{
    // 2 x over-size is formed first and rounded once after the scaling.
    m_hor.Range = ScaledWidth() + RoundHalfEven(static_cast<double>(2 * m_horOverSize) * m_scale);
    m_vert.Range = ScaledHeight() + RoundHalfEven(static_cast<double>(2 * m_vertOverSize) * m_scale);
    m_hor.Length = ViewportWidth();
    m_vert.Length = ViewportHeight();
    // Re-setting each position re-clamps it, so a shrunk range pulls the view back inside.
    m_hor.SetPosition(m_hor.Position);
    m_vert.SetPosition(m_vert.Position);
}

// Each axis is placed on its own. A centred picture that is smaller than the viewport, margins
// included, sits in the middle and ignores the scroll position. Otherwise the margin comes first
// and the picture moves opposite to the bar. Example: width 300 in a 680 viewport gives offset
// 190.
void TViewGeometry::UpdateImage()
{
    const int cw = ScaledWidth();
    const int ch = ScaledHeight();
    const int mx = HorMargin();
    const int my = VertMargin();
    const int vw = ViewportWidth();
    const int vh = ViewportHeight();
    if (m_centered && cw + 2 * mx < vw)
        m_ox = (vw - cw) / 2.0;
    else
        m_ox = mx - m_hor.Position;
    if (m_centered && ch + 2 * my < vh)
        m_oy = (vh - ch) / 2.0;
    else
        m_oy = my - m_vert.Position;
}

QRect TViewGeometry::BitmapRect() const
{
    return QRect(RoundHalfEven(m_ox), RoundHalfEven(m_oy), ScaledWidth(), ScaledHeight());
}

// floor keeps points left of or above the bitmap negative, e.g. -0.5 / 2 gives -1 rather than 0. A
// non-positive scale gives (0, 0).
QPoint TViewGeometry::ControlToBitmap(QPointF point) const
{
    if (m_scale <= 0)
        return QPoint();
    return QPoint(static_cast<int>(std::floor((point.x() - m_ox) / m_scale)),
                  static_cast<int>(std::floor((point.y() - m_oy) / m_scale)));
}

void TViewGeometry::SetSmoothScroll(bool on)
{
    m_smoothScroll = on;
    if (on)
        UpdateScrollIncrements();
}

void TViewGeometry::SetStepPercents(int hor, int vert)
{
    m_horStepPercent = hor;
    m_vertStepPercent = vert;
    UpdateScrollIncrements();
}

// Integer division truncates: a 680-pixel viewport at 5 percent steps 34 pixels.
void TViewGeometry::UpdateScrollIncrements()
{
    if (!m_smoothScroll)
        return;
    m_hor.Increment = ViewportWidth() * m_horStepPercent / 100;
    m_vert.Increment = ViewportHeight() * m_vertStepPercent / 100;
}

void TViewGeometry::SetIncrements(int hor, int vert)
{
    m_hor.Increment = hor;
    m_vert.Increment = vert;
}

void TViewGeometry::SetPositions(double hor, double vert)
{
    m_hor.SetPosition(hor);
    m_vert.SetPosition(vert);
    UpdateImage();
}

void TViewGeometry::SetHorPosition(double hor)
{
    m_hor.SetPosition(hor);
    UpdateImage();
}

void TViewGeometry::SetVertPosition(double vert)
{
    m_vert.SetPosition(vert);
    UpdateImage();
}

void TViewGeometry::ScrollBy(int dx, int dy)
{
    SetPositions(m_hor.Position + dx, m_vert.Position + dy);
}

// The bitmap pixel's scaled coordinate plus the margin, minus half the viewport, puts that pixel
// at the centre. Example: x 500, scale 1, margin 0, viewport 680 gives 160 before clamping.
void TViewGeometry::ScrollToCenter(int x, int y)
{
    const double s = m_scale;
    SetPositions(x * s - ViewportWidth() / 2.0 + HorMargin(), y * s - ViewportHeight() / 2.0 + VertMargin());
}

void TViewGeometry::ScrollToTop()
{
    SetVertPosition(0);
}

void TViewGeometry::ScrollToBottom()
{
    SetVertPosition(m_vert.Range);
}

void TViewGeometry::ScrollUp()
{
    SetVertPosition(m_vert.Position - m_vert.Increment);
}

void TViewGeometry::ScrollDown()
{
    SetVertPosition(m_vert.Position + m_vert.Increment);
}

void TViewGeometry::ScrollLeft()
{
    SetHorPosition(m_hor.Position - m_hor.Increment);
}

void TViewGeometry::ScrollRight()
{
    SetHorPosition(m_hor.Position + m_hor.Increment);
}

// The step comes from the raw control height: H 496, bars 16, overlap 20 gives 460.
void TViewGeometry::PageUp(int overlap)
{
    SetVertPosition(m_vert.Position - (m_height - m_barExtent - overlap));
}

void TViewGeometry::PageDown(int overlap)
{
    SetVertPosition(m_vert.Position + (m_height - m_barExtent - overlap));
}

double TViewGeometry::HorizontalCentrePosition(double bitmapX) const
{
    return bitmapX * m_scale - ViewportWidth() / 2.0 + HorMargin();
}

void TViewGeometry::CenterHorizontally()
{
    SetHorPosition(HorizontalCentrePosition(m_bitmap.width() / 2.0));
}

void TViewGeometry::ShowLeftPage()
{
    SetHorPosition(HorizontalCentrePosition(m_bitmap.width() / 4.0));
}

void TViewGeometry::ShowRightPage()
{
    SetHorPosition(HorizontalCentrePosition(m_bitmap.width() / 4.0 * 3));
}

// Zoom 100 and above gets StretchFilter; anything below 100 gets StretchFilterZoomedIn.
TStretchFilter TViewGeometry::FilterForZoom(int zoom) const
{
    return zoom >= 100 ? m_stretchFilter : m_stretchFilterZoomedIn;
}

void TViewGeometry::SetStretchFilter(TStretchFilter filter)
{
    m_stretchFilter = filter;
    m_bitmapFilter = filter;
}

void TViewGeometry::SetStretchFilterZoomedIn(TStretchFilter filter)
{
    m_stretchFilterZoomedIn = filter;
    m_bitmapFilter = filter;
}

// The anchor is the content coordinate under the pointer, that is, the control point plus the
// scroll position. Scaling it by new over old scale and subtracting the point keeps that content
// under the pointer. Example: 100 to 200 at (100, 50) with positions (20, 10) gives anchor (120,
// 60) and new positions (140, 70). Rejected zooms leave even the stored zoom alone.
TViewGeometry::ZoomResult TViewGeometry::ZoomAt(int zoom, QPoint point)
{
    if (zoom == m_zoom)
        return ZoomResult::Unchanged;
    if (zoom < MinZoom || zoom > MaxZoom)
        return ZoomResult::OutOfRange;

    // The anchor and the new positions are single precision on purpose: the results
    // must match pixel for pixel, including where float rounding moves a position.
    const float px = static_cast<float>(point.x());
    const float py = static_cast<float>(point.y());
    const float a = px + static_cast<float>(m_hor.Position);
    const float b = py + static_cast<float>(m_vert.Position);
    const float s0 = m_scale;

    m_zoom = zoom;
    const float s = static_cast<float>(zoom) / 100.0f;
    SetScale(s);
    m_bitmapFilter = FilterForZoom(zoom);

    // With an old scale of 0 the ratio becomes 1, so both positions stay as they were.
    const float ratioBase = s0 > 0 ? s0 : s;
    const float h = a * s / ratioBase - px;
    const float v = b * s / ratioBase - py;
    SetPositions(h, v);
    return ZoomResult::Changed;
}

// Example: viewport 696 x 480, bitmap 1400 x 2000: the width gives 49 and wholePage lowers it to
// 24. The 64-bit products cannot overflow.
int TViewGeometry::FitZoom(QSize viewport, QSize bitmap, bool wholePage)
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0 || viewport.width() <= 0 || viewport.height() <= 0)
        return 0;
    // Rounded down: a zoom that overshoots by one pixel would bring the scroll bar's range back.
    int zoom = static_cast<int>(qint64(viewport.width()) * 100 / bitmap.width());
    if (wholePage)
        zoom = std::min(zoom, static_cast<int>(qint64(viewport.height()) * 100 / bitmap.height()));
    return std::clamp(zoom, MinZoom, MaxZoom);
}
