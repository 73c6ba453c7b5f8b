// The window's placement at a scale factor of 2 on a 1920x1080 screen: stored
// and restored in logical pixels, and always inside the available screen area,
// also when the stored size is larger than the screen or the screen it was on
// has gone.
#include "mainformharness.h"

#include "settings/inistorage.h"
#include "workspace/windowstorage.h"

#include <QScreen>
#include <QTemporaryDir>

class TestHiDpi : public QObject {
    Q_OBJECT
private slots:
    // The screen file in main gives a device pixel ratio of 1, and QT_SCALE_FACTOR multiplies it,
    // so the screen reports 2.0. Its 1920x1080 device pixels become 960x540 logical pixels, and
    // every other test here relies on that size.
    void screenIsScaled()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        QCOMPARE(screen->geometry().size(), QSize(960, 540));
    }

    // Each row gives the stored rectangle, the available area and the rectangle FitInto must
    // return. A rectangle that sticks out is moved back inside the area. One larger than the area
    // becomes the whole area.
    void fitInto_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("fitted");
        const QRect area(0, 0, 960, 540);
        QTest::newRow("inside") << QRect(10, 20, 300, 200) << area << QRect(10, 20, 300, 200);
        QTest::newRow("doubled size") << QRect(0, 0, 2000, 1440) << area << area;
        // Worked row: 900 + 300 reaches 1200, past the right edge at 960, so x becomes 960 - 300 =
        // 660 and y stays the same.
        QTest::newRow("off the right") << QRect(900, 100, 300, 200) << area << QRect(660, 100, 300, 200);
        QTest::newRow("off the top left") << QRect(-50, -30, 300, 200) << area << QRect(0, 0, 300, 200);
        // The rectangle lies on a screen that is gone. It is moved so its right and bottom edges
        // touch the area's edges: x = 960 - 800 = 160, y = 540 - 400 = 140.
        QTest::newRow("unplugged screen") << QRect(3000, 200, 800, 400) << area << QRect(160, 140, 800, 400);
        // The area starts at y 32, as with a panel along the top, so a full-screen rectangle
        // shrinks to exactly that area.
        QTest::newRow("area with a panel") << QRect(0, 0, 960, 540) << QRect(0, 32, 960, 508) << QRect(0, 32, 960, 508);
    }
    void fitInto()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, area);
        QFETCH(QRect, fitted);
        QCOMPARE(WindowStorage::FitInto(rect, area), fitted);
    }

    // NormPos holds left, top, right and bottom edges. The first row is a 2000x1440 window, larger
    // than the screen. The second is an 800x500 window at x 2500, far right of the 960-wide
    // screen.
    void storedDoubledSizeIsFittedToTheScreen_data()
    {
        QTest::addColumn<QByteArray>("normPos");
        QTest::newRow("doubled size") << QByteArray("0,0,2000,1440");
        QTest::newRow("unplugged screen") << QByteArray("2500,300,3300,800");
    }
    void storedDoubledSizeIsFittedToTheScreen()
    {
        QFETCH(QByteArray, normPos);
        // Each run seeds the ini file with a TMainForm section whose NormPos is the row's value,
        // so the window starts from that stored placement.
        MainFormHarness h("[TMainForm]\nShowCmd=1\nFlags=0\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\nNormPos=" + normPos + "\n");
        TMainForm &w = h.Show();
        // The available geometry leaves out areas the platform reserves, so it can be smaller than
        // the 960x540 screen.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The frame too: all of the window is on the screen.
        QVERIFY2(available.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(w.x())
                                .arg(w.y())
                                .arg(w.width())
                                .arg(w.height())
                                .arg(available.x())
                                .arg(available.y())
                                .arg(available.width())
                                .arg(available.height())));
    }

    // The geometry 40,30 800x480 must be stored as its edges 40, 30, 40 + 800 = 840 and 30 + 480 =
    // 510. These are logical pixels, not the doubled device values. A restart must then give back
    // the same rectangle.
    void placementRoundTripsInLogicalPixels()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        w.setGeometry(QRect(40, 30, 800, 480));
        QVERIFY(h.Close());
        // The ini file is read only after Close, because the placement is written when the window
        // closes.
        IniStorage storage(h.iniPath);
        QVERIFY(storage.load());
        QCOMPARE(storage.readString(QStringLiteral("TMainForm\\NormPos")), QStringLiteral("40,30,840,510"));
        TMainForm &again = h.Restart();
        QCOMPARE(again.geometry(), QRect(40, 30, 800, 480));
    }
};

int main(int argc, char **argv)
{
    TestEnv::Prepare();
    // One 1920x1080 screen at twice the size: 960x540 logical pixels.
    QTemporaryDir config;
    const QString screens = config.path() + QStringLiteral("/screens.json");
    TestEnv::WriteFile(screens, R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                  "logicalDpi": 96, "dpr": 1}]})");
    // Both variables must be set before QApplication is constructed, since the platform plugin and
    // the scale factor are read then. That is why this test has its own main.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_hidpi.moc"
