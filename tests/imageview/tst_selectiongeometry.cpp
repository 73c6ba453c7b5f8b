// The arithmetic of image selections: the rectangle a drag spans, the limits while the
// handles move it, the whole pixels inside it, and the handle under the pointer.
#include "imageview/selectiongeometry.h"

#include "testenv.h"

#include <QTest>

// Lets TSelectionHandle be stored in the data table and fetched with QFETCH.
Q_DECLARE_METATYPE(TSelectionHandle)

class TestSelectionGeometry : public QObject {
    Q_OBJECT
private slots:
    void fromCorners_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("current");
        QTest::addColumn<QRectF>("expected");
        // Builds the expected rectangles from their edges (left, top, right, bottom) instead of
        // from a size.
        const auto r = [](double l, double t, double rr, double b) { return QRectF(QPointF(l, t), QPointF(rr, b)); };
        QTest::newRow("drawn backwards") << QPoint(300, 400) << QPoint(100, 50) << r(100, 50, 300, 400);
        // The drag ends at x 900, so the right edge is cut to the picture width of 640 while y is
        // untouched.
        QTest::newRow("past the right edge") << QPoint(500, 10) << QPoint(900, 20) << r(500, 10, 640, 20);
        QTest::newRow("past the bottom") << QPoint(10, 400) << QPoint(20, 9999) << r(10, 400, 20, 480);
        // Negative coordinates are cut to 0, and because the drag runs backwards the corners swap.
        QTest::newRow("above and left of the picture") << QPoint(30, 40) << QPoint(-5, -7) << r(0, 0, 30, 40);
        // A drag with no movement gives a zero-size rectangle at the press point.
        QTest::newRow("no movement") << QPoint(30, 40) << QPoint(30, 40) << r(30, 40, 30, 40);
    }
    void fromCorners()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, current);
        QFETCH(QRectF, expected);
        // Every row uses a 640x480 picture.
        QCOMPARE(SelectionFromCorners(press, current, QSize(640, 480)), expected);
    }

    void constrain_data()
    {
        QTest::addColumn<QRectF>("proposed");
        QTest::addColumn<bool>("keepSize");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<bool>("limited");
        // Edges are rounded one by one, not the size. Left 10.4 gives 10 and right 110.6 gives
        // 111, so the width is 101. Top 20.6 gives 21 and bottom 70.6 gives 71, so the height is
        // 50.
        QTest::newRow("inside, rounded") << QRectF(10.4, 20.6, 100.2, 50) << false << QRectF(10, 21, 101, 50) << false;
        // Without keepSize the right edge 700 is cut to 640, which leaves a width of 40 and
        // reports the limit.
        QTest::newRow("resized past the right edge") << QRectF(600, 10, 100, 10) << false << QRectF(600, 10, 40, 10)
                                                   << true;
        // The top is cut from -20 to 0 while the bottom stays at 30, so the height is 30.
        QTest::newRow("resized above the top") << QRectF(10, -20, 10, 50) << false << QRectF(10, 0, 10, 30) << true;
        // With keepSize the rectangle slides left by 60 to x = 640 - 100 and keeps its width.
        QTest::newRow("moved past the right edge slides back") << QRectF(600, 10, 100, 10) << true
                                                               << QRectF(540, 10, 100, 10) << true;
        QTest::newRow("moved past the top left slides back") << QRectF(-10, -5, 50, 40) << true
                                                             << QRectF(0, 0, 50, 40) << true;
        // Even with keepSize a width over 640 cannot fit, so it is cut to the picture.
        QTest::newRow("wider than the picture is cut") << QRectF(-10, 0, 700, 40) << true << QRectF(0, 0, 640, 40)
                                                       << true;
    }
    void constrain()
    {
        QFETCH(QRectF, proposed);
        QFETCH(bool, keepSize);
        QFETCH(QRectF, expected);
        QFETCH(bool, limited);
        // hit starts as the opposite of the expected value, so the check passes only if
        // ConstrainSelection writes the flag in both cases.
        bool hit = !limited;
        QCOMPARE(ConstrainSelection(proposed, QSize(640, 480), keepSize, &hit), expected);
        QCOMPARE(hit, limited);
    }

    void pixelsRoundInwards_data()
    {
        QTest::addColumn<QRectF>("location");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("whole") << QRectF(10, 20, 30, 40) << QRect(10, 20, 30, 40);
        // Rounding inwards: left 10.2 gives 11, top 20.7 gives 21, right 39.9 gives 39 and bottom
        // 60.1 gives 60. That is 28 by 39 whole pixels.
        QTest::newRow("fractions") << QRectF(QPointF(10.2, 20.7), QPointF(39.9, 60.1)) << QRect(11, 21, 28, 39);
        // From 10.2 to 10.9 no whole pixel fits, so a null QRect comes back.
        QTest::newRow("less than a pixel") << QRectF(QPointF(10.2, 20), QPointF(10.9, 30)) << QRect();
    }
    void pixelsRoundInwards()
    {
        QFETCH(QRectF, location);
        QFETCH(QRect, expected);
        QCOMPARE(SelectionPixels(location), expected);
    }

    void handles_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<TSelectionHandle>("expected");
        QTest::newRow("inside") << QPointF(150, 150) << TSelectionHandle::Body;
        // (98,101) is within reach of both the left and top edges, so a corner wins over a single
        // side.
        QTest::newRow("top left corner") << QPointF(98, 101) << TSelectionHandle::TopLeft;
        QTest::newRow("bottom right corner") << QPointF(203, 202) << TSelectionHandle::BottomRight;
        QTest::newRow("top right corner") << QPointF(200, 100) << TSelectionHandle::TopRight;
        QTest::newRow("bottom left corner") << QPointF(100, 200) << TSelectionHandle::BottomLeft;
        QTest::newRow("left side") << QPointF(97, 150) << TSelectionHandle::Left;
        QTest::newRow("right side") << QPointF(201, 150) << TSelectionHandle::Right;
        QTest::newRow("top side") << QPointF(150, 103) << TSelectionHandle::Top;
        // 204 is exactly 4 below the bottom edge at 200, so the grab distance includes its limit.
        // 210 lies outside it.
        QTest::newRow("bottom side") << QPointF(150, 204) << TSelectionHandle::Bottom;
        QTest::newRow("outside") << QPointF(150, 210) << TSelectionHandle::None;
    }
    void handles()
    {
        QFETCH(QPointF, point);
        QFETCH(TSelectionHandle, expected);
        // Every row uses the square 100..200 on both axes and a grab distance of 4.
        QCOMPARE(SelectionHandleAt(QRectF(100, 100, 100, 100), point, 4), expected);
    }

    void dragging()
    {
        const QRectF start(100, 100, 100, 50);
        QCOMPARE(DragSelection(start, TSelectionHandle::Body, QPointF(10, -5)), QRectF(110, 95, 100, 50));
        // A side handle changes only its own edge, so the y delta of 99 is ignored.
        QCOMPARE(DragSelection(start, TSelectionHandle::Right, QPointF(30, 99)), QRectF(100, 100, 130, 50));
        // The top-left corner moves by (-10,-20) while the right and bottom edges stay at 200 and
        // 150, which gives 110x70.
        QCOMPARE(DragSelection(start, TSelectionHandle::TopLeft, QPointF(-10, -20)), QRectF(90, 80, 110, 70));
        // Across the opposite edge the rectangle turns over.
        QCOMPARE(DragSelection(start, TSelectionHandle::Left, QPointF(150, 0)), QRectF(200, 100, 50, 50));
    }
};

QUILLORA_TEST_MAIN(TestSelectionGeometry)
#include "tst_selectiongeometry.moc"
