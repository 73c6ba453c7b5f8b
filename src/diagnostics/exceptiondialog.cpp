/*
 * Builds the error report dialog and routes errors to it. A TExceptionDialog is made either from a
 * TExceptionRecord (a caught exception or std::terminate) or from a TCrashReport left by an
 * earlier run; the constructor sets the message and the first report lines. On first show, the
 * buttons are disabled and report steps are queued; RunNextStep runs one step per event-loop turn
 * until FinishReport enables the dialog and emits ReportCompleted. The report lines are kept in
 * m_report and mirrored into the details memo; Ctrl+C copies them and Send hands them to
 * MailReport. The routing functions install a terminate handler and a worker-exception sink, and
 * move errors to the main thread; dialogShowing makes a second error get a plain message box
 * instead of a nested dialog.
 */
#include "diagnostics/exceptiondialog.h"

#include "common/appinfo.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "diagnostics/mailreport.h"
#include "diagnostics/systemreport.h"
#include "diagnostics/workerguard.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <exception>

using namespace Diagnostics;

namespace {

// Client-area geometry, in pixels.
constexpr int FullWidth = 432;
// Client height with the details shown, used until the user resizes the expanded dialog.
constexpr int FullHeight = 255;
constexpr int Margin = 8;
constexpr int IconSize = 32;
constexpr int IconGap = 15;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// Vertical distance between button tops: OK at 8, Send at 40, Details at 72.
constexpr int ButtonStep = 32;
// Everything above this y stays visible with the details hidden, since m_hiddenHeight is taken
// from the bevel's top.
constexpr int BevelTop = 105;
constexpr int MemoTop = BevelTop + 5;

// Function-local static, built on first use; while empty, Send offers a clipboard copy instead of
// mail.
std::function<QString()> &AddressSource()
{
    static std::function<QString()> source;
    return source;
}

// Called once per dialog, from its first showEvent, after the steps are queued and before the
// first one runs.
std::function<void(TExceptionDialog *)> &ShownHook()
{
    static std::function<void(TExceptionDialog *)> hook;
    return hook;
}

// True while a report dialog runs; HandleException and OnTerminate check it, and
// ErrorDialogShowing returns it.
bool dialogShowing = false;

// Report lines 1 to 4: what the error is and where it arose.
QStringList FirstLines(const TExceptionRecord &error)
{
    QStringList lines;
    lines << QStringLiteral("Exception class: %1").arg(error.className);
    if (error.hasMessage) {
        QString message = error.message;
        // Example: "Out of memory" becomes "Exception message: Out of memory.".
        if (!message.endsWith(QLatin1Char('.')))
            message += QLatin1Char('.');
        lines << QStringLiteral("Exception message: %1").arg(message);
    }
    // A thread description, when given, takes the place of the address line.
    if (!error.threadDescription.isEmpty())
        lines << QStringLiteral("Thread: %1").arg(error.threadDescription);
    else
        lines << QStringLiteral("Exception address: %1")
                     .arg(reinterpret_cast<quintptr>(error.address), 16, 16, QLatin1Char('0'));
    lines << SeparatorLine();
    return lines;
}

// Title, generation time, the formatted frames and a separator, in that order.
QStringList StackLines(const QString &title, const TStackTrace &trace)
{
    QStringList lines;
    lines << title;
    lines << QStringLiteral("Stack list, generated %1").arg(trace.generated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    lines << FormatStack(trace);
    lines << SeparatorLine();
    return lines;
}

}

TExceptionDialog::TExceptionDialog(const TExceptionRecord &error, QWidget *focus, QWidget *parent)
    : TVylDialog(parent), m_error(error)
{
    // Controls come first, because SetMessage and Append write into them.
    CreateControls();
    // 2. The thread and the control that had the focus.
    if (m_error.threadId == 0)
        m_error.threadId = CurrentThreadId();
    // Walks from the focused widget up to its window; each entry reads as class name and quoted
    // object name.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        m_activeControls << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
        if (w->isWindow())
            break;
    }
    // Captured only when constructed on the main thread; otherwise it stays empty and its step
    // adds nothing.
    if (QThread::currentThread() == qApp->thread())
        m_mainStack = CaptureStack();
    // 3. and 4.
    SetMessage(DisplayMessage(m_error.hasMessage ? m_error.message : QString(), m_error.className));
    Append(FirstLines(m_error));
}

