// The editor ruler's geometry: the scale at a zoom, the ticks, which marker a
// point picks, and where dragged markers land (snapped, clamped, halves to even).
#include "editor/rulergeometry.h"

#include <QTest>

using RulerGeometry::Hit;
using RulerGeometry::Indents;
using RulerGeometry::Marker;
using RulerGeometry::Tick;

Q_DECLARE_METATYPE(RulerGeometry::Indents)

class TestRulerGeometry : public QObject {
    Q_OBJECT
private slots:
    // At 100 % an inch is 96 px. The origin shifts every tick: 10 + 96 = 106; 10 + 192 = 202 at
    // 200 %; −20 + 48 = 28 at 50 %. A centimetre at 100 % is 96 / 2.54 ≈ 37.8 px.
    void wholeUnitTicks_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("origin");
        QTest::addColumn<double>("firstWholeX"); // the tick labelled 1
        QTest::newRow("inches at 100 %") << 0 << 100 << 10.0 << 106.0;
        QTest::newRow("inches at 200 %") << 0 << 200 << 10.0 << 202.0;
        QTest::newRow("inches at 50 %, scrolled") << 0 << 50 << -20.0 << 28.0;
        QTest::newRow("centimetres at 100 %") << 1 << 100 << 0.0 << 96.0 / 2.54;
        QTest::newRow("centimetres at 200 %") << 1 << 200 << 12.0 << 12.0 + 192.0 / 2.54;
    }
    void wholeUnitTicks()
    {
        QFETCH(int, unit);
        QFETCH(int, zoom);
        QFETCH(double, origin);
        QFETCH(double, firstWholeX);
        // Unit 0 is inches and 1 centimetres; 400 is the page width in points.
        const auto scale = RulerGeometry::MakeScale(origin, zoom, 400, unit);
        const QList<Tick> ticks = RulerGeometry::Ticks(scale, 0, 1000);
        QVERIFY(!ticks.isEmpty());
        bool found = false;
        for (const Tick &t : ticks) {
            // Ticks must stay inside the requested pixel range 0 to 1000.
            QVERIFY(t.X >= 0 && t.X <= 1000);
            if (t.Type == Tick::Whole && t.Number == 1) {
                QVERIFY(qAbs(t.X - firstWholeX) < 1e-6);
                found = true;
            }
        }
        QVERIFY(found);
        // Between two whole ticks: one half tick and the small ones (8ths of an inch, quarter centimetres).
        const int perUnit = unit == 1 ? 4 : 8;
        int smalls = 0, halves = 0;
        for (const Tick &t : ticks) {
            // firstWholeX − origin is one unit in pixels, so this window runs strictly between
            // tick 1 and tick 2.
            if (t.X > firstWholeX + 1e-6 && t.X < firstWholeX + (firstWholeX - origin) - 1e-6) {
                smalls += t.Type == Tick::Small;
                halves += t.Type == Tick::Half;
            }
        }
        // With eight steps per inch: one half tick and six small ones; with four per centimetre:
        // one half and two small.
        QCOMPARE(halves, 1);
        QCOMPARE(smalls, perUnit - 2);
    }

    // Origin 50 at 100 % gives 12 px per eighth inch. Going back from 50: 50 − 4·12 = 2 is the
    // half-inch tick. The range ends at 63, so after the zero tick at 50 only the small tick at 62
    // fits.
    void ticksLeftOfTheTextCountBackwards()
    {
        const auto scale = RulerGeometry::MakeScale(50, 100, 400, 0);
        const QList<Tick> ticks = RulerGeometry::Ticks(scale, 0, 63);
        // 50 px left of zero: four eighths back, the half-inch tick at x = 2.
        QCOMPARE(ticks.first().X, 2.0);
        QCOMPARE(ticks.first().Type, Tick::Half);
        QCOMPARE(ticks.last().Type, Tick::Small);
        QCOMPARE(ticks.at(ticks.size() - 2).Type, Tick::Whole);
        QCOMPARE(ticks.at(ticks.size() - 2).Number, 0);
    }

    void hitTest_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("tab");
        // first line at 54 pt (72 px), left at 36 pt (48 px), right edge at 400 pt (533.3 px),
        // tab stops at 144 pt (192 px) and 150 pt (200 px); the ruler is 24 pixels high.
        QTest::newRow("first-line triangle") << 72.0 << 3.0 << int(Marker::FirstIndent) << -1;
        // At 77 px, 5 px right of the first-line marker, it still hits; at 78.5 px it misses.
        QTest::newRow("first-line at the edge of its grip") << 77.0 << 3.0 << int(Marker::FirstIndent) << -1;
        QTest::newRow("beside the grip") << 78.5 << 3.0 << int(Marker::None) << -1;
        QTest::newRow("hanging triangle") << 48.0 << 14.0 << int(Marker::HangingIndent) << -1;
        QTest::newRow("left box below it") << 48.0 << 21.0 << int(Marker::LeftIndent) << -1;
        QTest::newRow("right triangle") << 533.0 << 20.0 << int(Marker::RightIndent) << -1;
        // The first-line triangle sits in the upper part only; at y = 20 its x finds nothing.
        QTest::newRow("first-line place in the lower half") << 72.0 << 20.0 << int(Marker::None) << -1;
        QTest::newRow("tab") << 191.0 << 16.0 << int(Marker::Tab) << 0;
        // 197 px is 3 px from the tab at 200 and 5 px from the one at 192, so tab index 1 wins.
        QTest::newRow("the nearer of two tabs") << 197.0 << 16.0 << int(Marker::Tab) << 1;
        QTest::newRow("empty scale") << 300.0 << 16.0 << int(Marker::None) << -1;
        QTest::newRow("above the ruler") << 72.0 << -1.0 << int(Marker::None) << -1;
        // y = 24 equals the ruler height and is already outside.
        QTest::newRow("below the ruler") << 48.0 << 24.0 << int(Marker::None) << -1;
    }
    void hitTest()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, marker);
        QFETCH(int, tab);
        const auto scale = RulerGeometry::MakeScale(0, 100, 400, 0);
        // FirstIndent is relative to LeftIndent: 36 + 18 = 54 pt, which at 4/3 px per pt is 72 px.
        const Indents indents{18, 36, 0};
        const QList<TextFormat::TabStop> tabs{{144, 0, 0}, {150, 2, 0}};
        // Tab is −1 unless a tab stop is hit.
        QCOMPARE(RulerGeometry::HitTest(scale, indents, tabs, x, y, 24), (Hit{Marker(marker), tab}));
    }

    void dragIndent_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<Indents>("start");
        QTest::addColumn<int>("marker");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<Indents>("expected");
        const Indents none{0, 0, 0};
        QTest::newRow("left box to 1 inch at 100 %")
            << 100 << none << int(Marker::LeftIndent) << 96.0 << true << Indents{0, 72, 0};
        QTest::newRow("left box to 1 inch at 200 %")
            << 200 << none << int(Marker::LeftIndent) << 192.0 << true << Indents{0, 72, 0};
        // 100 px = 75 pt; snapping to 9-pt eighths gives 72, while row "free without snapping"
        // keeps 75.
        QTest::newRow("snapped to the eighth") << 100 << none << int(Marker::LeftIndent) << 100.0 << true
                                               << Indents{0, 72, 0};
        QTest::newRow("free without snapping") << 100 << none << int(Marker::LeftIndent) << 100.0 << false
                                               << Indents{0, 75, 0};
        // Dragging the hanging marker moves the left indent and offsets FirstIndent by the same
        // amount, so the first line stays at 0.
        QTest::newRow("hanging keeps the first line") << 100 << none << int(Marker::HangingIndent) << 96.0 << true
                                                      << Indents{-72, 72, 0};
        QTest::newRow("first line alone") << 100 << Indents{0, 36, 0} << int(Marker::FirstIndent) << 96.0 << true
                                          << Indents{36, 36, 0};
        QTest::newRow("first line clamped at the left margin")
            << 100 << Indents{0, 36, 0} << int(Marker::FirstIndent) << -50.0 << true << Indents{-36, 36, 0};
        QTest::newRow("left box keeps a hanging first line on the text")
            << 100 << Indents{-36, 72, 0} << int(Marker::LeftIndent) << 0.0 << true << Indents{-36, 36, 0};
        QTest::newRow("left clamped before the right indent")
            << 100 << Indents{0, 0, 100} << int(Marker::LeftIndent) << 390 * 4.0 / 3.0 << false
            << Indents{0, 282, 100};
        QTest::newRow("right clamped at the right edge")
            << 100 << none << int(Marker::RightIndent) << 700.0 << true << Indents{0, 0, 0};
        QTest::newRow("right stops short of the left indent")
            << 100 << Indents{0, 300, 0} << int(Marker::RightIndent) << 0.0 << true << Indents{0, 300, 82};
        QTest::newRow("right snaps to the scale's ticks")
            << 100 << none << int(Marker::RightIndent) << (400 - 72) * 4.0 / 3.0 << true << Indents{0, 0, 76};
    }
    void dragIndent()
    {
        QFETCH(int, zoom);
        QFETCH(Indents, start);
        QFETCH(int, marker);
        QFETCH(double, x);
        QFETCH(bool, snap);
        QFETCH(Indents, expected);
        const auto scale = RulerGeometry::MakeScale(0, zoom, 400, 0);
        const Indents result = RulerGeometry::DragIndent(scale, start, Marker(marker), x, snap);
        QCOMPARE(result.FirstIndent, expected.FirstIndent);
        QCOMPARE(result.LeftIndent, expected.LeftIndent);
        QCOMPARE(result.RightIndent, expected.RightIndent);
    }

    // At 2 px per pt: 21 → 10.5 → 10 and 23 → 11.5 → 12, halves going to the even neighbour.
    void pointsAtRoundsHalvesToEven()
    {
        RulerGeometry::Scale scale;
        scale.PixelsPerPoint = 2.0;
        QCOMPARE(RulerGeometry::PointsAt(scale, 21, false), 10);
        QCOMPARE(RulerGeometry::PointsAt(scale, 23, false), 12);
        QCOMPARE(RulerGeometry::PointsAt(scale, 22.2, false), 11);
        // Snapped to eighths of an inch (9 pt) first.
        QCOMPARE(RulerGeometry::PointsAt(scale, 26, true), 9);
    }

    void dragTab_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("points");
        // The origin is 12 px, so each x includes it: 192 px past the origin is 144 pt.
        QTest::newRow("2 inches") << 192.0 + 12 << 144;
        // Left of the text the tab stops at 1 pt.
        QTest::newRow("left of the text") << -30.0 + 12 << 1;
        // Far right it stops at 400, not at a 9-pt step, so the limit applies after snapping.
        QTest::newRow("past the right edge") << 900.0 << 400;
    }
    void dragTab()
    {
        QFETCH(double, x);
        QFETCH(int, points);
        const auto scale = RulerGeometry::MakeScale(12, 100, 400.4, 0);
        QCOMPARE(RulerGeometry::DragTab(scale, x, true), points);
    }

    void tabDraggedOffTheRuler()
    {
        // The ruler is 24 px high; a tab counts as dragged off more than 12 px above it (−13) or
        // below it (37 > 24 + 12).
        QVERIFY(!RulerGeometry::TabDraggedOff(-12, 24));
        QVERIFY(RulerGeometry::TabDraggedOff(-13, 24));
        QVERIFY(!RulerGeometry::TabDraggedOff(36, 24));
        QVERIFY(RulerGeometry::TabDraggedOff(37, 24));
    }
};

QTEST_GUILESS_MAIN(TestRulerGeometry)
#include "tst_rulergeometry.moc"
