/*
 * Tests the editor's character and paragraph attribute objects, and the FormatCommands built on
 * them, against a QTextDocument whose cursor belongs to a TCursorAttributeHost. Each test builds a
 * document from a marked string in which '|' places the caret and '[' and ']' a selection. It then
 * takes TTextAttributes for the word, selection or default target, or TParaAttributes for the
 * paragraphs under the cursor. Setters and commands are applied and the result is read back both
 * through these objects and through Qt's own formats. The rules checked include toggling, limits
 * on names, sizes, indents and tab counts, list numbering, line spacing, heading looks and undo
 * grouping.
 */
#include "editor/editorattributes.h"
#include "editor/formatcommands.h"
#include "testenv.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

// A document with one paragraph per line of `marked`; '|' is the caret, '[' and
// ']' the selection. The host's cursor is placed accordingly.
struct Doc {
    // Declared before host, so it is built first and exists when host is constructed from its
    // address.
    QTextDocument document;
    // Owns the cursor the attribute objects act on; Cursor() returns a reference to it, so moving
    // that cursor changes what later Target() and Para() calls cover.
    TCursorAttributeHost host{&document};

    // The default font is set before any text goes in, so unformatted text reads as 12 pt Times
    // New Roman, as several tests expect. With a caret the anchor stays -1. With brackets, ']' is
    // searched only after '[' is removed, so its index is already the end in the clean text:
    // "al[pha be]ta" gives anchor 2, and "alpha be]ta" has ']' at 8, so the selection is "pha be".
    // With no marker the caret is at 0.
    explicit Doc(QString marked)
    {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(12);
        document.setDefaultFont(font);
        int caret = int(marked.indexOf(QLatin1Char('|')));
        int anchor = -1;
        if (caret >= 0) {
            marked.remove(caret, 1);
        } else {
            anchor = int(marked.indexOf(QLatin1Char('[')));
            if (anchor >= 0) {
                marked.remove(anchor, 1);
                caret = int(marked.indexOf(QLatin1Char(']')));
                marked.remove(caret, 1);
            } else {
                caret = 0;
            }
        }
        QTextCursor c(&document);
        c.insertText(marked);
        // The setup text is dropped from the undo history, so one undo after a command brings back
        // exactly the setup state.
        document.clearUndoRedoStacks();
        // Anchor first, then the caret with KeepAnchor; with a caret alone both calls use the same
        // position, so nothing is selected.
        Cursor().setPosition(anchor >= 0 ? anchor : caret);
        Cursor().setPosition(caret, QTextCursor::KeepAnchor);
    }
    QTextCursor &Cursor() { return host.Cursor(); }
    // Each call builds a fresh object over the shared host, so it sees the cursor as it stands at
    // that moment.
    TTextAttributes Target(TAttributeTarget t) { return TTextAttributes(host, t); }
    // The tests keep one paragraph object across cursor moves, and it then acts on whatever the
    // host's cursor covers when it is called.
    TParaAttributes Para() { return TParaAttributes(host); }
    // A cursor's charFormat belongs to the character before its position, hence the +1:
    // FormatAt(0) is the first character, not the empty format at the block start.
    QTextCharFormat FormatAt(int position)
    {
        QTextCursor c(&document);
        c.setPosition(position + 1);
        return c.charFormat();
    }
    // One character per position: 'B' where bold, '.' where not.
    QString BoldMap()
    {
        QString map;
        const QString text = document.toPlainText();
        // Paragraph separators count as characters in toPlainText, so the map has a position for
        // each of them too. Weights above Medium count as bold, so DemiBold already shows as 'B'.
        for (int i = 0; i < text.size(); ++i)
            map += FormatAt(i).fontWeight() > QFont::Medium ? QLatin1Char('B') : QLatin1Char('.');
        return map;
    }
    // Selects from the start of paragraph first to the start of paragraph last. No text of the
    // last paragraph is selected, yet paragraph commands still apply to it, as paragraphRecord
    // shows.
    void SelectParagraphs(int first, int last)
    {
        Cursor().setPosition(document.findBlockByNumber(first).position());
        Cursor().setPosition(document.findBlockByNumber(last).position(), QTextCursor::KeepAnchor);
    }
};

// Any name other than "selection" or "default" means the word target.
TAttributeTarget TargetFromName(const QString &name)
{
    if (name == QLatin1String("selection"))
        return TAttributeTarget::Selection;
    if (name == QLatin1String("default"))
        return TAttributeTarget::Default;
    return TAttributeTarget::Word;
}

} // namespace

