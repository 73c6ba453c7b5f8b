// Resampling a screen-sized region of a large photograph, and the draw-time adjustments
// over a screen-sized viewport.
//
//   bench/bench_pixelops --benchmark_filter=Scale      one uncached resample per filter and zoom
//   bench/bench_pixelops --benchmark_filter=Adjust     brightness, greyscale, auto contrast, sharpen
#include "imageview/pixelops.h"
#include "imageview/resampler.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstring>

namespace {

// A page-like picture: a smooth light background, dark strokes and sensor noise.
QImage MakePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(1234);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int v = 190 + (x * 40) / w - (y * 30) / h;
            if ((y / 7) % 9 < 2 && (x / 13) % 5 < 3)
                v = 40;
            v += int(rng.bounded(16)) - 8;
            v = std::clamp(v, 0, 255);
            row[x] = 0xff000000u | quint32(v) << 16 | quint32(std::max(0, v - 12)) << 8 | quint32(std::max(0, v - 30));
        }
    }
    return image;
}

const QImage &Photo()
{
    static const QImage photo = MakePhoto(6000, 4000);
    return photo;
}

const QImage &Viewport()
{
    static const QImage viewport = MakePhoto(1920, 1080);
    return viewport;
}

// Machines here are shared: every repetition is one run, and besides the mean the fastest
// run is reported, the best estimate of the cost on an otherwise idle processor.
void Repeated(benchmark::internal::Benchmark *b)
{
    b->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    b->Unit(benchmark::kMillisecond);
}

// The 1920x1080 region in the middle of the scaled image.
QRect CentreRegion(double scale)
{
    const int cw = int(std::nearbyint(6000 * scale)), ch = int(std::nearbyint(4000 * scale));
    return QRect((cw - 1920) / 2, (ch - 1080) / 2, 1920, 1080);
}

void BM_ScaleRegion(benchmark::State &state)
{
    const auto filter = TStretchFilter(state.range(0));
    const double scale = state.range(1) / 100.0;
    const bool plain = state.range(2) != 0;
    const QImage &photo = Photo();
    const QRect region = CentreRegion(scale);
    for (auto _ : state) {
        QImage out = plain ? Resampler::ScaleRegionPlain(photo, scale, filter, region)
                           : Resampler::ScaleRegion(photo, scale, filter, region);
        benchmark::DoNotOptimize(out.constBits());
    }
}

void ScaleArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"filter", "zoom", "plain"});
    for (int f = 0; f < 7; ++f)
        for (int zoom : {33, 100, 250})
            b->Args({f, zoom, 0});
}
BENCHMARK(BM_ScaleRegion)->Apply(ScaleArgs)->Apply(Repeated);

// The plain code, for comparison: the same results, several times slower.
void PlainArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"filter", "zoom", "plain"});
    b->Args({5, 33, 1});
    b->Args({5, 250, 1});
    b->Args({6, 33, 1});
}
BENCHMARK(BM_ScaleRegion)->Apply(PlainArgs)->Apply(Repeated)->Repetitions(3);

void RunAdjustments(benchmark::State &state, int brightness, bool grey, bool contrast, bool sharpen)
{
    const QImage &source = Viewport();
    QImage buffer = source.copy();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.bits(), source.constBits(), size_t(source.sizeInBytes()));
        state.ResumeTiming();
        PixelOps::ApplyDrawTimeAdjustments(buffer, brightness, grey, contrast, sharpen);
        benchmark::DoNotOptimize(buffer.constBits());
    }
}

void BM_AdjustAll(benchmark::State &state) { RunAdjustments(state, 120, true, true, true); }
void BM_AdjustAllButGrey(benchmark::State &state) { RunAdjustments(state, 120, false, true, true); }
void BM_AdjustBrightness(benchmark::State &state) { RunAdjustments(state, 120, false, false, false); }
void BM_AdjustGreyScale(benchmark::State &state) { RunAdjustments(state, 100, true, false, false); }
void BM_AdjustAutoContrast(benchmark::State &state) { RunAdjustments(state, 100, false, true, false); }
void BM_AdjustSharpen(benchmark::State &state) { RunAdjustments(state, 100, false, false, true); }
BENCHMARK(BM_AdjustAll)->Apply(Repeated);
BENCHMARK(BM_AdjustAllButGrey)->Apply(Repeated);
BENCHMARK(BM_AdjustBrightness)->Apply(Repeated);
BENCHMARK(BM_AdjustGreyScale)->Apply(Repeated);
BENCHMARK(BM_AdjustAutoContrast)->Apply(Repeated);
BENCHMARK(BM_AdjustSharpen)->Apply(Repeated);

// Blur and sharpen of a colour viewport at each vector level the processor has.
void BM_AdjustSharpenAtLevel(benchmark::State &state)
{
    const auto level = PixelOps::VectorLevel(state.range(0));
    if (level > PixelOps::BestVectorLevel()) {
        state.SkipWithError("the processor lacks this vector code");
        return;
    }
    PixelOps::SetVectorLevel(level);
    RunAdjustments(state, 100, false, false, true);
    PixelOps::SetVectorLevel(PixelOps::BestVectorLevel());
}
BENCHMARK(BM_AdjustSharpenAtLevel)->ArgName("level")->DenseRange(0, 2)->Apply(Repeated);

void BM_SharpenPlainPasses(benchmark::State &state)
{
    const QImage &source = Viewport();
    QImage tmp;
    for (auto _ : state) {
        PixelOps::BlurBitmapPlain(tmp, source);
        PixelOps::SharpenKernelPlain(tmp, tmp);
        benchmark::DoNotOptimize(tmp.constBits());
    }
}
BENCHMARK(BM_SharpenPlainPasses)->Apply(Repeated);

void BM_RotateQuarter(benchmark::State &state)
{
    const QImage &photo = Photo();
    for (auto _ : state) {
        QImage out = PixelOps::Rotate(photo, 1);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_RotateQuarter)->Apply(Repeated)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
