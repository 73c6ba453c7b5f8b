/*
 * Asks for one line of text with a QInputDialog, or through the test answerer when one is set.
 * Both get the program title when the caption is empty.
 */
#include "common/inputbox.h"

#include "common/appinfo.h"

#include <QApplication>
#include <QInputDialog>

namespace {
InputAnswerer &answerer()
{
    static InputAnswerer a;
    return a;
}
} // namespace

void SetInputAnswerer(InputAnswerer a)
{
    answerer() = std::move(a);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent)
{
    const QString title = caption.isEmpty() ? AppInfo::ApplicationTitle() : caption;
    // The answerer edits value by reference and decides the result alone; no dialog is created.
    if (answerer())
        return answerer()({title, prompt}, value);
    // A null parent falls back to the active window, which may itself be null.
    if (!parent)
        parent = QApplication::activeWindow();
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setInputMode(QInputDialog::TextInput);
    // On cancel, value is left exactly as the caller passed it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}
