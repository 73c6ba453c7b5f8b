/*
 * Tests startup argument handling without starting a window. ParseCommandLine fills a
 * StartupValues with the configuration file, project name, debug level, files to open and the
 * new-text flag. FindInformationRequest picks help or version, UsageText and VersionText are
 * checked for content, ChooseStartupFiles picks one image and one text, and FileExtension is
 * checked. The FileFolder fixture changes the current folder so that relative names point at real
 * files; its destructor restores the previous folder.
 */
#include "common/appinfo.h"
#include "startup/commandline.h"
#include "common/fileutil.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Runs in a fresh folder holding "scan.jpg", "letter.rtf", "Book" and the files
// that look like options ("-pBook" cannot be reached without "--" or "./").
struct FileFolder {
    FileFolder()
        : path(TestEnv::FreshFolder(QStringLiteral("cmdfiles"))), previous(QDir::currentPath())
    {
        for (const char *name : {"scan.jpg", "letter.rtf", "Book", "-pBook"})
            TestEnv::WriteFile(path + QLatin1Char('/') + QLatin1String(name), "x");
        QDir().mkpath(path + QStringLiteral("/folder"));
        QDir::setCurrent(path);
    }
    ~FileFolder() { QDir::setCurrent(previous); }
    QString path;
    QString previous;
};

