// The error report dialog: errors from a slot, a worker thread and a nested
// event loop reach it with the thrower's function in the stack; the message,
// caption and height rules; Ctrl+C while the report is still being built; no
// nesting; Send through the mail program.
#include "diagnostics/exceptiondialog.h"
#include "diagnostics/mailreport.h"
#include "diagnostics/quilloraapplication.h"
#include "diagnostics/systemreport.h"
#include "diagnostics/workerguard.h"
#include "common/messagebox.h"
#include "testenv.h"

#include <QClipboard>
#include <QEventLoop>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <thread>

namespace {

// Named throwers, kept out of line so that each is a frame of its own.
[[gnu::noinline]] void ThrowFromSlot()
{
    // Thrown from a timer slot; the report must list this frame first under Exception stack.
    throw std::runtime_error("The slot failed");
}

[[gnu::noinline]] void ThrowFromWorker()
{
    // The message already ends in a point, so it is shown unchanged.
    throw std::out_of_range("Worker index out of range.");
}

[[gnu::noinline]] void ThrowInNestedLoop()
{
    // The embedded line feed exercises the CR LF conversion of the shown message.
    throw std::logic_error("Nested loop failed\nsecond line");
}

// Not derived from std::exception, so a throw of it carries a class name but no message.
struct NotAnException {
    int code = 7;
};

}

// Each test raises an error somewhere, lets the shown hook handle the resulting dialog, and then
// checks what the hook stored in m_seen.
class TstExceptionDialog : public QObject {
    Q_OBJECT

    // What the dialog of one error showed, taken when its report is complete.
    struct Seen {
        QString message;
        QString report;
        // Clipboard text after Ctrl+C, taken right when the dialog shows, before its report is
        // complete.
        QString copiedEarly;
        // Starts true, so the disabled-button check passes only if the hook really saw the button
        // disabled.
        bool detailsEnabledEarly = true;
    };
    Seen m_seen;
    // Number of dialogs shown, used to prove that a second error did not open another one.
    int m_dialogs = 0;
    // Runs inside the completion handler before OK is clicked, so a test can act while the
    // finished dialog is still open.
    std::function<void(TExceptionDialog *)> m_whileShown;

    // Every dialog is watched: Ctrl+C as soon as it shows, then closed once complete.
    void Watch()
    {
        // Clears the previous error's findings, because the QTRY loops wait for m_seen.report to
        // become non-empty.
        m_seen = Seen();
        TExceptionDialog::SetShownHook([this](TExceptionDialog *dialog) {
            ++m_dialogs;
            m_seen.detailsEnabledEarly = dialog->DetailsBtn()->isEnabled();
            // Copies while the report is still being built; ctrlCBeforeTheReportIsComplete
            // compares this with the finished report.
            QTest::keyClick(dialog->DetailsMemo(), Qt::Key_C, Qt::ControlModifier);
            m_seen.copiedEarly = QApplication::clipboard()->text();
            // Using the dialog as context ties the connection's lifetime to the dialog.
            connect(dialog, &TExceptionDialog::ReportCompleted, dialog, [this, dialog] {
                m_seen.message = dialog->Message();
                m_seen.report = dialog->ReportText();
                if (m_whileShown)
                    m_whileShown(dialog);
                // OK closes the dialog, so the code that raised the error can go on.
                dialog->OkBtn()->click();
            });
        });
    }

private slots:
    void init()
    {
        m_dialogs = 0;
        m_whileShown = nullptr;
        Watch();
    }
    void cleanup()
    {
        // These hooks are static, so clearing them after each test keeps later dialogs from being
        // intercepted or given an address.
        TExceptionDialog::SetShownHook(nullptr);
        TExceptionDialog::SetBugReportAddressSource(nullptr);
        // An empty answerer restores the normal message boxes.
        SetMessageAnswerer({});
    }

