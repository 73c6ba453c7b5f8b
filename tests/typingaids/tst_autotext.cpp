// The autotext template, the counter it drives and the stored form of quick texts.
#include "testenv.h"
#include "typingaids/autotext.h"

#include <QTest>

// Each slot pair below is data-driven: the _data slot adds one row per case, and QTest runs the
// matching slot once for each row, fetching the columns by name.
class TestAutotext : public QObject {
    Q_OBJECT
private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file definition") << "%n[%f]%n%n" << "/scans/page12.jpg" << "\n[page12]\n\n";
        QTest::newRow("full path, percent, extension") << "%F%%%e" << "/scans/page12.jpg" << "/scans/page12.jpg%.jpg";
        QTest::newRow("folder keeps its separator") << "%p|%t|" << "/a b/c.d/x.tif" << "/a b/c.d/|\t|";
        QTest::newRow("only the last extension") << "%f%e" << "/s/a.b.jpg" << "a.b.jpg";
        QTest::newRow("no extension") << "[%f%e]" << "/s/README" << "[README]";
        QTest::newRow("lone percent at the end") << "abc%" << "/s/x.png" << "abc";
        QTest::newRow("case matters") << "%E%N" << "/s/x.png" << "EN";
        QTest::newRow("no image") << "[%f%e%p%F]" << "" << "[]";
        // The template uses the counter twice, and each use advances it: the first call sees 1
        // (odd, so (1+1)/2 gives "1") and the second sees 2 (even, so 2/2 gives "1" plus "v").
        QTest::newRow("two counters") << "%c-%c" << "/s/x.png" << "1-1v";
    }
    void expand()
    {
        QFETCH(QString, templ);
        QFETCH(QString, image);
        QFETCH(QString, expected);
        // A folio counter from 1: 1, 1v, 2, 2v, ...
        int value = 1;
        // value is captured by reference, so every call made from within Expand moves the same
        // count on; each data row starts a fresh counter at 1.
        const auto counter = [&value] {
            const int v = value++;
            // Odd values give the number alone and even values the number with "v": 3 gives "2",
            // and 4 gives "2v".
            return v % 2 ? QString::number((v + 1) / 2) : QString::number(v / 2) + QLatin1Char('v');
        };
        QCOMPARE(Autotext::Expand(templ, image, counter), expected);
    }

    void escapeKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "Folio" << "Folio";
        // Only the spaces at the two ends are written as escapes; the space between a and b is
        // stored as it is.
        QTest::newRow("spaces at both ends") << "  a b " << "\\x20\\x20a b\\x20";
        QTest::newRow("spaces only") << "   " << "\\x20\\x20\\x20";
        QTest::newRow("paragraph break and backslash") << "a\r\\b" << "a\\r\\\\b";
        QTest::newRow("quote and controls") << QString("\"\a\b\t\n\v\f") + QChar(1) << "\\\"\\a\\b\\t\\n\\v\\f\\x01";
        QTest::newRow("letters beyond ASCII") << "ſþꝑ é" << "ſþꝑ é";
    }
    void escapeKeepsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // Each stored form must also read back to exactly the original text.
        QCOMPARE(Autotext::EscapeQuickText(text), stored);
        QString back;
        QVERIFY(Autotext::UnescapeQuickText(stored, &back));
        QCOMPARE(back, text);
    }

    void unescapeRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        // Octal takes at most three digits: \101 is 65, "A", while \0601 reads \060 as "0" and
        // leaves the final 1 as plain text.
        QTest::newRow("octal") << "\\101\\0601" << "A01";
        // \xA has a single digit and gives 10, a line feed.
        QTest::newRow("hex either case, one or two digits") << "\\x41\\x4a\\xA" << "AJ\n";
        QTest::newRow("x without digit stays") << "\\xg" << "\\xg";
        QTest::newRow("single quote and question mark") << "\\'\\?" << "'?";
        QTest::newRow("unknown escape stays") << "\\q" << "\\q";
        QTest::newRow("final backslash stays") << "ab\\" << "ab\\";
    }
    void unescapeRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QString back;
        QVERIFY(Autotext::UnescapeQuickText(stored, &back));
        QCOMPARE(back, text);
    }

    void octalAbove255IsRefused()
    {
        QString text = QStringLiteral("untouched");
        QString error;
        // Octal 777 is 511, which is over 255, so the call fails; the error names the value and a
        // position, and the output string keeps what it held before.
        QVERIFY(!Autotext::UnescapeQuickText(QStringLiteral("ab\\777"), &text, &error));
        QCOMPARE(error, QStringLiteral("Numeric constant too large (511) at position 3."));
        QCOMPARE(text, QStringLiteral("untouched"));
    }

    void menuCaptions_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expectedTail");
        // Up to 35 characters the text is shown whole with no mark; from 36 on the mark is added,
        // and past 40 characters the text is first cut to 40.
        QTest::newRow("35 stays") << 35 << QString(35, 'x');
        QTest::newRow("36 whole plus mark") << 36 << QString(36, 'x') + " (...)";
        QTest::newRow("50 cut at 40") << 50 << QString(40, 'x') + " (...)";
    }
    void menuCaptions()
    {
        QFETCH(int, length);
        QFETCH(QString, expectedTail);
        // The leading ampersand makes the number the menu mnemonic.
        QCOMPARE(Autotext::QuickTextCaption(3, QString(length, 'x')), "&3 " + expectedTail);
        // An ampersand in the text is doubled so that Qt shows it as a literal character instead
        // of taking it as a mnemonic marker.
        QCOMPARE(Autotext::QuickTextCaption(1, "R&D"), QStringLiteral("&1 R&&D"));
    }
};

QUILLORA_TEST_MAIN(TestAutotext)
#include "tst_autotext.moc"
