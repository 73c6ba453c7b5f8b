// Opening the options dialog (made, filled from the store, shown and painted once)
// beside an anchor: a plain dialog with as many ordinary widgets, made, shown and
// painted the same way. The target is at most 150 ms for the options dialog.
#include "benchmain.h"
#include "options/optionsform.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
const QByteArray Ini = "[TMainForm]\nAutoSave=1\nAutoSaveInterval=10\nMeasurementType=1\nIndentAmount=36\n"
                       "EachPhotoApart=1\nSeparateDir=1\nRtfSaveDir=/tmp/texts/\nCounterType=1\nCounterValue=6\n"
                       "AutoReplace=1\nAutoReplaceFile=/tmp/words.qad\nPdfResolution=150\nJpegQuality=75\n";

int WidgetCount()
{
    IniStorage storage;
    storage.file().loadFromData(Ini);
    TSettingsManager settings(storage, nullptr, nullptr);
    settings.LoadGlobalSettings();
    TOptionsForm form(settings, QStringLiteral("help.chm"), QStringLiteral("/tmp"), true);
    return int(form.findChildren<QWidget *>().size());
}

// Shows the dialog and lets it paint once, as opening it on screen does.
void ShowAndPaint(QDialog &dialog)
{
    dialog.show();
    QApplication::processEvents();
    dialog.grab();
}

void BM_OptionsDialogOpen(benchmark::State &state)
{
    IniStorage storage;
    storage.file().loadFromData(Ini);
    TSettingsManager settings(storage, nullptr, nullptr);
    settings.LoadGlobalSettings();
    for (auto _ : state) {
        TOptionsForm form(settings, QStringLiteral("help.chm"), QStringLiteral("/tmp"), true);
        ShowAndPaint(form);
        form.reject();
    }
}
BENCHMARK(BM_OptionsDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlainDialogSameWidgets(benchmark::State &state)
{
    static const int count = WidgetCount();
    state.counters["widgets"] = count;
    for (auto _ : state) {
        QDialog dialog;
        auto *grid = new QGridLayout(&dialog);
        for (int i = 0; i < count; ++i)
            grid->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(i), &dialog), i % 30, i / 30);
        ShowAndPaint(dialog);
        dialog.reject();
    }
}
BENCHMARK(BM_PlainDialogSameWidgets)->Unit(benchmark::kMillisecond)->Iterations(20);
}

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
