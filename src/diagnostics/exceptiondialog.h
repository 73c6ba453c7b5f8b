#pragma once
// TExceptionDialog: the one window every unhandled error ends in. It names the
// error, and on request shows the report: the error, the thrower's stack and
// the main thread's, the computer, the loaded modules and running processes,
// the focused control and the program's own state. The report is built after
// the dialog is painted, step by step; Ctrl+C copies what is there, Send hands
// it to the user's mail program.
#include "common/vylform.h"
#include "diagnostics/crashreport.h"
#include "diagnostics/exceptiontrace.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TExceptionDialog : public TVylDialog {
    Q_OBJECT
public:
    // An error caught by the routing; focus is the control that had the keyboard.
    TExceptionDialog(const Diagnostics::TExceptionRecord &error, QWidget *focus, QWidget *parent = nullptr);
    // A crash report of an earlier run.
    TExceptionDialog(const Diagnostics::TCrashReport &crash, QWidget *parent = nullptr);
    ~TExceptionDialog() override;

    // The message with the report as Ctrl+C copies it.
    QString ReportText() const;
    // The message as shown: final point, CR LF line breaks.
    QString Message() const { return m_message; }
    bool DetailsShown() const { return m_detailsShown; }
    bool ReportComplete() const { return m_complete; }
    void SetDetailsShown(bool shown);

    QPlainTextEdit *TextLabel() const { return m_textLabel; }
    QPlainTextEdit *DetailsMemo() const { return m_detailsMemo; }
    QPushButton *OkBtn() const { return m_okBtn; }
    QPushButton *SendBtn() const { return m_sendBtn; }
    QPushButton *DetailsBtn() const { return m_detailsBtn; }
    QFrame *BevelDetails() const { return m_bevel; }

    void Retranslate() override;

    // Where Send sends the report (the BugReportAddress setting); empty: none set.
    static void SetBugReportAddressSource(std::function<QString()> source);
    // Tests see each dialog right after it is shown, before the report is built.
    static void SetShownHook(std::function<void(TExceptionDialog *)> hook);

signals:
    void ReportCompleted();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void SetMessage(const QString &text);
    void PlaceControls();
    void UpdateMessageScrollBar();
    void DetailsBtnClick();
    void SendBtnClick();
    void CopyReport();
    void Append(const QStringList &lines);
    void QueueReportSteps();
    void RunNextStep();
    void FinishReport();

    QLabel *m_icon = nullptr;
    QPlainTextEdit *m_textLabel = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_sendBtn = nullptr;
    QPushButton *m_detailsBtn = nullptr;
    QFrame *m_bevel = nullptr;
    QPlainTextEdit *m_detailsMemo = nullptr;

    Diagnostics::TExceptionRecord m_error;
    bool m_isCrash = false;
    Diagnostics::TCrashReport m_crash;
    Diagnostics::TStackTrace m_mainStack;
    // The control that had the focus, and its chain up to the window, as it was.
    QStringList m_activeControls;
    QString m_message;
    QStringList m_report;

    bool m_detailsShown = true;
    int m_fullClientHeight = 0;
    int m_hiddenHeight = 0;
    bool m_started = false;
    bool m_complete = false;
    std::deque<std::function<void()>> m_steps;
};

namespace Diagnostics {
// Installs the routing: the event loop's errors (TQuilloraApplication), worker
// threads' errors, std::terminate and the crash handler. Once, at program start.
void InstallErrorRouting();
void RemoveErrorRouting();
// Routes one error: ignored when empty; while the dialog shows, a plain error box.
void HandleException(const TExceptionRecord &error);
// True while the error dialog is on screen.
bool ErrorDialogShowing();
// Shows the crash reports left by earlier runs, one after the other, and removes each.
void OfferCrashReports(QWidget *parent);
}
