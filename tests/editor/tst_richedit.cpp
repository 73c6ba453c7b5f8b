/*
 * Drives a shown TVylRichEdit with simulated keys, clicks and wheel events, and checks zoom, hit
 * testing, wrapping, find and replace, undo, pictures, lists, decorations, clipboard, links and
 * converters. init makes a fresh 400 by 300 editor for every test function and data row, and
 * cleanup destroys it, so no state carries from one row to the next. Many checks compare geometry
 * from the document layout, which stays in unzoomed document units, with positions in the zoomed
 * viewport. Others grab the viewport as an image and count or box the dark pixels, with focus
 * cleared so that no caret is drawn.
 */
#include "editor/formatcommands.h"
#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "editor/textdecorations.h"
#include "testenv.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMimeData>
#include <QFontInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <QtTest>

namespace {

// The bounding box of the pixels darker than mid grey.
QRect InkBox(const QImage &image)
{
    // Starts null, and OR-ing a null rectangle with a pixel gives just that pixel, so the result
    // stays invalid when no pixel is dark; callers test this with isValid.
    QRect box;
    // Converted so that pixel() yields plain RGB values whatever format the grab came in.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Counts the pixels whose RGB equals colour; alpha is masked off on both sides, so a palette
// colour still matches an opaque grabbed pixel.
int CountPixels(const QImage &image, QRgb colour)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

void WheelAt(TVylRichEdit &editor, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF pos(20, 20);
    // The event carries only a vertical angle delta, where 120 is one wheel notch, and no pixel
    // delta; the position is a fixed point inside the viewport.
    QWheelEvent event(pos, editor.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // Sent to the viewport, which is the widget that takes wheel input in a scroll area.
    QApplication::sendEvent(editor.viewport(), &event);
}

// Builds one paragraph of numbered words with no line break, so it wraps over as many lines as the
// word count needs.
QString LongParagraph(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i)
        list << QStringLiteral("word%1").arg(i);
    return list.join(QLatin1Char(' '));
}

// Export-only converter: CanOpen returns the value fixed at construction, Import always fails and
// Export always succeeds, so the editor's choice of converter can be tested without files.
class FakeConverter : public TTextConverter {
public:
    explicit FakeConverter(bool canOpen) : m_canOpen(canOpen) {}
    bool CanHandle(TConversionDirection direction) const override { return direction == TConversionDirection::Export; }
    bool CanOpen(const QString &, TConversionDirection) const override { return m_canOpen; }
    bool Import(const QString &, QTextDocument *, QString *) override { return false; }
    bool Export(const QTextDocument *, const QString &, QString *) override { return true; }

private:
    bool m_canOpen;
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without the suffix; init
// and cleanup run around every row.
class TestRichEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initialState();
    void zoomLimits_data();
    void zoomLimits();
    void ctrlWheel_data();
    void ctrlWheel();
    void hitTesting_data();
    void hitTesting();
    void caretScalesWithZoom();
    void wrapsAtEditorWidth_data();
    void wrapsAtEditorWidth();
    void renderingScales();
    void scrollingAtZoom_data();
    void scrollingAtZoom();
    void pageDownAtZoom();
    void boldOnWordAndInsertionPoint();
    void findOptions_data();
    void findOptions();
    void findNotFound();
    void replace();
    void undoRedo();
    void pictures();
    void numberingStartShown();
    void listPlacement_data();
    void listPlacement();
    void listLeftByBackspace();
    void doubleUnderlineShown();
    void pageBreakShown();
    void notesAndHiddenText();
    void tabLeadersShown_data();
    void tabLeadersShown();
    void clipboardKeepsAttributes();
    void links();
    void selectionAndText();
    void selectionVisibleWithoutFocus();
    void exportExtension();
    void paragraphDefaults();

private:
    // Rebuilt by init for each test function and data row, and released by cleanup.
    std::unique_ptr<TVylRichEdit> m_editor;
};

void TestRichEdit::init()
{
    m_editor = std::make_unique<TVylRichEdit>();
    m_editor->resize(400, 300);
    // Shown and waited for, because layout widths, grabs and mouse clicks need a mapped viewport
    // of real size.
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

void TestRichEdit::cleanup()
{
    m_editor.reset();
}

void TestRichEdit::initialState()
{
    TVylRichEdit &e = *m_editor;
    const QFont font = e.document()->defaultFont();
    QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(font.pointSize(), 12);
    // QFontInfo reports the family the font system actually resolved, which may be a
    // metric-compatible substitute; any family starting with one of the listed serif names passes.
    const QFontInfo shown(font);
    qInfo() << "Times New Roman is shown with" << shown.family();
    const QStringList serif{QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman"),
                            QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
    QVERIFY2(std::any_of(serif.begin(), serif.end(), [&](const QString &f) { return shown.family().startsWith(f); }),
             qPrintable(shown.family()));
    // Defaults: zoom 100, no export converter chosen (-1), and never a horizontal scroll bar.
    QCOMPARE(e.Zoom(), 100);
    QCOMPARE(e.ExportExtension(), -1);
    QCOMPARE(e.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // 12 pt is 16 pixels at 100 %.
    e.setPlainText(QStringLiteral("x"));
    // At 96 dpi, 12 pt is 12 * 96 / 72 = 16 pixels.
    QCOMPARE(QFontInfo(e.document()->defaultFont()).pixelSize(), 16);

    // Tab is typed into the text; the focus stays.
    e.setFocus();
    e.clear();
    QTest::keyClicks(&e, QStringLiteral("a"));
    QTest::keyClick(&e, Qt::Key_Tab);
    QTest::keyClicks(&e, QStringLiteral("b"));
    QCOMPARE(e.toPlainText(), QStringLiteral("a\tb"));
}

void TestRichEdit::zoomLimits_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("zoom");
    // Zero selects the default of 100; other values are clamped into 10..500.
    QTest::newRow("0 means 100") << 0 << 100;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("below 10") << 5 << 10;
    QTest::newRow("negative") << -50 << 10;
    QTest::newRow("250") << 250 << 250;
    QTest::newRow("500") << 500 << 500;
    QTest::newRow("above 500") << 600 << 500;
}

void TestRichEdit::zoomLimits()
{
    QFETCH(int, set);
    QFETCH(int, zoom);
    // Starts from 37, a value no row expects, so every row changes the zoom and must emit exactly
    // one ZoomChanged carrying the new value.
    m_editor->SetZoom(37);
    QSignalSpy spy(m_editor.get(), &TVylRichEdit::ZoomChanged);
    m_editor->SetZoom(set);
    QCOMPARE(m_editor->Zoom(), zoom);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toInt(), zoom);
}

void TestRichEdit::ctrlWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("zoom");
    // With Ctrl held, each 120-unit notch moves the zoom by 10: +120 gives 110, +240 gives 120,
    // and +60 changes nothing. Going up from 495 stops at the 500 limit, while the data expects
    // going down from 15 to leave 15.
    QTest::newRow("up from 100") << 100 << 120 << 110;
    QTest::newRow("down from 100") << 100 << -120 << 90;
    QTest::newRow("up at 500") << 500 << 120 << 500;
    QTest::newRow("up from 495") << 495 << 120 << 500;
    QTest::newRow("down from 20") << 20 << -120 << 10;
    QTest::newRow("down from 15") << 15 << -120 << 15;
    QTest::newRow("two notches") << 100 << 240 << 120;
    QTest::newRow("half a notch") << 100 << 60 << 100;
}

void TestRichEdit::ctrlWheel()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, zoom);
    TVylRichEdit &e = *m_editor;
    // 2000 words, so that at most zoom levels the text is taller than the viewport.
    e.setPlainText(LongParagraph(2000));
    e.SetZoom(start);
    // Ctrl+wheel must zoom without moving the scroll position recorded here.
    const int scroll = e.verticalScrollBar()->value();
    WheelAt(e, delta, Qt::ControlModifier);
    QCOMPARE(e.Zoom(), zoom);
    QCOMPARE(e.verticalScrollBar()->value(), scroll); // the wheel did not scroll
    // Without Ctrl the wheel scrolls (when there is something to scroll) and the zoom stays.
    WheelAt(e, -120, Qt::NoModifier);
    QCOMPARE(e.Zoom(), zoom);
    QVERIFY(e.verticalScrollBar()->value() > scroll || e.verticalScrollBar()->maximum() == 0);
    // At zoom 50 and above the text must overflow, so the scroll check above cannot pass just
    // because there is nothing to scroll.
    QVERIFY(zoom < 50 || e.verticalScrollBar()->maximum() > 0);
}