    void exceptionFromSlot()
    {
        // Throws from a slot run by the event loop. The test then waits separately for the dialog
        // and for its report, which completes after the dialog shows.
        QTimer::singleShot(0, this, [] { ThrowFromSlot(); });
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs, 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        QCOMPARE(m_seen.message, QStringLiteral("The slot failed."));
        QVERIFY(m_seen.report.contains(QLatin1String("Exception class: std::runtime_error\r\n")));
        QVERIFY(m_seen.report.contains(QLatin1String("Exception message: The slot failed.\r\n")));
        QVERIFY(m_seen.report.contains(QLatin1String("Exception address: ")));
        const int stack = m_seen.report.indexOf(QLatin1String("Exception stack"));
        QVERIFY(stack > 0);
        // The thrower's own frame, not the catcher's, comes first.
        const QString firstFrame = m_seen.report.mid(stack).section(QLatin1String("\r\n"), 2, 2);
        QVERIFY2(firstFrame.contains(QLatin1String("ThrowFromSlot")), qPrintable(firstFrame));
        QVERIFY(m_seen.report.contains(QLatin1String("Call stack for main thread")));
        QVERIFY(m_seen.report.contains(QStringLiteral("Main thread ID = %1").arg(Diagnostics::MainThreadId())));
        // Every section heading must appear in the full report.
        for (const char *section : {"System info", "Loaded Modules info", "Running Processes info", "Quillora basic info",
                                    "Quillora project info", "External modules"})
            QVERIFY2(m_seen.report.contains(QLatin1String(section)), section);
    }

    void exceptionFromWorkerThread()
    {
        // Routing is installed for this test only and removed once the dialog is done, since here
        // the error comes from a std::thread.
        Diagnostics::InstallErrorRouting();
        long workerId = 0;
        std::thread worker([&workerId] {
            // Taken inside the worker so it can be matched with the report's Exception thread ID
            // line.
            workerId = Diagnostics::CurrentThreadId();
            // The name given to RunGuarded appears as the report's Thread line.
            Diagnostics::RunGuarded(QStringLiteral("Page decoder"), [] { ThrowFromWorker(); });
        });
        // Joined first; the dialog appears later on the main thread, which the QTRY macros keep
        // processing.
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs, 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        Diagnostics::RemoveErrorRouting();
        QCOMPARE(m_seen.message, QStringLiteral("Worker index out of range."));
        QVERIFY(m_seen.report.contains(QLatin1String("Exception class: std::out_of_range\r\n")));
        QVERIFY(m_seen.report.contains(QLatin1String("Thread: Page decoder\r\n")));
        // An error from a worker carries no address line.
        QVERIFY(!m_seen.report.contains(QLatin1String("Exception address: ")));
        QVERIFY(m_seen.report.contains(QStringLiteral("Exception thread ID = %1\r\n").arg(workerId)));
        const QString stack = m_seen.report.mid(m_seen.report.indexOf(QLatin1String("Exception stack")));
        QVERIFY(stack.section(QLatin1String("\r\n"), 2, 2).contains(QLatin1String("ThrowFromWorker")));
    }

