// The band's commands and settings: "Show highlighter", the context menu's zoom and
// brightness steps (refused values stored unchanged), storing only while shown, and the
// mouse on the band switching the handles.
#include "imageview/highlighterband.h"
#include "imageview/highlightercommands.h"
#include "imageview/imgview.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "testenv.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// Each slot builds its own Fixture, so no view, commands object or settings manager carries over
// from one test to the next.
class TestHighlighterCommands : public QObject
{
    Q_OBJECT

private slots:
    void showAndStore();
    void zoomAndBrightnessSteps();
    void menuOrder();
    void pressOnTheBandShowsHandles();
};

namespace {
// Members are constructed in declaration order, so storage exists before settings is built over
// it. On destruction the window goes first, taking the view and commands (its children) with it
// while settings is still alive.
struct Fixture {
    IniStorage storage;
    TSettingsManager settings{storage, nullptr, nullptr};
    QWidget window;
    TVylImgView *view;
    THighlighterCommands *commands;
    Fixture()
    {
        // Both settings loads run before the commands object is created, so it is built over
        // loaded settings.
        settings.LoadGlobalSettings();
        settings.LoadProjectSettings();
        view = new TVylImgView(&window);
        view->SetScrollBarSize(16);
        // 416 by 316 with 16-pixel bars leaves a 400 by 300 viewport, the same size the band tests
        // use.
        view->resize(416, 316);
        // Parented to the window, so the window deletes it; the raw pointer needs no cleanup.
        commands = new THighlighterCommands(*view, settings, &window);
        window.resize(416, 316);
        window.show();
    }
};
} // namespace

void TestHighlighterCommands::showAndStore()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.settings.SetImageHighlighterStartOffset(40);
    f.settings.SetImageHighlighterOffset(90);
    f.settings.SetImageHighlighterHeight(50);
    QVERIFY(!f.view->RulerVisible());
    // The action is checkable: this trigger shows the band and records it in settings, and the
    // second trigger further down hides it again.
    f.commands->actShowImageRuler()->trigger();
    QVERIFY(f.view->RulerVisible());
    QVERIFY(f.commands->actShowImageRuler()->isChecked());
    QVERIFY(f.settings.ImageHighlighterVisible());
    // Outside the opening of the remembered image the band goes to the start offset.
    QCOMPARE(f.view->RulerOffset(), 40);
    QCOMPARE(f.view->RulerHeight(), 50);
    // Applying the stored settings moves the band from the start offset 40 to the remembered
    // offset 90.
    f.commands->ApplyHighlighterSettings(true);
    QCOMPARE(f.view->RulerOffset(), 90);

    f.view->MoveHighlighterTo(120);
    // While the band is shown, storing copies the view's current offset of 120 into settings. The
    // start-offset command then writes that same 120 into both settings and the view.
    f.commands->StoreHighlighterSettings();
    QCOMPARE(f.settings.ImageHighlighterOffset(), 120);
    f.commands->actSetHighlighterStartOffsetExecute();
    QCOMPARE(f.settings.ImageHighlighterStartOffset(), 120);
    QCOMPARE(f.view->RulerStartOffset(), 120);

    f.commands->actShowImageRuler()->trigger();
    QVERIFY(!f.view->RulerVisible());
    QVERIFY(!f.settings.ImageHighlighterVisible());
    // Hidden: nothing is stored.
    f.view->SetRulerOffset(10);
    f.commands->StoreHighlighterSettings();
    QCOMPARE(f.settings.ImageHighlighterOffset(), 120);
}

