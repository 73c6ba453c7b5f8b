/*
 * Tests RtfReader on files saved by WordPad, Word and LibreOffice and on short hand-written RTF
 * strings. It checks text, character and paragraph formats, lists, pictures, and fragments
 * inserted into an existing QTextDocument. Helpers in the anonymous namespace find a run by
 * searching toRawText and a paragraph by its opening words, then reduce formats to values that can
 * be compared; listOf turns list membership into one string. Each data-driven slot pairs a _data
 * table with a test that wraps every row in a full RTF string. Several tests write the document
 * back with RtfWriter and read it again, so reader and writer are checked together, and fidelity
 * also requires a second save to produce identical bytes.
 */
#include "editor/plaintextcodec.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "rtftesthelpers.h"
#include "testenv.h"

#include <QBuffer>
#include <QFile>
#include <QTextDocumentWriter>
#include <QtTest>

#include <zlib.h>

namespace {
// Returns the whole file, or an empty array when it cannot be opened; the badInput "empty" row
// shows the reader then fails, so a missing data file makes QVERIFY2 report the reader's error
// string.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The character format of the first character of text in the document.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    // toRawText keeps each paragraph separator and object character as one code unit, so an index
    // into it is also a cursor position in the document.
    const int at = int(doc.toRawText().indexOf(text));
    if (at < 0)
        qWarning() << "not found:" << text;
    // QTextCursor needs a non-const document; this cursor only reads a format and never edits.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // A cursor reports the format of the character before it, so at + 1 reads the first character
    // of the match; text found at 6 puts the cursor at 7 and reads position 6. When nothing is
    // found, at is -1, the clamp gives 1, and the document's first character is read after the
    // warning.
    c.setPosition(std::max(0, at) + 1);
    return c.charFormat();
}

// Returns the first paragraph whose text begins with start, so callers pass prefixes long enough
// to pick one paragraph; if none matches, it warns and returns an invalid block.
QTextBlock blockOf(const QTextDocument &doc, const QString &start)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(start))
            return b;
    }
    qWarning() << "no paragraph starts with" << start;
    return {};
}

// Only the first font family is compared; a format with no families yields an empty string,
// because QStringList::value returns a default value past the end.
QString family(const QTextCharFormat &f) { return f.fontFamilies().toStringList().value(0); }

// Flattens list membership into "kind/start/item", where item is the zero-based itemNumber;
// "2/1/1" is the second paragraph of a kind-2 list that starts at 1, and a paragraph outside any
// list gives "none".
QString listOf(const QTextBlock &b)
{
    const QTextList *l = b.textList();
    if (!l)
        return QStringLiteral("none");
    // The kind and start come from the list's shared format, so every item of one list shows the
    // same first two fields and only the item number differs.
    return QStringLiteral("%1/%2/%3")
        .arg(TextFormat::numberingKind(l->format()))
        .arg(TextFormat::numberingStart(l->format()))
        .arg(l->itemNumber(b));
}

// Lower-case hex digits, the form the picture cases put after a blip control word inside \pict.
QByteArray hex(const QByteArray &data) { return data.toHex(); }

// Encodes the image in the named format into an in-memory buffer; the returned bytes are what the
// picture cases embed, and their size feeds the \bin count.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Builds one PNG chunk: a four-byte big-endian length of the data alone, then the type and data,
// then the zlib CRC-32 of type plus data, also big-endian.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    // The length counts only data, not the four type bytes; for the empty IEND chunk all four
    // length bytes are zero.
    out.append(char(data.size() >> 24)).append(char(data.size() >> 16)).append(char(data.size() >> 8)).append(char(data.size()));
    const QByteArray body = type + data;
    out += body;
    // crc32 starting from 0 computes the checksum of just these bytes, with no earlier running
    // value.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// A valid PNG header that announces a 100000 x 100000 picture.
QByteArray hugePng()
{
    // IHDR data begins with width and then height, each as a 32-bit big-endian value written one
    // byte at a time.
    QByteArray ihdr;
    for (int v : {100000, 100000})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    // The five one-byte fields that follow: bit depth 8, colour type 2, then zero for the
    // compression, filter and interlace methods, in the order the PNG header uses.
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    // Signature, header, a data chunk of only 64 zero bytes, and the end chunk: the header
    // announces 100000 by 100000 pixels that the data cannot hold. The badInput row using it
    // expects no picture and a successful read.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray(64, '\0')) +
           pngChunk("IEND", QByteArray());
}
}

// Each private slot is one QtTest case; a slot ending in _data fills the table that its namesake
// reads row by row through QFETCH.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void wordPadFile();
    void wordFile();
    void libreOfficeFile();
    void libreOfficeFromOdt();
    void codePages_data();
    void codePages();
    void unicode_data();
    void unicode();
    void lineSpacing_data();
    void lineSpacing();
    void tabStops();
    void headings();
    void pictures_data();
    void pictures();
    void fragmentIntoParagraph();
    void fragmentWithParagraphs();
    void fragmentIntoList();
    void badInput_data();
    void badInput();
    void fidelity_data();
    void fidelity();
    void fromTheWild_data();
    void fromTheWild();
    void hiddenTextTakesNoRoom();
};

