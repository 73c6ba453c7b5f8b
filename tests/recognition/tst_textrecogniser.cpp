// The recognizer on pages drawn by ImageMagick at 300 dpi with known text: lines read
// right, a light-on-dark view read as shown, the worker reading ahead and keeping its
// results, and languages without data refused with a clear message.
#include "imageview/textlines.h"
#include "recognition/linerecogniser.h"
#include "recognition/tessdata.h"
#include "recognition/textrecogniser.h"

#include "../imageview/textpages.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QTest>

#include <vector>

namespace {
// True only when "eng" is among the languages found in the default data folder; initTestCase skips
// the whole test case without it, since every test reads English text.
bool HasEnglish()
{
    return TessData::InstalledLanguages().contains(QLatin1String("eng"));
}
}

class TestTextRecogniser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsLinesOfAPage();
    void invertedPageReadAsShown();
    void skewedNoisyPage();
    void workerReadsAheadAndKeepsResults();
    void missingLanguageData();
    void installedLanguagesFromTheDataFolder();

private:
    // The drawn page, its detected lines and the count of drawn baselines, made once in
    // initTestCase and shared by the tests that follow.
    QImage m_page;
    QList<TTextLine> m_lines;
    int m_truthLines = 0;
};

void TestTextRecogniser::initTestCase()
{
    if (!HasEnglish())
        QSKIP("the English recognition data (tesseract-ocr-eng) is not installed");
    // Eight lines on a page 1100 pixels high with no marginal note, so the detector should find
    // exactly as many lines as were drawn, and index i of m_lines then matches TextPageLine(i).
    TTextPageSpec spec;
    spec.Height = 1100;
    spec.Lines = 8;
    spec.MarginalNote = false;
    const QString path = TestEnv::FreshFolder(QStringLiteral("page")) + QStringLiteral("/page.jpg");
    const TTextPageTruth truth = MakeTextPage(path, spec);
    QVERIFY2(!truth.Baselines.isEmpty(), "ImageMagick could not draw the page");
    m_truthLines = int(truth.Baselines.size());
    m_page = QImage(path);
    QVERIFY(!m_page.isNull());
    m_lines = DetectTextLines(m_page);
    // The later tests compare line i with TextPageLine(i), which only holds if detection found
    // every drawn line and no extra ones.
    QCOMPARE(m_lines.size(), m_truthLines);
}

void TestTextRecogniser::readsLinesOfAPage()
{
    TTextRecogniser recogniser;
    QString error;
    // Init returns false and fills error on failure, and qPrintable puts that reason into the test
    // log.
    QVERIFY2(recogniser.Init(QStringLiteral("eng"), TessData::Folder(), &error), qPrintable(error));
    recogniser.SetPage(m_page);
    int errors = 0, characters = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const TRecognisedLine line = recogniser.RecogniseLine(m_lines[i].Box);
        const QString truth = TextPageLine(i);
        errors += EditDistance(line.Text, truth);
        characters += int(truth.size());
        // One recognised word is expected for each blank-separated word of the true line.
        QCOMPARE(line.Words.size(), truth.split(QLatin1Char(' ')).size());
        for (const TRecognisedWord &word : line.Words) {
            // A word box may reach up to 20 pixels past its line box on each side.
            QVERIFY(m_lines[i].Box.adjusted(-20, -20, 20, 20).contains(word.Box));
            // Confidence is expected in the range above 0 up to 100.
            QVERIFY(word.Confidence > 0 && word.Confidence <= 100);
        }
    }
    // A clean page at 300 dpi: at most 2 % of the characters wrong.
    QVERIFY2(errors * 50 <= characters, qPrintable(QStringLiteral("%1 errors in %2").arg(errors).arg(characters)));
    // An empty box reads as nothing.
    QCOMPARE(recogniser.RecogniseLine(QRect()).Text, QString());
}

