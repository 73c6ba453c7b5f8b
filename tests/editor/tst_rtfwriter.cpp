#include "editor/plaintextcodec.h"
#include "editor/rtfkeywords.h"
#include "editor/rtfreader.h"
#include "editor/rtftokenizer.h"
#include "editor/rtfwriter.h"
#include "rtftesthelpers.h"
#include "testenv.h"

#include <QFile>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {
void compareLines(const QStringList &actual, const QStringList &expected)
{
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryAttribute();
    void writesOnlyWordsTheReaderKnows();
    void escapesText_data();
    void escapesText();
    void fragmentJoinsTheCaretParagraph();
    void libreOfficeReadsEveryAttribute();
    void libreOfficeGivesBackTheText();
};

void TestRtfWriter::roundTripKeepsEveryAttribute()
{
    QTextDocument doc;
    RtfTest::buildFullDocument(doc);
    RtfWriter writer;
    const QByteArray rtf = writer.toRtf(&doc);
    QTextDocument back;
    RtfReader reader;
    QVERIFY2(reader.read(rtf, &back), qPrintable(reader.errorString()));
    compareLines(RtfTest::describe(back), RtfTest::describe(doc));

    // A second pass writes the same bytes: nothing drifts.
    QCOMPARE(writer.toRtf(&back), rtf);
}

void TestRtfWriter::writesOnlyWordsTheReaderKnows()
{
    QTextDocument doc;
    RtfTest::buildFullDocument(doc);
    const QByteArray rtf = RtfWriter().toRtf(&doc);
    // Structure words of the list and style tables that the reader passes over on purpose.
    const QSet<QByteArray> passedOver{"listtemplateid", "listhybrid", "leveljc", "leveljcn", "levelfollow",
                                      "listoverridecount", "sbasedon", "snext", "fnil"};
    RtfTokenizer tokens(rtf);
    int words = 0;
    for (RtfTokenizer::Token t = tokens.next(); t.type != RtfTokenizer::End; t = tokens.next()) {
        if (t.type == RtfTokenizer::ControlWord) {
            ++words;
            const QByteArray name = t.name.toByteArray();
            QVERIFY2(RtfKeyword::find(t.name) || passedOver.contains(name), name.constData());
        } else if (t.type == RtfTokenizer::ControlSymbol) {
            QVERIFY2(QByteArray("\\{}~-_*").contains(t.symbol), QByteArray(1, t.symbol).constData());
        }
    }
    QVERIFY(words > 100);
}

void TestRtfWriter::escapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("braces and backslash") << QStringLiteral("a{b}c\\d") << QByteArray("a\\{b\\}c\\\\d");
    QTest::newRow("latin-1 with fallback") << QStringLiteral("café") << QByteArray("caf\\u233\\'e9");
    QTest::newRow("euro falls back to 0x80") << QStringLiteral("€") << QByteArray("\\u8364\\'80");
    QTest::newRow("no 1252 byte: question mark") << QStringLiteral("Ж") << QByteArray("\\u1046?");
    QTest::newRow("above 0x7fff is negative") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
    QTest::newRow("surrogate pair") << QStringLiteral("😀") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("word then letter needs a blank") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("specials") << (QString(QChar(0xA0)) + QChar(0xAD) + QChar(0x2011)) << QByteArray("\\~\\-\\_");
}

void TestRtfWriter::escapesText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text, RtfTest::baseFormat());
    const QByteArray rtf = RtfWriter().toRtf(&doc);
    QVERIFY2(rtf.contains(expected), rtf.constData());
    QTextDocument back;
    QVERIFY(RtfReader().read(rtf, &back));
    QCOMPARE(back.toRawText(), text);
}

