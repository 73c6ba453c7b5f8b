/*
 * Tests the main window's settings round trip. A window built in the test process reads a prepared
 * INI file when it is constructed and writes it back when it closes. The built program, started as
 * a child process, must save its configuration both on a termination signal and on its first run.
 * Each test works in a fresh folder and reads the file back through IniFile to check keys, values
 * and a comment line that must survive. The child-process tests skip when the program is not found
 * in the folder named by QUILLORA_BUILD_DIR.
 */
#include "settings/inifile.h"
#include "settings/settingsmanager.h"
#include "common/appinfo.h"
#include "testenv.h"
#include "workspace/mainwindow.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>

namespace {
QString programPath()
{
    return qEnvironmentVariable("QUILLORA_BUILD_DIR") + "/quillora";
}

// A failing QVERIFY here only returns from this helper: the failure is recorded, but the calling
// test keeps running.
void writeFile(const QString &path, const QByteArray &data)
{
    QVERIFY(TestEnv::WriteFile(path, data));
}
}

class TestMainWindowLifecycle : public QObject {
    Q_OBJECT
private slots:
    void loadsAtStartAndWritesAtClose()
    {
        const QString ini = TestEnv::FreshFolder() + "/Quillora.ini";
        // The file gives ZoomStep 33, an empty ProjectName, a project list with one entry "Book"
        // that has its own NumPixels2Move of 70, and a comment line that must outlive the rewrite.
        writeFile(ini, "[TMainForm]\nZoomStep=33\nProjectName=\n[TMainForm\\Projects]\nCount=1\nItem0=Book\n"
                       "[TMainForm\\Projects\\Book]\nNumPixels2Move=70\n; kept\n");
        Startup().ConfigurationFilePath = ini;
        // The startup name is given in lower case, yet the window is expected to settle on the
        // listed "Book" and to load its per-project value of 70.
        Startup().StartupProjectName = "book";
        {
            // The inner scope destroys the window before the file is read back, so everything
            // written at close is on disk by then.
            TMainForm window;
            QCOMPARE(window.Settings().ZoomStep(), 33);
            QCOMPARE(window.Settings().ProjectName(), QStringLiteral("Book"));
            QCOMPARE(window.Settings().NumPixels2Move(), 70);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The change comes after loading, so the write-back must show the live 44 rather than
            // the file's 33.
            window.Settings().SetZoomStep(44);
            window.close();
        }
        IniFile back;
        QVERIFY(back.load(ini));
        QCOMPARE(back.value("TMainForm", "ZoomStep", ""), QStringLiteral("44"));
        QCOMPARE(back.value("TMainForm", "ProjectName", ""), QStringLiteral("Book"));
        // NormPos (window placement) and the project's Zoom are not in the prepared file, so they
        // can only come from the close-time write.
        QVERIFY(back.valueExists("TMainForm", "NormPos"));
        QVERIFY(back.valueExists("TMainForm\\Projects\\Book", "Zoom"));
        QVERIFY(back.toData().contains("; kept"));
        Startup() = StartupValues();
    }

    void terminationSignalsCloseThroughTheNormalPath_data()
    {
        QTest::addColumn<int>("sig");
        // Each of the three signals must end the program the same way as a normal close.
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalsCloseThroughTheNormalPath()
    {
        QFETCH(int, sig);
        if (!QFile::exists(programPath()))
            QSKIP("the quillora program is not built beside the tests");
        const QString dir = TestEnv::FreshFolder();
        const QString ini = dir + "/Other.ini";
        writeFile(ini, "[TMainForm]\nZoomStep=12\n");
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // The "/I" argument names the configuration file to use instead of the default one.
        program.start(programPath(), {"/I" + ini});
        QVERIFY(program.waitForStarted());
        // the window writes its placement when it closes; wait until it runs
        QTest::qWait(1500);
        ::kill(pid_t(program.processId()), sig);
        QVERIFY(program.waitForFinished(10000));
        // A normal exit with code 0 means the program handled the signal and closed itself, rather
        // than being killed by the signal.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        IniFile back;
        QVERIFY(back.load(ini));
        QCOMPARE(back.value("TMainForm", "ZoomStep", ""), QStringLiteral("12"));
        QVERIFY(back.valueExists("TMainForm", "NormPos"));
        QVERIFY(back.valueExists("TMainForm", "Zoom"));
        // the named file's folder became the configuration folder; nothing was made in ~/.config
        QVERIFY(!QFile::exists(TestEnv::Home() + "/.config/Quillora/Quillora.ini"));
    }

    void firstRunCreatesTheConfiguration()
    {
        if (!QFile::exists(programPath()))
            QSKIP("the quillora program is not built beside the tests");
        const QString home = TestEnv::FreshFolder("home");
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points at an empty folder and XDG_CONFIG_HOME is removed, so the default
        // configuration path becomes HOME/.config/Quillora/Quillora.ini, and no file exists there
        // yet.
        env.insert("HOME", home);
        env.remove("XDG_CONFIG_HOME");
        program.setProcessEnvironment(env);
        program.start(programPath(), {});
        QVERIFY(program.waitForStarted());
        QTest::qWait(1500);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        IniFile created;
        QVERIFY(created.load(home + "/.config/Quillora/Quillora.ini"));
        // The first run writes a new file holding the program version and the help file name.
        QCOMPARE(created.value("TMainForm", "ProgramVersion", ""), QStringLiteral("2.5.0"));
        QCOMPARE(created.value("TMainForm", "HelpFile", ""), QStringLiteral("help.chm"));
    }
};

QUILLORA_TEST_MAIN(TestMainWindowLifecycle)
#include "tst_mainwindow_lifecycle.moc"
