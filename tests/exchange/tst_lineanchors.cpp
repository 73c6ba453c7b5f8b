// Anchors of paragraphs and the abbreviations of expansions: their RTF form (read back,
// skipped by other readers, kept in a pasted fragment), the rules of recording,
// splitting and joining, and the turn between the file's pixels and the picture as shown.
#include "testenv.h"

#include "../editor/rtftesthelpers.h"
#include "editor/editorialmark.h"
#include "editor/expansion.h"
#include "editor/lineanchor.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "exchange/anchorgeometry.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {
// Builds an anchor from every field. The baseline defaults to a null line, meaning the anchor has
// no baseline.
TLineAnchor anchor(const QString &image, int page, QRect box, int start = 0, QLineF baseline = {})
{
    TLineAnchor a;
    a.Image = image;
    a.Page = page;
    a.Box = box;
    a.Start = start;
    a.Baseline = baseline;
    return a;
}

void setAnchors(QTextDocument &doc, int block, const QList<TLineAnchor> &anchors)
{
    QTextCursor c(doc.findBlockByNumber(block));
    // The format is read from the block itself, so only the anchors change and the block's other
    // properties stay.
    QTextBlockFormat f = c.blockFormat();
    LineAnchors::Set(f, anchors);
    c.setBlockFormat(f);
}

QList<TLineAnchor> anchorsOf(const QTextDocument &doc, int block)
{
    return LineAnchors::Of(doc.findBlockByNumber(block).blockFormat());
}

// Inserts text whose characters stand for an abbreviation (none: plain text).
void insertExpansion(QTextCursor &c, const QString &text, const QString &abbreviation, int mark = 0, bool bold = false)
{
    QTextCharFormat f;
    Expansions::Set(f, abbreviation);
    if (mark != 0)
        EditorialMarks::Set(f, mark);
    if (bold)
        f.setFontWeight(QFont::Bold);
    c.insertText(text, f);
}

// Each character's abbreviation, "-" for none, joined by "|".
QString abbreviationsOf(const QTextDocument &doc)
{
    QStringList out;
    // characterCount includes the final paragraph separator, and i + 1 < count leaves it out. The
    // cursor is placed one past i because a cursor's charFormat is that of the character before
    // it.
    for (int i = 0; i + 1 < doc.characterCount(); ++i) {
        // QTextCursor needs a non-const document; here it is only read.
        QTextCursor c(const_cast<QTextDocument *>(&doc));
        c.setPosition(i + 1);
        // Separators between blocks are skipped, so the result has one entry per visible
        // character.
        if (doc.characterAt(i) == QChar::ParagraphSeparator)
            continue;
        const QString a = Expansions::Of(c.charFormat());
        out << (a.isEmpty() ? QStringLiteral("-") : a);
    }
    return out.join(u'|');
}
} // namespace

// Lets TLineAnchor serve as a QTest data column.
Q_DECLARE_METATYPE(TLineAnchor)

class TestLineAnchors : public QObject {
    Q_OBJECT
private slots:
    void encodeDecode_data()
    {
        QTest::addColumn<TLineAnchor>("a");
        QTest::newRow("plain") << anchor("page.png", 1, QRect(0, 10, 800, 30));
        QTest::newRow("baseline and start") << anchor("p.jpg", 3, QRect(5, 6, 7, 8), 42, QLineF(5, 12, 12, 13));
        // Characters that RTF treats as syntax, and the separators of the encoding itself, must
        // come through Encode and Decode unchanged.
        QTest::newRow("spaces, braces, backslash, semicolon")
            << anchor("a {b} \\c; d=e%.tif", 2, QRect(1, 2, 3, 4));
        QTest::newRow("folder and accents") << anchor("../scans/Brief \u00e9\u00df \u05d0.png", 1, QRect(0, 0, 1, 1));
        // Large page numbers and box sizes are accepted.
        QTest::newRow("absolute") << anchor("/home/x/Scan 1.jpg", 99999, QRect(0, 0, 100000, 2));
    }
    void encodeDecode()
    {
        QFETCH(TLineAnchor, a);
        const QByteArray text = LineAnchors::Encode(a);
        // The encoded form must be printable ASCII without RTF's brace and backslash, so it can
        // sit unescaped inside an RTF destination.
        for (char c : text)
            QVERIFY2(c > 32 && c < 127 && c != '{' && c != '}' && c != '\\', text.constData());
        const std::optional<TLineAnchor> back = LineAnchors::Decode(text);
        QVERIFY(back);
        QCOMPARE(*back, a);
    }

