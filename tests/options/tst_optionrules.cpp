// The options dialog's arithmetic: indent units, the counter's two forms, the
// replacement-file name and the pages' help topics.
#include "options/optionrules.h"
#include "testenv.h"

class TestOptionRules : public QObject {
    Q_OBJECT
private slots:
    // Unit 0 is inches and unit 1 is centimetres. At 72 points to the inch, 36 pt is 0.5 in, and
    // 0.5 × 2.54 = 1.27 cm.
    void indentShownInTheUnit_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("length");
        QTest::newRow("36 pt in inches") << 36 << 0 << 0.5;
        QTest::newRow("36 pt in cm") << 36 << 1 << 1.27;
        QTest::newRow("72 pt in cm") << 72 << 1 << 2.54;
        QTest::newRow("0 pt") << 0 << 1 << 0.0;
    }
    void indentShownInTheUnit()
    {
        QFETCH(int, points);
        QFETCH(int, unit);
        QFETCH(double, length);
        // The comparison uses a 1e-9 tolerance because the cm factor makes the result inexact in
        // binary floating point.
        QVERIFY(qAbs(OptionRules::PointsToLength(points, unit) - length) < 1e-9);
    }

    // The way back rounds to whole points: 1 cm is 72 / 2.54 ≈ 28.35 pt, which stores as 28.
    void indentStoredInWholePoints_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("points");
        QTest::newRow("0.50 in") << 0.5 << 0 << 36;
        QTest::newRow("1.27 cm") << 1.27 << 1 << 36;
        QTest::newRow("1 cm is 28.35 pt") << 1.0 << 1 << 28;
        // Exact halves round to the even neighbour: 0.5 pt gives 0, 1.5 pt gives 2 and 2.5 pt
        // gives 2, so ties do not always round up.
        QTest::newRow("half to even, down") << 0.5 / 72.0 << 0 << 0;
        QTest::newRow("half to even, up") << 1.5 / 72.0 << 0 << 2;
        QTest::newRow("2.5 pt to 2") << 2.5 / 72.0 << 0 << 2;
    }
    void indentStoredInWholePoints()
    {
        QFETCH(double, length);
        QFETCH(int, unit);
        QFETCH(int, points);
        QCOMPARE(OptionRules::LengthToPoints(length, unit), points);
    }

    void switchingTheUnitKeepsTheLength()
    {
        // 1.27 cm shown in inches is 0.50 and stores 36 points.
        const double inches = OptionRules::ConvertLength(1.27, 1, 0);
        QVERIFY(qAbs(inches - 0.5) < 1e-9);
        // The converted length still stores the same 36 points, so switching units back and forth
        // does not drift.
        QCOMPARE(OptionRules::LengthToPoints(inches, 0), 36);
        QVERIFY(qAbs(OptionRules::ConvertLength(0.5, 0, 1) - 1.27) < 1e-9);
        QCOMPARE(OptionRules::UnitSuffix(0), QStringLiteral("in"));
        QCOMPARE(OptionRules::UnitSuffix(1), QStringLiteral("cm"));
    }

    // Type 0 shows the value as a plain number. Type 1 counts sides, two to a leaf: side 2n−1 is
    // the front of leaf n and side 2n its back, marked "v". So 5 shows as 3, and 6 shows as 3v.
    void counterShown_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << 0 << 12 << "12";
        QTest::newRow("number 0") << 0 << 0 << "0";
        QTest::newRow("folio front") << 1 << 5 << "3";
        QTest::newRow("folio back") << 1 << 6 << "3v";
        QTest::newRow("folio 1") << 1 << 1 << "1";
        // A folio value below 1 is shown as leaf 1.
        QTest::newRow("folio 0") << 1 << 0 << "1";
        QTest::newRow("folio negative") << 1 << -4 << "1";
    }
    void counterShown()
    {
        QFETCH(int, type);
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(OptionRules::CounterText(type, value), text);
    }

    // The reverse of CounterText: leaf n stores 2n−1 and nv stores 2n, with the v accepted in
    // either case, so "10" gives 19. Text that is not a positive leaf, such as 0, 0v, a lone v,
    // letters or nothing, stores 1. A number-type text that does not parse stores 1 as well.
    void counterStored_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << 0 << "10" << 10;
        QTest::newRow("number not a number") << 0 << "x" << 1;
        QTest::newRow("folio 3") << 1 << "3" << 5;
        QTest::newRow("folio 3v") << 1 << "3v" << 6;
        QTest::newRow("folio 3V") << 1 << "3V" << 6;
        QTest::newRow("folio 10") << 1 << "10" << 19;
        QTest::newRow("folio 0") << 1 << "0" << 1;
        QTest::newRow("folio abc") << 1 << "abc" << 1;
        QTest::newRow("folio empty") << 1 << "" << 1;
        QTest::newRow("folio 0v") << 1 << "0v" << 1;
        QTest::newRow("folio v") << 1 << "v" << 1;
        QTest::newRow("folio xv") << 1 << "xv" << 1;
    }
    void counterStored()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(OptionRules::CounterValue(type, text), value);
    }

    // A bare name is placed in the data folder. Only lower-case .qad or .qac is kept. Any other
    // extension, including .QAD, is replaced by .qad when a database is used and by .qac when not.
    // A dot inside a folder name is not an extension, and empty text stays empty.
    void replacementFileTidied_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("tidied");
        QTest::newRow("bare name with other extension") << "mylist.txt" << true << "/data/mylist.qad";
        QTest::newRow("bare name") << "words" << true << "/data/words.qad";
        QTest::newRow("qad kept") << "/x/y.qad" << true << "/x/y.qad";
        QTest::newRow("qac kept") << "/x/y.qac" << true << "/x/y.qac";
        QTest::newRow("exact case only") << "/x/y.QAD" << true << "/x/y.qad";
        QTest::newRow("no database") << "/x/y.txt" << false << "/x/y.qac";
        QTest::newRow("dot in folder only") << "/x.d/list" << true << "/x.d/list.qad";
        QTest::newRow("empty stays empty") << "" << true << "";
    }
    void replacementFileTidied()
    {
        QFETCH(QString, text);
        QFETCH(bool, database);
        QFETCH(QString, tidied);
        QCOMPARE(OptionRules::TidyReplacementFileName(text, QStringLiteral("/data"), database), tidied);
    }

    // The replacement data folder is the program's folder under $XDG_DATA_HOME, or under
    // ~/.local/share when the variable is unset. The variable is saved first and put back
    // afterwards.
    void dataFolderFollowsXdg()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "/somewhere/share");
        QCOMPARE(OptionRules::ReplacementDataFolder(), QStringLiteral("/somewhere/share/Quillora"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(OptionRules::ReplacementDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/Quillora"));
        if (!saved.isEmpty())
            qputenv("XDG_DATA_HOME", saved);
    }

    void resolutionAndHelpTopics()
    {
        // The resolution text is read as an integer, and empty or non-numeric text gives 0.
        QCOMPARE(OptionRules::ResolutionValue(QStringLiteral("150")), 150);
        QCOMPARE(OptionRules::ResolutionValue(QString()), 0);
        QCOMPARE(OptionRules::ResolutionValue(QStringLiteral("abc")), 0);
        // Pages 0 to 5 map to help topics 310 to 360 in steps of 10. Any index outside that range,
        // below or above, gives the general topic 300.
        const int topics[] = {310, 320, 330, 340, 350, 360};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(OptionRules::PageHelpContext(i), topics[i]);
        QCOMPARE(OptionRules::PageHelpContext(6), 300);
        QCOMPARE(OptionRules::PageHelpContext(-1), 300);
    }
};

QUILLORA_TEST_MAIN(TestOptionRules)
#include "tst_optionrules.moc"
