// Everyday paths of a transcriber: the text dialogs start where the work is (the
// image's folder, else the documents folder), and "Fit width" / "Fit page" keep the
// picture fitted to the pane through resizes, new images and a restart.
#include "mainformharness.h"

#include "common/filedialogs.h"
#include "editor/richedit.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"
#include "imageview/viewgeometry.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>

namespace {
QString MakeImage(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Returns an empty string on success and the path on failure, so QCOMPARE against QString()
    // names the file that could not be written.
    return image.save(path) ? QString() : QStringLiteral("cannot write ") + path;
}

// The folder each text dialog starts in, by the command that opens it.
QString DialogStartFolder(TMainForm &w, const char *command)
{
    // The placeholder is returned if the command asks no file dialog. The answerer records the
    // offered start folder and answers with a default result. cleanPath makes the result
    // comparable with the cleaned expected paths.
    QString folder = QStringLiteral("<no dialog>");
    SetFileDialogAnswerer([&](const FileDialogOptions &o) {
        folder = o.directory;
        return FileDialogResult();
    });
    w.Action(QString::fromLatin1(command))->trigger();
    SetFileDialogAnswerer({});
    return QDir::cleanPath(folder);
}

int FitOf(TMainForm &w, bool page)
{
    // Computes the expected fit zoom with the same function and the live viewport and bitmap
    // sizes, so the checks do not depend on window size.
    return TViewGeometry::FitZoom(w.ImgView()->GetViewportRect().size(), w.ImgView()->Geometry().BitmapSize(), page);
}
}

class TestEverydayPaths : public QObject {
    Q_OBJECT
private slots:
    // Width fit for 800 over 1600 is 50. A page fit is the smaller of 800/1600 (50) and 400/2400
    // (about 16.7), raised to the lower limit 20. 799/1600 gives 49.9, rounded down to 49. For the
    // page fit of 300x200 in 900x900, the smaller of 300 and 450 is 300. 500 times is cut to 1000,
    // 1% is raised to 20, and an empty bitmap gives 0.
    void fitZoom_data()
    {
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<bool>("page");
        QTest::addColumn<int>("zoom");
        QTest::newRow("wide pane, tall page, width") << QSize(800, 400) << QSize(1600, 2400) << false << 50;
        QTest::newRow("wide pane, tall page, page") << QSize(800, 400) << QSize(1600, 2400) << true << 20;
        QTest::newRow("rounded down") << QSize(799, 600) << QSize(1600, 1000) << false << 49;
        QTest::newRow("small image grows") << QSize(900, 900) << QSize(300, 200) << true << 300;
        QTest::newRow("never past the range") << QSize(5000, 5000) << QSize(10, 10) << false << 1000;
        QTest::newRow("never below it") << QSize(100, 100) << QSize(10000, 10000) << false << 20;
        QTest::newRow("no picture") << QSize(800, 600) << QSize() << false << 0;
    }
    void fitZoom()
    {
        QFETCH(QSize, viewport);
        QFETCH(QSize, bitmap);
        QFETCH(bool, page);
        QFETCH(int, zoom);
        QCOMPARE(TViewGeometry::FitZoom(viewport, bitmap, page), zoom);
    }