    void exceptionInNestedEventLoop()
    {
        bool loopEnded = false;
        QTimer::singleShot(0, this, [&loopEnded] {
            QEventLoop loop;
            // The error is raised inside the nested loop, not the outer one.
            QTimer::singleShot(0, &loop, [] { ThrowInNestedLoop(); });
            // The loop goes on after the error: it ends when the dialog is gone.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
            // Set only when exec returns, which proves the nested loop survived the error.
            loopEnded = true;
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs, 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(loopEnded, 60000);
        // A line feed inside the message becomes CR LF; the final point is added.
        QCOMPARE(m_seen.message, QStringLiteral("Nested loop failed\r\nsecond line."));
        QVERIFY(m_seen.report.contains(QLatin1String("ThrowInNestedLoop")));
    }

    void otherThrownTypes()
    {
        // A thrown value of a type that has no message.
        QTimer::singleShot(0, this, [] { throw NotAnException(); });
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs, 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        // No message: the class name stands in the message area; no message line in the report.
        QVERIFY2(m_seen.message.endsWith(QLatin1String("NotAnException.")), qPrintable(m_seen.message));
        QVERIFY(!m_seen.report.contains(QLatin1String("Exception message:")));
    }

    void displayMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("final point added") << "Disk full" << "Disk full.";
        QTest::newRow("final point kept") << "Disk full." << "Disk full.";
        // Each bare line feed becomes CR LF; the text already ends in a point.
        QTest::newRow("bare line feeds") << "one\ntwo\nthree." << "one\r\ntwo\r\nthree.";
        QTest::newRow("CR LF kept") << "one\r\ntwo" << "one\r\ntwo.";
        // A CR on its own is also turned into CR LF.
        QTest::newRow("lone CR") << "one\rtwo" << "one\r\ntwo.";
        // An empty message is replaced by the class name, std::bad_alloc here, with the point
        // added.
        QTest::newRow("no message") << "" << "std::bad_alloc.";
    }
    void displayMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Diagnostics::DisplayMessage(message, QStringLiteral("std::bad_alloc")), shown);
    }

    void ctrlCBeforeTheReportIsComplete()
    {
        QTimer::singleShot(0, this, [] { ThrowFromSlot(); });
        // Waits for the full report; what was seen right at showing was stored earlier by the
        // hook.
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        // Right after showing: lines 1 to 4 only, and the details button still disabled.
        QVERIFY(!m_seen.detailsEnabledEarly);
        // The early copy already holds the message, a blank line and the class line, all separated
        // by CR LF.
        QVERIFY(m_seen.copiedEarly.startsWith(QLatin1String("The slot failed.\r\n\r\nException class: std::runtime_error")));
        // System info appears only in the full report, so its absence shows the copy was taken
        // before completion.
        QVERIFY(!m_seen.copiedEarly.contains(QLatin1String("System info")));
        QVERIFY(m_seen.report.contains(QLatin1String("System info")));
    }

    void detailsCaptionsAndHeights()
    {
        TExceptionRecord error;
        error.className = QStringLiteral("std::runtime_error");
        error.message = QStringLiteral("x");
        error.hasMessage = true;
        TExceptionDialog dialog(error, nullptr);
        // The spy is attached before show, so a completion that arrives quickly is not missed.
        QSignalSpy completed(&dialog, &TExceptionDialog::ReportCompleted);
        dialog.show();
        QVERIFY(completed.wait(60000));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quillora %1 - application error").arg(QStringLiteral(QUILLORA_VERSION)));
        QCOMPARE(dialog.DetailsBtn()->text(), QStringLiteral("&Details >>"));
        // Hidden: the client ends at the line under the buttons and cannot be resized vertically.
        const int hidden = dialog.height();
        // Minimum and maximum both equal the hidden height, so the dialog cannot be resized
        // vertically.
        QCOMPARE(hidden, dialog.BevelDetails()->geometry().top());
        QCOMPARE(dialog.minimumHeight(), hidden);
        QCOMPARE(dialog.maximumHeight(), hidden);
        QVERIFY(!dialog.DetailsMemo()->isEnabled());

        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.DetailsBtn()->text(), QStringLiteral("<< &Details"));
        const int shown = dialog.height();
        // 255 pixels, with the 96 DPI attribute set in main.
        QCOMPARE(shown, 255);
        QCOMPARE(dialog.minimumHeight(), hidden + 100);
        // bottom() is the last pixel row, so adding 1 gives the memo's lower edge, 3 pixels above
        // the client's.
        QCOMPARE(dialog.DetailsMemo()->geometry().bottom() + 1, shown - 3);
        QVERIFY(dialog.DetailsMemo()->isEnabled());
        // The user makes it taller; hiding remembers that height, showing brings it back.
        dialog.resize(dialog.width(), 400);
        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.height(), hidden);
        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.height(), 400);
        // A hide followed by a show still brings back the remembered 400.
        dialog.DetailsBtn()->click();
        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.height(), 400);
        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.height(), hidden);

        // A translated caption keeps the translation between the marks.
        dialog.DetailsBtn()->setText(QStringLiteral("&Einzelheiten >>"));
        // Only the mark moves: >> at the end becomes << at the front, and the word in between
        // stays as it was.
        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.DetailsBtn()->text(), QStringLiteral("<< &Einzelheiten"));
        dialog.DetailsBtn()->click();
        QCOMPARE(dialog.DetailsBtn()->text(), QStringLiteral("&Einzelheiten >>"));
    }

    void messageScrollBarOnlyWhenNeeded()
    {
        TExceptionRecord error;
        error.className = QStringLiteral("E");
        error.hasMessage = true;
        error.message = QStringLiteral("short");
        TExceptionDialog small(error, nullptr);
        small.show();
        // A short message fits, so its scroll bar is off; forty lines need a scroll bar that is
        // always shown.
        QCOMPARE(small.TextLabel()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        error.message = QStringLiteral("line\n").repeated(40);
        TExceptionDialog tall(error, nullptr);
        tall.show();
        QCOMPARE(tall.TextLabel()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void secondErrorWhileShowingGoesToAPlainBox()
    {
        QString plainText;
        // Runs while the first dialog is open and complete. The timer is queued before the second
        // error because the plain box is modal, and the handling call returns only after the box
        // closes.
        m_whileShown = [this, &plainText](TExceptionDialog *) {
            QTimer::singleShot(0, this, [&plainText] {
                // Accepts whichever QMessageBox is the active modal widget and keeps its text.
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    plainText = box->text();
                    box->accept();
                }
            });
            // A second error raised while a dialog shows goes to a plain box, so m_dialogs stays
            // at 1.
            ThrowFromWorkerCaught();
        };
        QTimer::singleShot(0, this, [] { ThrowFromSlot(); });
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(plainText, QStringLiteral("Worker index out of range."));
    }

    void sendWithoutAddressOffersCopy()
    {
        QList<ShownMessage> asked;
        // Every message question is recorded and answered Yes instead of being shown.
        SetMessageAnswerer([&asked](const ShownMessage &m) {
            asked << m;
            return QMessageBox::Yes;
        });
        // cleanup cleared the address source, so Send has no address to mail to.
        m_whileShown = [](TExceptionDialog *dialog) { dialog->SendBtn()->click(); };
        // The hook's early Ctrl+C leaves only the partial report here, so an exact match with the
        // full report shows that Send copied it.
        QApplication::clipboard()->clear();
        QTimer::singleShot(0, this, [] { ThrowFromSlot(); });
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        QCOMPARE(asked.size(), 1);
        // The single question names the BugReportAddress setting, and the Yes answer leads to the
        // copy.
        QVERIFY(asked[0].text.contains(QLatin1String("BugReportAddress")));
        QCOMPARE(QApplication::clipboard()->text(), m_seen.report);
    }

    void sendAttachesTheLongReport()
    {
        const QString record = FakeMailProgram();
        TExceptionDialog::SetBugReportAddressSource([] { return QStringLiteral("bugs@example.org"); });
        m_whileShown = [](TExceptionDialog *dialog) { dialog->SendBtn()->click(); };
        QTimer::singleShot(0, this, [] { ThrowFromSlot(); });
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.report.isEmpty(), 60000);
        const QStringList arguments = RecordedArguments(record);
        // PATH is restored right after the arguments have been read.
        qputenv("PATH", m_path);
        // The report is longer than MaxLinkBody, so it is sent as an attachment rather than in the
        // body.
        QVERIFY(m_seen.report.size() > Diagnostics::MaxLinkBody);
        QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--subject")) + 1), QStringLiteral("Quillora bug report"));
        // The recipient is the last argument.
        QCOMPARE(arguments.constLast(), QStringLiteral("bugs@example.org"));
        const QString attached = arguments.value(arguments.indexOf(QStringLiteral("--attach")) + 1);
        QVERIFY(!attached.isEmpty());
        // The attached file holds exactly the report text.
        QCOMPARE(QString::fromUtf8(TestEnv::ReadFile(attached)), m_seen.report);
    }

    void sendPutsAShortReportInTheBody()
    {
        const QString record = FakeMailProgram();
        // An address a shell would take apart reaches the mail program as one argument.
        const QString address = QStringLiteral("bugs@example.org; rm -rf ~");
        const QString body = QStringLiteral("Disk full.\r\n\r\nException class: std::runtime_error");
        // Called directly with a body within the limit, which goes with --body and no attachment.
        const Diagnostics::TMailResult result =
            Diagnostics::MailReport(address, QStringLiteral("Quillora bug report"), body);
        const QStringList arguments = RecordedArguments(record);
        qputenv("PATH", m_path);
        QCOMPARE(result.kind, Diagnostics::TMailResult::Opened);
        // The whole list must match, so the address with spaces and shell characters reaches the
        // program as a single argument.
        QCOMPARE(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Quillora bug report"),
                                         QStringLiteral("--body"), body, address}));
    }

    void programSectionWithoutImage()
    {
        // Default facts have no image file and no image view.
        Diagnostics::TProgramFacts facts;
        facts.configurationFile = QStringLiteral("/home/u/.config/Quillora/Quillora.ini");
        const QStringList lines = Diagnostics::ProgramSection(facts, false);
        // The image line is always present, empty when no image is open, while the size line is
        // left out.
        QVERIFY(lines.contains(QStringLiteral("Image file: ")));
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("Image width x height")));
        QVERIFY(lines.contains(QStringLiteral("Quillora.ini path: /home/u/.config/Quillora/Quillora.ini")));
        // The fourth line is the version line.
        QCOMPARE(lines.value(3), QStringLiteral("Quillora version %1.0").arg(QStringLiteral(QUILLORA_VERSION)));
        facts.imageFile = QStringLiteral("/scans/book.tif");
        facts.imagePage = 2;
        facts.imagePageCount = 5;
        facts.hasImageView = true;
        facts.imageSize = QSize(2480, 3508);
        const QStringList withImage = Diagnostics::ProgramSection(facts, false);
        // The page and the page count follow the file name in brackets.
        QVERIFY(withImage.contains(QStringLiteral("Image file: /scans/book.tif [2/5]")));
        QVERIFY(withImage.contains(QStringLiteral("Image width x height: 2480x3508")));
    }

