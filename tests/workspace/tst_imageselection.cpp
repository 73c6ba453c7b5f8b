// Image selections in the real main window: dragging in select mode (normalised, kept
// inside the bitmap, in zoomed and turned views), the handles, Copy with and without a
// selection, inserting the selection and the whole image into the editor, the separate
// windows, and the rule that enables "Insert image into editor".
#include "mainformharness.h"

#include "editor/richedit.h"
#include "imageview/imageselection.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"
#include "imageview/selectioncommands.h"
#include "workspace/imagepanecommands.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {
// Every pixel's channels depend on its position, so a shift, turn or crop shows in the pixels. For
// example (10, 20) has red 70, green 60 and blue 150.
QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        // ARGB32 stores one 32-bit QRgb per pixel, so a scan line can be written as an array; qRgb
        // sets alpha to 255.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7) & 255, (y * 3) & 255, ((x + y) * 5) & 255);
    }
    return image;
}

// The control point of a bitmap point.
QPoint controlOf(TVylImgView *view, QPointF bitmap)
{
    // A bitmap point maps to a control point as Offset + point * Scale; toPoint rounds to whole
    // pixels.
    const TLayerPaintContext c = view->PaintContext();
    return (c.Offset + bitmap * c.Scale).toPoint();
}

// The midway move means the view sees motion while the button is down, not only a press and a
// release.
void drag(QWidget *view, QPoint from, QPoint to)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// The pictures of the editor's text, in order.
QList<QTextImageFormat> editorPictures(TVylRichEdit *editor)
{
    QList<QTextImageFormat> out;
    for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out.append(it.fragment().charFormat().toImageFormat());
    return out;
}

// The picture is stored as a document resource under the format's name. A resource that is not a
// QImage gives a null image.
QImage pictureOf(TVylRichEdit *editor, const QTextImageFormat &format)
{
    return editor->document()->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
}
} // namespace

class TestImageSelection : public QObject {
    Q_OBJECT
private:
    // qFatal rather than QVERIFY because QVERIFY returns from the function, which this
    // reference-returning helper cannot do.
    TMainForm &openPicture(MainFormHarness &h, int w = 400, int height = 300)
    {
        TMainForm &window = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("pictures"));
        m_picture = dir + "/page.png";
        if (!patternImage(w, height).save(m_picture, "PNG"))
            qFatal("cannot write the test picture");
        if (!window.ImageCommands().OpenImageByPath(m_picture))
            qFatal("the test picture did not open");
        return window;
    }
    // A failed QCOMPARE here only returns from the helper; the test is still marked failed, but
    // the calling test goes on.
    void selectMode(TMainForm &w)
    {
        w.Action(QStringLiteral("actSelectMode"))->trigger();
        QCOMPARE(w.ViewCommands().ImageMouseMode(), TImageMouseMode::Select);
    }
    // Path of the picture written by openPicture; each test rewrites it in its own fresh folder.
    QString m_picture;

