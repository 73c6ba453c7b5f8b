/*
 * Tests RtfWriter by writing QTextDocuments to RTF and checking the bytes, then reading them back
 * with RtfReader and comparing line descriptions from the RtfTest helpers. Most tests build the
 * same full sample document, write it, read it back and compare. Others check single escapes,
 * single attributes (built by buildCase) or a selection written as a fragment and pasted with
 * RtfReader::insertFragment. Three tests also pass the output through LibreOffice and are skipped
 * when it is not installed. writeFile and readFile only move bytes to and from those conversions.
 */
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
// Compares the shared lines first so a failure names the first differing line; the size check
// comes last and catches lines only one side has.
void compareLines(const QStringList &actual, const QStringList &expected)
{
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

// True only if the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Gives an empty array when the file cannot be opened, so the reader then sees no RTF at all.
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
    void writesWhatTheModelKeeps_data();
    void writesWhatTheModelKeeps();
    void libreOfficeKeepsLevelsSpacingBreaksAndTabs();
};

// Round trip through writer and reader: each attribute in the full sample must survive, judged by
// comparing RtfTest::describe of both documents.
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

// Tokenizes the written RTF and requires each control word to be one the reader's keyword table
// finds, or one of the listed table words.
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
            // The allowed control symbols are backslash, both braces, tilde, hyphen, underscore
            // and asterisk; any other escaped symbol fails with that character as the message.
            QVERIFY2(QByteArray("\\{}~-_*").contains(t.symbol), QByteArray(1, t.symbol).constData());
        }
    }
    // Guards against a vacuous pass: a nearly empty output, or a tokenizer that stops early, would
    // otherwise check almost nothing.
    QVERIFY(words > 100);
}

// Worked cases: é is U+00E9 = 233 with code page 1252 byte e9 as fallback; € is 8364 with 1252
// byte 0x80; Ж (1046) has no 1252 byte, so '?'. Values above 0x7fff are written as signed 16 bit:
// U+FB01 = 64257 − 65536 = −1279. 😀 is written as its two UTF-16 halves 0xD83D and 0xDE00, which
// give −10179 and −8704.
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
    // Without the blank, "\tabb" would read as one unknown control word.
    QTest::newRow("word then letter needs a blank") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    // No-break space, soft hyphen and non-breaking hyphen map to the RTF control symbols \~, \-
    // and \_.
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

// A selection inside one paragraph must paste into the caret's paragraph without splitting it. A
// selection of whole paragraphs must bring its paragraph mark and its picture.
void TestRtfWriter::fragmentJoinsTheCaretParagraph()
{
    QTextDocument source;
    RtfTest::buildFullDocument(source);
    QTextCursor sel(&source);
    // "Plain Arial10 " from the first paragraph: no paragraph mark.
    sel.setPosition(0);
    // Position 14 covers "Plain " (6) and "Arial10 " (8) and stops before the paragraph mark.
    sel.setPosition(14, QTextCursor::KeepAnchor);
    RtfWriter writer;
    const QByteArray part = writer.fragment(QTextDocumentFragment(sel), &source);
    // Matches the \par word but not longer words that start with it, such as \pard, because a
    // lowercase letter may not follow.
    const QRegularExpression parWord(QStringLiteral("\\\\par(?![a-z])"));
    QVERIFY(!QString::fromLatin1(part).contains(parWord));

    QTextDocument target;
    QTextCursor c(&target);
    c.insertText(QStringLiteral("<>"), RtfTest::baseFormat());
    // The fragment goes between '<' and '>', so any stray paragraph mark would split the single
    // block.
    c.setPosition(1);
    RtfReader reader;
    QVERIFY(reader.insertFragment(part, c));
    QCOMPARE(target.toPlainText(), QStringLiteral("<Plain Arial10 >"));
    QCOMPARE(target.blockCount(), 1);
    QTextCursor probe(&target);
    // Position 8 sits after the 'A' at 7, and the cursor reports the format of the character
    // before it.
    probe.setPosition(8); // inside "Arial10"
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    QCOMPARE(probe.charFormat().fontPointSize(), 10.0);

    // Whole paragraphs including the picture: the mark comes along, the picture too.
    const QTextBlock picture = source.findBlock(source.toPlainText().indexOf(QStringLiteral("Picture:")));
    sel.setPosition(picture.position());
    // Ending at the start of the next block puts the picture paragraph's own mark inside the
    // selection.
    sel.setPosition(picture.next().position(), QTextCursor::KeepAnchor);
    const QByteArray whole = writer.fragment(QTextDocumentFragment(sel), &source);
    QVERIFY(QString::fromLatin1(whole).contains(parWord));
    QVERIFY(whole.contains("\\pngblip"));
    // Pasting whole paragraphs at position 0 adds one block ahead of "<Plain Arial10 >", giving
    // two blocks.
    c.setPosition(0);
    QVERIFY(reader.insertFragment(whole, c));
    QCOMPARE(target.blockCount(), 2);
    QVERIFY(target.begin().text().startsWith(QStringLiteral("Picture: ")));
    QVERIFY(RtfTest::describe(target).value(2).contains(QLatin1String("image 40x30 shown 80x60")));
}

