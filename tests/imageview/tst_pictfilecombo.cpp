// The image list box: the progress bar's length and placement, the list's width by window
// size, the drawn field (gradients, window colour, text colour) and the dropped-down list.
// With QUILLORA_SHOTS set to a folder, the drawn boxes are also saved there as PNG files.
#include "imageview/pictfilecombo.h"
#include "testenv.h"

#include <QAbstractItemView>
#include <QDir>
#include <QImage>
#include <QTest>

// Qt Test runs each private slot as one test; a slot ending in _data fills a table with
// QTest::addColumn and newRow, and the slot of the same name without the suffix runs once per row,
// reading that row's values with QFETCH.
class TestPictFileCombo : public QObject
{
    Q_OBJECT

private slots:
    void barLength_data();
    void barLength();
    void fieldLayout_data();
    void fieldLayout();
    void widthRule_data();
    void widthRule();
    void drawnBar();
    void textColourFlips();
    void droppedDownList();
};

namespace {

// Names are numbered from 1 and zero-padded to at least two digits, so a count of 3 gives p01.jpg,
// p02.jpg and p03.jpg, and a count of 0 gives an empty list.
QStringList ImageNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// Only red, green and blue are compared and alpha is ignored; a tolerance of 0 asks for an exact
// match, as the checks against the white window colour use.
bool Near(QRgb pixel, const QColor &expected, int tolerance)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Green must beat both red and blue by more than 30, so white, grey, red text and blue text all
// fail, and only the bar's colours pass.
bool Greenish(QRgb pixel)
{
    return qGreen(pixel) > qRed(pixel) + 30 && qGreen(pixel) > qBlue(pixel) + 30;
}

// The image is converted to RGB32 so that pixel() gives 0xffRRGGBB words that can be compared
// channel by channel; it is returned the same way whether or not a shot is saved.
QImage Grab(TPictFileCombo &combo, const QString &shotName)
{
    const QImage image = combo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("QUILLORA_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + shotName + QStringLiteral(".png"));
    }
    return image;
}

// A box on a window of its own, with colours that tell the text colours apart.
struct TBox
{
    // Base is white so the field's background can be checked exactly; Text red and HighlightedText
    // blue let textColourFlips tell, from pixel colours alone, which of the two the text was drawn
    // in. Items go in before setCurrentIndex so that the index exists, and the width is fixed
    // before polishing and sizing so that FieldRect reflects it.
    TBox(int width, int items, int index)
    {
        QPalette pal = combo.palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, QColor(255, 0, 0));
        pal.setColor(QPalette::HighlightedText, QColor(0, 0, 255));
        combo.setPalette(pal);
        combo.addItems(ImageNames(items));
        combo.setCurrentIndex(index);
        combo.SetShowProgress(true);
        combo.setFixedWidth(width);
        combo.ensurePolished();
        combo.adjustSize();
    }
    // Constructed with no parent, so each box is a window of its own and is destroyed with the
    // TBox.
    TPictFileCombo combo;
};

} // namespace

// The rows fit round((width + 1) * (index + 1) / count), with halves going to the even neighbour,
// and 0 when nothing is selected; for example 200, 6 and 40 give 7 * 201 / 40 = 35.175, which
// rounds to 35.
void TestPictFileCombo::barLength_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty list") << 200 << -1 << 0 << 0;
    QTest::newRow("nothing selected") << 200 << -1 << 10 << 0;
    QTest::newRow("7th of 40: 7/40 of width + 1") << 199 << 6 << 40 << 35;
    QTest::newRow("7th of 40, rounded down") << 200 << 6 << 40 << 35;  // 35.175
    QTest::newRow("7th of 40, rounded up") << 203 << 6 << 40 << 36;    // 35.7
    QTest::newRow("half to even, down") << 9 << 0 << 4 << 2;           // 2.5
    QTest::newRow("half to even, up") << 9 << 2 << 4 << 8;             // 7.5
    QTest::newRow("last item: width + 1") << 231 << 39 << 40 << 232;
    QTest::newRow("only item") << 100 << 0 << 1 << 101;
    // Here (width + 1) * (index + 1) is 2000001 * 100000, about 2e11, well past the int range, so
    // only a wider intermediate gives the exact 2000001.
    QTest::newRow("large list does not overflow") << 2000000 << 99999 << 100000 << 2000001;
}