class TestEditorAttributes : public QObject {
    Q_OBJECT
private slots:
    void boldOnTargets_data();
    void boldOnTargets();
    void toggleKeepsOtherStyles();
    void recordRoundTrip();
    void recordLimits();
    void defaultTarget();
    void underlineTypes_data();
    void underlineTypes();
    void verticalPosition_data();
    void verticalPosition();
    void headingCycle();
    void headingLook();
    void indentRules_data();
    void indentRules();
    void indentPerParagraph();
    void numberingKinds_data();
    void numberingKinds();
    void numberingIndents_data();
    void numberingIndents();
    void numberingJoinsAndStarts();
    void bulletsToggle();
    void listItemText_data();
    void listItemText();
    void lineSpacingRules_data();
    void lineSpacingRules();
    void tabStopsLimit();
    void paragraphRecord();
    void oneUndoStep();
};

void TestEditorAttributes::boldOnTargets_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("target");
    // The bold map may be longer than the text: "alpha be|ta" leaves 10 characters while its map
    // has 11, and the test cuts the map to the text length.
    QTest::addColumn<QString>("bold");      // bold map of the text afterwards
    QTest::addColumn<bool>("typedIsBold"); // a character typed at the caret afterwards

    // The word under the caret is bolded in full (positions 6 to 9 for "beta"). A caret at a word
    // edge or between spaces bolds no text, but the typing format still becomes bold.
    QTest::newRow("word: caret inside a word") << "alpha be|ta gamma" << "word" << "......BBBB......" << true;
    QTest::newRow("word: caret between spaces") << "alpha | beta" << "word" << "............" << true;
    QTest::newRow("word: caret at word end") << "alpha| beta" << "word" << "..........." << true;
    QTest::newRow("word: caret at word start") << "alpha |beta" << "word" << "..........." << true;
    QTest::newRow("word: selection") << "al[pha be]ta" << "word" << "..BBBBBB.." << true;
    QTest::newRow("selection: nothing selected") << "alpha be|ta" << "selection" << "..........." << true;
    QTest::newRow("selection: selection") << "[alpha] beta" << "selection" << "BBBBB....." << true;
}

void TestEditorAttributes::boldOnTargets()
{
    QFETCH(QString, marked);
    QFETCH(QString, target);
    QFETCH(QString, bold);
    QFETCH(bool, typedIsBold);
    // Every row starts from unbolded text, applies one toggle, and checks both what became bold
    // and the format of text typed next.
    Doc d(marked);
    TTextAttributes t = d.Target(TargetFromName(target));
    QVERIFY(!t.Bold());
    FormatCommands::ToggleBold(t);
    QCOMPARE(d.BoldMap(), bold.left(d.document.toPlainText().size()));

    // What is typed next at the caret (a selection is replaced by it).
    QTextCursor &c = d.Cursor();
    c.insertText(QStringLiteral("x"));
    // The typed 'x' ends just before the caret, so position - 1 reads its own format.
    QCOMPARE(d.FormatAt(c.position() - 1).fontWeight() > QFont::Medium, typedIsBold);
}

void TestEditorAttributes::toggleKeepsOtherStyles()
{
    // Bold over "plain italic plain" makes all of it bold and leaves the italics where they were.
    Doc d("[one two three]");
    QTextCursor c(&d.document);
    // Positions 4 to 7 cover "two", which becomes italic before the toggle; FormatAt(5) then lies
    // inside it, while 0 and 10 lie in the plain words.
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.mergeCharFormat(italic);
    TTextAttributes t = d.Target(TAttributeTarget::Selection);
    FormatCommands::ToggleBold(t);
    // Thirteen 'B's cover the whole of "one two three", so the partly italic selection was bolded
    // as one.
    QCOMPARE(d.BoldMap(), QStringLiteral("BBBBBBBBBBBBB"));
    QVERIFY(!d.FormatAt(0).fontItalic());
    QVERIFY(d.FormatAt(5).fontItalic());
    QVERIFY(!d.FormatAt(10).fontItalic());
}