// Writes the full sample, lets LibreOffice re-export it as RTF, and reads that with RtfReader.
// Every attribute must still match, apart from those masked by the flags.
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
    // The same flags go to both sides so the masked details drop out of both descriptions equally.
    QStringList got = RtfTest::describe(back, flags);
    // Its RTF export spells the automatic text colour of shaded text as black.
    got.replaceInStrings(QStringLiteral("fg #000000 bg #cc99ff"), QStringLiteral("fg auto bg #cc99ff"));
    compareLines(got, RtfTest::describe(doc, flags));
}

// Converts the written RTF to UTF-8 text with LibreOffice and compares it with PlainTextCodec's
// encoding of the same document.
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
    // Drops a leading byte-order mark and turns CRLF into LF so only the text itself is compared.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString expected = QString::fromUtf8(PlainTextCodec::encode(&doc));
    QStringList got = text.split(u'\n');
    const QStringList want = expected.split(u'\n');
    // Both put the list labels before the items (LibreOffice indents them with blanks):
    // they show the kinds and starts.
    QStringList labels;
    // Captures the first run of non-blank characters after any leading blanks, that is, the list
    // label in front of the item.
    const QRegularExpression label(QStringLiteral("^\\s*(\\S+) "));
    for (QString &line : got) {
        const QRegularExpressionMatch m = label.match(line);
        if (m.hasMatch() && line.contains(QLatin1String(" Item "))) {
            labels << m.captured(1);
            // Removes only the leading blanks, so the label stays in the line that is compared
            // with the codec's output.
            line.remove(0, m.capturedStart(1));
        }
    }
    compareLines(got, want);
    // Two bullet items, then a numbered list going on from 3, lowercase and uppercase letters, and
    // lowercase and uppercase Roman numerals.
    QCOMPARE(labels, QStringList({QStringLiteral("\u2022"), QStringLiteral("\u2022"), "3.", "4.", "a.", "b.", "B.", "i.",
                                  "ii.", "IV.", "V."}));
}

