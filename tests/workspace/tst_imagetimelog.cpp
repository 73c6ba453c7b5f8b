// Time per image: ticks while the timer runs, idle stretches left out, lines per hour,
// the file it is kept in and the CSV export.
#include "testenv.h"
#include "workspace/imagetimelog.h"

#include <QTest>

#include <cerrno>
#include <cstring>

class TestImageTimeLog : public QObject {
    Q_OBJECT
private:
    // A fixed UTC instant keeps every time in these tests free of the local zone; all later times
    // are whole-second offsets from it.
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

private slots:
    void idleStretchesAreNotCounted_data()
    {
        QTest::addColumn<int>("inputAt");   // seconds after t0
        QTest::addColumn<int>("tickAt");
        QTest::addColumn<double>("counted");
        // Idle limit 300 s.
        QTest::newRow("busy") << 50 << 60 << 60.0;
        // The last input is at 0 and the tick at 900, so only the first 300 s count: the 600 s
        // past the idle limit are dropped.
        QTest::newRow("idle after the last key") << 0 << 900 << 300.0;
        // A gap equal to the limit still counts in full, so the cut starts only beyond 300 s.
        QTest::newRow("exactly at the limit") << 0 << 300 << 300.0;
    }
    void idleStretchesAreNotCounted()
    {
        QFETCH(int, inputAt);
        QFETCH(int, tickAt);
        QFETCH(double, counted);
        ImageTimeLog log;
        log.SetIdleLimitSeconds(300);
        log.Restart(t0);
        log.Input(t0.addSecs(inputAt));
        log.Tick(t0.addSecs(tickAt), QStringLiteral("/s/a.jpg"), true);
        QCOMPARE(log.TotalSeconds(), counted);
    }