void TestRichEdit::hitTesting_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("50") << 50;
    QTest::newRow("100") << 100;
    QTest::newRow("200") << 200;
    QTest::newRow("333") << 333;
}

void TestRichEdit::hitTesting()
{
    QFETCH(int, zoom);
    TVylRichEdit &e = *m_editor;
    // Three paragraphs; the 300-word middle one wraps over many lines, so the view can be
    // scrolled.
    e.setPlainText(QStringLiteral("First line of text\n") + LongParagraph(300) + QStringLiteral("\nLast"));
    // Text in several sizes.
    QTextCursor c(e.document());
    // Characters 6 to 9 get 30 pt, so the first line mixes tall and normal glyphs and the caret
    // heights differ.
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    QTextCharFormat big;
    big.setFontPointSize(30);
    c.mergeCharFormat(big);
    e.SetZoom(zoom);
    // Scroll into the middle so that the offsets count.
    e.verticalScrollBar()->setValue(e.verticalScrollBar()->maximum() / 2);
    // With the view scrolled to half its range the viewport-to-document offset is not zero. The
    // positions under opposite corners then bound the visible range, so a mapping that ignores the
    // scroll or the zoom makes the checks fail.
    const int first = e.PositionAt(QPoint(5, 5));
    const int last = e.PositionAt(QPoint(e.viewport()->width() - 5, e.viewport()->height() - 5));
    QVERIFY(last > first + 10);
    // Samples about 23 positions across the visible range, stepping by at least 1. Each must
    // survive a round trip: caret rectangle to point, point back to position, a real click to the
    // caret, and the caret rectangle after the click.
    for (int p = first + 1; p < last; p += std::max(1, (last - first) / 23)) {
        const QRect caret = e.CaretRect(p);
        // Carets cut off at the top or bottom edge are skipped, since the point taken from them
        // could lie outside the viewport.
        if (caret.bottom() >= e.viewport()->height() || caret.top() < 0)
            continue;
        // The caret's left edge at mid height is where the hit test must pick this position rather
        // than a neighbouring one.
        const QPoint at(caret.x(), caret.center().y());
        QCOMPARE(e.PositionAt(at), p);
        QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(e.textCursor().position(), p);
        QCOMPARE(e.CaretRect(), caret);
    }
    // Near the top of the document, too.
    e.verticalScrollBar()->setValue(0);
    // Positions on the first line, before, inside and after the enlarged characters.
    for (int p : {1, 6, 8, 11, 14}) {
        const QRect caret = e.CaretRect(p);
        QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(caret.x(), caret.center().y()));
        QCOMPARE(e.textCursor().position(), p);
    }
    // Dragging selects between the two points.
    const QRect from = e.CaretRect(2);
    // Dragging from position 2 to position 14 must select 12 characters.
    const QRect to = e.CaretRect(14);
    QTest::mousePress(e.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), from.center().y()));
    // Built by hand so that the move reports the left button as held, which drag selection needs
    // between the press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(to.x(), to.center().y()),
                     e.viewport()->mapToGlobal(QPointF(to.x(), to.center().y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &move);
    QTest::mouseRelease(e.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(to.x(), to.center().y()));
    QCOMPARE(e.SelStart(), 2);
    QCOMPARE(e.SelLength(), 12);
}

void TestRichEdit::caretScalesWithZoom()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("Short first line\nsecond"));
    // Position 17 is the first character of the second paragraph: 16 characters and one paragraph
    // break come before it.
    const QRect at100 = e.CaretRect(5);
    const QRect line2at100 = e.CaretRect(17);
    e.SetZoom(200);
    const QRect at200 = e.CaretRect(5);
    const QRect line2at200 = e.CaretRect(17);
    // Caret x, caret height and the second line's y scale with the zoom, within 1 pixel for
    // rounding: each doubles at 200 % and halves at 50 %.
    QVERIFY(std::abs(at200.x() - 2 * at100.x()) <= 1);
    QVERIFY(std::abs(at200.height() - 2 * at100.height()) <= 1);
    QVERIFY(std::abs(line2at200.y() - 2 * line2at100.y()) <= 1);
    e.SetZoom(50);
    const QRect at50 = e.CaretRect(5);
    QVERIFY(std::abs(2 * at50.x() - at100.x()) <= 1);
    QVERIFY(std::abs(2 * at50.height() - at100.height()) <= 1);
}

void TestRichEdit::wrapsAtEditorWidth_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("25") << 25;
    QTest::newRow("50") << 50;
    QTest::newRow("100") << 100;
    QTest::newRow("200") << 200;
    QTest::newRow("500") << 500;
}

void TestRichEdit::wrapsAtEditorWidth()
{
    QFETCH(int, zoom);
    TVylRichEdit &e = *m_editor;
    e.setPlainText(LongParagraph(200));
    e.SetZoom(zoom);
    // The layout stays in unzoomed document units, so each line's right edge plus the block's left
    // offset is multiplied by z before it is compared with the viewport width in pixels.
    QTextLayout *layout = e.document()->firstBlock().layout();
    QVERIFY(layout->lineCount() > 1);
    const double z = zoom / 100.0;
    const QRectF block = e.document()->documentLayout()->blockBoundingRect(e.document()->firstBlock());
    double widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, (block.left() + layout->lineAt(i).naturalTextRect().right()) * z);
    // No line may reach past the viewport, so the text wraps at the zoomed width and not at the
    // unzoomed one. The lower bound below allows a gap of 60 pixels at 100 % and 300 pixels at 500
    // %.
    QVERIFY2(widest <= e.viewport()->width(), qPrintable(QString::number(widest)));
    // The lines fill the width (no line ends far before the edge but the last).
    QVERIFY2(widest > e.viewport()->width() - 60 * z, qPrintable(QString::number(widest)));
    // Wrapping at the viewport width leaves nothing to scroll sideways.
    QCOMPARE(e.horizontalScrollBar()->maximum(), 0);

    // Resizing the editor wraps again at the new width.
    e.resize(300, 300);
    // The wait lets the relayout queued by the resize run. The same layout object is read again,
    // and the block's left offset measured before is reused.
    QTest::qWait(1);
    widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, (block.left() + layout->lineAt(i).naturalTextRect().right()) * z);
    QVERIFY(widest <= e.viewport()->width());
}