void TestPictFileCombo::barLength()
{
    QFETCH(int, width);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(ProgressBarLength(width, index, count), expected);
}

// A bar's width is L - 2, where L = ProgressBarLength(200, index, count), clipped to the 192
// columns of the bar area; textOnBar holds once L >= textWidth + 3.
void TestPictFileCombo::fieldLayout_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<bool>("textOnBar");

    // Field (10,5) 200x20: inset (13,7) 194x16, bar area (14,8) 192x14.
    QTest::newRow("7th of 40") << 6 << 40 << 40 << QRect(14, 8, 33, 14) << false;       // L 35
    // L is 35 and 32 + 3 = 35, so the equality case already counts as text on the bar.
    QTest::newRow("bar reaches text + 3") << 6 << 40 << 32 << QRect(14, 8, 33, 14) << true;
    QTest::newRow("bar one short of text + 3") << 6 << 40 << 33 << QRect(14, 8, 33, 14) << false;
    // L = 40 * 201 / 40 = 201 would give a bar 199 wide, more than the 192 columns available.
    QTest::newRow("last item: clipped to the inset") << 39 << 40 << 40 << QRect(14, 8, 192, 14) << true;
    // L = 201 / 100 rounds to 2, so the bar width L - 2 is 0, and 2 < 0 + 3 keeps the text off it.
    QTest::newRow("L 2: no bar") << 0 << 100 << 0 << QRect() << false;                   // L 2
    // 201 / 67 is exactly 3, giving a bar 1 column wide, and 3 >= 0 + 3 puts the text on it.
    QTest::newRow("L 3: one column") << 0 << 67 << 0 << QRect(14, 8, 1, 14) << true;     // L 3
    // With count 0 the length is 0, so there is no bar and the text stays off it.
    QTest::newRow("empty list") << -1 << 0 << 10 << QRect() << false;
}

void TestPictFileCombo::fieldLayout()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, textWidth);
    QFETCH(QRect, bar);
    QFETCH(bool, textOnBar);

    const QRect field(10, 5, 200, 20);
    const TProgressFieldLayout layout = ProgressFieldLayout(field, index, count, textWidth, true);
    QCOMPARE(layout.inset, QRect(13, 7, 194, 16));
    // Emptiness is compared first, because an expected QRect() and a computed empty rectangle may
    // have different corners; exact geometry is checked only for real bars.
    QCOMPARE(layout.bar.isEmpty(), bar.isEmpty());
    if (!bar.isEmpty())
        QCOMPARE(layout.bar, bar);
    QCOMPARE(layout.textOnBar, textOnBar);

    // With progress turned off, the same inputs give a zero length and empty rectangles whatever
    // the index or text width.
    const TProgressFieldLayout plain = ProgressFieldLayout(field, index, count, textWidth, false);
    QCOMPARE(plain.barLength, 0);
    QVERIFY(plain.bar.isEmpty() && plain.inset.isEmpty());
    QVERIFY(!plain.textOnBar);
}

// The rows give 400 from a window of 1600 up, 350 from 900 to 1599, and below 900 the current
// width is kept unchanged.
void TestPictFileCombo::widthRule_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");

    QTest::newRow("2560") << 2560 << 231 << 400;
    QTest::newRow("1600") << 1600 << 350 << 400;
    QTest::newRow("1599") << 1599 << 400 << 350;
    QTest::newRow("900") << 900 << 231 << 350;
    QTest::newRow("899 keeps 231") << 899 << 231 << 231;
    QTest::newRow("899 keeps 350") << 899 << 350 << 350;
}

void TestPictFileCombo::widthRule()
{
    QFETCH(int, window);
    QFETCH(int, current);
    QFETCH(int, expected);
    QCOMPARE(PictFileComboWidthFor(window, current), expected);
}