TExceptionDialog::TExceptionDialog(const TCrashReport &crash, QWidget *parent)
    : TVylDialog(parent), m_isCrash(true), m_crash(crash)
{
    CreateControls();
    SetMessage(DisplayMessage(
        QStringLiteral("Quillora closed unexpectedly at %1 (%2). The report tells where; please send it, so that "
                       "the cause can be found. Unsaved typing is offered from its recovery copy.")
            .arg(crash.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), crash.headline),
        QString()));
    QStringList lines = crash.lines;
    lines << RecoveryCopyLine(crash.time) << SeparatorLine();
    Append(lines);
}

TExceptionDialog::~TExceptionDialog() = default;

void TExceptionDialog::CreateControls()
{
    setObjectName(QStringLiteral("ExceptionDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setMinimumWidth(200);

    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(IconSize, IconSize));
    m_icon->resize(IconSize, IconSize);

    m_textLabel = new QPlainTextEdit(this);
    m_textLabel->setObjectName(QStringLiteral("TextLabel"));
    m_textLabel->setReadOnly(true);
    m_textLabel->setFrameShape(QFrame::NoFrame);
    m_textLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The message area takes the window colour as its base, so it reads like a label.
    QPalette flat = m_textLabel->palette();
    flat.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_textLabel->setPalette(flat);

    m_okBtn = new QPushButton(this);
    m_okBtn->setObjectName(QStringLiteral("OkBtn"));
    m_okBtn->setDefault(true);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    m_sendBtn = new QPushButton(this);
    m_sendBtn->setObjectName(QStringLiteral("SendBtn"));
    connect(m_sendBtn, &QPushButton::clicked, this, &TExceptionDialog::SendBtnClick);
    m_detailsBtn = new QPushButton(this);
    m_detailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    m_detailsBtn->setEnabled(false);
    connect(m_detailsBtn, &QPushButton::clicked, this, &TExceptionDialog::DetailsBtnClick);

    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("BevelDetails"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);

    m_detailsMemo = new QPlainTextEdit(this);
    m_detailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    m_detailsMemo->setReadOnly(true);
    m_detailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_detailsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamilies({QStringLiteral("Courier New"), fixed.family()});
    fixed.setPixelSize(12);
    m_detailsMemo->setFont(fixed);

    // Ctrl+C anywhere in the dialog copies the report, also where a control has its own copy.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // 1. The full client height is remembered; the dialog opens with the details hidden.
    resize(FullWidth, FullHeight);
    m_fullClientHeight = FullHeight;
    Retranslate();
    PlaceControls();
    // On this first call m_hiddenHeight is 0, so it is measured from the bevel (105), and
    // m_fullClientHeight keeps 255.
    SetDetailsShown(false);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, FullHeight / 2));
}

void TExceptionDialog::Retranslate()
{
    setWindowTitle(QStringLiteral("%1 - application error").arg(AppInfo::ApplicationTitle()));
    m_textLabel->setToolTip(_("Use Ctrl+C to copy the report to the clipboard"));
    m_okBtn->setText(_("&OK"));
    m_sendBtn->setText(_("&Send"));
    m_sendBtn->setToolTip(_("Send bug report using default mail client"));
    m_detailsBtn->setToolTip(_("Show or hide additional information"));
    const QString details = _("&Details");
    // The marks follow the state: "<< " before the caption when shown, " >>" after it when hidden.
    m_detailsBtn->setText(m_detailsShown ? QStringLiteral("<< ") + details : details + QStringLiteral(" >>"));
}

void TExceptionDialog::SetBugReportAddressSource(std::function<QString()> source)
{
    AddressSource() = std::move(source);
}

void TExceptionDialog::SetShownHook(std::function<void(TExceptionDialog *)> hook)
{
    ShownHook() = std::move(hook);
}

void TExceptionDialog::SetMessage(const QString &text)
{
    // Kept for ReportText, so the mailed or copied report starts with the message.
    m_message = text;
    m_textLabel->setPlainText(text);
    UpdateMessageScrollBar();
}

void TExceptionDialog::PlaceControls()
{
    const int w = width();
    const int buttonX = w - Margin - ButtonWidth;
    const int textX = Margin + IconSize + IconGap;
    m_icon->move(textX - IconGap - IconSize, Margin);
    // Example at width 432: buttonX = 432 - 8 - 75 = 349 and textX = 8 + 32 + 15 = 55, so the
    // message is 286 wide and 105 - 16 = 89 high.
    m_textLabel->setGeometry(textX, Margin, std::max(20, buttonX - Margin - textX), BevelTop - 2 * Margin);
    m_okBtn->setGeometry(buttonX, Margin, ButtonWidth, ButtonHeight);
    m_sendBtn->setGeometry(buttonX, Margin + ButtonStep, ButtonWidth, ButtonHeight);
    m_detailsBtn->setGeometry(buttonX, Margin + 2 * ButtonStep, ButtonWidth, ButtonHeight);
    m_bevel->setGeometry(Margin, BevelTop, w - 2 * Margin, 2);
    m_detailsMemo->setGeometry(Margin, MemoTop, w - 2 * Margin, std::max(0, height() - MemoTop - 3));
    UpdateMessageScrollBar();
}

