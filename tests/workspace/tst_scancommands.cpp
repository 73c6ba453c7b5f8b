// Scanning in the real main window with SANE's test backend: the scanner's dialog
// driven by its buttons, the page shown at once, the names Scan1 then Scan2, the
// extension following the chosen file type, Cancel of the save keeping the image
// list, batch scanning, and the device and options remembered.
#include "mainformharness.h"
#include "../acquisition/sanetestbackend.h"

#include "acquisition/scandialog.h"
#include "common/filedialogs.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"
#include "workspace/scancommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Draws a 40x30 gray picture and saves it in the format that the path's extension selects. It
// returns an empty string on success and otherwise a message naming the path, so a caller's
// QCOMPARE against QString() shows which file failed.
QString MakeImage(const QString &path)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image.save(path) ? QString() : QStringLiteral("cannot write ") + path;
}

// Presses Scan in the scanner's dialog as soon as the device's options are known.
void PressScanWhenReady(ScanCommands &scans, int pages = 1)
{
    // The connection is single-shot, so it serves only the next scanner dialog, and each
    // GetTwainImage trigger needs its own call. The timer is parented to the dialog, so it ends
    // with it. The counter sits behind a shared_ptr because the non-mutable lambda cannot change a
    // value it captured by copy.
    QObject::connect(
        &scans, &ScanCommands::ScanDialogShown, &scans,
        [pages](TScanDialog *dialog) {
            auto *timer = new QTimer(dialog);
            auto remaining = std::make_shared<int>(pages);
            QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, remaining] {
                // Polls every 20 ms and does nothing until the dialog is on screen and Scan is
                // enabled, that is, until the device's options are known and any earlier scan has
                // finished.
                if (!dialog->isVisible() || !dialog->ScanButton()->isEnabled())
                    return;
                // This is reached only in batch mode, because a single scan stops the timer right
                // after its click. With pages = 3, ticks one to three each scan and tick four
                // finds 0 and presses Close.
                if (*remaining == 0) {
                    timer->stop();
                    dialog->findChild<QPushButton *>("btnClose")->click();
                    return;
                }
                --*remaining;
                // Batch is ticked while pages remain and kept ticked once it is on. With pages =
                // 3, remaining goes 2, 1, 0, and the last click still sees BatchMode() as true, so
                // the timer keeps running until the next tick closes the dialog.
                if (*remaining > 0 || dialog->BatchMode())
                    dialog->findChild<QCheckBox *>("chkBatch")->setChecked(true);
                dialog->ScanButton()->click();
                // With pages = 1 there is one click and no batch, so polling ends here and
                // whatever follows is left to the dialog.
                if (!dialog->BatchMode())
                    timer->stop();
            });
            timer->start(20);
        },
        Qt::SingleShotConnection);
}
} // namespace

class TestScanCommands : public QObject {
    Q_OBJECT
private slots:
    // Points SANE at its test backend once, through a fresh folder, before any test runs.
    void initTestCase() { QVERIFY(SaneTestBackend::Use(TestEnv::FreshFolder(QStringLiteral("sane")))); }
    // Clears the answerer after each test so that no lambda holding a finished test's locals is
    // called again.
    void cleanup() { SetFileDialogAnswerer({}); }

