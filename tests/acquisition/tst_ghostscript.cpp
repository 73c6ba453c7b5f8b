// The Ghostscript component on real pdfs made by Ghostscript in the test: the
// page names, the setters' ranges, the order of the events with each page's file
// complete when it is reported, the failures (broken, encrypted, empty, an
// unwritable folder), Cancel, and the text of a page.
#include "pdfmaker.h"
#include "testenv.h"

#include "acquisition/ghostscript.h"
#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagenames.h"
#include "acquisition/pdfpagerenderer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
// Filled by the lambdas of Record while the event loop runs; the tests compare its lists after
// RunToEnd.
struct Recorded {
    QStringList events;
    // Page files that existed and decoded when their page was reported.
    QList<int> complete;
    // Page files of later pages that already existed when a page was reported.
    QList<int> early;
};

// Connects a recorder that checks the files at each event.
void Record(TGhostScript &gs, const QString &pdf, Recorded &r)
{
    // Connected with gs as context, so the lambdas die with the component and never touch a
    // Recorded that has gone out of scope after it.
    QObject::connect(&gs, &TGhostScript::ProcessingPages, &gs,
                     [&r](int first, int last) { r.events << QStringLiteral("pages %1-%2").arg(first).arg(last); });
    QObject::connect(&gs, &TGhostScript::PageFinished, &gs, [&r, pdf](int page) {
        r.events << QStringLiteral("page %1").arg(page);
        // A missing or half-written file gives a null QImage, so a page lands in complete only if
        // its file is whole at the moment it is reported.
        if (!QImage(PdfPageNames::PageFile(pdf, page)).isNull())
            r.complete << page;
        // Any later page file already on disk at report time would show that pages are put in
        // place before their turn.
        if (QFile::exists(PdfPageNames::PageFile(pdf, page + 1)))
            r.early << page + 1;
    });
    QObject::connect(&gs, &TGhostScript::ConversionDone, &gs, [&r] { r.events << QStringLiteral("done"); });
}

bool RunToEnd(TGhostScript &gs, const QString &pdf, const QString &outputTemplate = QString())
{
    // The spy exists before Convert, so a ConversionDone sent very early is not missed; wait()
    // returns false after 120 seconds without it.
    QSignalSpy done(&gs, &TGhostScript::ConversionDone);
    gs.Convert(outputTemplate.isEmpty() ? PdfPageNames::OutputTemplate(pdf) : outputTemplate, pdf);
    return done.wait(120000);
}

QStringList PageFiles(const QString &folder)
{
    // Only visible jpg files, sorted by name; the dot-named temporary files of the helper are left
    // out because QDir::Hidden is not asked for.
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}
} // namespace

