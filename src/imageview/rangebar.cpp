/*
 * Keeps a fractional scroll position and mirrors it into QScrollBar's integer slider. Setters
 * store their value, clamp the position again and call SyncSlider, which sets the slider's range,
 * steps and truncated value. User actions reach OnAction, which works out the wanted position,
 * clamps it and emits UserChange only when the position moved.
 */
#include "imageview/rangebar.h"

#include "imageview/viewgeometry.h"

#include <QResizeEvent>

#include <algorithm>

TVylRangeBar::TVylRangeBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    // The editor keeps the keyboard while the user works the bars with the mouse.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, &TVylRangeBar::OnAction);
    SyncSlider();
}

int TVylRangeBar::EffectiveWindow() const
{
    if (m_window > 0)
        return m_window;
    // While Window is 0 the visible length follows the widget's size, which is why resizeEvent
    // clamps the position again.
    return orientation() == Qt::Horizontal ? width() : height();
}

void TVylRangeBar::SetPosition(double position)
{
    m_position = ClampRangePosition(position, m_range, EffectiveWindow());
    SyncSlider();
}

void TVylRangeBar::SetRange(int range)
{
    m_range = std::max(0, range);
    SetPosition(m_position);
}

void TVylRangeBar::SetWindow(int window)
{
    m_window = std::max(0, window);
    SetPosition(m_position);
}

void TVylRangeBar::SetIncrement(int increment)
{
    m_increment = increment;
    SyncSlider();
}

void TVylRangeBar::SetBorderStyle(int style)
{
    m_borderStyle = style;
    update();
}

void TVylRangeBar::resizeEvent(QResizeEvent *event)
{
    QScrollBar::resizeEvent(event);
    SetPosition(m_position);
}

void TVylRangeBar::SyncSlider()
{
    const int window = std::max(0, EffectiveWindow());
    // m_syncing makes OnAction ignore any action raised while the slider is being set from code.
    m_syncing = true;
    // Example: Range 1000 with a visible length of 300 gives a slider range of 0..700 and a page
    // step of 300; position 12.7 shows as 12.
    setRange(0, std::max(0, m_range - window));
    setPageStep(std::max(1, window));
    setSingleStep(std::max(1, m_increment));
    setValue(static_cast<int>(m_position));
    m_syncing = false;
}

void TVylRangeBar::OnAction(int action)
{
    if (m_syncing)
        return;
    double wanted = m_position;
    switch (action) {
    case SliderSingleStepAdd:
        wanted = m_position + m_increment;
        break;
    case SliderSingleStepSub:
        wanted = m_position - m_increment;
        break;
    case SliderPageStepAdd:
        wanted = m_position + EffectiveWindow();
        break;
    case SliderPageStepSub:
        wanted = m_position - EffectiveWindow();
        break;
    case SliderToMinimum:
        wanted = 0;
        break;
    case SliderToMaximum:
        wanted = m_range;
        break;
    case SliderMove:
        // A drag replaces the fractional position with the slider's integer one.
        wanted = sliderPosition();
        break;
    default:
        return;
    }
    const double old = m_position;
    m_position = ClampRangePosition(wanted, m_range, EffectiveWindow());
    // The slider takes the truncated position when the action completes.
    setSliderPosition(static_cast<int>(m_position));
    // Emits only for a real change, so a step against either end stays silent.
    if (m_position != old)
        emit UserChange();
}