// Reads a WordPad file and checks it phrase by phrase: character formats, code-page text, \pn
// lists, paragraph spacing and alignment, tab stops, named special characters, and how the final
// paragraphs end.
void TestRtfReader::wordPadFile()
{
    QTextDocument doc;
    RtfReader reader;
    // QVERIFY2 prints errorString when read fails, so a parse failure names its cause instead of
    // only reporting false.
    QVERIFY2(reader.read(readFile(QFINDTESTDATA("../data/editor/wordpad.rtf")), &doc), qPrintable(reader.errorString()));

    const QTextCharFormat plain = formatOf(doc, QStringLiteral("Plain"));
    QCOMPARE(family(plain), QStringLiteral("Calibri"));
    QCOMPARE(plain.fontPointSize(), 11.0);
    // Weight is checked against a threshold: anything from DemiBold up counts as bold, so the
    // plain run must stay below it, while the bold run elsewhere passes QVERIFY.
    QCOMPARE(plain.fontWeight() >= QFont::DemiBold, false);
    QVERIFY(formatOf(doc, QStringLiteral("bold")).fontWeight() >= QFont::DemiBold);
    QVERIFY(formatOf(doc, QStringLiteral("italic")).fontItalic());
    // Underline kinds are told apart by number, 1 for the run called underline and 3 for the
    // double one; wordFile expects the same pair.
    QCOMPARE(TextFormat::underlineType(formatOf(doc, QStringLiteral("underline"))), 1);
    QCOMPARE(TextFormat::underlineType(formatOf(doc, QStringLiteral("double"))), 3);
    QVERIFY(formatOf(doc, QStringLiteral("struck")).fontStrikeOut());
    QCOMPARE(TextFormat::verticalPosition(formatOf(doc, QStringLiteral("2 H"))), 2);
    QCOMPARE(TextFormat::verticalPosition(formatOf(doc, QStringLiteral("2O"))), 1);
    QCOMPARE(TextFormat::textColor(formatOf(doc, QStringLiteral("red"))), std::optional<QColor>(QColor(255, 0, 0)));
    // The plain run carries no text colour at all, not an explicit black, so std::nullopt is
    // expected rather than a QColor.
    QCOMPARE(TextFormat::textColor(plain), std::nullopt);
    QCOMPARE(TextFormat::highlightColor(formatOf(doc, QStringLiteral("marked"))), std::optional<QColor>(QColor(255, 255, 0)));
    // The highlight must not reach the run found at " caf", so highlightColor there is empty.
    QCOMPARE(TextFormat::highlightColor(formatOf(doc, QStringLiteral(" caf"))), std::nullopt);
    const QTextCharFormat mono = formatOf(doc, QStringLiteral("mono"));
    QCOMPARE(family(mono), QStringLiteral("Consolas"));
    // The monospaced run's Pitch property reads 1, next to its Consolas family.
    QCOMPARE(mono.intProperty(TextFormat::Pitch), 1);

    // \ansicpg1252 bytes, and bytes of fonts with their own character sets.
    QVERIFY(doc.toRawText().contains(QStringLiteral("café “quoted” – dash")));
    // Three scripts share one paragraph, and each must come out as its own letters, not as bytes
    // read in the document's code page.
    QCOMPARE(blockOf(doc, QStringLiteral("Ł")).text(), QStringLiteral("Łódź Привет Αθήνα"));
    // The Cyrillic run keeps character set 204, the number the codePages table uses with
    // \fcharset204 to read \'e9 as й.
    QCOMPARE(formatOf(doc, QStringLiteral("Привет")).intProperty(TextFormat::CharSet), 204);
    QCOMPARE(family(formatOf(doc, QStringLiteral("Αθήνα"))), QStringLiteral("Courier New Greek"));

    // \pn numbering: the number text (\pntext) is not part of the text.
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("first bullet"))), QStringLiteral("1/1/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("second bullet"))), QStringLiteral("1/1/1"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("number one"))), QStringLiteral("2/1/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("number two"))), QStringLiteral("2/1/1"));
    // "letter c" reads 3/3/0: its list starts at 3, not 1, and it is still item 0.
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("letter c"))), QStringLiteral("3/3/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("letter d"))), QStringLiteral("3/3/1"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("upper B"))), QStringLiteral("4/2/0"));
    // The two roman runs use kinds 5 and 6; fragmentIntoList ties \pnucrm to kind 6 with its own
    // start.
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("roman iv"))), QStringLiteral("5/4/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("roman II"))), QStringLiteral("6/2/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("centred"))), QStringLiteral("none"));
    // The bullet paragraph hangs its first line: firstIndent is negative (-18) while leftIndent is
    // 36.
    const QTextBlockFormat bullet = blockOf(doc, QStringLiteral("first bullet")).blockFormat();
    QCOMPARE(TextFormat::firstIndent(bullet), -18);
    QCOMPARE(TextFormat::leftIndent(bullet), 36);
    QCOMPARE(TextFormat::spaceAfter(bullet), 10);

    const QTextBlockFormat centred = blockOf(doc, QStringLiteral("centred")).blockFormat();
    // Alignment numbers follow the fragment tests: 1 is the right alignment set there, 2 comes
    // from \qc, 3 from \qj.
    QCOMPARE(TextFormat::alignment(centred), 2);
    QCOMPARE(TextFormat::spaceBefore(centred), 12);
    QCOMPARE(TextFormat::spaceAfter(centred), 6);
    // Rule numbers follow lineSpacing_data's rows: 4 exactly, 2 double, 3 at least, 5 a multiple;
    // values are in points, as \sl300 reading 15 there shows.
    QCOMPARE(TextFormat::lineSpacingRule(centred), 4);
    QCOMPARE(TextFormat::lineSpacingValue(centred), 18);
    const QTextBlockFormat right = blockOf(doc, QStringLiteral("right double")).blockFormat();
    QCOMPARE(TextFormat::alignment(right), 1);
    QCOMPARE(TextFormat::lineSpacingRule(right), 2);
    const QTextBlockFormat justified = blockOf(doc, QStringLiteral("justified")).blockFormat();
    QCOMPARE(TextFormat::alignment(justified), 3);
    QCOMPARE(TextFormat::lineSpacingRule(justified), 3);
    QCOMPARE(TextFormat::lineSpacingValue(justified), 15);
    QCOMPARE(TextFormat::rightIndent(justified), 36);
    // WordPad's 1.15 lines: a multiple, kept exactly.
    QCOMPARE(TextFormat::lineSpacingRule(blockOf(doc, QStringLiteral("Plain")).blockFormat()), 5);
    // 276 twips against 240 for one line is 1.15; lineSpacingTwips keeps that raw measure.
    QCOMPARE(TextFormat::lineSpacingTwips(blockOf(doc, QStringLiteral("Plain")).blockFormat()), 276);
    // Stops as {position, kind, leader}, positions in points; the tabStops test shows twips
    // divided by 20, with \tx1440 reading 72.
    QCOMPARE(TextFormat::tabStops(blockOf(doc, QStringLiteral("a\t")).blockFormat()),
             (QList<TextFormat::TabStop>{{72, 0, 0}, {144, 1, 0}, {216, 2, 0}, {288, 3, 0}}));

    // Named specials and escapes become single characters inside one paragraph; the \line break is
    // U+2028, so the text after it stays in this block.
    QCOMPARE(blockOf(doc, QStringLiteral("emdash")).text(),
             QStringLiteral("emdash\u2014endash\u2013bullet\u2022 \u2018q\u2019 \u201Cqq\u201D nb\u00A0sp soft\u00ADhy "
                            "nb\u2011hy line\u2028next"));
    // An empty paragraph keeps the size of its mark; the final \par adds no paragraph.
    const QTextBlock empty = blockOf(doc, QStringLiteral("emdash")).next();
    // An empty block's only format is its paragraph mark, which is where the 20-point size checked
    // next survives.
    QCOMPARE(empty.text(), QString());
    QCOMPARE(empty.charFormat().fontPointSize(), 20.0);
    // The last block is "last", so the trailing \par added no empty block after it.
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("last"));
}

// Reads a Word file and checks that destinations other than the body drop out, that heading levels
// come from styles, that a footnote rides on its mark, that lists follow \listtable and \ls, and
// that a picture uses its PNG at goal size.
void TestRtfReader::wordFile()
{
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(readFile(QFINDTESTDATA("../data/editor/word.rtf")), &doc), qPrintable(reader.errorString()));
    const QString text = doc.toPlainText();
    // Header, footer, footnote, field instructions, bookmarks and the info group are not text.
    for (const char *hidden : {"HEADER", "FOOTER", "FOOTNOTE", "HYPERLINK", "Sample", "ACME", "mark"})
        QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
    // The first block is the title, so no header or info text has produced a block before it.
    QCOMPARE(doc.begin().text(), QStringLiteral("Title heading"));

    QCOMPARE(blockOf(doc, QStringLiteral("Title")).blockFormat().headingLevel(), 1);
    QCOMPARE(blockOf(doc, QStringLiteral("Second")).blockFormat().headingLevel(), 2);
    QCOMPARE(blockOf(doc, QStringLiteral("Third")).blockFormat().headingLevel(), 3);
    QCOMPARE(blockOf(doc, QStringLiteral("Body")).blockFormat().headingLevel(), 0);
    // Heading level 1 does not bring bold with it: the title run is 16 point and stays below
    // DemiBold.
    QCOMPARE(formatOf(doc, QStringLiteral("Title")).fontPointSize(), 16.0);
    QCOMPARE(formatOf(doc, QStringLiteral("Title")).fontWeight() >= QFont::DemiBold, false);
    QVERIFY(formatOf(doc, QStringLiteral("Second")).fontWeight() >= QFont::DemiBold);

    QCOMPARE(blockOf(doc, QStringLiteral("Body")).text(),
             QStringLiteral("Body with bold, red, highlighted, shaded, underdouble, a footnote1, a link and „Polish” Łódź Москва."));
    // The footnote's mark is its number; its text is kept on the mark.
    QCOMPARE(formatOf(doc, QStringLiteral("1, a link")).stringProperty(TextFormat::FootnoteText), QStringLiteral("FOOTNOTE TEXT"));
    QVERIFY(formatOf(doc, QStringLiteral("bold")).fontWeight() >= QFont::DemiBold);
    QCOMPARE(TextFormat::textColor(formatOf(doc, QStringLiteral("red"))), std::optional<QColor>(QColor(255, 0, 0)));
    QCOMPARE(TextFormat::highlightColor(formatOf(doc, QStringLiteral("highlighted"))), std::optional<QColor>(QColor(255, 255, 0)));
    // Shading behind a run is read into the highlight colour, here 51, 153, 102, just as a true
    // highlight is.
    QCOMPARE(TextFormat::highlightColor(formatOf(doc, QStringLiteral("shaded"))), std::optional<QColor>(QColor(51, 153, 102)));
    QCOMPARE(TextFormat::underlineType(formatOf(doc, QStringLiteral("under"))), 1);
    QCOMPARE(TextFormat::underlineType(formatOf(doc, QStringLiteral("double"))), 3);
    // The link text keeps the blue of its field result, while the HYPERLINK instruction stays out
    // of the text.
    QCOMPARE(TextFormat::textColor(formatOf(doc, QStringLiteral("link"))), std::optional<QColor>(QColor(0, 0, 255)));
    QCOMPARE(formatOf(doc, QStringLiteral("Body")).fontPointSize(), 11.0);

    // \listtable and \ls: kinds, starts, levels and an override of the start.
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Bullet one"))), QStringLiteral("1/1/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Bullet two"))), QStringLiteral("1/1/1"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Number one"))), QStringLiteral("2/1/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Nested letter"))), QStringLiteral("3/1/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Number two"))), QStringLiteral("2/1/1"));
    // Both lists here are at item 0, so each start alone sets the first label: 5 for the roman
    // list and 7 for the upper-letter one.
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Roman from five"))), QStringLiteral("5/5/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("Upper letter"))), QStringLiteral("4/7/0"));
    // The nested paragraph one level deeper reads a left indent of 72.
    QCOMPARE(TextFormat::leftIndent(blockOf(doc, QStringLiteral("Nested")).blockFormat()), 72);

    // The PNG of \shppict, shown at its goal size; the metafile of \nonshppict is left out.
    const QTextBlock picture = blockOf(doc, QString(QChar::ObjectReplacementCharacter));
    QCOMPARE(picture.text(), QString(QChar::ObjectReplacementCharacter) + QStringLiteral(" after picture"));
    // The block's first fragment is the image; its format holds both the display size and the
    // resource name.
    const QTextImageFormat image = picture.begin().fragment().charFormat().toImageFormat();
    QCOMPARE(image.width(), 60.0);
    QCOMPARE(image.height(), 40.0);
    // The pixels are kept as a document resource under the format's name, at their own 4 by 3
    // size, whatever size is shown.
    const QImage pixels = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QCOMPARE(pixels.size(), QSize(4, 3));
    QCOMPARE(QColor(pixels.pixel(1, 1)), QColor(0, 128, 255));

    // The "Right" paragraph combines right alignment, exactly 15 points of line spacing, and one
    // tab stop at 432 points of kind 2 with leader 1.
    const QTextBlockFormat rightExactly = blockOf(doc, QStringLiteral("Right")).blockFormat();
    QCOMPARE(TextFormat::alignment(rightExactly), 1);
    QCOMPARE(TextFormat::lineSpacingRule(rightExactly), 4);
    QCOMPARE(TextFormat::lineSpacingValue(rightExactly), 15);
    QCOMPARE(TextFormat::tabStops(rightExactly), (QList<TextFormat::TabStop>{{432, 2, 1}}));
    // Rule 1 is one and a half lines, as lineSpacing_data's \sl360\slmult1 row shows.
    QCOMPARE(TextFormat::lineSpacingRule(blockOf(doc, QStringLiteral("Centred")).blockFormat()), 1);
    // Word's default spacing of 1.08 lines, kept exactly.
    QCOMPARE(TextFormat::lineSpacingRule(blockOf(doc, QStringLiteral("Body")).blockFormat()), 5);
    // 259 twips over 240 is about 1.08 lines; a rounded multiple would lose it, so the twips are
    // compared directly.
    QCOMPARE(TextFormat::lineSpacingTwips(blockOf(doc, QStringLiteral("Body")).blockFormat()), 259);
}

