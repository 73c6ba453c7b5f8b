/*
 * TWindowLayout arranges the main window's panes, image and editor column either one above the
 * other with margins beside the text or side by side without them, and handles maximizing either
 * pane, full screen and hiding the bars. Pane sizes are read and written through LayoutRules in
 * the settings, kept apart per arrangement and per maximized or normal window state.
 * RestoreLayout(true) must run once to start; from then on, filters on the window and the main
 * panel store sizes on resize, swap size sets on state changes and refit sizes nobody has moved.
 * m_reapply marks applied sizes the user has not touched since. An application-wide filter is in
 * place only while the bars are hidden or the window is full screen, so Escape or F10 can bring
 * them back.
 */
#include "workspace/windowlayout.h"

#include "common/actionmanager.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>

using LayoutRules::Arrangement;
using LayoutRules::PaneSizes;
using LayoutRules::SplitterThickness;

TWindowLayout::TWindowLayout(const Panes &panes, TSettingsManager &settings, TActionManager &actions,
                             QObject *parent)
    : QObject(parent), m_panes(panes), m_settings(settings)
{
    m_maximizePict = actions.Create(QStringLiteral("MaximizePictWin"), "Maximize &image window",
                                    "Maximize the image window (editor will not be visible but you can still use it)",
                                    QKeySequence(Qt::CTRL | Qt::Key_F12));
    m_maximizeEdit = actions.Create(QStringLiteral("MaximizeEditWin"), "Maximize &editor window",
                                    "Maximize the editor window (image window will not be visible)",
                                    QKeySequence(Qt::SHIFT | Qt::Key_F12));
    m_fullScreen = actions.Create(QStringLiteral("FullScreenActn"), "&Full Screen", nullptr,
                                  QKeySequence(Qt::CTRL | Qt::Key_F11), QStringLiteral("view-fullscreen"));
    m_sideBySide = actions.Create(QStringLiteral("actToggleWindowPositioning"), "Windows side by side", nullptr,
                                  QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12));
    // Only the side-by-side and toolbars commands are checkable; toolbars starts checked because
    // the bars start shown.
    m_sideBySide->setCheckable(true);
    m_toolbars = actions.Create(QStringLiteral("actToggleViewToolbars"), "Show toolbars", nullptr,
                                QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F11));
    m_toolbars->setCheckable(true);
    m_toolbars->setChecked(true);
    connect(m_maximizePict, &QAction::triggered, this, &TWindowLayout::MaximizePictWinExecute);
    connect(m_maximizeEdit, &QAction::triggered, this, &TWindowLayout::MaximizeEditWinExecute);
    connect(m_fullScreen, &QAction::triggered, this, &TWindowLayout::FullScreenActnExecute);
    connect(m_sideBySide, &QAction::triggered, this, &TWindowLayout::actToggleWindowPositioningExecute);
    connect(m_toolbars, &QAction::triggered, this, &TWindowLayout::actToggleViewToolbarsExecute);

    // The image pane and the margins keep their size when the window changes; the
    // editor column takes what is left.
    m_panes.MainPanel->setStretchFactor(0, 0);
    // Index 1 of the main panel is the editor column; in the editor pane, children 0 and 2 are the
    // margins and 1 is the text.
    m_panes.MainPanel->setStretchFactor(1, 1);
    m_panes.EditorPane->setStretchFactor(0, 0);
    m_panes.EditorPane->setStretchFactor(1, 1);
    m_panes.EditorPane->setStretchFactor(2, 0);
    for (QSplitter *splitter : {m_panes.MainPanel, m_panes.EditorPane}) {
        // A moved handle means the user chose the sizes, so the stored ones are no longer refitted
        // on resize or written back in place of the real ones.
        connect(splitter, &QSplitter::splitterMoved, this, [this] {
            m_reapply = false;
            RepaintEditor();
        });
    }
    // The window gives resize and state-change events, the main panel its own resizes; both feed
    // the size bookkeeping in eventFilter.
    m_panes.Window->installEventFilter(this);
    m_panes.MainPanel->installEventFilter(this);
    // Going to another program leaves full screen.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_fullScreenOn)
            LeaveFullScreen();
    });
    // Set for the arrangement held at construction; each switch of arrangement sets it again.
    ApplyMinimumSize();
}

TWindowLayout::~TWindowLayout()
{
    // The flag tracks whether the application filter is in, so it is removed only when it was
    // installed.
    if (m_appFilterInstalled)
        qApp->removeEventFilter(this);
}