// Stands in as the image test for ChooseStartupFiles; only a lowercase ".jpg" counts.
bool endsInJpg(const QString &file)
{
    return file.endsWith(QLatin1String(".jpg"));
}
}

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("debug");
        QTest::newRow("none") << QStringList{} << "" << "" << 0;
        // An option is a letter after "-" or "/", in either case, with its value glued on. The
        // project is lowercased while the path keeps its case.
        QTest::newRow("slash upper I keeps path case") << QStringList{"/I/tmp/My.ini"} << "/tmp/My.ini" << "" << 0;
        QTest::newRow("dash p lower-cased") << QStringList{"-pBook"} << "" << "book" << 0;
        // "-p" with no value and "-dx" leave the defaults. With two debug options the later one,
        // 5, wins.
        QTest::newRow("p alone") << QStringList{"-p"} << "" << "" << 0;
        QTest::newRow("debug") << QStringList{"-d3"} << "" << "" << 3;
        QTest::newRow("debug not a number") << QStringList{"-dx"} << "" << "" << 0;
        QTest::newRow("last debug counts") << QStringList{"-d2", "/D5"} << "" << "" << 5;
        // Single characters, plain words and the unknown letter "z" set nothing.
        QTest::newRow("short and plain skipped") << QStringList{"x", "-", "file.rtf", "-z1"} << "" << "" << 0;
        QTest::newRow("all three") << QStringList{"-pA", "-i/a/b.ini", "-d1"} << "/a/b.ini" << "a" << 1;
    }
    void parse()
    {
        QFETCH(QStringList, args);
        StartupValues values;
        ParseCommandLine(args, values);
        QTEST(values.StartupConfigurationFile, "config");
        QTEST(values.StartupProjectName, "project");
        QTEST(values.DebugLevel, "debug");
    }

    // Arguments that name existing files are files to open; every other argument
    // is read as before. "@" in a row stands for the test folder's absolute path.
    void files_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("debug");
        QTest::newRow("image by absolute path") << QStringList{"@/scan.jpg"} << QStringList{"@/scan.jpg"} << "" << "" << 0;
        QTest::newRow("relative names") << QStringList{"letter.rtf", "scan.jpg"}
                                        << QStringList{"@/letter.rtf", "@/scan.jpg"} << "" << "" << 0;
        QTest::newRow("missing file still skipped") << QStringList{"nothere.rtf"} << QStringList{} << "" << "" << 0;
        QTest::newRow("a folder is no file") << QStringList{"folder", "@/folder"} << QStringList{} << "" << "" << 0;
        // "/I" followed by an absolute path: no file "/I/..." exists, so the option.
        QTest::newRow("slash I with absolute path") << QStringList{"/I@/Other.ini"} << QStringList{} << "@/Other.ini"
                                                    << "" << 0;
        // A file whose absolute path begins like the "/p" option is a file.
        QTest::newRow("file that reads like /p") << QStringList{"/proc/version"} << QStringList{"/proc/version"} << ""
                                                 << "" << 0;
        // No such file exists, so the argument is read as the "/p" option, and the rest,
        // "roc/nothere", becomes the project.
        QTest::newRow("missing file that reads like /p") << QStringList{"/proc/nothere"} << QStringList{} << ""
                                                         << "roc/nothere" << 0;
        // A project named like a file beside: the dash form is always the option.
        QTest::newRow("project named like a file") << QStringList{"-pscan.jpg", "-pBook"} << QStringList{} << ""
                                                   << "book" << 0;
        QTest::newRow("dash forms stay options") << QStringList{"-d2", "Book", "-pA"} << QStringList{"@/Book"} << ""
                                                 << "a" << 2;
        // After "--" every argument can only be a file: "-d3" names no file, so it is dropped and
        // the debug level stays 0.
        QTest::newRow("after -- every file") << QStringList{"-pA", "--", "-pBook", "-d3"} << QStringList{"@/-pBook"}
                                             << "" << "a" << 0;
        QTest::newRow("./ reaches a dash file") << QStringList{"./-pBook"} << QStringList{"@/-pBook"} << "" << "" << 0;
    }
    void files()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, files);
        QFETCH(QString, config);
        FileFolder folder;
        // '@' is replaced in the arguments and in the expected files and config, so rows can name
        // absolute paths inside the fresh folder.
        const auto place = [&folder](QString text) { return text.replace(QLatin1Char('@'), folder.path); };
        for (QString &a : args)
            a = place(a);
        for (QString &f : files)
            f = place(f);
        StartupValues values;
        ParseCommandLine(args, values);
        QCOMPARE(values.StartupFiles, files);
        QCOMPARE(values.StartupConfigurationFile, place(config));
        QTEST(values.StartupProjectName, "project");
        QTEST(values.DebugLevel, "debug");
    }

    void newText()
    {
        StartupValues values;
        ParseCommandLine({QStringLiteral("-pA")}, values);
        // The flag starts false. The second call sets it and keeps the project from the first, so
        // ParseCommandLine does not reset fields it is not given.
        QVERIFY(!values.StartWithNewText);
        ParseCommandLine({QStringLiteral("--new-text")}, values);
        QVERIFY(values.StartWithNewText);
        QCOMPARE(values.StartupProjectName, QStringLiteral("a"));
    }

    void informationRequest_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("request");
        QTest::newRow("none") << QStringList{"-pA", "x.rtf"} << int(InformationRequest::None);
        QTest::newRow("--help") << QStringList{"-pA", "--help"} << int(InformationRequest::Help);
        QTest::newRow("-h") << QStringList{"-h"} << int(InformationRequest::Help);
        // With both options given, Version is returned. "/h", uppercase "-H" and anything after
        // "--" are no request.
        QTest::newRow("--version") << QStringList{"--version", "--help"} << int(InformationRequest::Version);
        // A path beginning with /h is no request for help.
        QTest::newRow("/home path") << QStringList{"/h", "/home/anna/x.jpg"} << int(InformationRequest::None);
        QTest::newRow("-H is the old ignored letter") << QStringList{"-H"} << int(InformationRequest::None);
        QTest::newRow("file after --") << QStringList{"--", "--help"} << int(InformationRequest::None);
    }
    void informationRequest()
    {
        QFETCH(QStringList, args);
        QTEST(int(FindInformationRequest(args)), "request");
    }

    void usageNamesEveryOption()
    {
        const QString usage = UsageText();
        // Each option's spelling, and the "--" separator, must appear in the usage text.
        for (const char *option : {"-iFILE", "-pNAME", "-dN", "--new-text", "-h, --help", "--version", "  -- "})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
        QCOMPARE(VersionText(), QStringLiteral("Quillora 2.5.0"));
    }

    void chooseStartupFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "" << "";
        // The first file passing the image test becomes the image and the first file failing it
        // becomes the text. Later files of either kind are ignored, and either may be empty.
        QTest::newRow("image and text") << QStringList{"a.rtf", "b.jpg"} << "b.jpg" << "a.rtf";
        QTest::newRow("first of each") << QStringList{"b.jpg", "c.jpg", "a.rtf", "d.txt"} << "b.jpg" << "a.rtf";
        QTest::newRow("texts only") << QStringList{"a.rtf", "d.txt"} << "" << "a.rtf";
    }
    void chooseStartupFiles()
    {
        QFETCH(QStringList, files);
        const StartupFileChoice choice = ChooseStartupFiles(files, endsInJpg);
        QTEST(choice.image, "image");
        QTEST(choice.text, "text");
    }

    void fileExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        // The part after the last dot of the file name, lowercased. A dot in a folder name does
        // not count, and a trailing dot gives an empty extension.
        QTest::newRow("rtf") << "/a/b/Text.RTF" << "rtf";
        QTest::newRow("pdf") << "x.tar.Pdf" << "pdf";
        QTest::newRow("none") << "/a.b/c" << "";
        QTest::newRow("trailing dot") << "c." << "";
    }
    void fileExtension()
    {
        QFETCH(QString, name);
        QTEST(FileExtension(name), "ext");
    }

    // The application title must equal the exact string usageNamesEveryOption expects from
    // VersionText.
    void title() { QCOMPARE(AppInfo::ApplicationTitle(), QStringLiteral("Quillora 2.5.0")); }
};

QUILLORA_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