// Compares a LibreOffice-written RTF with the document RtfTest::buildFullDocument builds, line by
// line through RtfTest::describe.
void TestRtfReader::libreOfficeFile()
{
    // Written by LibreOffice 7.4 from the full test document.
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(readFile(QFINDTESTDATA("../data/editor/libreoffice-7.4.rtf")), &doc),
             qPrintable(reader.errorString()));
    QTextDocument expected;
    RtfTest::buildFullDocument(expected);
    // Character sets and bar tabs are left out of both descriptions, so those properties play no
    // part in this comparison.
    const int flags = RtfTest::NoCharSet | RtfTest::NoBarTabs;
    QStringList got = RtfTest::describe(doc, flags);
    // In the read document, an explicit black foreground on the run with background #cc99ff is
    // rewritten as automatic before comparing.
    got.replaceInStrings(QStringLiteral("fg #000000 bg #cc99ff"), QStringLiteral("fg auto bg #cc99ff"));
    const QStringList want = RtfTest::describe(expected, flags);
    // Lines are compared pairwise first, so a failure names the first differing line; the count is
    // checked only after that.
    for (int i = 0; i < std::min(got.size(), want.size()); ++i)
        QCOMPARE(got[i], want[i]);
    QCOMPARE(got.size(), want.size());
}

// A round trip through an external program: a Qt document is saved as OpenDocument, converted to
// RTF by soffice, read back and compared.
void TestRtfReader::libreOfficeFromOdt()
{
    // The test is skipped rather than failed where soffice is absent, since the conversion cannot
    // run there.
    if (!RtfTest::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed");
    // An OpenDocument text made by Qt, turned into RTF by LibreOffice.
    QTextDocument source;
    QTextCursor c(&source);
    QTextCharFormat base = RtfTest::baseFormat(11, QStringLiteral("DejaVu Serif"));
    // Qt's OpenDocument writer reads the family from the old property.
    base.setProperty(QTextFormat::FontFamily, QStringLiteral("DejaVu Serif"));
    c.insertText(QStringLiteral("Normal "), base);
    QTextCharFormat bold = base;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold "), bold);
    QTextCharFormat coloured = base;
    coloured.setForeground(QColor(0, 128, 0));
    coloured.setFontItalic(true);
    c.insertText(QStringLiteral("green italic"), coloured);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The new block is given the base character format, so the second paragraph starts from the
    // same font as the first.
    c.insertBlock(centred, base);
    QTextCharFormat big = base;
    big.setFontPointSize(18);
    big.setFontUnderline(true);
    c.insertText(QStringLiteral("Centred 18 underlined"), big);

    // The ODT and the converted file go into a folder from TestEnv::FreshFolder, under the odt
    // name.
    const QString dir = TestEnv::FreshFolder(QStringLiteral("odt"));
    QTextDocumentWriter writer(dir + QStringLiteral("/qt.odt"), "odf");
    QVERIFY(writer.write(&source));
    QString log;
    // An empty path means the conversion failed; the log filled in here is printed by QVERIFY2 to
    // show why.
    const QString rtf = RtfTest::convertWithLibreOffice(dir + QStringLiteral("/qt.odt"), QStringLiteral("rtf"),
                                                        dir + QStringLiteral("/out"), &log);
    QVERIFY2(!rtf.isEmpty(), qPrintable(log));
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(readFile(rtf), &doc), qPrintable(reader.errorString()));
    // Equal plain text means the conversion and the reader kept every character and the one
    // paragraph break.
    QCOMPARE(doc.toPlainText(), source.toPlainText());
    QCOMPARE(family(formatOf(doc, QStringLiteral("Normal"))), QStringLiteral("DejaVu Serif"));
    QCOMPARE(formatOf(doc, QStringLiteral("Normal")).fontPointSize(), 11.0);
    QVERIFY(formatOf(doc, QStringLiteral("bold")).fontWeight() >= QFont::DemiBold);
    QCOMPARE(TextFormat::textColor(formatOf(doc, QStringLiteral("green"))), std::optional<QColor>(QColor(0, 128, 0)));
    QVERIFY(formatOf(doc, QStringLiteral("green")).fontItalic());
    QCOMPARE(TextFormat::alignment(blockOf(doc, QStringLiteral("Centred")).blockFormat()), 2);
    QCOMPARE(formatOf(doc, QStringLiteral("Centred")).fontPointSize(), 18.0);
    QCOMPARE(TextFormat::underlineType(formatOf(doc, QStringLiteral("Centred"))), 1);
}

// Each row gives control words after \ansi, an escaped body and the expected text; codePages wraps
// them as {\rtf1\ansi<header>\f0 <body>}, so font 0 is current for the body.
void TestRtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    const QByteArray font = "{\\fonttbl{\\f0 Arial;}}";
    // Single-byte code pages: each \'hh escape is one character looked up through the \ansicpg
    // table.
    QTest::newRow("1250") << "\\ansicpg1250" + font << QByteArray("\\'a3\\'f3d\\'9f") << QStringLiteral("Łódź");
    QTest::newRow("1251") << "\\ansicpg1251" + font << QByteArray("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2") << QStringLiteral("Привет");
    QTest::newRow("1252") << "\\ansicpg1252" + font << QByteArray("\\'e9\\'80\\'85") << QStringLiteral("é€…");
    QTest::newRow("1253") << "\\ansicpg1253" + font << QByteArray("\\'c1\\'e8\\'de\\'ed\\'e1") << QStringLiteral("Αθήνα");
    QTest::newRow("1254") << "\\ansicpg1254" + font << QByteArray("\\'de\\'f0") << QStringLiteral("Şğ");
    QTest::newRow("1255") << "\\ansicpg1255" + font << QByteArray("\\'f9\\'ec\\'e5\\'ed") << QStringLiteral("שלום");
    QTest::newRow("1256") << "\\ansicpg1256" + font << QByteArray("\\'e3\\'d1\\'cd\\'c8\\'c7") << QStringLiteral("مرحبا");
    QTest::newRow("1257") << "\\ansicpg1257" + font << QByteArray("\\'e0\\'f0") << QStringLiteral("ąš");
    QTest::newRow("1258") << "\\ansicpg1258" + font << QByteArray("\\'d0\\'fd") << QStringLiteral("Đư");
    QTest::newRow("874") << "\\ansicpg874" + font << QByteArray("\\'ca\\'c7\\'d1\\'ca\\'b4\\'d5") << QStringLiteral("สวัสดี");
    // A trail byte that is a brace must come as \'hh; lead and trail are decoded together.
    QTest::newRow("932") << "\\ansicpg932" + font << QByteArray("\\'93\\'fa\\'96\\'7b") << QStringLiteral("日本");
    // Double-byte code pages: each character takes two escapes, so four escapes give two
    // characters.
    QTest::newRow("936") << "\\ansicpg936" + font << QByteArray("\\'d6\\'d0\\'ce\\'c4") << QStringLiteral("中文");
    QTest::newRow("949") << "\\ansicpg949" + font << QByteArray("\\'c7\\'d1\\'b1\\'db") << QStringLiteral("한글");
    QTest::newRow("950") << "\\ansicpg950" + font << QByteArray("\\'a4\\'a4\\'a4\\'e5") << QStringLiteral("中文");
    QTest::newRow("mac") << QByteArray("\\mac") + font << QByteArray("\\'8e\\'a5") << QStringLiteral("é•");
    // The current font's \fcharset204 overrides \ansicpg1252 while \f1 is active: the same \'e9
    // reads é, then й, then é as the font switches back.
    QTest::newRow("fcharset beats ansicpg") << QByteArray("\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}")
                                            << QByteArray("\\'e9\\f1\\'e9\\f0\\'e9") << QStringLiteral("éйé");
    // \cpg on a font entry sets that font's code page even with no \ansicpg in the header.
    QTest::newRow("cpg in the font table") << QByteArray("{\\fonttbl{\\f0\\cpg1253 Arial;}}") << QByteArray("\\'e1")
                                           << QStringLiteral("α");
    // Unescaped bytes above 127 in the body are decoded with the document code page, the same as
    // \'hh escapes.
    QTest::newRow("raw 8-bit text") << "\\ansicpg1251" + font << QByteArray("\xcf\xf0\xe8") << QStringLiteral("При");
    // The font name's bytes are decoded with its own \fcharset; only codePages checks the
    // resulting family, for this row.
    QTest::newRow("font name in its charset")
        << QByteArray("{\\fonttbl{\\f0\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}}") << QByteArray("x") << QStringLiteral("x");
}

