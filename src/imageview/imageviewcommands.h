// The main window's side of the image view: the zoom and brightness boxes, the
// "&Image" menu's adjustment, rotation and resampling-filter commands, "Original
// image", the mouse wheel and keys over the view, dragging the picture, the move and
// select modes, the start positions of new images and the two-page commands, the
// view's context menu, and the step that follows every change of image or rotation.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QWheelEvent;
class QWidget;
class TSettingsManager;
class TVylImgView;

enum class TImageMouseMode { Move, Select, Highlighter };

class TImageViewCommands : public QObject
{
    Q_OBJECT
public:
    // parent owns the actions, menus and boxes.
    TImageViewCommands(TVylImgView &view, TSettingsManager &settings, QWidget *parent);

    // Every command of this controller, for the window's command list.
    QList<QAction *> Actions() const { return m_actions; }
    QAction *Action(const QString &name) const;
    QComboBox *ZoomCombo() const { return m_zoomCombo; }
    QLabel *ZoomLabel() const { return m_zoomLabel; }
    QComboBox *BrightnessCombo() const { return m_brightnessCombo; }
    QLabel *BrightnessLabel() const { return m_brightnessLabel; }
    QMenu *StretchFilterZoomedInMenu() const { return m_filterInMenu; }
    QMenu *StretchFilterZoomedOutMenu() const { return m_filterOutMenu; }
    QMenu *pmImage() const { return m_pmImage; }
    // Fills the "&Image" menu from "Top of left page" on (the image list's previous and
    // next commands come first, added by the window).
    void FillImageMenu(QMenu *menu);

    // Hooks to the rest of the window.
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // True while the remembered image of the start or of a project switch is opened.
    void SetOpeningRemembered(std::function<bool()> f) { m_openingRemembered = std::move(f); }
    // Drops the image selection (the selection tools hook in here).
    void SetRemoveSelection(std::function<void()> f) { m_removeSelection = std::move(f); }

    TImageMouseMode ImageMouseMode() const { return m_mode; }
    bool Dragging() const { return m_dragging; }
    // The highlighter band took or left the mouse.
    void HighlighterModeChanged(bool on);

    // After each successful load, each rotation command and "Original image".
    void AfterImageChange(bool reposition);
    // After each load: the adjustment check marks from the view (or cleared when the
    // settings are not remembered), the rotation and Original-image marks, the boxes.
    void UpdateAdjustmentControls();
    void SyncZoomControls();
    void SyncBrightnessControls();
    // Makes n one of the box's entries, in numeric order, unless it is one already.
    static void EnsureComboValue(int n, QComboBox *box);
    void ZoomInStep(bool atMouse, QPoint mouse = QPoint());
    void ZoomOutStep(bool atMouse, QPoint mouse = QPoint());
    void FocusEditor();

    void ZoomComboApply();
    // "Fit width" and "Fit page": the zoom follows the pane and each new image until
    // another zoom is chosen; remembered like the zoom.
    enum class FitMode { None = 0, Width = 1, Page = 2 };
    FitMode ZoomFit() const { return m_fit; }
    void SetZoomFit(FitMode mode);
    void ApplyZoomFit();
    void BrightnessComboApply();
    void InvertPictActnExecute();
    void GrayscalePictActnExecute();
    void actSharpenExecute();
    void actAutoContrastExecute();
    void RotateLeftActnExecute();
    void RotateRightActnExecute();
    void OriginalImageActnExecute();
    void StretchFilterActnExecute();
    void StretchFilterChosen(int filter);
    void actMoveModeExecute();
    void actSelectModeExecute();
    void actImgSetVertOffsetExecute();
    void SetPositioningType(int type);
    void actImgSetHorLeftOffsetExecute();
    void actImgSetHorRightOffsetExecute();
    void SetLeftPage(bool left);
    void TopOfLeftPageActnExecute();
    void TopOfRightPageActnExecute();
    void pmImagePopup();

    void Retranslate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *Make(const char *name, const char *caption, const char *hint, const QKeySequence &key,
                  const char *icon, const char *category);
    void ZoomBy(int delta, bool atMouse, QPoint mouse);
    void SetRotation(int quarterTurns);
    void UpdateRotationMarks();
    void UpdateOriginalMark();
    void ViewMousePressed(QMouseEvent *event);
    void ViewMouseMoved(QMouseEvent *event);
    void ViewMouseReleased(QMouseEvent *event);
    void ViewWheel(QWheelEvent *event);
    bool ViewKey(int key, Qt::KeyboardModifiers modifiers);
    void EnterMoveMode();

    TVylImgView &m_view;
    TSettingsManager &m_settings;
    QWidget *m_parent;
    QList<QAction *> m_actions;

    QAction *m_invert = nullptr;
    QAction *m_grey = nullptr;
    QAction *m_sharpen = nullptr;
    QAction *m_autoContrast = nullptr;
    QAction *m_rotateLeft = nullptr;
    QAction *m_rotateRight = nullptr;
    QAction *m_rot[4] = {};
    QAction *m_original = nullptr;
    QAction *m_stretchFilter = nullptr;
    QAction *m_filters[7] = {};
    QAction *m_zoomIn = nullptr;
    QAction *m_fitWidth = nullptr;
    QAction *m_fitPage = nullptr;
    FitMode m_fit = FitMode::None;
    QAction *m_zoomOut = nullptr;
    QAction *m_moveMode = nullptr;
    QAction *m_selectMode = nullptr;
    QAction *m_setVertOffset = nullptr;
    QAction *m_positioning[3] = {};
    QAction *m_setLeftOffset = nullptr;
    QAction *m_setRightOffset = nullptr;
    QAction *m_leftPage = nullptr;
    QAction *m_rightPage = nullptr;
    QAction *m_topOfLeft = nullptr;
    QAction *m_topOfRight = nullptr;
    QAction *m_goLeft = nullptr;
    QAction *m_goRight = nullptr;
    QActionGroup *m_rotationGroup = nullptr;
    QActionGroup *m_filterGroup = nullptr;
    QActionGroup *m_modeGroup = nullptr;
    QActionGroup *m_positioningGroup = nullptr;
    QActionGroup *m_pageGroup = nullptr;

    QComboBox *m_zoomCombo = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QComboBox *m_brightnessCombo = nullptr;
    QLabel *m_brightnessLabel = nullptr;
    QMenu *m_filterInMenu = nullptr;
    QMenu *m_filterOutMenu = nullptr;
    QMenu *m_pmImage = nullptr;
    QMenu *m_positioningMenu = nullptr;

    TImageMouseMode m_mode = TImageMouseMode::Move;
    bool m_dragging = false;
    QPoint m_lastPos;
    // Wheel turns of touchpads and fine wheels come in parts of a notch.
    int m_wheelRest = 0;

    std::function<void()> m_focusEditor;
    std::function<bool()> m_openingRemembered;
    std::function<void()> m_removeSelection;
};
