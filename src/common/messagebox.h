#pragma once
#include <QMessageBox>
#include <QString>

#include <functional>

// The program's one way to show a modal message: text, caption (empty means the
// application title), buttons and icon; returns the button pressed.
QMessageBox::StandardButton ShowMessage(const QString &text, const QString &caption = QString(),
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::Warning,
                                        QWidget *parent = nullptr);

// Tests answer messages without a modal loop: while an answerer is set, every
// message goes to it instead of a dialog and its return value is the button pressed.
struct ShownMessage {
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
};
using MessageAnswerer = std::function<QMessageBox::StandardButton(const ShownMessage &)>;
void SetMessageAnswerer(MessageAnswerer answerer);

// Once the program was asked to end (a termination signal), no message is
// shown any more: ShowMessage answers at once as closing the box would
// (Cancel, else No, else OK), so that no question holds up the end.
void SetTerminationRequested(bool requested = true);
bool TerminationRequested();
