// The highlighter band's placement rules: dragging, resizing by either edge, the
// setters' ranges and the moves made by code.
#include "imageview/bandgeometry.h"
#include "testenv.h"

#include <QTest>

// Registers TBandChange so a QTest data column can hold it.
Q_DECLARE_METATYPE(TBandChange)

class TestBandGeometry : public QObject
{
    Q_OBJECT

private slots:
    void constrain_data();
    void constrain();
    void setters_data();
    void setters();
    void moves();
};

// Viewport 0..400 wide, 0..300 high.
static constexpr double Bottom = 300;

// Each row sets an old band through the setters, proposes a new rectangle of the given kind, and
// gives the expected result together with the offset and height the band must then store. The Move
// rows show a move keeps the height and is clamped to 0..Bottom − height, so a top of 290 with
// height 30 ends at 270. The first row also shows x and width are forced to the viewport's 0 and
// 400.
void TestBandGeometry::constrain_data()
{
    QTest::addColumn<int>("oldTop");
    QTest::addColumn<int>("oldHeight");
    QTest::addColumn<QRectF>("proposed");
    QTest::addColumn<TBandChange>("kind");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("height");

    QTest::newRow("move above the top") << 50 << 30 << QRectF(5, -12, 390, 30) << TBandChange::Move
                                        << QRectF(0, 0, 400, 30) << 0 << 30;
    QTest::newRow("move past the bottom") << 200 << 30 << QRectF(0, 290, 400, 30) << TBandChange::Move
                                          << QRectF(0, 270, 400, 30) << 270 << 30;
    QTest::newRow("move inside") << 100 << 30 << QRectF(0, 140, 400, 30) << TBandChange::Move
                                 << QRectF(0, 140, 400, 30) << 140 << 30;
    // The resize rows show a minimum height of 20. Dragging the bottom edge keeps the top at 100;
    // dragging the top edge keeps the bottom at 130, so the top becomes 110.
    QTest::newRow("bottom edge to 10") << 100 << 30 << QRectF(0, 100, 400, 10) << TBandChange::ResizeBottom
                                       << QRectF(0, 100, 400, 20) << 100 << 20;
    QTest::newRow("top edge to 10") << 100 << 30 << QRectF(0, 120, 400, 10) << TBandChange::ResizeTop
                                    << QRectF(0, 110, 400, 20) << 110 << 20;
    // The top edge is clipped at 0 while the bottom stays at 130, which gives a height of 130.
    QTest::newRow("top edge above the viewport") << 100 << 30 << QRectF(0, -40, 400, 170)
                                                 << TBandChange::ResizeTop << QRectF(0, 0, 400, 130) << 0 << 130;
    // The proposed bottom of 100 + 250 = 350 is clipped to 300, which leaves a height of 200.
    QTest::newRow("bottom edge past the viewport") << 100 << 30 << QRectF(0, 100, 400, 250)
                                                   << TBandChange::ResizeBottom << QRectF(0, 100, 400, 200) << 100
                                                   << 200;
    // A negative proposed height falls back to the minimum of 20 at the old top.
    QTest::newRow("bottom edge dragged over the top") << 100 << 30 << QRectF(0, 100, 400, -50)
                                                      << TBandChange::ResizeBottom << QRectF(0, 100, 400, 20) << 100
                                                      << 20;
    // The returned rectangle keeps the fractional top of 40.7, but the stored offset is truncated
    // to 40.
    QTest::newRow("fractional top truncated") << 100 << 30 << QRectF(0, 40.7, 400, 30) << TBandChange::Move
                                              << QRectF(0, 40.7, 400, 30) << 40 << 30;
}

void TestBandGeometry::constrain()
{
    QFETCH(int, oldTop);
    QFETCH(int, oldHeight);
    QFETCH(QRectF, proposed);
    QFETCH(TBandChange, kind);
    QFETCH(QRectF, expected);
    QFETCH(int, offset);
    QFETCH(int, height);

    TBandGeometry band;
    band.SetOffset(oldTop, int(Bottom));
    band.SetHeight(oldHeight, int(Bottom));
    // The old rectangle comes from Place over the 400 by 300 viewport, built from the stored
    // offset and height.
    const QRectF old = band.Place(QRectF(0, 0, 400, Bottom));
    // ConstrainBand both returns the rectangle and updates the stored offset and height, which is
    // why 466 and 467 check the band itself.
    const QRectF r = band.ConstrainBand(old, proposed, kind, Bottom);
    QCOMPARE(r, expected);
    QCOMPARE(band.Offset(), offset);
    QCOMPARE(band.Height(), height);
}

// The rows show that -1 gives offset 0 and height 20; a height equal to or above the viewport also
// falls back to 20, and a height of 19 is raised to 20. The last row keeps offset 299 with height
// 20 even though the band would end at 319, so these setters do not clamp the pair together.
void TestBandGeometry::setters_data()
{
    QTest::addColumn<int>("offsetIn");
    QTest::addColumn<int>("heightIn");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("height");
    QTest::newRow("inside") << 120 << 60 << 120 << 60;
    QTest::newRow("form's -1") << -1 << -1 << 0 << 20;
    QTest::newRow("height = viewport") << 0 << 300 << 0 << 20;
    QTest::newRow("height above viewport") << 0 << 900 << 0 << 20;
    QTest::newRow("height 19") << 0 << 19 << 0 << 20;
    QTest::newRow("height 299, offset at bottom") << 300 << 299 << 0 << 299;
    QTest::newRow("offset 299") << 299 << 20 << 299 << 20;
}

void TestBandGeometry::setters()
{
    QFETCH(int, offsetIn);
    QFETCH(int, heightIn);
    TBandGeometry band;
    // The order matters for the 300/299 row: offset 300 has already become 0 before height 299 is
    // set.
    band.SetOffset(offsetIn, int(Bottom));
    band.SetHeight(heightIn, int(Bottom));
    QTEST(band.Offset(), "offset");
    QTEST(band.Height(), "height");
}

void TestBandGeometry::moves()
{
    TBandGeometry band;
    band.SetOffset(100, int(Bottom));
    band.SetHeight(40, int(Bottom));
    QRectF r = band.Place(QRectF(0, 0, 400, Bottom));
    QCOMPARE(r, QRectF(0, 100, 400, 40));

    // MoveBy shifts the top by the delta and stores the new offset.
    r = band.MoveBy(r, 25, Bottom);
    QCOMPARE(r, QRectF(0, 125, 400, 40));
    QCOMPARE(band.Offset(), 125);

    // Stops with its bottom on the viewport's edge and keeps its height.
    r = band.MoveBy(r, 500, Bottom);
    // 125 + 500 is clamped to 300 − 40 = 260.
    QCOMPARE(r, QRectF(0, 260, 400, 40));
    QCOMPARE(band.Offset(), 260);
    QCOMPARE(band.Height(), 40);

    // The top is clamped at 0.
    r = band.MoveBy(r, -1000, Bottom);
    QCOMPARE(r, QRectF(0, 0, 400, 40));

    // MoveTo places the top at an absolute position rather than moving by a delta.
    r = band.MoveTo(r, 77, Bottom);
    QCOMPARE(r, QRectF(0, 77, 400, 40));
    QCOMPARE(band.Offset(), 77);
    QCOMPARE(band.Height(), 40);
}

QUILLORA_TEST_MAIN(TestBandGeometry)
#include "tst_bandgeometry.moc"
