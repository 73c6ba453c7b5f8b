// The live language switch after the options dialog's OK: the main window
// with its menus and toolbars, the special-characters window and the extra
// image window open, switched between Dutch and German (catalogue, Qt's
// translations, every window retranslated, then painted). Target: at most
// 300 ms. Anchor in the same run: the same windows retranslated and painted
// without a change of language.
#include "benchmain.h"
#include "common/appinfo.h"
#include "common/interfacelanguage.h"
#include "common/translator.h"
#include "common/translatorsetup.h"
#include "imageview/viewerform.h"
#include "workspace/mainwindow.h"
#include "workspace/quicktextcommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
TMainForm &Window()
{
    static QTemporaryDir dir;
    static std::unique_ptr<TMainForm> window = [] {
        QFile ini(dir.path() + QStringLiteral("/Quillora.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[TMainForm]\n");
        ini.close();
        Startup().ConfigurationFilePath = ini.fileName();
        auto w = std::make_unique<TMainForm>();
        w->resize(1400, 900);
        w->show();
        QApplication::setActiveWindow(w.get());
        w->QuickTexts().actSpecialCharsDlg()->trigger();
        w->Action(QStringLiteral("actViewExtraImageWin"))->trigger();
        QCoreApplication::processEvents();
        return w;
    }();
    return *window;
}

void Paint(TMainForm &w)
{
    QCoreApplication::processEvents();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            benchmark::DoNotOptimize(top->grab().cacheKey());
}

void BM_Anchor_RetranslateSameLanguage(benchmark::State &state)
{
    TMainForm &w = Window();
    InterfaceLanguage::Switch(QStringLiteral("nl"), QString());
    Paint(w);
    for (auto _ : state) {
        TVylFormBase::RetranslateAll();
        Paint(w);
    }
}
BENCHMARK(BM_Anchor_RetranslateSameLanguage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_LanguageSwitch(benchmark::State &state)
{
    TMainForm &w = Window();
    InterfaceLanguage::Switch(QStringLiteral("nl"), QString());
    Paint(w);
    bool german = false;
    for (auto _ : state) {
        german = !german;
        InterfaceLanguage::Switch(german ? QStringLiteral("de") : QStringLiteral("nl"), QString());
        Paint(w);
    }
    state.SetLabel(QStringLiteral("%1 windows open").arg(TVylFormBase::OpenForms().size()).toStdString());
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
}

int main(int argc, char **argv)
{
    // The catalogues built beside the program (build/locale); the bench runs from build/bench.
    return RunBenchmarks(argc, argv, [] {
        Translator::setLocaleFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../locale"));
    });
}
