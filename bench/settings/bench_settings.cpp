// Loading and flushing a large configuration file (many projects), and the
// scoped key reads the program does on every image change.
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Builds the text: a main section, a project index of Count and ItemN=PN lines, then one section
// of 40 keys per project; for example, projects=2 gives Item0=P0 and Item1=P1, then sections P0
// and P1 with 80 keys in all.
QByteArray bigIni(int projects)
{
    QByteArray data = "[TMainForm]\nProjectName=P7\nZoomStep=10\n[TMainForm\\Projects]\n";
    data += "Count=" + QByteArray::number(projects) + "\n";
    for (int i = 0; i < projects; ++i)
        data += "Item" + QByteArray::number(i) + "=P" + QByteArray::number(i) + "\n";
    for (int i = 0; i < projects; ++i) {
        data += "[TMainForm\\Projects\\P" + QByteArray::number(i) + "]\n";
        for (int k = 0; k < 40; ++k)
            data += "Key" + QByteArray::number(k) + "=value " + QByteArray::number(k) + "\n";
    }
    return data;
}
}

static void BM_LoadIni(benchmark::State &state)
{
    // The text is built once, outside the timed loop, so only the parse is measured.
    const QByteArray data = bigIni(int(state.range(0)));
    for (auto _ : state) {
        IniFile ini;
        ini.loadFromData(data);
        // Using the section count keeps the parse from being optimized away.
        benchmark::DoNotOptimize(ini.sections().size());
    }
    // Reporting the bytes parsed lets the run show throughput.
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_LoadIni)->Arg(10)->Arg(200);

static void BM_FlushIni(benchmark::State &state)
{
    QTemporaryDir dir;
    IniStorage storage(dir.path() + "/Quillora.ini");
    // The data is loaded once, before timing, so the loop times only flush.
    storage.file().loadFromData(bigIni(200));
    for (auto _ : state)
        benchmark::DoNotOptimize(storage.flush());
}
BENCHMARK(BM_FlushIni);

static void BM_ScopedReads(benchmark::State &state)
{
    IniStorage storage;
    storage.file().loadFromData(bigIni(200));
    TSettingsManager settings(storage, nullptr, nullptr);
    // Global settings are loaded before the loop, so only the reads are timed.
    settings.LoadGlobalSettings();
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.EachPhotoApart());
        benchmark::DoNotOptimize(settings.ImageHighlighterHeight());
        benchmark::DoNotOptimize(settings.AutoText(3));
    }
}
BENCHMARK(BM_ScopedReads);

BENCHMARK_MAIN();