void TExceptionDialog::UpdateMessageScrollBar()
{
    // Returns early when the message area does not exist yet.
    if (!m_textLabel)
        return;
    // The message's lines as laid out at the area's width, against the lines that fit.
    QTextDocument *document = m_textLabel->document();
    document->setTextWidth(m_textLabel->viewport()->width());
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int lineHeight = QFontMetrics(m_textLabel->font()).boundingRect(QStringLiteral("Wg")).height();
    // Counts laid-out lines per block against the area's height. Example: 6 lines of 15 px need 90
    // px, more than 89, so the bar is shown.
    const bool fits = lines * lineHeight <= m_textLabel->height();
    m_textLabel->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TExceptionDialog::resizeEvent(QResizeEvent *event)
{
    TVylDialog::resizeEvent(event);
    PlaceControls();
}

// Hidden, the height is fixed at the bevel's top, so the dialog cannot be resized vertically.
// Shown, the height ranges from 100 px above that up to the screen's available height. Example:
// hidden height 105 gives a minimum of 205 and a resize to max(255, 205) = 255.
void TExceptionDialog::SetDetailsShown(bool shown)
{
    // The caption without its marks, then the marks of the new state.
    QString caption = m_detailsBtn->text();
    caption.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    caption = caption.trimmed();
    if (shown) {
        m_detailsBtn->setText(QStringLiteral("<< ") + caption);
        // Fallback height when the dialog has no screen.
        int screenHeight = 10000;
        if (const QScreen *screen = this->screen())
            screenHeight = screen->availableGeometry().height();
        setMinimumHeight(m_hiddenHeight + 100);
        setMaximumHeight(std::max(screenHeight, m_hiddenHeight + 100));
        resize(width(), std::max(m_fullClientHeight, m_hiddenHeight + 100));
        m_detailsMemo->setEnabled(true);
        m_detailsMemo->show();
    } else {
        m_detailsBtn->setText(caption + QStringLiteral(" >>"));
        // Remembers a height the user gave the expanded dialog, so showing the details again
        // restores it.
        if (m_detailsShown)
            m_fullClientHeight = height();
        if (m_hiddenHeight == 0)
            m_hiddenHeight = m_bevel->geometry().top();
        setMinimumHeight(m_hiddenHeight);
        setMaximumHeight(m_hiddenHeight);
        resize(width(), m_hiddenHeight);
        m_detailsMemo->setEnabled(false);
        m_detailsMemo->hide();
    }
    m_detailsShown = shown;
    PlaceControls();
}

void TExceptionDialog::DetailsBtnClick()
{
    SetDetailsShown(!m_detailsShown);
}

// The message, ending in CRLF, then a blank line, then the report lines joined by CRLF.
QString TExceptionDialog::ReportText() const
{
    QString text = m_message;
    if (!text.endsWith(QLatin1String("\r\n")))
        text += QLatin1String("\r\n");
    text += QLatin1String("\r\n");
    text += m_report.join(QLatin1String("\r\n"));
    return text;
}

void TExceptionDialog::CopyReport()
{
    QApplication::clipboard()->setText(ReportText());
    // The beep is the only sign that the copy happened.
    QApplication::beep();
}

void TExceptionDialog::SendBtnClick()
{
    // An unset source and a blank address both lead to the clipboard offer.
    const QString address = AddressSource() ? AddressSource()().trimmed() : QString();
    if (address.isEmpty()) {
        if (ShowMessage(_("No address for bug reports is set (BugReportAddress in the configuration file).\n"
                          "Copy the report to the clipboard instead?"),
                        QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Information,
                        this) == QMessageBox::Yes)
            CopyReport();
        return;
    }
    const TMailResult result = MailReport(address, QStringLiteral("Quillora bug report"), ReportText());
    // Opened needs nothing more; Copied puts the text on the clipboard and says where to paste it;
    // Failed shows the mail program's error.
    switch (result.kind) {
    case TMailResult::Opened:
        break;
    case TMailResult::Copied:
        QApplication::clipboard()->setText(ReportText());
        ShowMessage(_("The report is too long for a mail link. It was copied to the clipboard: paste it into a "
                      "new message to %1.")
                        .arg(address),
                    QString(), QMessageBox::Ok, QMessageBox::Information, this);
        break;
    case TMailResult::Failed:
        QMessageBox::critical(this, windowTitle(), _("The mail program could not be started: %1").arg(result.error));
        break;
    }
}

// Accepting ShortcutOverride keeps a child's own Ctrl+C shortcut from firing, so the key press
// reaches this filter. The copy happens only on KeyPress, so one press copies once; the keypad
// modifier is ignored.
bool TExceptionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_C && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            if (event->type() == QEvent::KeyPress)
                CopyReport();
            event->accept();
            return true;
        }
    }
    return TVylDialog::eventFilter(watched, event);
}