// Only the font-name row gets the extra family check, chosen by comparing the current data tag.
void TestRtfReader::codePages()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTextDocument doc;
    RtfReader reader;
    // The font table ends before \f0, and the space after \f0 ends that control word, so the
    // body's first byte is text.
    QVERIFY2(reader.read("{\\rtf1\\ansi" + header + "\\f0 " + body + "}", &doc), qPrintable(reader.errorString()));
    QCOMPARE(doc.toPlainText(), expected);
    if (QByteArray(QTest::currentDataTag()) == "font name in its charset")
        QCOMPARE(family(formatOf(doc, QStringLiteral("x"))), QStringLiteral("Ариал"));
}

// Each body is read after font 0 in code page 1252 and compared with toRawText, so separators
// appear as stored.
void TestRtfReader::unicode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("u with ? fallback") << QByteArray("\\u1046?x") << QStringLiteral("Жx");
    // A \'hh escape counts as one fallback character as well, so \'e9 is skipped and é appears
    // once.
    QTest::newRow("u with hex fallback") << QByteArray("\\u233\\'e9x") << QStringLiteral("éx");
    QTest::newRow("uc0: no fallback") << QByteArray("\\uc0\\u1046 x") << QStringLiteral("Жx");
    QTest::newRow("uc2: two fallback bytes") << QByteArray("\\uc2\\u1046\\'81\\'82x") << QStringLiteral("Жx");
    // Negative values add 65536: -1279 + 65536 = 64257, which is U+FB01.
    QTest::newRow("negative above 0x7fff") << QByteArray("\\u-1279?") << QStringLiteral("\uFB01");
    // Each half converts the same way: -10179 gives 0xD83D and -8704 gives 0xDE00, a surrogate
    // pair that joins into one emoji.
    QTest::newRow("surrogate pair") << QByteArray("\\u-10179?\\u-8704?") << QStringLiteral("😀");
    // The group closes after one of the two fallbacks; the count still owed is dropped, so the ?
    // outside the group stays in the text.
    QTest::newRow("fallback ends at the group end") << QByteArray("{\\uc2\\u1046?}?x") << QStringLiteral("Ж?x");
    QTest::newRow("uc is kept per group") << QByteArray("{\\uc0\\u1046 }\\u1046?x") << QStringLiteral("ЖЖx");
    QTest::newRow("control word counts as fallback") << QByteArray("\\u1046\\'3f\\u1047\\b x") << QStringLiteral("ЖЗx");
    QTest::newRow("named specials") << QByteArray("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\_\\-\\{\\}\\\\")
                                    << QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u00A0\u2011\u00AD{}\\");
    QTest::newRow("line and tab") << QByteArray("a\\line b\\tab c") << QStringLiteral("a\u2028b\tc");
    QTest::newRow("control characters dropped") << QByteArray("a\\u0 b\\'00c\\u13 d\\u8233 e")
                                                << QStringLiteral("ac\u2028");
    // -560 and -4 become 0xFDD0 and 0xFFFC; both are dropped along with their ? fallbacks, leaving
    // abc.
    QTest::newRow("frame markers dropped") << QByteArray("a\\u-560?b\\u-4?c") << QStringLiteral("abc");
}

void TestRtfReader::unicode()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "}", &doc),
             qPrintable(reader.errorString()));
    // toRawText keeps U+2028 as stored; toPlainText would turn it into a newline.
    QCOMPARE(doc.toRawText(), expected);
}

// Rule numbers here name what the rows mean: 0 none or single, 1 one and a half, 2 double, 3 at
// least, 4 exactly, 5 a multiple; values are points, or line counts for rule 5.
void TestRtfReader::lineSpacing_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("value");
    QTest::newRow("none") << QByteArray() << 0 << 0;
    QTest::newRow("sl0") << QByteArray("\\sl0\\slmult0") << 0 << 0;
    // \sl240\slmult1 is exactly one line and reads as no spacing at all, like an absent \sl.
    QTest::newRow("one line") << QByteArray("\\sl240\\slmult1") << 0 << 0;
    // 276 / 240 = 1.15, which rounds to a multiple of 1.
    QTest::newRow("1.15 lines: a multiple of about one line") << QByteArray("\\sl276\\slmult1") << 5 << 1;
    // 600 / 240 = 2.5, which rounds up to 3.
    QTest::newRow("2.5 lines: about three") << QByteArray("\\sl600\\slmult1") << 5 << 3;
    // 360 and 480 are exactly 1.5 and 2 lines, so they get their own rules and a value of 0.
    QTest::newRow("one and a half") << QByteArray("\\sl360\\slmult1") << 1 << 0;
    QTest::newRow("double") << QByteArray("\\sl480\\slmult1") << 2 << 0;
    QTest::newRow("three lines") << QByteArray("\\sl720\\slmult1") << 5 << 3;
    // A positive \sl means at least, with or without \slmult0: 300 twips / 20 = 15 points.
    QTest::newRow("at least") << QByteArray("\\sl300\\slmult0") << 3 << 15;
    QTest::newRow("at least without slmult") << QByteArray("\\sl300") << 3 << 15;
    // A negative \sl means exactly: -360 twips gives 18 points.
    QTest::newRow("exactly") << QByteArray("\\sl-360\\slmult0") << 4 << 18;
    // An absurd \sl is clamped to 1584 points rather than carried through.
    QTest::newRow("absurd clamps") << QByteArray("\\sl-999999999") << 4 << 1584;
}

void TestRtfReader::lineSpacing()
{
    QFETCH(QByteArray, words);
    QFETCH(int, rule);
    QFETCH(int, value);
    QTextDocument doc;
    // A single paragraph; the space before text ends the last control word, so it is not part of
    // the text.
    QVERIFY(RtfReader().read("{\\rtf1\\pard" + words + " text\\par}", &doc));
    QCOMPARE(TextFormat::lineSpacingRule(doc.begin().blockFormat()), rule);
    QCOMPARE(TextFormat::lineSpacingValue(doc.begin().blockFormat()), value);
}

// Checks tab kinds and leaders, a stop replaced by a second one at the same position, and \pard
// clearing all stops.
void TestRtfReader::tabStops()
{
    QTextDocument doc;
    // Each \tq and \tl word applies only to the next \tx or \tb, which sets the position.
    QVERIFY(RtfReader().read("{\\rtf1\\pard\\tqc\\tldot\\tx1440\\tqr\\tlhyph\\tx2880\\tqdec\\tlul\\tx4320\\tb5040"
                             "\\tlth\\tx5760\\tx1440 a\\par\\pard b\\par}",
                             &doc));
    // A second stop at 1440 replaces the first; \pard clears them all.
    QCOMPARE(TextFormat::tabStops(doc.begin().blockFormat()),
             (QList<TextFormat::TabStop>{{72, 0, 0}, {144, 2, 2}, {216, 3, 3}, {252, 4, 0}, {288, 0, 2}}));
    QVERIFY(TextFormat::tabStops(doc.lastBlock().blockFormat()).isEmpty());
}