void TWindowLayout::FillViewMenu(QMenu *menu) const
{
    // The toolbars toggle is not among these commands.
    for (QAction *action : {m_maximizePict, m_maximizeEdit, m_fullScreen, m_sideBySide})
        menu->addAction(action);
}

// ---- sizes ------------------------------------------------------------------------------

Qt::Orientation TWindowLayout::PaneOrientation() const
{
    // Side by side the panes run left to right, so the main panel's length is its width, else its
    // height.
    return IsSideBySide() ? Qt::Horizontal : Qt::Vertical;
}

int TWindowLayout::MainPanelLength() const
{
    const QSize size = m_panes.MainPanel->size();
    return IsSideBySide() ? size.width() : size.height();
}

bool TWindowLayout::WindowMaximized() const
{
    return m_panes.Window->windowState().testFlag(Qt::WindowMaximized);
}

PaneSizes TWindowLayout::CurrentSizes() const
{
    PaneSizes sizes;
    // While a pane is maximized the splitter shows the maximized split, so the sizes kept before
    // maximizing stand for the layout.
    const QList<int> main = (m_imageMaximized || m_editorMaximized) ? m_mainSizesBefore : m_panes.MainPanel->sizes();
    sizes.ImagePane = main.value(0);
    // Margins exist only in the stacked arrangement; side by side they stay as PaneSizes leaves
    // them.
    if (!IsSideBySide()) {
        const QList<int> margins = m_panes.EditorPane->sizes();
        sizes.LeftMargin = margins.value(0);
        sizes.RightMargin = margins.value(2);
    }
    return sizes;
}

void TWindowLayout::SetImagePaneSize(int size)
{
    const int length = MainPanelLength();
    // The editor gets the rest after the handle, never below 0: length 800 and size 300 give the
    // editor 800 - 300 - SplitterThickness.
    const QList<int> sizes{size, std::max(0, length - size - SplitterThickness)};
    // With a pane maximized the new split is kept for the restore instead of disturbing the
    // maximized view.
    if (m_imageMaximized || m_editorMaximized)
        m_mainSizesBefore = sizes;
    else
        m_panes.MainPanel->setSizes(sizes);
}

void TWindowLayout::SetMargins(int left, int right)
{
    const int width = m_panes.EditorPane->width();
    // The text column gets the width left after both margins and both handles, at least 1 so it
    // never folds away.
    m_panes.EditorPane->setSizes({left, std::max(1, width - left - right - 2 * SplitterThickness), right});
}

void TWindowLayout::ApplySizes(const PaneSizes &stored, int extra)
{
    SetImagePaneSize(LayoutRules::FitPaneSize(stored.ImagePane, MainPanelLength(), extra));
    if (!IsSideBySide())
        SetMargins(stored.LeftMargin, stored.RightMargin);
    // The stored sizes and extra are kept so an untouched layout can be refitted on later resizes
    // and written back unchanged by StoreLayout.
    m_restored = stored;
    m_restoredExtra = extra;
    m_reapply = true;
}

void TWindowLayout::RestoreLayout(bool initial)
{
    const Qt::WindowStates state = m_panes.Window->windowState();
    const bool unchanged = WindowMaximized() == m_layoutMaximized;
    // Only a switch between maximized and normal changes which size set applies; while minimized
    // or full screen, or with that state unchanged, only a repaint is needed.
    if (!initial && (m_fullScreenOn || state.testFlag(Qt::WindowMinimized) || state.testFlag(Qt::WindowFullScreen) ||
                     unchanged)) {
        RepaintEditor();
        return;
    }
    // The sizes of the state the window leaves are kept before the new state's are applied.
    if (!initial)
        StoreLayout();
    m_layoutMaximized = WindowMaximized();
    if (initial) {
        // From here StoreLayout, FormCanResize and the filters act.
        m_started = true;
        m_lastSize = m_panes.Window->size();
        m_arrangement = m_settings.ShowSideBySide() ? Arrangement::SideBySide : Arrangement::Stacked;
        m_sideBySide->setChecked(IsSideBySide());
    }
    // The first side-by-side layout goes through ArrangeSideBySide so the orientation is set and
    // the margins are hidden before sizes apply.
    if (initial && IsSideBySide()) {
        ArrangeSideBySide();
    } else {
        const PaneSizes stored = LayoutRules::ReadSizes(m_settings, m_arrangement, m_layoutMaximized);
        ApplySizes(stored, IsSideBySide() ? 0 : SplitterThickness);
    }
    RepaintEditor();
}

