// The highlighter band drawn by a real image view offscreen: brightness and frame on
// the pixels the control shows, magnification about the band's centre, dragging and
// resizing with the mouse, and the band's place after loads and resizes.
#include "imageview/highlighterband.h"
#include "imageview/imgview.h"
#include "imageview/layers.h"
#include "imageview/pixelops.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int Bar = 16;
constexpr int Vw = 400;
constexpr int Vh = 300;

void Prepare(TVylImgView &view)
{
    view.SetScrollBarSize(Bar);
    view.SetCentered(false);
    view.resize(Vw + Bar, Vh + Bar);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

QImage Uniform(int w, int h, int grey)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(grey, grey, grey));
    return img;
}

// What the control draws in its viewport, through its real paint path.
QImage Shown(TVylImgView &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(view.GetViewportRect());
}

int Blend(int c, int target, int alpha)
{
    return int(std::lround(c + (target - c) * alpha / 255.0));
}

// Pixels of one row darker than mid-grey.
int DarkCount(const QImage &img, int y)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += qRed(img.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

} // namespace

class TestHighlighterBand : public QObject
{
    Q_OBJECT

private slots:
    void hiddenBandReadsMinusOne();
    void brightnessAndFrame();
    void zoomAboutTheCentre();
    void zoomedOutEndsShowTheBackground();
    void dragMovesAndResizes();
    void cursorsOverTheBand();
    void followsLoadsAndResizes();
    void settersRefuseOutOfRange();
};

void TestHighlighterBand::hiddenBandReadsMinusOne()
{
    TVylImgView view;
    Prepare(view);
    view.SetRulerOffset(-1);
    view.SetRulerHeight(-1);
    QCOMPARE(view.RulerOffset(), -1);
    QCOMPARE(view.RulerHeight(), -1);
    QCOMPARE(view.Highlighter().StoredOffset(), 0);
    QCOMPARE(view.Highlighter().StoredHeight(), 20);
    // Moving a hidden band does nothing.
    view.MoveHighlighterBy(40);
    QCOMPARE(view.Highlighter().StoredOffset(), 0);
    QVERIFY(!view.HighlighterHitTest(QPoint(10, 5)));

    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerVisible(true);
    QCOMPARE(view.RulerOffset(), 100);
    QCOMPARE(view.RulerHeight(), 60);
    QCOMPARE(view.Highlighter().Location(), QRectF(0, 100, Vw, 60));
    QVERIFY(view.HighlighterHitTest(QPoint(10, 100)));
    QVERIFY(!view.HighlighterHitTest(QPoint(10, 160)));
    // Hidden and shown again: the stored place comes back.
    view.SetRulerVisible(false);
    QCOMPARE(view.RulerOffset(), -1);
    view.SetRulerVisible(true);
    QCOMPARE(view.RulerOffset(), 100);
    QCOMPARE(view.RulerHeight(), 60);
}

void TestHighlighterBand::brightnessAndFrame()
{
    TVylImgView view;
    Prepare(view);
    view.AssignPicture(Uniform(800, 1200, 128));
    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerVisible(true);
    QCOMPARE(view.RulerBrightness(), 110);
    const QImage shown = Shown(view);
    QCOMPARE(shown.size(), QSize(Vw, Vh));

    const int inside = PixelOps::BrightnessTable(110)[128];
    QVERIFY(inside > 128);
    auto red = [&](int x, int y) { return qRed(shown.pixel(x, y)); };
    // Outside the band the picture is untouched; inside, brightened.
    QCOMPARE(red(200, 99), 128);
    QCOMPARE(red(200, 160), 128);
    QCOMPARE(red(200, 130), inside);
    QCOMPARE(qGreen(shown.pixel(200, 130)), inside);

    const int light[] = {179, 138, 97, 56, 15};
    const int dark[] = {89, 68, 48, 28, 7};
    for (int i = 0; i < 5; ++i) {
        // Top and left edges light, bottom and right edges dark, ring i one pixel further in.
        QVERIFY2(std::abs(red(200, 100 + i) - Blend(inside, 255, light[i])) <= 1, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(red(i, 130) - Blend(inside, 255, light[i])) <= 1, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(red(200, 159 - i) - Blend(inside, 0, dark[i])) <= 1, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(red(Vw - 1 - i, 130) - Blend(inside, 0, dark[i])) <= 1, qPrintable(QString::number(i)));
    }
    // The top edge spans the full width, corners included.
    QVERIFY(std::abs(red(Vw - 1, 100) - Blend(inside, 255, 179)) <= 1);
    QVERIFY(std::abs(red(0, 159) - Blend(inside, 0, 89)) <= 1);
    // The sixth pixel in is the plain band.
    QCOMPARE(red(200, 105), inside);

    // Brightness 100 leaves the inside as the picture.
    view.SetRulerBrightness(100);
    QCOMPARE(qRed(Shown(view).pixel(200, 130)), 128);
    view.SetRulerBrightness(70);
    QCOMPARE(qRed(Shown(view).pixel(200, 130)), int(PixelOps::BrightnessTable(70)[128]));
}

