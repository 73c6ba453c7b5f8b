// Pdf page extraction against the gs command line with the same device and
// arguments, in the same run: 20 pages at 150 dpi (pages per second), the first
// page alone (time to the first page), and what threads gain: Ghostscript's
// rendering threads, and two instances on two halves of the pdf.
//
//   build/bench/bench_pdfextraction --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "acquisition/ghostscript.h"
#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagenames.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
constexpr int Pages = 20;
constexpr int Dpi = 150;

struct Fixture {
    QTemporaryDir dir;
    QString pdf;
    QString gs;
    Fixture()
    {
        gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
        // The component renders through the helper beside the program in the build tree.
        SetPdfHelperProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../quillora-pdfpages"));
        pdf = dir.filePath(QStringLiteral("bench.pdf"));
        // A page like an archive's born-digital pdf: a text block, rules and a grey picture.
        QByteArray ps = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Times-Roman findfont 11 scalefont setfont\n"
                        "/pic 4096 string def 0 1 4095 { dup 16 mod 16 mul pic 3 1 roll put } for\n1 1 " + QByteArray::number(Pages) +
                        " { /n exch def\n"
                        "gsave 72 500 translate 200 150 scale 64 64 8 [64 0 0 64 0 0] "
                        "{ pic } image grestore\n"
                        "0 1 45 { /y exch def 72 480 y 10 mul sub moveto "
                        "(In the year of our Lord one thousand seven hundred and sixty, the parish records show ) show "
                        "} for\n"
                        "0 1 20 { /k exch def 72 k 30 mul 60 add moveto 540 k 30 mul 60 add lineto stroke } for\n"
                        "showpage } for\n";
        QProcess p;
        p.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, "-"});
        p.waitForStarted();
        p.write(ps);
        p.closeWriteChannel();
        p.waitForFinished(120000);
    }
    QString Out(const QString &name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
};

Fixture &TheFixture()
{
    static Fixture f;
    return f;
}

bool RunGs(const QStringList &extra, const QString &outputTemplate, const QString &pdf)
{
    QProcess p;
    QStringList args{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=jpeg", "-dJPEGQ=80",
                     "-sOutputFile=" + outputTemplate, QStringLiteral("-r%1").arg(Dpi)};
    p.start(TheFixture().gs, args + extra + QStringList{pdf});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

void BM_GsCommandLine(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const QString out = f.Out("cmd") + "/p%03d.jpg";
    for (auto _ : state)
        RunGs({}, out, f.pdf);
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_GsCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GsCommandLineTwoProcesses(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const QString a = f.Out("two-a") + "/p%03d.jpg";
    const QString b = f.Out("two-b") + "/p%03d.jpg";
    for (auto _ : state) {
        QProcess first;
        QProcess second;
        const QStringList common{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=jpeg", "-dJPEGQ=80",
                                 QStringLiteral("-r%1").arg(Dpi)};
        first.start(f.gs, common + QStringList{"-sOutputFile=" + a, "-dFirstPage=1",
                                               QStringLiteral("-dLastPage=%1").arg(Pages / 2), f.pdf});
        second.start(f.gs, common + QStringList{"-sOutputFile=" + b, QStringLiteral("-dFirstPage=%1").arg(Pages / 2 + 1),
                                                QStringLiteral("-dLastPage=%1").arg(Pages), f.pdf});
        first.waitForFinished(300000);
        second.waitForFinished(300000);
    }
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_GsCommandLineTwoProcesses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GsCommandLineFirstPage(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const QString out = f.Out("cmd1") + "/p%03d.jpg";
    for (auto _ : state)
        RunGs({"-dFirstPage=1", "-dLastPage=1"}, out, f.pdf);
}
BENCHMARK(BM_GsCommandLineFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The component: the whole pdf (stopAfter 0) or until page stopAfter is reported
// (the time the first page needs to reach the window).
void RunComponent(benchmark::State &state, int threads, int stopAfter)
{
    const Fixture &f = TheFixture();
    const QString pdf = f.Out(QStringLiteral("component%1-%2").arg(threads).arg(stopAfter)) + "/bench.pdf";
    QFile::remove(pdf);
    QFile::copy(f.pdf, pdf);
    for (auto _ : state) {
        TGhostScript gs;
        gs.SetResolution(Dpi);
        gs.SetJpegQuality(80);
        gs.SetRenderingThreads(threads);
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 firstPage = 0;
        QObject::connect(&gs, &TGhostScript::PageFinished, &loop, [&](int page) {
            if (page == stopAfter) {
                firstPage = clock.nsecsElapsed();
                gs.Cancel();
            }
        });
        QObject::connect(&gs, &TGhostScript::ConversionDone, &loop, &QEventLoop::quit);
        clock.start();
        gs.Convert(PdfPageNames::OutputTemplate(pdf), pdf);
        loop.exec();
        if (stopAfter > 0)
            state.SetIterationTime(double(firstPage) / 1e9);
        else
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    if (stopAfter == 0)
        state.SetItemsProcessed(state.iterations() * Pages);
}

void BM_Component(benchmark::State &state)
{
    RunComponent(state, int(state.range(0)), 0);
}
BENCHMARK(BM_Component)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ComponentFirstPage(benchmark::State &state)
{
    RunComponent(state, 0, 1);
}
BENCHMARK(BM_ComponentFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LocateGhostscriptLibrary();
    if (GhostscriptLibraryPath().isEmpty() || TheFixture().gs.isEmpty()) {
        fprintf(stderr, "Ghostscript (libgs and the gs command) is needed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