// Checks how heading levels come from style names, \outlinelevel, and their mix.
void TestRtfReader::headings()
{
    QTextDocument doc;
    QVERIFY(RtfReader().read("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}{\\s7\\outlinelevel6 Rubrik 7;}"
                             "{\\s9 Quote;}{\\*\\cs10 heading 2;}}"
                             "\\pard\\s1 one\\par\\pard\\s7 seven\\par\\pard\\s9 quote\\par"
                             "\\pard\\outlinelevel3 four\\par\\pard\\s1\\outlinelevel8 nine\\par\\pard\\s10 plain\\par}",
                             &doc));
    QCOMPARE(blockOf(doc, QStringLiteral("one")).blockFormat().headingLevel(), 1);
    // \outlinelevel is zero-based: \outlinelevel6 on style 7 gives level 7, and \outlinelevel3
    // alone gives 4.
    QCOMPARE(blockOf(doc, QStringLiteral("seven")).blockFormat().headingLevel(), 7);
    // A style named Quote is no heading, so its paragraph reads 0.
    QCOMPARE(blockOf(doc, QStringLiteral("quote")).blockFormat().headingLevel(), 0);
    QCOMPARE(blockOf(doc, QStringLiteral("four")).blockFormat().headingLevel(), 4);
    // An explicit \outlinelevel8 wins over style 1's level, giving 9.
    QCOMPARE(blockOf(doc, QStringLiteral("nine")).blockFormat().headingLevel(), 9);
    // \s10 refers to a paragraph style number, while heading 2 is defined only as character style
    // \cs10, so no level follows.
    QCOMPARE(blockOf(doc, QStringLiteral("plain")).blockFormat().headingLevel(), 0);
}

// Columns: the \pict words and data, the image's pixel size, the size shown in the document, and
// the expected colour of pixel 0,0.
void TestRtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("pict");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSizeF>("shown");
    QTest::addColumn<QRgb>("colour");

    const QImage image = RtfTest::testImage(20, 10, qRgb(10, 200, 30));
    const QByteArray png = encoded(image, "PNG");
    // Goal sizes are twips shown at 15 per pixel: 600 → 40 and 300 → 20, while \picw and \pich
    // only match the image.
    QTest::newRow("png, goal size") << "\\pngblip\\picw20\\pich10\\picwgoal600\\pichgoal300 " + hex(png) << QSize(20, 10)
                                    << QSizeF(40, 20) << qRgb(10, 200, 30);
    // With no goal size, the shown size falls back to the image's own 20 by 10 pixels.
    QTest::newRow("png, no goal: its pixels") << "\\pngblip " + hex(png) << QSize(20, 10) << QSizeF(20, 10)
                                              << qRgb(10, 200, 30);
    // Scale percentages apply to the goal size: 40 × 50% = 20 and 20 × 200% = 40.
    QTest::newRow("png, scaled") << "\\pngblip\\picwgoal600\\pichgoal300\\picscalex50\\picscaley200 " + hex(png)
                                 << QSize(20, 10) << QSizeF(20, 40) << qRgb(10, 200, 30);
    // \bin is followed by a byte count, a space delimiter, then that many raw bytes in place of
    // hex.
    QTest::newRow("png as binary") << "\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png << QSize(20, 10)
                                   << QSizeF(20, 10) << qRgb(10, 200, 30);
    // Line breaks and blanks inside the hex data are ignored between digit pairs.
    QTest::newRow("hex with line breaks and blanks")
        << "\\pngblip\r\n" + hex(png).left(50) + "\r\n " + hex(png).mid(50) << QSize(20, 10) << QSizeF(20, 10)
        << qRgb(10, 200, 30);
    const QByteArray jpeg = encoded(RtfTest::testImage(16, 16, qRgb(250, 250, 250)), "JPEG");
    // 240 twips / 15 = 16, the same as the JPEG's pixel size.
    QTest::newRow("jpeg") << "\\jpegblip\\picwgoal240\\pichgoal240 " + hex(jpeg) << QSize(16, 16) << QSizeF(16, 16)
                          << qRgb(250, 250, 250);
    // A DIB is a BMP file without its 14-byte file header.
    const QByteArray dib = encoded(image, "BMP").mid(14);
    // 300 and 150 twips become 20 by 10, the DIB's own size.
    QTest::newRow("dibitmap") << "\\dibitmap0\\picw20\\pich10\\picwgoal300\\pichgoal150 " + hex(dib) << QSize(20, 10)
                              << QSizeF(20, 10) << qRgb(10, 200, 30);
    // A monochrome device-dependent bitmap: 10 x 2 pixels, rows of 2 bytes (white, then black).
    QTest::newRow("wbitmap") << QByteArray("\\wbitmap0\\picw10\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2 ffc00000")
                             << QSize(10, 2) << QSizeF(10, 2) << qRgb(255, 255, 255);
}

// Wraps each row as {\rtf1 a{\pict...}b}, so the image is the character between a and b.
void TestRtfReader::pictures()
{
    QFETCH(QByteArray, pict);
    QFETCH(QSize, pixels);
    QFETCH(QSizeF, shown);
    QFETCH(QRgb, colour);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read("{\\rtf1 a{\\pict" + pict + "}b}", &doc), qPrintable(reader.errorString()));
    QCOMPARE(doc.toRawText(), QStringLiteral("a\uFFFCb"));
    QTextCursor c(&doc);
    // Position 2 reads the format of position 1, the image character, by the same rule formatOf
    // uses.
    c.setPosition(2);
    const QTextImageFormat format = c.charFormat().toImageFormat();
    QVERIFY(format.isValid());
    QCOMPARE(QSizeF(format.width(), format.height()), shown);
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    QCOMPARE(image.size(), pixels);
    const QColor got(image.pixel(0, 0));
    // A tolerance of 8 per channel absorbs JPEG's lossy encoding of the flat test colour.
    QVERIFY2(qAbs(got.red() - qRed(colour)) < 8 && qAbs(got.green() - qGreen(colour)) < 8 && qAbs(got.blue() - qBlue(colour)) < 8,
             qPrintable(got.name()));
}

// A fragment with no \par replaces a selection inside one paragraph.
void TestRtfReader::fragmentIntoParagraph()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat right;
    TextFormat::setAlignment(right, 1);
    c.setBlockFormat(right);
    c.insertText(QStringLiteral("Hello world"), RtfTest::baseFormat());
    doc.setUndoRedoEnabled(true);
    // The selection from 6 to 11 covers "world", which the fragment replaces.
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor); // "world" is replaced
    RtfReader reader;
    QVERIFY(reader.insertFragment("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\f0\\b there}", c));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Hello there"));
    // The caret ends after the inserted text: 6 + 5 letters = 11.
    QCOMPARE(c.position(), 11);
    QVERIFY(formatOf(doc, QStringLiteral("there")).fontWeight() >= QFont::DemiBold);
    QCOMPARE(family(formatOf(doc, QStringLiteral("there"))), QStringLiteral("Arial"));
    // Without a paragraph mark the paragraph keeps its own format.
    QCOMPARE(TextFormat::alignment(doc.begin().blockFormat()), 1);
    // One undo brings back "Hello world", so the replacement counts as a single undo step.
    doc.undo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("Hello world"));
}

// A fragment whose paragraphs end inside an existing paragraph.
void TestRtfReader::fragmentWithParagraphs()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat right;
    TextFormat::setAlignment(right, 1);
    c.setBlockFormat(right);
    c.insertText(QStringLiteral("AB"), RtfTest::baseFormat());
    // The caret sits between A and B.
    c.setPosition(1);
    RtfReader reader;
    QVERIFY(reader.insertFragment("{\\rtf1\\pard\\qc x\\par\\pard\\qj y\\par z}", c));
    // Ended paragraphs take the fragment's format; the rest joins the paragraph after the caret.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Ax\ny\nzB"));
    // "Ax" ends with the fragment's first \par, so it takes \qc (2) although it began as a
    // right-aligned paragraph.
    QCOMPARE(TextFormat::alignment(blockOf(doc, QStringLiteral("Ax")).blockFormat()), 2);
    QCOMPARE(TextFormat::alignment(blockOf(doc, QStringLiteral("y")).blockFormat()), 3);
    QCOMPARE(TextFormat::alignment(blockOf(doc, QStringLiteral("zB")).blockFormat()), 1);
    // Trace: A 0, x 1, separator 2, y 3, separator 4, z 5, so the caret after z is at 6.
    QCOMPARE(c.position(), 6);
}