// 40 items, the 7th current: the bar covers 7/40 of the field (about 18 %), light green at its
// top and bottom rows, green in the middle, and nothing green beyond it.
void TestPictFileCombo::drawnBar()
{
    // A box 400 wide with 40 items and the 7th one current.
    TBox box(400, 40, 6);
    const QImage image = Grab(box.combo, QStringLiteral("pictfilecombo-7-of-40"));
    const QRect field = box.combo.FieldRect();
    const TProgressFieldLayout layout = box.combo.CurrentFieldLayout();
    QCOMPARE(layout.barLength, ProgressBarLength(field.width(), 6, 40));
    // 7 / 40 = 0.175, so the measured share has to fall between 0.17 and 0.18.
    const double share = double(layout.barLength) / field.width();
    QVERIFY2(share > 0.17 && share < 0.18, qPrintable(QString::number(share)));

    const QRect bar = layout.bar;
    // These match the fieldLayout table: with a field at x 10 and L 35, the bar runs from 14 to 10
    // + 3 + 35 - 2 = 46, which is 33 columns.
    QCOMPARE(bar.left(), field.left() + 4);
    QCOMPARE(bar.right(), field.left() + 3 + layout.barLength - 2);
    // A column clear of the text, near the bar's end.
    const int x = bar.right() - 1;
    // The colour checks below need a column that the text does not cover; the text is taken to
    // start just right of the field's left edge.
    QVERIFY(x > field.left() + 1 + box.combo.fontMetrics().horizontalAdvance(box.combo.FieldText()));
    // The tolerance of 12 leaves room for the gradient's steps and for rounding in the drawing.
    QVERIFY2(Near(image.pixel(x, bar.top()), ProgressBarEdgeColor(), 12), "top row is not light green");
    QVERIFY2(Near(image.pixel(x, bar.bottom()), ProgressBarEdgeColor(), 12), "bottom row is not light green");
    const int middle = bar.top() + bar.height() / 2;
    QVERIFY2(Near(image.pixel(x, middle), ProgressBarMiddleColor(), 12), "middle row is not green");
    // The row just above the middle is still on the way from the edge colour to green, so it is
    // allowed twice the tolerance.
    QVERIFY2(Near(image.pixel(x, middle - 1), ProgressBarMiddleColor(), 25), "upper half does not end in green");
    // The bar's first column (its top row is clear of the text) and the window colour around it.
    QVERIFY(Near(image.pixel(bar.left(), bar.top()), ProgressBarEdgeColor(), 12));
    // The pixels just outside the bar on the left, above and below have to be exactly the white
    // Base colour that TBox sets.
    QVERIFY(Near(image.pixel(bar.left() - 1, bar.top()), Qt::white, 0));
    QVERIFY(Near(image.pixel(x, bar.top() - 1), Qt::white, 0));
    QVERIFY(Near(image.pixel(x, bar.bottom() + 1), Qt::white, 0));
    // Every row of the inset, from the column after the bar up to (but not including) the inset's
    // right edge, must be free of green.
    for (int px = bar.right() + 1; px < layout.inset.right(); ++px)
        for (int py = layout.inset.top(); py <= layout.inset.bottom(); ++py)
            QVERIFY2(!Greenish(image.pixel(px, py)), qPrintable(QStringLiteral("green at %1,%2").arg(px).arg(py)));

    // The last item fills the inset; without progress there is no green at all.
    box.combo.setCurrentIndex(39);
    // The inset does not depend on the index, so layout.inset and middle, taken from the 7-of-40
    // drawing, still apply to the full bar.
    const QImage full = Grab(box.combo, QStringLiteral("pictfilecombo-40-of-40"));
    QVERIFY(Greenish(full.pixel(layout.inset.right() - 1, middle)));
    QVERIFY(!Greenish(full.pixel(layout.inset.right() + 1, middle)));
    // Without progress, a scan across the whole middle row of the field must find no green at all.
    box.combo.SetShowProgress(false);
    const QImage plain = Grab(box.combo, QStringLiteral("pictfilecombo-plain"));
    for (int px = field.left(); px <= field.right(); ++px)
        QVERIFY(!Greenish(plain.pixel(px, middle)));
}

