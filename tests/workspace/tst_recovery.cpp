// Crash recovery and the end of the program on a termination signal: the
// recovery copy's format, the copy written while typing and removed after a
// save, the offer at the next start, and the real program ended by SIGTERM
// during a start-up message and killed with SIGKILL after typing.
#include "editor/recoveryfile.h"
#include "editor/richedit.h"
#include "editor/textlock.h"
#include "editor/rtfreader.h"
#include "mainformharness.h"
#include "common/filedialogs.h"
#include "workspace/recoverykeeper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <utime.h>

namespace {

QString ProgramPath()
{
    return qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/quillora");
}

QString PlainText(const QByteArray &rtf)
{
    QTextDocument document;
    RtfReader().read(rtf, &document);
    return document.toPlainText();
}

QStringList RecoveryFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.qrec")}, QDir::Files);
}

// Sets a file's time (the document older than its recovery copy).
void SetFileTime(const QString &path, const QDateTime &time)
{
    struct utimbuf times {};
    times.actime = times.modtime = time.toSecsSinceEpoch();
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// The window's last text: page.rtf holding "Start", in the harness's folder.
QString StartWithText(MainFormHarness &h)
{
    const QString text = h.folder + QStringLiteral("/page.rtf");
    TestEnv::WriteFile(text, "{\\rtf1\\ansi Start}");
    TestEnv::WriteFile(h.iniPath, QStringLiteral("[TMainForm]\nLastEditFile=%1\n").arg(text).toUtf8());
    return text;
}

// The environment of a child run of the program: its own home, configuration and state.
QProcessEnvironment ChildEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillora.messages.debug=true"));
    env.insert(QStringLiteral("QUILLORA_SOFFICE"), QStringLiteral("none"));
    return env;
}

// An X server of its own for the real program (xdotool types into it).
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(30000))
            number += m_server.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    QString Name() const { return m_display; }

    // Runs xdotool on this display; its standard output.
    QString Tool(const QStringList &arguments, int timeoutMs = 60000) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(timeoutMs);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }
    // The first window whose title contains name, waited for.
    QString Window(const QString &name) const
    {
        return Tool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), name})
            .section(QLatin1Char('\n'), 0, 0);
    }

