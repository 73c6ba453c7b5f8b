// Desktop shortcuts of projects: the Exec line of hostile project names, read back by
// the Desktop Entry rules, and the files written with the executable bit.
#include "testenv.h"
#include "workspace/desktopshortcut.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {
// Returns the value of the first line starting with "Exec=", or an empty string if there is none;
// lines are split on '\n' only.
QString ExecLine(const QString &entryText)
{
    for (const QString &line : entryText.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}
} // namespace

class TestDesktopShortcut : public QObject {
    Q_OBJECT
private slots:
    // Project names that carry shell characters, quotes, backslashes, field codes and non-ASCII
    // letters, and a program path with a blank, each of which has to be quoted or escaped in the
    // Exec value.
    void hostileNamesComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("executable");
        QTest::newRow("spaces") << "Parish registers 1750" << "/usr/bin/quillora";
        QTest::newRow("double quote") << "The \"Good\" Book" << "/usr/bin/quillora";
        QTest::newRow("single quote") << "Miller's diary" << "/usr/bin/quillora";
        QTest::newRow("dollar and backquote") << "$(rm -rf ~) `id` $HOME" << "/usr/bin/quillora";
        QTest::newRow("percent field codes") << "100% %f %u %%" << "/usr/bin/quillora";
        QTest::newRow("backslash") << "a\\b\\\\c\\" << "/usr/bin/quillora";
        QTest::newRow("shell words") << "x; touch /tmp/pwned & | > < ~ # ( ) *" << "/usr/bin/quillora";
        QTest::newRow("non-ASCII") << "Ærø ſtraße þorn ꝑ 日本" << "/usr/bin/quillora";
        QTest::newRow("program path with a blank") << "plain" << "/opt/My Apps/quillora";
        QTest::newRow("leading blank") << " lead" << "/usr/bin/quillora";
    }
    void hostileNamesComeBackUnchanged()
    {
        QFETCH(QString, project);
        QFETCH(QString, executable);
        const QString entry = DesktopShortcut::EntryText(QStringLiteral("Quillora"), project, executable,
                                                         QStringLiteral("Quillora - Project ") + project,
                                                         QStringLiteral("accessories-text-editor"));
        // One line per key: nothing in the name starts a new key.
        QCOMPARE(entry.count(QStringLiteral("\nExec=")), 1);
        // Every row gives the same count of line breaks, so no name adds a line to the entry.
        QCOMPARE(entry.count(QLatin1Char('\n')), 9);
        QStringList arguments;
        QVERIFY2(DesktopShortcut::ParseExecValue(ExecLine(entry), &arguments), qPrintable(ExecLine(entry)));
        // Parsing has to return the program path and "-p" joined with the project name as one
        // argument, unchanged.
        QCOMPARE(arguments, (QStringList{executable, QStringLiteral("-p") + project}));
    }

    void malformedLinesAreRejected_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::newRow("field code") << "quillora %f";
        QTest::newRow("unquoted dollar") << "quillora $HOME";
        QTest::newRow("open quote") << "quillora \"-pA";
        // After the value-level unescape, "\\\\" becomes one backslash, leaving "\q" inside
        // quotes, which the quoting rules do not allow.
        QTest::newRow("bad escape in quotes") << "quillora \"\\\\q\"";
    }
    void malformedLinesAreRejected()
    {
        QFETCH(QString, exec);
        QStringList arguments;
        QVERIFY(!DesktopShortcut::ParseExecValue(exec, &arguments));
    }

    void writesAnExecutableEntry()
    {
        // The "sub" folder is not created here, so Write has to create it.
        const QString folder = TestEnv::FreshFolder(QStringLiteral("Desktop")) + QStringLiteral("/sub");
        QString path;
        QString error;
        QVERIFY(DesktopShortcut::Write(folder, QStringLiteral("Quillora"), QStringLiteral("Wills $1"),
                                       QStringLiteral("/usr/bin/quillora"), QStringLiteral("d"), QString(), &path,
                                       &error));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Quillora - Wills $1.desktop"));
        QVERIFY(QFileInfo(path).isExecutable());
        const QString text = QString::fromUtf8(TestEnv::ReadFile(path));
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=Quillora - Wills $1\n")));
        // The '$' forces quotes around the argument; the backslash that escapes it is doubled
        // again for the value string, so the file holds "\\\\$1".
        QCOMPARE(ExecLine(text), QStringLiteral("/usr/bin/quillora \"-pWills \\\\$1\""));
    }

    void unwritableFolderFails()
    {
        const QString folder = TestEnv::FreshFolder(QStringLiteral("ro"));
        // Owner read and execute only, so no file can be created in the folder.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QString error;
        const bool written = DesktopShortcut::Write(folder, QStringLiteral("Quillora"), QStringLiteral("P"),
                                                    QStringLiteral("/usr/bin/quillora"), QString(), QString(), nullptr,
                                                    &error);
        // Permissions are restored before any check can end the test, so the folder can still be
        // removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (getuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
    }
};

QUILLORA_TEST_MAIN(TestDesktopShortcut)
#include "tst_desktopshortcut.moc"