void TestEditorAttributes::recordRoundTrip()
{
    Doc d("[some text]");
    TCharAttributeRecord r;
    r.Name = QStringLiteral("DejaVu Sans Mono");
    r.Size = 17;
    r.Bold = true;
    r.Italic = true;
    r.Underline = true;
    r.UnderlineType = 3;
    r.StrikeOut = true;
    r.VerticalPosition = 2;
    r.Color = QColor(0x99, 0x33, 0x00);
    r.BackColor = QColor(0xFF, 0xFF, 0x00);
    r.CharSet = 238;
    r.Pitch = 1;
    TTextAttributes t = d.Target(TAttributeTarget::Selection);
    // Assign writes every field of the record at once onto the selection, and Record reads the
    // same fields back for comparison.
    t.Assign(r);
    QCOMPARE(t.Record(), r);
    // The underline type is also read from the Qt format of a character inside the selection, not
    // only from the record.
    QCOMPARE(TextFormat::underlineType(d.FormatAt(3)), 3);

    // Each setter writes only its own attribute.
    t.SetColor(std::nullopt);
    t.SetUnderline(false);
    TCharAttributeRecord expected = r;
    expected.Color.reset();
    expected.Underline = false;
    // Clearing the underline flag also resets the type to 0 in the record.
    expected.UnderlineType = 0;
    QCOMPARE(t.Record(), expected);
    // A reset colour removes the foreground property from the text instead of storing some colour
    // value.
    QVERIFY(!d.FormatAt(2).hasProperty(QTextFormat::ForegroundBrush));

    // Plain text reads the defaults: automatic colours, default character set.
    Doc plain("a|b");
    // The caret in "a|b" selects nothing, so the record describes the text at the caret, which has
    // no formatting of its own.
    const TCharAttributeRecord p = plain.Target(TAttributeTarget::Selection).Record();
    QCOMPARE(p.Name, QStringLiteral("Times New Roman"));
    QCOMPARE(p.Size, 12);
    QVERIFY(!p.Color && !p.BackColor);
    QCOMPARE(p.CharSet, DefaultCharSet);
    QCOMPARE(p.Pitch, 0);
    QCOMPARE(p.UnderlineType, 0);
}

void TestEditorAttributes::recordLimits()
{
    Doc d("[text]");
    TTextAttributes t = d.Target(TAttributeTarget::Selection);
    t.SetName(QStringLiteral("A font name that is much longer than thirty-one characters"));
    // The name is cut to MaxFontNameLength characters; the expected text has 31 characters, the
    // first 31 of the given name.
    QCOMPARE(t.Name().size(), MaxFontNameLength);
    QCOMPARE(t.Name(), QStringLiteral("A font name that is much longer"));

    // Sizes read in whole points, cut toward zero.
    QTextCursor c(&d.document);
    c.select(QTextCursor::Document);
    QTextCharFormat half;
    half.setFontPointSize(11.5);
    c.mergeCharFormat(half);
    // 11.5 pt reads as 11, not 12.
    QCOMPARE(t.Size(), 11);

    // Underline type reads 0 unless the underline flag is set.
    t.SetUnderlineType(3);
    QCOMPARE(t.UnderlineType(), 3);
    t.SetUnderline(false);
    QCOMPARE(t.UnderlineType(), 0);
    t.SetUnderline(true);
    // Setting the flag again gives type 1, not the 3 that was set before it was cleared.
    QCOMPARE(t.UnderlineType(), 1);
}

void TestEditorAttributes::defaultTarget()
{
    // An empty document: the defaults apply to what is typed first, colours included.
    Doc empty("|");
    // The default target writes into the document's default font, so it reaches text typed later
    // and text with no attributes of its own.
    TTextAttributes def = empty.Target(TAttributeTarget::Default);
    def.SetName(QStringLiteral("DejaVu Serif"));
    def.SetSize(14);
    def.SetColor(QColor(Qt::red));
    QCOMPARE(empty.document.defaultFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(empty.document.defaultFont().pointSize(), 14);
    TCharAttributeRecord r = def.Record();
    QCOMPARE(r.Name, QStringLiteral("DejaVu Serif"));
    QCOMPARE(r.Size, 14);
    QCOMPARE(r.Color, std::optional<QColor>(QColor(Qt::red)));
    empty.Cursor().insertText(QStringLiteral("abc"));
    QCOMPARE(TextFormat::textColor(empty.FormatAt(1)), std::optional<QColor>(QColor(Qt::red)));
    QCOMPARE(empty.Target(TAttributeTarget::Selection).Record().Size, 14);

    // A document with text: text without a size of its own follows the default
    // font; text with explicit attributes keeps them.
    Doc full("[plain] rest");
    // Only "plain" gets an explicit size of 20; " rest" keeps none.
    full.Target(TAttributeTarget::Selection).SetSize(20);
    TTextAttributes fullDef = full.Target(TAttributeTarget::Default);
    fullDef.SetSize(9);
    fullDef.SetColor(QColor(Qt::blue));
    // Position 9 lies in "rest", which follows the new default of 9 pt; position 2 lies in
    // "plain", which keeps its own 20 pt.
    full.Cursor().setPosition(9);
    QCOMPARE(full.Target(TAttributeTarget::Selection).Size(), 9);
    full.Cursor().setPosition(2);
    QCOMPARE(full.Target(TAttributeTarget::Selection).Size(), 20);
    // The blue default colour is kept by the default target, yet the existing selection still
    // reads as having no colour of its own.
    QVERIFY(!full.Target(TAttributeTarget::Selection).Color());
    QCOMPARE(fullDef.Color(), std::optional<QColor>(QColor(Qt::blue)));
}

void TestEditorAttributes::underlineTypes_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("after");

    // A command equal to the current type turns underlining off; any other command switches to the
    // commanded type, so 1 over 3 gives 1 and 3 over 1 gives 3.
    QTest::newRow("none, single") << 0 << 1 << 1;
    QTest::newRow("none, double") << 0 << 3 << 3;
    QTest::newRow("single, single") << 1 << 1 << 0;
    QTest::newRow("single, double") << 1 << 3 << 3;
    QTest::newRow("double, single") << 3 << 1 << 1;
    QTest::newRow("double, double") << 3 << 3 << 0;
}