private:
    // A stand-in for xdg-email that writes down its arguments; PATH leads to it.
    QString FakeMailProgram()
    {
        // The script writes each argument followed by a --next-- line into a .part file and
        // renames it when done, so the record only ever appears complete.
        const QString bin = TestEnv::FreshFolder(QStringLiteral("bin"));
        const QString record = bin + QStringLiteral("/arguments.txt");
        TestEnv::WriteFile(bin + QStringLiteral("/xdg-email"),
                           QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--next--\\n' \"$a\"; done > '%1.part'\n"
                                          "mv '%1.part' '%1'\n")
                               .arg(record)
                               .toUtf8());
        // Only the owner may run it; without the execute bit the mail program could not start.
        QFile::setPermissions(bin + QStringLiteral("/xdg-email"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Placed before the saved PATH, so this script is found ahead of any other program with
        // the same name.
        qputenv("PATH", bin.toLocal8Bit() + ':' + m_path);
        return record;
    }
    QStringList RecordedArguments(const QString &record)
    {
        // Waits up to 10 seconds with the event loop running; if no record appears, the result is
        // an empty list.
        if (!QTest::qWaitFor([&record] { return QFile::exists(record); }, 10000))
            return {};
        QStringList arguments = QString::fromUtf8(TestEnv::ReadFile(record)).split(QStringLiteral("\n--next--\n"));
        // The text ends with a separator, which leaves an empty last piece that is removed.
        arguments.removeLast();
        return arguments;
    }
    // Taken when the test object is built, before any test changes PATH, and used afterwards to
    // restore it.
    QByteArray m_path = qgetenv("PATH");

    // A second error raised while the first one's dialog shows.
    static void ThrowFromWorkerCaught()
    {
        try {
            ThrowFromWorker();
        } catch (...) {
            // Sends the second error through the same handler as uncaught ones while the first
            // dialog is still showing.
            Diagnostics::HandleException(Diagnostics::DescribeException(std::current_exception()));
        }
    }
    using TExceptionRecord = Diagnostics::TExceptionRecord;
};

int main(int argc, char **argv)
{
    // Prepared before the application object exists.
    TestEnv::Prepare();
    // The program's own application class, under which errors thrown in slots are expected to
    // reach the dialog.
    TQuilloraApplication app(argc, argv);
    // A fixed 96 DPI keeps pixel heights such as 255 the same on every display.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstExceptionDialog tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_exceptiondialog.moc"