void TestHighlighterBand::zoomAboutTheCentre()
{
    TVylImgView view;
    Prepare(view);
    // White picture with a 100-pixel-wide black bar centred under the band's centre and
    // a black stripe 45 pixels above the band's centre (outside a 60-pixel band).
    QImage picture = Uniform(Vw, 1000, 255);
    for (int y = 0; y < 1000; ++y)
        for (int x = 150; x < 250; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = 84; y < 86; ++y)
        for (int x = 0; x < Vw; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    view.AssignPicture(picture);
    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerVisible(true);
    view.SetRulerBrightness(100);

    QImage shown = Shown(view);
    QCOMPARE(DarkCount(shown, 130), 100);
    for (int y = 106; y < 112; ++y)
        QVERIFY(qRed(shown.pixel(120, y)) > 200);
    view.SetRulerZoom(200);
    shown = Shown(view);
    QVERIFY2(std::abs(DarkCount(shown, 130) - 200) <= 2, qPrintable(QString::number(DarkCount(shown, 130))));
    // Magnified about the centre: the bar now runs from 100 to 300.
    QVERIFY(qRed(shown.pixel(102, 130)) < 128 && qRed(shown.pixel(297, 130)) < 128);
    QVERIFY(qRed(shown.pixel(97, 130)) > 128 && qRed(shown.pixel(302, 130)) > 128);

    // At 50 the band shows twice its height of picture: the stripe above the band comes
    // into it, half as far from the centre (45 / 2 above 130).
    view.SetRulerZoom(50);
    shown = Shown(view);
    bool found = false;
    for (int y = 106; y < 112; ++y)
        found = found || qRed(shown.pixel(120, y)) < 200;
    QVERIFY(found);
    // Above the band the picture is as it was.
    QVERIFY(qRed(shown.pixel(120, 85)) < 128);
    QVERIFY2(std::abs(DarkCount(shown, 130) - 50) <= 2, qPrintable(QString::number(DarkCount(shown, 130))));
}

void TestHighlighterBand::zoomedOutEndsShowTheBackground()
{
    TVylImgView view;
    Prepare(view);
    view.SetColor(QColor(0, 0, 255));
    // White picture with red edge columns: stretched edge pixels would show as red streaks.
    QImage picture = Uniform(Vw, 1000, 255);
    for (int y = 0; y < 1000; ++y) {
        picture.setPixel(0, y, qRgb(255, 0, 0));
        picture.setPixel(Vw - 1, y, qRgb(255, 0, 0));
    }
    view.AssignPicture(picture);
    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerVisible(true);
    view.SetRulerBrightness(100);
    view.SetRulerZoom(50);
    const QImage shown = Shown(view);
    // At 50 the band's outer quarters reach beyond the picture's columns.
    for (int x : {20, 60, Vw - 60, Vw - 20})
        QCOMPARE(shown.pixel(x, 130) & 0xffffffu, 0x0000ffu);
    QCOMPARE(shown.pixel(Vw / 2, 130) & 0xffffffu, 0xffffffu);
}

void TestHighlighterBand::dragMovesAndResizes()
{
    TVylImgView view;
    Prepare(view);
    view.AssignPicture(Uniform(800, 1200, 128));
    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerVisible(true);
    QSignalSpy pressed(&view.Highlighter(), &THighlighterBand::Pressed);
    QSignalSpy finished(&view.Highlighter(), &THighlighterBand::DragFinished);
    const int vert = view.VertImagePos();

    // Body: the band moves with the pointer, the picture stays.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 130));
    QTest::mouseMove(&view, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(200, 170));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 170));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(view.RulerOffset(), 140);
    QCOMPARE(view.RulerHeight(), 60);
    QCOMPARE(view.VertImagePos(), vert);

    // Dragged above the top: top 0, same height.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 170));
    QTest::mouseMove(&view, QPoint(200, 18));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 18));
    QCOMPARE(view.Highlighter().Location(), QRectF(0, 0, Vw, 60));

    // Bottom edge (within 4 pixels, just outside the band) up by 50: 20-pixel minimum.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 62));
    QTest::mouseMove(&view, QPoint(200, 12));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 12));
    QCOMPARE(view.Highlighter().Location(), QRectF(0, 0, Vw, 20));

    // Bottom edge down to 90, then the top edge down by 50: 20 pixels above the bottom.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 20));
    QTest::mouseMove(&view, QPoint(200, 90));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 90));
    QCOMPARE(view.Highlighter().Location(), QRectF(0, 0, Vw, 90));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 1));
    QTest::mouseMove(&view, QPoint(200, 81));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 81));
    QCOMPARE(view.Highlighter().Location(), QRectF(0, 70, Vw, 20));
    QCOMPARE(view.RulerOffset(), 70);
    QCOMPARE(view.RulerHeight(), 20);

    // Past the bottom: the band sits on the viewport's bottom edge.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 80));
    QTest::mouseMove(&view, QPoint(200, 500));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 500));
    QCOMPARE(view.Highlighter().Location(), QRectF(0, Vh - 20, Vw, 20));

    // Without mouse handling (select mode) a press goes to the view.
    view.Highlighter().SetMouseEnabled(false);
    QSignalSpy viewPress(&view, &TVylImgView::MousePressed);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, Vh - 10));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, Vh - 10));
    QCOMPARE(viewPress.count(), 1);
    QCOMPARE(pressed.count(), 6);
}