void TestEditorAttributes::underlineTypes()
{
    QFETCH(int, before);
    QFETCH(int, command);
    QFETCH(int, after);
    Doc d("[under] line");
    TTextAttributes t = d.Target(TAttributeTarget::Selection);
    t.SetUnderlineType(before);
    QCOMPARE(t.UnderlineType(), before);
    FormatCommands::ToggleUnderline(t, command);
    QCOMPARE(t.UnderlineType(), after);
    QCOMPARE(t.Underline(), after != 0);
    QCOMPARE(d.FormatAt(2).fontUnderline(), after != 0);
    // Position 7 is in " line", outside the selection "under", which must stay without underline.
    QVERIFY(!d.FormatAt(7).fontUnderline());
}

void TestEditorAttributes::verticalPosition_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("super");
    QTest::addColumn<int>("after");

    // The same toggle rule for vertical position, where the rows pair 2 with the superscript
    // command and 1 with the subscript command.
    QTest::newRow("normal, superscript") << 0 << true << 2;
    QTest::newRow("superscript, superscript") << 2 << true << 0;
    QTest::newRow("subscript, superscript") << 1 << true << 2;
    QTest::newRow("normal, subscript") << 0 << false << 1;
    QTest::newRow("subscript, subscript") << 1 << false << 0;
    QTest::newRow("superscript, subscript") << 2 << false << 1;
}

void TestEditorAttributes::verticalPosition()
{
    QFETCH(int, before);
    QFETCH(bool, super);
    QFETCH(int, after);
    // The selection covers only "2", so the word target must change that character and leave 'x'
    // at 0.
    Doc d("x[2]");
    TTextAttributes t = d.Target(TAttributeTarget::Word);
    t.SetVerticalPosition(before);
    if (super)
        FormatCommands::ToggleSuperscript(t);
    else
        FormatCommands::ToggleSubscript(t);
    QCOMPARE(t.VerticalPosition(), after);
    QCOMPARE(TextFormat::verticalPosition(d.FormatAt(1)), after);
    QCOMPARE(TextFormat::verticalPosition(d.FormatAt(0)), 0);
}

void TestEditorAttributes::headingCycle()
{
    Doc d("Title|\nbody");
    TParaAttributes p = d.Para();
    // Each command moves the caret's paragraph one level on: 1 to 9, then back to plain.
    for (int expected = 1; expected <= 9; ++expected) {
        FormatCommands::NextHeadingStyle(p);
        QCOMPARE(p.HeadingStyle(), expected);
        QCOMPARE(d.document.firstBlock().blockFormat().headingLevel(), expected);
    }
    FormatCommands::NextHeadingStyle(p); // 9 wraps to plain text
    QCOMPARE(p.HeadingStyle(), 0);
    // Plain text removes the HeadingLevel property rather than storing 0, and the second paragraph
    // is never touched.
    QVERIFY(!d.document.firstBlock().blockFormat().hasProperty(QTextFormat::HeadingLevel));
    QCOMPARE(d.document.lastBlock().blockFormat().headingLevel(), 0);
}

