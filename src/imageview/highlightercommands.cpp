/*
 * Builds the highlighter's eight actions and the band's context menu, wires them to handlers that
 * change the band through the view and write the new values to the settings, and tracks
 * highlighter mode. The mode begins with a press on the band, which shows the handles and, with
 * the right button, pops up the menu. It ends with a press elsewhere on the picture, a press in
 * the watched editor, or the pointer leaving the band. ApplyHighlighterSettings copies settings
 * into the view, and StoreHighlighterSettings copies the view back only while the band is shown.
 */
#include "imageview/highlightercommands.h"

#include "imageview/highlighterband.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"
#include "common/actionmanager.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {
// Every action made by Make carries this category; "Show highlighter" has its category replaced
// with an empty string right after it is made.
const char *const Category = "HighlighterActions";
}

THighlighterCommands::THighlighterCommands(TVylImgView &view, TSettingsManager &settings, QWidget *parent)
    : QObject(parent), m_view(view), m_settings(settings), m_parent(parent)
{
    m_show = Make("actShowImageRuler", "Show highlighter");
    m_show->setCheckable(true);
    m_show->setProperty("Category", QString());
    m_setStart = Make("actSetHighlighterStartOffset", "Set highlighter top offset");
    m_zoomIn = Make("actHighlighterZoomIn", "Zoom In");
    m_zoomOut = Make("actHighlighterZoomOut", "Zoom Out");
    m_resetZoom = Make("actResetZoom", "Reset to default zoom");
    m_brightInc = Make("actHighlighterBrightnessInc", "Increase brightness");
    m_brightDec = Make("actHighlighterBrightnessDec", "Decrease brightness");
    m_resetBright = Make("actResetBrightness", "Reset to default brightness");

    connect(m_show, &QAction::triggered, this, &THighlighterCommands::actShowImageRulerExecute);
    connect(m_setStart, &QAction::triggered, this, &THighlighterCommands::actSetHighlighterStartOffsetExecute);
    connect(m_zoomIn, &QAction::triggered, this, &THighlighterCommands::actHighlighterZoomInExecute);
    connect(m_zoomOut, &QAction::triggered, this, &THighlighterCommands::actHighlighterZoomOutExecute);
    connect(m_resetZoom, &QAction::triggered, this, &THighlighterCommands::actResetZoomExecute);
    connect(m_brightInc, &QAction::triggered, this, &THighlighterCommands::actHighlighterBrightnessIncExecute);
    connect(m_brightDec, &QAction::triggered, this, &THighlighterCommands::actHighlighterBrightnessDecExecute);
    connect(m_resetBright, &QAction::triggered, this, &THighlighterCommands::actResetBrightnessExecute);

    // The menu holds every action except "Show highlighter"; BandPressed pops it up on a
    // right-button press.
    m_menu = new QMenu(parent);
    m_menu->setObjectName(QStringLiteral("pmHighlighter"));
    m_menu->addAction(m_setStart);
    m_menu->addSeparator();
    m_menu->addAction(m_zoomIn);
    m_menu->addAction(m_zoomOut);
    m_menu->addAction(m_resetZoom);
    m_menu->addSeparator();
    m_menu->addAction(m_brightInc);
    m_menu->addAction(m_brightDec);
    m_menu->addAction(m_resetBright);

    // The band reports presses and the pointer leaving; these start and end highlighter mode.
    THighlighterBand &band = m_view.Highlighter();
    connect(&band, &THighlighterBand::Pressed, this, &THighlighterCommands::BandPressed);
    connect(&band, &THighlighterBand::PointerLeft, this, &THighlighterCommands::BandLeft);
    // A press elsewhere on the picture ends highlighter mode before the press acts.
    connect(&m_view, &TVylImgView::MousePressed, this, [this](QMouseEvent *) { LeaveHighlighterMode(); });
    // Ctrl and Ctrl+Shift with the wheel over the band act on the band; the event is
    // accepted so that the image's own wheel handling leaves it alone.
    connect(&m_view, &TVylImgView::WheelTurned, this, [this](QWheelEvent *event) {
        // An event that something else has already accepted is not looked at. WheelOverBand
        // performs the zoom or brightness step itself before it returns true.
        if (!event->isAccepted() && WheelOverBand(event))
            event->accept();
    });
}

