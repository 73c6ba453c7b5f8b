// Crash reports: a child process that dies of SIGSEGV (or of an exception that
// leaves a thread, through std::terminate) leaves a report beside the recovery
// copies, and the next start of the main window shows it before it offers the
// recovery copy.
#include "diagnostics/crashreport.h"
#include "diagnostics/exceptiondialog.h"
#include "editor/recoveryfile.h"
#include "mainformharness.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

[[gnu::noinline]] void CrashInsideQuillora()
{
    int *volatile nowhere = nullptr;
    *static_cast<volatile int *>(nowhere) = 42;
}

[[gnu::noinline]] void ThrowOutOfThread()
{
    throw std::logic_error("Nobody catches this");
}

// Runs this test program as a child that fails in the given way; returns the state folder.
QString RunFailingChild(const QString &how, QProcess::ExitStatus *status, QString state = QString())
{
    if (state.isEmpty())
        state = TestEnv::FreshFolder(QStringLiteral("state-") + how);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fail-child"), how});
    child.waitForFinished(60000);
    *status = child.exitStatus();
    return state;
}

}

class TstCrashReport : public QObject {
    Q_OBJECT
private slots:
    void childLeavesAReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("function");
        QTest::newRow("SIGSEGV") << "segv" << "SIGSEGV (Segmentation fault)" << "CrashInsideQuillora";
        QTest::newRow("exception leaving a thread") << "terminate" << "std::logic_error: Nobody catches this"
                                                    << "ThrowOutOfThread";
    }
    void childLeavesAReport()
    {
        QFETCH(QString, how);
        QFETCH(QString, headline);
        QFETCH(QString, function);
        QProcess::ExitStatus status = QProcess::NormalExit;
        const QString state = RunFailingChild(how, &status);
        QCOMPARE(status, QProcess::CrashExit);
        qputenv("XDG_STATE_HOME", state.toLocal8Bit());
        const QStringList reports = Diagnostics::PendingCrashReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].startsWith(state + QStringLiteral("/Quillora/crash-")));
        const Diagnostics::TCrashReport report = Diagnostics::ReadCrashReport(reports[0]);
        QCOMPARE(report.headline, headline);
        QVERIFY(qAbs(report.time.secsTo(QDateTime::currentDateTime())) < 120);
        const QString text = report.lines.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(function), qPrintable(text));
        qunsetenv("XDG_STATE_HOME");
    }

    void nextStartOffersTheReportBeforeTheRecoveryCopy()
    {
        // The text being typed when it crashed, kept as its recovery copy a moment before.
        const QString state = TestEnv::FreshFolder(QStringLiteral("state-offer"));
        qputenv("XDG_STATE_HOME", state.toLocal8Bit());
        const QString document = TestEnv::FreshFolder(QStringLiteral("texts")) + QStringLiteral("/letter.rtf");
        QVERIFY(TestEnv::WriteFile(document, "{\\rtf1 old}"));
        {
            QFile file(document);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
        }
        RecoveryRecord record;
        record.documentPath = document;
        record.savedAt = QDateTime::currentDateTimeUtc();
        record.pid = 999999;
        record.rtf = "{\\rtf1 typed before the crash}";
        QVERIFY(Recovery::Write(Recovery::FileFor(document), record));

        QProcess::ExitStatus status = QProcess::NormalExit;
        RunFailingChild(QStringLiteral("segv"), &status, state);
        QCOMPARE(status, QProcess::CrashExit);

        MainFormHarness harness;
        harness.answers << QMessageBox::No; // keep the recovery copy for later
        QString message, details;
        int messagesBeforeReport = -1;
        TExceptionDialog::SetShownHook([&](TExceptionDialog *dialog) {
            messagesBeforeReport = harness.messages.size();
            message = dialog->Message();
            connect(dialog, &TExceptionDialog::ReportCompleted, dialog, [&details, dialog] {
                details = dialog->ReportText();
                dialog->OkBtn()->click();
            });
        });
        harness.Show();
        TExceptionDialog::SetShownHook(nullptr);
        QCOMPARE(messagesBeforeReport, 0);
        QVERIFY2(message.startsWith(QLatin1String("Quillora closed unexpectedly")), qPrintable(message));
        QVERIFY(details.contains(QLatin1String("CrashInsideQuillora")));
        QVERIFY(details.contains(QLatin1String("Newest recovery copy of the text: written")));
        QVERIFY(details.contains(QLatin1String("System info")));
        // Then the recovery question; the report is gone, so the start after shows nothing.
        QVERIFY(!harness.messages.isEmpty());
        QVERIFY(harness.messages.constLast().text.contains(QLatin1String("letter.rtf")));
        QVERIFY(Diagnostics::PendingCrashReports().isEmpty());
        harness.window.reset();
        qunsetenv("XDG_STATE_HOME");
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--fail-child") == 0) {
        // The child: installs what the program installs at start, then fails.
        QApplication app(argc, argv);
        if (std::strcmp(argv[2], "segv") == 0) {
            Diagnostics::InstallCrashHandler();
            CrashInsideQuillora();
        } else {
            // The program's own routing: the terminate handler writes the report, then aborts.
            Diagnostics::InstallErrorRouting();
            std::thread([] { ThrowOutOfThread(); }).join();
        }
        return 0;
    }
    TestEnv::Prepare();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstCrashReport tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_crashreport.moc"
