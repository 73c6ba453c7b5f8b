// Pdf pages in the real main window, with real Ghostscript on pdfs made in the
// test: the first page shown while the rest is rendered, typing meanwhile, the
// close refused until Cancel, pdf entries extracted before, the failures with
// their messages, deleting extracted pages (by command, after the last page,
// after a folder change), the resolution items and the text of a page.
#include "mainformharness.h"
#include "../acquisition/pdfmaker.h"

#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagenames.h"
#include "acquisition/progressdialog.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"
#include "workspace/pdfextraction.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Writes a grey 40×30 image. The empty string on success lets QCOMPARE against QString() print the
// failing path otherwise.
QString MakeImage(const QString &path)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image.save(path) ? QString() : QStringLiteral("cannot write ") + path;
}

// Returns the combo's texts in order, so the image list can be compared whole.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Page files are named after the pdf plus " p. NNN.jpg", as in "nested.pdf p. 001.jpg". The filter
// therefore lists only extracted pages, sorted by name, and leaves out the pdfs and the test's own
// images.
QStringList Pages(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf p. *.jpg")}, QDir::Files, QDir::Name);
}

// Returns true at once when no extraction runs. Otherwise it waits up to 180 000 ms for
// ConversionFinished and returns false if that never comes.
bool WaitDone(TMainForm &w)
{
    QSignalSpy done(&w.Pdf(), &PdfExtraction::ConversionFinished);
    return !w.Flags().PdfExtractionRunning || done.wait(180000);
}

// Page paths come from PdfPageNames, the same naming the application uses.
QString Page(const QString &pdf, int page)
{
    return PdfPageNames::PageFile(pdf, page);
}
} // namespace

class TestPdfExtraction : public QObject {
    Q_OBJECT
private slots:
    // Every test needs Ghostscript and a way to build pdfs. When PdfMaker reports something
    // missing, its reason skips the whole class.
    void initTestCase()
    {
        const QString missing = PdfMaker::LocateOrWhyNot();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void firstPageIsShownAndTypedOnWhileTheRestIsRendered()
    {
        // 300 dpi on 20 pages keeps the run going long enough to observe it while page 1 is
        // already shown.
        MainFormHarness h("[TMainForm]\nPdfResolution=300\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        const QString pdf = dir + "/letter.pdf";
        QVERIFY(PdfMaker::Make(pdf, 20));

        ImagePaneCommands &images = w.ImageCommands();
        // Opening a pdf starts the extraction and returns false, since no image exists yet. The
        // progress dialog appears at once and shows the file's name.
        QVERIFY(!images.OpenImageByPath(pdf));
        QVERIFY(w.Flags().PdfExtractionRunning);
        TVylProgressDialog *dialog = w.Pdf().ProgressDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->PdfFile(), QStringLiteral("letter.pdf"));
        // The first page becomes the current image as soon as it exists.
        QTRY_COMPARE_WITH_TIMEOUT(w.Settings().LastPictFile(), Page(pdf, 1), 60000);
        QVERIFY2(w.Flags().PdfExtractionRunning, "20 pages at 300 dpi were done before page 1 was shown");
        // The page's text waits: no second Ghostscript runs beside the extraction.
        QMenu *pdfMenu = w.findChild<QMenu *>(QStringLiteral("PdfMenu"));
        QVERIFY(pdfMenu);
        // Emitting aboutToShow lets the menu update its items as when the user opens it.
        // Triggering the disabled action must insert no text and show no message.
        emit pdfMenu->aboutToShow();
        QVERIFY(!w.Action("actInsertPdfText")->isEnabled());
        w.Action("actInsertPdfText")->trigger();
        QVERIFY(w.Editor()->toPlainText().isEmpty());
        QCOMPARE(h.messages.size(), 0);
        QVERIFY(!w.ImgView()->Bitmap().isNull());
        // The keyboard is the editor's: typing goes on while the rest is rendered.
        QTRY_VERIFY(w.Editor()->hasFocus());
        // Keys go to whatever holds focus, which proves the editor keeps the keyboard while the
        // progress dialog is open.
        QTest::keyClicks(QApplication::focusWidget(), "Dear Sir");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Dear Sir"));
        // No pdf entry is opened meanwhile, not even the one being converted.
        images.GoToImageEntry(images.Entries().IndexOf(pdf), true, false);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));