void TestRichEdit::renderingScales()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("MMMM"));
    QTextCursor c(e.document());
    c.select(QTextCursor::Document);
    QTextCharFormat big;
    big.setFontPointSize(24); // an explicit size scales too
    c.mergeCharFormat(big);
    // Without focus no caret is drawn into the grabs, where it would add dark pixels.
    e.clearFocus();
    const QRect ink100 = InkBox(e.viewport()->grab().toImage());
    e.SetZoom(200);
    const QRect ink200 = InkBox(e.viewport()->grab().toImage());
    e.SetZoom(50);
    const QRect ink50 = InkBox(e.viewport()->grab().toImage());
    // The text must be wide enough that the 4-pixel tolerance below stays small beside it.
    QVERIFY(ink100.width() > 40);
    // The ink's width and height double at 200 % and halve at 50 %, within 4 and 3 pixels for
    // anti-aliased edges.
    QVERIFY2(std::abs(ink200.width() - 2 * ink100.width()) <= 4,
             qPrintable(QStringLiteral("%1 %2").arg(ink100.width()).arg(ink200.width())));
    QVERIFY(std::abs(ink200.height() - 2 * ink100.height()) <= 3);
    QVERIFY(std::abs(2 * ink50.width() - ink100.width()) <= 4);
    QVERIFY(std::abs(2 * ink50.height() - ink100.height()) <= 3);
}

void TestRichEdit::scrollingAtZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("50") << 50;
    QTest::newRow("100") << 100;
    QTest::newRow("200") << 200;
}

void TestRichEdit::scrollingAtZoom()
{
    QFETCH(int, zoom);
    TVylRichEdit &e = *m_editor;
    QStringList paragraphs;
    // 150 short paragraphs overflow the viewport at every tested zoom.
    for (int i = 0; i < 150; ++i)
        paragraphs << QStringLiteral("Paragraph %1").arg(i);
    e.setPlainText(paragraphs.join(QLatin1Char('\n')));
    e.SetZoom(zoom);
    // Once the layout has finished in the background, the range is the zoomed height.
    const double height = e.document()->documentLayout()->documentSize().height() * zoom / 100.0;
    // documentSize is in unzoomed units, so the scroll range must be that height times zoom / 100
    // minus the viewport height, within 2 pixels. QTRY retries while the background layout is
    // still growing the document.
    QTRY_VERIFY2(std::abs(e.verticalScrollBar()->maximum() - (height - e.viewport()->height())) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(e.verticalScrollBar()->maximum()).arg(height)));

    // The caret at the end is scrolled into view, and the last line shows at the bottom.
    e.moveCursor(QTextCursor::End);
    // Moving the caret to the end must scroll all the way down.
    QCOMPARE(e.verticalScrollBar()->value(), e.verticalScrollBar()->maximum());
    QRect caret = e.CaretRect();
    QVERIFY(caret.top() >= 0 && caret.bottom() < e.viewport()->height());
    // Typing there keeps it in view.
    e.setFocus();
    // Five new paragraphs at the end make the document taller; the view must follow the caret.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&e, Qt::Key_Return);
    caret = e.CaretRect();
    QVERIFY(caret.top() >= 0 && caret.bottom() <= e.viewport()->height());
    // Back to the start.
    e.moveCursor(QTextCursor::Start);
    QCOMPARE(e.verticalScrollBar()->value(), 0);
    // Selecting a range without scrolling leaves the view where it is.
    e.SetSelection(e.TextLength() - 3, 2, false);
    QCOMPARE(e.verticalScrollBar()->value(), 0);
    // The third argument asks for scrolling. The call above with false left the view at the top;
    // this one must scroll down to the selection near the end.
    e.SetSelection(e.TextLength() - 3, 2, true);
    QVERIFY(e.verticalScrollBar()->value() > 0);
}

void TestRichEdit::pageDownAtZoom()
{
    TVylRichEdit &e = *m_editor;
    QStringList paragraphs;
    // 200 short lines give several screens of text at 200 %.
    for (int i = 0; i < 200; ++i)
        paragraphs << QStringLiteral("Line %1").arg(i);
    e.setPlainText(paragraphs.join(QLatin1Char('\n')));
    e.SetZoom(200);
    e.setFocus();
    e.moveCursor(QTextCursor::Start);
    // The caret's top in viewport pixels before Page Down, with the view still at scroll value 0.
    const int top = e.CaretRect().top();
    QTest::keyClick(&e, Qt::Key_PageDown);
    const QRect caret = e.CaretRect();
    QVERIFY(caret.top() >= 0 && caret.bottom() <= e.viewport()->height());
    // The caret went about one screen down in the text.
    const int moved = e.CaretRect().top() - top + e.verticalScrollBar()->value();
    // The caret's new viewport top plus the scroll offset, minus the old top, is how far it moved
    // through the zoomed text. That distance must be within two caret heights of one viewport
    // height.
    QVERIFY2(std::abs(moved - e.viewport()->height()) < 2 * caret.height(), qPrintable(QString::number(moved)));
}

void TestRichEdit::boldOnWordAndInsertionPoint()
{
    TVylRichEdit &e = *m_editor;
    // Indices: "make" is 0..3, "this" is 5..8, the two blanks are 9 and 10, and "bold" is 11..14.
    e.setPlainText(QStringLiteral("make this  bold"));
    e.setFocus();
    // A caret inside a word makes the whole word the target of a format command, so bold covers
    // 5..8 and not 0..3.
    e.SetSelection(7, 0);
    TTextAttributes word = e.TargetAttributes();
    QCOMPARE(word.Target(), TAttributeTarget::Word);
    FormatCommands::ToggleBold(word);
    QVERIFY(e.SelAttributes().Bold());
    e.SetSelection(5, 4);
    QVERIFY(e.SelAttributes().Bold());
    // With a real selection, the selection itself becomes the target.
    QCOMPARE(e.TargetAttributes().Target(), TAttributeTarget::Selection);
    e.SetSelection(0, 4);
    QVERIFY(!e.SelAttributes().Bold());

    // Between two spaces only what is typed next becomes bold.
    e.SetSelection(10, 0);
    TTextAttributes insertion = e.TargetAttributes();
    FormatCommands::ToggleBold(insertion);
    // The blank at 10 is followed by "b" at 11, which is still not bold, so the toggle changed no
    // existing character.
    e.SetSelection(11, 1);
    QVERIFY(!e.SelAttributes().Bold());
    // The caret is put back and bold toggled again on the same attributes object. Then "very" is
    // typed at 10, ahead of the second blank, and must be bold at 10..13.
    e.SetSelection(10, 0);
    FormatCommands::ToggleBold(insertion);
    QTest::keyClicks(&e, QStringLiteral("very"));
    QCOMPARE(e.toPlainText(), QStringLiteral("make this very bold"));
    e.SetSelection(10, 4);
    QVERIFY(e.SelAttributes().Bold());
}