private slots:
    void dragGivesTheRectangle_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("expected");
        // Dragged from bottom-right to top-left, the rectangle is normalised to its top-left
        // corner at (100, 50) with size 200x200.
        QTest::newRow("drawn backwards") << QPoint(300, 250) << QPoint(100, 50) << QRect(100, 50, 200, 200);
        // The 400-pixel-wide bitmap cuts x = 520 back to 400, so the width is 400 - 300 = 100.
        QTest::newRow("past the right edge") << QPoint(300, 100) << QPoint(520, 200) << QRect(300, 100, 100, 100);
        // Negative ends are cut to (0, 0), leaving 50x40 up to the start point.
        QTest::newRow("past the top left corner") << QPoint(50, 40) << QPoint(-30, -20) << QRect(0, 0, 50, 40);
    }
    void dragGivesTheRectangle()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        selectMode(w);
        TVylImgView *view = w.ImgView();
        drag(view, controlOf(view, from), controlOf(view, to));
        TImageSelection &sel = w.SelectionCommands().Selection();
        QVERIFY(sel.HasSelection());
        QCOMPARE(sel.SelectionRect().toRect(), expected);
        QImage copied;
        QVERIFY(sel.GetSelectionBitmap(copied));
        // The selection's pixels are exactly the bitmap crop, whatever format the copy comes in.
        QCOMPARE(copied.convertToFormat(QImage::Format_ARGB32), view->Bitmap().copy(expected));
        // The rubber band is drawn over the picture, in front of every other layer.
        QCOMPARE(view->Layers().IndexOf(sel.BandLayer()), view->Layers().Count() - 1);
    }

    void selectionFollowsZoomAndRotation()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        // Turned a quarter: the selected pixels are those of the turned bitmap.
        w.Action(QStringLiteral("RotateRightActn"))->trigger();
        QCOMPARE(view->Bitmap().size(), QSize(300, 400));
        // At zoom 200 a 100-pixel drag on screen covers 50 bitmap pixels, giving the 50x50
        // selection below.
        view->SetZoom(200);
        view->ScrollTo(0, 0);
        selectMode(w);
        const QPoint start = controlOf(view, QPointF(20, 30));
        drag(view, start, start + QPoint(100, 100));
        TImageSelection &sel = w.SelectionCommands().Selection();
        QCOMPARE(sel.SelectionRect().toRect(), QRect(20, 30, 50, 50));
        QImage copied;
        QVERIFY(sel.GetSelectionBitmap(copied));
        QCOMPARE(copied.size(), QSize(50, 50));
        // The reference turned with QTransform; the selection's first pixel is the turned image's
        // pixel at the selection's corner (20, 30).
        const QImage turned = patternImage(400, 300).transformed(QTransform().rotate(90));
        QCOMPARE(copied.pixel(0, 0), turned.pixel(20, 30));

        // The band moves and zooms with the picture.
        const QRectF before = sel.BandLayer()->ControlLocation(view->PaintContext());
        view->ScrollBy(0, 40);
        const QRectF after = sel.BandLayer()->ControlLocation(view->PaintContext());
        // After scrolling by 40, the band's top is 40 control pixels higher, in step with the
        // picture.
        QCOMPARE(after.top(), before.top() - 40);
        view->SetZoom(100);
        // At zoom 100 the 50-pixel selection is 50 control pixels wide.
        QCOMPARE(sel.BandLayer()->ControlLocation(view->PaintContext()).width(), 50.0);
    }

    void handlesMoveAndResizeInsideTheBitmap()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        selectMode(w);
        drag(view, controlOf(view, QPoint(100, 100)), controlOf(view, QPoint(200, 150)));
        TImageSelection &sel = w.SelectionCommands().Selection();
        QCOMPARE(sel.SelectionRect().toRect(), QRect(100, 100, 100, 50));
        // The body moves it, kept whole inside the bitmap.
        drag(view, controlOf(view, QPoint(150, 125)), controlOf(view, QPoint(450, 145)));
        QCOMPARE(sel.SelectionRect().toRect(), QRect(300, 120, 100, 50));
        // The bottom-left corner resizes it, cut at the bitmap's edge.
        drag(view, controlOf(view, QPoint(300, 170)), controlOf(view, QPoint(250, 400)));
        QCOMPARE(sel.SelectionRect().toRect(), QRect(250, 120, 150, 180));
    }

    void aClickSelectsNothingAndCopyBeeps()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        selectMode(w);
        QSignalSpy beeps(&w.SelectionCommands(), &TImageSelectionCommands::Beeped);
        const QPoint at = controlOf(view, QPoint(100, 100));
        // A press and release without a drag leaves no selection.
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QVERIFY(!w.SelectionCommands().Selection().HasSelection());
        // The view keeps the focus in select mode; Copy is the image's and disabled.
        QVERIFY(view->hasFocus());
        QAction *copy = w.Action(QStringLiteral("actEditCopy"));
        // Waits because the action's enabled state may be updated after the click is handled.
        QTRY_VERIFY(!copy->isEnabled());
        QVERIFY(!w.Action(QStringLiteral("actPasteImgSelection"))->isEnabled());
        // A known clipboard text, to show that the refused Ctrl+C leaves the clipboard untouched.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        // With a selection Ctrl+C copies its pixels.
        drag(view, at, at + QPoint(40, 30));
        QTRY_VERIFY(copy->isEnabled());
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(40, 30));
        QCOMPARE(copied.pixel(5, 5), view->Bitmap().pixel(105, 105));
        // Still the one earlier beep: a copy with a selection does not beep.
        QCOMPARE(beeps.count(), 1);

        // Back in move mode the selection is gone and Copy is the editor's again.
        w.Action(QStringLiteral("actMoveMode"))->trigger();
        // Switching to move mode removes both the selection and its band layer.
        QVERIFY(!w.SelectionCommands().Selection().HasSelection());
        QVERIFY(!w.SelectionCommands().Selection().BandLayer());
    }

    void insertSelectionKeepsTheBitmapPixels()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        // Draw-time adjustments are not part of the inserted pixels; inversion is.
        w.Action(QStringLiteral("GrayscalePictActn"))->trigger();
        view->SetBrightness(140);
        w.Action(QStringLiteral("InvertPictActn"))->trigger();
        selectMode(w);
        // From (10, 20) to (70, 60): a 60x40 selection.
        drag(view, controlOf(view, QPoint(10, 20)), controlOf(view, QPoint(70, 60)));
        w.Action(QStringLiteral("actPasteImgSelection"))->trigger();
        const QList<QTextImageFormat> pictures = editorPictures(w.Editor());
        QCOMPARE(pictures.size(), 1);
        const QImage inserted = pictureOf(w.Editor(), pictures[0]);
        QCOMPARE(inserted.size(), QSize(60, 40));
        QImage expected = patternImage(400, 300).copy(10, 20, 60, 40);
        expected.invertPixels();
        QCOMPARE(inserted.pixel(3, 4), expected.pixel(3, 4));
        // Shown at its pixel size.
        QCOMPARE(qRound(pictures[0].width()), 60);
        QVERIFY(w.Editor()->hasFocus());
    }

    void insertImageIsEnabledOnceTheMenuOpensInMoveMode()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 3000, 2000);
        QAction *insert = w.Action(QStringLiteral("actCopyImage2Editor"));
        // Disabled before the image menu has been opened.
        QVERIFY(!insert->isEnabled());
        QMenu *pm = w.ViewCommands().pmImage();
        // The menu begins with the selection entries, in their order.
        const QList<QAction *> head = pm->actions().mid(0, 5);
        QCOMPARE(head[0]->objectName(), QStringLiteral("actEditCopy"));
        QCOMPARE(head[1], insert);
        QCOMPARE(head[2]->objectName(), QStringLiteral("actPasteImgSelection"));
        QCOMPARE(head[3]->objectName(), QStringLiteral("actCopySelectionToWindow"));
        QVERIFY(head[4]->isSeparator());

        // Opened in select mode: still disabled.
        selectMode(w);
        // Emitting aboutToShow runs the menu's enabling code without opening the menu.
        emit pm->aboutToShow();
        QVERIFY(!insert->isEnabled());
        w.Action(QStringLiteral("actMoveMode"))->trigger();
        emit pm->aboutToShow();
        QVERIFY(insert->isEnabled());
        selectMode(w);
        // Once enabled in move mode, it stays enabled after switching back to select mode.
        QVERIFY(insert->isEnabled());

        // The whole image goes in with its pixels, shown no wider than the editor.
        insert->trigger();
        const QList<QTextImageFormat> pictures = editorPictures(w.Editor());
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictureOf(w.Editor(), pictures[0]).size(), QSize(3000, 2000));
        // The 3000-pixel picture keeps all its pixels but is shown narrower than the editor's
        // viewport, with the height scaled in the same 2000:3000 ratio.
        QVERIFY(pictures[0].width() < w.Editor()->viewport()->width());
        QVERIFY(qAbs(pictures[0].height() / pictures[0].width() - 2000.0 / 3000.0) < 0.01);
        QVERIFY(w.Editor()->hasFocus());
    }

    void separateWindowsShowTheSelection()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        QAction *toWindow = w.Action(QStringLiteral("actCopySelectionToWindow"));
        QVERIFY(!toWindow->isEnabled());
        selectMode(w);
        // From (30, 40) to (130, 120): 100x80, the size each window gets below.
        drag(view, controlOf(view, QPoint(30, 40)), controlOf(view, QPoint(130, 120)));
        QVERIFY(toWindow->isEnabled());
        // Triggered twice: each trigger opens a window of its own.
        toWindow->trigger();
        toWindow->trigger();
        const QList<QWidget *> windows = w.SelectionCommands().SelectionWindows();
        QCOMPARE(windows.size(), 2);
        QVERIFY(windows[0] != windows[1]);
        for (QWidget *win : windows) {
            QVERIFY(win->isVisible());
            QVERIFY(win->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(win->size(), QSize(100, 80));
            const QLabel *label = win->findChild<QLabel *>(QStringLiteral("SelectionPicture"));
            QVERIFY(label);
            QCOMPARE(label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                     view->Bitmap().copy(30, 40, 100, 80));
        }
        // The keyboard is back in the editor: typing goes on.
        QTRY_VERIFY(w.Editor()->hasFocus());
        const QString before = w.Editor()->toPlainText();
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        QCOMPARE(w.Editor()->toPlainText(), before + "typed");
        // Closing one hides it; the other stays.
        QPointer<QWidget> first = windows[0];
        first->close();
        QTRY_VERIFY(!first || !first->isVisible());
        QVERIFY(windows[1]->isVisible());
        // A small window that has the keyboard closes on Escape, and the editor has it again.
        QPointer<QWidget> second = windows[1];
        second->activateWindow();
        // Both calls, then a wait until the window is really active, so that the Escape below
        // reaches the small window and not the main one.
        QApplication::setActiveWindow(second);
        QTRY_VERIFY(QApplication::activeWindow() == second.data());
        QTest::keyClick(second.data(), Qt::Key_Escape);
        QTRY_VERIFY(!second || !second->isVisible());
        // Once the small window closes, the keyboard returns to the editor, so the typing
        // continues the same text.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "!");
        QCOMPARE(w.Editor()->toPlainText(), before + "typed!");
    }
};

// Runs the test class; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QUILLORA_TEST_MAIN(TestImageSelection)
#include "tst_imageselection.moc"
