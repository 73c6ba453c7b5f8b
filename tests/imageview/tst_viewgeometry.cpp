/*
 * Checks the scroll and zoom arithmetic of TViewGeometry. It covers half-to-even rounding, scroll
 * ranges and margins at each zoom, where a bitmap is drawn when centred or not, zooming about the
 * cursor, filter choice by zoom, and page, smooth and absolute scrolling. Most cases start from
 * Make, which applies a Setup and ends with BitmapResized. The default Setup is a 517x400 control
 * with 17-pixel bars, which leaves a 500x383 viewport, and a 1000x800 bitmap at 100 %. Most
 * expected numbers below are derived from those sizes.
 */
#include "imageview/viewgeometry.h"
#include "testenv.h"

#include <cmath>

namespace {
// Default geometry for each case; a test changes only the fields that its rows vary.
struct Setup {
    int width = 517;   // viewport 500 x 383 with 17-pixel bars
    int height = 400;
    int bar = 17;
    QSize bitmap{1000, 800};
    int zoom = 100;
    bool centered = false;
    // horOver and vertOver are the extra margins passed to SetHorOverSize and SetVertOverSize,
    // given in bitmap pixels at 100 %.
    int horOver = 0;
    int vertOver = 0;
};

// Sets the bar extent, size, centring, margins and bitmap size, then the zoom, and ends with
// BitmapResized, so the ranges and positions read afterwards reflect all of them.
TViewGeometry Make(const Setup &s)
{
    TViewGeometry g;
    g.SetScrollBarExtent(s.bar);
    g.Resize(s.width, s.height);
    g.SetCentered(s.centered);
    g.SetHorOverSize(s.horOver);
    g.SetVertOverSize(s.vertOver);
    g.SetBitmapSize(s.bitmap);
    // ZoomAt is called only for a zoom other than 100. zoomLimits shows that 100 returns
    // Unchanged.
    if (s.zoom != 100)
        g.ZoomAt(s.zoom, QPoint(0, 0));
    g.BitmapResized();
    return g;
}
}

