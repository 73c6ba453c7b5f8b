// Text recognition, each measure beside its anchor in the same run:
//  - RecognisePage/k beside TesseractCli/k: reading an A4 page at 300 dpi (36 lines, drawn
//    by ImageMagick) the way "Recognise page text" does (line finding, then each line),
//    and Debian's `tesseract page -` with the same language data, for k = 0 a clean page
//    (Nimbus Roman), 1 a degraded one (Nimbus Sans, noise, blur, 1.5 degrees of skew),
//    2 a JPEG at quality 40 (C059). Counters: cer_pct (character error rate against the
//    text drawn, lines joined by line feeds), and in RecognisePage the line count.
//  - RecogniseLine (process CPU time per line) beside Decode (decoding the page JPEG).
//  - NextLineReady: typing through the page at 300 characters a minute (five
//    characters of each line, then Enter): from Enter to the next line's suggestion
//    being there. Counters: within16ms_pct, worst_ms, median_ms.
//  - KeyPress/0 (option off) and /1 (suggestion shown): one typed key at the end of a
//    500-page text, with the events that follow it (repaint included).
//
//   build/bench/bench_recognition --benchmark_counters_tabular=true
#include "common/actionmanager.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "imageview/textlines.h"
#include "recognition/tessdata.h"
#include "recognition/textrecogniser.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "workspace/recognitioncommands.h"

#include "../../tests/imageview/textpages.h"
#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int PageLines = 36;

struct Page {
    QString path;
    QImage image;
    QString truth;
};

const Page &PageFor(int kind)
{
    static Page pages[3];
    Page &p = pages[kind];
    if (!p.image.isNull())
        return p;
    static const char *const fonts[] = {"NimbusRoman-Regular.otf", "NimbusSans-Regular.otf", "C059-Roman.otf"};
    TTextPageSpec spec;
    spec.MarginalNote = false;
    spec.Lines = PageLines;
    spec.Font = QStringLiteral("/usr/share/fonts/opentype/urw-base35/") + QLatin1String(fonts[kind]);
    spec.SkewDegrees = kind == 1 ? 1.5 : 0;
    const QString base = QDir::tempPath() + QStringLiteral("/quillora_bench_recognition_%1").arg(kind);
    const TTextPageTruth truth = MakeTextPage(base + QStringLiteral(".png"), spec);
    p.path = base + QStringLiteral(".png");
    if (kind == 1) {
        QProcess::execute(QStringLiteral("convert"), {p.path, QStringLiteral("-attenuate"), QStringLiteral("0.6"),
                                                      QStringLiteral("+noise"), QStringLiteral("Gaussian"),
                                                      QStringLiteral("-blur"), QStringLiteral("0x1"),
                                                      QStringLiteral("-colorspace"), QStringLiteral("Gray"), p.path});
    } else if (kind == 2) {
        const QString jpeg = base + QStringLiteral(".jpg");
        QProcess::execute(QStringLiteral("convert"), {p.path, QStringLiteral("-quality"), QStringLiteral("40"), jpeg});
        p.path = jpeg;
    }
    p.image = QImage(p.path);
    QStringList lines;
    for (int i = 0; i < truth.Baselines.size(); ++i)
        lines.append(TextPageLine(i));
    p.truth = lines.join(QLatin1Char('\n'));
    return p;
}

// Lines trimmed, blank ones dropped.
QString Normalised(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = line.simplified();
        if (!t.isEmpty())
            lines.append(t);
    }
    return lines.join(QLatin1Char('\n'));
}

double Cer(const QString &text, const QString &truth)
{
    return 100.0 * EditDistance(Normalised(text), truth) / std::max<qsizetype>(1, truth.size());
}

void RecognisePage(benchmark::State &state)
{
    const Page &page = PageFor(int(state.range(0)));
    QString text;
    qsizetype count = 0;
    for (auto _ : state) {
        // As the command does: the lines, a recognizer loaded for the job, each line.
        const QList<TTextLine> lines = DetectTextLines(page.image);
        TTextRecogniser recogniser;
        if (!recogniser.Init(QStringLiteral("eng"), TessData::Folder(), nullptr)) {
            state.SkipWithError("no English recognition data (tesseract-ocr-eng)");
            return;
        }
        recogniser.SetPage(page.image);
        QStringList texts;
        for (const TTextLine &line : lines)
            texts.append(recogniser.RecogniseLine(line).Text);
        text = texts.join(QLatin1Char('\n'));
        count = lines.size();
    }
    state.counters["cer_pct"] = Cer(text, page.truth);
    state.counters["lines"] = double(count);
}

void TesseractCli(benchmark::State &state)
{
    const Page &page = PageFor(int(state.range(0)));
    QString text;
    for (auto _ : state) {
        QProcess tesseract;
        tesseract.start(QStringLiteral("tesseract"), {page.path, QStringLiteral("-"), QStringLiteral("-l"),
                                                      QStringLiteral("eng")});
        if (!tesseract.waitForFinished(300000) || tesseract.exitCode() != 0) {
            state.SkipWithError("the tesseract command did not run (Debian package tesseract-ocr)");
            return;
        }
        text = QString::fromUtf8(tesseract.readAllStandardOutput());
    }
    state.counters["cer_pct"] = Cer(text, page.truth);
}

