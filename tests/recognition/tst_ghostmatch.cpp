/*
 * Data-driven Qt tests for GhostMatch::Remainder and GhostMatch::NextWord. Remainder takes a
 * suggested line and the typed text and gives the part of the suggestion still untyped. NextWord
 * cuts the first word from such a remainder. Each _data slot fills a table, and the slot of the
 * same name fetches each row and compares the call's result with the expected column. The
 * Remainder rows fix the matching rules: case is ignored, a skipped comma, one wrong letter and a
 * doubled blank are tolerated, and unrelated text, a wrong first letter or a fully typed line give
 * an empty result.
 */
#include "recognition/ghostmatch.h"
#include "testenv.h"

#include <QTest>

class TestGhostMatch : public QObject {
    Q_OBJECT
private slots:
    void remainder_data();
    void remainder();
    void nextWord_data();
    void nextWord();
};

void TestGhostMatch::remainder_data()
{
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rest");
    // Every Remainder row but the accented one shares this line, so the expected tails can be
    // checked by eye against it.
    const QString line = QStringLiteral("The quick brown fox, jumps.");
    QTest::newRow("nothing typed") << line << QString() << line;
    QTest::newRow("exact prefix") << line << QStringLiteral("The qu") << QStringLiteral("ick brown fox, jumps.");
    QTest::newRow("word and blank") << line << QStringLiteral("The ") << QStringLiteral("quick brown fox, jumps.");
    QTest::newRow("case") << line << QStringLiteral("the QUICK") << QStringLiteral(" brown fox, jumps.");
    // The typed text has the blank after "fox" but not the comma, and the comma counts as passed,
    // so only "jumps." is left and it has no leading blank.
    QTest::newRow("comma left out") << line << QStringLiteral("The quick brown fox ")
                                    << QStringLiteral("jumps.");
    QTest::newRow("comma passed with the word") << line << QStringLiteral("The quick brown fox")
                                                << QStringLiteral(" jumps.");
    QTest::newRow("one slip") << line << QStringLiteral("The quack") << QStringLiteral(" brown fox, jumps.");
    QTest::newRow("doubled blank") << line << QStringLiteral("The  quick") << QStringLiteral(" brown fox, jumps.");
    QTest::newRow("other text") << line << QStringLiteral("Once upon a") << QString();
    QTest::newRow("first letter wrong") << line << QStringLiteral("x") << QString();
    QTest::newRow("whole line") << line << line << QString();
    // Ignoring case has to work past ASCII: "grüße" matches "Grüße", so the tail starts at the
    // blank after it.
    QTest::newRow("accented") << QStringLiteral("Grüße aus Köln") << QStringLiteral("grüße") << QStringLiteral(" aus Köln");
}

void TestGhostMatch::remainder()
{
    QFETCH(QString, suggestion);
    QFETCH(QString, typed);
    QFETCH(QString, rest);
    QCOMPARE(GhostMatch::Remainder(suggestion, typed), rest);
}

void TestGhostMatch::nextWord_data()
{
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<QString>("word");
    // A leading blank is returned together with the word after it, and the word stops before the
    // next blank.
    QTest::newRow("blank first") << QStringLiteral(" brown fox") << QStringLiteral(" brown");
    QTest::newRow("inside a word") << QStringLiteral("ick brown") << QStringLiteral("ick");
    // Trailing punctuation belongs to the word, so the last word keeps its full stop.
    QTest::newRow("last word") << QStringLiteral("jumps.") << QStringLiteral("jumps.");
    QTest::newRow("empty") << QString() << QString();
}

void TestGhostMatch::nextWord()
{
    QFETCH(QString, remainder);
    QFETCH(QString, word);
    QCOMPARE(GhostMatch::NextWord(remainder), word);
}

QUILLORA_TEST_MAIN(TestGhostMatch)
#include "tst_ghostmatch.moc"
