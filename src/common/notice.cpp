/*
 * Shows a non-modal OK box that does not take focus, unless the program is ending or a test
 * answerer takes the message instead.
 */
#include "common/notice.h"

#include "common/appinfo.h"
#include "common/messagebox.h"

// Defined beside ShowMessage, which owns the test answerer.
bool AnswerNoticeForTest(const ShownMessage &message);

QMessageBox *ShowNotice(const QString &text, const QString &caption, QMessageBox::Icon icon, QWidget *parent)
{
    if (TerminationRequested())
        return nullptr;
    const QString title = caption.isEmpty() ? AppInfo::ApplicationTitle() : caption;
    if (AnswerNoticeForTest({text, title, QMessageBox::Ok, icon}))
        return nullptr;
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    // No caller owns the box: it deletes itself when closed, so the returned pointer is only good
    // until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}
