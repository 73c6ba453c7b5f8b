// The window layout in the real main window: the arrangement and the pane sizes
// per window state, maximised panes, full screen and hidden toolbars, and the
// layout coming back exactly at the next start.
#include "mainformharness.h"

#include "editor/richedit.h"
#include "settings/inifile.h"
#include "settings/settingsmanager.h"
#include "workspace/windowlayout.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolBar>

namespace {
// Each helper looks up a pane by its object name anywhere under the main window; the tests use the
// result directly without a null check.
QSplitter *mainPanel(TMainForm &w) { return w.findChild<QSplitter *>("MainPanel"); }
QSplitter *editorPane(TMainForm &w) { return w.findChild<QSplitter *>("JvPanel_RE_FontStore"); }
QWidget *imagePane(TMainForm &w) { return w.findChild<QWidget *>("PanelUnderScrollBox"); }

// Reads one key from the TMainForm section of the saved settings file, returning distinct marker
// strings for an unreadable file or an absent key so a comparison against a number fails with a
// readable value.
QString iniValue(const QString &ini, const QString &key)
{
    IniFile file;
    if (!file.load(ini))
        return QStringLiteral("<unreadable>");
    return file.value("TMainForm", key, QStringLiteral("<missing>"));
}

// Drags a splitter's handle by delta pixels, as the user does with the mouse.
void dragHandle(QSplitter *splitter, int index, int delta)
{
    // Press, move and release are sent in turn to the handle itself, synchronously, so the
    // splitter's sizes can be read straight after the call.
    QSplitterHandle *handle = splitter->handle(index);
    const QPoint start = handle->rect().center();
    // The move runs along the splitter's orientation: on a vertical splitter a delta of 25 moves
    // the end point 25 pixels down from the handle's centre.
    const QPoint end = splitter->orientation() == Qt::Vertical ? start + QPoint(0, delta) : start + QPoint(delta, 0);
    auto send = [&](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
        // Positions are local to the handle and the global position is mapped from it; the button
        // that changed is always LeftButton, while the held-buttons set is passed in.
        QMouseEvent e(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    // After the release no button is held, so the held-buttons set is empty.
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

// True only if the menu bar and every toolbar that is a direct child of the window are visible;
// toolbars nested deeper are not checked.
bool toolbarsShown(TMainForm &w)
{
    bool shown = w.menuBar()->isVisible();
    for (QToolBar *bar : w.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        shown = shown && bar->isVisible();
    return shown;
}

// Not the negation of toolbarsShown: with some bars shown and others hidden, both helpers return
// false, so each test can demand one complete state.
bool toolbarsHidden(TMainForm &w)
{
    bool hidden = !w.menuBar()->isVisible();
    for (QToolBar *bar : w.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        hidden = hidden && !bar->isVisible();
    return hidden;
}
}

// Every test builds its own MainFormHarness, so one test's settings and window state do not reach
// the next through the harness.
class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void firstRunStacksThePanesHalfAndHalf()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QCOMPARE(mainPanel(w)->orientation(), Qt::Vertical);
        // Panel1Height reads as 29, below the minimum: half the panel plus the splitter.
        QCOMPARE(mainPanel(w)->sizes().value(0), mainPanel(w)->height() / 2 + 3);
        // With no stored widths, the editor splitter's outer panes both start at 1 pixel.
        QCOMPARE(editorPane(w)->sizes().value(0), 1);
        QCOMPARE(editorPane(w)->sizes().value(2), 1);
        QVERIFY(!w.Action("actToggleWindowPositioning")->isChecked());
        // On a first run the arrangement is stacked, and the toolbar toggle starts checked.
        QVERIFY(w.Action("actToggleViewToolbars")->isChecked());
    }

    // Each row gives the settings text, the expected arrangement and the expected image-pane and
    // outer editor-pane sizes; -1 marks a stored width that cannot fit, for which half the main
    // panel's width is expected instead.
    void storedSizesComeBackExactly_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("imagePane");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("stacked") << QByteArray("[TMainForm]\nPanel1Height=180\nLeftPanelWidth=40\nRightPanelWidth=55\n")
                                 << false << 180 << 40 << 55;
        QTest::newRow("side by side") << QByteArray("[TMainForm]\nShowSideBySide=1\nsbsImgPanelWidth=333\n") << true
                                      << 333 << 0 << 0;
        QTest::newRow("side by side, too wide for the panel")
            << QByteArray("[TMainForm]\nShowSideBySide=1\nsbsImgPanelWidth=5000\n") << true << -1 << 0 << 0;
    }
    void storedSizesComeBackExactly()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, sideBySide);
        QFETCH(int, imagePane);
        QFETCH(int, left);
        QFETCH(int, right);
        MainFormHarness h(ini);
        TMainForm &w = h.Show();
        QCOMPARE(mainPanel(w)->orientation(), sideBySide ? Qt::Horizontal : Qt::Vertical);
        QCOMPARE(w.Action("actToggleWindowPositioning")->isChecked(), sideBySide);
        // Resolves the -1 marker only after the window is shown, because the panel width is known
        // only then.
        if (imagePane < 0)
            imagePane = mainPanel(w)->width() / 2;
        QCOMPARE(mainPanel(w)->sizes().value(0), imagePane);
        QCOMPARE(editorPane(w)->sizes().value(0), left);
        QCOMPARE(editorPane(w)->sizes().value(2), right);
        // The minimum width depends on the arrangement: 300 side by side and 200 stacked, while
        // the minimum height stays 200.
        QCOMPARE(w.minimumWidth(), sideBySide ? 300 : 200);
        QCOMPARE(w.minimumHeight(), 200);
    }

