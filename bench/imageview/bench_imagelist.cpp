// Building the image list of a folder of 10,000 images (search, sort, page
// entries) and stepping through it.
#include "imageview/imagelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Creates, once per process, a temporary folder of 10,000 empty files whose numbers are scrambled
// and whose extensions mix jpg with upper-case TIF. The benchmarks then time the search and entry
// building around a current file, sorting alone through Assign, and one IndexOf lookup.
QString folder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 10000; ++i) {
            // Because 7919 shares no factor with 10000, each number from 0 to 9999 occurs once;
            // for example i = 1 gives "Scan 7919 page.jpg" and i = 0 gives "Scan 0 page.TIF".
            QFile f(dir.path() + QStringLiteral("/Scan %1 page.%2").arg((i * 7919) % 10000).arg(i % 3 ? "jpg" : "TIF"));
            f.open(QIODevice::WriteOnly);
        }
        made = true;
    }
    return dir.path();
}
}

static void BM_BuildImageList10000(benchmark::State &state)
{
    const QString dir = folder();
    const QString current = dir + "/Scan 5000 page.jpg";
    for (auto _ : state) {
        const BuiltImageList built = BuildImageEntries(FindImageFiles(dir, true), current, 1, 1);
        benchmark::DoNotOptimize(built.current);
    }
}
BENCHMARK(BM_BuildImageList10000)->Unit(benchmark::kMillisecond);

static void BM_SortOnly10000(benchmark::State &state)
{
    const QStringList found = FindImageFiles(folder(), true);
    for (auto _ : state) {
        ImageList list;
        list.Assign(found);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_SortOnly10000)->Unit(benchmark::kMillisecond);

static void BM_IndexOf(benchmark::State &state)
{
    ImageList list;
    list.Assign(FindImageFiles(folder(), true));
    // The lookup is made with an upper-cased copy of the entry a third of the way into the list.
    const QString entry = list.At(list.Count() / 3).toUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.IndexOf(entry));
}
BENCHMARK(BM_IndexOf);

BENCHMARK_MAIN();