// Inserting into a list item, then inserting a list from the fragment.
void TestRtfReader::fragmentIntoList()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("one"), RtfTest::baseFormat());
    // createList makes "one" item 0 of a kind-2 list starting at 1.
    c.createList(TextFormat::listFormat(2, 1));
    // insertBlock continues the list, so "two" becomes item 1.
    c.insertBlock();
    c.insertText(QStringLiteral("two"), RtfTest::baseFormat());
    // The caret sits at the end of "one".
    c.setPosition(3);
    RtfReader reader;
    // A plain paragraph, then text that joins the list item after the caret.
    QVERIFY(reader.insertFragment("{\\rtf1\\pard plain\\par tail}", c));
    // The text before the caret ends with the fragment's plain paragraph; "tail" joins the rest of
    // the original item.
    QCOMPARE(doc.toPlainText(), QStringLiteral("oneplain\ntail\ntwo"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("oneplain"))), QStringLiteral("none"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("tail"))), QStringLiteral("2/1/0"));
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("two"))), QStringLiteral("2/1/1"));

    // A list in the fragment becomes a list of its own.
    c.movePosition(QTextCursor::End);
    // A new block with an empty format leaves the list before the second fragment goes in.
    c.insertBlock(QTextBlockFormat());
    QVERIFY(reader.insertFragment("{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart3}roman\\par}",
                                  c));
    // \pnucrm with \pnstart3 gives a new kind-6 list starting at 3, not an item of the earlier
    // list.
    QCOMPARE(listOf(blockOf(doc, QStringLiteral("roman"))), QStringLiteral("6/3/0"));
}

// Rows: the input, whether read should succeed, and the plain text expected afterwards; badInput
// also round-trips each result.
void TestRtfReader::badInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    // Without an RTF header, read fails and the document stays empty.
    QTest::newRow("not rtf") << QByteArray("Hello") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("just a header") << QByteArray("{\\rtf1}") << true << QString();
    // A byte-order mark and blanks before the opening brace are skipped.
    QTest::newRow("bom and blanks before the document") << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 abc}") << true
                                                        << QStringLiteral("abc");
    // An unclosed group fails the read, but the text read so far stays in the document.
    QTest::newRow("group never closed") << QByteArray("{\\rtf1 Hello \\b world") << false << QStringLiteral("Hello world");
    // After the outer group closes, anything further is ignored and the read still succeeds.
    QTest::newRow("groups closed too often") << QByteArray("{\\rtf1 Hello}} more}") << true << QStringLiteral("Hello");
    // Truncation inside an escape or control word fails the read, but the text before it is kept.
    QTest::newRow("truncated in a hex byte") << QByteArray("{\\rtf1 abc\\'4") << false << QStringLiteral("abc");
    QTest::newRow("truncated in a control word") << QByteArray("{\\rtf1 abc\\pa") << false << QStringLiteral("abc");
    QTest::newRow("lone backslash at the end") << QByteArray("{\\rtf1 abc\\") << false << QStringLiteral("abc");
    QTest::newRow("truncated in a skipped group") << QByteArray("{\\rtf1 a{\\*\\foo bar{") << false << QStringLiteral("a");
    QTest::newRow("truncated in a picture") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47") << false << QStringLiteral("a");
    // A \bin count past the end of the input fails the read; only the text before the picture
    // remains.
    QTest::newRow("bin999999999") << QByteArray("{\\rtf1 before{\\pict\\pngblip\\bin999999999 xx}after}") << false
                                  << QStringLiteral("before");
    // Trace: \bin3 takes the space as its delimiter, then the three bytes {}} as data, so b
    // follows a.
    QTest::newRow("bin in text") << QByteArray("{\\rtf1 a\\bin3 {}}b}") << true << QStringLiteral("ab");
    // A negative count reads no bytes; the space after it is only the delimiter.
    QTest::newRow("bin negative") << QByteArray("{\\rtf1 a\\bin-5 b}") << true << QStringLiteral("ab");
    // Nesting this deep fails the read, and x inside it never reaches the text.
    QTest::newRow("100000 nested braces") << "{\\rtf1 start" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}"
                                          << false << QStringLiteral("start");
    // The same depth inside a skipped \* group is passed over and the read succeeds.
    QTest::newRow("deep nesting in a skipped group")
        << "{\\rtf1 a{\\*\\foo " + QByteArray(100000, '{') + QByteArray(100000, '}') + "}b}" << true << QStringLiteral("ab");
    // Out-of-range font sizes still read; badInput checks that big becomes 1638 points and small
    // gets 12.
    QTest::newRow("fs999999999") << QByteArray("{\\rtf1\\fs999999999 big\\fs-5 small\\fs0 normal}") << true
                                 << QStringLiteral("bigsmallnormal");
    // -1 + 65536 = 65535 becomes U+FFFD; 99999999 gives no character but its ? is still skipped.
    QTest::newRow("u-1") << QByteArray("{\\rtf1 a\\u-1?b\\u99999999?c}") << true << QStringLiteral("a\uFFFDbc");
    QTest::newRow("uc huge") << QByteArray("{\\rtf1\\uc99999 \\u1046 abcdefghijklmnopqrstuvwxyz}") << true
                             << QStringLiteral("Жqrstuvwxyz");
    // Hex data with non-hex characters yields no picture, and the read still succeeds.
    QTest::newRow("pict with garbage hex") << QByteArray("{\\rtf1 a{\\pict\\pngblip zz 12 3g 45 6}b}") << true
                                           << QStringLiteral("ab");
    QTest::newRow("pict claiming 100000x100000")
        << "{\\rtf1 a{\\pict\\pngblip " + hex(hugePng()) + "}b}" << true << QStringLiteral("ab");
    // A \wbitmap whose declared size far exceeds its two data bytes yields no picture.
    QTest::newRow("wbitmap larger than its data")
        << QByteArray("{\\rtf1 a{\\pict\\wbitmap0\\picw100000\\pich100000\\wbmbitspixel32\\wbmwidthbytes0 00ff}b}")
        << true << QStringLiteral("ab");
    QTest::newRow("dib with a broken header") << QByteArray("{\\rtf1 a{\\pict\\dibitmap0 ffffffff0000}b}") << true
                                              << QStringLiteral("ab");
    // Metafile pictures are left out of the text.
    QTest::newRow("metafile is left out") << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0100090000}b}") << true
                                          << QStringLiteral("ab");
    // Indents and tab positions outside any sensible range read without failing.
    QTest::newRow("absurd indents and tabs")
        << QByteArray("{\\rtf1\\pard\\li-2147483648\\fi99999999999999\\tx-5\\tx999999999 a\\par}") << true
        << QStringLiteral("a");
    // \ls with no list tables leaves a plain paragraph.
    QTest::newRow("list override without a table") << QByteArray("{\\rtf1\\pard\\ls5\\ilvl99 a\\par}") << true
                                                   << QStringLiteral("a");
    // Font, colour and highlight indexes beyond their tables read without failing.
    QTest::newRow("font and colour beyond the tables") << QByteArray("{\\rtf1{\\colortbl;}\\f99\\cf99\\highlight-3 a}")
                                                       << true << QStringLiteral("a");
    // A 5000-letter control word is consumed along with its space delimiter.
    QTest::newRow("very long control word") << "{\\rtf1 a\\" + QByteArray(5000, 'x') + " b}" << true
                                            << QStringLiteral("ab");
    // An unknown \* destination, \info and \bkmkstart all drop their content.
    QTest::newRow("unknown destinations")
        << QByteArray("{\\rtf1 a{\\*\\unknown b}{\\info{\\title c}}{\\*\\bkmkstart d}e}") << true << QStringLiteral("ae");
    // \* not followed by a control word skips nothing: its group's text, space included, stays.
    QTest::newRow("star without a word") << QByteArray("{\\rtf1 a{\\* b}c}") << true << QStringLiteral("a bc");
    // A second document after the first one closes is ignored.
    QTest::newRow("text after the end") << QByteArray("{\\rtf1 a}{\\rtf1 b}") << true << QStringLiteral("a");
}

// Checks the return value, the error string, the text, and that whatever was read survives a write
// and a second read.
void TestRtfReader::badInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QTextDocument doc;
    RtfReader reader;
    QCOMPARE(reader.read(rtf, &doc), ok);
    // The error string is set exactly when read returns false.
    QCOMPARE(reader.errorString().isEmpty(), ok);
    QCOMPARE(doc.toPlainText(), text);
    // Only this row checks font sizes, picked out by its data tag.
    if (QByteArray(QTest::currentDataTag()) == "fs999999999") {
        QCOMPARE(formatOf(doc, QStringLiteral("big")).fontPointSize(), 1638.0);
        QCOMPARE(formatOf(doc, QStringLiteral("small")).fontPointSize(), 12.0);
    }
    // Whatever was read can be written and read again.
    QTextDocument again;
    // Round-trips even documents from failed reads, through a fresh reader and writer.
    QVERIFY(RtfReader().read(RtfWriter().toRtf(&doc), &again));
    QCOMPARE(again.toPlainText(), doc.toPlainText());
}

