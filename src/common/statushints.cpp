/*
 * Clears a status bar hint when the pointer leaves the widget that set it, or when the menu
 * holding it hides, by filtering every event of the application.
 */
#include "common/statushints.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

TStatusHints::TStatusHints(QStatusBar *statusBar) : QObject(statusBar), m_statusBar(statusBar)
{
    // Filtering the whole application reaches menus, which are windows of their own; the filter is
    // a child of the status bar and goes with it.
    qApp->installEventFilter(this);
}

bool TStatusHints::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Leave && type != QEvent::Hide) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const QString shown = m_statusBar->currentMessage();
    if (shown.isEmpty())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    QStringList hints;
    // A menu is a window of its own; the hint it left is recognised by its text.
    if (auto *menu = qobject_cast<QMenu *>(widget)) {
        if (type == QEvent::Hide) {
            for (const QAction *action : menu->actions())
                hints << action->statusTip();
        }
    } else if (type == QEvent::Leave && widget->window() == m_statusBar->window()) {
        // Reached only for widgets in the status bar's own window, so leaving a control elsewhere
        // never clears this bar.
        hints << widget->statusTip();
        if (auto *button = qobject_cast<QToolButton *>(widget); button && button->defaultAction())
            hints << button->defaultAction()->statusTip();
    }
    if (hints.contains(shown))
        m_statusBar->clearMessage();
    return QObject::eventFilter(watched, event);
}
