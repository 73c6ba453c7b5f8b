// Stepping to the next 6000x4000 JPEG until it is drawn, without and with the next image
// decoded in the background, next to djpeg decoding the same kind of file in the same run.
//
//   bench/bench_imagestep --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Djpeg          (a) the djpeg program on one page (process start included; djpeg_cpu_ms
//                    is its own CPU time)
// Decode         our libjpeg decode of one page, in this process
// ViewStep/0     (b) the view: LoadImageFile of the next page + the drawn frame (grab)
// ViewStep/1     (c) the same with the next page decoded beforehand (not timed)
// WindowStep/0   (b) the main window: "&Next image" (F6) + the image pane's drawn frame
// WindowStep/1   (c) the same with the background decode finished before the step
// Release        freeing one decoded page (what dropping an obsolete page costs the
//                user-interface thread)
//
// The CPU column is the benchmark thread's own time: the background decode runs on
// another thread and is not in it. The viewport is 1920x1080 for the view; the window's
// image pane is whatever part of a 1600x1000 window it gets (shown in the label).
#include "benchimages.h"
#include "imageview/imageformats.h"
#include "workspace/imagepanecommands.h"
#include "imageview/imageprefetch.h"
#include "imageview/imgview.h"
#include "common/appinfo.h"
#include "common/messagebox.h"
#include "workspace/mainwindow.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Bar = 17;
constexpr int Pages = 4;

// Four different pages in a folder of their own, so that the window's list holds only them.
const QStringList &StepPages()
{
    static const QStringList pages = [] {
        QStringList files;
        const QString dir = BenchImages::Folder() + QStringLiteral("/step");
        for (int i = 1; i <= Pages; ++i)
            files << BenchImages::PageJpeg(dir, QStringLiteral("page-%1.jpg").arg(i), quint32(100 + i));
        return files;
    }();
    return pages;
}

void BM_Djpeg(benchmark::State &state)
{
    const QString djpeg = BenchImages::DjpegPath();
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg not found (libjpeg-turbo-progs)");
        return;
    }
    const QString file = StepPages().first();
    const double before = BenchImages::ChildCpuMilliseconds();
    for (auto _ : state) {
        if (!BenchImages::RunDjpeg(djpeg, file))
            state.SkipWithError("djpeg failed");
    }
    state.counters["djpeg_cpu_ms"] =
        benchmark::Counter((BenchImages::ChildCpuMilliseconds() - before) / double(state.iterations()));
}
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Decode(benchmark::State &state)
{
    const QString file = StepPages().first();
    for (auto _ : state) {
        ImageLoadResult result = LoadImagePage(file, nullptr, 0);
        if (!result.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(result.image.constBits());
    }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_ViewStep(benchmark::State &state)
{
    const bool prefetch = state.range(0) != 0;
    const QStringList &pages = StepPages();
    TImagePrefetcher prefetcher;
    TVylImgView view;
    view.SetScrollBarSize(Bar);
    view.SetCentered(false);
    view.resize(1920 + Bar, 1080 + Bar);
    view.show();
    if (prefetch)
        view.SetPrefetcher(&prefetcher);
    if (!view.LoadImageFile(pages[0], 1)) {
        state.SkipWithError("load failed");
        return;
    }
    view.grab();
    QCoreApplication::processEvents();
    int current = 0;
    for (auto _ : state) {
        const int next = (current + 1) % Pages;
        if (prefetch) {
            state.PauseTiming();
            prefetcher.Request({TImagePageKey{pages[next], 1}, TImagePageKey{pages[(current + Pages - 1) % Pages], 1}});
            if (!prefetcher.WaitUntilIdle(60000))
                state.SkipWithError("the background decode did not finish");
            state.ResumeTiming();
        }
        if (!view.LoadImageFile(pages[next], 1))
            state.SkipWithError("load failed");
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        current = next;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(prefetch ? "prefetched" : "decoded now");
}
// The prefetched steps get a fixed count: each waits untimed for one or two decodes.
BENCHMARK(BM_ViewStep)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ViewStep)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The real main window on a configuration file of its own.
TMainForm &Window()
{
    static std::unique_ptr<TMainForm> window = [] {
        const QString dir = BenchImages::Folder() + QStringLiteral("/window");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("/Quillora.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[TMainForm]\n");
        ini.close();
        Startup().ConfigurationFilePath = ini.fileName();
        auto w = std::make_unique<TMainForm>();
        w->resize(1600, 1000);
        w->show();
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
        return w;
    }();
    return *window;
}

void BM_WindowStep(benchmark::State &state)
{
    const bool prefetch = state.range(0) != 0;
    const QStringList &pages = StepPages();
    TMainForm &w = Window();
    ImagePaneCommands &images = w.ImageCommands();
    images.Prefetcher().SetEnabled(prefetch);
    if (!images.OpenImageByPath(pages[0])) {
        state.SkipWithError("open failed");
        return;
    }
    w.ImgView()->grab();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        // At the end of the folder: back to its first page, outside the measurement.
        if (images.CurrentIndex() + 1 >= images.Entries().Count())
            images.OpenImageByPath(pages[0]);
        if (prefetch && !images.Prefetcher().WaitUntilIdle(60000))
            state.SkipWithError("the background decode did not finish");
        QCoreApplication::processEvents();
        state.ResumeTiming();
        images.NextPictActn()->trigger();
        const QPixmap frame = w.ImgView()->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    const QRect viewport = w.ImgView()->GetViewportRect();
    state.SetLabel(std::string(prefetch ? "prefetched" : "decoded now") + ", viewport " +
                   std::to_string(viewport.width()) + "x" + std::to_string(viewport.height()));
    images.Prefetcher().SetEnabled(true);
}
BENCHMARK(BM_WindowStep)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowStep)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// Releasing a decoded page, as a new request does on the user-interface thread.
void BM_Release(benchmark::State &state)
{
    const QString file = StepPages().first();
    for (auto _ : state) {
        state.PauseTiming();
        ImageLoadResult result = LoadImagePage(file, nullptr, 0);
        state.ResumeTiming();
        result.image = QImage();
    }
}
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window must not read or write the user's own settings.
    const QString home = BenchImages::Folder() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    SetMessageAnswerer([](const ShownMessage &m) {
        qWarning("%s: %s", qPrintable(m.caption), qPrintable(m.text));
        return m.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    });
    StepPages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
