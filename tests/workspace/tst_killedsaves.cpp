// Every save path under SIGKILL: a child saves version after version of one kind of
// file and is killed at a random moment; the file must then be one whole version, the
// last one finished or the one being written, never a mix or a cut. The text's backup,
// where there is one, must be a whole earlier version. QUILLORA_KILL_ROUNDS sets the kills per kind.
#include "killedsaves.h"
#include "testenv.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {
int Rounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("QUILLORA_KILL_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 20;
}

// The text of an RTF file, whatever its name ends in (the backup ends in "~rtf").
QString TextIn(const QString &path)
{
    const QString copy = path + QStringLiteral(".copy.rtf");
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return QStringLiteral("missing");
    QTextDocument document;
    QString error;
    const bool loaded = DocumentIO::load(copy, &document, &error);
    QFile::remove(copy);
    return loaded ? document.toPlainText() : QStringLiteral("unreadable: ") + error;
}
}

class TestKilledSaves : public QObject {
    Q_OBJECT
private:
    // Bytes of version n, made by this process through the same save.
    QByteArray Expected(const QString &kind, int n)
    {
        const QString key = kind + QLatin1Char('/') + QString::number(n);
        if (!m_expected.contains(key)) {
            const QString path = m_scratch + QLatin1Char('/') + QString::number(n) + KilledSaves::TargetName(kind);
            QString error;
            if (!KilledSaves::SaveVersion(kind, n, path, &error))
                qWarning("cannot make version %d: %s", n, qPrintable(error));
            m_expected.insert(key, TestEnv::ReadFile(path));
        }
        return m_expected.value(key);
    }

    QString m_scratch;
    QHash<QString, QByteArray> m_expected;

private slots:
    void initTestCase() { m_scratch = TestEnv::FreshFolder(QStringLiteral("expected")); }

    void fileIsAlwaysOneWholeVersion_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : KilledSaves::Kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void fileIsAlwaysOneWholeVersion()
    {
        QFETCH(QString, kind);
        const QString child = qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/tests/killedsaves_child");
        QVERIFY2(QFileInfo(child).isExecutable(), qPrintable(child));
        const QString target = KilledSaves::TargetName(kind);
        const QRegularExpression savedLine(QStringLiteral("^saved (\\d+)$"), QRegularExpression::MultilineOption);
        int insideASave = 0;
        int versionsSaved = 0;
        const int rounds = Rounds();
        for (int round = 0; round < rounds; ++round) {
            const QString folder = TestEnv::FreshFolder(QStringLiteral("kill-%1-%2").arg(kind).arg(round));
            QProcess saver;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), folder);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/.config"));
            env.insert(QStringLiteral("XDG_STATE_HOME"), folder + QStringLiteral("/.state"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            saver.setProcessEnvironment(env);
            saver.start(child, {kind, folder});
            QByteArray out;
            while (!out.contains("ready\n") && saver.waitForReadyRead(30000))
                out += saver.readAllStandardOutput();
            QVERIFY2(out.contains("ready\n"), out.constData());
            // Saves run back to back, so nearly every moment is inside one.
            QThread::msleep(QRandomGenerator::global()->bounded(5, 400));
            saver.kill();
            QVERIFY(saver.waitForFinished(10000));
            out += saver.readAllStandardOutput();
            QVERIFY2(!out.contains("failed"), out.constData());

            int last = -1;
            for (auto it = savedLine.globalMatch(QString::fromLatin1(out)); it.hasNext();)
                last = it.next().captured(1).toInt();
            QVERIFY(last >= 0);
            versionsSaved += last;
            const QString path = folder + QLatin1Char('/') + target;
            if (kind == QLatin1String("text")) {
                const QString text = TextIn(path);
                QVERIFY2(text == KilledSaves::TextOf(last) || text == KilledSaves::TextOf(last + 1),
                         qPrintable(QStringLiteral("round %1: the text after save %2 is %3")
                                        .arg(round).arg(last).arg(text.left(40))));
                // The backup is the file as it was before one of the last saves; a kill
                // between removing the old backup and making the new one leaves none.
                const QString backup = folder + QStringLiteral("/target.~rtf");
                const QString old = QFileInfo::exists(backup) ? TextIn(backup) : KilledSaves::TextOf(last);
                QVERIFY2(old == KilledSaves::TextOf(last - 1) || old == KilledSaves::TextOf(last),
                         qPrintable(QStringLiteral("round %1: the backup after save %2 is %3")
                                        .arg(round).arg(last).arg(old.left(40))));
            } else {
                const QByteArray bytes = TestEnv::ReadFile(path);
                QVERIFY2(bytes == Expected(kind, last) || bytes == Expected(kind, last + 1),
                         qPrintable(QStringLiteral("round %1: %2 bytes after save %3").arg(round).arg(bytes.size()).arg(last)));
            }
            // The last line said which save the kill fell into, if any.
            if (out.trimmed().endsWith("begin " + QByteArray::number(last + 1)))
                ++insideASave;
        }
        qInfo("%s: %d kills, %d of them inside a save, %d saves finished before them, no file damaged",
              qPrintable(kind), rounds, insideASave, versionsSaved);
    }
};

QUILLORA_TEST_MAIN(TestKilledSaves)
#include "tst_killedsaves.moc"
