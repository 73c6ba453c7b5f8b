// The image list and stepping through a folder, driven in the real main window:
// the list's order, the pages of a multi-page file, a file the folder search does
// not cover, the ends of the list and the save question before the next image.
#include "mainformharness.h"

#include "editor/richedit.h"
#include "workspace/imagepanecommands.h"
#include "imageview/imgview.h"
#include "imageview/pixelops.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {
// Returns an empty string on success and a message naming the path on failure, so QCOMPARE against
// QString() prints the reason when a test file cannot be written; the image is 40x30 in the given
// colour.
QString makeImage(const QString &path, const char *format, QColor colour = Qt::gray)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, format))
        return QStringLiteral("cannot write ") + path;
    return QString();
}

// Collects the combo's entry texts in list order, for comparing the whole list at once.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Sends the key to whichever widget has the focus, or to the window when none has it, so shortcuts
// go the way a user's key press would.
void pressKey(TMainForm &w, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, key);
}
} // namespace

class TestImageNavigation : public QObject {
    Q_OBJECT
private slots:
    // A large JPEG chosen from the list far from the current one is shown at once from the
    // part in view, the keys typed next reach the text, and the whole picture follows.
    void listChoiceOfALargeJpegShowsAtOnceAndKeysReachTheText()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("large"));
        // Five 2600x2000 pages whose blue channel is 170 - i*10, from 160 on page 1 down to 120 on
        // page 5, each with a dark line on every 40th row starting at row 0.
        for (int i = 1; i <= 5; ++i) {
            QImage page(2600, 2000, QImage::Format_RGB32);
            page.fill(QColor(200, 190, 170 - i * 10));
            for (int y = 0; y < page.height(); y += 40)
                for (int x = 0; x < page.width(); ++x)
                    page.setPixel(x, y, qRgb(30, 30, 30));
            QVERIFY(page.save(dir + QStringLiteral("/page%1.jpg").arg(i), "JPEG", 90));
        }
        ImagePaneCommands &images = w.ImageCommands();
        TVylImgView &view = *w.ImgView();
        // Waiting for the first picture and for the background decoder to go idle means the later
        // choice starts with nothing still loading.
        QVERIFY(images.OpenImageByPath(dir + "/page1.jpg"));
        view.FinishPendingPicture();
        QVERIFY(images.Prefetcher().WaitUntilIdle(20000));

        QComboBox *combo = images.PictFileCombo();
        // Acts as a user's pick of the fifth entry; the names sort page1 to page5, so index 4 is
        // page5.jpg.
        emit combo->activated(4);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/page5.jpg");
        // Shown from its first frame: the size is known, the pixels are on their way.
        QVERIFY(view.PicturePending());
        QCOMPARE(view.PictureSize(), QSize(2600, 2000));
        QVERIFY(combo->toolTip().contains(QStringLiteral("width x height: 2600x2000")));
        const QImage frame = view.RenderViewport();
        // The new page's paper (the first page's is bluer).
        const int blue = qBlue(frame.pixel(frame.width() / 2, 20));
        // Page 5's paper has blue 120; the tolerance of 8 allows for JPEG loss, while page 1's 160
        // lies well outside it.
        QVERIFY2(qAbs(blue - 120) <= 8, qPrintable(QString::number(blue)));

        // Choosing from the list hands the keyboard back to the editor; the typing below relies on
        // that.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Editor()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("line 1"));
        QVERIFY(w.Editor()->toPlainText().contains(QStringLiteral("line 1")));

        // The spy is created only after the typing, so the picture may already be complete. wait()
        // then times out, and the check instead accepts a view that is no longer pending.
        QSignalSpy completed(&view, &TVylImgView::PictureCompleted);
        QVERIFY(completed.wait(20000) || !view.PicturePending());
        QVERIFY(!view.PicturePending());
        QCOMPARE(view.Bitmap().size(), QSize(2600, 2000));
    }

    void holdingF6ShowsTheLatestImageOnly_data()
    {
        // Each row starts at scan0, and one first press plus the given number of repeats is made.
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("expected");
        // 1 press + 10 repeats = 11 steps from scan0, ending at scan11.
        QTest::newRow("held over ten images") << 10 << 11;
        // 61 steps run past the end of the 30 files, so the list stops at its last entry, scan29.
        QTest::newRow("held past the last image") << 60 << 29;
    }
    void holdingF6ShowsTheLatestImageOnly()
    {
        QFETCH(int, repeats);
        QFETCH(int, expected);
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("held"));
        // Thirty files whose red channel is i*8, at most 232. Reaching scan11 and ending on scan29
        // assumes the list orders the numbered names by value, with scan2 before scan10.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(makeImage(dir + QStringLiteral("/scan%1.png").arg(i), "PNG", QColor(i * 8, 0, 0)), QString());
        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/scan0.png"));
        QTRY_VERIFY(w.Editor()->hasFocus());
        // Made after the first image is open, so it counts only the loads that the F6 presses
        // cause.
        QSignalSpy loaded(w.ImgView(), &TVylImgView::ImageLoaded);
        // The press, its repeats as they queue up while an image loads, then the release,
        // all waiting before the window gets to them.
        QWidget *editor = w.Editor();
        // Posted events wait in the queue, so the press, every repeat and the release are all
        // pending before the window handles any of them.
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier));
        for (int i = 0; i < repeats; ++i) {
            // The last argument marks these as auto-repeat events. Each repeat is sent as a
            // release and press pair, like a held key.
            QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier,
                                                              QString(), true));
            QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier,
                                                              QString(), true));
        }
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier));
        // Waits until the last image is reached. The 50 ms pause and the second check then show
        // that no queued step moves it further.
        QTRY_COMPARE(w.Settings().LastPictFile(), dir + QStringLiteral("/scan%1.png").arg(expected));
        QTest::qWait(50);
        QCOMPARE(w.Settings().LastPictFile(), dir + QStringLiteral("/scan%1.png").arg(expected));
        // The first press, then the latest image: nothing in between is shown.
        QVERIFY2(loaded.count() <= 2, qPrintable(QString::number(loaded.count())));
        QCOMPARE(images.PictFileCombo()->currentText(), QStringLiteral("scan%1.png").arg(expected));
        // A new press after the release steps by one again.
        if (expected < 29) {
            pressKey(w, Qt::Key_F6);
            QCOMPARE(w.Settings().LastPictFile(), dir + QStringLiteral("/scan%1.png").arg(expected + 1));
        }
        // After all the stepping, the keys still go to the editor.
        QTest::keyClicks(QApplication::focusWidget(), "ok");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("ok"));
    }

    void folderIsListedWithoutRegardToCase()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("order"));
        // name[2] is the first letter of the extension: 'j' in "a.jpg" picks JPEG, and "c.png" and
        // "B.png" are saved as PNG.
        for (const char *name : {"c.png", "B.png", "a.jpg"})
            QCOMPARE(makeImage(dir + "/" + name, name[2] == 'j' ? "JPEG" : "PNG"), QString());
        // c is a TIFF by name only: the list goes by name, nothing reads it here.
        QVERIFY(QFile::rename(dir + "/c.png", dir + "/c.tif"));

        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/a.jpg"));
        QComboBox *combo = images.PictFileCombo();
        // Ordered without regard to case. A plain character order would put "B.png" first, because
        // upper-case letters sort before lower-case ones.
        QCOMPARE(comboItems(combo), (QStringList{"a.jpg", "B.png", "c.tif"}));
        QCOMPARE(combo->currentIndex(), 0);
        // At the first entry only Next is enabled.
        QVERIFY(!images.PrevPictActn()->isEnabled());
        QVERIFY(images.NextPictActn()->isEnabled());
        QCOMPARE(w.Settings().LastPictFile(), dir + "/a.jpg");
        // The tooltip ends with the position and the share of the list: 1 of 3 rounds to 33%.
        QVERIFY(combo->toolTip().endsWith(QStringLiteral("Image 1 of 3 (33%)")));
        QVERIFY(combo->toolTip().contains(QStringLiteral("width x height: 40x30")));
    }

    void pagesOfAMultiPageFileAreSteppedThrough()
    {
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        // The multi-page file needs the external convert tool, so the test is skipped without it.
        if (convert.isEmpty())
            QSKIP("ImageMagick convert is not installed: no three-page TIFF can be made");
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("pages"));
        QCOMPARE(makeImage(dir + "/w.jpg", "JPEG"), QString());
        QCOMPARE(makeImage(dir + "/y.jpg", "JPEG"), QString());
        QProcess p;
        // Three solid 40x30 frames written as one three-page TIFF between w.jpg and y.jpg.
        p.start(convert, {"-size", "40x30", "xc:red", "xc:green", "xc:blue", dir + "/x.tif"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        ImagePaneCommands &images = w.ImageCommands();
        QSignalSpy beeps(&images, &ImagePaneCommands::Beeped);
        // Opens the TIFF at page 2. Pages count from 1, as the "[p. 001]" labels show.
        QVERIFY(images.OpenImageFile(dir + "/x.tif", 2));
        QComboBox *combo = images.PictFileCombo();
        // While a multi-page file is shown, it is split into one entry per page in its place in
        // the list.
        QCOMPARE(comboItems(combo),
                 (QStringList{"w.jpg", "x.tif [p. 001]", "x.tif [p. 002]", "x.tif [p. 003]", "y.jpg"}));
        // A page entry's path carries the page label, while LastPictFile below keeps the bare file
        // path.
        QCOMPARE(images.Entries().At(2), dir + "/x.tif [p. 002]");
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(w.ImgView()->CurrentPage(), 2);

        // The next step inside the file is the next page, not the next file.
        pressKey(w, Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/x.tif");
        QCOMPARE(w.ImgView()->CurrentPage(), 3);
        QCOMPARE(w.Settings().CurrentImagePage(), 3);
        QCOMPARE(combo->currentIndex(), 3);

        pressKey(w, Qt::Key_F6);
        // From the last page the step leaves the file for y.jpg.
        QCOMPARE(w.Settings().LastPictFile(), dir + "/y.jpg");
        // A single-page image again: the multi-page file is one entry once more.
        QCOMPARE(comboItems(combo), (QStringList{"w.jpg", "x.tif", "y.jpg"}));
        // With x.tif collapsed back to one entry, y.jpg moves from index 4 to index 2.
        QCOMPARE(combo->currentIndex(), 2);
        QVERIFY(!images.NextPictActn()->isEnabled());

        // The last image: the command (disabled there) beeps and changes nothing.
        images.NextPictActnExecute();
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/y.jpg");
        QCOMPARE(combo->currentIndex(), 2);

        // Back to the first image, then F5 beeps there.
        pressKey(w, Qt::Key_F5);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/x.tif");
        QCOMPARE(w.ImgView()->CurrentPage(), 1);
        QCOMPARE(combo->currentIndex(), 1);
        pressKey(w, Qt::Key_F5);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/w.jpg");
        QVERIFY(!images.PrevPictActn()->isEnabled());
        images.PrevPictActnExecute();
        QCOMPARE(beeps.count(), 2);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/w.jpg");
        QCOMPARE(combo->currentIndex(), 0);
        // No message box appeared anywhere in the stepping or at either end.
        QVERIFY(h.messages.isEmpty());
    }

    void fileOutsideTheMasksJoinsAtItsPlace()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("jpe"));
        QCOMPARE(makeImage(dir + "/a.jpg", "JPEG"), QString());
        QCOMPARE(makeImage(dir + "/c.jpg", "JPEG"), QString());
        QCOMPARE(makeImage(dir + "/b.jpe", "JPEG"), QString());
        ImagePaneCommands &images = w.ImageCommands();
        // b.jpe is opened directly and takes its place in name order between a.jpg and c.jpg, so
        // both neighbours can be reached.
        QVERIFY(images.OpenImageByPath(dir + "/b.jpe"));
        QCOMPARE(comboItems(images.PictFileCombo()), (QStringList{"a.jpg", "b.jpe", "c.jpg"}));
        QCOMPARE(images.Entries().At(1), dir + "/b.jpe");
        QCOMPARE(images.PictFileCombo()->currentIndex(), 1);
        QVERIFY(images.PrevPictActn()->isEnabled());
        QVERIFY(images.NextPictActn()->isEnabled());
    }

    void missingFileIsReportedAndNothingChanges()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("missing"));
        QCOMPARE(makeImage(dir + "/a.jpg", "JPEG"), QString());
        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/a.jpg"));
        // The failed open returns false and leaves the current image, the list position and the
        // settings as they were.
        QVERIFY(!images.OpenImageByPath(dir + "/gone.jpg"));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Error loading image"));
        QCOMPARE(h.messages[0].text, QStringLiteral("Cannot load image %1.\nIt doesn't exist or the filename "
                                                    "contains multibyte unicode characters!")
                                         .arg(dir + "/gone.jpg"));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/a.jpg");
        QCOMPARE(images.PictFileCombo()->currentIndex(), 0);
    }

    void nextImageAsksToSaveAndCancelKeepsImageAndText()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("save"));
        QCOMPARE(makeImage(dir + "/p1.jpg", "JPEG"), QString());
        QCOMPARE(makeImage(dir + "/p2.jpg", "JPEG"), QString());
        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/p1.jpg"));
        // This setting is turned on before the typing; the save question expected below is tested
        // with it on.
        w.Settings().SetEachPhotoApart(true);
        w.Editor()->setFocus();
        QTest::keyClicks(w.Editor(), QStringLiteral("unsaved words"));
        QVERIFY(w.Editor()->document()->isModified());
        // Drops any messages from opening, so the count below covers only the F6 press.
        h.messages.clear();
        // Queued reply for the next message box the harness shows: the save question is answered
        // with Cancel.
        h.answers << QMessageBox::Cancel;

        pressKey(w, Qt::Key_F6);
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Save file?"));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/p1.jpg");
        QCOMPARE(images.PictFileCombo()->currentIndex(), 0);
        QVERIFY(w.Editor()->toPlainText().contains(QStringLiteral("unsaved words")));
        QVERIFY(w.Editor()->document()->isModified());
        // Cancel writes nothing: no text file appears next to the image.
        QVERIFY(!QFile::exists(dir + "/p1.rtf"));
    }

    void droppedImageOpensAndListsItsFolder()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("drop"));
        QCOMPARE(makeImage(dir + "/one.png", "PNG"), QString());
        QCOMPARE(makeImage(dir + "/two.png", "PNG"), QString());
        // Dropping one file both opens it and lists its whole folder, with the dropped file
        // current.
        w.DragDropHandlerDrop({dir + "/two.png"});
        QCOMPARE(w.Settings().LastPictFile(), dir + "/two.png");
        QCOMPARE(comboItems(w.ImageCommands().PictFileCombo()), (QStringList{"one.png", "two.png"}));
        QCOMPARE(w.ImageCommands().PictFileCombo()->currentIndex(), 1);
    }

    void rememberedImageOpensAtStartAtItsPage()
    {
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            QSKIP("ImageMagick convert is not installed: no two-page TIFF can be made");
        const QString dir = TestEnv::FreshFolder(QStringLiteral("start"));
        QProcess p;
        // Two solid frames make a two-page TIFF, the only file in the folder.
        p.start(convert, {"-size", "40x30", "xc:red", "xc:green", dir + "/s.tif"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        MainFormHarness h;
        {
            TMainForm &w = h.Show();
            QVERIFY(w.ImageCommands().OpenImageFile(dir + "/s.tif", 2));
            // Closing must succeed so that the last file and page are kept for the restart.
            QVERIFY(h.Close());
        }
        TMainForm &w = h.Restart();
        QCOMPARE(w.Settings().LastPictFile(), dir + "/s.tif");
        QCOMPARE(w.ImgView()->CurrentPage(), 2);
        // Only s.tif is in the folder, so index 1 is its second page's entry: at start the file is
        // split into pages again and its page 2 is current.
        QCOMPARE(w.ImageCommands().PictFileCombo()->currentIndex(), 1);
    }

    void closingTheImageShowsNone()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("close"));
        QCOMPARE(makeImage(dir + "/a.png", "PNG"), QString());
        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/a.png"));
        images.FileCloseImageFileActn()->trigger();
        // After closing, no image is current and the view's bitmap is empty.
        QVERIFY(w.Settings().LastPictFile().isEmpty());
        QVERIFY(w.ImgView()->BitmapEmpty());
        // -1 means no entry is current.
        QCOMPARE(images.PictFileCombo()->currentIndex(), -1);
        QCOMPARE(images.PictFileCombo()->toolTip(), QStringLiteral("(none)"));
        // The folder is still remembered after the image is closed.
        QCOMPARE(images.RememberedFolder(), dir);
    }

    void listWidthFollowsTheWindowAndShowsProgress()
    {
        // The harness starts from this settings text, which turns the list's progress display on.
        MainFormHarness h(QByteArray("[TMainForm]\nShowImageProgress=1\n"));
        TMainForm &w = h.Show();
        TPictFileCombo *list = w.ImageCommands().PictFileCombo();
        QVERIFY(list->ShowProgress());
        QCOMPARE(list->width(), 231);
        // Window width and the list width expected after each resize; processEvents lets the
        // resize handling run before the check.
        for (const auto &[windowWidth, listWidth] : {std::pair{1700, 400}, {1000, 350}, {800, 350}, {1600, 400}}) {
            w.resize(windowWidth, w.height());
            QApplication::processEvents();
            QCOMPARE(list->width(), listWidth);
        }
    }

    void nextImageFromTheBackgroundKeepsRotationAndInversion()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("prefetched"));
        // Not symmetric: a turn or a missing inversion shows in the pixels.
        QImage second(40, 30, QImage::Format_RGB32);
        second.fill(Qt::white);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 25; ++x)
                second.setPixel(x, y, qRgb(200, 30, 10));
        QVERIFY(second.save(dir + "/p2.png", "PNG"));
        QCOMPARE(makeImage(dir + "/p1.png", "PNG"), QString());

        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/p1.png"));
        TVylImgView *view = w.ImgView();
        w.Settings().SetRememberPictSettings(true);
        view->SetRememberImageSettings(true);
        view->SetRotation(TVylRotation::rot90);
        view->SetInverted(true);
        // Waits until the background decoder has page 1 of p2.png ready, so that F6 can be served
        // from it.
        QTRY_VERIFY_WITH_TIMEOUT(images.Prefetcher().IsReady(dir + "/p2.png", 1), 30000);
        // Count before the step; the next image is taken from the background exactly when this
        // rises by one.
        const int handedOut = images.Prefetcher().PagesHandedOut();

        pressKey(w, Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/p2.png");
        // Taken from the background decode, then turned and inverted as a fresh load is.
        QCOMPARE(images.Prefetcher().PagesHandedOut(), handedOut + 1);
        QCOMPARE(view->Rotation(), TVylRotation::rot90);
        QVERIFY(view->Inverted());
        QImage expected;
        // The expected bitmap is the decoded picture in ARGB32, passed through PixelOps::Rotate
        // with 1 and then inverted. This is what a fresh load with these settings shows.
        PixelOps::Invert(expected, PixelOps::Rotate(second.convertToFormat(QImage::Format_ARGB32), 1));
        QCOMPARE(view->Bitmap(), expected);
        // "Original image" gives back the picture as decoded.
        view->ResetToOriginal(false);
        QCOMPARE(view->Bitmap(), second.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(h.messages.isEmpty());
    }
};

// Runs the test class; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QUILLORA_TEST_MAIN(TestImageNavigation)
#include "tst_imagenavigation.moc"