void TExceptionDialog::keyPressEvent(QKeyEvent *event)
{
    // Handles Ctrl+C pressed while the dialog itself has the focus.
    if (event->key() == Qt::Key_C && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        CopyReport();
        return;
    }
    TVylDialog::keyPressEvent(event);
}

void TExceptionDialog::Append(const QStringList &lines)
{
    // Both are kept in step: m_report is what gets copied and sent, and the memo is what is shown.
    m_report << lines;
    for (const QString &line : lines)
        m_detailsMemo->appendPlainText(line);
}

void TExceptionDialog::showEvent(QShowEvent *event)
{
    TVylDialog::showEvent(event);
    // m_started makes a later re-show skip the report build.
    if (m_started)
        return;
    m_started = true;
    // 5. Buttons wait for the report; the error sound; the rest after the first paint.
    m_sendBtn->setEnabled(false);
    m_okBtn->setEnabled(false);
    m_detailsBtn->setEnabled(false);
    QApplication::beep();
    QueueReportSteps();
    if (ShownHook())
        ShownHook()(this);
    // Posted with a zero timer, so the first step runs after the dialog's first paint.
    QTimer::singleShot(0, this, &TExceptionDialog::RunNextStep);
}

// Steps run in the order queued here, which is the order of the report. The first step sets a wait
// cursor and suspends memo updates; FinishReport undoes both.
void TExceptionDialog::QueueReportSteps()
{
    // 6. Lines 5 to 12, each step after the events that came meanwhile (a key, a paint).
    m_steps.push_back([this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_detailsMemo->setUpdatesEnabled(false);
        if (!m_isCrash)
            Append({QStringLiteral("Main thread ID = %1").arg(MainThreadId()),
                    QStringLiteral("Exception thread ID = %1").arg(m_error.threadId), SeparatorLine()});
    });
    if (!m_isCrash) {
        m_steps.push_back([this] {
            if (!m_error.stack.isEmpty())
                Append(StackLines(QStringLiteral("Exception stack"), m_error.stack));
        });
        m_steps.push_back([this] {
            if (!m_mainStack.isEmpty())
                Append(StackLines(QStringLiteral("Call stack for main thread"), m_mainStack));
        });
    }
    m_steps.push_back([this] {
        QStringList lines{QString()};
        lines << SystemSection(false) << SeparatorLine();
        Append(lines);
    });
    if (!m_isCrash) {
        m_steps.push_back([this] {
            QStringList lines;
            if (ModulesSection(lines, false))
                Append(lines << SeparatorLine());
        });
        m_steps.push_back([this] {
            QStringList lines;
            if (ProcessesSection(lines, false))
                Append(lines << SeparatorLine());
        });
        m_steps.push_back([this] {
            if (!m_activeControls.isEmpty())
                Append(QStringList{QStringLiteral("Active Controls hierarchy:")} << m_activeControls << SeparatorLine());
        });
    }
    m_steps.push_back([this] { Append(ProgramSection(CurrentProgramFacts(), false)); });
}

// Each step is scheduled as its own event, so keys and paints are handled in between. When more
// than one step remains, the dialog is repainted first to show progress.
void TExceptionDialog::RunNextStep()
{
    if (m_steps.empty()) {
        FinishReport();
        return;
    }
    if (m_steps.size() > 1 && !m_complete)
        repaint();
    // Moved out before popping, since pop_front destroys the stored function.
    const auto step = std::move(m_steps.front());
    m_steps.pop_front();
    bool failed = false;
    try {
        step();
    } catch (...) {
        // A part that cannot be built is left out; the dialog still becomes usable.
        failed = true;
    }
    // A step that throws drops every remaining step and finishes at once.
    if (failed) {
        m_steps.clear();
        FinishReport();
        return;
    }
    QTimer::singleShot(0, this, &TExceptionDialog::RunNextStep);
}