// Each action is owned by the parent widget; its object name is the command's name, and the
// category property groups it.
QAction *THighlighterCommands::Make(const char *name, const char *caption)
{
    auto *action = new QAction(m_parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("Category", QString::fromLatin1(Category));
    TActionManager::SetTexts(action, caption, nullptr);
    return action;
}

QList<QAction *> THighlighterCommands::Actions() const
{
    return {m_show, m_setStart, m_zoomIn, m_zoomOut, m_resetZoom, m_brightInc, m_brightDec, m_resetBright};
}

// Visibility goes in first because offset and height are applied only when the view reports the
// band shown. Start offset, zoom and brightness are applied even when it is hidden, so showing it
// later uses them.
void THighlighterCommands::ApplyHighlighterSettings(bool openingRemembered)
{
    // 1.
    m_view.SetRulerVisible(m_settings.ImageHighlighterVisible());
    // The check follows what the view reports, not the setting, so the action shows the band's
    // actual state.
    m_show->setChecked(m_view.RulerVisible());
    // 2.
    if (m_view.RulerVisible()) {
        // For example, when the remembered image is opened, the band returns to its last stored
        // offset; any other call puts it at the start offset.
        m_view.SetRulerOffset(openingRemembered ? m_settings.ImageHighlighterOffset()
                                                : m_settings.ImageHighlighterStartOffset());
        m_view.SetRulerHeight(m_settings.ImageHighlighterHeight());
    }
    // 3.
    m_view.SetRulerStartOffset(m_settings.ImageHighlighterStartOffset());
    m_view.SetRulerZoom(m_settings.ImageHighlighterZoom());
    m_view.SetRulerBrightness(m_settings.ImageHighlighterBrightness());
}

void THighlighterCommands::StoreHighlighterSettings()
{
    // While the band is hidden the settings keep the values stored the last time it was shown.
    if (!m_view.RulerVisible())
        return;
    m_settings.SetImageHighlighterOffset(m_view.RulerOffset());
    m_settings.SetImageHighlighterHeight(m_view.RulerHeight());
    m_settings.SetImageHighlighterStartOffset(m_view.RulerStartOffset());
    m_settings.SetImageHighlighterZoom(m_view.RulerZoom());
    m_settings.SetImageHighlighterBrightness(m_view.RulerBrightness());
}

void THighlighterCommands::actShowImageRulerExecute()
{
    // The action's check has already toggled when it was triggered.
    m_settings.SetImageHighlighterVisible(m_show->isChecked());
    // openingRemembered is false here, so a band that is turned on appears at the start offset.
    ApplyHighlighterSettings();
}

void THighlighterCommands::actSetHighlighterStartOffsetExecute()
{
    if (!m_view.RulerVisible())
        return;
    // The band's current offset becomes the start offset, both in the settings and in the view.
    m_settings.SetImageHighlighterStartOffset(m_view.RulerOffset());
    m_view.SetRulerStartOffset(m_view.RulerOffset());
}

void THighlighterCommands::SetZoom(int zoom)
{
    // A refused value leaves the band as it was; the unchanged value is stored.
    m_view.SetRulerZoom(zoom);
    m_settings.SetImageHighlighterZoom(m_view.RulerZoom());
}

void THighlighterCommands::SetBrightness(int brightness)
{
    m_view.SetRulerBrightness(brightness);
    m_settings.SetImageHighlighterBrightness(m_view.RulerBrightness());
}

// Zoom and brightness both step by the ZoomStep setting. At the band's range limit the view
// refuses the step, and SetZoom stores the unchanged value.
void THighlighterCommands::actHighlighterZoomInExecute() { SetZoom(m_view.RulerZoom() + m_settings.ZoomStep()); }
void THighlighterCommands::actHighlighterZoomOutExecute() { SetZoom(m_view.RulerZoom() - m_settings.ZoomStep()); }
// 100 is the unmagnified zoom; the band paints at zoom / 100.
void THighlighterCommands::actResetZoomExecute() { SetZoom(100); }
void THighlighterCommands::actHighlighterBrightnessIncExecute()
{
    SetBrightness(m_view.RulerBrightness() + m_settings.ZoomStep());
}
void THighlighterCommands::actHighlighterBrightnessDecExecute()
{
    SetBrightness(m_view.RulerBrightness() - m_settings.ZoomStep());
}
// 110 matches the band's own initial brightness.
void THighlighterCommands::actResetBrightnessExecute() { SetBrightness(110); }

// Handles are shown on every press, but HighlighterModeChanged is emitted only on entering the
// mode. The popup position maps the event's position from the view to screen coordinates.
void THighlighterCommands::BandPressed(QMouseEvent *event)
{
    m_view.ShowBandHandles(true);
    if (!m_highlighterMode) {
        m_highlighterMode = true;
        emit HighlighterModeChanged(true);
    }
    if (event->button() == Qt::RightButton)
        m_menu->popup(m_view.mapToGlobal(event->position().toPoint()));
}

// Leaving the band matters only in highlighter mode. The editor gets the focus back only when
// GoBackToEditor is on and a focus callback has been set.
void THighlighterCommands::BandLeft()
{
    if (!m_highlighterMode)
        return;
    LeaveHighlighterMode();
    if (m_settings.GoBackToEditor() && m_focusEditor)
        m_focusEditor();
}

// The filter moves from the previous editor to the new one; passing null only removes it.
void THighlighterCommands::WatchEditor(QWidget *editorViewport)
{
    if (m_editorViewport)
        m_editorViewport->removeEventFilter(this);
    m_editorViewport = editorViewport;
    if (m_editorViewport)
        m_editorViewport->installEventFilter(this);
}

bool THighlighterCommands::eventFilter(QObject *watched, QEvent *event)
{
    // EditorMouseDown: the press goes on to the editor.
    if (watched == m_editorViewport && event->type() == QEvent::MouseButtonPress && m_highlighterMode)
        LeaveHighlighterMode();
    // Returns false so the press still reaches the editor after the mode has ended.
    return false;
}

void THighlighterCommands::LeaveHighlighterMode()
{
    // The handles are hidden even when the mode was already off; the signal is sent only when the
    // mode actually changes.
    m_view.ShowBandHandles(false);
    if (m_highlighterMode) {
        m_highlighterMode = false;
        emit HighlighterModeChanged(false);
    }
}

// The hit test comes first, so the wheel is taken only over the band. Modifiers are masked to
// Shift, Ctrl, Alt and Meta, so keypad or other flags do not spoil the comparison. For example,
// Ctrl with dy 120 zooms in, Ctrl+Shift with dy -120 lowers brightness, and a horizontal-only turn
// (dy 0) or any other modifier mix returns false.
bool THighlighterCommands::WheelOverBand(QWheelEvent *event)
{
    if (!m_view.HighlighterHitTest(event->position().toPoint()))
        return false;
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return false;
    if (mods == Qt::ControlModifier) {
        dy > 0 ? actHighlighterZoomInExecute() : actHighlighterZoomOutExecute();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        dy > 0 ? actHighlighterBrightnessIncExecute() : actHighlighterBrightnessDecExecute();
        return true;
    }
    return false;
}