    void decodeRefusesDamage_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each row breaks one rule. An image and a box are required, a box needs four numbers and
        // a width above zero, numbers must fit, pages start at 1 and starts may not be negative.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no image") << QByteArray("p=1;r=0,0,10,10;s=0");
        QTest::newRow("no box") << QByteArray("i=a.png;p=1;s=0");
        QTest::newRow("empty box") << QByteArray("i=a.png;p=1;r=0,0,0,10;s=0");
        QTest::newRow("short box") << QByteArray("i=a.png;r=0,0,10");
        QTest::newRow("huge number") << QByteArray("i=a.png;r=0,0,99999999999,10");
        QTest::newRow("page 0") << QByteArray("i=a.png;p=0;r=0,0,10,10");
        QTest::newRow("negative start") << QByteArray("i=a.png;r=0,0,10,10;s=-4");
    }
    void decodeRefusesDamage()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!LineAnchors::Decode(text));
    }

    void splitRules_data()
    {
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after"); // starts after the split; -1 marks none
        // Starts are offsets within the paragraph. Example: starts {0,20} split at 5 gives {0}
        // before and {0,15} after, because the first line goes on in the second part and the
        // second line moves back by 5. Even at offset 0 both parts keep the first line.
        QTest::newRow("one line, split inside") << QList<int>{0} << 5 << QList<int>{0} << QList<int>{0};
        QTest::newRow("two lines, split in the first") << QList<int>{0, 20} << 5 << QList<int>{0}
                                                       << QList<int>{0, 15};
        QTest::newRow("two lines, split in the second") << QList<int>{0, 20} << 25 << QList<int>{0, 20}
                                                        << QList<int>{0};
        QTest::newRow("split where a line starts") << QList<int>{0, 20} << 20 << QList<int>{0} << QList<int>{0};
        QTest::newRow("split at the start") << QList<int>{0, 20} << 0 << QList<int>{0} << QList<int>{0, 20};
    }
    void splitRules()
    {
        QFETCH(QList<int>, starts);
        QFETCH(int, offset);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QList<TLineAnchor> anchors;
        for (int s : starts)
            anchors.append(anchor("a.png", 1, QRect(0, s, 10, 10), s));
        auto startsOf = [](const QList<TLineAnchor> &l) {
            QList<int> out;
            for (const TLineAnchor &a : l)
                out.append(a.Start);
            return out;
        };
        QCOMPARE(startsOf(LineAnchors::Before(anchors, offset)), before);
        const QList<TLineAnchor> second = LineAnchors::After(anchors, offset);
        QCOMPARE(startsOf(second), after);
        // The second part starts with the line the split fell in.
        QCOMPARE(second.first().Box, LineAnchors::At(anchors, offset)->Box);
    }

    void recordReplacesTheLinesReadAgain()
    {
        // As checked here, recording at start 30 replaces the line at 30, and recording at 0
        // leaves only the new anchor: every line from the new start onward gives way to it.
        QList<TLineAnchor> l{anchor("a.png", 1, QRect(0, 0, 5, 5), 0), anchor("a.png", 1, QRect(0, 10, 5, 5), 30)};
        const TLineAnchor again = anchor("b.png", 1, QRect(0, 20, 5, 5), 30);
        l = LineAnchors::Record(l, again);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[1], again);
        l = LineAnchors::Record(l, anchor("c.png", 1, QRect(0, 30, 5, 5), 0));
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].Image, QStringLiteral("c.png"));
    }

    void rtfRoundTrip()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("First line of the page"));
        c.insertBlock();
        // Braces and a backslash in ordinary text check that the anchor destinations do not
        // disturb the escaping of the text.
        c.insertText(QStringLiteral("Second {line} \\ here"));
        c.insertBlock();
        c.insertText(QStringLiteral("No anchor"));
        const QList<TLineAnchor> a0{anchor("scans/p 1.png", 1, QRect(10, 20, 800, 40), 0, QLineF(10, 55, 810, 57)),
                                    anchor("scans/p 1.png", 1, QRect(10, 70, 800, 40), 12)};
        const QList<TLineAnchor> a1{anchor("/abs/\u00e9.tif", 4, QRect(0, 0, 3, 3))};
        setAnchors(doc, 0, a0);
        setAnchors(doc, 1, a1);
        const QByteArray rtf = RtfWriter().toRtf(&doc);
        // Three anchor destinations: two on the first paragraph, one on the second and none on the
        // third.
        QCOMPARE(rtf.count("{\\*\\quilloraanchor "), 3);
        QTextDocument back;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, &back), qPrintable(reader.errorString()));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(anchorsOf(back, 0), a0);
        QCOMPARE(anchorsOf(back, 1), a1);
        // A block without anchors must read back with an empty list and not take the previous
        // block's anchors.
        QVERIFY(anchorsOf(back, 2).isEmpty());
    }

    // Expansions next to each other, across a mark, in bold and with names RTF and the
    // percent coding must escape keep their abbreviation per character.
    void expansionsRoundTrip()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        insertExpansion(c, QStringLiteral("which"), QStringLiteral("wch"));
        insertExpansion(c, QStringLiteral(" "), QString());
        // This abbreviation holds braces, a backslash and a percent sign, which RTF and the
        // percent coding must both escape.
        insertExpansion(c, QStringLiteral("ab"), QStringLiteral("{a}\\%2"));
        insertExpansion(c, QStringLiteral("cd"), QStringLiteral("x y"), EditorialMarks::Unclear);
        // Same abbreviation as cd, but bold and unmarked: each character keeps its abbreviation
        // across the change of format.
        insertExpansion(c, QStringLiteral("e"), QStringLiteral("x y"), 0, true);
        insertExpansion(c, QStringLiteral("f"), QString(), EditorialMarks::Deleted);
        c.insertBlock();
        insertExpansion(c, QStringLiteral("\u05d0\u05d1"), QStringLiteral("\u05d0'"));
        insertExpansion(c, QStringLiteral("g"), QString());
        const QString expected = abbreviationsOf(doc);
        // Three characters have no abbreviation: the space, f and g.
        QCOMPARE(expected.count(u'-'), 3);

        const QByteArray rtf = RtfWriter().toRtf(&doc);
        QTextDocument back;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, &back), qPrintable(reader.errorString()));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(abbreviationsOf(back), expected);
        // The marks stay where they were.
        QTextCursor at(&back);
        // "which" and the space take 6 characters and "ab" 2, so c sits at 8 and position 9
        // reports c's format.
        at.setPosition(9);
        QCOMPARE(EditorialMarks::Of(at.charFormat()), int(EditorialMarks::Unclear));

        // Copied and pasted within the program they stay too.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextDocument target;
        QTextCursor t(&target);
        // fragment writes only the selection, and insertFragment puts it at t in an empty
        // document.
        QVERIFY(RtfReader().insertFragment(RtfWriter().fragment(all.selection(), &doc), t));
        QCOMPARE(abbreviationsOf(target), expected);
    }

    void damagedAnchorIsLeftOut()
    {
        // The first anchor has a box of only two numbers and fails Decode. It is left out on its
        // own, and the valid second anchor is kept.
        const QByteArray rtf = "{\\rtf1\\ansi\\pard{\\*\\quilloraanchor i=a.png;r=0,0}{\\*\\quilloraanchor "
                               "i=b.png;r=1,2,3,4}Text\\par}";
        QTextDocument back;
        QVERIFY(RtfReader().read(rtf, &back));
        QCOMPARE(back.toPlainText().trimmed(), QStringLiteral("Text"));
        const QList<TLineAnchor> l = anchorsOf(back, 0);
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].Image, QStringLiteral("b.png"));
    }

    void pastedFragmentKeepsAnchors()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("one"));
        c.insertBlock();
        c.insertText(QStringLiteral("two"));
        const QList<TLineAnchor> a0{anchor("a.png", 1, QRect(1, 2, 3, 4))};
        setAnchors(doc, 0, a0);
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        const QByteArray clip = RtfWriter().fragment(all.selection(), &doc);
        QTextDocument target;
        QTextCursor t(&target);
        t.insertText(QStringLiteral("start "));
        QVERIFY(RtfReader().insertFragment(clip, t));
        // The fragment's first paragraph merges into the existing "start " paragraph.
        QCOMPARE(target.toPlainText(), QStringLiteral("start one\ntwo"));
        // The paragraph ended inside the fragment takes its format, anchors included.
        QCOMPARE(anchorsOf(target, 0), a0);
    }

    void otherReadersSkipAnchors()
    {
        if (!RtfTest::haveLibreOffice())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString dir = TestEnv::FreshFolder(QStringLiteral("lo"));
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Anchored line"));
        c.insertBlock();
        c.insertText(QStringLiteral("Second"));
        setAnchors(doc, 0, {anchor("a b.png", 1, QRect(1, 2, 3, 4), 0, QLineF(1, 5, 4, 5))});
        // c is still at the end of the second paragraph, so these runs continue it.
        insertExpansion(c, QStringLiteral(" which"), QStringLiteral("wch"));
        insertExpansion(c, QStringLiteral(" end"), QString());
        setAnchors(doc, 1, {anchor("a b.png", 1, QRect(1, 9, 3, 4))});
        QVERIFY(TestEnv::WriteFile(dir + "/anchored.rtf", RtfWriter().toRtf(&doc)));
        QString log;
        // Converting to plain text shows what a reader that does not know the anchors prints. The
        // anchor and abbreviation destinations must leave no trace, and the text of the expansion
        // must remain.
        const QString out = RtfTest::convertWithLibreOffice(dir + "/anchored.rtf", QStringLiteral("txt:Text (encoded):UTF8"),
                                                            dir + "/out", &log);
        QVERIFY2(!out.isEmpty(), qPrintable(log));
        QString text = QString::fromUtf8(TestEnv::ReadFile(out));
        // Removes any byte-order mark and CRLF line endings the conversion may write.
        text.remove(QChar(0xFEFF));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(text.trimmed(), QStringLiteral("Anchored line\nSecond which end"));
    }

    void turns_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<QRect>("shown");
        // A 100 x 50 file; the rectangle (10, 5, 20, 8) of it as each turn shows it.
        QTest::newRow("none") << 0 << QRect(10, 5, 20, 8);
        // A quarter turn clockwise maps a point (x, y) of the 100 x 50 file to (50 - y, x) in the
        // 50 x 100 view. The rectangle's lower edge at 13 gives left 37, and its left edge at 10
        // gives top 10.
        QTest::newRow("a quarter clockwise") << 1 << QRect(37, 10, 8, 20);
        // A half turn mirrors both axes: left 100 - 30 = 70, top 50 - 13 = 37.
        QTest::newRow("half") << 2 << QRect(70, 37, 20, 8);
        QTest::newRow("three quarters") << 3 << QRect(5, 70, 8, 20);
    }
    void turns()
    {
        QFETCH(int, turns);
        QFETCH(QRect, shown);
        const QSize file(100, 50);
        const QRect inFile(10, 5, 20, 8);
        QCOMPARE(AnchorGeometry::Turn(inFile, file, turns), shown);
        // ToFile takes the size as shown, so it gets the turned size, and it must undo Turn
        // exactly for both rectangles and lines.
        QCOMPARE(AnchorGeometry::ToFile(shown, AnchorGeometry::TurnedSize(file, turns), turns), inFile);
        const QLineF base(10, 12, 30, 13);
        QCOMPARE(AnchorGeometry::ToFile(AnchorGeometry::Turn(base, file, turns), AnchorGeometry::TurnedSize(file, turns),
                                        turns),
                 base);
    }

    void imageNames()
    {
        // ImageName makes a path relative to the base folder, climbing with .. when needed, and
        // keeps it absolute when there is no base. ImagePath resolves relative names against the
        // base and leaves absolute ones as they are.
        QCOMPARE(AnchorGeometry::ImageName("/w/texts/scans/p1.png", "/w/texts"), QStringLiteral("scans/p1.png"));
        QCOMPARE(AnchorGeometry::ImageName("/w/scans/p1.png", "/w/texts"), QStringLiteral("../scans/p1.png"));
        QCOMPARE(AnchorGeometry::ImageName("/w/scans/p1.png", QString()), QStringLiteral("/w/scans/p1.png"));
        QCOMPARE(AnchorGeometry::ImagePath("../scans/p1.png", "/w/texts"), QStringLiteral("/w/scans/p1.png"));
        QCOMPARE(AnchorGeometry::ImagePath("/x/p1.png", "/w/texts"), QStringLiteral("/x/p1.png"));
    }
};

QUILLORA_TEST_MAIN(TestLineAnchors)
#include "tst_lineanchors.moc"
