#include "common/messagebox.h"

#include "common/appinfo.h"

#include <QApplication>

namespace {
MessageAnswerer &answerer()
{
    static MessageAnswerer a;
    return a;
}
}

void SetMessageAnswerer(MessageAnswerer a)
{
    answerer() = std::move(a);
}

QMessageBox::StandardButton ShowMessage(const QString &text, const QString &caption,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                        QWidget *parent)
{
    const QString title = caption.isEmpty() ? AppInfo::ApplicationTitle() : caption;
    if (answerer())
        return answerer()({text, title, buttons, icon});
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