void TestHighlighterCommands::zoomAndBrightnessSteps()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // With the default step of 10, zoom in takes 100 to 110, and the new value is written to
    // settings as well.
    QCOMPARE(f.settings.ZoomStep(), 10);
    f.commands->actHighlighterZoomInExecute();
    QCOMPARE(f.view->RulerZoom(), 110);
    QCOMPARE(f.settings.ImageHighlighterZoom(), 110);
    // 495 + 10 = 505 is above the 500 ceiling, so the view refuses it and settings keep 495.
    f.view->SetRulerZoom(495);
    f.commands->actHighlighterZoomInExecute();
    QCOMPARE(f.view->RulerZoom(), 495);
    QCOMPARE(f.settings.ImageHighlighterZoom(), 495);
    f.commands->actResetZoomExecute();
    QCOMPARE(f.settings.ImageHighlighterZoom(), 100);

    // The default brightness of 110 plus one step gives 120.
    f.commands->actHighlighterBrightnessIncExecute();
    QCOMPARE(f.view->RulerBrightness(), 120);
    QCOMPARE(f.settings.ImageHighlighterBrightness(), 120);
    // 55 - 10 = 45 is below the floor of 50, so the step is refused.
    f.view->SetRulerBrightness(55);
    f.commands->actHighlighterBrightnessDecExecute();
    QCOMPARE(f.view->RulerBrightness(), 55);
    QCOMPARE(f.settings.ImageHighlighterBrightness(), 55);
    f.commands->actResetBrightnessExecute();
    QCOMPARE(f.view->RulerBrightness(), 110);
}

void TestHighlighterCommands::menuOrder()
{
    Fixture f;
    QStringList names;
    // Separators are recorded as "-" so the comparison also checks where each group of the menu
    // ends.
    for (QAction *a : f.commands->pmHighlighter()->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(names, QStringList({"actSetHighlighterStartOffset", "-", "actHighlighterZoomIn", "actHighlighterZoomOut",
                                 "actResetZoom", "-", "actHighlighterBrightnessInc", "actHighlighterBrightnessDec",
                                 "actResetBrightness"}));
    QCOMPARE(f.commands->actShowImageRuler()->text(), QStringLiteral("Show highlighter"));
    QCOMPARE(f.commands->Actions().at(2)->property("Category").toString(), QStringLiteral("HighlighterActions"));
}

void TestHighlighterCommands::pressOnTheBandShowsHandles()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    int focusCalls = 0;
    // Counting the calls shows that leaving the band hands the focus to the editor exactly once.
    f.commands->SetFocusEditor([&] { ++focusCalls; });
    f.view->SetRulerHeight(40);
    f.view->SetRulerOffset(100);
    f.view->SetRulerVisible(true);
    QSignalSpy mode(f.commands, &THighlighterCommands::HighlighterModeChanged);

    // The band spans y 100 to 140, so y 120 lies in its body rather than on an edge.
    QTest::mouseMove(f.view, QPoint(200, 120));
    QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(200, 120));
    QVERIFY(f.view->Highlighter().HandlesShown());
    QVERIFY(f.commands->HighlighterMode());
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(200, 120));
    // Leaving the band: handles hidden, mode back, the editor gets the focus.
    QTest::mouseMove(f.view, QPoint(200, 250));
    QVERIFY(!f.view->Highlighter().HandlesShown());
    QVERIFY(!f.commands->HighlighterMode());
    QCOMPARE(focusCalls, 1);
    // Two changes in total: the mode goes on at the press and off when the pointer leaves the
    // band.
    QCOMPARE(mode.count(), 2);

    // Ctrl+wheel over the band zooms the band, not the picture.
    QWheelEvent wheel(QPointF(200, 120), f.view->mapToGlobal(QPointF(200, 120)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // A delta of 120 is one wheel notch. Over the band with Ctrl held, it raises the band's zoom
    // by one step of 10 and leaves the picture's zoom at 100.
    QApplication::sendEvent(f.view, &wheel);
    QCOMPARE(f.view->RulerZoom(), 110);
    QCOMPARE(f.view->Zoom(), 100);
}

QUILLORA_TEST_MAIN(TestHighlighterCommands)
#include "tst_highlightercommands.moc"
