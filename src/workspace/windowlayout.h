#pragma once
// TWindowLayout: the arrangement of the main window's panes. The image pane and
// the editor pane stand stacked (image above) or side by side (image left) in the
// main splitter; stacked, two side margins narrow the editor column. The sizes are
// kept per arrangement and per window state (normal, maximised) and come back at
// the next start. Either pane can take the whole window, the window can go full
// screen and the toolbars can be hidden (Escape or F10 bring them back).
//
// The window's own resize is seen twice: by a filter on the window before its
// layout moves anything (the old sizes are stored for the state they belong to),
// and by a filter on the main splitter once the panes have their new space (the
// sizes of a new window state are applied). The image pane and the margins keep
// their pixel size when the window grows or shrinks; the editor takes the change.
#include "workspace/layoutrules.h"

#include <QList>
#include <QObject>
#include <QRect>

class QAction;
class QMainWindow;
class QMenu;
class QSplitter;
class QWidget;
class TActionManager;
class TSettingsManager;

class TWindowLayout : public QObject {
    Q_OBJECT
public:
    struct Panes {
        QMainWindow *Window = nullptr;
        QSplitter *MainPanel = nullptr;  // image pane and editor pane
        QWidget *ImagePane = nullptr;
        QSplitter *EditorPane = nullptr; // left margin, editor column, right margin
        QWidget *LeftPanel = nullptr;
        QWidget *RightPanel = nullptr;
    };

    TWindowLayout(const Panes &panes, TSettingsManager &settings, TActionManager &actions, QObject *parent);
    ~TWindowLayout() override;

    QAction *MaximizePictWin() const { return m_maximizePict; }
    QAction *MaximizeEditWin() const { return m_maximizeEdit; }
    QAction *FullScreenActn() const { return m_fullScreen; }
    QAction *actToggleWindowPositioning() const { return m_sideBySide; }
    QAction *actToggleViewToolbars() const { return m_toolbars; }
    // The layout commands in the View menu's order, up to the first separator.
    void FillViewMenu(QMenu *menu) const;

    // Applies the stored sizes; initial at the first showing (also sets the arrangement),
    // later only when the window has changed between normal and maximised.
    void RestoreLayout(bool initial);
    // Writes the current sizes for the arrangement and the window state they belong to.
    void StoreLayout();
    void ArrangeSideBySide();
    void EnterFullScreen();
    void LeaveFullScreen();
    // Before the window goes: leaves full screen and stores the sizes.
    void FormDestroy();

    LayoutRules::Arrangement Arrangement() const { return m_arrangement; }
    bool IsSideBySide() const { return m_arrangement == LayoutRules::Arrangement::SideBySide; }
    bool ImagePaneMaximized() const { return m_imageMaximized; }
    bool EditorPaneMaximized() const { return m_editorMaximized; }
    bool IsFullScreen() const { return m_fullScreenOn; }
    bool ToolbarsVisible() const;
    // The window state the current sizes belong to.
    bool LayoutMaximized() const { return m_layoutMaximized; }

    // The current image pane size (height stacked, width side by side) and margins.
    LayoutRules::PaneSizes CurrentSizes() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MaximizePictWinExecute();
    void MaximizeEditWinExecute();
    void FullScreenActnExecute();
    void actToggleWindowPositioningExecute();
    void actToggleViewToolbarsExecute();
    // The window sees a key first: Escape and F10 leave full screen and show the toolbars.
    void FormKeyDown(int key);
    void FormCanResize(const QSize &newSize);
    void ApplyMinimumSize();
    void ArrangeStacked();
    void SetImagePaneSize(int size);
    void SetMargins(int left, int right);
    void SetToolbarsVisible(bool visible);
    // Applies stored sizes through the fit rule and remembers them as untouched.
    void ApplySizes(const LayoutRules::PaneSizes &stored, int extra);
    void RestoreImagePane();
    void RestoreEditorPane();
    int MainPanelLength() const;
    Qt::Orientation PaneOrientation() const;
    bool WindowMaximized() const;
    void RepaintEditor();

    Panes m_panes;
    TSettingsManager &m_settings;
    QAction *m_maximizePict = nullptr;
    QAction *m_maximizeEdit = nullptr;
    QAction *m_fullScreen = nullptr;
    QAction *m_sideBySide = nullptr;
    QAction *m_toolbars = nullptr;

    LayoutRules::Arrangement m_arrangement = LayoutRules::Arrangement::Stacked;
    bool m_started = false;
    bool m_layoutMaximized = false;
    QSize m_lastSize;
    bool m_imageMaximized = false;
    QList<int> m_mainSizesBefore; // the main splitter's sizes before a pane was maximised
    bool m_editorMaximized = false;
    bool m_fullScreenOn = false;
    Qt::WindowStates m_stateBefore;
    QRect m_geometryBefore;
    bool m_appFilterInstalled = false;
    // The stored sizes last applied; while nobody moves a splitter they are applied
    // again to every new size of the panes and are what StoreLayout writes.
    LayoutRules::PaneSizes m_restored;
    int m_restoredExtra = 0;
    bool m_reapply = false;
};
