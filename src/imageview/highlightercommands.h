// The highlighter band's commands and settings on the main window's side: "Show
// highlighter", the band's context menu (zoom, brightness, top offset), the mouse on
// the band (handles, context menu, wheel) and the settings read and written for it.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class QAction;
class QMenu;
class QMouseEvent;
class QWheelEvent;
class QWidget;
class TSettingsManager;
class TVylImgView;

class THighlighterCommands : public QObject
{
    Q_OBJECT
public:
    // parent owns the actions and the context menu.
    THighlighterCommands(TVylImgView &view, TSettingsManager &settings, QWidget *parent);

    QAction *actShowImageRuler() const { return m_show; }
    QMenu *pmHighlighter() const { return m_menu; }
    // Every command of this controller (for the window's command list).
    QList<QAction *> Actions() const;

    // Band settings into the view; openingRemembered: the remembered image of the start
    // or of a project switch is being opened (the band goes to its last offset then).
    void ApplyHighlighterSettings(bool openingRemembered = false);
    // View into the settings, only while the band is shown.
    void StoreHighlighterSettings();

    // The mouse is working on the band (highlighter mode of the image pane).
    bool HighlighterMode() const { return m_highlighterMode; }
    // Leaves highlighter mode and hides the handles (a press in the editor or elsewhere
    // on the picture).
    void LeaveHighlighterMode();
    // Ctrl+wheel and Ctrl+Shift+wheel over the band; true when the wheel was used.
    bool WheelOverBand(QWheelEvent *event);
    // Called when the editor should get the focus back after mouse work on the band
    // (only asked when GoBackToEditor is on).
    void SetFocusEditor(std::function<void()> focusEditor) { m_focusEditor = std::move(focusEditor); }
    // A mouse press in this editor ends highlighter mode (the press then acts as usual).
    void WatchEditor(QWidget *editorViewport);

    void actShowImageRulerExecute();
    void actSetHighlighterStartOffsetExecute();
    void actHighlighterZoomInExecute();
    void actHighlighterZoomOutExecute();
    void actResetZoomExecute();
    void actHighlighterBrightnessIncExecute();
    void actHighlighterBrightnessDecExecute();
    void actResetBrightnessExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Highlighter mode began or ended (the image pane's mouse mode follows).
    void HighlighterModeChanged(bool on);

private:
    QAction *Make(const char *name, const char *caption);
    void BandPressed(QMouseEvent *event);
    void BandLeft();
    void SetZoom(int zoom);
    void SetBrightness(int brightness);

    TVylImgView &m_view;
    TSettingsManager &m_settings;
    QWidget *m_parent;
    QAction *m_show = nullptr;
    QAction *m_setStart = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_resetZoom = nullptr;
    QAction *m_brightInc = nullptr;
    QAction *m_brightDec = nullptr;
    QAction *m_resetBright = nullptr;
    QMenu *m_menu = nullptr;
    bool m_highlighterMode = false;
    std::function<void()> m_focusEditor;
    QWidget *m_editorViewport = nullptr;
};