void TestEditorAttributes::headingLook()
{
    Doc d("Title|\n\nbody");
    TParaAttributes p = d.Para();
    p.SetHeadingStyle(1);
    TCharAttributeRecord r = d.Target(TAttributeTarget::Selection).Record();
    // Level 1 gives 16 pt bold, level 2 14 pt italic and, further below, level 3 13 pt.
    QCOMPARE(r.Size, HeadingLook(1).Size);
    QCOMPARE(r.Size, 16);
    QVERIFY(r.Bold);
    QCOMPARE(HeadingLook(2).Italic, true);
    p.SetHeadingStyle(2);
    QVERIFY(d.FormatAt(1).fontItalic());
    QCOMPARE(int(d.FormatAt(1).fontPointSize()), 14);

    // Back to plain text: the text follows the document's defaults again, and
    // attributes that the heading did not give stay.
    QTextCursor c(&d.document);
    // A red colour on "Ti" is added before returning to plain text; size, bold and italic must go
    // back to 12 pt plain while the red stays.
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    c.mergeCharFormat(red);
    p.SetHeadingStyle(0);
    r = d.Target(TAttributeTarget::Selection).Record();
    QCOMPARE(r.Size, 12);
    QVERIFY(!r.Bold);
    QVERIFY(!r.Italic);
    QVERIFY(TextFormat::textColor(d.FormatAt(0)));

    // An empty heading paragraph gives its look to the text typed into it.
    d.Cursor().setPosition(d.document.findBlockByNumber(1).position());
    // The caret is in the empty second paragraph, so heading 3 is set there; the third paragraph
    // must keep level 0.
    p.SetHeadingStyle(3);
    d.Cursor().insertText(QStringLiteral("Sub"));
    QCOMPARE(int(d.FormatAt(d.document.findBlockByNumber(1).position()).fontPointSize()), 13);
    QCOMPARE(d.document.findBlockByNumber(2).blockFormat().headingLevel(), 0);
}

void TestEditorAttributes::indentRules_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("increase");
    QTest::addColumn<int>("after");

    // Decreasing subtracts the amount only when the result stays at or above zero, otherwise the
    // indent is left alone: 20 - 36 would be -16, so 20 stays, while 36 - 36 gives 0 and 100 - 36
    // gives 64.
    QTest::newRow("increase from 0") << 0 << 36 << true << 36;
    QTest::newRow("increase from 20") << 20 << 36 << true << 56;
    QTest::newRow("decrease below zero") << 20 << 36 << false << 20;
    QTest::newRow("decrease to zero") << 36 << 36 << false << 0;
    QTest::newRow("decrease") << 100 << 36 << false << 64;
}

void TestEditorAttributes::indentRules()
{
    QFETCH(int, left);
    QFETCH(int, amount);
    QFETCH(bool, increase);
    QFETCH(int, after);
    Doc d("para|graph");
    TParaAttributes p = d.Para();
    p.SetFirstIndent(-18);
    p.SetRightIndent(7);
    p.SetLeftIndent(left);
    if (increase)
        FormatCommands::IncreaseIndent(p, amount);
    else
        FormatCommands::DecreaseIndent(p, amount);
    // The first-line and right indents set before must come through unchanged. For after = 36,
    // Qt's margin is 36 * 96 / 72 = 48 px.
    QCOMPARE(p.LeftIndent(), after);
    QCOMPARE(p.FirstIndent(), -18);
    QCOMPARE(p.RightIndent(), 7);
    // Qt's own margin follows, in pixels at 96 dpi.
    QCOMPARE(d.document.firstBlock().blockFormat().leftMargin(), after * 96.0 / 72.0);
}

void TestEditorAttributes::indentPerParagraph()
{
    Doc d("one\ntwo\nthree");
    QTextCursor c(&d.document);
    QTextBlockFormat f;
    TextFormat::setLeftIndent(f, 20);
    c.setPosition(d.document.findBlockByNumber(1).position());
    c.mergeBlockFormat(f);
    // With left indents of 0, 20 and 0 pt, each paragraph is changed on its own: decreasing by 10
    // moves only the second to 10, since the others would go below zero, and increasing by 36 then
    // gives 36, 46 and 36.
    d.SelectParagraphs(0, 2);
    TParaAttributes p = d.Para();
    FormatCommands::DecreaseIndent(p, 10);
    QCOMPARE(TextFormat::leftIndent(d.document.findBlockByNumber(1).blockFormat()), 10);
    QCOMPARE(TextFormat::leftIndent(d.document.findBlockByNumber(0).blockFormat()), 0);
    FormatCommands::IncreaseIndent(p, 36);
    QCOMPARE(TextFormat::leftIndent(d.document.findBlockByNumber(0).blockFormat()), 36);
    QCOMPARE(TextFormat::leftIndent(d.document.findBlockByNumber(1).blockFormat()), 46);
    QCOMPARE(TextFormat::leftIndent(d.document.findBlockByNumber(2).blockFormat()), 36);
}