void TestHighlighterBand::cursorsOverTheBand()
{
    TVylImgView view;
    Prepare(view);
    view.setCursor(Qt::OpenHandCursor);
    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerVisible(true);
    QSignalSpy left(&view.Highlighter(), &THighlighterBand::PointerLeft);

    QTest::mouseMove(&view, QPoint(200, 130));
    QCOMPARE(view.cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(&view, QPoint(200, 102));
    QCOMPARE(view.cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(&view, QPoint(200, 158));
    QCOMPARE(view.cursor().shape(), Qt::SizeVerCursor);
    QCOMPARE(left.count(), 0);
    QTest::mouseMove(&view, QPoint(200, 250));
    QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(left.count(), 1);
}

void TestHighlighterBand::followsLoadsAndResizes()
{
    TVylImgView view;
    Prepare(view);
    view.SetRulerHeight(60);
    view.SetRulerOffset(100);
    view.SetRulerStartOffset(30);
    view.SetRulerVisible(true);
    view.AssignPicture(Uniform(800, 1200, 128));
    QCOMPARE(view.RulerOffset(), 30);
    QCOMPARE(view.RulerHeight(), 60);

    view.resize(600 + Bar, 500 + Bar);
    QCOMPARE(view.Highlighter().Location(), QRectF(0, 30, 600, 60));
    QCOMPARE(view.Highlighter().HandlesLayer()->Location(), QRectF(0, 30, 600, 60));

    // Hidden: a load leaves the stored offset alone.
    view.MoveHighlighterTo(200);
    view.SetRulerVisible(false);
    view.AssignPicture(Uniform(800, 1200, 90));
    QCOMPARE(view.Highlighter().StoredOffset(), 200);
}

void TestHighlighterBand::settersRefuseOutOfRange()
{
    TVylImgView view;
    Prepare(view);
    view.SetRulerZoom(19);
    view.SetRulerZoom(501);
    QCOMPARE(view.RulerZoom(), 100);
    view.SetRulerZoom(500);
    QCOMPARE(view.RulerZoom(), 500);
    view.SetRulerBrightness(49);
    view.SetRulerBrightness(151);
    QCOMPARE(view.RulerBrightness(), 110);
    view.SetRulerBrightness(50);
    QCOMPARE(view.RulerBrightness(), 50);
    // Height of the viewport or more becomes 20; an offset at the bottom becomes 0.
    view.SetRulerVisible(true);
    view.SetRulerHeight(Vh);
    QCOMPARE(view.RulerHeight(), 20);
    view.SetRulerHeight(Vh - 1);
    QCOMPARE(view.RulerHeight(), Vh - 1);
    view.SetRulerOffset(Vh);
    QCOMPARE(view.RulerOffset(), 0);
}

QUILLORA_TEST_MAIN(TestHighlighterBand)
#include "tst_highlighterband.moc"
