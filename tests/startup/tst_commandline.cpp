#include "common/appinfo.h"
#include "startup/commandline.h"
#include "common/fileutil.h"
#include "testenv.h"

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
        QTest::newRow("slash upper I keeps path case") << QStringList{"/I/tmp/My.ini"} << "/tmp/My.ini" << "" << 0;
        QTest::newRow("dash p lower-cased") << QStringList{"-pBook"} << "" << "book" << 0;
        QTest::newRow("p alone") << QStringList{"-p"} << "" << "" << 0;
        QTest::newRow("debug") << QStringList{"-d3"} << "" << "" << 3;
        QTest::newRow("debug not a number") << QStringList{"-dx"} << "" << "" << 0;
        QTest::newRow("last debug counts") << QStringList{"-d2", "/D5"} << "" << "" << 5;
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

    void fileExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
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

    void title() { QCOMPARE(AppInfo::ApplicationTitle(), QStringLiteral("Quillora 2.5.0")); }
};

QUILLORA_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