    void eachTickGoesToTheShownImage()
    {
        ImageTimeLog log;
        log.Restart(t0);
        log.Input(t0);
        log.Tick(t0.addSecs(100), QStringLiteral("/s/a.jpg"), true);
        log.AddLine(QStringLiteral("/s/a.jpg"));
        log.AddLine(QStringLiteral("/s/a.jpg"));
        // Paused: nothing counts, and the next tick starts from here.
        log.Tick(t0.addSecs(200), QStringLiteral("/s/a.jpg"), false);
        log.Input(t0.addSecs(250));
        // The input at 250 is within the limit, so the 60 s from the paused tick at 200 go to
        // b.jpg.
        log.Tick(t0.addSecs(260), QStringLiteral("/s/b.jpg"), true);
        const QList<ImageTimeEntry> entries = log.Entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].seconds, 100.0);
        QCOMPARE(entries[0].lines, 2);
        QCOMPARE(entries[1].seconds, 60.0);
        // Two lines in 100 s give 2 × 3600 / 100 = 72 lines per hour.
        QCOMPARE(ImageTimeLog::LinesPerHour(entries[0].seconds, entries[0].lines), 72.0);
    }

    void keptInAFileAndExported()
    {
        const QString path = TestEnv::FreshFolder() + QStringLiteral("/times/P.tsv");
        ImageTimeLog log;
        // The limit is raised above 3723 s so the one long stretch counts whole.
        log.SetIdleLimitSeconds(2 * 3600);
        log.Restart(t0);
        log.Input(t0);
        // The comma and quotes in the name test CSV quoting: the field is quoted and each inner
        // quote doubled, as checked below.
        log.Tick(t0.addSecs(3723), QStringLiteral("/s/with, comma \"q\".jpg"), true);
        log.AddLine(QStringLiteral("/s/with, comma \"q\".jpg"));
        QVERIFY(log.Save(path));
        ImageTimeLog back;
        QVERIFY(back.Load(path));
        QCOMPARE(back.TotalSeconds(), 3723.0);
        QCOMPARE(back.TotalLines(), 1);
        const QString csv = back.Csv();
        QVERIFY(csv.startsWith(QStringLiteral("Image,Time,Seconds,Lines,Lines per hour\r\n")));
        // 3723 s is shown as 1:02:03; one line in 3723 s is 3600 / 3723 ≈ 0.97 lines per hour,
        // printed as 1.0.
        QVERIFY(csv.contains(QStringLiteral("\"/s/with, comma \"\"q\"\".jpg\",1:02:03,3723,1,1.0\r\n")));
        QVERIFY(csv.endsWith(QStringLiteral("Total,1:02:03,3723,1,1.0\r\n")));
        // A damaged line costs that line only.
        TestEnv::WriteFile(path, "/s/a.jpg\t10\t2\ngarbage\n/s/b.jpg\tx\t1\n");
        QVERIFY(back.Load(path));
        // Only the a.jpg line survives: "garbage" has no tabs, and "x" is not a number of seconds.
        QCOMPARE(back.Entries().size(), 1);
    }

    // The time shown and the seconds of the export agree, whatever the fraction.
    void timeAndSecondsAgree_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("whole");
        QTest::newRow("under half a second") << 0.4 << "0:00:00" << "0";
        // Rounding is to the nearest second with halves going up, so 0.5 becomes 1, and the time
        // shown uses the same whole seconds.
        QTest::newRow("half a second") << 0.5 << "0:00:01" << "1";
        QTest::newRow("most of a second") << 0.9 << "0:00:01" << "1";
        QTest::newRow("a minute less a bit") << 59.6 << "0:01:00" << "60";
        QTest::newRow("an hour less a bit") << 3599.5 << "1:00:00" << "3600";
    }
    void timeAndSecondsAgree()
    {
        QFETCH(double, seconds);
        QFETCH(QString, time);
        QFETCH(QString, whole);
        QCOMPARE(ImageTimeLog::FormatSeconds(seconds), time);
        const QString path = TestEnv::FreshFolder() + QStringLiteral("/P.tsv");
        // Three decimals keep the fraction in the file, so the CSV has to round it itself.
        TestEnv::WriteFile(path, QStringLiteral("/s/a.jpg\t%1\t0\n").arg(seconds, 0, 'f', 3).toUtf8());
        ImageTimeLog log;
        QVERIFY(log.Load(path));
        // The row's lines-per-hour field after the last comma is left unchecked.
        QVERIFY2(log.Csv().contains(QStringLiteral("/s/a.jpg,%1,%2,0,").arg(time, whole)), qPrintable(log.Csv()));
    }

    // A full disk keeps the old file whole and says why.
    void fullDiskKeepsTheOldFile()
    {
        // A 32 KiB file system is small enough for the loop below to fill it.
        TestEnv::ScratchMount disk(32 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root; a full disk cannot be made here");
        const QString path = disk.path() + QStringLiteral("/P.tsv");
        ImageTimeLog log;
        log.SetIdleLimitSeconds(3600);
        log.Restart(t0);
        log.Input(t0);
        log.Tick(t0.addSecs(60), QStringLiteral("/s/a.jpg"), true);
        QVERIFY(log.Save(path));
        const QByteArray before = TestEnv::ReadFile(path);
        // Two thousand distinct long image names grow the saved file past the room the small disk
        // has left.
        for (int i = 0; i < 2000; ++i) {
            log.Input(t0.addSecs(60 + i));
            log.Tick(t0.addSecs(61 + i), QStringLiteral("/s/a rather long folder name/page %1.jpg").arg(i), true);
        }
        QString error;
        QVERIFY(!log.Save(path, &error));
        // The error ends with the system's own text for "no space left on device".
        QVERIFY2(error.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
        QCOMPARE(TestEnv::ReadFile(path), before);
        // The failed save leaves the log marked as having unsaved changes.
        QVERIFY(log.IsDirty());
    }
};

QUILLORA_TEST_MAIN(TestImageTimeLog)
#include "tst_imagetimelog.moc"