void TestRichEdit::findOptions_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QList<int>>("found"); // positions of successive finds

    // Text: "Word word WORD sword words"
    //        0    5    10   15    21
    QTest::newRow("any case, parts") << false << false << true << 0 << QList<int>{0, 5, 10, 16, 21};
    // Match case keeps only the lower-case hits: 5, 16 inside "sword" and 21 inside "words".
    QTest::newRow("match case") << true << false << true << 0 << QList<int>{5, 16, 21};
    // Whole word drops the hits inside "sword" and "words".
    QTest::newRow("whole word") << false << true << true << 0 << QList<int>{0, 5, 10};
    QTest::newRow("case and whole word") << true << true << true << 0 << QList<int>{5};
    // Searching up from the end visits the matches in falling order.
    QTest::newRow("up from the end") << false << true << false << 26 << QList<int>{10, 5, 0};
    // From 12, inside "WORD", the search starts after the caret, so the match at 10 is not
    // reached.
    QTest::newRow("down from the middle") << false << false << true << 12 << QList<int>{16, 21};
}

void TestRichEdit::findOptions()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, down);
    QFETCH(int, caret);
    QFETCH(QList<int>, found);
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("Word word WORD sword words"));
    e.SetSelection(caret, 0);
    QSignalSpy notFound(&e, &TVylRichEdit::TextNotFound);
    const TFindOptions options{matchCase, wholeWord, down};
    QList<int> got;
    // Searches repeat until one fails, and each row expects exactly one TextNotFound carrying the
    // searched text when the run ends. The size limit stops the loop after 10 finds.
    while (e.FindNext(QStringLiteral("word"), options) && got.size() < 10) {
        got << e.SelStart();
        QCOMPARE(e.SelLength(), 4);
    }
    QCOMPARE(got, found);
    QCOMPARE(notFound.size(), 1);
    QCOMPARE(notFound.first().first().toString(), QStringLiteral("word"));
}

void TestRichEdit::findNotFound()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("alpha beta"));
    e.SetSelection(2, 3);
    QSignalSpy notFound(&e, &TVylRichEdit::TextNotFound);
    // A failed search emits TextNotFound and leaves the selection as it was.
    QVERIFY(!e.FindNext(QStringLiteral("gamma"), TFindOptions{}));
    QCOMPARE(notFound.size(), 1);
    QCOMPARE(e.SelStart(), 2);
    QCOMPARE(e.SelLength(), 3);
    // FindText returns the match position or -1 without selecting anything. Default options ignore
    // case, so "BETA" is found at 6; with match case set it is not. An empty pattern finds
    // nothing.
    QCOMPARE(e.FindText(QStringLiteral("BETA"), 0, TFindOptions{}), 6);
    QCOMPARE(e.FindText(QStringLiteral("BETA"), 0, TFindOptions{true, false, true}), -1);
    QCOMPARE(e.FindText(QString(), 0, TFindOptions{}), -1);
    // The word the find dialog starts with.
    e.SetSelection(7, 0);
    // Caret 7 is inside "beta". Caret 5 sits just after "alpha", and the word ending there is
    // returned.
    QCOMPARE(e.WordAtCaret(), QStringLiteral("beta"));
    e.SetSelection(5, 0);
    QCOMPARE(e.WordAtCaret(), QStringLiteral("alpha"));
}

void TestRichEdit::replace()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("cat concat cat\nCat"));
    // With case and whole word, only the two standalone lower-case "cat" are replaced; "concat"
    // and "Cat" stay. The replacement contains the pattern, yet the count is 2, so replaced text
    // is not searched again.
    QCOMPARE(e.ReplaceAll(QStringLiteral("cat"), QStringLiteral("dog cat"), TFindOptions{true, true, true}), 2);
    QCOMPARE(e.toPlainText(), QStringLiteral("dog cat concat dog cat\nCat"));
    e.undo(); // one step
    QCOMPARE(e.toPlainText(), QStringLiteral("cat concat cat\nCat"));

    e.SetSelection(0, 0);
    // Default options ignore case and whole words. FindNext selects the "cat" at 0, and
    // ReplaceNext replaces that selection.
    QVERIFY(e.FindNext(QStringLiteral("cat"), TFindOptions{}));
    QVERIFY(e.ReplaceNext(QStringLiteral("cat"), QStringLiteral("cow"), TFindOptions{}));
    QCOMPARE(e.toPlainText(), QStringLiteral("cow concat cat\nCat"));
    // After "cow", the next match is the "cat" inside "concat", which starts at 7.
    QCOMPARE(e.SelStart(), 7); // the next match is selected
    QSignalSpy notFound(&e, &TVylRichEdit::TextNotFound);
    // ReplaceAll with no match returns 0 and emits TextNotFound once.
    QCOMPARE(e.ReplaceAll(QStringLiteral("horse"), QStringLiteral("x"), TFindOptions{}), 0);
    QCOMPARE(notFound.size(), 1);
}

void TestRichEdit::undoRedo()
{
    TVylRichEdit &e = *m_editor;
    e.setFocus();
    // A new editor has nothing to undo.
    QVERIFY(!e.CanUndo());
    // Three undo steps are expected: typing "one", the italic, and typing " two". Each typed run
    // counts as one step.
    QTest::keyClicks(&e, QStringLiteral("one"));
    e.SetSelection(0, 3);
    FormatCommands::ToggleItalic(*std::make_unique<TTextAttributes>(e.TargetAttributes()));
    e.SetSelection(3, 0);
    QTest::keyClicks(&e, QStringLiteral(" two"));
    QVERIFY(e.CanUndo());
    QVERIFY(!e.CanRedo());
    e.undo();
    QCOMPARE(e.toPlainText(), QStringLiteral("one"));
    QVERIFY(e.CanRedo());
    // The second undo removes only the italic, so "one" is still there, unformatted.
    e.undo();
    e.SetSelection(0, 3);
    QVERIFY(!e.SelAttributes().Italic());
    e.undo();
    QCOMPARE(e.toPlainText(), QString());
    QVERIFY(!e.CanUndo());
    // Redo replays the steps in order: the text, the italic, then " two".
    e.redo();
    e.redo();
    e.SetSelection(0, 3);
    QVERIFY(e.SelAttributes().Italic());
    e.redo();
    QCOMPARE(e.toPlainText(), QStringLiteral("one two"));
    QVERIFY(!e.CanRedo());
}