class TestViewGeometry : public QObject
{
    Q_OBJECT
private slots:
    void roundingHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, -2.5 gives -2, and
        // 141.5 gives 142.
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("-2.5") << -2.5 << -2;
        // Just above a tie the value rounds up as usual.
        QTest::newRow("2.5000001") << 2.5000001 << 3;
        QTest::newRow("141.5") << 141.5 << 142;
    }
    void roundingHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(RoundHalfEven(value), expected);
    }

    void positionClamp_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("visible");
        QTest::addColumn<double>("expected");
        // The position is kept within 0 and range - visible. For example, 900 with range 1000 and
        // 300 visible gives 700.
        QTest::newRow("inside") << 12.75 << 1000 << 300 << 12.75;
        QTest::newRow("past the end") << 900.0 << 1000 << 300 << 700.0;
        QTest::newRow("negative") << -5.0 << 1000 << 300 << 0.0;
        // When the range is shorter than the visible length, the only allowed position is 0.
        QTest::newRow("range shorter than visible") << 40.0 << 200 << 300 << 0.0;
        QTest::newRow("empty range") << 10.0 << 0 << 0 << 0.0;
    }
    void positionClamp()
    {
        QFETCH(double, position);
        QFETCH(int, range);
        QFETCH(int, visible);
        QFETCH(double, expected);
        QCOMPARE(ClampRangePosition(position, range, visible), expected);
    }

    void scrollRanges_data()
    {
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("horOver");
        QTest::addColumn<int>("vertOver");
        QTest::addColumn<int>("horRange");
        QTest::addColumn<int>("vertRange");
        QTest::addColumn<int>("mx");
        QTest::addColumn<int>("my");
        QTest::newRow("100 %") << QSize(1000, 800) << 100 << 0 << 0 << 1000 << 800 << 0 << 0;
        QTest::newRow("150 %") << QSize(1000, 800) << 150 << 0 << 0 << 1500 << 1200 << 0 << 0;
        // 1000 x 0.33 = 330 and 800 x 0.33 = 264.
        QTest::newRow("33 %") << QSize(1000, 800) << 33 << 0 << 0 << 330 << 264 << 0 << 0;
        // 50.5 and 37.5 round to the even neighbour.
        QTest::newRow("50 % halves") << QSize(101, 75) << 50 << 0 << 0 << 50 << 38 << 0 << 0;
        // 2 x 7 x 1.25 = 17.5 is rounded once (18); the margin 7 x 1.25 = 8.75 gives 9.
        QTest::newRow("margins 125 %") << QSize(1000, 800) << 125 << 10 << 7 << 1275 << 1018 << 12 << 9;
        // The margin is added on both sides: 1000 + 2 x 200 = 1400 and 800 + 2 x 30 = 860.
        QTest::newRow("margins 100 %") << QSize(1000, 800) << 100 << 200 << 30 << 1400 << 860 << 200 << 30;
        // With no bitmap the range is only the two margins, 2 x 20 and 2 x 5.
        QTest::newRow("empty bitmap, margins only") << QSize(0, 0) << 100 << 20 << 5 << 40 << 10 << 20 << 5;
    }
    void scrollRanges()
    {
        QFETCH(QSize, bitmap);
        QFETCH(int, zoom);
        QFETCH(int, horOver);
        QFETCH(int, vertOver);
        Setup s;
        s.bitmap = bitmap;
        s.zoom = zoom;
        s.horOver = horOver;
        s.vertOver = vertOver;
        const TViewGeometry g = Make(s);
        QTEST(g.Hor().Range, "horRange");
        QTEST(g.Vert().Range, "vertRange");
        QTEST(g.HorMargin(), "mx");
        QTEST(g.VertMargin(), "my");
        // The lengths are the control minus the bars, 517 - 17 and 400 - 17. They stay the same in
        // every row, even at 33 % where the bitmap fits and nothing scrolls.
        QCOMPARE(g.Hor().Length, 500);
        QCOMPARE(g.Vert().Length, 383);
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<bool>("centered");
        QTest::addColumn<int>("horOver");
        QTest::addColumn<int>("vertOver");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPoint>("drawnAt");
        QTest::addColumn<QPoint>("positions");
        // Viewport 500 x 383. A small picture is centred in floating point, drawn rounded.
        QTest::newRow("centred small") << QSize(200, 100) << true << 0 << 0 << QPointF(150, 141.5) << QPoint(150, 142)
                                       << QPoint(0, 0);
        // (500 - 201) / 2 = 149.5 is drawn at 150, its even neighbour. Vertically (383 - 100) / 2
        // = 141.5 is drawn at 142.
        QTest::newRow("centred small, odd") << QSize(201, 100) << true << 0 << 0 << QPointF(149.5, 141.5)
                                            << QPoint(150, 142) << QPoint(0, 0);
        // Not centred: the narrow picture sits at the left and top edges.
        QTest::newRow("not centred small") << QSize(200, 100) << false << 0 << 0 << QPointF(0, 0) << QPoint(0, 0)
                                           << QPoint(0, 0);
        // ... unless a margin pushes it in.
        QTest::newRow("not centred, margin") << QSize(200, 100) << false << 40 << 25 << QPointF(40, 25)
                                             << QPoint(40, 25) << QPoint(0, 0);
        // A picture larger than the viewport is centred by position: 1000 - 250, 800 - 191.5.
        QTest::newRow("centred large") << QSize(2000, 1600) << true << 0 << 0 << QPointF(-750, -608.5)
                                       << QPoint(-750, -608) << QPoint(750, 608);
        // Margin wider than the free space: placement by position with the margin added.
        QTest::newRow("centred, margin too wide") << QSize(400, 300) << true << 60 << 50 << QPointF(50, 41.5)
                                                  << QPoint(50, 42) << QPoint(10, 8);
        // Without centring a large picture starts at the top-left with the positions at 0.
        QTest::newRow("not centred large") << QSize(2000, 1600) << false << 0 << 0 << QPointF(0, 0) << QPoint(0, 0)
                                           << QPoint(0, 0);
    }
    void placement()
    {
        QFETCH(QSize, bitmap);
        QFETCH(bool, centered);
        QFETCH(int, horOver);
        QFETCH(int, vertOver);
        QFETCH(QPointF, offset);
        QFETCH(QPoint, drawnAt);
        QFETCH(QPoint, positions);
        Setup s;
        s.bitmap = bitmap;
        s.centered = centered;
        s.horOver = horOver;
        s.vertOver = vertOver;
        const TViewGeometry g = Make(s);
        // Offset keeps the fraction, while BitmapRect holds the rounded place where drawing
        // happens.
        QCOMPARE(g.Offset(), offset);
        QCOMPARE(g.BitmapRect().topLeft(), drawnAt);
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), positions);
    }

    void scrollToCenter_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("horOver");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<double>("hor");
        QTest::addColumn<double>("vert");
        // x*s - Vw/2 + mx, y*s - Vh/2 + my (viewport 500 x 383), then clamped.
        QTest::newRow("middle") << 100 << 0 << QPoint(1000, 800) << 750.0 << 608.5;
        QTest::newRow("top-left") << 100 << 0 << QPoint(0, 0) << 0.0 << 0.0;
        // At 150 % the point (1000,800) lies at (1500,1200), which gives 1250 and 1008.5.
        QTest::newRow("zoom 150") << 150 << 0 << QPoint(1000, 800) << 1250.0 << 1008.5;
        // The 30-pixel margin at 100 % shifts both results by 30.
        QTest::newRow("margin") << 100 << 30 << QPoint(1000, 800) << 780.0 << 638.5;
        // The maximum is range minus viewport: 2000 - 500 and 1600 - 383.
        QTest::newRow("clamped at the end") << 100 << 0 << QPoint(2000, 1600) << 1500.0 << 1217.0;
    }
    void scrollToCenter()
    {
        QFETCH(int, zoom);
        QFETCH(int, horOver);
        QFETCH(QPoint, point);
        Setup s;
        s.bitmap = QSize(2000, 1600);
        s.zoom = zoom;
        s.horOver = horOver;
        // The same margin is used on both axes.
        s.vertOver = horOver;
        TViewGeometry g = Make(s);
        g.ScrollToCenter(point.x(), point.y());
        QTEST(g.Hor().Position, "hor");
        QTEST(g.Vert().Position, "vert");
    }

    void centeredSetter()
    {
        Setup s;
        s.bitmap = QSize(2000, 1600);
        TViewGeometry g = Make(s);
        g.SetCentered(true);
        // Turning centring on moves a large bitmap to its centred positions, (2000 - 500) / 2 and
        // (1600 - 383) / 2, and turning it off returns both to 0.
        QCOMPARE(g.Hor().Position, 750.0);
        QCOMPARE(g.Vert().Position, 608.5);
        g.SetCentered(false);
        QCOMPARE(g.Hor().Position, 0.0);
        QCOMPARE(g.Vert().Position, 0.0);
    }

    void zoomKeepsPointUnderCursor_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("cursor");
        QTest::newRow("100 -> 150 at the top-left") << 100 << 150 << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("100 -> 200 in the middle") << 100 << 200 << QPoint(300, 200) << QPoint(250, 190);
        QTest::newRow("200 -> 50") << 200 << 50 << QPoint(900, 700) << QPoint(100, 100);
        QTest::newRow("100 -> 33") << 100 << 33 << QPoint(1234, 567) << QPoint(250, 190);
        // The cursor is at the last viewport pixel (499,382) for the widest zoom step that the
        // limits allow.
        QTest::newRow("40 -> 1000") << 40 << 1000 << QPoint(100, 50) << QPoint(499, 382);
    }
    void zoomKeepsPointUnderCursor()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QPoint, start);
        QFETCH(QPoint, cursor);
        Setup s;
        s.bitmap = QSize(3000, 2400);
        s.zoom = from;
        TViewGeometry g = Make(s);
        g.SetPositions(start.x(), start.y());
        // bx and by are the bitmap coordinates under the cursor before the zoom, worked out from
        // the same Offset and Scale that are checked after it.
        const double bx = (cursor.x() - g.Offset().x()) / g.Scale();
        const double by = (cursor.y() - g.Offset().y()) / g.Scale();
        QCOMPARE(g.ZoomAt(to, cursor), TViewGeometry::ZoomResult::Changed);
        QCOMPARE(g.Zoom(), to);
        // Scale is compared with a float, so the single-precision value is what the check expects.
        QCOMPARE(g.Scale(), to / 100.0f);
        // Same image point under the cursor, up to single-precision rounding.
        QVERIFY2(std::abs((cursor.x() - g.Offset().x()) / g.Scale() - bx) < 0.01, qPrintable(QString::number(g.Offset().x())));
        QVERIFY(std::abs((cursor.y() - g.Offset().y()) / g.Scale() - by) < 0.01);
    }

    void zoomTopLeftStaysExactly()
    {
        Setup s;
        TViewGeometry g = Make(s);
        g.ZoomAt(150, QPoint(0, 0));
        QCOMPARE(g.Offset(), QPointF(0, 0));
        QCOMPARE(g.ControlToBitmap(QPointF(0, 0)), QPoint(0, 0));
        // At 150 % the default 1000-pixel width gives a range of 1500, while the top-left corner
        // stays at 0,0.
        QCOMPARE(g.Hor().Range, 1500);
    }

    void zoomLimits_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("zoomAfter");
        // Accepted zooms run from 20 to 1000 inclusive. A refused zoom leaves the zoom, the scale
        // and the positions as they were.
        QTest::newRow("19 refused") << 19 << int(TViewGeometry::ZoomResult::OutOfRange) << 100;
        QTest::newRow("1001 refused") << 1001 << int(TViewGeometry::ZoomResult::OutOfRange) << 100;
        QTest::newRow("0 refused") << 0 << int(TViewGeometry::ZoomResult::OutOfRange) << 100;
        QTest::newRow("20 accepted") << 20 << int(TViewGeometry::ZoomResult::Changed) << 20;
        QTest::newRow("1000 accepted") << 1000 << int(TViewGeometry::ZoomResult::Changed) << 1000;
        QTest::newRow("same zoom") << 100 << int(TViewGeometry::ZoomResult::Unchanged) << 100;
    }
    void zoomLimits()
    {
        QFETCH(int, zoom);
        QFETCH(int, result);
        QFETCH(int, zoomAfter);
        Setup s;
        TViewGeometry g = Make(s);
        g.SetPositions(100, 50);
        QCOMPARE(int(g.ZoomAt(zoom, QPoint(10, 10))), result);
        QCOMPARE(g.Zoom(), zoomAfter);
        QCOMPARE(g.Scale(), zoomAfter / 100.0f);
        if (zoomAfter == 100)
            QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(100, 50));
    }

    void filterChoice_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("filter");
        QTest::newRow("99 zoomed-in filter") << 99 << int(TStretchFilter::sfLinear);
        QTest::newRow("100 main filter") << 100 << int(TStretchFilter::sfCosine);
        QTest::newRow("101 main filter") << 101 << int(TStretchFilter::sfCosine);
        QTest::newRow("20 zoomed-in filter") << 20 << int(TStretchFilter::sfLinear);
    }
    void filterChoice()
    {
        QFETCH(int, zoom);
        Setup s;
        // Starts at 50 %, so every zoom in the data rows differs from the current one.
        s.zoom = 50;
        TViewGeometry g = Make(s);
        g.SetStretchFilter(TStretchFilter::sfCosine);
        g.SetStretchFilterZoomedIn(TStretchFilter::sfLinear);
        // The setters put their filter on the bitmap at once, whatever the zoom.
        QCOMPARE(g.BitmapFilter(), TStretchFilter::sfLinear);
        g.SetStretchFilter(TStretchFilter::sfCosine);
        QCOMPARE(g.BitmapFilter(), TStretchFilter::sfCosine);
        // The zoom rule: 100 and above the main filter, below it the zoomed-in one.
        g.SetStoredZoom(0);
        g.ZoomAt(zoom, QPoint(0, 0));
        QTEST(int(g.BitmapFilter()), "filter");
    }

    void pageScrolling_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("overlap");
        QTest::addColumn<int>("step");
        // One page step is the viewport height minus the overlap: 600 - 17 - 15 = 568.
        QTest::newRow("600 high, 17-pixel bars, overlap 15") << 600 << 17 << 15 << 568;
        QTest::newRow("no overlap") << 600 << 17 << 0 << 583;
        // 600 - 20 - 299 = 281.
        QTest::newRow("overlap 299") << 600 << 20 << 299 << 281;
    }
    void pageScrolling()
    {
        QFETCH(int, height);
        QFETCH(int, bar);
        QFETCH(int, overlap);
        QFETCH(int, step);
        Setup s;
        s.height = height;
        s.bar = bar;
        s.bitmap = QSize(1000, 5000);
        TViewGeometry g = Make(s);
        g.PageDown(overlap);
        QCOMPARE(g.VertImagePos(), step);
        g.PageDown(overlap);
        QCOMPARE(g.VertImagePos(), 2 * step);
        g.PageUp(overlap);
        QCOMPARE(g.VertImagePos(), step);
        // The second PageUp would go below 0 and is clamped there.
        g.PageUp(overlap);
        g.PageUp(overlap);
        QCOMPARE(g.VertImagePos(), 0);
    }

    void smoothScrollSteps_data()
    {
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<int>("hor");
        QTest::addColumn<int>("vert");
        // The increments are a twentieth of the viewport width and a tenth of its height, so
        // 400x300 gives 20 and 30.
        QTest::newRow("400 x 300") << QSize(400, 300) << 20 << 30;
        // The divisions truncate: 419 / 20 = 20.95 gives 20 and 309 / 10 = 30.9 gives 30.
        QTest::newRow("truncated") << QSize(419, 309) << 20 << 30;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 96 << 108;
    }
    void smoothScrollSteps()
    {
        QFETCH(QSize, viewport);
        TViewGeometry g;
        g.SetScrollBarExtent(17);
        g.SetCentered(false);
        g.SetSmoothScroll(true);
        // The bar extent is added back so that the viewport is exactly the row's size.
        g.Resize(viewport.width() + 17, viewport.height() + 17);
        QTEST(g.Hor().Increment, "hor");
        QTEST(g.Vert().Increment, "vert");
        g.SetBitmapSize(QSize(4000, 4000));
        g.BitmapResized();
        // One scroll step moves by one increment, which the reads below check against the same
        // columns.
        g.ScrollDown();
        g.ScrollRight();
        QTEST(g.VertImagePos(), "vert");
        QTEST(g.HorImagePos(), "hor");
        g.ScrollUp();
        g.ScrollLeft();
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(0, 0));

        // Switching smooth scrolling off keeps the last steps through later resizes.
        g.SetSmoothScroll(false);
        g.Resize(1017, 817);
        QTEST(g.Hor().Increment, "hor");
        QTEST(g.Vert().Increment, "vert");
    }

    void pagePositions_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("horOver");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        // Viewport 500 wide, bitmap 4001 wide: bw/2, bw/4 and bw/4*3 are floating point.
        QTest::newRow("100 %") << 100 << 0 << 1750.5 << 750.25 << 2750.75;
        // At 50 % the width is 2000.5, so the results are 1000.25 - 250, 500.125 - 250 and
        // 1500.375 - 250.
        QTest::newRow("50 %") << 50 << 0 << 750.25 << 250.125 << 1250.375;
        QTest::newRow("margin 100") << 100 << 100 << 1850.5 << 850.25 << 2850.75;
    }
    void pagePositions()
    {
        QFETCH(int, zoom);
        QFETCH(int, horOver);
        Setup s;
        s.bitmap = QSize(4001, 3000);
        s.zoom = zoom;
        s.horOver = horOver;
        TViewGeometry g = Make(s);
        g.SetVertPosition(123);
        g.CenterHorizontally();
        QTEST(g.Hor().Position, "centre");
        g.ShowLeftPage();
        QTEST(g.Hor().Position, "left");
        g.ShowRightPage();
        QTEST(g.Hor().Position, "right");
        // The horizontal page moves leave the vertical position where SetVertPosition put it.
        QCOMPARE(g.VertImagePos(), 123);
    }

    void scrollingOperations()
    {
        Setup s;
        s.bitmap = QSize(1000, 2000);
        TViewGeometry g = Make(s);
        g.ScrollToBottom();
        // The bottom is the bitmap height minus the 383-pixel viewport.
        QCOMPARE(g.VertImagePos(), 2000 - 383);
        g.ScrollToTop();
        QCOMPARE(g.VertImagePos(), 0);
        g.ScrollTo(120, 80);
        // ScrollBy is relative to (120,80), which gives (100,85).
        g.ScrollBy(-20, 5);
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(100, 85));
        g.ScrollBy(-500, -500);
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(0, 0));
        g.ScrollTo(5000, 5000);
        // The maxima are 1000 - 500 horizontally and 2000 - 383 vertically.
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(500, 1617));
        // Positions read back truncated.
        g.SetPositions(10.99, 7.5);
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(10, 7));
    }

    void shortImageStaysAtTop()
    {
        // The 300x200 bitmap fits inside the viewport, so neither scrolling nor paging moves it,
        // whether centred or not.
        for (bool centered : {false, true}) {
            Setup s;
            s.bitmap = QSize(300, 200);
            s.centered = centered;
            TViewGeometry g = Make(s);
            g.ScrollToBottom();
            QCOMPARE(g.VertImagePos(), 0);
            g.PageDown(15);
            QCOMPARE(g.VertImagePos(), 0);
        }
    }

    void bitmapResizedResetsPositions()
    {
        Setup s;
        s.bitmap = QSize(2000, 1600);
        TViewGeometry g = Make(s);
        g.ScrollTo(300, 400);
        // A quarter turn: new size, positions back to 0 without centring.
        g.SetBitmapSize(QSize(1600, 2000));
        g.BitmapResized();
        // The new ranges follow the turned size at 100 %.
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(0, 0));
        QCOMPARE(g.Hor().Range, 1600);
        QCOMPARE(g.Vert().Range, 2000);
    }

    void resizeReclampsAndControlToBitmap()
    {
        Setup s;
        s.bitmap = QSize(1000, 800);
        s.zoom = 200;
        TViewGeometry g = Make(s);
        // At 200 % the bitmap spans 2000x1600, so (1500,1217) is the largest position.
        g.ScrollTo(1500, 1217);
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(1500, 1217));
        // A larger viewport can show less scrolled: the bars clamp.
        g.Resize(1017, 617);
        // The new viewport is 1000x600, so the maxima drop to 2000 - 1000 and 1600 - 600.
        QCOMPARE(QPoint(g.HorImagePos(), g.VertImagePos()), QPoint(1000, 1000));
        // Viewport (0,0) is bitmap (1000 / 2, 1000 / 2) at scale 2.
        QCOMPARE(g.ControlToBitmap(QPointF(0, 0)), QPoint(500, 500));
        // (1003 / 2, 1001.9 / 2) = (501.5, 500.95) gives (501,500), so the conversion truncates
        // instead of rounding.
        QCOMPARE(g.ControlToBitmap(QPointF(3, 1.9)), QPoint(501, 500));
    }
};

QUILLORA_TEST_MAIN(TestViewGeometry)
#include "tst_viewgeometry.moc"