void Decode(benchmark::State &state)
{
    const QString path = PageFor(2).path;
    for (auto _ : state) {
        QImage image = QImageReader(path).read();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void RecogniseLine(benchmark::State &state)
{
    const Page &page = PageFor(0);
    const QList<TTextLine> lines = DetectTextLines(page.image);
    TTextRecogniser recogniser;
    if (lines.isEmpty() || !recogniser.Init(QStringLiteral("eng"), TessData::Folder(), nullptr)) {
        state.SkipWithError("no lines or no English recognition data");
        return;
    }
    recogniser.SetPage(page.image);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(recogniser.RecogniseLine(lines[i++ % lines.size()]));
}

// The editor and the image view as the window joins them, with the suggestion controller.
struct Window {
    QTemporaryDir dir;
    IniStorage storage;
    TSettingsManager settings;
    TActionManager actions;
    QWidget window;
    TVylImgView *view;
    TVylRichEdit *editor;
    TTextLineFollower *lines;
    TRecognitionCommands *recognition;

    explicit Window(int pages)
        : storage(dir.filePath(QStringLiteral("Quillora.ini"))), settings(storage, nullptr, nullptr)
    {
        auto *layout = new QVBoxLayout(&window);
        view = new TVylImgView;
        editor = new TVylRichEdit;
        layout->addWidget(view, 1);
        layout->addWidget(editor, 1);
        window.resize(1000, 900);
        window.show();
        lines = new TTextLineFollower(*view, settings, &window);
        recognition = new TRecognitionCommands(*editor, *view, *lines, settings, actions, &window);
        settings.SetRecognitionLanguages(QStringLiteral("eng"));
        view->AssignPicture(PageFor(0).image);
        view->SetRulerHeight(60);
        view->SetRulerOffset(100);
        view->SetRulerVisible(true);
        lines->SetEnabled(true);
        QElapsedTimer clock;
        clock.start();
        while (!lines->CurrentLines() && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (lines->CurrentLines() && !lines->CurrentLines()->isEmpty())
            lines->PlaceBandOnLine(lines->CurrentLines()->at(0));
        QTextCursor c(editor->document());
        c.beginEditBlock();
        for (int p = 0; p < pages; ++p)
            for (int i = 0; i < PageLines; ++i) {
                c.insertText(TextPageLine(i));
                c.insertBlock();
            }
        c.endEditBlock();
        editor->moveCursor(QTextCursor::End);
        editor->setFocus();
        QApplication::processEvents();
    }
    bool LinesKnown() const { return lines->CurrentLines() && lines->CurrentLines()->size() == PageLines; }
    void Key(QChar ch)
    {
        const int key = ch == QLatin1Char('\r') ? int(Qt::Key_Return) : ch == QLatin1Char(' ') ? int(Qt::Key_Space) : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
    void Settle(int msecs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < msecs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, msecs - int(clock.elapsed()));
    }
};

void KeyPress(benchmark::State &state)
{
    Window w(500);
    if (!w.LinesKnown()) {
        state.SkipWithError("the page's lines were not found");
        return;
    }
    const bool on = state.range(0) != 0;
    w.recognition->SetSuggesting(true);
    w.recognition->Recogniser().WaitUntilIdle(120000);
    w.Settle(100);
    if (w.recognition->GhostText().isEmpty()) {
        state.SkipWithError("no suggestion shown");
        return;
    }
    if (!on)
        w.recognition->SetSuggesting(false);
    const QString line = TextPageLine(0);
    int k = 0;
    qint64 shown = 0, keys = 0;
    for (auto _ : state) {
        if (k == line.size()) {
            // The line typed: taken out again (not timed), the suggestion back in full.
            state.PauseTiming();
            QTextCursor c = w.editor->textCursor();
            c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            QApplication::processEvents();
            k = 0;
            state.ResumeTiming();
        }
        w.Key(line[k++]);
        QApplication::processEvents();
        ++keys;
        shown += !w.recognition->GhostText().isEmpty();
    }
    state.counters["shown_pct"] = keys ? 100.0 * double(shown) / double(keys) : 0;
}

void NextLineReady(benchmark::State &state)
{
    for (auto _ : state) {
        Window w(0);
        if (!w.LinesKnown()) {
            state.SkipWithError("the page's lines were not found");
            return;
        }
        w.recognition->SetSuggesting(true);
        std::vector<double> waits;
        for (int i = 0; i + 1 < PageLines; ++i) {
            // 300 characters a minute: one key each 200 ms.
            for (int k = 0; k < 5; ++k) {
                w.Key(TextPageLine(i)[k]);
                w.Settle(200);
            }
            QElapsedTimer clock;
            clock.start();
            // As the image follower does at Enter: the band to the next line first.
            w.lines->Step(1);
            w.Key(QLatin1Char('\r'));
            while (w.recognition->GhostText().isEmpty() && clock.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            waits.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::sort(waits.begin(), waits.end());
        const auto within = std::count_if(waits.begin(), waits.end(), [](double ms) { return ms <= 16; });
        state.counters["within16ms_pct"] = 100.0 * double(within) / double(waits.size());
        state.counters["worst_ms"] = waits.back();
        state.counters["median_ms"] = waits[waits.size() / 2];
    }
}

}

BENCHMARK(RecognisePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(TesseractCli)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(RecogniseLine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(72);
BENCHMARK(NextLineReady)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(KeyPress)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1000);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