namespace {
// Documents with one kind of attribute each, made as the editor makes them.
void buildCase(QTextDocument &doc, const QString &name)
{
    // Each case starts from an empty document whose first block already carries the base character
    // format.
    doc.clear();
    QTextCursor c(&doc);
    const QTextCharFormat base = RtfTest::baseFormat();
    c.setBlockCharFormat(base);
    if (name == QLatin1String("nested list")) {
        QTextListFormat levels[3] = {TextFormat::listFormat(2), TextFormat::listFormat(3), TextFormat::listFormat(1)};
        levels[1].setNumberSuffix(QStringLiteral(")"));
        levels[2].setProperty(TextFormat::ListBullet, QStringLiteral("\u25AA"));
        for (int level = 0; level < 3; ++level) {
            levels[level].setProperty(TextFormat::ListLevel, level);
            // Level 0 to 2 and one shared group value put all three paragraphs into one RTF list
            // (\ls1), differing only in \ilvl.
            levels[level].setProperty(TextFormat::ListGroup, 4711);
        }
        for (int level = 0; level < 3; ++level) {
            if (level > 0)
                c.insertBlock(QTextBlockFormat(), base);
            c.createList(levels[level]);
            c.insertText(QStringLiteral("level %1").arg(level), base);
        }
    } else if (name == QLatin1String("line spacing")) {
        QTextBlockFormat f;
        // The writer must put this out as \sl276\slmult1, a multiple of 240 twips: 276 / 240 =
        // 1.15 lines.
        TextFormat::setExactLineSpacing(f, 5, 276);
        c.setBlockFormat(f);
        c.insertText(QStringLiteral("1.15 lines"), base);
        // 272 twips = 13.6 pt; the expected output is \sl-272\slmult0, whose negative value marks
        // an exact height.
        TextFormat::setExactLineSpacing(f, 4, 272);
        c.insertBlock(f, base);
        c.insertText(QStringLiteral("exactly 13.6 pt"), base);
    } else if (name == QLatin1String("page break")) {
        c.insertText(QStringLiteral("one"), base);
        QTextBlockFormat f;
        TextFormat::setPageBreakBefore(f, true);
        c.insertBlock(f, base);
        c.insertText(QStringLiteral("two"), base);
    } else if (name == QLatin1String("tabs")) {
        QTextBlockFormat f;
        // The second stop is 65 pt = 1300 twips and is written with \tqr; the first is given
        // directly in twips and comes out unchanged as \tx1296.
        TextFormat::setTabStops(f, {TextFormat::TabStop::fromTwips(1296), {65, 2, 0}});
        c.setBlockFormat(f);
        c.insertText(QStringLiteral("a\tb\tc"), base);
    } else if (name == QLatin1String("style")) {
        QTextBlockFormat f;
        TextFormat::setStyleName(f, QStringLiteral("Text Body"));
        c.setBlockFormat(f);
        c.insertText(QStringLiteral("body"), base);
    } else if (name == QLatin1String("hidden")) {
        c.insertText(QStringLiteral("shown "), base);
        QTextCharFormat hidden = base;
        TextFormat::setHidden(hidden, true);
        c.insertText(QStringLiteral("secret"), hidden);
        c.insertText(QStringLiteral(" text"), base);
    } else if (name == QLatin1String("note")) {
        c.insertText(QStringLiteral("text"), base);
        QTextCharFormat mark = base;
        // A raised mark that carries FootnoteText is expected back as \chftn followed by a
        // \footnote group holding the note's text.
        TextFormat::setVerticalPosition(mark, 2);
        mark.setProperty(TextFormat::FootnoteText, QStringLiteral("The note."));
        c.insertText(QStringLiteral("1"), mark);
    } else if (name == QLatin1String("new picture")) {
        // An image added as a document resource, not loaded from RTF, must be written with
        // \pngblip.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:new.png")),
                        RtfTest::testImage(8, 8, qRgb(1, 2, 3)));
        QTextImageFormat img;
        img.setName(QStringLiteral("test:new.png"));
        c.insertImage(img);
    }
}
}

// Each row lists substrings the written RTF must contain for that buildCase document.
void TestRtfWriter::writesWhatTheModelKeeps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::newRow("nested list") << QStringLiteral("nested list")
                                 << QByteArrayList{"\\ls1\\ilvl0", "\\ls1\\ilvl1", "\\ls1\\ilvl2",
                                                   "\\levelnfc4\\levelnfcn4", "{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}",
                                                   "{\\leveltext\\'01\\u9642?;}", "{\\listtext\\pard\\plain a)\\tab}"};
    QTest::newRow("line spacing") << QStringLiteral("line spacing")
                                  << QByteArrayList{"\\sl276\\slmult1", "\\sl-272\\slmult0"};
    QTest::newRow("page break") << QStringLiteral("page break") << QByteArrayList{"\\pagebb"};
    QTest::newRow("tabs in twips") << QStringLiteral("tabs") << QByteArrayList{"\\tx1296\\tqr\\tx1300"};
    QTest::newRow("named style") << QStringLiteral("style")
                                 << QByteArrayList{"{\\s10\\ql\\sbasedon0 Text Body;}", "\\pard\\plain\\s10"};
    QTest::newRow("hidden text") << QStringLiteral("hidden") << QByteArrayList{"\\v secret\\v0 "};
    QTest::newRow("note") << QStringLiteral("note")
                          << QByteArrayList{"\\super{\\chftn}{\\footnote\\pard\\plain{\\super\\chftn}The note.}"};
    QTest::newRow("picture made here is PNG") << QStringLiteral("new picture") << QByteArrayList{"\\pngblip"};
}

