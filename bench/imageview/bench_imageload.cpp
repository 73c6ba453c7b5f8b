// Loading a 6000 x 4000 JPEG photograph: our loader, the reduced first-frame preview,
// Qt's reader and the djpeg program on the same file in the same run.
//   build-*/bench/bench_imageload --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "benchmain.h"
#include "benchimages.h"
#include "imageview/imageformats.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Photograph-like content (smooth shading plus fine grain), so that the file has the
// size and entropy of a real 24-megapixel photograph. Made once and kept in /tmp.
QString BenchJpeg()
{
    static const QString path = [] {
        const QString file = QDir::tempPath() + QStringLiteral("/quillora-bench-6000x4000.jpg");
        if (QImageReader(file).size() == QSize(6000, 4000))
            return file;
        QImage picture(6000, 4000, QImage::Format_RGB32);
        std::uint32_t seed = 12345;
        for (int y = 0; y < picture.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 27) - 16;
                const int r = ((x / 7 + y / 13) & 0xFF) + grain;
                const int g = ((x * y / 9000) & 0xFF) + grain;
                const int b = (((x ^ y) >> 4) & 0xFF) + grain;
                row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
            }
        }
        QImageWriter writer(file, "jpeg");
        writer.setQuality(90);
        writer.write(picture);
        return file;
    }();
    return path;
}

void BM_LoadImagePage(benchmark::State &state)
{
    const QString path = BenchJpeg();
    for (auto _ : state) {
        ImageLoadResult result = LoadImagePage(path, nullptr, 0);
        if (!result.ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(result.image.constBits());
    }
    state.counters["MB/s"] = benchmark::Counter(double(QFileInfo(path).size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadReducedPreview(benchmark::State &state)
{
    const QString path = BenchJpeg();
    const int maxSide = int(state.range(0));
    for (auto _ : state) {
        QImage preview = LoadReducedPreview(path, maxSide);
        if (preview.isNull())
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(preview.constBits());
    }
}

void BM_QImageReader(benchmark::State &state)
{
    const QString path = BenchJpeg();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAllocationLimit(1024);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Djpeg(benchmark::State &state)
{
    const QString path = BenchJpeg();
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg not installed (libjpeg-turbo-progs)");
        return;
    }
    // The CPU column counts only this process; djpeg's own CPU time comes from the
    // children's resource usage, so a busy machine can be told apart from a slow decoder.
    const double before = BenchImages::ChildCpuMilliseconds();
    for (auto _ : state) {
        if (QProcess::execute(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path}) != 0)
            state.SkipWithError("djpeg failed");
    }
    state.counters["djpeg_cpu_ms"] = benchmark::Counter((BenchImages::ChildCpuMilliseconds() - before) / double(state.iterations()));
}

}

BENCHMARK(BM_LoadImagePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadReducedPreview)->Arg(750)->Arg(1500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