void TestEditorAttributes::numberingKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("style");
    // kind is the numbering value the attribute uses and style the Qt list style it must produce;
    // the bullet row has no item text to check.
    QTest::addColumn<QString>("secondItem"); // the number shown for the second paragraph

    QTest::newRow("bullet") << 1 << int(QTextListFormat::ListDisc) << QString();
    QTest::newRow("arabic") << 2 << int(QTextListFormat::ListDecimal) << "2.";
    QTest::newRow("lower letters") << 3 << int(QTextListFormat::ListLowerAlpha) << "b.";
    QTest::newRow("upper letters") << 4 << int(QTextListFormat::ListUpperAlpha) << "B.";
    QTest::newRow("lower roman") << 5 << int(QTextListFormat::ListLowerRoman) << "ii.";
    QTest::newRow("upper roman") << 6 << int(QTextListFormat::ListUpperRoman) << "II.";
}

void TestEditorAttributes::numberingKinds()
{
    QFETCH(int, kind);
    QFETCH(int, style);
    QFETCH(QString, secondItem);
    Doc d("first\nsecond\nafter");
    // Only the first two of three paragraphs are numbered. They must form one list of two items,
    // starting at 1 in period style, with the third paragraph outside it.
    d.SelectParagraphs(0, 1);
    TParaAttributes p = d.Para();
    FormatCommands::SetNumberingKind(p, kind);
    QCOMPARE(p.Numbering(), kind);
    QCOMPARE(p.NumberingStart(), 1);
    QCOMPARE(p.NumberingStyle(), int(nsPeriod));
    QTextList *list = d.document.firstBlock().textList();
    QVERIFY(list);
    QCOMPARE(int(list->format().style()), style);
    QCOMPARE(list->count(), 2);
    if (!secondItem.isEmpty())
        QCOMPARE(list->itemText(d.document.findBlockByNumber(1)), secondItem);
    QVERIFY(!d.document.findBlockByNumber(2).textList());

    // Another kind on the same paragraphs changes the list as a whole.
    FormatCommands::SetNumberingKind(p, kind == 2 ? 6 : 2);
    QCOMPARE(d.document.firstBlock().textList()->count(), 2);
    QCOMPARE(p.Numbering(), kind == 2 ? 6 : 2);
}

void TestEditorAttributes::numberingIndents_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("after");

    // Turning numbering on raises a left indent below 10 pt to 10 and keeps larger ones; turning
    // it off sets the indent to 0, even from 50.
    QTest::newRow("numbering from 4 pt") << 4 << 2 << 10;
    QTest::newRow("bullets from 0 pt") << 0 << 1 << 10;
    QTest::newRow("numbering keeps 10 pt") << 10 << 3 << 10;
    QTest::newRow("numbering keeps 50 pt") << 50 << 5 << 50;
    QTest::newRow("none from 50 pt") << 50 << 0 << 0;
}

void TestEditorAttributes::numberingIndents()
{
    QFETCH(int, left);
    QFETCH(int, kind);
    QFETCH(int, after);
    Doc d("item|");
    TParaAttributes p = d.Para();
    p.SetLeftIndent(left);
    p.SetNumbering(kind);
    QCOMPARE(p.LeftIndent(), after);
    QCOMPARE(p.Numbering(), kind);
}

void TestEditorAttributes::numberingJoinsAndStarts()
{
    Doc d("one\ntwo\nthree\nfour");
    d.SelectParagraphs(0, 1);
    TParaAttributes p = d.Para();
    p.SetNumbering(2);
    // Numbering the paragraph right after a numbered one goes on counting.
    d.SelectParagraphs(2, 2);
    p.SetNumbering(2);
    QTextList *list = d.document.firstBlock().textList();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(d.document.findBlockByNumber(2)), QStringLiteral("3."));
    // Another kind in the middle starts a list of its own.
    d.SelectParagraphs(1, 1);
    p.SetNumbering(3);
    QCOMPARE(d.document.findBlockByNumber(1).textList()->count(), 1);
    QCOMPARE(p.Numbering(), 3);
    // Turning it off leaves a plain paragraph at left indent 0.
    p.SetNumbering(0);
    QVERIFY(!d.document.findBlockByNumber(1).textList());
    QCOMPARE(p.LeftIndent(), 0);
    // Both the attribute's left indent and Qt's own indent level of the block are back to 0.
    QCOMPARE(d.document.findBlockByNumber(1).blockFormat().indent(), 0);
    // The start of the numbering.
    d.SelectParagraphs(0, 0);
    // Paragraph 0 is the first item, so its list now starts at 5.
    p.SetNumberingStart(5);
    QCOMPARE(p.NumberingStart(), 5);
    p.SetNumberingStyle(nsParenthesis);
    QCOMPARE(p.NumberingStyle(), int(nsParenthesis));
    // The parenthesis style shows in Qt's list format as a ')' suffix; the enclosed style is
    // checked only through the attribute.
    QCOMPARE(d.document.firstBlock().textList()->format().numberSuffix(), QStringLiteral(")"));
    p.SetNumberingStyle(nsEnclosed);
    QCOMPARE(p.NumberingStyle(), int(nsEnclosed));
}