void TestTextRecogniser::invertedPageReadAsShown()
{
    // The page is converted to 32-bit RGB and inverted, which gives light text on a dark ground.
    QImage inverted = m_page.convertToFormat(QImage::Format_RGB32);
    inverted.invertPixels();
    TTextRecogniser recogniser;
    QVERIFY(recogniser.Init(QStringLiteral("eng"), TessData::Folder(), nullptr));
    // The second argument of SetPage is true here, for a view that is inverted; the first line
    // must then read within one edit of its true text.
    recogniser.SetPage(inverted, true);
    const TRecognisedLine line = recogniser.RecogniseLine(m_lines[0].Box);
    QVERIFY2(EditDistance(line.Text, TextPageLine(0)) <= 1, qPrintable(line.Text));
}

void TestTextRecogniser::skewedNoisyPage()
{
    // Turned 1.5 degrees, with noise and blur: a line's box then holds parts of its
    // neighbours, which the strip along its baseline leaves out.
    TTextPageSpec spec;
    spec.Height = 1400;
    spec.Lines = 10;
    spec.MarginalNote = false;
    spec.SkewDegrees = 1.5;
    const QString path = TestEnv::FreshFolder(QStringLiteral("skewed")) + QStringLiteral("/page.png");
    QVERIFY(!MakeTextPage(path, spec).Baselines.isEmpty());
    // ImageMagick adds Gaussian noise at attenuation 0.6 and a blur with sigma 1, overwriting the
    // page in place; QProcess::execute gives 0 only when convert ran and exited cleanly.
    QCOMPARE(QProcess::execute(QStringLiteral("convert"),
                               {path, QStringLiteral("-attenuate"), QStringLiteral("0.6"), QStringLiteral("+noise"),
                                QStringLiteral("Gaussian"), QStringLiteral("-blur"), QStringLiteral("0x1"), path}),
             0);
    const QImage page(path);
    const QList<TTextLine> lines = DetectTextLines(page);
    QCOMPARE(lines.size(), 10);
    TTextRecogniser recogniser;
    QVERIFY(recogniser.Init(QStringLiteral("eng"), TessData::Folder(), nullptr));
    recogniser.SetPage(page);
    int errors = 0, characters = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // The whole TTextLine is passed here, not only its Box as in readsLinesOfAPage.
        const QString text = recogniser.RecogniseLine(lines[i]).Text;
        errors += EditDistance(text, TextPageLine(i));
        characters += int(TextPageLine(i).size());
    }
    // At most 5 % of the characters wrong on a degraded page.
    QVERIFY2(errors * 20 <= characters, qPrintable(QStringLiteral("%1 errors in %2").arg(errors).arg(characters)));
}

void TestTextRecogniser::workerReadsAheadAndKeepsResults()
{
    TLineRecogniser worker;
    QCOMPARE(worker.SetLanguages(QStringLiteral("eng"), TessData::Folder()), QString());
    TTextLineKey key;
    key.File = QStringLiteral("page.jpg");
    // Counts ready callbacks for this key only; an atomic counter keeps the increments whole if
    // they arrive on another thread.
    std::atomic<int> ready{0};
    worker.SetOnReady([&](const TTextLineKey &k, const QRect &) {
        if (k == key)
            ++ready;
    });
    // From the third line on: it is read first, the first two last.
    QElapsedTimer clock;
    clock.start();
    worker.Request(key, m_page, m_lines, 2, true);
    // QTRY polls for up to 60 seconds until the third line has a result.
    QTRY_VERIFY_WITH_TIMEOUT(worker.Line(key, m_lines[2].Box).has_value(), 60000);
    QVERIFY(!worker.Line(key, m_lines[0].Box) || worker.Line(key, m_lines[m_lines.size() - 1].Box));
    // Once the worker is idle, each line has been read exactly once and the callback fired once
    // per line.
    QVERIFY(worker.WaitUntilIdle(120000));
    QCOMPARE(worker.LinesRecognised(), int(m_lines.size()));
    QCOMPARE(ready.load(), int(m_lines.size()));
    for (int i = 0; i < m_lines.size(); ++i)
        QVERIFY(EditDistance(worker.Line(key, m_lines[i].Box)->Text, TextPageLine(i)) <= 2);
    // Asked again (the band back on a line): nothing is read twice.
    worker.Request(key, m_page, m_lines, 0, true);
    // The count staying at the number of lines shows that the stored results were reused.
    QVERIFY(worker.WaitUntilIdle(10000));
    QCOMPARE(worker.LinesRecognised(), int(m_lines.size()));
    // Another page key is another page.
    TTextLineKey turned = key;
    // Inverted is part of the key, so the same file with it set has no results.
    turned.Inverted = true;
    QVERIFY(!worker.Line(turned, m_lines[0].Box));
    // New languages forget the old results.
    worker.SetLanguages(QStringLiteral("eng+deu"), TessData::Folder());
    QVERIFY(!worker.Line(key, m_lines[0].Box));
}