void TestRichEdit::pictures()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("before  after"));
    e.SetSelection(7, 0);
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    // 75 * 96 / 72 = 100 and 30 * 96 / 72 = 40.
    e.InsertImage(image, QSizeF(75, 30)); // 100 x 40 pixels at 96 dpi
    // The picture is a single object replacement character at 7.
    QCOMPARE(e.TextRange(7, 8), QString(QChar::ObjectReplacementCharacter));
    QTextCursor c(e.document());
    // A cursor's charFormat is the format of the character before its position, so position 8
    // reads the picture's format.
    c.setPosition(8);
    const QTextImageFormat format = c.charFormat().toImageFormat();
    QVERIFY(format.isValid());
    QCOMPARE(format.width(), 100.0);
    QCOMPARE(format.height(), 40.0);
    // The image is stored as a document resource under the format's name, pixel for pixel.
    QCOMPARE(e.document()->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>(), image);

    e.clearFocus();
    // About 100 * 40 = 4000 red pixels are expected at 100 %, and 200 * 80 = 16000 at 200 %, with
    // slack for smoothed edges.
    const int red100 = CountPixels(e.viewport()->grab().toImage(), qRgb(255, 0, 0));
    QVERIFY2(std::abs(red100 - 100 * 40) < 300, qPrintable(QString::number(red100)));
    e.SetZoom(200);
    const int red200 = CountPixels(e.viewport()->grab().toImage(), qRgb(255, 0, 0));
    QVERIFY2(std::abs(red200 - 200 * 80) < 1200, qPrintable(QString::number(red200)));

    // Without a size the picture shows its pixels at 96 dpi; undo takes it out again.
    e.InsertImage(image);
    // The second picture goes in at the caret after the first one, at 8, so position 9 reads its
    // format. 80 is the image's own pixel width.
    c.setPosition(9);
    QCOMPARE(c.charFormat().toImageFormat().width(), 80.0);
    // Only the second picture is undone, leaving one object character.
    e.undo();
    QCOMPARE(e.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
}

void TestRichEdit::numberingStartShown()
{
    // A list starting at 2 shows "2." on its first item exactly as a list starting
    // at 1 shows it on its second item.
    TVylRichEdit &e = *m_editor;
    e.clearFocus();
    e.SetZoom(200);
    // Makes a two-paragraph numbered list starting at start. It returns the strip of the viewport
    // left of item's text on that item's line, where the marker is drawn.
    auto markerOf = [&](int start, int item) {
        e.setPlainText(QStringLiteral("alpha\nbeta"));
        e.selectAll();
        TParaAttributes p = e.Paragraph();
        p.SetNumbering(2);
        p.SetNumberingStart(start);
        e.SetSelection(0, 0);
        const QRect text = e.CaretRect(e.document()->findBlockByNumber(item).position());
        const QImage shot = e.viewport()->grab().toImage();
        return shot.copy(QRect(0, text.top(), text.left() - 1, text.height()));
    };
    const QImage second = markerOf(1, 1);
    const QImage first = markerOf(2, 0);
    QVERIFY(InkBox(first).isValid());
    // Pixel-equal strips mean that the marker's look depends only on the number shown.
    QCOMPARE(first, second);
    // Shows that the strips can differ at all: "1." must not look like "2.".
    QVERIFY(markerOf(1, 0) != second);
}

namespace {

// A document with one list paragraph and a plain one after it, as Word and
// WordPad write them.
QByteArray ListRtf(const QByteArray &paragraph)
{
    // The list table defines list 100 as a bullet list and list 200 as a decimal list starting at
    // 3, both with li720 and fi-360 twips. Overrides ls1 and ls2 point at them. The long paragraph
    // text makes the list item wrap.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fcharset2 Symbol;}}\n"
           "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0"
           "\\leveljcn0\\levelfollow0\\levelstartat1{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}"
           "{\\listname ;}\\listid100}\n"
           "{\\list\\listtemplateid2\\listhybrid{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0"
           "\\levelstartat3{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listname ;}\\listid200}}\n"
           "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
           "{\\listoverride\\listid200\\listoverridecount0\\ls2}}\n"
           "\\pard\\plain\\f0\\fs24" + paragraph + " Tall trees stand along the old road to the mill, "
           "and the miller counts the sacks of grain each evening by lamplight.\\par\n"
           "\\pard\\plain\\f0\\fs24 After the list.\\par}";
}

// The leftmost pixel darker than mid grey in rows top..bottom of image, from x on; -1 when none.
int FirstInk(const QImage &image, int top, int bottom, int from = 0)
{
    // Columns are scanned left to right and rows within each column, so the first dark pixel found
    // has the smallest x; rows are clamped to the image.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int x = std::max(0, from); x < img.width(); ++x)
        for (int y = std::max(0, top); y <= bottom && y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128)
                return x;
    return -1;
}

} // namespace

void TestRichEdit::listPlacement_data()
{
    QTest::addColumn<QByteArray>("paragraph"); // RTF of the list paragraph; empty: made with a command
    QTest::addColumn<int>("command");          // 1 bullets, 2 numbering
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("left");  // points
    QTest::addColumn<int>("first"); // points
    QTest::addColumn<double>("textX");   // pixels from the text area's left edge, first line
    QTest::addColumn<double>("markerX");

    // Word: the marker at left + first indent, the text at the left indent.
    QTest::newRow("bullet ls li720 fi-360")
        << QByteArray("{\\listtext\\pard\\plain\\f1\\'b7\\tab}\\ls1\\li720\\fi-360") << 0 << 1 << 1 << 36 << -18
        << 48.0 << 24.0;
    // li720 is 720 / 20 = 36 pt and fi-360 is -18 pt. At 96 dpi the text's 36 pt is 48 pixels, and
    // the marker's 36 - 18 = 18 pt is 24 pixels.
    QTest::newRow("numbered ls li720 fi-360")
        << QByteArray("{\\listtext\\pard\\plain 3.\\tab}\\ls2\\li720\\fi-360") << 0 << 2 << 3 << 36 << -18 << 48.0
        << 24.0;
    // WordPad: the same with the old paragraph numbering.
    QTest::newRow("bullet pn li720 fi-360")
        << QByteArray("{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720") << 0
        << 1 << 1 << 36 << -18 << 48.0 << 24.0;
    // No hanging indent: the marker at the left indent, the first line's text at
    // the next default tab stop (36 pt), the lines after it at the left indent.
    QTest::newRow("bullet pn li360 fi0")
        << QByteArray("{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\li360") << 0 << 1
        << 1 << 18 << 0 << 48.0 << 24.0;
    // li360 is 18 pt, which puts the marker at 24 pixels; the 36 pt default tab stop is at 48
    // pixels.
    QTest::newRow("numbered pn li360 fi0")
        << QByteArray("{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\li360") << 0
        << 2 << 1 << 18 << 0 << 48.0 << 24.0;
    // The editor's own commands give a left indent of 10 pt.
    QTest::newRow("bullet command") << QByteArray() << 1 << 1 << 1 << 10 << 0 << 48.0 << 40.0 / 3;
    // 10 pt is 40 / 3 pixels at 96 dpi, where the marker goes; the first line's text still starts
    // at the 48-pixel tab stop.
    QTest::newRow("numbering command") << QByteArray() << 2 << 2 << 1 << 10 << 0 << 48.0 << 40.0 / 3;
}

