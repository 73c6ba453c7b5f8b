// Stepping to the next 6000x4000 JPEG until it is drawn, without and with the next image
// decoded in the background, next to djpeg decoding the same kind of file in the same run.
//
//   bench/bench_imagestep --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Djpeg          (a) the djpeg program on one page (process start included; djpeg_cpu_ms
//                    is its own CPU time)
// Decode         our libjpeg decode of one page, in this process
// ViewStep/0     (b) the view: LoadImageFile of the next page + the drawn frame (grab); a
//                page not decoded ahead is drawn from its first frame (see ViewFirstFrame)
// ViewStep/1     (c) the same with the next page decoded beforehand (not timed)
// WindowStep/0   (b) the main window: "&Next image" (F6) + the image pane's drawn frame
// WindowStep/1   (c) the same with the background decode finished before the step
// Release        freeing one decoded page (what dropping an obsolete page costs the
//                user-interface thread)
// ViewFirstFrame/Z   the view: LoadImageFile of a page not decoded ahead + the drawn frame, at
//                zoom 100 (Z = 100, the top of the page) and fitted to the viewport (Z = 0);
//                full_ms is the time until the whole picture has replaced the first frame
// ListChoice/Z   the main window: a choice from the image list four entries away (never decoded
//                ahead) + the image pane's drawn frame, at zoom 100 and at "Fit page";
//                full_ms as above
//
// The CPU column is the benchmark thread's own time: the background decode runs on
// another thread and is not in it. The viewport is 1920x1080 for the view; the window's
// image pane is whatever part of a 1600x1000 window it gets (shown in the label).
#include "benchimages.h"
#include "imageview/imageformats.h"
#include "workspace/imagepanecommands.h"
#include "imageview/imageprefetch.h"
#include "imageview/jpegdecoder.h"
#include "imageview/imgview.h"
#include "common/appinfo.h"
#include "common/messagebox.h"
#include "workspace/mainwindow.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Bar = 17;
constexpr int Pages = 4;
// The folder of the list choices: far enough apart that no choice was decoded ahead.
constexpr int ChoicePages = 8;
constexpr int ChoiceDistance = 4;

// Different pages in a folder of their own (under the bench's image folder), so that the
// window's list holds only them; made once.
QStringList MakePages(const QString &folder, int count, quint32 firstSeed)
{
    QStringList files;
    const QString dir = BenchImages::Folder() + QLatin1Char('/') + folder;
    for (int i = 1; i <= count; ++i)
        files << BenchImages::PageJpeg(dir, QStringLiteral("page-%1.jpg").arg(i), firstSeed + quint32(i));
    return files;
}

const QStringList &StepPages()
{
    static const QStringList pages = MakePages(QStringLiteral("step"), Pages, 100);
    return pages;
}

const QStringList &ListChoicePages()
{
    static const QStringList pages = MakePages(QStringLiteral("choice"), ChoicePages, 200);
    return pages;
}

// Waits (untimed by the caller) until the shown picture is whole; the milliseconds since `since`.
double WaitForWholePicture(TVylImgView &view, const QElapsedTimer &since)
{
    if (view.PicturePending()) {
        QEventLoop loop;
        QObject::connect(&view, &TVylImgView::PictureCompleted, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return since.isValid() ? double(since.nsecsElapsed()) / 1e6 : 0;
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
            view.FinishPendingPicture();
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
    w.ImgView()->FinishPendingPicture();
    w.ImgView()->grab();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        // At the end of the folder: back to its first page, outside the measurement.
        if (images.CurrentIndex() + 1 >= images.Entries().Count())
            images.OpenImageByPath(pages[0]);
        // A page not decoded ahead is shown from a first frame; its neighbours wait for its
        // full decode, which needs the event loop: finish it here.
        w.ImgView()->FinishPendingPicture();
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

// The decoder alone: the whole page at eighths/8 of its size (8: full size), or (Arg 0) the
// 1920x1080 part at the top at full size.
void BM_PartDecode(benchmark::State &state)
{
    const int eighths = int(state.range(0));
    const QString file = ListChoicePages().first();
    for (auto _ : state) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        const JpegPart part = eighths == 0 ? ReadJpegPart(&f, QRect(2000, 0, 1920, 1080), 8)
                                           : ReadJpegPart(&f, QRect(0, 0, 6000, 4000), eighths);
        if (part.image.isNull())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(part.image.constBits());
    }
}
BENCHMARK(BM_PartDecode)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ViewFirstFrame(benchmark::State &state)
{
    const bool fit = state.range(0) == 0;
    const QStringList &pages = ListChoicePages();
    TImagePrefetcher prefetcher;
    TVylImgView view;
    view.SetScrollBarSize(Bar);
    view.SetCentered(false);
    view.resize(1920 + Bar, 1080 + Bar);
    view.show();
    view.SetPrefetcher(&prefetcher);
    view.SetRememberImageSettings(true);
    view.SetZoom(fit ? TViewGeometry::FitZoom(QSize(1920, 1080), QSize(6000, 4000), true) : 100);
    int current = 0;
    double full = 0;
    for (auto _ : state) {
        current = (current + 1) % ChoicePages;
        QElapsedTimer timer;
        timer.start();
        if (!view.LoadImageFile(pages[current], 1))
            state.SkipWithError("load failed");
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        full += WaitForWholePicture(view, timer);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["full_ms"] = benchmark::Counter(full / double(state.iterations()));
    state.SetLabel(std::string(fit ? "fitted" : "zoom 100") + ", zoom " + std::to_string(view.Zoom()));
}
BENCHMARK(BM_ViewFirstFrame)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);
BENCHMARK(BM_ViewFirstFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);

void BM_ListChoice(benchmark::State &state)
{
    const bool fit = state.range(0) == 0;
    const QStringList &pages = ListChoicePages();
    TMainForm &w = Window();
    ImagePaneCommands &images = w.ImageCommands();
    images.Prefetcher().SetEnabled(true);
    if (!images.OpenImageByPath(pages[0])) {
        state.SkipWithError("open failed");
        return;
    }
    QAction *fitPage = w.findChild<QAction *>(QStringLiteral("actFitPage"));
    if (!fitPage) {
        state.SkipWithError("no Fit page command");
        return;
    }
    if (fitPage->isChecked() != fit)
        fitPage->trigger();
    TVylImgView &view = *w.ImgView();
    WaitForWholePicture(view, QElapsedTimer());
    double full = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Nothing of the last choice runs on: its decode and its neighbours' are done.
        if (!images.Prefetcher().WaitUntilIdle(60000))
            state.SkipWithError("the background decode did not finish");
        QCoreApplication::processEvents();
        const int target = (images.CurrentIndex() + ChoiceDistance) % images.Entries().Count();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        emit images.PictFileCombo()->activated(target);
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        if (images.CurrentIndex() != target)
            state.SkipWithError("the choice was not shown");
        full += WaitForWholePicture(view, timer);
        state.ResumeTiming();
    }
    state.counters["full_ms"] = benchmark::Counter(full / double(state.iterations()));
    const QRect viewport = view.GetViewportRect();
    state.SetLabel(std::string(fit ? "fit page" : "zoom 100") + ", zoom " + std::to_string(view.Zoom()) +
                   ", viewport " + std::to_string(viewport.width()) + "x" + std::to_string(viewport.height()));
    if (fitPage->isChecked())
        fitPage->trigger();
}
BENCHMARK(BM_ListChoice)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);
BENCHMARK(BM_ListChoice)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);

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
    ListChoicePages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