    void draggedSizesAndTheArrangementSurviveARestart()
    {
        MainFormHarness h("[TMainForm]\nPanel1Height=200\nLeftPanelWidth=30\nRightPanelWidth=30\n");
        TMainForm &w = h.Show();
        dragHandle(mainPanel(w), 1, 25);
        dragHandle(editorPane(w), 1, 20);
        const int image = mainPanel(w)->sizes().value(0);
        const int margin = editorPane(w)->sizes().value(0);
        // Starting from 200 and dragging 25, the image pane ends at 225 at most; the check allows
        // up to five pixels less, and the margin likewise lies between 45 and 50 after 30 plus 20.
        QVERIFY(image >= 220 && image <= 225);
        QVERIFY(margin >= 45 && margin <= 50);

        // Side by side, then a drag there too.
        QTest::keyClick(w.Editor(), Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(mainPanel(w)->orientation(), Qt::Horizontal);
        // In the side-by-side arrangement the pane named LeftPanel is hidden.
        QVERIFY(!w.findChild<QWidget *>("LeftPanel")->isVisible());
        QVERIFY(w.Action("actToggleWindowPositioning")->isChecked());
        dragHandle(mainPanel(w), 1, -40);
        const int sbs = mainPanel(w)->sizes().value(0);
        // The stacked sizes, the side-by-side width and the arrangement must all be written when
        // the window closes, even though the window was side by side at that moment.
        QVERIFY(h.Close());
        QCOMPARE(iniValue(h.iniPath, "Panel1Height"), QString::number(image));
        QCOMPARE(iniValue(h.iniPath, "LeftPanelWidth"), QString::number(margin));
        QCOMPARE(iniValue(h.iniPath, "sbsImgPanelWidth"), QString::number(sbs));
        QCOMPARE(iniValue(h.iniPath, "ShowSideBySide"), QString("1"));

        // The restarted window reads the same settings file written by Close above.
        TMainForm &again = h.Restart();
        QCOMPARE(mainPanel(again)->orientation(), Qt::Horizontal);
        QCOMPARE(mainPanel(again)->sizes().value(0), sbs);
        // Back to stacked: the stacked sizes as they were left.
        QTest::keyClick(again.Editor(), Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(mainPanel(again)->orientation(), Qt::Vertical);
        QCOMPARE(mainPanel(again)->sizes().value(0), image);
        QCOMPARE(editorPane(again)->sizes().value(0), margin);
        // The right editor pane was never dragged, so it keeps its stored 30.
        QCOMPARE(editorPane(again)->sizes().value(2), 30);
    }

    void eachWindowStateHasItsOwnSizes()
    {
        MainFormHarness h("[TMainForm]\nPanel1Height=150\nPanel1HeightMaximized=260\nLeftPanelWidth=20\n"
                          "LeftPanelWidthMaximized=70\n");
        TMainForm &w = h.Show();
        QCOMPARE(mainPanel(w)->sizes().value(0), 150);
        w.showMaximized();
        // Maximising takes effect asynchronously, so the layout's flag and the re-applied sizes
        // are polled rather than read at once.
        QTRY_VERIFY(w.Layout().LayoutMaximized());
        QTRY_COMPARE(mainPanel(w)->sizes().value(0), 260);
        QCOMPARE(editorPane(w)->sizes().value(0), 70);
        dragHandle(mainPanel(w), 1, 10);
        const int dragged = mainPanel(w)->sizes().value(0);
        // Dragging down by 10 must move the image pane past its maximised start of 260; the exact
        // value is then checked when the state is left and entered again.
        QVERIFY(dragged > 260);
        w.showNormal();
        QTRY_VERIFY(!w.Layout().LayoutMaximized());
        QTRY_COMPARE(mainPanel(w)->sizes().value(0), 150);
        QCOMPARE(editorPane(w)->sizes().value(0), 20);
        // The maximised sizes were stored before the window left that state.
        QCOMPARE(w.Settings().Panel1HeightMaximized(), dragged);
        w.showMaximized();
        QTRY_COMPARE(mainPanel(w)->sizes().value(0), dragged);
    }

    void minimisingAndRestoringKeepsTheSizes()
    {
        // Minimising is not treated as a change of window state: the dragged size survives and no
        // size is stored or re-applied.
        MainFormHarness h("[TMainForm]\nPanel1Height=150\n");
        TMainForm &w = h.Show();
        dragHandle(mainPanel(w), 1, 33);
        const int dragged = mainPanel(w)->sizes().value(0);
        QVERIFY(dragged > 150);
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        w.showNormal();
        QTRY_VERIFY(!w.isMinimized());
        QCOMPARE(mainPanel(w)->sizes().value(0), dragged);
        QCOMPARE(w.Settings().Panel1Height(), 150); // nothing stored, nothing re-applied
    }

    void growingTheWindowGivesTheSpaceToTheEditor()
    {
        // The window is made 100 pixels narrower and 80 pixels lower; all 80 pixels must come out
        // of the editor pane, while the image pane and the two outer editor panes keep their
        // stored sizes.
        MainFormHarness h("[TMainForm]\nPanel1Height=150\nLeftPanelWidth=40\nRightPanelWidth=40\n");
        TMainForm &w = h.Show();
        const int editorHeight = mainPanel(w)->sizes().value(1);
        w.resize(w.width() - 100, w.height() - 80);
        QTRY_COMPARE(mainPanel(w)->sizes().value(1), editorHeight - 80);
        QCOMPARE(mainPanel(w)->sizes().value(0), 150);
        QCOMPARE(editorPane(w)->sizes().value(0), 40);
        QCOMPARE(editorPane(w)->sizes().value(2), 40);
    }

    void maximisedPanes()
    {
        MainFormHarness h("[TMainForm]\nPanel1Height=150\n");
        TMainForm &w = h.Show();
        const int length = mainPanel(w)->height();
        // Ctrl+F12 maximises the image pane, which then takes the whole height of the main panel.
        QTest::keyClick(w.Editor(), Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(w.Layout().ImagePaneMaximized());
        QCOMPARE(mainPanel(w)->sizes().value(0), length);
        // The editor still has the keyboard behind the picture.
        QTest::keyClicks(w.Editor(), "abc");
        QCOMPARE(w.Editor()->toPlainText(), QString("abc"));

        // The editor pane next: the image pane gives its space back first.
        QTest::keyClick(w.Editor(), Qt::Key_F12, Qt::ShiftModifier);
        QVERIFY(!w.Layout().ImagePaneMaximized());
        QVERIFY(w.Layout().EditorPaneMaximized());
        // While the editor pane is maximised, the image pane is hidden rather than shrunk to zero.
        QVERIFY(!imagePane(w)->isVisible());
        QTRY_COMPARE(mainPanel(w)->sizes().value(1), length);
        QTest::keyClick(w.Editor(), Qt::Key_F12, Qt::ShiftModifier);
        QVERIFY(imagePane(w)->isVisible());
        // A second Shift+F12 restores the image pane to its stored 150, not to the full height it
        // had while maximised.
        QTRY_COMPARE(mainPanel(w)->sizes().value(0), 150);

        // Leaving with the image pane maximised stores its size from before.
        QTest::keyClick(w.Editor(), Qt::Key_F12, Qt::ControlModifier);
        // Clears the modified flag left by the typed text before the window is closed.
        w.Editor()->document()->setModified(false);
        QVERIFY(h.Close());
        QCOMPARE(iniValue(h.iniPath, "Panel1Height"), QString("150"));
        TMainForm &again = h.Restart();
        // The maximised state itself is not restored at the next start; only the size from before
        // it comes back.
        QVERIFY(!again.Layout().ImagePaneMaximized());
        QCOMPARE(mainPanel(again)->sizes().value(0), 150);
    }

    // Each row is one way to leave full screen: the same command again, Escape, or F10.
    void fullScreenAndBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("the command again") << int(Qt::Key_F11) << int(Qt::ControlModifier);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier);
    }
    void fullScreenAndBack()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        MainFormHarness h("[TMainForm]\nPanel1Height=150\nLeftPanelWidth=40\n");
        TMainForm &w = h.Show();
        // The geometry from before full screen is recorded so that leaving full screen can be
        // checked to restore it exactly.
        const QRect before = w.geometry();
        QTest::keyClick(w.Editor(), Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(w.Layout().IsFullScreen());
        QTRY_VERIFY(w.isFullScreen());
        // Full screen also hides the menu bar and every toolbar, and unchecks the toolbar toggle
        // to match.
        QVERIFY(toolbarsHidden(w));
        QVERIFY(!w.Action("actToggleViewToolbars")->isChecked());
        QTRY_COMPARE(mainPanel(w)->sizes().value(0), 150);

        // The key and modifiers come from the current data row.
        QTest::keyClick(w.Editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!w.Layout().IsFullScreen());
        QTRY_VERIFY(!w.isFullScreen());
        // Leaving full screen must give back the window's previous geometry and the stored pane
        // sizes, not sizes computed for the full screen.
        QTRY_COMPARE(w.geometry(), before);
        QVERIFY(toolbarsShown(w));
        QVERIFY(w.Action("actToggleViewToolbars")->isChecked());
        QTRY_COMPARE(mainPanel(w)->sizes().value(0), 150);
        QCOMPARE(editorPane(w)->sizes().value(0), 40);
        // Escape went on to the editor as well: typing goes on.
        QTest::keyClicks(w.Editor(), "x");
        QCOMPARE(w.Editor()->toPlainText(), QString("x"));
    }

    void switchingToAnotherProgramLeavesFullScreen()
    {
        MainFormHarness h("[TMainForm]\nPanel1Height=150\n");
        TMainForm &w = h.Show();
        QTest::keyClick(w.Editor(), Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(w.Layout().IsFullScreen());
        // The state change is signalled directly on the application, as if another program had
        // taken the focus.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!w.Layout().IsFullScreen());
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(toolbarsShown(w));
        // Signals the application active again after the simulated switch.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
    }

    void hiddenToolbarsComeBackWithEscape()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // Shift+Ctrl+F11 hides the menu bar and every toolbar without entering full screen.
        QTest::keyClick(w.Editor(), Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(toolbarsHidden(w));
        QVERIFY(!w.Action("actToggleViewToolbars")->isChecked());
        // Commands still answer their keys with the bars hidden.
        QTest::keyClick(w.Editor(), Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(toolbarsShown(w));
        // The bars are hidden a second time so that Escape can be checked as a separate way to
        // bring them back.
        QTest::keyClick(w.Editor(), Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier);
        QTest::keyClick(w.Editor(), Qt::Key_Escape);
        QVERIFY(toolbarsShown(w));
        QVERIFY(w.Action("actToggleViewToolbars")->isChecked());
    }

    void viewMenuOrder()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // The View menu is looked up by its object name under the menu bar.
        QMenu *view = w.menuBar()->findChild<QMenu *>("ViewMenu");
        QVERIFY(view);
        QStringList names;
        for (QAction *a : view->actions())
            names << (a->isSeparator() ? QString("-") : a->objectName());
        // Only the first eight entries are checked, so entries after them may change freely.
        QCOMPARE(names.mid(0, 8),
                 (QStringList{"MaximizePictWin", "MaximizeEditWin", "FullScreenActn", "actToggleWindowPositioning",
                              "-", "actShowEditorRuler", "actToggleViewToolbars", "actShowImageRuler"}));
    }
};

QUILLORA_TEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