void TestRichEdit::listPlacement()
{
    QFETCH(QByteArray, paragraph);
    QFETCH(int, command);
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(int, left);
    QFETCH(int, first);
    QFETCH(double, textX);
    QFETCH(double, markerX);

    TVylRichEdit &e = *m_editor;
    e.clearFocus();
    e.resize(500, 300);
    RtfReader reader;
    // The reader replaces the editor's document. When the paragraph RTF is empty, the first
    // paragraph has no list until the command below creates one.
    QVERIFY(reader.read(ListRtf(paragraph), e.document()));
    if (command != 0) {
        e.SetSelection(0, 0);
        TParaAttributes p = e.Paragraph();
        if (command == 1)
            FormatCommands::ToggleBullets(p);
        else
            FormatCommands::SetNumberingKind(p, 2);
    }
    e.SetSelection(e.TextLength(), e.TextLength());

    const QTextBlock block = e.document()->firstBlock();
    QVERIFY(block.textList());
    TParaAttributes p = e.Paragraph();
    e.SetSelection(0, 0);
    QCOMPARE(p.LeftIndent(), left);
    QCOMPARE(p.FirstIndent(), first);
    QCOMPARE(p.Numbering(), kind);
    QCOMPARE(p.NumberingStart(), start);

    // Where the layout puts the text and where the marker is drawn.
    QAbstractTextDocumentLayout *layout = e.document()->documentLayout();
    const QRectF blockRect = layout->blockBoundingRect(block);
    const QTextLayout *textLayout = block.layout();
    QVERIFY(textLayout->lineCount() >= 2);
    const double firstText = textLayout->lineAt(0).cursorToX(0);
    const double nextLines = textLayout->lineAt(1).x();
    // ListMarker gives the marker's text and its rectangle in document coordinates.
    const TextDecorations::TListMarker marker = TextDecorations::ListMarker(e.document(), block);
    QVERIFY(!marker.Text.isEmpty());
    QVERIFY2(std::abs(firstText - textX) <= 1, qPrintable(QString::number(firstText)));
    // The wrapped lines start at the left indent, converted from points to pixels.
    QVERIFY2(std::abs(nextLines - TextFormat::PointsToPixels(left)) <= 1, qPrintable(QString::number(nextLines)));
    QVERIFY2(std::abs(marker.Rect.left() - blockRect.left() - markerX) <= 1,
             qPrintable(QString::number(marker.Rect.left() - blockRect.left())));
    // The marker must end before the text begins, so the two never overlap.
    QVERIFY(marker.Rect.right() < blockRect.left() + firstText);

    // And on screen: the ink of the first line starts with the marker, and the
    // text's ink starts at the text's place.
    const QImage shot = e.viewport()->grab().toImage();
    const QRect caret = e.CaretRect(block.position());
    // The marker rectangle is mapped from document coordinates into the zoomed and scrolled
    // viewport.
    const QRect markerOnScreen = e.DocumentToViewport(marker.Rect).toAlignedRect();
    // The first ink on the first line must be the marker's, from 1 pixel before to 3 pixels after
    // its rectangle's left edge.
    const int ink = FirstInk(shot, caret.top(), caret.bottom());
    QVERIFY2(ink >= markerOnScreen.left() - 1 && ink <= markerOnScreen.left() + 3,
             qPrintable(QStringLiteral("%1 %2").arg(ink).arg(markerOnScreen.left())));
    // Searching from two pixels past the marker finds the text's first ink, which must sit at the
    // caret's x.
    const int textInk = FirstInk(shot, caret.top(), caret.bottom(), markerOnScreen.right() + 2);
    QVERIFY2(textInk >= caret.left() - 1 && textInk <= caret.left() + 2,
             qPrintable(QStringLiteral("%1 %2").arg(textInk).arg(caret.left())));
    // The plain paragraph after the list is not moved.
    QCOMPARE(layout->blockBoundingRect(block.next()).left() + block.next().layout()->lineAt(0).x(),
             blockRect.left());

    // Written and read back: the same indents and numbering, the same places.
    const QByteArray written = RtfWriter().toRtf(e.document());
    QVERIFY(written.contains("\\li" + QByteArray::number(left * 20)));
    QCOMPARE(written.contains("\\fi" + QByteArray::number(first * 20)), first != 0);
    QTextDocument again;
    QVERIFY(RtfReader().read(written, &again));
    const QTextBlock back = again.firstBlock();
    QVERIFY(back.textList());
    // Reading back must rebuild the same QTextFormat values, not only equal point figures. The
    // indents sit in the block format's textIndent and leftMargin, while the list format's own
    // indent stays 0.
    QCOMPARE(TextFormat::leftIndent(back.blockFormat()), left);
    QCOMPARE(TextFormat::firstIndent(back.blockFormat()), first);
    QCOMPARE(TextFormat::numberingKind(back.textList()->format()), kind);
    QCOMPARE(TextFormat::numberingStart(back.textList()->format()), start);
    QCOMPARE(back.blockFormat().textIndent(), block.blockFormat().textIndent());
    QCOMPARE(back.blockFormat().leftMargin(), block.blockFormat().leftMargin());
    QCOMPARE(back.textList()->format().indent(), 0);
}

void TestRichEdit::listLeftByBackspace()
{
    // Backspace at the start of a list item ends its list; the paragraph's first
    // line goes back to its own first indent, and undo brings the list back.
    TVylRichEdit &e = *m_editor;
    e.setFocus();
    QVERIFY(RtfReader().read(ListRtf("{\\listtext\\pard\\plain\\f1\\'b7\\tab}\\ls1\\li720\\fi-360"), e.document()));
    e.SetSelection(0, 0);
    const QTextBlock block = e.document()->firstBlock();
    // In the list the block's textIndent is 0; after Backspace it takes the paragraph's -18 pt
    // first indent, in pixels.
    QCOMPARE(block.blockFormat().textIndent(), 0.0);
    QTest::keyClick(&e, Qt::Key_Backspace);
    QVERIFY(!block.textList());
    QCOMPARE(block.blockFormat().textIndent(), TextFormat::PointsToPixels(-18));
    QCOMPARE(e.Paragraph().FirstIndent(), -18);
    QCOMPARE(e.Paragraph().LeftIndent(), 36);
    QVERIFY(TextDecorations::ListMarker(e.document(), block).Text.isEmpty());
    // Undo restores the list and the zero textIndent together.
    e.undo();
    QVERIFY(e.document()->firstBlock().textList());
    QCOMPARE(e.document()->firstBlock().blockFormat().textIndent(), 0.0);
    // Turning the bullets off with the command does the same.
    e.SetSelection(0, 0);
    TParaAttributes p = e.Paragraph();
    FormatCommands::ToggleBullets(p);
    QVERIFY(!e.document()->firstBlock().textList());
    QCOMPARE(e.document()->firstBlock().blockFormat().textIndent(), TextFormat::PointsToPixels(-18));
    QCOMPARE(p.FirstIndent(), -18);
}