// Checks the expected RTF pieces, then compares describeFidelity of the read-back document with
// the original.
void TestRtfWriter::writesWhatTheModelKeeps()
{
    QFETCH(QString, name);
    QFETCH(QByteArrayList, expected);
    QTextDocument doc;
    buildCase(doc, name);
    const QByteArray rtf = RtfWriter().toRtf(&doc);
    for (const QByteArray &part : expected)
        QVERIFY2(rtf.contains(part), (part + "\nnot in\n" + rtf).constData());
    QTextDocument back;
    QVERIFY(RtfReader().read(rtf, &back));
    // A picture made here comes back with the PNG bytes it was written in.
    QStringList got = RtfTest::describeFidelity(back);
    // Both sides' picture descriptions shrink to "pic png", so only the text after "pic new" or
    // "pic png" may differ.
    got.replaceInStrings(QRegularExpression(QStringLiteral("pic png \\w+")), QStringLiteral("pic png"));
    QStringList want = RtfTest::describeFidelity(doc);
    want.replaceInStrings(QRegularExpression(QStringLiteral("pic new \\w+")), QStringLiteral("pic png"));
    compareLines(got, want);
}

// Reads a hand-written RTF with three list levels, two line spacings, a page break and tab stops.
// It writes that again, then has LibreOffice take it to OpenDocument and back to RTF; the final
// read must match the first.
void TestRtfWriter::libreOfficeKeepsLevelsSpacingBreaksAndTabs()
{
    if (!RtfTest::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    // Read from RTF as a user's file would be, written here, then taken by LibreOffice to
    // OpenDocument and back to RTF.
    const QByteArray source =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}"
        "{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
        "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
        "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}\\fi-360\\li2160}"
        "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720 one\\par\\pard\\ls1\\ilvl1\\fi-360\\li1440 one a\\par"
        "\\pard\\ls1\\ilvl2\\fi-360\\li2160 square\\par\\pard\\ls1\\ilvl1\\fi-360\\li1440 one b\\par"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720 two\\par"
        "\\pard\\sl276\\slmult1 spaced 1.15\\par\\pard\\sl600\\slmult1 spaced 2.5\\par"
        "\\pard\\pagebb\\tx1296\\tqr\\tx3312 new\\tab page\\tab here\\par}";
    QTextDocument doc;
    QVERIFY(RtfReader().read(source, &doc));
    const QStringList expected = RtfTest::describeFidelity(doc);
    // Checks the source read before any conversion: the second paragraph is list level 1 labelled
    // "a)".
    QCOMPARE(expected.value(1), QStringLiteral("one a | L1 'a)'"));

    const QString dir = TestEnv::FreshFolder(QStringLiteral("lo-fidelity"));
    QVERIFY(writeFile(dir + QStringLiteral("/fidelity.rtf"), RtfWriter().toRtf(&doc)));
    QString log;
    const QString odt = RtfTest::convertWithLibreOffice(dir + QStringLiteral("/fidelity.rtf"), QStringLiteral("odt"),
                                                        dir + QStringLiteral("/odt"), &log);
    QVERIFY2(!odt.isEmpty(), qPrintable(log));
    // The second conversion starts from the OpenDocument file, not the first RTF, so both
    // LibreOffice import paths are used.
    const QString rtf = RtfTest::convertWithLibreOffice(odt, QStringLiteral("rtf"), dir + QStringLiteral("/rtf"), &log);
    QVERIFY2(!rtf.isEmpty(), qPrintable(log));
    QTextDocument back;
    RtfReader reader;
    QVERIFY2(reader.read(readFile(rtf), &back), qPrintable(reader.errorString()));
    compareLines(RtfTest::describeFidelity(back), expected);
}

QUILLORA_TEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
