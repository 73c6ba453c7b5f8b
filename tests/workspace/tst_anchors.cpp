// Text anchored to the image in the real main window: each paragraph ended by Enter, and
// each line ended by a wrap, remembers the image, page and line being read; the anchors
// stay through edits, a split and a join, go with the Enter's undo step, and survive a
// save and a reload.
#include "mainformharness.h"

#include "editor/lineanchor.h"
#include "editor/richedit.h"
#include "imageview/imagefollower.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "settings/settingsmanager.h"
#include "workspace/anchorcommands.h"
#include "workspace/imagepanecommands.h"

#include <QAction>
#include <QTextBlock>

namespace {
TTextLine lineAt(int left, int top, int right, int bottom)
{
    TTextLine l;
    l.Box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    l.Baseline = QLineF(left, bottom - 6, right, bottom - 6);
    return l;
}

QList<TTextLine> pageLines()
{
    return {lineAt(100, 100, 900, 130), lineAt(100, 170, 900, 200), lineAt(100, 240, 900, 270),
            lineAt(100, 310, 900, 340)};
}

QList<TLineAnchor> anchorsOf(TVylRichEdit *editor, int block)
{
    return LineAnchors::Of(editor->document()->findBlockByNumber(block).blockFormat());
}
} // namespace

class TestAnchors : public QObject {
    Q_OBJECT
private:
    QString m_dir;