        QVERIFY(WaitDone(w));
        QVERIFY(!w.Flags().PdfExtractionRunning);
        QVERIFY(!w.Pdf().ProgressDialog() || !w.Pdf().ProgressDialog()->isVisible());
        // All 20 pages exist. The list shows the folder's image, the pdf and its pages. Index 2 is
        // page 1, still the current picture, with a next entry to step to.
        QCOMPARE(Pages(dir).size(), 20);
        QStringList expected{"a.jpg", "letter.pdf"};
        for (int page = 1; page <= 20; ++page)
            expected << QFileInfo(Page(pdf, page)).fileName();
        QCOMPARE(Items(images.PictFileCombo()), expected);
        QCOMPARE(images.PictFileCombo()->currentIndex(), 2);
        QVERIFY(images.NextPictActn()->isEnabled());
        // 2550 × 3300 pixels at 300 dpi are 8.5 × 11 inches, so pages are rendered at the
        // configured resolution.
        QCOMPARE(QImage(Page(pdf, 20)).size(), QSize(2550, 3300));
        QCOMPARE(h.messages.size(), 0);
        // The dialog's place is kept for the next time.
        QVERIFY(w.Settings().Storage().readInteger("TMainForm\\ProgressDlg_Left", -9999) != -9999);
    }

    void closeAsksAndCancelStopsTheConversion()
    {
        // 200 dpi and 30 pages keep the extraction running while the close is tried.
        MainFormHarness h("[TMainForm]\nPdfResolution=200\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/long.pdf";
        QVERIFY(PdfMaker::Make(pdf, 30));
        w.ImageCommands().OpenImageByPath(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(w.Settings().LastPictFile(), Page(pdf, 1), 60000);
        // No: the window stays and the extraction goes on.
        QVERIFY(!h.Close());
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Cannot close program"));
        QCOMPARE(h.messages[0].text, QStringLiteral("The pdf extraction is not yet done!\nStop it and close the "
                                                    "program? The pages extracted so far are kept."));
        QVERIFY(w.Flags().PdfExtractionRunning);
        // Neither the user nor Escape closes the dialog.
        TVylProgressDialog *dialog = w.Pdf().ProgressDialog();
        // The progress dialog ignores both close() and Escape. Only its Cancel button stops the
        // run.
        dialog->close();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());

        // Cancel stops the run with some but not all of the 30 pages made. Each kept page must
        // load as an image and be among the entries.
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        QVERIFY(WaitDone(w));
        const int kept = Pages(dir).size();
        QVERIFY2(kept >= 1 && kept < 30, qPrintable(QString::number(kept)));
        // The pages done stay, each complete, and are listed.
        for (int page = 1; page <= kept; ++page) {
            QVERIFY(!QImage(Page(pdf, page)).isNull());
            QVERIFY(w.ImageCommands().Entries().IndexOf(Page(pdf, page)) >= 0);
        }
        // Cancel adds no message. With nothing running, the close now succeeds without asking.
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.Close());
    }

    void aPageThatNeverEndsStopsAtCancelAndAtClose()
    {
        MainFormHarness h("[TMainForm]\nPdfResolution=30\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/nested.pdf";
        // This pdf has a page whose rendering does not finish on its own. 30 dpi keeps the other
        // page quick.
        QVERIFY(PdfMaker::MakeSlow(pdf, 4, 2));
        w.ImageCommands().OpenImageByPath(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(w.Settings().LastPictFile(), Page(pdf, 1), 60000);
        // The short wait lets the run reach the slow page before Cancel is clicked.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        QSignalSpy done(&w.Pdf(), &PdfExtraction::ConversionFinished);
        QTest::mouseClick(w.Pdf().ProgressDialog()->CancelButton(), Qt::LeftButton);
        // The finish may already have come during the click, hence the count check before waiting.
        // The clock allows under a second from the click.
        QVERIFY(done.count() == 1 || done.wait(5000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // Hidden files are listed too, so no leftover of the unfinished page may remain beside
        // page 1 and the pdf.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"nested.pdf", "nested.pdf p. 001.jpg"}));
        QCOMPARE(h.messages.size(), 0);
        QTRY_VERIFY(w.Editor()->hasFocus());

        // Opened again: the missing pages are looked for, and the slow one is begun again.
        w.ImageCommands().OpenImageByPath(pdf);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QTRY_VERIFY_WITH_TIMEOUT(w.Pdf().ProgressDialog() && w.Pdf().ProgressDialog()->isVisible(), 60000);
        QCOMPARE(w.Pdf().ProgressDialog()->Status(), QStringLiteral("Missing pages extracted: 0 of 3"));
        QTest::qWait(300);
        // Closing with Yes ends it at once and keeps what was done.
        h.answers << QMessageBox::Yes;
        clock.restart();
        QVERIFY(h.Close());
        h.window.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Cannot close program"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"nested.pdf", "nested.pdf p. 001.jpg"}));
    }

    void reopeningFinishesAnInterruptedExtraction()
    {
        MainFormHarness h("[TMainForm]\nPdfResolution=30\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        const QString pdf = dir + "/six.pdf";
        // Six pages at 30 dpi finish fast. Three page files are then removed so the pdf is only
        // partly extracted.
        QVERIFY(PdfMaker::Make(pdf, 6));
        ImagePaneCommands &images = w.ImageCommands();
        images.OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        // As after a cancelled or killed run: pages 4 to 6 are not there.
        for (int page = 4; page <= 6; ++page)
            QVERIFY(QFile::remove(Page(pdf, page)));
        // After a.jpg is opened again, the list holds a.jpg, six.pdf and the three remaining
        // pages: 5 entries.
        QVERIFY(images.OpenImageByPath(dir + "/a.jpg"));
        QCOMPARE(Items(images.PictFileCombo()).size(), 5);

        // Forward onto the pdf: its first page at once, the missing pages made behind it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QVERIFY(w.Flags().PdfExtractionRunning);
        QTRY_VERIFY_WITH_TIMEOUT(w.Pdf().ProgressDialog(), 60000);
        QCOMPARE(w.Pdf().ProgressDialog()->PdfFile(), QStringLiteral("six.pdf"));
        QVERIFY(WaitDone(w));
        QCOMPARE(Pages(dir).size(), 6);
        QStringList expected{"a.jpg", "six.pdf"};
        for (int page = 1; page <= 6; ++page)
            expected << QFileInfo(Page(pdf, page)).fileName();
        QCOMPARE(Items(images.PictFileCombo()), expected);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QCOMPARE(h.messages.size(), 0);
        QTRY_VERIFY(w.Editor()->hasFocus());

        // Whole now: stepping onto it again shows nothing but its first page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/a.jpg");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QVERIFY(!w.Flags().PdfExtractionRunning);
        QVERIFY(!w.Pdf().ProgressDialog());
    }

    void anotherPdfDuringAnExtractionKeepsTheList()
    {
        MainFormHarness h("[TMainForm]\nPdfResolution=150\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        // The second pdf sits in another folder, so its pages can never be counted among the first
        // one's.
        const QString other = TestEnv::FreshFolder();
        const QString pdf = dir + "/first.pdf";
        QVERIFY(PdfMaker::Make(pdf, 25));
        QVERIFY(PdfMaker::Make(other + "/second.pdf", 2));
        ImagePaneCommands &images = w.ImageCommands();
        images.OpenImageByPath(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(w.Settings().LastPictFile(), Page(pdf, 1), 60000);
        QVERIFY(w.Flags().PdfExtractionRunning);

        // While the first pdf runs, another pdf is refused with a message naming the running file,
        // and it is not added to the entries.
        QVERIFY(!images.OpenImageByPath(other + "/second.pdf"));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Pdf conversion"));
        QVERIFY2(h.messages[0].text.contains(QStringLiteral("first.pdf is being extracted")),
                 qPrintable(h.messages[0].text));
        QCOMPARE(images.Entries().IndexOf(other + "/second.pdf"), -1);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QTRY_VERIFY(w.Editor()->hasFocus());
        // The running pdf's pages keep arriving in its list.
        QVERIFY(WaitDone(w));
        // 26 items: first.pdf and its 25 pages. The second pdf produced no pages.
        QCOMPARE(Items(images.PictFileCombo()).size(), 26);
        QCOMPARE(Pages(other), QStringList());
        // Done: now the other pdf opens.
        QVERIFY(!images.OpenImageByPath(other + "/second.pdf"));
        QVERIFY(WaitDone(w));
        QCOMPARE(w.Settings().LastPictFile(), Page(other + "/second.pdf", 1));
    }

    void pdfExtractedBeforeOpensItsFirstPage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/b.pdf";
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        QCOMPARE(MakeImage(dir + "/c.jpg"), QString());
        QVERIFY(PdfMaker::Make(pdf, 2));
        ImagePaneCommands &images = w.ImageCommands();
        images.OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));

        // Forward onto the pdf: its first page, no conversion.
        QVERIFY(images.OpenImageByPath(dir + "/a.jpg"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QVERIFY(!w.Flags().PdfExtractionRunning);
        // Backwards over it: the entry before the pdf.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/a.jpg");
        // From c.jpg, GoToImageEntry on the pdf with these arguments also ends on a.jpg, the entry
        // before the pdf.
        QVERIFY(images.OpenImageByPath(dir + "/c.jpg"));
        images.GoToImageEntry(images.Entries().IndexOf(pdf), false, false);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/a.jpg");
        // The pdf as the first entry: its first page, also going backwards.
        QVERIFY(QFile::remove(dir + "/a.jpg"));
        QVERIFY(images.OpenImageByPath(dir + "/c.jpg"));
        QCOMPARE(images.Entries().IndexOf(pdf), 0);
        images.GoToImageEntry(0, false, false);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QCOMPARE(h.messages.size(), 0);
    }

    void badPdfsGiveAClearMessageAndLeaveNoPages_data()
    {
        // Three kinds of bad file, each with the words its message must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("broken") << "broken" << "cannot be read: it is damaged or it is not a pdf file";
        QTest::newRow("encrypted") << "encrypted" << "is protected by a password";
        QTest::newRow("empty") << "empty" << "has no pages";
    }
    void badPdfsGiveAClearMessageAndLeaveNoPages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        const QString pdf = dir + "/bad.pdf";
        // "broken" writes only a pdf header line, "encrypted" a pdf with a password, and "empty" a
        // pdf without pages.
        if (kind == "broken")
            QVERIFY(PdfMaker::WriteBytes(pdf, "%PDF-1.4\nnothing more\n"));
        else if (kind == "encrypted")
            QVERIFY(PdfMaker::Make(pdf, 2, QStringLiteral("secret")));
        else
            QVERIFY(PdfMaker::MakeEmpty(pdf));
        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/a.jpg"));
        // Chosen in the list: the selection moves to the pdf, and back when nothing came of it.
        images.PictFileCombo()->setCurrentIndex(1);
        images.PictFileComboClick(1);
        QVERIFY(WaitDone(w));
        QVERIFY(!w.Flags().PdfExtractionRunning);
        // Expected result: one message naming the file, no page files, both entries still listed,
        // and the selection back on a.jpg.
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Pdf conversion"));
        QVERIFY2(h.messages[0].text.contains(message), qPrintable(h.messages[0].text));
        QVERIFY(h.messages[0].text.contains(QStringLiteral("bad.pdf")));
        QCOMPARE(Pages(dir), QStringList());
        QCOMPARE(Items(images.PictFileCombo()), (QStringList{"a.jpg", "bad.pdf"}));
        QCOMPARE(images.PictFileCombo()->currentIndex(), 0);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/a.jpg");
        QTRY_VERIFY(w.Editor()->hasFocus());
    }

    void percentInTheNameAndOnePage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        // The % in the file name must carry over into the page name and still match the Pages
        // filter.
        const QString pdf = dir + "/100% cotton.pdf";
        QVERIFY(PdfMaker::Make(pdf, 1));
        w.ImageCommands().OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        // The only page arrives when the run ends, and is then shown.
        QCOMPARE(Pages(dir), QStringList{"100% cotton.pdf p. 001.jpg"});
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 1));
        QCOMPARE(h.messages.size(), 0);
    }

    void deleteCommandRemovesEveryExtractedPage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/a.jpg"), QString());
        const QString pdf = dir + "/d.pdf";
        QVERIFY(PdfMaker::Make(pdf, 3));
        ImagePaneCommands &images = w.ImageCommands();
        images.OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        QCOMPARE(Pages(dir).size(), 3);
        QAction *remove = w.Action(QStringLiteral("actDeletePdfImages"));
        QVERIFY(remove && remove->isEnabled());
        // Queued answers are used in order: No keeps the pages, then Yes deletes all three.
        h.answers << QMessageBox::No;
        remove->trigger();
        QCOMPARE(Pages(dir).size(), 3);
        h.answers << QMessageBox::Yes;
        remove->trigger();
        QCOMPARE(h.messages.last().caption, QStringLiteral("Delete extracted pdf images"));
        QCOMPARE(h.messages.last().text, QStringLiteral("Are you really sure?"));
        QCOMPARE(Pages(dir), QStringList());
        // The current image was one of them: the pane is empty, the list shows (none).
        QCOMPARE(Items(images.PictFileCombo()), (QStringList{"a.jpg", "d.pdf"}));
        QCOMPARE(images.PictFileCombo()->currentIndex(), -1);
        QVERIFY(w.Settings().LastPictFile().isEmpty());
        QVERIFY(w.ImgView()->Bitmap().isNull());
        QCOMPARE(images.RememberedFolder(), dir);
        QVERIFY(!images.NextPictActn()->isEnabled());
    }

    void leavingTheLastPageDeletesThePdfsPages()
    {
        // DeleteAfterLastImage=1 deletes a pdf's pages once the user steps past its last page.
        MainFormHarness h("[TMainForm]\nDeleteAfterLastImage=1\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(dir + "/z.jpg"), QString());
        const QString pdf = dir + "/m.pdf";
        QVERIFY(PdfMaker::Make(pdf, 3));
        w.ImageCommands().OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        // Within the pdf nothing goes; past its last page all of its pages go.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 3));
        QCOMPARE(Pages(dir).size(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/z.jpg");
        QCOMPARE(Pages(dir), QStringList());
        QCOMPARE(Items(w.ImageCommands().PictFileCombo()), (QStringList{"m.pdf", "z.jpg"}));
    }

    void aFolderChangeDeletesTheOldFoldersPages()
    {
        // DeleteAfterDirectoryChange=1 deletes the pages once an image in another folder is
        // opened.
        MainFormHarness h("[TMainForm]\nDeleteAfterDirectoryChange=1\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString other = TestEnv::FreshFolder();
        QCOMPARE(MakeImage(other + "/o.jpg"), QString());
        const QString pdf = dir + "/f.pdf";
        QVERIFY(PdfMaker::Make(pdf, 2));
        w.ImageCommands().OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        QCOMPARE(Pages(dir).size(), 2);
        QVERIFY(w.ImageCommands().OpenImageByPath(other + "/o.jpg"));
        QCOMPARE(Pages(dir), QStringList());
        QCOMPARE(w.Settings().LastPictFile(), other + "/o.jpg");
    }

    void resolutionItemsFollowTheSetting()
    {
        // 90 dpi matches none of the three items, so none is checked.
        MainFormHarness h("[TMainForm]\nPdfResolution=90\n");
        TMainForm &w = h.Show();
        QAction *r75 = w.Action("actPdf75dpi");
        QAction *r150 = w.Action("actPdf150dpi");
        QAction *r300 = w.Action("actPdf300dpi");
        QVERIFY(r75 && r150 && r300);
        QVERIFY(!r75->isChecked() && !r150->isChecked() && !r300->isChecked());
        // Each item sets the resolution and leaves only itself checked.
        r150->trigger();
        QCOMPARE(w.Settings().PdfResolution(), 150);
        QVERIFY(!r75->isChecked() && r150->isChecked() && !r300->isChecked());
        r300->trigger();
        QVERIFY(!r150->isChecked() && r300->isChecked());
        // 0 is never stored.
        w.Settings().SetPdfResolution(0);
        QCOMPARE(w.Settings().PdfResolution(), 300);
        QMenu *pdfMenu = w.findChild<QMenu *>(QStringLiteral("PdfMenu"));
        // With the library found, the Pdf menu is visible.
        QVERIFY(pdfMenu && pdfMenu->menuAction()->isVisible());
    }

    void qualityOutsideItsRangeKeepsTheDefault()
    {
        // JpegQuality=150 lies outside its range and is passed over without a message.
        // PdfResolution=40 gives 340 × 440 pixels, which is 8.5 × 11 inches at 40 dpi.
        MainFormHarness h("[TMainForm]\nJpegQuality=150\nPdfResolution=40\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/q.pdf";
        QVERIFY(PdfMaker::Make(pdf, 1));
        w.ImageCommands().OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        QCOMPARE(QImage(Page(pdf, 1)).size(), QSize(340, 440));
        QCOMPARE(h.messages.size(), 0);
    }

    void textOfThePageIsInsertedAtTheCaret()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/t.pdf";
        QVERIFY(PdfMaker::Make(pdf, 2));
        w.ImageCommands().OpenImageByPath(pdf);
        QVERIFY(WaitDone(w));
        // F6 moves from page 1 to page 2, whose text is read. The reader object exists while
        // reading and is null once done.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), Page(pdf, 2));
        QTest::keyClicks(w.Editor(), "> ");
        w.Action("actInsertPdfText")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.Pdf().PageTextReader(), 30000);
        // The page's text is inserted at the caret, after the typed "> ".
        QVERIFY2(w.Editor()->toPlainText().startsWith(QStringLiteral("> Page 2\nThe quick brown fox")),
                 qPrintable(w.Editor()->toPlainText()));
        QTRY_VERIFY(w.Editor()->hasFocus());
    }

    void pageTextOfASlowPageLeavesTheWindowFreeAndCanBeCancelled()
    {
        MainFormHarness h("[TMainForm]\nPdfResolution=30\n");
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/nested.pdf";
        QVERIFY(PdfMaker::MakeSlow(pdf, 2, 2, 28));
        // Page 2's image made by hand: its rendering would take long.
        QCOMPARE(MakeImage(Page(pdf, 2)), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(Page(pdf, 2)));
        QTest::keyClicks(w.Editor(), "a");
        QElapsedTimer clock;
        clock.start();
        // The trigger must return within 500 ms, because the text is read in the background with
        // its own progress dialog.
        w.Action("actInsertPdfText")->trigger();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        TVylProgressDialog *dialog = w.Pdf().PageTextDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(w.Pdf().PageTextReader());
        // Typing goes on meanwhile, every key.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "bcd");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("abcd"));
        // After 300 ms the reader is still running, so the Cancel below stops a read in progress.
        QTest::qWait(300);
        QVERIFY(w.Pdf().PageTextReader());
        clock.restart();
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        // Cancel removes the reader within a second, and no text is inserted.
        QTRY_VERIFY_WITH_TIMEOUT(!w.Pdf().PageTextReader(), 1000);
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("abcd"));
        QCOMPARE(h.messages.size(), 0);
        QTRY_VERIFY(w.Editor()->hasFocus());
    }

    void withoutTheLibraryPdfsAreRefused()
    {
        // Points the library search at a file name that does not exist, so Ghostscript is not
        // found. The plain call right after the open restores the normal search before any check
        // can end the test.
        LocateGhostscriptLibrary({QStringLiteral("libgs-not-here.so.1")});
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/x.pdf";
        QVERIFY(PdfMaker::Make(pdf, 1));
        const bool opened = w.ImageCommands().OpenImageByPath(pdf);
        LocateGhostscriptLibrary();
        QVERIFY(!opened);
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Pdf conversion"));
        // The message names libgs10. The Pdf menu is hidden, and no pages are made.
        QVERIFY(h.messages[0].text.contains(QStringLiteral("libgs10")));
        QMenu *pdfMenu = w.findChild<QMenu *>(QStringLiteral("PdfMenu"));
        QVERIFY(pdfMenu && !pdfMenu->menuAction()->isVisible());
        QCOMPARE(Pages(dir), QStringList());
    }
};

QUILLORA_TEST_MAIN(TestPdfExtraction)
#include "tst_pdfextraction.moc"