namespace {
// Left open on purpose: rows append their body and the final brace. Font 0 is the \deff0 default;
// font 1 with \fcharset2 is used by the \pn rows.
const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}";

// Three levels as Word writes them: "1.", "a)" and a square bullet; the second list
// shows the numbers of every level ("1.1.1").
const QByteArray kListTable =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}\\fi-360\\li2160}\\listid7}"
    "{\\list\\listtemplateid2"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}}"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'05\\'00.\\'01.\\'02;}{\\levelnumbers\\'01\\'03\\'05;}}"
    "{\\listlevel\\levelnfc37\\levelstartat1{\\leveltext\\'02\\'03\\u12289 ?;}{\\levelnumbers\\'01;}}\\listid8}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid8\\listoverridecount0\\ls2}}";

// Wraps bytes as a \pict group with a fixed 600 by 300 twip goal size and hex data.
QByteArray picture(const char *kind, const QByteArray &bytes)
{
    return QByteArray("{\\pict\\") + kind + "\\picwgoal600\\pichgoal300 " + bytes.toHex() + "}";
}

// Pairwise first so a failure names the first differing line; the count is checked after.
void compareLines(const QStringList &actual, const QStringList &expected)
{
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}
}

// What the editor keeps of a file must come back from a save: each case is read, compared,
// written, read again and compared again.
void TestRtfReader::fidelity_data()
{
    // Rows: the RTF and the lines RtfTest::describeFidelity should give, both after reading and
    // after a write and re-read.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected");

    // Made by LibreOffice 7.4 from fidelity.fodt (soffice --headless --convert-to rtf).
    QTest::newRow("LibreOffice") << readFile(QFINDTESTDATA("../data/editor/libreoffice-7.4-fidelity.rtf"))
                                 << QStringList{
                                        QStringLiteral("Body text in its style. | style Text Body"),
                                        QStringLiteral("Level one a | L0 'a)'"),
                                        QStringLiteral("Level two dash | L1 '\u2013'"),
                                        QStringLiteral("Level three circle | L2 '\u25E6'"),
                                        QStringLiteral("Level four square | L3 '\u25AA'"),
                                        QStringLiteral("Level one b | L0 'b)'"),
                                        QStringLiteral("Chapter | L0 '1.'"),
                                        QStringLiteral("Section | L1 '1.1.'"),
                                        QStringLiteral("test | L2 '1.1.1'"),
                                        QStringLiteral("One point one five lines. | sl 5/276"),
                                        QStringLiteral("Two and a half lines. | sl 5/600"),
                                        QStringLiteral("New page here. | page"),
                                        QStringLiteral("a\tb\tc | tabs 1296/0 3312/2"),
                                        QStringLiteral("Photo [pic] and dot [pic] end. | pic jpeg b627bdcc | pic png 4b3cd1e3"),
                                    };

    // Labels trace the level text: \'04\'00.\'01. holds four characters, the level-0 number, a
    // dot, the level-1 number, a dot, giving "1.1."; "one b" resumes level 1 at b, and "two a"
    // restarts it under "two".
    QTest::newRow("nested list, Word's list table")
        << kHeader + kListTable
               + "\\pard\\ls1\\ilvl0 one\\par\\pard\\ls1\\ilvl1 one a\\par\\pard\\ls1\\ilvl2 square\\par"
                 "\\pard\\ls1\\ilvl1 one b\\par\\pard\\ls1\\ilvl0 two\\par\\pard\\ls1\\ilvl1 two a\\par"
                 "\\pard\\ls2 Chapter\\par\\pard\\ls2\\ilvl1 Section\\par\\pard\\ls2\\ilvl2 test\\par"
                 "\\pard\\ls2\\ilvl2 again\\par\\pard\\ls2\\ilvl3 cjk\\par}"
        << QStringList{QStringLiteral("one | L0 '1.'"),          QStringLiteral("one a | L1 'a)'"),
                       QStringLiteral("square | L2 '\u25AA'"),  QStringLiteral("one b | L1 'b)'"),
                       QStringLiteral("two | L0 '2.'"),          QStringLiteral("two a | L1 'a)'"),
                       QStringLiteral("Chapter | L0 '1.'"),      QStringLiteral("Section | L1 '1.1.'"),
                       QStringLiteral("test | L2 '1.1.1'"),      QStringLiteral("again | L2 '1.1.2'"),
                       QStringLiteral("cjk | L3 '\u4E00\u3001'")};

    // WordPad and Word 6 number paragraphs with \pn groups: a bullet from the Symbol font,
    // text before and after the number, and levels (\pnlvlN).
    QTest::newRow("WordPad pn form")
        << kHeader
               + "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 dot\\par"
                 "\\pard{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb\\endash}}\\fi-360\\li720 dash\\par"
                 "\\pard{\\*\\pn\\pnlvl1\\pndec\\pnstart1{\\pntxta )}}\\fi-360\\li720 first\\par"
                 "\\pard{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart1{\\pntxtb (}{\\pntxta )}}\\fi-360\\li1440 sub\\par"
                 "\\pard{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart1{\\pntxtb (}{\\pntxta )}}\\fi-360\\li1440 sub two\\par"
                 "\\pard{\\*\\pn\\pnlvl1\\pndec\\pnstart1{\\pntxta )}}\\fi-360\\li720 second\\par"
                 "\\pard{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart1{\\pntxtb (}{\\pntxta )}}\\fi-360\\li1440 sub again\\par}"
        << QStringList{QStringLiteral("dot | L0 '\u2022'"),    QStringLiteral("dash | L0 '\u2013'"),
                       QStringLiteral("first | L0 '1)'"),        QStringLiteral("sub | L1 '(a)'"),
                       QStringLiteral("sub two | L1 '(b)'"),     QStringLiteral("second | L0 '2)'"),
                       QStringLiteral("sub again | L1 '(a)'")};

    // Spacing is described as rule/twips: \sl-272 is exactly 272, \sl290 at least 290, and single
    // spacing gives no suffix.
    QTest::newRow("line spacing")
        << kHeader
               + "\\pard\\sl276\\slmult1 a\\par\\pard\\sl600\\slmult1 b\\par\\pard\\sl360\\slmult1 c\\par"
                 "\\pard\\sl-272\\slmult0 d\\par\\pard\\sl290 e\\par\\pard\\sl240\\slmult1 f\\par}"
        << QStringList{QStringLiteral("a | sl 5/276"), QStringLiteral("b | sl 5/600"), QStringLiteral("c | sl 1/360"),
                       QStringLiteral("d | sl 4/272"), QStringLiteral("e | sl 3/290"), QStringLiteral("f")};

    // \page between paragraphs marks the next one; inside "three", it splits the paragraph and
    // marks "four"; \pagebb marks "five".
    QTest::newRow("page breaks")
        << kHeader
               + "\\pard one\\par\\page two\\par\\pard three\\page four\\par\\pard\\pagebb five\\par"
                 "\\pard six\\par}"
        << QStringList{QStringLiteral("one"), QStringLiteral("two | page"), QStringLiteral("three"),
                       QStringLiteral("four | page"), QStringLiteral("five | page"), QStringLiteral("six")};

    // Tab positions of 2837 and 9071 twips, which do not divide evenly by 20, must come back
    // exactly.
    QTest::newRow("tab positions in twips")
        << kHeader + "\\pard\\tx1296\\tqc\\tx2837\\tqr\\tldot\\tx9071 a\\tab b\\par}"
        << QStringList{QStringLiteral("a\tb | tabs 1296/0 2837/1 9071/2")};

    // The image bytes are identified in the description by the start of their MD5, so any
    // re-encoding on save changes the line.
    const QByteArray jpeg = encoded(RtfTest::testImage(30, 20, qRgb(200, 120, 40)), "JPEG");
    const QByteArray png = encoded(RtfTest::testImage(20, 10, qRgb(10, 200, 30)), "PNG");
    QTest::newRow("pictures keep their bytes")
        << kHeader + "\\pard photo " + picture("jpegblip", jpeg) + " drawing " + picture("pngblip", png) + "\\par}"
        << QStringList{QStringLiteral("photo [pic] drawing [pic] | pic jpeg %1 | pic png %2")
                           .arg(RtfTest::md5Start(jpeg), RtfTest::md5Start(png))};

    // Only Text Body and Quotations are named in the description; the heading, Normal, and \s20,
    // which refers only to a character style, add no style label.
    QTest::newRow("named styles")
        << kHeader
               + "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}{\\s15\\sbasedon0\\snext15 Text Body;}"
                 "{\\s16 Quotations;}{\\*\\cs20 Emphasis;}}"
                 "\\pard\\s1 Title\\par\\pard\\s15 body\\par\\pard\\s16 quoted\\par\\pard\\s0 normal\\par"
                 "\\pard\\s20 character style number\\par}"
        << QStringList{QStringLiteral("Title"), QStringLiteral("body | style Text Body"),
                       QStringLiteral("quoted | style Quotations"), QStringLiteral("normal"),
                       QStringLiteral("character style number")};
}

