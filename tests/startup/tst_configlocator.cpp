/*
 * Tests for locating the configuration file. Each test calls `locations()` on a fresh folder to
 * get three real, empty folders: application data, program and windows. It places ini files in
 * some of them, then calls `LocateConfigurationFile` or `WriteFirstRunEntries` and checks the
 * chosen path and the file's keys or exact bytes. The cases are a first run, a file named at
 * startup, which folder's copy wins, taking over an older file from the windows folder, and a
 * folder that cannot be created.
 */
#include "settings/inifile.h"
#include "common/appinfo.h"
#include "startup/configlocator.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

namespace {
// `QVERIFY` returns from the function it is in, so it needs a void helper; a failed write is
// recorded as a failure, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QVERIFY(TestEnv::WriteFile(path, data));
}
// Exact bytes show that a file the locator chose was left as written, with no first-run entries
// added.
const auto readFile = TestEnv::ReadFile;
}

class TestConfigLocator : public QObject {
    Q_OBJECT
    ConfigLocations locations(const QString &root)
    {
        // All three folders are created here, but not the `Quillora` subfolder, which the tests
        // expect `LocateConfigurationFile` to make itself.
        ConfigLocations l;
        l.applicationDataFolder = root + "/appdata";
        l.programFolder = root + "/program";
        l.windowsFolder = root + "/windows";
        QDir().mkpath(l.applicationDataFolder);
        QDir().mkpath(l.programFolder);
        QDir().mkpath(l.windowsFolder);
        return l;
    }

private slots:
    // With root `/r` and nothing in place, the expected file is
    // `/r/appdata/Quillora/Quillora.ini`, holding only the first-run entries in the `TMainForm`
    // section.
    void firstRunCreatesFolderAndFile()
    {
        const ConfigLocations l = locations(TestEnv::FreshFolder());
        StartupValues v;
        QVERIFY(LocateConfigurationFile(v, l));
        QCOMPARE(v.ConfigurationFolder, l.applicationDataFolder + "/Quillora");
        QCOMPARE(v.ConfigurationFilePath, l.applicationDataFolder + "/Quillora/Quillora.ini");
        IniFile ini;
        QVERIFY(ini.load(v.ConfigurationFilePath));
        QCOMPARE(ini.sections(), QStringList{"TMainForm"});
        QCOMPARE(ini.keys("TMainForm"), (QStringList{"HelpFile", "ProgramVersion"}));
        QCOMPARE(ini.value("TMainForm", "HelpFile", ""), QStringLiteral("help.chm"));
        QCOMPARE(ini.value("TMainForm", "ProgramVersion", ""), QStringLiteral("2.5.0"));
    }

    // A `helpnl.chm` in the program folder is picked for the locale `nl_BE`. For `de` there is no
    // matching file, so `help.chm` is used, and rewriting the same ini replaces the earlier value.
    void localisedHelpFile()
    {
        const ConfigLocations l = locations(TestEnv::FreshFolder());
        writeFile(l.programFolder + "/helpnl.chm", "x");
        const QString ini = TestEnv::FreshFolder() + "/q.ini";
        QVERIFY(WriteFirstRunEntries(ini, l.programFolder, "nl_BE"));
        IniFile f;
        QVERIFY(f.load(ini));
        QCOMPARE(f.value("TMainForm", "HelpFile", ""), QStringLiteral("helpnl.chm"));
        QVERIFY(WriteFirstRunEntries(ini, l.programFolder, "de"));
        QVERIFY(f.load(ini));
        QCOMPARE(f.value("TMainForm", "HelpFile", ""), QStringLiteral("help.chm"));
    }

    // A named file that exists is used where it is, its folder becomes the configuration folder,
    // its bytes stay unchanged, and no `Quillora` folder is made under application data.
    void namedFileIsUsed()
    {
        const QString root = TestEnv::FreshFolder();
        const ConfigLocations l = locations(root);
        writeFile(root + "/Other.ini", "[TMainForm]\nX=1\n");
        StartupValues v;
        v.StartupConfigurationFile = root + "/Other.ini";
        QVERIFY(LocateConfigurationFile(v, l));
        QCOMPARE(v.ConfigurationFilePath, root + "/Other.ini");
        QCOMPARE(v.ConfigurationFolder, root);
        QCOMPARE(readFile(root + "/Other.ini"), QByteArray("[TMainForm]\nX=1\n"));
        QVERIFY(!QFile::exists(l.applicationDataFolder + "/Quillora"));
    }

    // A named file that does not exist still gives success, falling back to the default path.
    void missingNamedFileIsIgnored()
    {
        const ConfigLocations l = locations(TestEnv::FreshFolder());
        StartupValues v;
        v.StartupConfigurationFile = l.programFolder + "/nothere.ini";
        QVERIFY(LocateConfigurationFile(v, l));
        QCOMPARE(v.ConfigurationFilePath, l.applicationDataFolder + "/Quillora/Quillora.ini");
    }

    // When both copies exist, the bytes read back are those of the application-data copy.
    void configFolderFileWinsOverProgramFolder()
    {
        const ConfigLocations l = locations(TestEnv::FreshFolder());
        QDir().mkpath(l.applicationDataFolder + "/Quillora");
        writeFile(l.applicationDataFolder + "/Quillora/Quillora.ini", "[TMainForm]\nMine=1\n");
        writeFile(l.programFolder + "/Quillora.ini", "[TMainForm]\nProgram=1\n");
        StartupValues v;
        QVERIFY(LocateConfigurationFile(v, l));
        QCOMPARE(readFile(v.ConfigurationFilePath), QByteArray("[TMainForm]\nMine=1\n"));
    }

    // Only the path's contents are checked: they must equal the program folder copy byte for byte.
    void programFolderCopyGetsNoFirstRunEntries()
    {
        const ConfigLocations l = locations(TestEnv::FreshFolder());
        writeFile(l.programFolder + "/Quillora.ini", "[TMainForm]\nProgram=1\n");
        StartupValues v;
        QVERIFY(LocateConfigurationFile(v, l));
        QCOMPARE(readFile(v.ConfigurationFilePath), QByteArray("[TMainForm]\nProgram=1\n"));
    }

    // The old key survives and `ProgramVersion` is added, so the older file's entries are kept and
    // the first-run entries are written into it.
    void olderFileIsTakenOverWithFirstRunEntries()
    {
        const ConfigLocations l = locations(TestEnv::FreshFolder());
        writeFile(l.windowsFolder + "/QUILLORAIE.INI", "[TMainForm]\nOld=7\n");
        StartupValues v;
        QVERIFY(LocateConfigurationFile(v, l));
        IniFile f;
        QVERIFY(f.load(v.ConfigurationFilePath));
        QCOMPARE(f.value("TMainForm", "Old", ""), QStringLiteral("7"));
        QCOMPARE(f.value("TMainForm", "ProgramVersion", ""), QStringLiteral("2.5.0"));
    }

    // `mkpath` cannot succeed because a path component is a regular file, so the locator must
    // report failure. The program and windows folders are left empty here.
    void folderThatCannotBeCreated()
    {
        ConfigLocations l;
        // a regular file where the application-data folder should be
        const QString blocker = TestEnv::FreshFolder() + "/file";
        writeFile(blocker, "x");
        l.applicationDataFolder = blocker + "/config";
        StartupValues v;
        QVERIFY(!LocateConfigurationFile(v, l));
    }
};

QUILLORA_TEST_MAIN(TestConfigLocator)
#include "tst_configlocator.moc"