// The text is drawn in the window text colour (red here) until the bar reaches past it, then in
// the highlight text colour (blue here).
void TestPictFileCombo::textColourFlips()
{
    // A box 300 wide; the loop below moves the index upward from the first item.
    TBox box(300, 40, 0);
    // A pixel counts when the chosen channel is above 200 and the other two are below 80, so red
    // text, blue text, the white ground and the green bar each fall into at most one class.
    const auto countPixels = [&](const QImage &image, bool blue) {
        const QRect field = box.combo.FieldRect();
        int n = 0;
        for (int y = field.top(); y <= field.bottom(); ++y)
            for (int x = field.left(); x <= field.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                const int strong = blue ? qBlue(p) : qRed(p);
                const int other = blue ? qMax(qRed(p), qGreen(p)) : qMax(qGreen(p), qBlue(p));
                n += strong > 200 && other < 80;
            }
        return n;
    };
    const int textWidth = box.combo.fontMetrics().horizontalAdvance(box.combo.FieldText());
    int first = -1;
    // The loop stops at the first index whose layout puts the text on the bar, and leaves that
    // index current.
    for (int i = 0; i < 40 && first < 0; ++i) {
        box.combo.setCurrentIndex(i);
        if (box.combo.CurrentFieldLayout().textOnBar)
            first = i;
    }
    // The first item must not already have its text on the bar; otherwise there would be no
    // earlier index to compare against.
    QVERIFY(first > 0);
    // The combo is still at index first here, so this checks the textOnBar rule against the
    // measured text width.
    QCOMPARE(box.combo.CurrentFieldLayout().barLength >= textWidth + 3, true);

    // One step earlier the bar is short of the text plus 3, so the text must be drawn in red only.
    box.combo.setCurrentIndex(first - 1);
    QVERIFY(box.combo.CurrentFieldLayout().barLength < textWidth + 3);
    const QImage before = Grab(box.combo, QStringLiteral("pictfilecombo-text-before"));
    QVERIFY(countPixels(before, false) > 5);
    QCOMPARE(countPixels(before, true), 0);

    // At first the text must have switched completely to blue.
    box.combo.setCurrentIndex(first);
    const QImage after = Grab(box.combo, QStringLiteral("pictfilecombo-text-after"));
    QCOMPARE(countPixels(after, false), 0);
    QVERIFY(countPixels(after, true) > 5);

    // The placeholder text of an empty selection follows the same rule: no bar, window text.
    box.combo.setPlaceholderText(QStringLiteral("(none)"));
    // With no selection, FieldText gives the placeholder, the bar length is 0, and so the text is
    // drawn in the window text colour, red.
    box.combo.setCurrentIndex(-1);
    QCOMPARE(box.combo.FieldText(), QStringLiteral("(none)"));
    QCOMPARE(box.combo.CurrentFieldLayout().barLength, 0);
    QVERIFY(countPixels(Grab(box.combo, QStringLiteral("pictfilecombo-none")), false) > 5);
}

// Dropped down, 25 rows of the fixed height show, whatever the style's habit.
void TestPictFileCombo::droppedDownList()
{
    TBox box(300, 40, 6);
    // A fixed item height of 17 pixels, which every row checked below must have.
    box.combo.SetItemHeight(17);
    // Inserting one more item makes 41, so row 40 exists for the check that follows.
    box.combo.insertItem(1, QStringLiteral("R&D notes.jpg"));
    box.combo.show();
    // The popup is opened only after the window has been shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&box.combo));
    box.combo.showPopup();
    QAbstractItemView *view = box.combo.view();
    // QTRY_VERIFY keeps polling, since the popup may become visible only after events have been
    // processed.
    QTRY_VERIFY(view->isVisible());
    for (int row : {0, 6, 24, 40})
        QCOMPARE(view->visualRect(box.combo.model()->index(row, 0)).height(), 17);
    // Integer division: any viewport height from 425 to 441 counts as 25 rows.
    QCOMPARE(view->viewport()->height() / 17, 25);
    // The viewport is grabbed directly because the popup is a separate widget from the combo that
    // Grab renders.
    const QImage list = view->viewport()->grab().toImage();
    const QString dir = qEnvironmentVariable("QUILLORA_SHOTS");
    if (!dir.isEmpty())
        list.save(dir + QStringLiteral("/pictfilecombo-list.png"));
    box.combo.hidePopup();
}

QUILLORA_TEST_MAIN(TestPictFileCombo)
#include "tst_pictfilecombo.moc"