void TExceptionDialog::FinishReport()
{
    // m_complete makes this run once, even when a failed step and an empty queue both reach it.
    if (m_complete)
        return;
    QTextCursor start = m_detailsMemo->textCursor();
    // Moving the cursor to the start scrolls the memo back to its first line.
    start.movePosition(QTextCursor::Start);
    m_detailsMemo->setTextCursor(start);
    m_detailsMemo->ensureCursorVisible();
    m_sendBtn->setEnabled(true);
    m_detailsMemo->setUpdatesEnabled(true);
    m_okBtn->setEnabled(true);
    m_detailsBtn->setEnabled(true);
    m_okBtn->setFocus();
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_complete = true;
    emit ReportCompleted();
}

// ---- routing ------------------------------------------------------------------------------------

namespace Diagnostics {

namespace {

// Used when a report dialog is already open: a plain box with the same message, without details.
void ShowPlainError(const TExceptionRecord &error)
{
    QMessageBox::critical(QApplication::activeWindow(), AppInfo::ApplicationTitle(),
                          DisplayMessage(error.hasMessage ? error.message : QString(), error.className));
}

// A second terminate during this handler aborts at once. Without a current exception, or when
// DescribeException returns an empty record, a synthetic record with the current stack is built.
// The report goes to disk before any dialog is shown, in case showing it fails too.
void OnTerminate()
{
    static bool inside = false;
    if (inside)
        std::abort();
    inside = true;
    const std::exception_ptr current = std::current_exception();
    const bool onMainThread = qApp && QThread::currentThread() == qApp->thread();
    TExceptionRecord error;
    if (current)
        error = DescribeException(current, onMainThread ? QString() : QStringLiteral("worker thread"));
    if (error.isEmpty()) {
        error.className = QStringLiteral("std::terminate");
        error.message = QStringLiteral("The program called std::terminate");
        error.hasMessage = true;
        error.threadId = CurrentThreadId();
        error.stack = CaptureStack();
    }
    // First on disk, in case showing it fails too; then on screen when this is the window's thread.
    QStringList lines = FirstLines(error);
    if (!error.stack.isEmpty())
        lines << StackLines(QStringLiteral("Exception stack"), error.stack);
    const bool written = WriteCrashReport(error.className + QStringLiteral(": ") + error.message, lines);
    // After the user has seen the dialog, the file is removed; otherwise it stays for
    // OfferCrashReports at the next start.
    if (onMainThread && !dialogShowing) {
        dialogShowing = true;
        TExceptionDialog dialog(error, QApplication::focusWidget());
        dialog.exec();
        if (written)
            QFile::remove(CrashReportFileOfThisRun());
    }
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

std::terminate_handler previousTerminate = nullptr;

}

// The previous terminate handler is kept for RemoveErrorRouting. The worker sink posts each error
// to qApp's queue, so HandleException runs on the main thread.
void InstallErrorRouting()
{
    InstallCrashHandler();
    previousTerminate = std::set_terminate(OnTerminate);
    SetWorkerExceptionSink([](const TExceptionRecord &error) {
        QMetaObject::invokeMethod(qApp, [error] { HandleException(error); }, Qt::QueuedConnection);
    });
}

void RemoveErrorRouting()
{
    SetWorkerExceptionSink(nullptr);
    std::set_terminate(previousTerminate);
}

bool ErrorDialogShowing()
{
    return dialogShowing;
}

// An empty record is ignored. A call from another thread is re-posted to the main thread, and the
// scope guard clears dialogShowing even when exec throws.
void HandleException(const TExceptionRecord &error)
{
    // 1.
    if (error.isEmpty())
        return;
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(qApp, [error] { HandleException(error); }, Qt::QueuedConnection);
        return;
    }
    // 2. No nesting.
    if (dialogShowing) {
        ShowPlainError(error);
        return;
    }
    // 4.
    dialogShowing = true;
    const auto done = qScopeGuard([] { dialogShowing = false; });
    TExceptionDialog dialog(error, QApplication::focusWidget());
    dialog.exec();
}

// Shows each earlier report, oldest first, in its own modal dialog. The inner block clears
// dialogShowing before the file is removed, and the file goes however the dialog was closed.
void OfferCrashReports(QWidget *parent)
{
    for (const QString &file : PendingCrashReports()) {
        const TCrashReport report = ReadCrashReport(file);
        {
            dialogShowing = true;
            const auto done = qScopeGuard([] { dialogShowing = false; });
            TExceptionDialog dialog(report, parent);
            dialog.exec();
        }
        QFile::remove(file);
    }
}

}
