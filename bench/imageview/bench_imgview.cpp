// The image view with a 6000x4000 JPEG: loading until the first frame is drawn (next to
// djpeg decoding the same file), and repaints of a 1920x1080 viewport per zoom and filter.
//
//   bench/bench_imgview --benchmark_filter=FirstFrame|Djpeg   load + first frame vs djpeg
//   bench/bench_imgview --benchmark_filter=Repaint            cached and first, 7 filters x 3 zooms
//   bench/bench_imgview --benchmark_filter=Scroll             25-pixel steps at a fixed zoom
//   bench/bench_imgview --benchmark_filter=Adjust             all four draw-time adjustments
#include "benchmain.h"
#include "benchimages.h"
#include "imageview/imgview.h"
#include "common/messagebox.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Bar = 17;

using BenchImages::BigJpeg;

std::unique_ptr<TVylImgView> MakeView()
{
    auto view = std::make_unique<TVylImgView>();
    view->SetScrollBarSize(Bar);
    view->SetCentered(false);
    view->resize(1920 + Bar, 1080 + Bar);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// One view with the big image, shared by the repaint benchmarks.
TVylImgView &LoadedView()
{
    static std::unique_ptr<TVylImgView> view = [] {
        auto v = MakeView();
        if (!v->LoadImageFile(BigJpeg(), 1))
            std::abort();
        return v;
    }();
    return *view;
}

void ShowAt(TVylImgView &view, int zoom, TStretchFilter filter)
{
    view.SetStretchFilter(filter);
    view.SetStretchFilterZoomedIn(filter);
    view.SetZoom(zoom);
    view.SetBitmapFilter(filter);
    // The middle of the page.
    view.ScrollToCenter(3000, 2000);
}

void BM_Djpeg(benchmark::State &state)
{
    const QString djpeg = BenchImages::DjpegPath();
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg not found");
        return;
    }
    const QString file = BigJpeg();
    for (auto _ : state) {
        if (!BenchImages::RunDjpeg(djpeg, file))
            state.SkipWithError("djpeg failed");
    }
}
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// From LoadImageFile on a fresh view to the painted widget (grab runs the real paint).
void BM_FirstFrame(benchmark::State &state)
{
    const QString file = BigJpeg();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = MakeView();
        state.ResumeTiming();
        if (!view->LoadImageFile(file, 1))
            state.SkipWithError("load failed");
        const QPixmap frame = view->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Repaint of the 1920x1080 viewport: range(0) zoom, range(1) filter, range(2) 1 = cached.
void BM_Repaint(benchmark::State &state)
{
    TVylImgView &view = LoadedView();
    const int zoom = int(state.range(0));
    const auto filter = TStretchFilter(state.range(1));
    const bool cached = state.range(2) != 0;
    ShowAt(view, zoom, filter);
    view.RenderViewport();
    QCoreApplication::processEvents(); // the cache margin is filled after the first frame
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            view.DropScaledCache();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(view.RenderViewport().constBits());
    }
    state.SetLabel(std::string(cached ? "cached" : "first"));
}
BENCHMARK(BM_Repaint)
    ->ArgsProduct({{33, 100, 250}, {0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Scrolling by 25 pixels at a fixed zoom (the Enter step), Lanczos.
void BM_Scroll(benchmark::State &state)
{
    TVylImgView &view = LoadedView();
    ShowAt(view, int(state.range(0)), TStretchFilter::sfLanczos);
    view.RenderViewport();
    QCoreApplication::processEvents();
    int step = 25;
    for (auto _ : state) {
        if (view.VertImagePos() + 1080 + 25 >= view.Geometry().Vert().Range || view.VertImagePos() < 25)
            step = -step;
        view.ScrollBy(0, step);
        benchmark::DoNotOptimize(view.RenderViewport().constBits());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Scroll)->Arg(33)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cached picture plus all four draw-time adjustments over the viewport.
void BM_AdjustedRepaint(benchmark::State &state)
{
    TVylImgView &view = LoadedView();
    ShowAt(view, 100, TStretchFilter::sfMitchell);
    view.SetBrightness(120);
    view.SetGrayScale(true);
    view.SetAutoContrast(true);
    view.SetSharpen(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.RenderViewport().constBits());
    view.SetBrightness(100);
    view.SetGrayScale(false);
    view.SetAutoContrast(false);
    view.SetSharpen(false);
}
BENCHMARK(BM_AdjustedRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [] {
        SetMessageAnswerer([](const ShownMessage &m) {
            qWarning("%s", qPrintable(m.text));
            return QMessageBox::Ok;
        });
        BigJpeg();
    });
}