    void twoScansProposeScan1ThenScan2AndJoinTheList()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/a.jpg"));
        ScanCommands &scans = w.Scanning();
        QList<FileDialogOptions> asked;
        // Records every request. It answers "cancelled" unless the scanned 236x295 page is already
        // in the image view, which is how the test checks that the page is shown while its name is
        // asked. Only the first request is accepted, so the second scan plays the Cancel case.
        SetFileDialogAnswerer([&](const FileDialogOptions &o) {
            asked << o;
            // The page is on view while the name is asked.
            if (w.ImgView()->Bitmap().size() != QSize(236, 295))
                return FileDialogResult{};
            FileDialogResult r;
            r.accepted = asked.size() == 1;
            r.fileName = o.directory + "/" + o.fileName;
            // Index 1 is the first filter, the JPEG one checked below.
            r.filterIndex = 1;
            return r;
        });
        PressScanWhenReady(scans);
        w.Action("GetTwainImage")->trigger();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].fileName, QStringLiteral("Scan1"));
        QCOMPARE(asked[0].directory, dir);
        QCOMPARE(asked[0].filterIndex, 1);
        QCOMPARE(asked[0].defaultExtension, QStringLiteral("jpg"));
        QVERIFY(asked[0].confirmOverwrite);
        // Three file types: JPEG first, then BMP, then a third type.
        QCOMPARE(QtNameFilters(asked[0].filter).size(), 3);
        QVERIFY(asked[0].filter.startsWith(QStringLiteral("Jp(e)g files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bmp files")));
        // Every scan from the test backend with the options used here is expected at 236x295.
        QCOMPARE(QImage(dir + "/Scan1.jpg").size(), QSize(236, 295));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/Scan1.jpg");
        QVERIFY(w.ImageCommands().Entries().IndexOf(dir + "/Scan1.jpg") >= 0);
        QCOMPARE(w.ImageCommands().PictFileCombo()->currentText(), QStringLiteral("Scan1.jpg"));

        // The second scan is not saved: Scan2 was proposed, the list and the current image stay.
        const QStringList before = w.ImageCommands().Entries().Entries();
        // The helper is connected again because the earlier connection was single-shot and has
        // already been used.
        PressScanWhenReady(scans);
        w.Action("GetTwainImage")->trigger();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].fileName, QStringLiteral("Scan2"));
        QCOMPARE(w.ImageCommands().Entries().Entries(), before);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/Scan1.jpg");
        QCOMPARE(w.ImgView()->Bitmap().size(), QSize(236, 295));
        QVERIFY(!QFile::exists(dir + "/Scan2.jpg"));
        // QTRY because focus returns to the editor only after the event loop runs.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QCOMPARE(h.messages.size(), 0);
    }

    // Filter indexes follow the dialog's order: 1 JPEG, 2 BMP, 3 PNG. Whatever extension was typed
    // is replaced by the chosen type's extension.
    void theChosenTypeDecidesTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("png typed, jpg chosen") << "page.png" << 1 << "page.jpg";
        QTest::newRow("no extension, bmp chosen") << "page" << 2 << "page.bmp";
        QTest::newRow("jpg typed, png chosen") << "page.jpg" << 3 << "page.png";
    }
    void theChosenTypeDecidesTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            FileDialogResult r;
            r.accepted = true;
            r.fileName = dir + "/" + typed;
            r.filterIndex = filter;
            return r;
        });
        PressScanWhenReady(w.Scanning());
        w.Action("GetTwainImage")->trigger();
        // Only the file with the corrected name exists: nothing is written under the typed
        // extension.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{written});
        const QImage saved(dir + "/" + written);
        QCOMPARE(saved.size(), QSize(236, 295));
        // JPEG is lossy, so the pixels are compared for BMP and PNG only.
        if (filter != 1) {
            // Lossless: the pixels shown are the pixels written.
            QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                     w.ImgView()->Bitmap().convertToFormat(QImage::Format_RGB32));
        }
    }

    void batchSavesPageAfterPageWithoutAsking()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        QCOMPARE(MakeImage(dir + "/Scan2.jpg"), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/a.jpg"));
        int asked = 0;
        // Counts the requests and cancels each one. A batch must not ask at all, so the count has
        // to stay 0.
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            ++asked;
            return FileDialogResult{};
        });
        // Three pages in batch mode: Scan1, then Scan3 and Scan4, because Scan2.jpg is already
        // taken.
        PressScanWhenReady(w.Scanning(), 3);
        w.Action("GetTwainImage")->trigger();
        QCOMPARE(asked, 0);
        // Scan2 exists already: the batch goes on with the next free number.
        QVERIFY(QFile::exists(dir + "/Scan1.jpg"));
        QVERIFY(QFile::exists(dir + "/Scan3.jpg"));
        QVERIFY(QFile::exists(dir + "/Scan4.jpg"));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/Scan4.jpg");
    }

    void batchFromTheFeederScansUntilItIsEmpty()
    {
        // The test backend's feeder holds ten pages.
        MainFormHarness h("[TMainForm]\nScanDevice=test:0\nScanOptions=source=Automatic%20Document%20Feeder\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/a.jpg"));
        QObject::connect(
            &w.Scanning(), &ScanCommands::ScanDialogShown, &w,
            [](TScanDialog *dialog) {
                QTimer::singleShot(0, dialog, [dialog] {
                    // The QTRY macros return from this lambda on failure, which leaves the dialog
                    // open and makes the test fail.
                    QTRY_VERIFY(dialog->OptionsKnown() && dialog->ScanButton()->isEnabled());
                    dialog->findChild<QCheckBox *>("chkBatch")->setChecked(true);
                    dialog->ScanButton()->click();
                    // A long timeout, because ten feeder pages are scanned before the empty-feeder
                    // state appears.
                    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QLabel *>("lblState")->text() ==
                                                 QStringLiteral("The document feeder is empty."),
                                             30000);
                    dialog->findChild<QPushButton *>("btnClose")->click();
                });
            },
            Qt::SingleShotConnection);
        w.Action("GetTwainImage")->trigger();
        // One file per feeder page, numbered Scan1 to Scan10, and the last one is remembered as
        // the latest picture.
        const QStringList scans = QDir(dir).entryList({QStringLiteral("Scan*.jpg")}, QDir::Files);
        QCOMPARE(scans.size(), 10);
        QVERIFY(scans.contains(QStringLiteral("Scan10.jpg")));
        QCOMPARE(w.Settings().LastPictFile(), dir + "/Scan10.jpg");
        QCOMPARE(h.messages.size(), 0);
    }

    void aScannerThatHasGoneOffersTheList()
    {
        // A remembered device that the test backend does not offer.
        MainFormHarness h("[TMainForm]\nScanDevice=test:7\n");
        TMainForm &w = h.Show();
        // No: nothing more happens, and typing goes on.
        w.Action("GetTwainImage")->trigger();
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Acquire image"));
        QVERIFY2(h.messages[0].text.startsWith(QStringLiteral("The scanner test:7 is not available")),
                 qPrintable(h.messages[0].text));
        QVERIFY(h.messages[0].text.contains(QStringLiteral("Choose a scanner from the list")));
        // The user's message must not show the backend's raw error text.
        QVERIFY(!h.messages[0].text.contains(QStringLiteral("Invalid argument")));
        QTRY_VERIFY(w.Editor()->hasFocus());
        // Typing into whatever widget has focus proves the keyboard went back to the editor.
        QTest::keyClicks(QApplication::focusWidget(), "ok");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("ok"));
    }

    void deviceAndOptionsAreRemembered()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QList<QImage> shown;
        SetFileDialogAnswerer([&](const FileDialogOptions &o) {
            // Records the bitmap on view at each save request. The filter index is left at its
            // default.
            shown << w.ImgView()->Bitmap();
            FileDialogResult r;
            r.accepted = true;
            r.fileName = dir + "/" + o.fileName;
            return r;
        });
        QObject::connect(
            &w.Scanning(), &ScanCommands::ScanDialogShown, &w,
            [](TScanDialog *dialog) {
                QTimer::singleShot(0, dialog, [dialog] {
                    QTRY_VERIFY(dialog->OptionsKnown());
                    auto *mode = dialog->findChild<QComboBox *>("opt_mode");
                    QVERIFY(mode);
                    const int grey = mode->findData(QStringLiteral("Gray"));
                    QVERIFY(grey >= 0);
                    // setCurrentIndex does not emit activated, so the signal is sent by hand as if
                    // the user had picked Gray.
                    mode->setCurrentIndex(grey);
                    emit mode->activated(grey);
                    // The combo is searched for again on each try instead of reusing the mode
                    // pointer.
                    QTRY_VERIFY(dialog->findChild<QComboBox *>("opt_mode") &&
                                dialog->findChild<QComboBox *>("opt_mode")->currentText() == "Gray");
                    dialog->ScanButton()->click();
                });
            },
            Qt::SingleShotConnection);
        w.Action("GetTwainImage")->trigger();
        // The device that was used is remembered.
        QCOMPARE(w.Scanning().Device(), QStringLiteral("test:0"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].allGray());
        // The next dialog starts from the options of the last scan.
        PressScanWhenReady(w.Scanning());
        w.Action("GetTwainImage")->trigger();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].allGray());
        QCOMPARE(shown[1].size(), QSize(236, 295));
        // Scan2, because Scan1 was written by the first run.
        QVERIFY(QFile::exists(dir + "/Scan2.jpg"));
    }
};

QUILLORA_TEST_MAIN(TestScanCommands)
#include "tst_scancommands.moc"
