/*
 * Tests WordBreak's word ranges and the URL finder with table rows whose '|' marks the position.
 * Split takes that marker out and gives the cleaned text with the marker's index. WordLeft is
 * checked by the text from its result up to the position. WordAtCaret and WordAround are checked
 * by the text between the start and end they return. URL rows list the substrings FindUrls
 * reports, in order.
 */
#include "editor/urldetector.h"
#include "editor/wordbreak.h"
#include "testenv.h"

#include <QtTest>

// Positions in the tables are marked with '|' in the text column.
namespace {
// Each row must hold exactly one '|'; its index becomes the position in the text without it.
std::pair<QString, int> Split(const QString &marked)
{
    const int at = int(marked.indexOf(QLatin1Char('|')));
    QString text = marked;
    text.remove(at, 1);
    return {text, at};
}
}

class TestWordBreak : public QObject {
    Q_OBJECT
private slots:
    void wordLeft_data();
    void wordLeft();
    void wordAtCaret_data();
    void wordAtCaret();
    void wordAround_data();
    void wordAround();
    void urls_data();
    void urls();
};

void TestWordBreak::wordLeft_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("word"); // text from the word-left start to the position

    QTest::newRow("end of word") << "hello world|" << "world";
    QTest::newRow("inside word") << "hello wor|ld" << "wor";
    QTest::newRow("after one blank") << "hello world |" << "world ";
    QTest::newRow("after two blanks") << "hello world  |" << "world  ";
    QTest::newRow("after tab") << "one\t|" << "one\t";
    // Punctuation forms its own run: from after "teh," the step back stops at the comma.
    QTest::newRow("comma after word") << "teh,|" << ",";
    QTest::newRow("period and blank") << "end. |" << ". ";
    QTest::newRow("punctuation run") << "wait...|" << "...";
    QTest::newRow("letters and digits") << "see A2b|" << "A2b";
    QTest::newRow("accented letters") << "le café|" << "café";
    QTest::newRow("combining mark") << QString::fromUtf8("x cafe\xCC\x81|") << QString::fromUtf8("cafe\xCC\x81");
    // The apostrophe breaks the word, so only "t" is taken.
    QTest::newRow("apostrophe splits") << "don't|" << "t";
    QTest::newRow("start of text") << "|hello" << "";
    QTest::newRow("only blanks") << "   |" << "   ";
    // A paragraph separator (U+2029) stands alone as one step, and blanks after it join it.
    QTest::newRow("paragraph break alone") << QString::fromUtf16(u"teh\u2029|") << QString::fromUtf16(u"\u2029");
    QTest::newRow("word before break") << QString::fromUtf16(u"one\u2029teh|") << "teh";
    QTest::newRow("blanks after break") << QString::fromUtf16(u"one\u2029  |") << QString::fromUtf16(u"\u2029  ");
    QTest::newRow("line break") << QString::fromUtf16(u"a\u2028b|") << "b";
    // The object replacement character for a picture counts as a word of its own.
    QTest::newRow("picture is a word") << QString::fromUtf16(u"x\uFFFC|") << QString::fromUtf16(u"\uFFFC");
    QTest::newRow("no-break space is blank") << QString::fromUtf16(u"word\u00A0|") << QString::fromUtf16(u"word\u00A0");
    QTest::newRow("word after hyphen") << "well-known|" << "known";
    // The position equals the text length, the last valid caret place.
    QTest::newRow("position past end") << "abc|" << "abc";
}

void TestWordBreak::wordLeft()
{
    QFETCH(QString, marked);
    QFETCH(QString, word);
    const auto [text, position] = Split(marked);
    const int start = WordBreak::WordLeft(text, position);
    QCOMPARE(text.mid(start, position - start), word);
}

void TestWordBreak::wordAtCaret_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("word");

    QTest::newRow("inside a word") << "find the wo|rd here" << "word";
    QTest::newRow("start of a word") << "find |word here" << "word";
    QTest::newRow("end of a word before blank") << "find word| here" << "word";
    QTest::newRow("before hyphen") << "well|-known" << "well";
    QTest::newRow("end of text") << "last word|" << "word";
    QTest::newRow("empty text") << "|" << "";
    // Between two blanks the word to the left is chosen.
    QTest::newRow("between blanks") << "one | two" << "one";
}

void TestWordBreak::wordAtCaret()
{
    QFETCH(QString, marked);
    QFETCH(QString, word);
    const auto [text, caret] = Split(marked);
    const auto [start, end] = WordBreak::WordAtCaret(text, caret);
    QCOMPARE(text.mid(start, end - start), word);
}

void TestWordBreak::wordAround_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("word");

    QTest::newRow("inside") << "a bo|ld word" << "bold";
    // At a word's start or end WordAround gives an empty range; only a position strictly inside a
    // word yields it.
    QTest::newRow("at word start") << "a |bold word" << "";
    QTest::newRow("at word end") << "a bold| word" << "";
    QTest::newRow("between blanks") << "a  | b" << "";
    QTest::newRow("digits count") << "x 12|34 y" << "1234";
}

void TestWordBreak::wordAround()
{
    QFETCH(QString, marked);
    QFETCH(QString, word);
    const auto [text, position] = Split(marked);
    const auto [start, end] = WordBreak::WordAround(text, position);
    QCOMPARE(text.mid(start, end - start), word);
}

void TestWordBreak::urls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("http") << "see http://example.org/a?b=1 now" << QStringList{"http://example.org/a?b=1"};
    // A trailing period is left out of the URL.
    QTest::newRow("sentence end") << "Go to https://example.org." << QStringList{"https://example.org"};
    QTest::newRow("in brackets") << "(www.example.org)" << QStringList{"www.example.org"};
    // Enclosing brackets are dropped, but a balanced pair inside the URL is kept.
    QTest::newRow("brackets inside") << "https://en.wikipedia.org/wiki/Foo_(bar)" << QStringList{"https://en.wikipedia.org/wiki/Foo_(bar)"};
    QTest::newRow("mailto") << "write mailto:a@b.c" << QStringList{"mailto:a@b.c"};
    QTest::newRow("two") << "ftp://x.y and file:///tmp/a" << QStringList{"ftp://x.y", "file:///tmp/a"};
    // A scheme with nothing after it is no URL, and a scheme glued to a preceding letter is not
    // found.
    QTest::newRow("scheme alone") << "http: nothing" << QStringList{};
    QTest::newRow("plain text") << "no links: here" << QStringList{};
    QTest::newRow("inside a word") << "xhttp://a.b" << QStringList{};
}

void TestWordBreak::urls()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QStringList got;
    for (const TUrlRange &r : FindUrls(text))
        got << text.mid(r.Start, r.Length);
    QCOMPARE(got, found);
    if (!found.isEmpty() && found.first().startsWith(QLatin1String("www.")))
        QCOMPARE(UrlFromText(found.first()).scheme(), QStringLiteral("http"));
}

QUILLORA_TEST_MAIN(TestWordBreak)
#include "tst_wordbreak.moc"