void TWindowLayout::StoreLayout()
{
    if (!m_started)
        return;
    // Sizes the user has not touched since they were applied are written as they were
    // stored, not as the fit rule bent them to the window of the moment.
    PaneSizes sizes = CurrentSizes();
    // Example: stored image size 300 fitted to 250 in a small window and left untouched is written
    // back as 300, not 250.
    if (m_reapply && !m_imageMaximized && !m_editorMaximized)
        sizes = m_restored;
    if (IsSideBySide())
        sizes.LeftMargin = sizes.RightMargin = 0;
    LayoutRules::WriteSizes(m_settings, m_arrangement, m_layoutMaximized, sizes);
}

void TWindowLayout::ArrangeSideBySide()
{
    m_panes.MainPanel->setUpdatesEnabled(false);
    // The guard turns updates back on at scope exit, after the orientation, visibility and sizes
    // have all changed, so one repaint shows the result.
    const auto resume = qScopeGuard([this] { m_panes.MainPanel->setUpdatesEnabled(true); });
    m_arrangement = Arrangement::SideBySide;
    m_panes.MainPanel->setOrientation(Qt::Horizontal);
    m_panes.LeftPanel->hide();
    m_panes.RightPanel->hide();
    ApplySizes(LayoutRules::ReadSizes(m_settings, m_arrangement, m_layoutMaximized), 0);
    ApplyMinimumSize();
}

void TWindowLayout::ArrangeStacked()
{
    m_panes.MainPanel->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { m_panes.MainPanel->setUpdatesEnabled(true); });
    m_arrangement = Arrangement::Stacked;
    m_panes.MainPanel->setOrientation(Qt::Vertical);
    m_panes.LeftPanel->show();
    m_panes.RightPanel->show();
    ApplySizes(LayoutRules::ReadSizes(m_settings, m_arrangement, m_layoutMaximized), 0);
    ApplyMinimumSize();
}

void TWindowLayout::ApplyMinimumSize()
{
    m_panes.Window->setMinimumSize(LayoutRules::MinWindowWidth(m_arrangement), LayoutRules::MinWindowHeight);
}

void TWindowLayout::RepaintEditor()
{
    m_panes.EditorPane->update();
}

// ---- commands -----------------------------------------------------------------------------

void TWindowLayout::actToggleWindowPositioningExecute()
{
    // The leaving arrangement's sizes are written first, and maximized panes restored so the new
    // arrangement starts from a normal split.
    StoreLayout();
    if (m_imageMaximized)
        RestoreImagePane();
    if (m_editorMaximized)
        RestoreEditorPane();
    if (IsSideBySide())
        ArrangeStacked();
    else
        ArrangeSideBySide();
    m_sideBySide->setChecked(IsSideBySide());
    m_settings.SetShowSideBySide(IsSideBySide());
    RepaintEditor();
}

void TWindowLayout::RestoreImagePane()
{
    m_imageMaximized = false;
    // Undoes MaximizePictWinExecute: handle back, editor no longer collapsible, old split
    // restored.
    m_panes.MainPanel->setHandleWidth(SplitterThickness);
    m_panes.MainPanel->setCollapsible(1, false);
    m_panes.MainPanel->setSizes(m_mainSizesBefore);
}

void TWindowLayout::RestoreEditorPane()
{
    m_editorMaximized = false;
    m_panes.ImagePane->show();
    m_panes.MainPanel->setSizes(m_mainSizesBefore);
}

void TWindowLayout::MaximizePictWinExecute()
{
    if (m_imageMaximized) {
        RestoreImagePane();
        return;
    }
    if (m_editorMaximized)
        RestoreEditorPane();
    m_mainSizesBefore = m_panes.MainPanel->sizes();
    m_imageMaximized = true;
    // The editor folds to nothing but stays shown, so it keeps the keyboard and the
    // typing goes on behind the picture.
    m_panes.MainPanel->setCollapsible(1, true);
    m_panes.MainPanel->setHandleWidth(0);
    // All the length goes to the image and none to the editor.
    m_panes.MainPanel->setSizes({MainPanelLength(), 0});
}

void TWindowLayout::MaximizeEditWinExecute()
{
    if (m_editorMaximized) {
        RestoreEditorPane();
        return;
    }
    if (m_imageMaximized)
        RestoreImagePane();
    m_mainSizesBefore = m_panes.MainPanel->sizes();
    m_editorMaximized = true;
    // Hiding the image pane lets the splitter give its space to the editor; the old split is kept
    // for RestoreEditorPane.
    m_panes.ImagePane->hide();
}

bool TWindowLayout::ToolbarsVisible() const
{
    return m_toolbars->isChecked();
}