void TestRichEdit::doubleUnderlineShown()
{
    TVylRichEdit &e = *m_editor;
    e.clearFocus();
    e.SetZoom(200);
    // Sets one underline type on all the text and returns the ink's bounding box and dark pixel
    // count. Types 0, 1 and 3 are compared.
    auto inkFor = [&](int type) {
        e.setPlainText(QStringLiteral("underlined words"));
        e.selectAll();
        e.SelAttributes().SetUnderlineType(type);
        e.SetSelection(0, 0);
        const QImage shot = e.viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return std::pair{InkBox(shot), dark};
    };
    const auto [none, noneInk] = inkFor(0);
    const auto [single, singleInk] = inkFor(1);
    const auto [twice, twiceInk] = inkFor(3);
    QVERIFY(singleInk > noneInk);
    // The second line adds about as much ink again, below the first.
    QVERIFY2(twiceInk - singleInk > (singleInk - noneInk) / 2, qPrintable(QStringLiteral("%1 %2 %3").arg(noneInk).arg(singleInk).arg(twiceInk)));
    // The double underline's ink reaches lower than the single underline's.
    QVERIFY(twice.bottom() > single.bottom());
}

void TestRichEdit::pageBreakShown()
{
    TVylRichEdit &e = *m_editor;
    e.clearFocus();
    // Ink of the lines and dots drawn besides the letters: the paragraphs' text is the same.
    auto inkFor = [&](const QByteArray &rtf) {
        // Reads the RTF into the editor and counts pixels darker than 250, so light grey drawing
        // counts as ink; -1 marks a failed read.
        if (!RtfReader().read(rtf, e.document()))
            return -1;
        e.SetSelection(0, 0);
        const QImage shot = e.viewport()->grab().toImage();
        int ink = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ink += qGray(shot.pixel(x, y)) < 250;
        return ink;
    };
    const int plain = inkFor("{\\rtf1\\pard\\sa240 one\\par\\pard\\sb240 two\\par}");
    // The two documents differ only in \pagebb on the second paragraph.
    const int broken = inkFor("{\\rtf1\\pard\\sa240 one\\par\\pard\\pagebb\\sb240 two\\par}");
    QVERIFY(plain > 0);
    // A dotted line across the page: at least a quarter of the editor's width of extra ink.
    QVERIFY2(broken - plain > e.viewport()->width() / 4, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(broken)));
}

void TestRichEdit::notesAndHiddenText()
{
    TVylRichEdit &e = *m_editor;
    // The footnote mark shows as "1" in the text, the note's body is not in the text, and hidden
    // text stays in the plain text.
    QVERIFY(RtfReader().read("{\\rtf1 Word{\\super\\chftn}{\\footnote\\pard\\plain The note.} and {\\v hidden}\\par}",
                             e.document()));
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Word1 and hidden"));
    // The note shows on the mark.
    QTextCursor mark(e.document());
    mark.setPosition(4);
    const QRectF box = e.document()->documentLayout()->blockBoundingRect(mark.block());
    const QTextLine line = mark.block().layout()->lineAt(0);
    // A point 1 pixel right of the mark's left edge at the line's mid height, in document
    // coordinates. A point near the block's left edge finds no note.
    const QPointF onMark(box.left() + line.cursorToX(4) + 1, box.top() + line.y() + line.height() / 2);
    QCOMPARE(TextDecorations::FootnoteAt(e.document(), onMark), QStringLiteral("The note."));
    QCOMPARE(TextDecorations::FootnoteAt(e.document(), QPointF(box.left() + 2, onMark.y())), QString());

    // Text typed after the mark or after hidden text is plain text.
    e.setFocus();
    // Position 5 is just after the mark, and characterCount() - 1 is the end of the text, just
    // after the hidden run.
    e.SetSelection(5, 0);
    QTest::keyClicks(&e, QStringLiteral("x"));
    e.SetSelection(e.document()->characterCount() - 1, 0);
    QTest::keyClicks(&e, QStringLiteral("y"));
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Word1x and hiddeny"));
    // A cursor reads the format of the character before it, so 6 and 18 read the typed "x" and
    // "y".
    for (int at : {6, 18}) {
        QTextCursor c(e.document());
        c.setPosition(at);
        QVERIFY(!c.charFormat().hasProperty(TextFormat::FootnoteText));
        QVERIFY(!TextFormat::isHidden(c.charFormat()));
        QCOMPARE(TextFormat::verticalPosition(c.charFormat()), 0);
    }
}

void TestRichEdit::tabLeadersShown_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left stop") << 0;
    QTest::newRow("right stop") << 2;
}

void TestRichEdit::tabLeadersShown()
{
    QFETCH(int, alignment);
    TVylRichEdit &e = *m_editor;
    e.clearFocus();
    e.setPlainText(QStringLiteral("Name\tFee"));
    // Ink between the end of "Name" and the start of "Fee", for each leader.
    auto gapInk = [&](int leader) {
        // One tab stop at 200 with the row's alignment and the given leader. The caret rectangles
        // at 4 and 5 bound the tab's gap.
        e.selectAll();
        e.Paragraph().SetTabStops({{200, alignment, leader}});
        e.SetSelection(0, 0);
        const QRect from = e.CaretRect(4);
        const QRect to = e.CaretRect(5);
        // The gap is shrunk by 4 pixels on each side so that the edges of the neighbouring letters
        // do not count.
        const QImage shot = e.viewport()->grab().toImage().copy(QRect(from.x() + 4, from.y(), to.x() - from.x() - 8, from.height()));
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 160;
        return dark;
    };
    // Leader 0 draws nothing in the gap.
    QCOMPARE(gapInk(0), 0);
    QVERIFY(gapInk(1) > 10); // dots
    QVERIFY(gapInk(2) > 10); // dashes
    QVERIFY(gapInk(3) > 50); // a line
}

void TestRichEdit::clipboardKeepsAttributes()
{
    TVylRichEdit &e = *m_editor;
    // "bold" is 6..9 and "double" is 11..16, so copying 6..16 takes both words with the blank
    // between them.
    e.setPlainText(QStringLiteral("plain bold double end"));
    e.SetSelection(6, 4);
    e.SelAttributes().SetBold(true);
    e.SetSelection(11, 6);
    e.SelAttributes().SetUnderlineType(3);
    e.SelAttributes().SetColor(QColor(0x99, 0x33, 0x00));
    e.SetSelection(6, 11);
    // Copy must put RTF under text/rtf as well as the plain text.
    e.copy();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
    QCOMPARE(data->text(), QStringLiteral("bold double"));
    QVERIFY(data->data(QStringLiteral("text/rtf")).startsWith("{\\rtf"));

    // A second editor shows that the attributes survive through the RTF data. Pasted at 1, "bold"
    // lands at 1..4 and "double" at 6..11.
    TVylRichEdit other;
    other.setPlainText(QStringLiteral("[]"));
    other.SetSelection(1, 0);
    QVERIFY(other.canPaste());
    other.paste();
    QCOMPARE(other.toPlainText(), QStringLiteral("[bold double]"));
    other.SetSelection(1, 4);
    QVERIFY(other.SelAttributes().Bold());
    other.SetSelection(6, 6);
    QCOMPARE(other.SelAttributes().UnderlineType(), 3);
    // Color() is optional, so the expected colour is wrapped before the compare.
    QCOMPARE(other.SelAttributes().Color(), std::optional<QColor>(QColor(0x99, 0x33, 0x00)));
    QVERIFY(!other.SelAttributes().Bold());
    // One undo takes the whole paste back.
    other.undo();
    QCOMPARE(other.toPlainText(), QStringLiteral("[]"));

    // A picture alone on the clipboard is pasted as a picture.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Setting an image replaces the clipboard's data, leaving only a picture to paste.
    QApplication::clipboard()->setImage(image);
    other.SetSelection(1, 0);
    QVERIFY(other.canPaste());
    other.paste();
    QCOMPARE(other.toPlainText(), QStringLiteral("[") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("]"));
}