// Reads, describes, writes, reads again and describes again; a second write must give identical
// bytes.
void TestRtfReader::fidelity()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
    // The first description checks the reader on its own, before the writer takes part.
    compareLines(RtfTest::describeFidelity(doc), expected);

    RtfWriter writer;
    // This first output is kept to compare with the second save below.
    const QByteArray written = writer.toRtf(&doc);
    QTextDocument back;
    QVERIFY2(reader.read(written, &back), qPrintable(reader.errorString()));
    // The re-read must describe the same as the first read.
    compareLines(RtfTest::describeFidelity(back), expected);
    // Nothing drifts on a second save.
    QCOMPARE(writer.toRtf(&back), written);
}

// Cases from other programs' files: the text export (as a .txt save writes it) and what
// the editor keeps, read, written and read again.
void TestRtfReader::fromTheWild_data()
{
    // Rows: the RTF, the text a .txt save writes, and the describeFidelity lines before and after
    // a round trip.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // \'0d\'0a together make one paragraph break, and each alone makes one as well: four
    // paragraphs.
    QTest::newRow("hex CR and LF end paragraphs")
        << kHeader + "\\pard one\\'0d\\'0atwo\\'0dthree\\'0afour\\par}" << QStringLiteral("one\ntwo\nthree\nfour\n")
        << QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")};
    // Text under \v stays in the document and the text export; the description marks it as hidden.
    QTest::newRow("hidden text stays hidden")
        << kHeader + "\\pard shown {\\v secret }text\\par}" << QStringLiteral("shown secret text\n")
        << QStringList{QStringLiteral("shown secret text | hidden 'secret '")};
    // Field instructions drop out and each field shows only its result, 7 and 9.
    QTest::newRow("page number field shows its result")
        << kHeader
               + "\\pard Page {\\field{\\*\\fldinst {\\rtlch PAGE \\\\* MERGEFORMAT }}{\\fldrslt {\\lang1024 7}}} of "
                 "{\\field\\flddirty{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par}"
        << QStringLiteral("Page 7 of 9\n") << QStringList{QStringLiteral("Page 7 of 9")};
    // The text export writes each list label and a space before its paragraph; the plain paragraph
    // gets none.
    QTest::newRow("list labels in the text")
        << kHeader + kListTable
               + "\\pard\\ls2 Chapter\\par\\pard\\ls2\\ilvl1 Section\\par\\pard\\ls2\\ilvl2 test\\par"
                 "\\pard\\ls2\\ilvl3 cjk\\par\\pard\\ls1\\ilvl2 square\\par\\pard plain\\par}"
        << QStringLiteral("1. Chapter\n1.1. Section\n1.1.1 test\n\u4E00\u3001 cjk\n\u25AA square\nplain\n")
        << QStringList{QStringLiteral("Chapter | L0 '1.'"), QStringLiteral("Section | L1 '1.1.'"),
                       QStringLiteral("test | L2 '1.1.1'"), QStringLiteral("cjk | L3 '\u4E00\u3001'"),
                       QStringLiteral("square | L2 '\u25AA'"), QStringLiteral("plain")};
    // A Traditional Chinese Word file: level texts in Big5 (a character's trail byte may
    // come as a plain letter), and the numbers in the formats the levels name.
    QTest::newRow("Big5 level texts and East Asian number formats")
        << QByteArray("{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}"
                      "{\\*\\listtable{\\list\\listtemplateid3"
                      "{\\listlevel\\levelnfc30\\levelstartat1{\\leveltext\\'04\\'abe\\'b8m\\'00\\'a1\\'42;}"
                      "{\\levelnumbers\\'03;}}"
                      "{\\listlevel\\levelnfc18\\levelstartat1{\\leveltext\\'01\\'01;}{\\levelnumbers\\'01;}}"
                      "{\\listlevel\\levelnfc21\\levelstartat1{\\leveltext\\'02\\'02.;}{\\levelnumbers\\'01;}}"
                      "{\\listlevel\\levelnfc14\\levelstartat1{\\leveltext\\'02\\'03.;}{\\levelnumbers\\'01;}}"
                      "{\\listlevel\\levelnfc37\\levelstartat11{\\leveltext\\'02\\'04\\'a1\\'42;}"
                      "{\\levelnumbers\\'01;}}\\listid9}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid9\\listoverridecount0\\ls1}}"
                      "\\pard\\ls1 a\\par\\pard\\ls1 b\\par\\pard\\ls1\\ilvl1 c\\par\\pard\\ls1\\ilvl2 d\\par"
                      "\\pard\\ls1\\ilvl2 e\\par\\pard\\ls1\\ilvl3 f\\par\\pard\\ls1\\ilvl4 g\\par"
                      "\\pard\\ls1\\ilvl4 h\\par}")
        << QStringLiteral("\u524D\u7F6E\u7532\u3001 a\n\u524D\u7F6E\u4E59\u3001 b\n\u2460 c\n\u30A4. d\n"
                          "\u30ED. e\n\uFF11. f\n\u5341\u4E00\u3001 g\n\u5341\u4E8C\u3001 h\n")
        << QStringList{QStringLiteral("a | L0 '\u524D\u7F6E\u7532\u3001'"), QStringLiteral("b | L0 '\u524D\u7F6E\u4E59\u3001'"),
                       QStringLiteral("c | L1 '\u2460'"),   QStringLiteral("d | L2 '\u30A4.'"),
                       QStringLiteral("e | L2 '\u30ED.'"),  QStringLiteral("f | L3 '\uFF11.'"),
                       QStringLiteral("g | L4 '\u5341\u4E00\u3001'"), QStringLiteral("h | L4 '\u5341\u4E8C\u3001'")};
    // \chftn becomes the note's running number, and notes are exported after the body in number
    // order; \ftnalt makes an endnote, and a note without \chftn still gets 3.
    QTest::newRow("footnotes and endnotes")
        << kHeader
               + "\\pard Text{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} The first note.} and"
                 "{\\cs17\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn}\\tab An end\\par note.}.\\par"
                 "\\pard Unmarked{\\footnote\\pard\\plain Note without mark.} end\\par}"
        << QStringLiteral("Text1 and2.\nUnmarked3 end\n1 The first note.\n2 An end\nnote.\n3 Note without mark.\n")
        << QStringList{QStringLiteral("Text1 and2. | note 1=The first note. | note end 2=An end\nnote."),
                       QStringLiteral("Unmarked3 end | note 3=Note without mark.")};
}

// Checks the text export and the description, then the same after RtfWriter and a second read.
void TestRtfReader::fromTheWild()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
    // PlainTextCodec::encode returns bytes, decoded here as UTF-8 for comparison.
    QCOMPARE(QString::fromUtf8(PlainTextCodec::encode(&doc)), text);
    compareLines(RtfTest::describeFidelity(doc), expected);

    QTextDocument back;
    // The same reader object is reused for the second read.
    QVERIFY2(reader.read(RtfWriter().toRtf(&doc), &back), qPrintable(reader.errorString()));
    QCOMPARE(QString::fromUtf8(PlainTextCodec::encode(&back)), text);
    compareLines(RtfTest::describeFidelity(back), expected);
}

// Hidden text must add no width to the layout, though it stays in the document.
void TestRtfReader::hiddenTextTakesNoRoom()
{
    QTextDocument shown, hidden;
    QVERIFY(RtfReader().read(kHeader + "\\pard shown text\\par}", &shown));
    // Ten W's plus a word, all under \v, would widen the line noticeably if laid out.
    QVERIFY(RtfReader().read(kHeader + "\\pard shown {\\v WWWWWWWWWW secret }text\\par}", &hidden));
    // A margin of 4 allows for small layout differences; QVERIFY2 prints both widths on failure.
    QVERIFY2(hidden.idealWidth() < shown.idealWidth() + 4,
             qPrintable(QStringLiteral("%1 against %2").arg(hidden.idealWidth()).arg(shown.idealWidth())));
}

// TestRtfReader is declared in this .cpp with Q_OBJECT, so the .moc include after this line
// supplies its meta-object code.
QUILLORA_TEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