void TWindowLayout::SetToolbarsVisible(bool visible)
{
    // The menu bar is one of the bars: hidden with them, its commands still answer
    // their shortcuts.
    m_panes.Window->menuBar()->setVisible(visible);
    for (QToolBar *bar : m_panes.Window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        bar->setVisible(visible);
    m_toolbars->setChecked(visible);
    // With the menu bar hidden or in full screen, the application filter is needed so Escape or
    // F10 reaches FormKeyDown wherever the focus is.
    const bool watchKeys = !visible || m_fullScreenOn;
    if (watchKeys != m_appFilterInstalled) {
        m_appFilterInstalled = watchKeys;
        if (watchKeys)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
}

void TWindowLayout::actToggleViewToolbarsExecute()
{
    // The menu bar's visibility is the state the toggle reads, so the command flips it.
    SetToolbarsVisible(!m_panes.Window->menuBar()->isVisible());
}

void TWindowLayout::EnterFullScreen()
{
    if (m_fullScreenOn)
        return;
    StoreLayout();
    m_fullScreenOn = true;
    SetToolbarsVisible(false);
    QMainWindow *window = m_panes.Window;
    // The full-screen flag is stripped so leaving returns to a windowed state; a maximized flag
    // stays in it.
    m_stateBefore = window->windowState() & ~Qt::WindowFullScreen;
    // For a maximized window the normal geometry is remembered, since its current geometry is the
    // maximized one.
    m_geometryBefore = m_stateBefore.testFlag(Qt::WindowMaximized) ? window->normalGeometry() : window->geometry();
    // Maximized is cleared so the new state is full screen alone.
    window->setWindowState((m_stateBefore & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
}

void TWindowLayout::LeaveFullScreen()
{
    if (!m_fullScreenOn)
        return;
    m_fullScreenOn = false;
    SetToolbarsVisible(true);
    QMainWindow *window = m_panes.Window;
    window->setWindowState(m_stateBefore);
    // A maximized window gets its size from the state; only a normal one needs its old geometry
    // back.
    if (!m_stateBefore.testFlag(Qt::WindowMaximized) && m_geometryBefore.isValid())
        window->setGeometry(m_geometryBefore);
    // Brings the window forward and gives it the focus again after the state change.
    window->raise();
    window->activateWindow();
}

void TWindowLayout::FullScreenActnExecute()
{
    if (m_fullScreenOn)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void TWindowLayout::FormKeyDown(int key)
{
    // Escape and F10 are the only ways out of full screen and hidden bars; other keys pass.
    if (key != Qt::Key_Escape && key != Qt::Key_F10)
        return;
    if (m_fullScreenOn)
        LeaveFullScreen();
    if (!ToolbarsVisible())
        SetToolbarsVisible(true);
}

void TWindowLayout::FormDestroy()
{
    // Leaving full screen first puts the window state back before the sizes are written.
    if (m_fullScreenOn)
        LeaveFullScreen();
    StoreLayout();
}

void TWindowLayout::FormCanResize(const QSize &newSize)
{
    // Nothing is stored before the first layout or when the size did not change.
    if (!m_started || newSize == m_lastSize)
        return;
    // An empty or zero last size has no layout worth storing; otherwise the sizes are written
    // before m_lastSize moves on to the new size.
    if (m_lastSize.width() > 0 && m_lastSize.height() > 0)
        StoreLayout();
    m_lastSize = newSize;
}

bool TWindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panes.Window) {
        if (event->type() == QEvent::Resize)
            FormCanResize(static_cast<QResizeEvent *>(event)->size());
        else if (event->type() == QEvent::WindowStateChange && m_started)
            RestoreLayout(false);
    } else if (watched == m_panes.MainPanel) {
        if (event->type() == QEvent::Resize && m_started) {
            // A state switch may have happened without a window event reaching here; RestoreLayout
            // only acts when the maximized state differs.
            RestoreLayout(false);
            // Sizes nobody has moved since they were applied are fitted anew to the new space.
            if (m_reapply && !m_imageMaximized && !m_editorMaximized)
                ApplySizes(m_restored, m_restoredExtra);
        }
    } else if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == m_panes.Window) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key passes the application filter once per receiver on its way up to the
        // window: act on it at its first receiver, the focus widget.
        const QWidget *focus = QApplication::focusWidget();
        if (watched == focus || (!focus && watched == m_panes.Window))
            FormKeyDown(key->key());
    }
    // Events are watched, never consumed; every one goes on to its receiver.
    return QObject::eventFilter(watched, event);
}
