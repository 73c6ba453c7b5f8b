// Finding the text lines of an A4 page scanned at 300 dpi (2480x3508, 36 lines, drawn by
// ImageMagick), straight and skewed 2 degrees, next to decoding the same JPEG in the same
// run (the anchor: the work a page step does anyway).
//
//   bench/bench_textlines --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Decode        QImageReader decoding the page (the anchor)
// Lines/0       DetectTextLines on the straight page
// Lines/2       the same on the page skewed 2 degrees
// Lines...Full  the same without reduction (the page analysed at full size)
//
// Times are process CPU time (the layout analysis may use more threads); the counters give
// the lines found and the share of true lines within a quarter line height.
#include "benchmain.h"
#include "imageview/textlines.h"

#include "../../tests/imageview/textpages.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>

namespace {

struct Page {
    QString path;
    TTextPageTruth truth;
    QImage image;
};

const Page &PageFor(int skew)
{
    static Page pages[3];
    Page &p = pages[skew];
    if (p.image.isNull()) {
        TTextPageSpec spec;
        spec.SkewDegrees = skew;
        p.path = QDir::tempPath() + QStringLiteral("/quillora_bench_textlines_%1.jpg").arg(skew);
        p.truth = MakeTextPage(p.path, spec);
        p.image = QImage(p.path).convertToFormat(QImage::Format_ARGB32);
    }
    return p;
}

void Decode(benchmark::State &state)
{
    const Page &page = PageFor(0);
    for (auto _ : state) {
        QImageReader reader(page.path);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void Lines(benchmark::State &state, int maxSide)
{
    const Page &page = PageFor(int(state.range(0)));
    QList<TTextLine> lines;
    for (auto _ : state)
        lines = DetectTextLines(page.image, nullptr, maxSide);
    QList<QLineF> baselines;
    for (const TTextLine &l : lines)
        baselines.append(l.Baseline);
    const TTextLineScore score = ScoreTextLines(baselines, page.truth);
    state.counters["lines"] = lines.size();
    state.counters["found_pct"] = score.Total ? 100.0 * score.Found / score.Total : 0;
    state.counters["worst_px"] = score.WorstError;
}
void LinesReduced(benchmark::State &state) { Lines(state, MaxDetectSide); }
void LinesFull(benchmark::State &state) { Lines(state, 100000); }
BENCHMARK(LinesReduced)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(LinesFull)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
