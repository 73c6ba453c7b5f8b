#include "typingaids/scrolllock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
#include <optional>

namespace {

std::atomic<bool> trackedState{false};

// A key press from the platform reaches a window first and is then handed on to the focus
// widget and its parents as the same event; counting it at the window counts it once.
class TScrollLockTracker : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if (key->key() == Qt::Key_ScrollLock && !key->isAutoRepeat())
                trackedState = !trackedState;
        }
        return false;
    }
};

QPointer<TScrollLockTracker> &tracker()
{
    static QPointer<TScrollLockTracker> instance;
    return instance;
}

#if QT_CONFIG(xcb)
std::optional<bool> XkbScrollLockIndicator(void *display);
#endif

} // namespace

void InstallScrollLockTracker()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || tracker())
        return;
    tracker() = new TScrollLockTracker(app);
    app->installEventFilter(tracker());
}

Q_COREAPP_STARTUP_FUNCTION(InstallScrollLockTracker)

bool ScrollLockOn()
{
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->display()) {
            if (const std::optional<bool> on = XkbScrollLockIndicator(x11->display()))
                return *on;
        }
    }
#endif
    InstallScrollLockTracker();
    return trackedState;
}

#if QT_CONFIG(xcb)
// Xlib's headers define macros (KeyPress, None, Bool ...) that clash with Qt's names, so they
// come after all Qt code.
#include <X11/XKBlib.h>

namespace {

// The indicator's state, or nothing when it cannot tell: no XKB, no indicator of that name,
// or one that no locked modifier drives (the key then changes nothing the server shows).
std::optional<bool> XkbScrollLockIndicator(void *display)
{
    auto *dpy = static_cast<Display *>(display);
    static Display *checked = nullptr;
    static bool hasXkb = false;
    if (checked != dpy) {
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        hasXkb = XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor);
        checked = dpy;
    }
    if (!hasXkb)
        return std::nullopt;

    const Atom name = XInternAtom(dpy, "Scroll Lock", False);
    int index = 0;
    Bool on = False;
    Bool real = False;
    XkbIndicatorMapRec map{};
    if (!XkbGetNamedIndicator(dpy, name, &index, &on, &map, &real))
        return std::nullopt;

    // Indicators shown for the layout group or a control (for example the Scroll Lock light
    // used as the layout light) say nothing about the key.
    if (!(map.which_mods & (XkbIM_UseLocked | XkbIM_UseEffective | XkbIM_UseCompat)))
        return std::nullopt;
    unsigned int mods = map.mods.real_mods;
    if (map.mods.vmods) {
        XkbDescPtr xkb = XkbGetMap(dpy, XkbVirtualModsMask, XkbUseCoreKbd);
        if (!xkb)
            return std::nullopt;
        unsigned int fromVirtual = 0;
        XkbVirtualModsToReal(xkb, map.mods.vmods, &fromVirtual);
        XkbFreeKeyboard(xkb, 0, True);
        mods |= fromVirtual;
    }
    if (mods == 0)
        return std::nullopt;
    return on != False;
}

} // namespace
#endif