    void textDialogsStartWhereTheWorkIs()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // With the documents folder gone, the open dialog must fall back to the home folder.
        QDir(documents).removeRecursively();
        // No text, no image, no documents folder: the home folder, never the working folder.
        QCOMPARE(DialogStartFolder(w, "FileOpenActn"), QDir::cleanPath(QDir::homePath()));
        QVERIFY(QDir().mkpath(documents));
        QCOMPARE(DialogStartFolder(w, "FileOpenActn"), QDir::cleanPath(documents));
        QCOMPARE(DialogStartFolder(w, "ImportFileActn"), QDir::cleanPath(documents));
        // An image open: its folder, for opening and for saving a new text.
        const QString images = TestEnv::FreshFolder(QStringLiteral("scans"));
        QCOMPARE(MakeImage(images + "/p1.png", QSize(200, 300)), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(images + "/p1.png"));
        QCOMPARE(DialogStartFolder(w, "FileOpenActn"), QDir::cleanPath(images));
        // Typing gives an unsaved text, so Save As is offered in the image's folder.
        QTest::keyClicks(w.Editor(), QStringLiteral("x"));
        QCOMPARE(DialogStartFolder(w, "FileSaveAsActn"), QDir::cleanPath(images));
        // A text of its own: the text's folder.
        const QString texts = TestEnv::FreshFolder(QStringLiteral("texts"));
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            FileDialogResult r;
            r.accepted = true;
            r.fileName = texts + "/t.rtf";
            return r;
        });
        w.Action("FileSaveAsActn")->trigger();
        SetFileDialogAnswerer({});
        QCOMPARE(DialogStartFolder(w, "FileOpenActn"), QDir::cleanPath(texts));
    }

    void fitWidthFollowsThePaneAndIsRemembered()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("fit"));
        // Two images, so that "NextPictActn" has a second picture to move to.
        QCOMPARE(MakeImage(dir + "/a.png", QSize(2000, 3000)), QString());
        QCOMPARE(MakeImage(dir + "/b.png", QSize(1000, 1400)), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/a.png"));
        QComboBox *box = w.ViewCommands().ZoomCombo();

        // From the Image menu.
        w.Action("actFitWidth")->trigger();
        QCOMPARE(w.ImgView()->Zoom(), FitOf(w, false));
        QVERIFY(w.Action("actFitWidth")->isChecked());
        QCOMPARE(box->currentText(), QStringLiteral("Fit width"));
        QVERIFY(w.Editor()->hasFocus());
        // The pane grows: the picture with it.
        const int before = w.ImgView()->Zoom();
        w.resize(w.width() + 200, w.height());
        // The resize is handled through events, so the zoom is polled until it changes and then
        // checked against the new fit.
        QTRY_VERIFY(w.ImgView()->Zoom() != before);
        QCOMPARE(w.ImgView()->Zoom(), FitOf(w, false));
        // The next image is fitted too.
        w.Action("NextPictActn")->trigger();
        // The stored last picture file is waited on as the sign that b.png is loaded.
        QTRY_COMPARE(w.Settings().LastPictFile(), dir + "/b.png");
        QCOMPARE(w.ImgView()->Zoom(), FitOf(w, false));
        // Remembered over a restart.
        QVERIFY(h.Close());
        TMainForm &again = h.Restart();
        QTRY_COMPARE(again.ImgView()->Geometry().BitmapSize(), QSize(1000, 1400));
        QCOMPARE(again.ImgView()->Zoom(), FitOf(again, false));
        QVERIFY(again.Action("actFitWidth")->isChecked());

        // "Fit page" chosen in the box.
        QComboBox *zoom = again.ViewCommands().ZoomCombo();
        const int pageIndex = zoom->findText(QStringLiteral("Fit page"));
        QVERIFY(pageIndex >= 0);
        zoom->setCurrentIndex(pageIndex);
        // Setting the index does not emit activated, so the test emits it as a user's choice.
        emit zoom->activated(pageIndex);
        QCOMPARE(again.ImgView()->Zoom(), FitOf(again, true));
        QVERIFY(again.Action("actFitPage")->isChecked());
        QVERIFY(!again.Action("actFitWidth")->isChecked());
        // A number typed ends the fit.
        zoom->setFocus();
        zoom->lineEdit()->selectAll();
        QTest::keyClicks(zoom->lineEdit(), QStringLiteral("150"));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
        QCOMPARE(again.ImgView()->Zoom(), 150);
        QVERIFY(!again.Action("actFitPage")->isChecked());
        again.resize(again.width() - 100, again.height());
        // The short wait lets any resize handling run. A typed zoom must stay at 150, and ZoomFit
        // is stored as 0.
        QTest::qWait(50);
        QCOMPARE(again.ImgView()->Zoom(), 150);
        QCOMPARE(again.Settings().ZoomFit(), 0);
    }
};

QUILLORA_TEST_MAIN(TestEverydayPaths)
#include "tst_everydaypaths.moc"