void TestRichEdit::links()
{
    TVylRichEdit &e = *m_editor;
    QList<QUrl> opened;
    // The opener callback only records URLs, so clicks can be checked without launching anything.
    e.SetUrlOpener([&](const QUrl &url) { opened << url; });
    e.setPlainText(QStringLiteral("see http://example.org/page now and www.example.com."));
    QCOMPARE(e.UrlAt(10), QUrl(QStringLiteral("http://example.org/page")));
    QCOMPARE(e.UrlAt(2), QUrl());
    // A bare www address is reported with an http scheme and without the trailing full stop.
    QCOMPARE(e.UrlAt(40), QUrl(QStringLiteral("http://www.example.com")));
    // Zoomed, so the click's mapping to a position must undo the zoom.
    e.SetZoom(150);
    const QRect onLink = e.CaretRect(12);
    QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(onLink.x() + 2, onLink.center().y()));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/page"))});
    const QRect offLink = e.CaretRect(1);
    QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(offLink.x() + 2, offLink.center().y()));
    QCOMPARE(opened.size(), 1);
    // Links show in the link colour without changing the document.
    QVERIFY(CountPixels(e.viewport()->grab().toImage(), e.palette().color(QPalette::Link).rgb()) > 20);
    QTextCursor c(e.document());
    c.setPosition(12);
    // The link colour is only drawn; the character format holds no foreground brush.
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

void TestRichEdit::selectionAndText()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("first line\nteh"));
    // TextLength counts the paragraph break as one character: 10 + 1 + 3 = 14. TextRange returns
    // the break as a carriage return.
    QCOMPARE(e.TextLength(), 14);
    QCOMPARE(e.TextRange(6, 13), QStringLiteral("line\rte"));
    // FindWordLeft steps back from 14 to the start of "teh" at 11, then to the break at 10, to
    // "line" at 6, and to 0.
    QCOMPARE(e.FindWordLeft(14), 11);
    QCOMPARE(e.FindWordLeft(11), 10); // the paragraph break is a word of its own
    QCOMPARE(e.FindWordLeft(10), 6);
    QCOMPARE(e.FindWordLeft(6), 0); // "first " with its blank
    e.SetSelection(11, 3);
    QCOMPARE(e.SelText(), QStringLiteral("teh"));
    // SetSelText replaces the selection and leaves an empty selection just after the new text.
    e.SetSelText(QStringLiteral("the"));
    QCOMPARE(e.toPlainText(), QStringLiteral("first line\nthe"));
    QCOMPARE(e.SelStart(), 14);
    QCOMPARE(e.SelLength(), 0);
    QCOMPARE(e.SelectionStart(), 14);
}

void TestRichEdit::selectionVisibleWithoutFocus()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("selected text stays visible"));
    e.clearFocus();
    QVERIFY(!e.hasFocus());
    const QImage before = e.viewport()->grab().toImage();
    e.SetSelection(0, 13);
    const QImage after = e.viewport()->grab().toImage();
    // Without focus the selection is painted in the palette's inactive highlight colour, which is
    // absent before the selection is made.
    const QColor highlight = e.palette().color(QPalette::Inactive, QPalette::Highlight);
    QCOMPARE(CountPixels(before, highlight.rgb()), 0);
    QVERIFY(CountPixels(after, highlight.rgb()) > 100);
}

void TestRichEdit::exportExtension()
{
    TVylRichEdit &e = *m_editor;
    // With no converters every index is refused: -1 means none chosen, and ConversionFor returns
    // null.
    e.SetExportExtension(0);
    QCOMPARE(e.ExportExtension(), -1);
    QCOMPARE(e.ConversionFor(QStringLiteral("x.odt"), TConversionDirection::Export), nullptr);

    // Three factories: one yields a converter that can open files, one yields null, and one yields
    // a converter that cannot open them.
    e.SetConverters({
        [](QWidget *) { return std::make_unique<FakeConverter>(true); },
        [](QWidget *) { return std::unique_ptr<TTextConverter>(); },
        [](QWidget *) { return std::make_unique<FakeConverter>(false); },
    });
    QCOMPARE(e.ConverterCount(), 3);
    e.SetExportExtension(0);
    QCOMPARE(e.ExportExtension(), 0);
    QVERIFY(e.ConversionFor(QStringLiteral("x.odt"), TConversionDirection::Export));
    // The chosen converter handles export only, so an import finds none.
    QCOMPARE(e.ConversionFor(QStringLiteral("x.odt"), TConversionDirection::Import), nullptr);
    e.SetExportExtension(1); // cannot be created
    QCOMPARE(e.ExportExtension(), -1);
    e.SetExportExtension(2); // cannot open the file: the editor's own conversion is used
    QCOMPARE(e.ExportExtension(), 2);
    QCOMPARE(e.ConversionFor(QStringLiteral("x.odt"), TConversionDirection::Export), nullptr);
    // An index past the last factory, or a negative one, resets the choice to -1.
    e.SetExportExtension(3);
    QCOMPARE(e.ExportExtension(), -1);
    e.SetExportExtension(-5);
    QCOMPARE(e.ExportExtension(), -1);
    QVERIFY(TVylRichEdit::IsFileInUse(TestEnv::FreshFolder() + QStringLiteral("/none.rtf")));
}

void TestRichEdit::paragraphDefaults()
{
    TVylRichEdit &e = *m_editor;
    e.setPlainText(QStringLiteral("one\ntwo"));
    e.SetSelection(0, 0);
    // ParagraphDefaults holds the values ApplyParagraph sets on the paragraph at the caret.
    ParagraphDefaults p;
    p.Alignment = 3;
    p.LeftMargin = 36;
    p.RightMargin = 12;
    p.FirstLine = -18;
    p.SpaceBefore = 6;
    p.SpaceAfter = 4;
    p.LineSpacingRule = 5;
    p.LineSpacing = 2;
    e.ApplyParagraph(p);
    QCOMPARE(e.CurrentParagraph(), p);
    // Comparing with a default-constructed value shows that the second paragraph was left
    // untouched.
    e.SetSelection(5, 0);
    QCOMPARE(e.CurrentParagraph(), ParagraphDefaults{});
}

QUILLORA_TEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