void TestEditorAttributes::bulletsToggle()
{
    Doc d("a|");
    TParaAttributes p = d.Para();
    p.SetLeftIndent(72);
    FormatCommands::ToggleBullets(p);
    QCOMPARE(p.Numbering(), 1);
    // Bullets keep a left indent above 10 pt, so 72 stays.
    QCOMPARE(p.LeftIndent(), 72);
    FormatCommands::ToggleBullets(p); // off again: left indent 0 even when it was larger
    QCOMPARE(p.Numbering(), 0);
    QCOMPARE(p.LeftIndent(), 0);
    QVERIFY(!d.document.firstBlock().textList());
    // Bullets on a numbered paragraph replace the numbers.
    FormatCommands::SetNumberingKind(p, 4);
    FormatCommands::ToggleBullets(p);
    QCOMPARE(p.Numbering(), 1);
}

void TestEditorAttributes::listItemText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    // Letters count like spreadsheet columns: 26 is z, 27 aa, 28 AB. Roman numerals stop at 3999,
    // so 4000 falls back to digits, as letters do at 0. Bullets give empty text.
    QTest::newRow("bullet") << 1 << 3 << "";
    QTest::newRow("arabic") << 2 << 5 << "5.";
    QTest::newRow("a") << 3 << 1 << "a.";
    QTest::newRow("z") << 3 << 26 << "z.";
    QTest::newRow("aa") << 3 << 27 << "aa.";
    QTest::newRow("AB") << 4 << 28 << "AB.";
    QTest::newRow("iv") << 5 << 4 << "iv.";
    QTest::newRow("MCMXCIV") << 6 << 1994 << "MCMXCIV.";
    QTest::newRow("roman past 3999") << 6 << 4000 << "4000.";
    QTest::newRow("letters at 0") << 3 << 0 << "0.";
}

void TestEditorAttributes::listItemText()
{
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(QString, text);
    // ListItemText works on the Qt list format built for the kind, without any document.
    QCOMPARE(ListItemText(TextFormat::listFormat(kind), number), text);

    // The number of a paragraph counts from the list's start.
    Doc d("one\ntwo\nthree");
    d.SelectParagraphs(0, 2);
    TParaAttributes p = d.Para();
    // The bullet row has no numbers, so the second part uses arabic numbering instead. Starting at
    // 7, the third paragraph is item 9 and the first is item 7.
    p.SetNumbering(kind == 1 ? 2 : kind);
    p.SetNumberingStart(7);
    QCOMPARE(ListItemNumber(d.document.findBlockByNumber(2)), 9);
    QCOMPARE(ListItemNumber(d.document.findBlockByNumber(0)), 7);
}

void TestEditorAttributes::lineSpacingRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("heightType");
    QTest::addColumn<double>("height");

    // Rules 0 to 2 are fixed proportions. Rules 3 and 4 take the value in points, which Qt holds
    // in pixels at 96 dpi: 18 pt gives 24 px and 12 pt gives 16 px. Rule 5 takes the value as a
    // multiple, which Qt holds in percent.
    QTest::newRow("single") << 0 << 0 << int(QTextBlockFormat::SingleHeight) << 0.0;
    QTest::newRow("one and a half") << 1 << 0 << int(QTextBlockFormat::ProportionalHeight) << 150.0;
    QTest::newRow("double") << 2 << 0 << int(QTextBlockFormat::ProportionalHeight) << 200.0;
    QTest::newRow("at least 18 pt") << 3 << 18 << int(QTextBlockFormat::MinimumHeight) << 24.0;
    QTest::newRow("exactly 12 pt") << 4 << 12 << int(QTextBlockFormat::FixedHeight) << 16.0;
    QTest::newRow("multiple 2") << 5 << 2 << int(QTextBlockFormat::ProportionalHeight) << 200.0;
    QTest::newRow("multiple 3") << 5 << 3 << int(QTextBlockFormat::ProportionalHeight) << 300.0;
}

