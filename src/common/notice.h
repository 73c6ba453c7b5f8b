#pragma once
// A message that must not take the keyboard: shown beside the window without
// becoming active and without a modal loop, so that typing goes on into the
// editor (a modal box would take the next keys, and Space or Enter would close it
// unread). Tests see it through the message answerer of messagebox.h.
#include <QMessageBox>
#include <QString>

class QWidget;

// The box shown (nullptr under a test answerer or once the program is ending).
QMessageBox *ShowNotice(const QString &text, const QString &caption = QString(),
                        QMessageBox::Icon icon = QMessageBox::Warning, QWidget *parent = nullptr);
