// The window layout's rules: the fit rule for stored pane sizes, which keys hold
// the sizes of each arrangement and window state, and the window's size limits.
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "workspace/layoutrules.h"

#include <QTest>

using LayoutRules::Arrangement;
using LayoutRules::PaneSizes;

class TestLayoutRules : public QObject {
    Q_OBJECT
private slots:
    // The rows pin the fit rule: a stored size from 30 up to the available length minus 33 is kept
    // as it is, and any other value becomes half the available length, rounded down, plus extra.
    // For example, 568 in 600 leaves only 32 pixels, so it falls back to 300. Extra is added only
    // on that fallback; the "fits" row keeps 200 despite extra 3.
    void fitPaneSize_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("expected");
        QTest::newRow("fits") << 200 << 600 << 3 << 200;
        QTest::newRow("first run: 29 is below the minimum, half plus the splitter") << 29 << 600 << 3 << 303;
        QTest::newRow("minimum itself fits") << 30 << 600 << 0 << 30;
        QTest::newRow("too wide for the panel") << 5000 << 1200 << 0 << 600;
        QTest::newRow("largest that leaves 33 pixels") << 567 << 600 << 0 << 567;
        QTest::newRow("one more leaves too little") << 568 << 600 << 0 << 300;
        QTest::newRow("odd length halves down") << 10 << 601 << 0 << 300;
        QTest::newRow("negative stored") << -5 << 400 << 0 << 200;
    }
    void fitPaneSize()
    {
        QFETCH(int, stored);
        QFETCH(int, available);
        QFETCH(int, extra);
        QFETCH(int, expected);
        QCOMPARE(LayoutRules::FitPaneSize(stored, available, extra), expected);
    }

    void sizesGoToTheKeysOfTheirArrangementAndState_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QStringList>("keys"); // image pane, left, right ("-": not written)
        QTest::newRow("stacked normal") << int(Arrangement::Stacked) << false
                                        << QStringList{"Panel1Height", "LeftPanelWidth", "RightPanelWidth"};
        QTest::newRow("stacked maximised")
            << int(Arrangement::Stacked) << true
            << QStringList{"Panel1HeightMaximized", "LeftPanelWidthMaximized", "RightPanelWidthMaximized"};
        QTest::newRow("side by side normal")
            << int(Arrangement::SideBySide) << false
            << QStringList{"sbsImgPanelWidth", "sbsLeftPanelWidth", "sbsRightPanelWidth"};
        // Maximised side by side writes only the image pane's key; the two margins have no
        // maximised keys.
        QTest::newRow("side by side maximised") << int(Arrangement::SideBySide) << true
                                                << QStringList{"sbsImgPanelWidthMaximized", "-", "-"};
    }
    // Each row writes known sizes through the settings and checks the raw storage under the
    // TMainForm section. It then reads the sizes back through the same rules.
    void sizesGoToTheKeysOfTheirArrangementAndState()
    {
        QFETCH(int, arrangement);
        QFETCH(bool, maximized);
        QFETCH(QStringList, keys);
        IniStorage storage;
        TSettingsManager settings(storage, nullptr, nullptr);
        const auto kind = Arrangement(arrangement);
        LayoutRules::WriteSizes(settings, kind, maximized, PaneSizes{321, 41, 52});
        const int expected[] = {321, 41, 52};
        for (int i = 0; i < 3; ++i) {
            // A "-" column is a key that must not be written, so it is not read.
            if (keys[i] == "-")
                continue;
            QCOMPARE(storage.readInteger("TMainForm\\" + keys[i], -1), expected[i]);
        }
        const PaneSizes back = LayoutRules::ReadSizes(settings, kind, maximized);
        QCOMPARE(back.ImagePane, 321);
        // Only the stacked arrangement returns its margins. Side by side reads both margins as 0,
        // even in the normal state where sbsLeftPanelWidth and sbsRightPanelWidth were written.
        if (kind == Arrangement::Stacked)
            QCOMPARE(back, (PaneSizes{321, 41, 52}));
        else
            QCOMPARE(back.LeftMargin + back.RightMargin, 0);
    }

    // With empty storage the image pane reads 29, one below the fit minimum. The first run
    // therefore ends up at half the panel plus the splitter.
    void firstRunReadsTheDefaults()
    {
        IniStorage storage;
        TSettingsManager settings(storage, nullptr, nullptr);
        QCOMPARE(LayoutRules::ReadSizes(settings, Arrangement::Stacked, false), (PaneSizes{29, 1, 1}));
        // The maximised height falls back on the normal one until it has been stored.
        QCOMPARE(LayoutRules::ReadSizes(settings, Arrangement::Stacked, true), (PaneSizes{29, 1, 1}));
        // Once the normal height is stored as 250, the maximised read returns it.
        settings.SetPanel1Height(250);
        QCOMPARE(LayoutRules::ReadSizes(settings, Arrangement::Stacked, true).ImagePane, 250);
        QCOMPARE(LayoutRules::ReadSizes(settings, Arrangement::SideBySide, false), (PaneSizes{29, 0, 0}));
    }

    // Side by side needs a wider window than stacked; the height limit is the same for both
    // arrangements.
    void minimumWindowWidth()
    {
        QCOMPARE(LayoutRules::MinWindowWidth(Arrangement::SideBySide), 300);
        QCOMPARE(LayoutRules::MinWindowWidth(Arrangement::Stacked), 200);
        QCOMPARE(LayoutRules::MinWindowHeight, 200);
    }
};

// Only rules and settings are exercised, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestLayoutRules)
#include "tst_layoutrules.moc"