void TestEditorAttributes::lineSpacingRules()
{
    QFETCH(int, rule);
    QFETCH(int, value);
    QFETCH(int, heightType);
    QFETCH(double, height);
    Doc d("one\nt|wo");
    TParaAttributes p = d.Para();
    p.SetLineSpacingRule(rule);
    p.SetLineSpacing(value);
    QCOMPARE(p.LineSpacingRule(), rule);
    QCOMPARE(p.LineSpacing(), value);
    const QTextBlockFormat f = d.document.lastBlock().blockFormat();
    QCOMPARE(f.lineHeightType(), heightType);
    QCOMPARE(f.lineHeight(), height);
    // The caret is in the second paragraph, so the first keeps single spacing.
    QCOMPARE(d.document.firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::SingleHeight));
}

void TestEditorAttributes::tabStopsLimit()
{
    Doc d("tabs|");
    TParaAttributes p = d.Para();
    QList<TextFormat::TabStop> stops;
    // Forty stops are given in descending order at multiples of 18. The other two fields vary with
    // i % 5 and i % 4, so it can be seen which stop lands where.
    for (int i = 40; i >= 1; --i)
        stops.append({i * 18, i % 5, i % 4});
    p.SetTabStops(stops);
    // Only MaxTabStops survive, sorted upward with the lowest positions kept. Tab(0) is i = 1, so
    // 18 pt with fields 1 and 1, and Tab(31) is 32 * 18 = 576. Tab(32) is past the end and returns
    // an empty stop.
    QCOMPARE(p.TabCount(), MaxTabStops);
    QCOMPARE(p.Tab(0), (TextFormat::TabStop{18, 1, 1}));
    QCOMPARE(p.Tab(31).positionPt, 32 * 18);
    QCOMPARE(p.Tab(32), TextFormat::TabStop{});
    QCOMPARE(d.document.firstBlock().blockFormat().tabPositions().size(), MaxTabStops);
    // An empty list clears every stop.
    p.SetTabStops({});
    QCOMPARE(p.TabCount(), 0);
}

void TestEditorAttributes::paragraphRecord()
{
    Doc d("one\ntwo");
    d.SelectParagraphs(0, 1);
    TParaAttributes p = d.Para();
    // Set on a selection that reaches the start of the second paragraph, so both paragraphs are
    // written.
    p.SetAlignment(2);
    p.SetFirstIndent(-36);
    p.SetLeftIndent(72);
    p.SetRightIndent(18);
    p.SetSpaceBefore(6);
    p.SetSpaceAfter(12);
    TParaAttributeRecord expected;
    expected.Alignment = 2;
    expected.FirstIndent = -36;
    expected.LeftIndent = 72;
    expected.RightIndent = 18;
    expected.SpaceBefore = 6;
    expected.SpaceAfter = 12;
    QCOMPARE(p.Record(), expected);
    // Both touched paragraphs carry it.
    QCOMPARE(ParaRecordFromBlock(d.document.lastBlock()), expected);
    // Alignment values 0 to 3 all read back unchanged.
    for (int a = 0; a <= 3; ++a) {
        p.SetAlignment(a);
        QCOMPARE(p.Alignment(), a);
    }
}

void TestEditorAttributes::oneUndoStep()
{
    // Each command is undone by one undo.
    Doc d("alpha be|ta\nsecond");
    TTextAttributes t = d.Target(TAttributeTarget::Word);
    FormatCommands::ToggleBold(t);
    // The bold toggle is one step: a single undo returns all 17 characters of "alpha beta\nsecond"
    // to plain and leaves nothing more to undo.
    d.document.undo();
    QCOMPARE(d.BoldMap(), QStringLiteral("................."));
    QVERIFY(!d.document.isUndoAvailable());
    d.document.redo();
    QCOMPARE(d.BoldMap().mid(6, 4), QStringLiteral("BBBB"));

    d.SelectParagraphs(0, 1);
    TParaAttributes p = d.Para();
    // The numbering kind and the 10 pt indent it brings are one step: a single undo removes both,
    // and the earlier bold stays.
    FormatCommands::SetNumberingKind(p, 3);
    QCOMPARE(p.LeftIndent(), 10);
    d.document.undo();
    QCOMPARE(p.Numbering(), 0);
    QCOMPARE(p.LeftIndent(), 0);
    QCOMPARE(d.BoldMap().mid(6, 4), QStringLiteral("BBBB"));

    // The heading level and its look are one step as well: after one undo the level is 0 and the
    // text at the caret reads 12 pt again.
    p.SetHeadingStyle(4);
    d.document.undo();
    QCOMPARE(p.HeadingStyle(), 0);
    QCOMPARE(t.Size(), 12);
    QCOMPARE(d.BoldMap().mid(6, 4), QStringLiteral("BBBB"));
}

QUILLORA_TEST_MAIN(TestEditorAttributes)
#include "tst_editorattributes.moc"
