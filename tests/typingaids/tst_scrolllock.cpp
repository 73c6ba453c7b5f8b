// Scroll Lock state: counted from the key's presses where no indicator can be read (offscreen),
// and under X11 (ctest runs this file a second time inside Xvfb) followed through real key
// presses from xdotool, first with the usual keymap that gives the key no modifier (counted),
// then with the key locking Mod3 as "xmodmap -e 'add mod3 = Scroll_Lock'" sets it up (read
// from the indicator).
#include "typingaids/scrolllock.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

// Xlib helpers, defined at the end of the file (Xlib's macros clash with Qt's names).
namespace XTestSupport {
// Adds or removes Scroll_Lock as a key of modifier Mod3; false when the server refuses.
bool BindScrollLockToMod3(void *display, bool bind);
}

// Takes every key, as an editor does: the press then travels window -> this widget and stops.
class TKeySink : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
};

class TestScrollLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyPressesToggle();
    void x11Session();

private:
    bool PressWithXdotool();

    QWidget m_window;
    TKeySink *m_sink = nullptr;
};

void TestScrollLock::initTestCase()
{
    // A focus widget below the window: the press reaches the window and then the widget, and
    // must still count once.
    auto *layout = new QVBoxLayout(&m_window);
    m_sink = new TKeySink(&m_window);
    m_sink->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_sink);
    m_window.resize(200, 60);
    m_window.show();
    m_window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
    m_sink->setFocus();
    QTRY_VERIFY(m_sink->hasFocus());
}

void TestScrollLock::keyPressesToggle()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QSKIP("On X11 the key's real presses are checked by x11Session.");
    QWindow *window = m_window.windowHandle();
    QVERIFY(!ScrollLockOn());
    QTest::keyClick(window, Qt::Key_ScrollLock);
    QVERIFY(ScrollLockOn());
    // Auto-repeated presses of a held key and other keys change nothing.
    QTest::simulateEvent(window, true, Qt::Key_ScrollLock, Qt::NoModifier, QString(), true);
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_NumLock);
    QVERIFY(ScrollLockOn());
    QTest::keyClick(window, Qt::Key_ScrollLock);
    QVERIFY(!ScrollLockOn());
    // A second call of the installer does not count presses twice.
    InstallScrollLockTracker();
    QTest::keyClick(window, Qt::Key_ScrollLock);
    QVERIFY(ScrollLockOn());
    QTest::keyClick(window, Qt::Key_ScrollLock);
    QVERIFY(!ScrollLockOn());
}

bool TestScrollLock::PressWithXdotool()
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Scroll_Lock")}) == 0;
}

void TestScrollLock::x11Session()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Needs an X server: ctest runs this test again as tst_scrolllock_x11 under xvfb-run.");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed (Debian package xdotool).");
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 && x11->display());

    // 1. The usual keymap: the key locks no modifier and the indicator never lights, so the
    //    presses that reach this program are counted.
    QVERIFY(!ScrollLockOn());
    QVERIFY(PressWithXdotool());
    QTRY_VERIFY(ScrollLockOn());
    QVERIFY(PressWithXdotool());
    QTRY_VERIFY(!ScrollLockOn());

    // 2. The key locks Mod3 and the indicator follows it: the indicator decides. A press that
    //    only this program saw (not the server) flips the count but not the answer.
    QVERIFY(XTestSupport::BindScrollLockToMod3(x11->display(), true));
    QVERIFY(!ScrollLockOn());
    QTest::keyClick(m_window.windowHandle(), Qt::Key_ScrollLock);
    QVERIFY(!ScrollLockOn());
    QVERIFY(PressWithXdotool());
    QTRY_VERIFY(ScrollLockOn());
    QVERIFY(PressWithXdotool());
    QTRY_VERIFY(!ScrollLockOn());
    // With this program's window unfocused the indicator still tells.
    m_window.hide();
    QVERIFY(PressWithXdotool());
    QTRY_VERIFY(ScrollLockOn());
    QVERIFY(PressWithXdotool());
    QTRY_VERIFY(!ScrollLockOn());
    QVERIFY(XTestSupport::BindScrollLockToMod3(x11->display(), false));
}

QUILLORA_TEST_MAIN(TestScrollLock)
#include "tst_scrolllock.moc"

#include <X11/Xlib.h>
#include <X11/keysym.h>

bool XTestSupport::BindScrollLockToMod3(void *display, bool bind)
{
    auto *dpy = static_cast<Display *>(display);
    const KeyCode key = XKeysymToKeycode(dpy, XK_Scroll_Lock);
    if (!key)
        return false;
    XModifierKeymap *map = XGetModifierMapping(dpy);
    map = bind ? XInsertModifiermapEntry(map, key, Mod3MapIndex) : XDeleteModifiermapEntry(map, key, Mod3MapIndex);
    const int result = XSetModifierMapping(dpy, map);
    XFreeModifiermap(map);
    XSync(dpy, False);
    return result == MappingSuccess;
}
