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
    const QRect normal = (window->isMaximized() || window->isMinimized()) && window->normalGeometry().isValid()
                             ? window->normalGeometry()
                             : window->geometry();
    p.NormalRect = normal;
    if (const QScreen *screen = window->screen())
        p.PixelsPerInch = qRound(screen->logicalDotsPerInch());
    return p;
}

void Apply(QWidget *window, const WindowPlacement &placement)
{
    QRect rect = placement.NormalRect;
    if (rect.isValid()) {
        bool visible = false;
        for (const QScreen *screen : QGuiApplication::screens())
            visible = visible || screen->availableGeometry().intersects(rect);
        if (!visible) {
            if (const QScreen *primary = QGuiApplication::primaryScreen())
                rect.moveTopLeft(primary->availableGeometry().topLeft());
        }
        window->setGeometry(rect);
    }
    if (placement.ShowCmd == WindowPlacement::Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

}