private:
    QProcess m_server;
    QString m_display;
};

}

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void recordRoundTrip()
    {
        RecoveryRecord record;
        record.documentPath = QStringLiteral("/home/ann/Briefe 1900/brief %1 ü.rtf");
        record.savedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
        record.pid = 4242;
        record.basis.size = 1234;
        record.basis.modified = QDateTime(QDate(2026, 3, 1), QTime(1, 2, 3, 4), Qt::UTC);
        record.basis.sha256 = QByteArray(64, 'a');
        record.rtf = "{\\rtf1\\ansi Dear\\par sir}";
        const std::optional<RecoveryRecord> back = Recovery::Decode(Recovery::Encode(record));
        QVERIFY(back);
        QCOMPARE(back->documentPath, record.documentPath);
        QCOMPARE(back->savedAt, record.savedAt);
        QCOMPARE(back->pid, 4242);
        QCOMPARE(back->rtf, record.rtf);
        QCOMPARE(back->basis.size, 1234);
        QCOMPARE(back->basis.modified, record.basis.modified);
        QCOMPARE(back->basis.sha256, record.basis.sha256);
        QVERIFY(back->basis.SameContent(record.basis));

        record.documentPath.clear();
        QVERIFY(Recovery::Decode(Recovery::Encode(record)));
        QVERIFY(Recovery::Decode(Recovery::Encode(record))->documentPath.isEmpty());
    }

    void recordRefusesWhatItDidNotWrite_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("rtf") << QByteArray("{\\rtf1 text}");
        QTest::newRow("no end of header") << QByteArray("Quillora recovery 1\ndocument=\nsaved=2026-01-01T00:00:00.000Z\n");
        QTest::newRow("no time") << QByteArray("Quillora recovery 1\ndocument=/a.rtf\n\n{\\rtf1 x}");
        QTest::newRow("bad time") << QByteArray("Quillora recovery 1\ndocument=/a.rtf\nsaved=yesterday\n\n{\\rtf1 x}");
        QTest::newRow("relative document")
            << QByteArray("Quillora recovery 1\ndocument=a.rtf\nsaved=2026-01-01T00:00:00.000Z\n\n{\\rtf1 x}");
        QTest::newRow("other version") << QByteArray("Quillora recovery 9\ndocument=\nsaved=2026-01-01T00:00:00.000Z\n\n");
        RecoveryRecord record;
        record.documentPath = QStringLiteral("/a.rtf");
        record.savedAt = QDateTime::currentDateTimeUtc();
        record.rtf = "{\\rtf1\\ansi Many words typed}";
        const QByteArray good = Recovery::Encode(record);
        QByteArray changed = good;
        changed[changed.size() - 3] = 'X';
        QTest::newRow("text changed") << changed;
        QTest::newRow("text cut off") << good.left(good.size() - 5);
        QTest::newRow("text gone") << good.left(good.indexOf("\n\n") + 2);
    }

    void recordRefusesWhatItDidNotWrite()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        bool damaged = false;
        QVERIFY(!Recovery::Decode(bytes, &error, &damaged));
        QVERIFY(!error.isEmpty());
        // Only a later format of the file is not called damaged.
        QCOMPARE(damaged, QByteArray(QTest::currentDataTag()) != "other version");
    }

    // The copy follows the typing, and goes with a save.
    void copyWhileTypingGoesWithTheSave()
    {
        MainFormHarness h;
        const QString text = StartWithText(h);
        TMainForm &w = h.Show();
        RecoveryKeeper &keeper = w.Recovery();
        const QString copy = keeper.CurrentFile();
        QVERIFY(copy.startsWith(Recovery::Folder() + QLatin1Char('/')));
        QSignalSpy written(&keeper, &RecoveryKeeper::Written);
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.Editor(), QStringLiteral(" and more"));
        QVERIFY(written.wait(RecoveryKeeper::PauseMs + 20000));
        QCOMPARE(written.last().at(0).toString(), copy);
        std::optional<RecoveryRecord> record = Recovery::Read(copy);
        QVERIFY(record);
        QCOMPARE(record->documentPath, text);
        QCOMPARE(PlainText(record->rtf), QStringLiteral("Start and more"));
        // Only the owner may read the copies.
        QCOMPARE(QFileInfo(Recovery::Folder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        QVERIFY(w.Texts().SaveText());
        keeper.WaitForWriter();
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(h.Close());
    }

    // A copy newer than its document is offered at start: restore, discard or keep.
    void offeredAtStart_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("restore") << int(QMessageBox::Yes);
        QTest::newRow("discard") << int(QMessageBox::Discard);
        QTest::newRow("keep for later") << int(QMessageBox::No);
    }

    void offeredAtStart()
    {
        QFETCH(int, answer);
        MainFormHarness h;
        const QString text = h.folder + QStringLiteral("/letter.rtf");
        TestEnv::WriteFile(text, "{\\rtf1\\ansi Saved words}");
        SetFileTime(text, QDateTime::currentDateTimeUtc().addSecs(-600));
        RecoveryRecord record;
        record.documentPath = text;
        record.savedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        record.rtf = "{\\rtf1\\ansi Saved words and unsaved ones}";
        const QString copy = Recovery::FileFor(text);
        QVERIFY(Recovery::Write(copy, record));
        h.answers << QMessageBox::StandardButton(answer);
        TMainForm &w = h.Show();
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Recover unsaved changes"));
        QVERIFY2(h.messages[0].text.startsWith(QStringLiteral("Recover unsaved changes to %1 from ").arg(text)),
                 qPrintable(h.messages[0].text));
        QCOMPARE(h.messages[0].buttons, QMessageBox::Yes | QMessageBox::Discard | QMessageBox::No);
        w.Recovery().WaitForWriter();
        if (answer == QMessageBox::Yes) {
            QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Saved words and unsaved ones"));
            QVERIFY(w.Editor()->document()->isModified());
            QVERIFY(!w.Texts().IsNew());
            QCOMPARE(w.Texts().FileName(), text);
            // The copy stays until the text is saved.
            QVERIFY(QFileInfo::exists(copy));
            QVERIFY(w.Texts().SaveText());
            QCOMPARE(PlainText(TestEnv::ReadFile(text)), QStringLiteral("Saved words and unsaved ones"));
            w.Recovery().WaitForWriter();
            QVERIFY(!QFileInfo::exists(copy));
        } else {
            QVERIFY(w.Texts().IsNew());
            QCOMPARE(QFileInfo::exists(copy), answer == QMessageBox::No);
        }
        QVERIFY(h.Close());
        QFile::remove(copy);
    }

    // A copy is never deleted unasked: a document whose time (or text) changed after
    // the copy still gets the question, which says when the document changed. Only a
    // document holding exactly the copy's text makes the copy go quietly.
    void aCopyIsNeverDeletedUnasked_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saysChanged");
        QTest::newRow("only the document's time moved on") << QStringLiteral("touched") << true << false;
        QTest::newRow("document changed since") << QStringLiteral("changed") << true << true;
        QTest::newRow("copy without a version, document newer") << QStringLiteral("old format") << true << true;
        QTest::newRow("document holds the copy's text") << QStringLiteral("saved") << false << false;
    }

    void aCopyIsNeverDeletedUnasked()
    {
        QFETCH(QString, situation);
        QFETCH(bool, asked);
        QFETCH(bool, saysChanged);
        MainFormHarness h;
        const QString text = h.folder + QStringLiteral("/letter.rtf");
        const QByteArray original = "{\\rtf1\\ansi Saved words}";
        TestEnv::WriteFile(text, original);
        SetFileTime(text, QDateTime::currentDateTimeUtc().addSecs(-3600));
        RecoveryRecord record;
        record.documentPath = text;
        record.savedAt = QDateTime::currentDateTimeUtc().addSecs(-600);
        record.pid = 999999;
        record.rtf = "{\\rtf1\\ansi Saved words and typed ones}";
        if (situation != QLatin1String("old format"))
            record.basis = Recovery::VersionOf(text);
        QVERIFY(record.basis.Known() == (situation != QLatin1String("old format")));
        const QString copy = Recovery::Folder() + QStringLiteral("/earlier-run.qrec");
        QVERIFY(Recovery::Write(copy, record));
        // What happened to the document after the copy (a clock ahead, a sync tool, another program).
        if (situation == QLatin1String("changed"))
            TestEnv::WriteFile(text, "{\\rtf1\\ansi Other words}");
        else if (situation == QLatin1String("saved"))
            TestEnv::WriteFile(text, record.rtf);
        SetFileTime(text, QDateTime::currentDateTimeUtc().addSecs(-60));

        h.answers << QMessageBox::No;
        h.Show();
        QCOMPARE(h.messages.size(), asked ? 1 : 0);
        QCOMPARE(QFileInfo::exists(copy), asked);
        if (asked) {
            QVERIFY2(h.messages[0].text.startsWith(QStringLiteral("Recover unsaved changes to %1 from ").arg(text)),
                     qPrintable(h.messages[0].text));
            QCOMPARE(h.messages[0].text.contains(QStringLiteral("was changed after")), saysChanged);
        }
        QVERIFY(h.Close());
        QFile::remove(copy);
    }

    // A copy whose text fails its check is never restored over the document: the
    // user is told, the file goes aside for inspection, the document stays as it was.
    void damagedCopyIsKeptAside()
    {
        MainFormHarness h;
        const QString text = StartWithText(h);
        RecoveryRecord record;
        record.documentPath = text;
        record.savedAt = QDateTime::currentDateTimeUtc();
        record.pid = 999999;
        record.rtf = "{\\rtf1\\ansi Start and typed words}";
        const QString copy = Recovery::Folder() + QStringLiteral("/broken.qrec");
        QByteArray bytes = Recovery::Encode(record);
        bytes.chop(12); // cut off, as a full disk or a bad sector leaves it
        QVERIFY(TestEnv::WriteFile(copy, bytes));
        h.answers << QMessageBox::Ok;
        TMainForm &w = h.Show();
        QCOMPARE(h.messages.size(), 1);
        QVERIFY2(h.messages[0].text.contains(QStringLiteral("damaged")), qPrintable(h.messages[0].text));
        QVERIFY(h.messages[0].text.contains(copy + QStringLiteral(".damaged")));
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(TestEnv::ReadFile(copy + QStringLiteral(".damaged")), bytes);
        // The document is the editor's text, unmodified; a save leaves it as it was.
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Start"));
        QVERIFY(!w.Editor()->document()->isModified());
        // Not offered again at the next start.
        h.messages.clear();
        h.Restart();
        QVERIFY(h.messages.isEmpty());
        QVERIFY(h.Close());
    }

    // The copy records the version of the document the text came from.
    void copyRecordsTheDocumentsVersion()
    {
        MainFormHarness h;
        const QString text = StartWithText(h);
        const DocumentVersion loaded = Recovery::VersionOf(text);
        TMainForm &w = h.Show();
        QSignalSpy written(&w.Recovery(), &RecoveryKeeper::Written);
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.Editor(), QStringLiteral(" more"));
        QVERIFY(written.wait(RecoveryKeeper::PauseMs + 20000));
        const std::optional<RecoveryRecord> record = Recovery::Read(written.last().at(0).toString());
        QVERIFY(record);
        QVERIFY(record->basis.SameContent(loaded));
        QCOMPARE(record->basis.modified, loaded.modified);
        // Another window of this program on the same text writes its own file.
        QVERIFY(written.last().at(0).toString().contains(QStringLiteral("-%1-").arg(QCoreApplication::applicationPid())));
        h.answers << QMessageBox::No;
        QVERIFY(h.Close());
    }

    // A copy that cannot be written is told once (status bar and a message that does
    // not take the keyboard), tried again at the next pause, and written once it can be.
    void unwritableCopyIsToldOnceAndTriedAgain()
    {
        const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", stateBefore); });
        const QString state = TestEnv::FreshFolder(QStringLiteral("blocked-state"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
        // A file where the recovery folder should be: nothing can be written below it.
        QVERIFY(QDir().mkpath(state + QStringLiteral("/Quillora")));
        const QString blocker = state + QStringLiteral("/Quillora/recovery");
        QVERIFY(TestEnv::WriteFile(blocker, "in the way"));

        MainFormHarness h;
        StartWithText(h);
        TMainForm &w = h.Show();
        QSignalSpy written(&w.Recovery(), &RecoveryKeeper::Written);
        QSignalSpy failed(&w.Recovery(), &RecoveryKeeper::CopyFailed);
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.Editor(), QStringLiteral(" one"));
        QVERIFY(failed.wait(RecoveryKeeper::PauseMs + 20000));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Recovery copy"));
        QVERIFY2(h.messages[0].text.contains(QStringLiteral("cannot be written")), qPrintable(h.messages[0].text));
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("cannot be written")));
        // Typing goes on into the editor; the next failures say nothing more.
        QTest::keyClicks(w.Editor(), QStringLiteral(" two"));
        QTRY_VERIFY_WITH_TIMEOUT(written.count() >= 2, RecoveryKeeper::PauseMs * 3 + 20000);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Start one two"));
        // Mended: the next pause writes the copy without any typing.
        QVERIFY(QFile::remove(blocker));
        QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty() && !written.last().at(0).toString().isEmpty(),
                                 RecoveryKeeper::PauseMs * 2 + 20000);
        const std::optional<RecoveryRecord> record = Recovery::Read(written.last().at(0).toString());
        QVERIFY(record);
        QCOMPARE(PlainText(record->rtf), QStringLiteral("Start one two"));
        h.answers << QMessageBox::No;
        QVERIFY(h.Close());
    }

    // A text already open in another window of the program opens read-only, after the
    // user was told so, unless the user insists; a text no other window holds opens as ever.
    void secondWindowOnAnOpenTextIsReadOnly_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only") << int(QMessageBox::Yes) << true;
        QTest::newRow("edited all the same") << int(QMessageBox::No) << false;
    }

    void secondWindowOnAnOpenTextIsReadOnly()
    {
        QFETCH(int, answer);
        QFETCH(bool, readOnly);
        MainFormHarness h;
        const QString text = StartWithText(h);
        // The other window (another running copy of the program) holds the text.
        auto other = std::make_unique<TextLock>();
        QVERIFY(other->Take(text));
        h.answers << QMessageBox::StandardButton(answer);
        TMainForm &w = h.Show();
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Text open in another window"));
        QVERIFY2(h.messages[0].text.startsWith(text + QStringLiteral(" is open in another Quillora window (process %1)")
                                                          .arg(QCoreApplication::applicationPid())),
                 qPrintable(h.messages[0].text));
        QCOMPARE(w.Editor()->isReadOnly(), readOnly);
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.Editor(), QStringLiteral(" x"));
        QCOMPARE(w.Editor()->toPlainText(), readOnly ? QStringLiteral("Start") : QStringLiteral("Start x"));
        h.answers << QMessageBox::No;
        QVERIFY(h.Close());

        // The other window closed: the next start opens the text as ever, and holds it.
        other.reset();
        h.messages.clear();
        TMainForm &again = h.Restart();
        QVERIFY(h.messages.isEmpty());
        QVERIFY(!again.Editor()->isReadOnly());
        TextLock third;
        QVERIFY(!third.Take(text));
        QVERIFY(h.Close());
    }

    // A new text saved under a name takes its copy with it, whatever the name it had.
    void saveRemovesTheCopyWhateverItsEarlierName()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QVERIFY(w.Texts().IsNew());
        QSignalSpy written(&w.Recovery(), &RecoveryKeeper::Written);
        QTest::keyClicks(w.Editor(), QStringLiteral("A new text"));
        QVERIFY(written.wait(RecoveryKeeper::PauseMs + 20000));
        QVERIFY(!RecoveryFiles(Recovery::Folder()).isEmpty());
        const QString name = h.folder + QStringLiteral("/named.rtf");
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            FileDialogResult result;
            result.accepted = true;
            result.fileName = name;
            return result;
        });
        const auto noDialogs = qScopeGuard([] { SetFileDialogAnswerer({}); });
        QVERIFY(w.Texts().SaveText());
        w.Recovery().WaitForWriter();
        QVERIFY2(RecoveryFiles(Recovery::Folder()).isEmpty(), qPrintable(RecoveryFiles(Recovery::Folder()).join(' ')));
        // Typing on and saving again under the new name: still nothing left.
        QTest::keyClicks(w.Editor(), QStringLiteral(" and more"));
        QVERIFY(written.wait(RecoveryKeeper::PauseMs + 20000));
        QVERIFY(w.Texts().SaveText());
        w.Recovery().WaitForWriter();
        QVERIFY(RecoveryFiles(Recovery::Folder()).isEmpty());
        QVERIFY(h.Close());
        h.messages.clear();
        h.Restart();
        QVERIFY(h.messages.isEmpty());
        QVERIFY(h.Close());
    }

    // The termination close asks nothing and keeps the typing as the copy; the
    // ordinary close with "No" discards it.
    void terminationKeepsTheCopyAndAsksNothing()
    {
        MainFormHarness h;
        const QString text = StartWithText(h);
        TMainForm &w = h.Show();
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.Editor(), QStringLiteral(" typed"));
        const QString copy = w.Recovery().CurrentFile();
        w.CloseForTermination();
        QVERIFY(h.messages.isEmpty());
        QVERIFY(!w.isVisible());
        const std::optional<RecoveryRecord> record = Recovery::Read(copy);
        QVERIFY(record);
        QCOMPARE(PlainText(record->rtf), QStringLiteral("Start typed"));
        QCOMPARE(PlainText(TestEnv::ReadFile(text)), QStringLiteral("Start"));

        // The next start offers it; this time the text is typed on and discarded.
        SetFileTime(text, QDateTime::currentDateTimeUtc().addSecs(-600));
        h.answers << QMessageBox::Yes;
        TMainForm &again = h.Restart();
        QCOMPARE(again.Editor()->toPlainText(), QStringLiteral("Start typed"));
        h.answers << QMessageBox::No; // the save question at the close
        QVERIFY(h.Close());
        again.Recovery().WaitForWriter();
        QVERIFY(!QFileInfo::exists(copy));
    }

    // The real program, ended by SIGTERM while a start-up message is on screen
    // (in the window's creation, and in its first showing), ends and writes its settings.
    void sigtermDuringStartupMessage_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("missing last text") << QStringLiteral("text");
        QTest::newRow("unreadable last image") << QStringLiteral("image");
    }

    void sigtermDuringStartupMessage()
    {
        QFETCH(QString, missing);
        if (!QFileInfo(ProgramPath()).isExecutable())
            QSKIP("the program is not built");
        const QString home = TestEnv::FreshFolder(QStringLiteral("sigterm"));
        const QString ini = home + QStringLiteral("/Quillora.ini");
        const QString scan = home + QStringLiteral("/scan.jpg");
        TestEnv::WriteFile(scan, "not a picture at all");
        TestEnv::WriteFile(ini, missing == QLatin1String("text")
                                    ? QByteArray("[TMainForm]\nLastEditFile=") + QFile::encodeName(home) + "/gone.rtf\n"
                                    : QByteArray("[TMainForm]\nLastPictFile=") + QFile::encodeName(scan) + "\n");
        const QDateTime before = QFileInfo(ini).lastModified();
        QProcess program;
        QProcessEnvironment env = ChildEnvironment(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(ProgramPath(), {QStringLiteral("-i") + ini});
        QVERIFY(program.waitForStarted(30000));
        const auto stop = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(10000);
            }
        });
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).contains("message shown:"), 60000);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(30000), "the program did not end on SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFileInfo(ini).lastModified() >= before);
        QVERIFY(TestEnv::ReadFile(ini).contains("[TMainForm]"));
    }

    // The real program killed with SIGKILL after typing loses nothing: the next
    // start offers the typing, and a save puts it into the document.
    void sigkillAfterTypingLosesNothing()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QSKIP("the program is not built");
        PrivateDisplay display;
        if (display.Name().isEmpty())
            QSKIP("Xvfb and xdotool are needed to type into the real program");
        const QString home = TestEnv::FreshFolder(QStringLiteral("sigkill"));
        const QString ini = home + QStringLiteral("/Quillora.ini");
        const QString text = home + QStringLiteral("/page.rtf");
        TestEnv::WriteFile(text, "{\\rtf1\\ansi Start}");
        TestEnv::WriteFile(ini, QByteArray("[TMainForm]\nLastEditFile=") + QFile::encodeName(text) + "\n");
        QProcessEnvironment env = ChildEnvironment(home);
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const QString folder = home + QStringLiteral("/.local/state/Quillora/recovery");

        QProcess program;
        QProcess again;
        const auto stop = qScopeGuard([&] {
            for (QProcess *p : {&program, &again}) {
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(10000);
                }
            }
        });
        program.setProcessEnvironment(env);
        program.start(ProgramPath(), {QStringLiteral("-i") + ini});
        QVERIFY(program.waitForStarted(30000));
        const QString window = display.Window(QStringLiteral("page.rtf"));
        QVERIFY2(!window.isEmpty(), "the window did not appear");
        display.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        display.Tool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
        display.Tool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral(" kept words")});
        QString copy;
        QTRY_VERIFY_WITH_TIMEOUT(
            !RecoveryFiles(folder).isEmpty() &&
                PlainText(Recovery::Read(folder + QLatin1Char('/') + (copy = RecoveryFiles(folder).first()))
                              .value_or(RecoveryRecord())
                              .rtf)
                    .endsWith(QStringLiteral("kept words")),
            60000);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(PlainText(TestEnv::ReadFile(text)), QStringLiteral("Start"));

        // The next start: the offer, restore (the default answer), then Ctrl+S.
        again.setProcessEnvironment(env);
        again.start(ProgramPath(), {QStringLiteral("-i") + ini});
        QVERIFY(again.waitForStarted(30000));
        const QString question = display.Window(QStringLiteral("Recover unsaved changes"));
        QVERIFY2(!question.isEmpty(), "the recovery question did not appear");
        display.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
        display.Tool({QStringLiteral("key"), QStringLiteral("Return")});
        const QString restored = display.Window(QStringLiteral("(Modified)"));
        QVERIFY2(!restored.isEmpty(), "the restored text did not show as modified");
        display.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), restored});
        display.Tool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
        QTRY_COMPARE_WITH_TIMEOUT(PlainText(TestEnv::ReadFile(text)), QStringLiteral("Start kept words"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(RecoveryFiles(folder).isEmpty(), 30000);
        ::kill(pid_t(again.processId()), SIGTERM);
        QVERIFY(again.waitForFinished(30000));
        QCOMPARE(again.exitCode(), 0);
    }
};

QUILLORA_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