class TestGhostscript : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, so a machine without gs or libgs
        // passes without running them.
        const QString missing = PdfMaker::LocateOrWhyNot();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void pageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("extracted");
        QTest::addColumn<int>("page");
        QTest::newRow("page 1") << PdfPageNames::PageFile("/d/letter.pdf", 1) << true << 1;
        QTest::newRow("page 12") << PdfPageNames::PageFile("/d/letter.pdf", 12) << true << 12;
        // The test fixes that a four-digit page name reads back as page 0.
        QTest::newRow("page 1000 reads as 0") << PdfPageNames::PageFile("/d/letter.pdf", 1000) << true << 0;
        // The extension and the page marker are matched without regard to case, and the
        // zero-padded 007 reads as 7.
        QTest::newRow("letter case ignored") << QStringLiteral("/d/Report.PDF P. 007.JPG") << true << 7;
        QTest::newRow("no number") << QStringLiteral("/d/notes.pdf p. abc.jpg") << true << -1;
        // Without the pdf part the name is no extracted page, although PageNumber still reads the
        // trailing 12.
        QTest::newRow("plain image") << QStringLiteral("/d/scan 012.jpg") << false << 12;
        QTest::newRow("short name") << QStringLiteral("a.jpg") << false << -1;
    }
    void pageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, extracted);
        QFETCH(int, page);
        QCOMPARE(PdfPageNames::IsExtractedPage(name), extracted);
        QCOMPARE(PdfPageNames::PageNumber(name), page);
    }

    void namesOfPagesAndTheirPdf()
    {
        QCOMPARE(PdfPageNames::PageFile("/d/letter.pdf", 1), QStringLiteral("/d/letter.pdf p. 001.jpg"));
        QCOMPARE(PdfPageNames::PageFile("/d/letter.pdf", 12), QStringLiteral("/d/letter.pdf p. 012.jpg"));
        QCOMPARE(PdfPageNames::PageFile("/d/letter.pdf", 1000), QStringLiteral("/d/letter.pdf p. 1000.jpg"));
        QVERIFY(PdfPageNames::SamePdf("/d/a.pdf p. 001.jpg", "/d/a.pdf p. 017.jpg"));
        QVERIFY(!PdfPageNames::SamePdf("/d/a.pdf p. 001.jpg", "/d/b.pdf p. 001.jpg"));
        // Case does matter in the pdf's own name: a.pdf and A.pdf are different pdfs.
        QVERIFY(!PdfPageNames::SamePdf("/d/a.pdf p. 001.jpg", "/d/A.pdf p. 002.jpg"));
        // A percent sign is doubled for Ghostscript and read back single.
        const QString tmpl = PdfPageNames::OutputTemplate("/d/50% off.pdf");
        QCOMPARE(tmpl, QStringLiteral("/d/50%% off.pdf p. %03d.jpg"));
        // PageFileName turns the doubled percent back into one and fills the three-digit field.
        QCOMPARE(TGhostScript::PageFileName(tmpl, 3), QStringLiteral("/d/50% off.pdf p. 003.jpg"));
        // Past three digits the field widens, giving the same name PageFile makes for page 1000.
        QCOMPARE(TGhostScript::PageFileName(tmpl, 1000), PdfPageNames::PageFile("/d/50% off.pdf", 1000));
    }

    void settersKeepTheirRanges_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("expectedResolution");
        QTest::addColumn<int>("expectedQuality");
        // Rejected values leave the defaults 75 dpi and quality 80 in place: a resolution of zero
        // or below, and a quality outside 1 to 100.
        QTest::newRow("zero") << 0 << 0 << 75 << 80;
        QTest::newRow("negative") << -150 << -1 << 75 << 80;
        QTest::newRow("above 100") << 150 << 101 << 150 << 80;
        QTest::newRow("lowest") << 1 << 1 << 1 << 1;
        QTest::newRow("highest quality") << 300 << 100 << 300 << 100;
    }
    void settersKeepTheirRanges()
    {
        QFETCH(int, resolution);
        QFETCH(int, quality);
        TGhostScript gs;
        QCOMPARE(gs.Resolution(), 75);
        QCOMPARE(gs.JpegQuality(), 80);
        gs.SetResolution(resolution);
        gs.SetJpegQuality(quality);
        QTEST(gs.Resolution(), "expectedResolution");
        QTEST(gs.JpegQuality(), "expectedQuality");
    }

    void libraryIsLocatedWithItsVersion()
    {
        QVERIFY(QFileInfo(GhostscriptLibraryPath()).isAbsolute());
        QVERIFY(QFile::exists(GhostscriptLibraryPath()));
        QVERIFY(GhostscriptProductName().contains(QStringLiteral("Ghostscript")));
        // The version must look like digits, a dot, two digits, a dot and one digit.
        QVERIFY2(GhostscriptVersion().contains(QRegularExpression("^\\d+\\.\\d\\d\\.\\d$")),
                 qPrintable(GhostscriptVersion()));
    }

    void withoutTheLibraryNothingIsMade()
    {
        // A library name that cannot exist empties the located path, and constructing the
        // component then throws.
        LocateGhostscriptLibrary({QStringLiteral("libgs-does-not-exist.so.99")});
        QVERIFY(GhostscriptLibraryPath().isEmpty());
        QString message;
        try {
            TGhostScript gs;
        } catch (const EGhostscriptException &e) {
            message = e.Message();
        }
        // The default library is located again before QCOMPARE, because a failed comparison
        // returns at once and would leave the later tests without libgs.
        LocateGhostscriptLibrary();
        QCOMPARE(message, QStringLiteral("GhostScript not found!"));
        QVERIFY(!GhostscriptLibraryPath().isEmpty());
    }

    void pagesArriveInOrderEachComplete_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("pages");
        QTest::newRow("three pages") << QStringLiteral("letter.pdf") << 3;
        QTest::newRow("one page") << QStringLiteral("single.pdf") << 1;
        QTest::newRow("percent and brackets in the name") << QStringLiteral("50% off (draft).pdf") << 2;
        QTest::newRow("non-ASCII name") << QStringLiteral("Brief an Müller – 1.pdf") << 2;
        // Ghostscript reads a name beginning with '|' as a command to run.
        QTest::newRow("name like a pipe") << QStringLiteral("|cat.pdf") << 2;
    }
    void pagesArriveInOrderEachComplete()
    {
        QFETCH(QString, fileName);
        QFETCH(int, pages);
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/" + fileName;
        // At 50 dpi the pages render quickly, and the page size below is checked against it.
        QVERIFY(PdfMaker::Make(pdf, pages));
        TGhostScript gs;
        gs.SetResolution(50);
        Recorded r;
        Record(gs, pdf, r);
        QVERIFY(RunToEnd(gs, pdf));
        // The expected order: one range event for all pages, every page in turn, then done.
        QStringList expected{QStringLiteral("pages 1-%1").arg(pages)};
        QList<int> all;
        for (int page = 1; page <= pages; ++page) {
            expected << QStringLiteral("page %1").arg(page);
            all << page;
        }
        expected << QStringLiteral("done");
        QCOMPARE(r.events, expected);
        QCOMPARE(r.complete, all);
        // No file of a later page may exist when a page is reported: each page is put in place
        // only at its own report.
        QCOMPARE(r.early, QList<int>());
        QCOMPARE(gs.Result(), TGhostScript::Outcome::Succeeded);
        QCOMPARE(gs.Pages(), pages);
        QCOMPARE(PageFiles(dir).size(), pages);
        // 50 dpi: a letter page is 425 by 550 pixels.
        QCOMPARE(QImage(PdfPageNames::PageFile(pdf, 1)).size(), QSize(425, 550));
        // The component takes a second conversion once the first is done.
        QVERIFY(QFile::remove(PdfPageNames::PageFile(pdf, 1)));
        // The same component converts again; page 1, removed just before, must be made anew.
        QVERIFY(RunToEnd(gs, pdf));
        QCOMPARE(gs.Result(), TGhostScript::Outcome::Succeeded);
        QVERIFY(QFile::exists(PdfPageNames::PageFile(pdf, 1)));
    }

    void failuresLeaveNoPageFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("outcome");
        QTest::newRow("not a pdf") << "garbage" << int(TGhostScript::Outcome::Broken);
        QTest::newRow("empty file") << "zero bytes" << int(TGhostScript::Outcome::Broken);
        QTest::newRow("cut off") << "truncated" << int(TGhostScript::Outcome::Broken);
        QTest::newRow("password") << "encrypted" << int(TGhostScript::Outcome::Encrypted);
        QTest::newRow("no pages") << "empty" << int(TGhostScript::Outcome::NoPages);
        QTest::newRow("folder cannot be written") << "unwritable" << int(TGhostScript::Outcome::WriteFailed);
    }
    void failuresLeaveNoPageFiles()
    {
        QFETCH(QString, kind);
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/doc.pdf";
        QString outputTemplate = PdfPageNames::OutputTemplate(pdf);
        if (kind == "garbage") {
            QVERIFY(PdfMaker::WriteBytes(pdf, "this is not a pdf file\n"));
        } else if (kind == "zero bytes") {
            QVERIFY(PdfMaker::WriteBytes(pdf, QByteArray()));
        } else if (kind == "truncated") {
            QVERIFY(PdfMaker::Make(pdf, 3));
            // The first 300 bytes of a valid three-page pdf give a file that starts like a pdf but
            // is cut off.
            QVERIFY(PdfMaker::WriteBytes(pdf, TestEnv::ReadFile(pdf).left(300)));
        } else if (kind == "encrypted") {
            QVERIFY(PdfMaker::Make(pdf, 2, QStringLiteral("secret")));
        } else if (kind == "empty") {
            QVERIFY(PdfMaker::MakeEmpty(pdf));
        } else if (kind == "unwritable") {
            // Root writes into read-only folders: a folder that does not exist fails for everyone.
            QVERIFY(PdfMaker::Make(pdf, 2));
            // The pdf is valid but the pages go into a subfolder that does not exist.
            outputTemplate = PdfPageNames::OutputTemplate(dir + "/missing/doc.pdf");
        }
        TGhostScript gs;
        gs.SetResolution(30);
        Recorded r;
        Record(gs, pdf, r);
        QVERIFY(RunToEnd(gs, pdf, outputTemplate));
        QFETCH(int, outcome);
        QCOMPARE(int(gs.Result()), outcome);
        // The filter matches the page events only: "pages 1-n" holds "pages", not "page " with the
        // space, so a range event may come without failing the test.
        QCOMPARE(r.events.filter(QStringLiteral("page ")), QStringList());
        QCOMPARE(r.events.last(), QStringLiteral("done"));
        // A failed conversion must not leave any page file behind, complete or partial.
        QCOMPARE(PageFiles(dir), QStringList());
        if (kind == "unwritable")
            QVERIFY2(gs.ErrorText().contains(QStringLiteral("Could not open")), qPrintable(gs.ErrorText()));
    }

    void cancelStopsAfterThePageBeingRendered()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/long.pdf";
        QVERIFY(PdfMaker::Make(pdf, 6));
        TGhostScript gs;
        gs.SetResolution(30);
        Recorded r;
        Record(gs, pdf, r);
        // This handler is connected after Record's, and Qt calls slots in the order they were
        // connected, so page 2 is recorded before Cancel is called from within its report.
        connect(&gs, &TGhostScript::PageFinished, &gs, [&gs](int page) {
            if (page == 2)
                gs.Cancel();
        });
        QVERIFY(RunToEnd(gs, pdf));
        QCOMPARE(gs.Result(), TGhostScript::Outcome::Cancelled);
        // After the cancel no further page is reported, though page 2 itself and its file are
        // kept.
        QCOMPARE(r.events, (QStringList{"pages 1-6", "page 1", "page 2", "done"}));
        QCOMPARE(PageFiles(dir), (QStringList{"long.pdf p. 001.jpg", "long.pdf p. 002.jpg"}));
    }

    void nextPageIsRenderedWhileAPageIsHandled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("goes on") << false;
        QTest::newRow("cancelled in the handler") << true;
    }
    void nextPageIsRenderedWhileAPageIsHandled()
    {
        QFETCH(bool, cancel);
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/three.pdf";
        QVERIFY(PdfMaker::Make(pdf, 3));
        TGhostScript gs;
        gs.SetResolution(30);
        Recorded r;
        Record(gs, pdf, r);
        bool renderedMeanwhile = false;
        bool placedEarly = false;
        // Blocking the window's thread in the first page's report shows whether the worker goes on
        // rendering while the report is handled.
        connect(&gs, &TGhostScript::PageFinished, &gs, [&](int page) {
            if (page != 1)
                return;
            // The handler holds the window's thread; pages 2 and 3 are rendered meanwhile,
            // under the helper's own names, and are not put in place before it returns.
            const QDeadlineTimer deadline(60000);
            while (!renderedMeanwhile && !deadline.hasExpired()) {
                int whole = 0;
                // Temporary files of the helper are counted once IsCompletePage accepts them; two
                // whole ones mean pages 2 and 3 were both rendered meanwhile.
                for (const QString &name : QDir(dir).entryList({QStringLiteral(".quillora-page-*")}, QDir::Files | QDir::Hidden))
                    whole += PdfPageRenderer::IsCompletePage(dir + "/" + name) ? 1 : 0;
                renderedMeanwhile = whole >= 2;
                // Polling every 10 ms until two are whole or the 60 second deadline runs out.
                QThread::msleep(10);
            }
            // Checked while the handler still blocks: pages 2 and 3 must not have their final
            // names yet.
            placedEarly = QFile::exists(PdfPageNames::PageFile(pdf, 2)) || QFile::exists(PdfPageNames::PageFile(pdf, 3));
            if (cancel)
                gs.Cancel();
        });
        QVERIFY(RunToEnd(gs, pdf));
        QVERIFY(renderedMeanwhile);
        QVERIFY(!placedEarly);
        // Over the whole run no later page was ever found in place at a report.
        QCOMPARE(r.early, QList<int>());
        // Whether cancelled or not, no temporary file of the helper remains at the end.
        const QStringList hidden = QDir(dir).entryList({QStringLiteral(".quillora-page-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(hidden, QStringList());
        if (cancel) {
            QCOMPARE(gs.Result(), TGhostScript::Outcome::Cancelled);
            QCOMPARE(r.events, (QStringList{"pages 1-3", "page 1", "done"}));
            // The page rendered ahead was never reported: it is not left behind.
            QCOMPARE(PageFiles(dir), QStringList{"three.pdf p. 001.jpg"});
        } else {
            QCOMPARE(gs.Result(), TGhostScript::Outcome::Succeeded);
            QCOMPARE(r.events, (QStringList{"pages 1-3", "page 1", "page 2", "page 3", "done"}));
            QCOMPARE(r.complete, (QList<int>{1, 2, 3}));
            QCOMPARE(PageFiles(dir).size(), 3);
        }
    }

    void cancelEndsAPageThatNeverEndsWithinASecond()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/slow.pdf";
        // Three pages with the second as the slow one: page 1 is reported, then page 2 renders 2
        // to the power 40 drawings.
        QVERIFY(PdfMaker::MakeSlow(pdf, 3, 2));
        TGhostScript gs;
        gs.SetResolution(30);
        Recorded r;
        Record(gs, pdf, r);
        QSignalSpy first(&gs, &TGhostScript::PageFinished);
        QSignalSpy done(&gs, &TGhostScript::ConversionDone);
        gs.Convert(PdfPageNames::OutputTemplate(pdf), pdf);
        // The first page report means page 1 is done and page 2 has begun.
        QVERIFY(first.wait(60000));
        // Page 2 is being rendered and would take hours.
        QTest::qWait(500);
        QElapsedTimer clock;
        clock.start();
        gs.Cancel();
        QVERIFY(done.wait(5000));
        // done may take up to 5 seconds to arrive, but the cancel must end the endless page within
        // a second.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(gs.Result(), TGhostScript::Outcome::Cancelled);
        QCOMPARE(r.events, (QStringList{"pages 1-3", "page 1", "done"}));
        // The page done stays; nothing of the unfinished one is left.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"slow.pdf", "slow.pdf p. 001.jpg"}));
    }

    void destroyingDuringAPageThatNeverEndsReturnsAtOnce()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/slow.pdf";
        // The defaults make a one-page pdf whose only page is the slow one.
        QVERIFY(PdfMaker::MakeSlow(pdf));
        auto gs = std::make_unique<TGhostScript>();
        QSignalSpy pages(gs.get(), &TGhostScript::ProcessingPages);
        gs->Convert(PdfPageNames::OutputTemplate(pdf), pdf);
        // The range event shows the conversion is under way; the 300 ms wait lets rendering of the
        // page begin.
        QVERIFY(pages.wait(60000));
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        // Destroying the component must not wait for the page to finish: it returns within a
        // second.
        gs.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // Hidden files are listed too, so a leftover temporary file would fail the comparison.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"slow.pdf"});
    }

    void missingPagesOfAnEarlierRunAreMade()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/five.pdf";
        QVERIFY(PdfMaker::Make(pdf, 5));
        TGhostScript gs;
        gs.SetResolution(30);
        QVERIFY(RunToEnd(gs, pdf));
        // An earlier run ended in page 3 and never reached page 5 (an older writer left a piece).
        const QByteArray fifth = TestEnv::ReadFile(PdfPageNames::PageFile(pdf, 5));
        // Page 3 is removed and page 5 cut to half its bytes, so both count as missing while 1, 2
        // and 4 are whole.
        QVERIFY(QFile::remove(PdfPageNames::PageFile(pdf, 3)));
        QVERIFY(PdfMaker::WriteBytes(PdfPageNames::PageFile(pdf, 5), fifth.left(fifth.size() / 2)));
        const QDateTime untouched = QFileInfo(PdfPageNames::PageFile(pdf, 1)).lastModified();
        // A short wait, so that a rewrite of page 1 would show a later modification time.
        QTest::qWait(20);

        // With missing pages only, the whole files are kept and just pages 3 and 5 are rendered.
        gs.SetMissingOnly(true);
        Recorded r;
        Record(gs, pdf, r);
        QVERIFY(RunToEnd(gs, pdf));
        QCOMPARE(gs.Result(), TGhostScript::Outcome::Succeeded);
        // The range still covers all five pages; only the missing ones are reported.
        QCOMPARE(r.events, (QStringList{"pages 1-5", "page 3", "page 5", "done"}));
        QCOMPARE(r.complete, (QList<int>{3, 5}));
        QCOMPARE(gs.Pages(), 5);
        QCOMPARE(gs.PagesToMake(), 2);
        QCOMPARE(QFileInfo(PdfPageNames::PageFile(pdf, 1)).lastModified(), untouched);
        // The rebuilt page 5 equals the whole file of the first run byte for byte.
        QCOMPARE(TestEnv::ReadFile(PdfPageNames::PageFile(pdf, 5)), fifth);

        // Nothing missing: nothing made.
        r = Recorded();
        // A second run with nothing missing still reports the range, then done, and makes no page.
        QVERIFY(RunToEnd(gs, pdf));
        QCOMPARE(r.events, (QStringList{"pages 1-5", "done"}));
        QCOMPARE(gs.PagesToMake(), 0);
    }

    void secondConvertWhileRunningIsRefusedAndDestroyingWaits()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/busy.pdf";
        QVERIFY(PdfMaker::Make(pdf, 4));
        auto gs = std::make_unique<TGhostScript>();
        gs->SetResolution(30);
        gs->Convert(PdfPageNames::OutputTemplate(pdf), pdf);
        QString message;
        try {
            // Convert is called again before the first conversion has ended, and must throw.
            gs->Convert(PdfPageNames::OutputTemplate(pdf), pdf);
        } catch (const EGhostscriptException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("GhostScript conversion thread already running!"));
        // Gone while its worker waits for a hand-over: no hang, no event afterwards.
        QSignalSpy pages(gs.get(), &TGhostScript::ProcessingPages);
        // Destroying while the worker waits for a hand-over must return without hanging.
        gs.reset();
        QTest::qWait(50);
        // Events still queued get 50 ms to arrive; at most the first page can have been put in
        // place.
        QVERIFY(PageFiles(dir).size() <= 1);
    }

    void textOfAPage()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString pdf = dir + "/text.pdf";
        QVERIFY(PdfMaker::Make(pdf, 3));
        QString text;
        // The text of page 2 comes back with its lines separated by newlines and holds nothing of
        // page 3.
        QVERIFY(TGhostScript::ExtractPageText(pdf, 2, &text));
        QVERIFY2(text.startsWith(QStringLiteral("Page 2\nThe quick brown fox jumps over the lazy dog.")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Page 3")));

        const QString drawing = dir + "/drawing.pdf";
        QVERIFY(PdfMaker::Make(drawing, 1, QString(), true));
        // A page with only a drawing gives no text: false, and the string is left empty.
        QVERIFY(!TGhostScript::ExtractPageText(drawing, 1, &text));
        QVERIFY(text.isEmpty());
        // A pdf that does not exist gives false as well.
        QVERIFY(!TGhostScript::ExtractPageText(dir + "/missing.pdf", 1, &text));
    }
};

QUILLORA_TEST_MAIN(TestGhostscript)
#include "tst_ghostscript.moc"
