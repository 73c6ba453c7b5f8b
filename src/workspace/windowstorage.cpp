/*
 * Saves and restores where a top-level window stands: Capture reads its show state, its normal
 * rectangle and its screen's logical dpi, and Apply puts the rectangle back on the screen it
 * overlaps most before adding the maximised state. Both Apply and KeepOnScreen clamp through
 * FitInto, shrinking the target area by the window frame so that the frame stays visible too.
 * KeepOnScreen is the later correction, for when the real frame size is known and the window is
 * neither maximised, minimised nor full screen.
 */
#include "workspace/windowstorage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowStorage {

WindowPlacement Capture(const QWidget *window)
{
    WindowPlacement p;
    if (window->isMaximized())
        p.ShowCmd = WindowPlacement::Maximized;
    else if (window->isMinimized())
        p.ShowCmd = WindowPlacement::Minimized;
    // A maximised or minimised window's geometry() is not the one it returns to, so
    // normalGeometry() is used when Qt holds a valid one; otherwise geometry() is the best
    // available.
    const QRect normal = (window->isMaximized() || window->isMinimized()) && window->normalGeometry().isValid()
                             ? window->normalGeometry()
                             : window->geometry();
    p.NormalRect = normal;
    // Without a screen PixelsPerInch keeps the value WindowPlacement starts with.
    if (const QScreen *screen = window->screen())
        p.PixelsPerInch = qRound(screen->logicalDotsPerInch());
    return p;
}

QRect FitInto(const QRect &rect, const QRect &area)
{
    // An invalid area, e.g. a frame wider than the screen once removed, leaves the rectangle as it
    // is.
    if (!area.isValid())
        return rect;
    // The size is capped first, so the moves below cannot leave it overhanging: 100,100 1200x900
    // into 0,0 1024x768 becomes 1024x768, right 1123 moves to 1023 (left 0), bottom 867 moves to
    // 767 (top 0).
    QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    // Left and top are checked last, so a rectangle wider than nothing but placed at x -50 lands
    // on the area's left edge; with the size capped this cannot push the right edge out again.
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted;
}

void Apply(QWidget *window, const WindowPlacement &placement)
{
    QRect rect = placement.NormalRect;
    if (rect.isValid()) {
        // The screen that shows most of the rectangle; none: the primary one.
        const QScreen *target = QGuiApplication::primaryScreen();
        // A screen wins only with a positive overlap, and a tie keeps the earlier screen; a
        // rectangle on no screen stays with the primary one.
        qint64 best = 0;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect common = screen->availableGeometry().intersected(rect);
            // The product is taken in 64 bits so large rectangles on wide desktops cannot overflow
            // int.
            const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
            if (area > best) {
                best = area;
                target = screen;
            }
        }
        // With no primary screen and no overlap the rectangle is set unfitted.
        if (target) {
            // The frame the window manager adds is not part of the rectangle: leave room for it.
            const QRect available = target->availableGeometry();
            // The frame margins are the differences between frame and client rectangles; zero when
            // the frame geometry is invalid or the widget is not a window.
            const QMargins frame = window->frameGeometry().isValid() && window->isWindow()
                                       ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                                  window->geometry().top() - window->frameGeometry().top(),
                                                  window->frameGeometry().right() - window->geometry().right(),
                                                  window->frameGeometry().bottom() - window->geometry().bottom())
                                       : QMargins();
            rect = FitInto(rect, available.marginsRemoved(frame));
        }
        window->setGeometry(rect);
    }
    // Maximised is added only after the normal rectangle is set, keeping the other state bits; a
    // Minimized placement comes back as a normal window.
    if (placement.ShowCmd == WindowPlacement::Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

}

namespace WindowStorage {

void KeepOnScreen(QWidget *window)
{
    // Maximised, full-screen and minimised geometry is left to the window manager, and without a
    // screen there is no area to fit into.
    if (window->isMaximized() || window->isFullScreen() || window->isMinimized() || !window->screen())
        return;
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // The client rectangle is fitted into the area minus the frame: with a 30 pixel title bar and
    // the area's top at 0, the client top ends at 30 or below.
    const QRect fitted = FitInto(inner, window->screen()->availableGeometry().marginsRemoved(frame));
    // Geometry is set only on a real change, so an already visible window is not moved or resized
    // for nothing.
    if (fitted != inner)
        window->setGeometry(fitted);
}

}