    // A page in a folder with an (empty) text beside it, the band at 60 px, 30 px high.
    TMainForm &openPage(MainFormHarness &h, bool withLines)
    {
        TMainForm &w = h.Show();
        m_dir = TestEnv::FreshFolder(QStringLiteral("pages"));
        QImage page(1400, 4000, QImage::Format_ARGB32);
        page.fill(Qt::white);
        if (!page.save(m_dir + "/page 1.png"))
            qFatal("cannot write the page");
        TestEnv::WriteFile(m_dir + "/text.rtf", "{\\rtf1\\ansi }");
        // The band as the stored settings give it at every image.
        w.Settings().SetImageHighlighterVisible(true);
        w.Settings().SetImageHighlighterStartOffset(60);
        w.Settings().SetImageHighlighterHeight(30);
        w.Texts().OpenTextByName(m_dir + "/text.rtf");
        if (!w.ImageCommands().OpenImageByPath(m_dir + "/page 1.png"))
            qFatal("the page did not open");
        w.Settings().SetNumPixels2Move(25);
        w.ImgView()->SetZoom(100);
        w.ImgView()->SetRulerVisible(true);
        w.ImgView()->SetRulerOffset(60);
        w.ImgView()->SetRulerHeight(30);
        TTextLineFollower &lines = w.LineFollower();
        lines.SetEnabled(withLines);
        if (withLines) {
            lines.Finder().Put(lines.CurrentKey(), pageLines());
            lines.PlaceBandOnLine(pageLines()[0]);
        }
        w.Editor()->setFocus();
        return w;
    }

private slots:
    void enterRecordsTheDetectedLine()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("first line"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("second line"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->document()->blockCount(), 3);
        const QList<TLineAnchor> first = anchorsOf(editor, 0);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].Image, QStringLiteral("page 1.png")); // relative to the text's folder
        QCOMPARE(first[0].Page, 1);
        QCOMPARE(first[0].Box, pageLines()[0].Box);
        QCOMPARE(first[0].Baseline, pageLines()[0].Baseline);
        QCOMPARE(first[0].Start, 0);
        const QList<TLineAnchor> second = anchorsOf(editor, 1);
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].Box, pageLines()[1].Box);
        // The paragraph being typed has not been read to its end yet.
        QVERIFY(anchorsOf(editor, 2).isEmpty());
        // Typing goes on where it was: no key was lost.
        QTest::keyClicks(editor, QStringLiteral("third"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("first line\nsecond line\nthird"));
    }

    void enterWithoutLinesRecordsTheBand()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, false);
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("one"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("two"));
        QTest::keyClick(editor, Qt::Key_Return);
        const QList<TLineAnchor> a = anchorsOf(editor, 0), b = anchorsOf(editor, 1);
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        // The band across the picture's width, its height at 100 %, one step of 25 px apart.
        QCOMPARE(a[0].Box.left(), 0);
        QCOMPARE(a[0].Box.width(), 1400);
        QVERIFY(qAbs(a[0].Box.height() - 30) <= 1);
        QCOMPARE(b[0].Box.top() - a[0].Box.top(), 25);
        QVERIFY(a[0].Baseline.isNull());
    }

    void wrapRecordsEachLine()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        w.Settings().SetMoveOnWrap(true);
        TVylRichEdit *editor = w.Editor();
        const int line = w.ImageFollower().CaretDisplayLine();
        for (int i = 0; i < 2000 && w.ImageFollower().CaretDisplayLine() == line; ++i)
            QTest::keyClicks(editor, i % 6 == 5 ? QStringLiteral(" ") : QStringLiteral("m"));
        QTest::keyClicks(editor, QStringLiteral("end"));
        QTest::keyClick(editor, Qt::Key_Return);
        const QList<TLineAnchor> anchors = anchorsOf(editor, 0);
        QCOMPARE(anchors.size(), 2);
        QCOMPARE(anchors[0].Box, pageLines()[0].Box);
        QCOMPARE(anchors[0].Start, 0);
        QCOMPARE(anchors[1].Box, pageLines()[1].Box);
        const QTextLayout *layout = editor->document()->firstBlock().layout();
        QCOMPARE(anchors[1].Start, layout->lineAt(1).textStart());
    }

    void editsSplitAndJoinKeepAnchors()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("alpha beta"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("gamma"));
        QTest::keyClick(editor, Qt::Key_Return);
        const QList<TLineAnchor> first = anchorsOf(editor, 0), second = anchorsOf(editor, 1);

        // Typing inside the first paragraph.
        QTextCursor c = editor->textCursor();
        c.setPosition(5);
        editor->setTextCursor(c);
        QTest::keyClicks(editor, QStringLiteral("X"));
        QCOMPARE(editor->document()->firstBlock().text(), QStringLiteral("alphaX beta"));
        QCOMPARE(anchorsOf(editor, 0), first);

        // A split in the middle: both halves keep the line's anchor.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->document()->firstBlock().text(), QStringLiteral("alphaX"));
        QCOMPARE(anchorsOf(editor, 0), first);
        QCOMPARE(anchorsOf(editor, 1), first);
        QCOMPARE(anchorsOf(editor, 2), second);

        // Joined again: the first paragraph's anchors.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->document()->firstBlock().text(), QStringLiteral("alphaX beta"));
        QCOMPARE(anchorsOf(editor, 0), first);
        QCOMPARE(anchorsOf(editor, 1), second);
    }

    void undoTakesTheAnchorWithTheEnter()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("word"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(anchorsOf(editor, 0).size(), 1);
        editor->undo();
        QCOMPARE(editor->document()->blockCount(), 1);
        QVERIFY(anchorsOf(editor, 0).isEmpty());
    }

    void anchorsSurviveSaveAndReload()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("one <&> "));
        editor->insertPlainText(QStringLiteral("\u05e9\u05dc\u05d5\u05dd")); // keyClicks takes Latin-1 only
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("two"));
        QTest::keyClick(editor, Qt::Key_Return);
        const QList<TLineAnchor> first = anchorsOf(editor, 0), second = anchorsOf(editor, 1);
        QVERIFY(w.Texts().SaveText());
        QVERIFY(TestEnv::ReadFile(m_dir + "/text.rtf").contains("{\\*\\quilloraanchor "));
        w.Texts().NewText();
        QVERIFY(anchorsOf(editor, 0).isEmpty());
        w.Texts().OpenTextByName(m_dir + "/text.rtf");
        QCOMPARE(editor->document()->firstBlock().text(), QStringLiteral("one <&> \u05e9\u05dc\u05d5\u05dd"));
        QCOMPARE(anchorsOf(editor, 0), first);
        QCOMPARE(anchorsOf(editor, 1), second);
    }

    // Two pages of one text: the caret moved into a paragraph of the first page brings
    // that page back with the paragraph's line in the band; a click on a line of a page
    // puts the caret at its paragraph; typing moves nothing.
    void caretAndImageFollowEachOther()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        QImage second(1400, 3000, QImage::Format_ARGB32);
        second.fill(Qt::white);
        QVERIFY(second.save(m_dir + "/page 2.png"));
        TVylRichEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("one a"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("one b"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(w.ImageCommands().OpenImageByPath(m_dir + "/page 2.png"));
        TTextLineFollower &lines = w.LineFollower();
        lines.Finder().Put(lines.CurrentKey(), pageLines());
        lines.PlaceBandOnLine(pageLines()[0]);
        w.FocusEditor();
        QTest::keyClicks(editor, QStringLiteral("two a"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("two b"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(anchorsOf(editor, 3).value(0).Image, QStringLiteral("page 2.png"));

        TAnchorCommands *anchors = w.findChild<TAnchorCommands *>();
        QVERIFY(anchors);
        QAction *option = w.Action(QStringLiteral("actImageFollowsCaret"));
        QVERIFY(option && option->isCheckable());
        // Off: a caret move changes nothing.
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w.ImgView()->FileName(), m_dir + "/page 2.png");
        option->trigger();
        QVERIFY(anchors->ImageFollowsCaret());

        // The second line of page 1, by keys.
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(editor->textCursor().blockNumber(), 1);
        QCOMPARE(w.ImgView()->FileName(), m_dir + "/page 1.png");
        lines.Finder().Put(lines.CurrentKey(), pageLines());
        const auto bandOn = [&w] {
            const TLayerPaintContext c = w.ImgView()->PaintContext();
            const double centre =
                (c.Viewport.top() + w.ImgView()->RulerOffset() + w.ImgView()->RulerHeight() / 2.0 - c.Offset.y()) / c.Scale;
            return LineAtBand(pageLines(), centre);
        };
        QCOMPARE(bandOn(), 1);
        QVERIFY(editor->hasFocus());
        // Typing in that line moves nothing.
        const int pos = w.ImgView()->VertImagePos();
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        QCOMPARE(w.ImgView()->VertImagePos(), pos);
        // Up to the first line: the band follows.
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(bandOn(), 0);

        // Text follows the image: a click on the second line of page 1.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        const TLayerPaintContext c = w.ImgView()->PaintContext();
        const QPoint onSecond = (c.Offset + QPointF(400, 185) * c.Scale).toPoint();
        QTest::mouseClick(w.ImgView(), Qt::LeftButton, {}, onSecond);
        QCOMPARE(editor->textCursor().blockNumber(), 1);
        QCOMPARE(editor->textCursor().positionInBlock(), 0);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(">"));
        QCOMPARE(editor->document()->findBlockByNumber(1).text(), QStringLiteral(">one bxyz"));
        // A click beside every line moves no caret.
        const int caret = editor->textCursor().position();
        QVERIFY(!anchors->CaretToImagePoint((c.Offset + QPointF(1300, 2000) * c.Scale)));
        QCOMPARE(editor->textCursor().position(), caret);
    }

    void noImageNoAnchor()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TVylRichEdit *editor = w.Editor();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("text"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(anchorsOf(editor, 0).isEmpty());
        QCOMPARE(editor->toPlainText(), QStringLiteral("text\n"));
    }
};

QUILLORA_TEST_MAIN(TestAnchors)

#include "tst_anchors.moc"
