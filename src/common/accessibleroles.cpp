/*
 * Registers a Qt accessibility factory that gives toolbar separators and splitter handles the
 * Separator role. For any other class it returns null, so Qt's default interface is used. A static
 * flag installs it once.
 */
#include "common/accessibleroles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {
QAccessibleInterface *RoleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("QToolBarSeparator") || className == QLatin1String("QSplitterHandle"))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    return nullptr;
}
}

void InstallAccessibleRoles()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(RoleFactory);
}