void TestRtfWriter::fragmentJoinsTheCaretParagraph()
{
    QTextDocument source;
    RtfTest::buildFullDocument(source);
    QTextCursor sel(&source);
    // "Plain Arial10 " from the first paragraph: no paragraph mark.
    sel.setPosition(0);
    sel.setPosition(14, QTextCursor::KeepAnchor);
    RtfWriter writer;
    const QByteArray part = writer.fragment(QTextDocumentFragment(sel), &source);
    const QRegularExpression parWord(QStringLiteral("\\\\par(?![a-z])"));
    QVERIFY(!QString::fromLatin1(part).contains(parWord));

    QTextDocument target;
    QTextCursor c(&target);
    c.insertText(QStringLiteral("<>"), RtfTest::baseFormat());
    c.setPosition(1);
    RtfReader reader;
    QVERIFY(reader.insertFragment(part, c));
    QCOMPARE(target.toPlainText(), QStringLiteral("<Plain Arial10 >"));
    QCOMPARE(target.blockCount(), 1);
    QTextCursor probe(&target);
    probe.setPosition(8); // inside "Arial10"
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    QCOMPARE(probe.charFormat().fontPointSize(), 10.0);

    // Whole paragraphs including the picture: the mark comes along, the picture too.
    const QTextBlock picture = source.findBlock(source.toPlainText().indexOf(QStringLiteral("Picture:")));
    sel.setPosition(picture.position());
    sel.setPosition(picture.next().position(), QTextCursor::KeepAnchor);
    const QByteArray whole = writer.fragment(QTextDocumentFragment(sel), &source);
    QVERIFY(QString::fromLatin1(whole).contains(parWord));
    QVERIFY(whole.contains("\\pngblip"));
    c.setPosition(0);
    QVERIFY(reader.insertFragment(whole, c));
    QCOMPARE(target.blockCount(), 2);
    QVERIFY(target.begin().text().startsWith(QStringLiteral("Picture: ")));
    QVERIFY(RtfTest::describe(target).value(2).contains(QLatin1String("image 40x30 shown 80x60")));
}

void TestRtfWriter::libreOfficeReadsEveryAttribute()
{
    if (!RtfTest::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString dir = TestEnv::FreshFolder(QStringLiteral("lo-attributes"));
    QTextDocument doc;
    RtfTest::buildFullDocument(doc);
    QVERIFY(writeFile(dir + QStringLiteral("/full.rtf"), RtfWriter().toRtf(&doc)));
    QString log;
    const QString out = RtfTest::convertWithLibreOffice(dir + QStringLiteral("/full.rtf"), QStringLiteral("rtf"),
                                                        dir + QStringLiteral("/out"), &log);
    QVERIFY2(!out.isEmpty(), qPrintable(log));
    QTextDocument back;
    RtfReader reader;
    QVERIFY2(reader.read(readFile(out), &back), qPrintable(reader.errorString()));
    // LibreOffice has no bar tabs and writes every font with its own character set and pitch.
    const int flags = RtfTest::NoCharSet | RtfTest::NoBarTabs;
    QStringList got = RtfTest::describe(back, flags);
    // Its RTF export spells the automatic text colour of shaded text as black.
    got.replaceInStrings(QStringLiteral("fg #000000 bg #cc99ff"), QStringLiteral("fg auto bg #cc99ff"));
    compareLines(got, RtfTest::describe(doc, flags));
}

void TestRtfWriter::libreOfficeGivesBackTheText()
{
    if (!RtfTest::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString dir = TestEnv::FreshFolder(QStringLiteral("lo-text"));
    QTextDocument doc;
    RtfTest::buildFullDocument(doc);
    QVERIFY(writeFile(dir + QStringLiteral("/text.rtf"), RtfWriter().toRtf(&doc)));
    QString log;
    const QString out = RtfTest::convertWithLibreOffice(dir + QStringLiteral("/text.rtf"),
                                                        QStringLiteral("txt:Text (encoded):UTF8"),
                                                        dir + QStringLiteral("/out"), &log);
    QVERIFY2(!out.isEmpty(), qPrintable(log));
    QString text = QString::fromUtf8(readFile(out));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString expected = QString::fromUtf8(PlainTextCodec::encode(&doc));
    QStringList got = text.split(u'\n');
    const QStringList want = expected.split(u'\n');
    // LibreOffice puts the list labels before the items: they show the kinds and starts.
    QStringList labels;
    const QRegularExpression label(QStringLiteral("^\\s*(\\S+) "));
    for (QString &line : got) {
        const QRegularExpressionMatch m = label.match(line);
        if (m.hasMatch() && line.contains(QLatin1String(" Item "))) {
            labels << m.captured(1);
            line.remove(0, m.capturedLength());
        }
    }
    compareLines(got, want);
    QCOMPARE(labels, QStringList({QStringLiteral("\u2022"), QStringLiteral("\u2022"), "3.", "4.", "a.", "b.", "B.", "i.",
                                  "ii.", "IV.", "V."}));
}

QUILLORA_TEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
