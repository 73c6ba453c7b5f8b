// The extra image window beside the real main window: one window at most, its remembered
// image (also after a restart), a missing file, the open dialog, rotation, stepping
// through the folder, and the keys and wheel over its view.
#include "mainformharness.h"

#include "common/filedialogs.h"
#include "imageview/imgview.h"
#include "imageview/viewerform.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {
QString writePicture(const QString &path, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    return image.save(path) ? path : QString();
}
} // namespace

class TestExtraImageWindow : public QObject {
    Q_OBJECT
private:
    TVylViewerForm *openViewer(TMainForm &w)
    {
        w.Action(QStringLiteral("actViewExtraImageWin"))->trigger();
        TVylViewerForm *viewer = TVylViewerForm::Instance();
        if (viewer)
            QTest::qWaitForWindowExposed(viewer);
        return viewer;
    }

private slots:
    void cleanup()
    {
        SetFileDialogAnswerer({});
        delete TVylViewerForm::Instance();
    }

    void oneWindowThatRemembersItsImage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("index"));
        const QString a = writePicture(dir + "/a.png", 300, 200, qRgb(200, 0, 0));
        QVERIFY(!a.isEmpty());

        TVylViewerForm *viewer = openViewer(w);
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // No owner: a window of its own beside the main window.
        QVERIFY(!viewer->parentWidget());
        QVERIFY(viewer->windowTitle().isEmpty());
        QVERIFY(viewer->ImgView()->BitmapEmpty());
        QCOMPARE(viewer->size(), QSize(TVylViewerForm::DesignWidth, TVylViewerForm::DesignHeight));

        // "Open image..." starts in no folder at first and loads the chosen file.
        FileDialogOptions asked;
        SetFileDialogAnswerer([&](const FileDialogOptions &o) {
            asked = o;
            return FileDialogResult{true, a, 1, false};
        });
        viewer->Action(QStringLiteral("actImgFileOpen"))->trigger();
        QCOMPARE(asked.filterIndex, 1);
        QVERIFY(asked.filter.contains(QStringLiteral("*.bmp")));
        QCOMPARE(viewer->windowTitle(), a);
        QCOMPARE(viewer->ImgView()->Bitmap().size(), QSize(300, 200));
        QCOMPARE(w.Settings().ViewerCurrentImage(), a);

        // The command again shows the same window.
        QCOMPARE(openViewer(w), viewer);

        // Closed and opened again: a new window with the last image.
        QSignalSpy gone(viewer, &QObject::destroyed);
        QVERIFY(viewer->close());
        QTRY_COMPARE(gone.count(), 1);
        QVERIFY(!TVylViewerForm::Instance());
        TVylViewerForm *again = openViewer(w);
        QVERIFY(again);
        QCOMPARE(again->CurrentFile(), a);
        QCOMPARE(again->ImgView()->Bitmap().size(), QSize(300, 200));
        QCOMPARE(again->windowTitle(), a);
        // Each new image starts unturned at zoom 100.
        QCOMPARE(again->ImgView()->Zoom(), 100);

        // The file survives a restart of the program.
        QVERIFY(h.Close());
        QVERIFY(!TVylViewerForm::Instance() || !TVylViewerForm::Instance()->isVisible());
        QTest::qWait(0);
        TMainForm &w2 = h.Restart();
        TVylViewerForm *third = openViewer(w2);
        QVERIFY(third);
        QCOMPARE(third->CurrentFile(), a);
        QVERIFY(!third->ImgView()->BitmapEmpty());
    }

    void aMissingFileKeepsThePicture()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("index"));
        const QString a = writePicture(dir + "/a.png", 120, 80, qRgb(0, 200, 0));
        TVylViewerForm *viewer = openViewer(w);
        QVERIFY(viewer->LoadFile(a));
        h.messages.clear();
        QVERIFY(!viewer->LoadFile(dir + "/gone.png"));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Error loading image"));
        QVERIFY(h.messages[0].text.startsWith(QStringLiteral("Cannot load image ") + dir + "/gone.png.\n"));
        QVERIFY(h.messages[0].text.contains(QStringLiteral("It doesn't exist")));
        QCOMPARE(viewer->CurrentFile(), a);
        QCOMPARE(viewer->ImgView()->Bitmap().size(), QSize(120, 80));
        QCOMPARE(w.Settings().ViewerCurrentImage(), a);
    }

    void rotationStepsAndTheView()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("folder"));
        const QString a = writePicture(dir + "/a.png", 400, 1200, qRgb(10, 10, 10));
        const QString b = writePicture(dir + "/b.png", 500, 1300, qRgb(20, 20, 20));
        const QString c = writePicture(dir + "/c.png", 600, 1400, qRgb(30, 30, 30));
        TVylViewerForm *viewer = openViewer(w);
        QVERIFY(viewer->LoadFile(b));
        TVylImgView *view = viewer->ImgView();
        QSignalSpy beeps(viewer, &TVylViewerForm::Beeped);

        viewer->Action(QStringLiteral("actRotateLeft"))->trigger();
        QCOMPARE(view->Rotation(), TVylRotation::rot270);
        viewer->Action(QStringLiteral("actRotateRight"))->trigger();
        viewer->Action(QStringLiteral("actRotateRight"))->trigger();
        QCOMPARE(view->Rotation(), TVylRotation::rot90);

        // F6 and F5 step through the folder; past either end only a beep.
        viewer->Action(QStringLiteral("actNextImage"))->trigger();
        QCOMPARE(viewer->CurrentFile(), c);
        QCOMPARE(view->Rotation(), TVylRotation::rot0);
        viewer->Action(QStringLiteral("actNextImage"))->trigger();
        QCOMPARE(viewer->CurrentFile(), c);
        QCOMPARE(beeps.count(), 1);
        viewer->Action(QStringLiteral("actPrevImage"))->trigger();
        viewer->Action(QStringLiteral("actPrevImage"))->trigger();
        QCOMPARE(viewer->CurrentFile(), a);
        QCOMPARE(w.Settings().ViewerCurrentImage(), a);

        // Keys over the view scroll it and are consumed.
        view->setFocus();
        const int top = view->VertImagePos();
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY(view->VertImagePos() > top);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->VertImagePos(), 0);

        // Ctrl and the wheel zoom by ZoomStep at the pointer; the plain wheel scrolls.
        const int step = w.Settings().ZoomStep();
        const QPoint at(100, 100);
        QWheelEvent zoom(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &zoom);
        QCOMPARE(view->Zoom(), 100 + step);
        QWheelEvent down(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &down);
        QVERIFY(view->VertImagePos() > 0);

        // Dragging moves the picture with the pointer.
        const int before = view->VertImagePos();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 300));
        QTest::mouseMove(view, QPoint(200, 250));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 250));
        QCOMPARE(view->VertImagePos(), before + 50);
    }
};

QUILLORA_TEST_MAIN(TestExtraImageWindow)
#include "tst_extraimagewindow.moc"
