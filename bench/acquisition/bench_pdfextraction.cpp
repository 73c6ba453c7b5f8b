// Pdf page extraction against the gs command line with the same device and
// arguments, in the same run, on two pdfs of 20 pages rendered at 150 dpi: light
// pages (text, rules and a small picture, as born-digital pdfs) and scanned pages
// (an embedded 2480x3508 JPEG each, as archives hold). For each: the whole pdf
// (pages per second), the first page alone (time to the first page), and what
// threads gain: Ghostscript's rendering threads, and two processes on two halves.
// The component's page handler decodes the first page, as the window does to show it.
// The second argument of each benchmark is the pdf: 0 light, 1 scanned.
//
//   build/bench/bench_pdfextraction --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// BENCH_PDF_HELPER names another helper program (an older build) for a comparison.
#include "acquisition/ghostscript.h"
#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagenames.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
constexpr int Pages = 20;
constexpr int Dpi = 150;

bool RunProcess(const QString &program, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

struct Fixture {
    QTemporaryDir dir;
    QString pdfs[2];
    QString gs;
    Fixture()
    {
        gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
        // The component renders through the helper beside the program in the build tree.
        const QString helper = qEnvironmentVariable("BENCH_PDF_HELPER");
        SetPdfHelperProgram(!helper.isEmpty() ? helper
                                              : QCoreApplication::applicationDirPath() + QStringLiteral("/../quillora-pdfpages"));
        pdfs[0] = dir.filePath(QStringLiteral("light.pdf"));
        pdfs[1] = dir.filePath(QStringLiteral("scanned.pdf"));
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
        RunProcess(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdfs[0], "-"}, ps);
        MakeScannedPdf();
    }
    // A scan of a printed page at 300 dpi: paper-coloured grain, sixty lines of text, a
    // slight blur; each page shifted a little so that no two JPEGs are alike. pdfwrite
    // embeds the JPEGs as they are, as scanning software does.
    void MakeScannedPdf()
    {
        // ImageMagick's own program (Debian names it so), else whatever "convert" is.
        QString convert = QStandardPaths::findExecutable(QStringLiteral("convert-im6.q16"));
        if (convert.isEmpty())
            convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        const QString base = dir.filePath(QStringLiteral("scan.ppm"));
        QString text;
        const QStringList words = QStringLiteral("in the year of our lord one thousand seven hundred and sixty "
                                                 "the parish records show that baptisms were held").split(' ');
        for (int line = 0; line < 60; ++line) {
            for (int w = 0; w < 9; ++w)
                text += words.at((line * 7 + w * 5 + line * w) % words.size()) + QLatin1Char(' ');
            text += QLatin1Char('\n');
        }
        RunProcess(convert, {"-size", "2480x3508", "xc:#ece3cf", "-attenuate", "0.5", "+noise", "Gaussian", "-fill",
                             "#2a2218", "-font", "DejaVu-Serif", "-pointsize", "44", "-interline-spacing", "6",
                             "-annotate", "+220+320", text, "-blur", "0x0.6", base});
        QByteArray ps = "%!PS\n/scan { /f exch def << /PageSize [595.28 841.89] >> setpagedevice\n"
                        "gsave 595.28 841.89 scale /DeviceRGB setcolorspace\n"
                        "<< /ImageType 1 /Width 2480 /Height 3508 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                        "/ImageMatrix [2480 0 0 -3508 0 3508] /DataSource f (r) file /DCTDecode filter >> image\n"
                        "grestore showpage } def\n";
        const QString scans = Out(QStringLiteral("scans"));
        for (int page = 1; page <= Pages; ++page) {
            const QString jpeg = scans + QStringLiteral("/p%1.jpg").arg(page);
            RunProcess(convert, {base, "-roll", QStringLiteral("+%1+%2").arg(page * 7).arg(page * 3), "-quality", "85", jpeg});
            ps += "(" + jpeg.toUtf8() + ") scan\n";
        }
        RunProcess(gs, {"-q", "-dSAFER", "--permit-file-read=" + scans + "/", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                        "-sOutputFile=" + pdfs[1], "-"},
                   ps);
        QFile::remove(base);
    }
    QString Out(const QString &name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    bool Ready() const { return QFileInfo(pdfs[0]).size() > 0 && QFileInfo(pdfs[1]).size() > Pages * 500000; }
};

Fixture &TheFixture()
{
    static Fixture f;
    return f;
}

bool RunGs(const QStringList &extra, const QString &outputTemplate, const QString &pdf)
{
    QStringList args{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=jpeg", "-dJPEGQ=80",
                     "-sOutputFile=" + outputTemplate, QStringLiteral("-r%1").arg(Dpi)};
    return RunProcess(TheFixture().gs, args + extra + QStringList{pdf});
}

const char *KindLabel(int kind)
{
    return kind == 0 ? "light" : "scanned";
}

void BM_GsCommandLine(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const int kind = int(state.range(0));
    const QString out = f.Out(QStringLiteral("cmd%1").arg(kind)) + "/p%03d.jpg";
    for (auto _ : state)
        RunGs({}, out, f.pdfs[kind]);
    state.SetItemsProcessed(state.iterations() * Pages);
    state.SetLabel(KindLabel(kind));
}
BENCHMARK(BM_GsCommandLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GsCommandLineTwoProcesses(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const int kind = int(state.range(0));
    const QString a = f.Out(QStringLiteral("two-a%1").arg(kind)) + "/p%03d.jpg";
    const QString b = f.Out(QStringLiteral("two-b%1").arg(kind)) + "/p%03d.jpg";
    for (auto _ : state) {
        QProcess first;
        QProcess second;
        const QStringList common{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=jpeg", "-dJPEGQ=80",
                                 QStringLiteral("-r%1").arg(Dpi)};
        first.start(f.gs, common + QStringList{"-sOutputFile=" + a, "-dFirstPage=1",
                                               QStringLiteral("-dLastPage=%1").arg(Pages / 2), f.pdfs[kind]});
        second.start(f.gs, common + QStringList{"-sOutputFile=" + b, QStringLiteral("-dFirstPage=%1").arg(Pages / 2 + 1),
                                                QStringLiteral("-dLastPage=%1").arg(Pages), f.pdfs[kind]});
        first.waitForFinished(300000);
        second.waitForFinished(300000);
    }
    state.SetItemsProcessed(state.iterations() * Pages);
    state.SetLabel(KindLabel(kind));
}
BENCHMARK(BM_GsCommandLineTwoProcesses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GsCommandLineFirstPage(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const int kind = int(state.range(0));
    const QString out = f.Out(QStringLiteral("cmd1-%1").arg(kind)) + "/p%03d.jpg";
    for (auto _ : state)
        RunGs({"-dFirstPage=1", "-dLastPage=1"}, out, f.pdfs[kind]);
    state.SetLabel(KindLabel(kind));
}
BENCHMARK(BM_GsCommandLineFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The component: the whole pdf (stopAfter 0) or until page stopAfter is reported
// (the time the first page needs to reach the window).
void RunComponent(benchmark::State &state, int threads, int kind, int stopAfter)
{
    const Fixture &f = TheFixture();
    const QString pdf = f.Out(QStringLiteral("component%1-%2-%3").arg(threads).arg(kind).arg(stopAfter)) + "/bench.pdf";
    QFile::remove(pdf);
    QFile::copy(f.pdfs[kind], pdf);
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
                return;
            }
            // The window shows the first page as soon as it arrives: it decodes it.
            if (page == 1)
                benchmark::DoNotOptimize(QImage(PdfPageNames::PageFile(pdf, page)).width());
        });
        QObject::connect(&gs, &TGhostScript::ConversionDone, &loop, &QEventLoop::quit);
        clock.start();
        gs.Convert(PdfPageNames::OutputTemplate(pdf), pdf);
        loop.exec();
        if (stopAfter > 0)
            state.SetIterationTime(double(firstPage) / 1e9);
        else
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (gs.Result() != TGhostScript::Outcome::Succeeded && stopAfter == 0)
            state.SkipWithError("the conversion failed");
    }
    if (stopAfter == 0)
        state.SetItemsProcessed(state.iterations() * Pages);
    state.SetLabel(KindLabel(kind));
}

// range(0): Ghostscript's rendering threads; range(1): the pdf.
void BM_Component(benchmark::State &state)
{
    RunComponent(state, int(state.range(0)), int(state.range(1)), 0);
}
BENCHMARK(BM_Component)->Args({0, 0})->Args({2, 0})->Args({0, 1})->Args({2, 1})->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ComponentFirstPage(benchmark::State &state)
{
    RunComponent(state, 0, int(state.range(0)), 1);
}
BENCHMARK(BM_ComponentFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LocateGhostscriptLibrary();
    if (GhostscriptLibraryPath().isEmpty() || TheFixture().gs.isEmpty() || !TheFixture().Ready()) {
        fprintf(stderr, "Ghostscript (libgs and the gs command) and ImageMagick's convert are needed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
