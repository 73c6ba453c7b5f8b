/*
 * Checks TimeSpan, which turns a day count into a fixed-width hex string and back, and also parses
 * an older clock-time notation. Encode and Decode must round-trip exactly, including subnormal and
 * very large doubles. Decode returns no value for text that is too short, holds non-hex characters
 * or encodes infinity. DecodeDateTimeText returns either a day count or no value.
 */
#include "settings/timespan.h"
#include "testenv.h"

class TestTimeSpan : public QObject {
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("hex");
        QTest::newRow("zero") << 0.0 << "00000000000000000000";
        QTest::newRow("one day") << 1.0 << "0000000000000080FF3F";
        QTest::newRow("two days") << 2.0 << "00000000000000800040";
        QTest::newRow("half day") << 0.5 << "0000000000000080FE3F";
        QTest::newRow("minus one") << -1.0 << "0000000000000080FFBF";
        QTest::newRow("1.5") << 1.5 << "00000000000000C0FF3F";
    }
    void encode()
    {
        QFETCH(double, days);
        QFETCH(QString, hex);
        QCOMPARE(TimeSpan::Encode(days), hex);
        // value_or(-99) turns a failed decode into a failed comparison instead of a bad optional
        // access.
        QCOMPARE(TimeSpan::Decode(hex).value_or(-99), days);
    }

    void roundTripKeepsEveryDouble()
    {
        for (double d : {1.0 / 86400.0, 123.456789, 1e-300, 4.9e-324, 1e300})
            QCOMPARE(TimeSpan::Decode(TimeSpan::Encode(d)).value_or(-1), d);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("short") << "0000000000000080FF3";
        QTest::newRow("not hex") << "0000000000000080FFZZ";
        QTest::newRow("infinity") << "0000000000000080FF7F";
    }
    void unreadable()
    {
        QFETCH(QString, text);
        QVERIFY(!TimeSpan::Decode(text));
    }

    void olderNotation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("h:mm:ss") << "1:02:03" << 3723.0;
        QTest::newRow("hh:mm:ss") << "01:02:03" << 3723.0;
        QTest::newRow("pm") << "1:02:03 PM" << 13 * 3600.0 + 123;
        // 12 AM is midnight, so the result is zero.
        QTest::newRow("12 am") << "12:00:00 AM" << 0.0;
        // A date part adds whole days to the time, here one day plus two hours.
        QTest::newRow("with date") << "31-12-1899 2:00:00" << 86400.0 + 7200;
        QTest::newRow("garbage") << "later" << -1.0;
        QTest::newRow("bad minutes") << "1:75:00" << -1.0;
    }
    void olderNotation()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const auto days = TimeSpan::DecodeDateTimeText(text);
        if (seconds < 0) {
            QVERIFY(!days);
            return;
        }
        QVERIFY(days);
        // Compared in rounded seconds because a day fraction is not exact in binary.
        QCOMPARE(qRound(*days * 86400.0), qRound(seconds));
    }
};

QUILLORA_TEST_MAIN(TestTimeSpan)
#include "tst_timespan.moc"
