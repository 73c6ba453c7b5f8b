#include "common/altkeyguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QWidget>

TAltKeyGuard::TAltKeyGuard(QObject *parent) : QObject(parent) {}

bool TAltKeyGuard::IsUnboundAltText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool TAltKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Shortcuts (menus, underlined letters, Alt+digit quick texts) were offered the
    // key before it is pressed into a widget: what arrives here is unbound.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        bool takesText = widget->testAttribute(Qt::WA_InputMethodEnabled) ||
                         qobject_cast<QAbstractSpinBox *>(widget) != nullptr;
        // A key-capture field wants the combination itself.
        for (QWidget *w = widget; w && takesText; w = w->parentWidget())
            takesText = !qobject_cast<QKeySequenceEdit *>(w);
        if (takesText && IsUnboundAltText(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
