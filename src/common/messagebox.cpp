/*
 * Routes every modal message through one function. It answers at once when termination was
 * requested, hands the message to the test answerer when one is set, and only otherwise runs a
 * real QMessageBox. The answerer and the termination flag are process-wide and are set through the
 * functions here.
 */
#include "common/messagebox.h"

#include "common/appinfo.h"

#include <QApplication>
#include <QLoggingCategory>

namespace {
MessageAnswerer &answerer()
{
    static MessageAnswerer a;
    return a;
}

bool terminationRequested = false;

// Quiet by default; "quillora.messages.debug=true" in QT_LOGGING_RULES names each
// box as it is shown (the tests that end the real program during one wait for it).
Q_LOGGING_CATEGORY(lcMessages, "quillora.messages", QtWarningMsg)
}

void SetTerminationRequested(bool requested)
{
    terminationRequested = requested;
}

bool TerminationRequested()
{
    return terminationRequested;
}

void SetMessageAnswerer(MessageAnswerer a)
{
    answerer() = std::move(a);
}

// Lets notices reuse the answerer: false when none is set, so the caller shows a real box; the
// answerer's button is dropped.
bool AnswerNoticeForTest(const ShownMessage &message)
{
    if (!answerer())
        return false;
    answerer()(message);
    return true;
}

QMessageBox::StandardButton ShowMessage(const QString &text, const QString &caption,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                        QWidget *parent)
{
    if (terminationRequested) {
        // The first offered of Cancel, No and Ok wins: Yes|No answers No, and Yes alone gets
        // NoButton.
        for (QMessageBox::StandardButton escape : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
            if (buttons.testFlag(escape))
                return escape;
        return QMessageBox::NoButton;
    }
    const QString title = caption.isEmpty() ? AppInfo::ApplicationTitle() : caption;
    if (answerer())
        return answerer()({text, title, buttons, icon});
    if (!parent)
        parent = QApplication::activeWindow();
    qCDebug(lcMessages).noquote() << "message shown:" << title;
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