void TestTextRecogniser::missingLanguageData()
{
    // A language without data, and one that is no plain name.
    for (const QString &languages : {QStringLiteral("eng+xyz"), QStringLiteral("../eng")}) {
        TTextRecogniser recogniser;
        QString error;
        QElapsedTimer clock;
        clock.start();
        // Init must fail within 5 seconds and leave the recogniser not ready. The error must name
        // the last language of the list ("xyz" or "../eng") and the package prefix to install.
        QVERIFY(!recogniser.Init(languages, TessData::Folder(), &error));
        QVERIFY(!recogniser.Ready());
        QVERIFY2(error.contains(TessData::SplitLanguages(languages).last()), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("tesseract-ocr-")), qPrintable(error));
        QVERIFY(clock.elapsed() < 5000);
        // A recogniser whose Init failed still takes a page and reads empty text instead of
        // failing.
        recogniser.SetPage(m_page);
        QCOMPARE(recogniser.RecogniseLine(m_lines[0].Box).Text, QString());
    }
    TLineRecogniser worker;
    // The worker returns the error from SetLanguages and LanguageError keeps the same text.
    const QString error = worker.SetLanguages(QStringLiteral("xyz"), TessData::Folder());
    QVERIFY(error.contains(QStringLiteral("tesseract-ocr-xyz")));
    QCOMPARE(worker.LanguageError(), error);
    TTextLineKey key;
    // With no usable languages, a request finishes at once and reads no lines.
    worker.Request(key, m_page, m_lines, 0, true);
    QVERIFY(worker.WaitUntilIdle(1000));
    QCOMPARE(worker.LinesRecognised(), 0);
}

void TestTextRecogniser::installedLanguagesFromTheDataFolder()
{
    const QString folder = TestEnv::FreshFolder(QStringLiteral("tessdata"));
    // Placeholder files: only names ending in .traineddata count, and osd is left out, so the
    // sorted result is deu and lat.
    for (const char *name : {"lat.traineddata", "osd.traineddata", "deu.traineddata", "notes.txt"})
        QVERIFY(TestEnv::WriteFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    QCOMPARE(TessData::InstalledLanguages(folder), (QStringList{QStringLiteral("deu"), QStringLiteral("lat")}));
    // Blanks around names and around the plus sign are trimmed, and only frk is missing.
    QCOMPARE(TessData::MissingLanguages(QStringLiteral(" deu + frk "), folder), QStringList{QStringLiteral("frk")});
    QCOMPARE(TessData::DefaultLanguages(folder), QStringLiteral("deu"));
    // TESSDATA_PREFIX overrides the folder, which comes back cleaned; the variable is unset
    // afterwards so later tests use the default folder again.
    qputenv("TESSDATA_PREFIX", folder.toLocal8Bit());
    QCOMPARE(TessData::Folder(), QDir::cleanPath(folder));
    qunsetenv("TESSDATA_PREFIX");
}

QUILLORA_TEST_MAIN(TestTextRecogniser)
#include "tst_textrecogniser.moc"
