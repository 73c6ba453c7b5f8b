// Loading and saving a 2 MB RTF transcription (about 400 pages of mixed formatting), and,
// once per run, LibreOffice's headless import of the same file for comparison; and the
// copy of the document that a recovery copy takes on the user-interface thread.
// Once per run, too, the whole-process conversion to plain text by quillora-convert and by
// LibreOffice, in turns on the same file.
// Opening very long texts (300,000, 400,000 and 1,000,000 paragraphs) in the editor, as
// the window does, beside quillora-convert reading the same file in the same run.
//   build/bench/bench_rtf            (set QUILLORA_NO_LIBREOFFICE=1 to leave LibreOffice out)
//   build/bench/bench_rtf --benchmark_filter=OpenLongText   (the long texts alone)
#include "editor/documentswap.h"
#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "editor/textformat.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTextBlock>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const char *const kWords[] = {"the", "manuscript", "reads", "folio", "recto", "verso", "in", "margin", "scribe", "hand",
                              "Łódź", "Ægidius", "über", "señor", "θεός", "летопись", "anno", "domini", "1648", "and"};

// About 3000 characters of text per page, as in a typed transcription.
QTextDocument *makeTranscription(int pages)
{
    auto *doc = new QTextDocument;
    QTextCursor c(doc);
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Times New Roman")});
    base.setFontPointSize(12);
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("bench:stamp.png")),
                     QImage(64, 48, QImage::Format_RGB32));
    unsigned seed = 1;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    bool first = true;
    for (int page = 0; page < pages; ++page) {
        QTextBlockFormat heading;
        heading.setHeadingLevel(2);
        if (!first)
            c.insertBlock(heading, base);
        else
            c.setBlockFormat(heading);
        first = false;
        QTextCharFormat h = base;
        h.setFontWeight(QFont::Bold);
        h.setFontPointSize(14);
        c.insertText(QStringLiteral("Folio %1 recto").arg(page + 1), h);
        for (int para = 0; para < 6; ++para) {
            QTextBlockFormat bf;
            TextFormat::setFirstIndent(bf, 18);
            TextFormat::setSpaceAfter(bf, 6);
            if (para == 3)
                TextFormat::setLineSpacing(bf, 1, 0);
            if (para == 5)
                TextFormat::setTabStops(bf, {{72, 0, 1}, {288, 2, 0}});
            c.insertBlock(bf, base);
            if (para == 4 && page % 2 == 0) {
                c.createList(TextFormat::listFormat(2 + page % 5, 1));
            }
            for (int w = 0; w < 52; ++w) {
                QTextCharFormat f = base;
                switch (next() % 23) {
                case 0:
                    f.setFontWeight(QFont::Bold);
                    break;
                case 1:
                    f.setFontItalic(true);
                    break;
                case 2:
                    TextFormat::setUnderlineType(f, 1);
                    break;
                case 3:
                    TextFormat::setTextColor(f, QColor(0x993300));
                    break;
                case 4:
                    TextFormat::setHighlightColor(f, QColor(0xFFFF00));
                    break;
                case 5:
                    TextFormat::setVerticalPosition(f, 2);
                    break;
                default:
                    break;
                }
                c.insertText(QString::fromUtf8(kWords[next() % 20]) + (w % 17 == 16 ? QStringLiteral("\t") : QStringLiteral(" ")), f);
            }
        }
        if (page % 50 == 0) {
            QTextImageFormat img;
            img.setName(QStringLiteral("bench:stamp.png"));
            img.setWidth(64);
            img.setHeight(48);
            c.insertImage(img);
        }
    }
    return doc;
}

const QByteArray &transcription()
{
    static const QByteArray rtf = [] {
        std::unique_ptr<QTextDocument> doc(makeTranscription(400));
        return RtfWriter().toRtf(doc.get());
    }();
    return rtf;
}

double secondsOf(const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(QStringLiteral("soffice")), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return timer.elapsed() / 1000.0;
}

// LibreOffice's conversion of the file to ODT, with a warm private profile; a one-line
// document converted the same way gives the part that is start-up alone.
void timeLibreOffice()
{
    if (qEnvironmentVariableIsSet("QUILLORA_NO_LIBREOFFICE") || QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        std::printf("LibreOffice: not measured\n");
        return;
    }
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("transcription.rtf"));
    const QString small = dir.filePath(QStringLiteral("line.rtf"));
    QFile f(big);
    f.open(QIODevice::WriteOnly);
    f.write(transcription());
    f.close();
    QFile s(small);
    s.open(QIODevice::WriteOnly);
    s.write("{\\rtf1 one line\\par}");
    s.close();
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    auto convert = [&](const QString &file) {
        return secondsOf({QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"), QStringLiteral("odt"), QStringLiteral("--outdir"),
                          dir.filePath(QStringLiteral("out")), file});
    };
    convert(small); // creates the profile
    const double startup = convert(small);
    const double whole = convert(big);
    std::printf("LibreOffice --convert-to odt of the %lld-byte RTF: %.0f ms (one-line document: %.0f ms, "
                "so about %.0f ms for the import and ODT export)\n",
                static_cast<long long>(transcription().size()), whole * 1000, startup * 1000, (whole - startup) * 1000);
    std::fflush(stdout);
}


QString ConvertProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../quillora-convert"));
}

double ProcessSeconds(const QString &program, const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return timer.elapsed() / 1000.0;
}

// The whole process, start-up included, of converting the transcription to plain text:
// quillora-convert and LibreOffice in turns, three times, the best of each compared.
void timeWholeConversion()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("transcription.rtf"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(transcription());
    f.close();
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const bool withOffice = !qEnvironmentVariableIsSet("QUILLORA_NO_LIBREOFFICE") && !office.isEmpty();
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    const QStringList officeArgs{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                 QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                 QStringLiteral("--outdir"), dir.filePath(QStringLiteral("office")), file};
    if (withOffice)
        ProcessSeconds(office, officeArgs); // creates the profile
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double q = ProcessSeconds(ConvertProgram(), {file, dir.filePath(QStringLiteral("ours.txt"))});
        if (q >= 0)
            ours = std::min(ours, q);
        if (withOffice) {
            const double l = ProcessSeconds(office, officeArgs);
            if (l >= 0)
                theirs = std::min(theirs, l);
        }
    }
    if (ours >= 1e9) {
        std::printf("quillora-convert: not measured (not built beside the benchmarks?)\n");
        return;
    }
    if (!withOffice || theirs >= 1e9)
        std::printf("Whole-process conversion to text: quillora-convert %.0f ms; LibreOffice not measured\n", ours * 1000);
    else
        std::printf("Whole-process conversion to text, best of 3 in turns: quillora-convert %.0f ms, LibreOffice %.0f ms "
                    "(%.0fx faster)\n",
                    ours * 1000, theirs * 1000, theirs / ours);
    std::fflush(stdout);
}

// A transcription of the given number of paragraphs, a line each, some words bold or italic.
QByteArray longText(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n";
    rtf.reserve(qsizetype(paragraphs) * 70);
    for (int i = 1; i <= paragraphs; ++i) {
        rtf += "\\pard ";
        rtf += QByteArray::number(i);
        switch (i % 7) {
        case 0:
            rtf += " {\\b the parish register} records that on this day\\par\n";
            break;
        case 3:
            rtf += " the parish {\\i register} records that on this day\\par\n";
            break;
        default:
            rtf += " the parish register records that on this day was\\par\n";
            break;
        }
    }
    rtf += "}";
    return rtf;
}

}

// Opening a long text as the window does: read into a document of its own, then shown in
// the editor with its first screen laid out and painted. Beside it, in the same run,
// quillora-convert reading the same file (to plain text, the whole process).
static void BM_OpenLongText(benchmark::State &state)
{
    const int paragraphs = int(state.range(0));
    const QByteArray rtf = longText(paragraphs);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.rtf"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    f.close();
    const double convert = ProcessSeconds(ConvertProgram(), {file, dir.filePath(QStringLiteral("long.txt"))});

    TVylRichEdit editor;
    editor.resize(900, 500);
    editor.show();
    QCoreApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QTextDocument> document = DocumentSwap::BlankLike(*editor.document());
        document->setUndoRedoEnabled(false);
        RtfReader reader;
        if (!reader.read(rtf, document.get()))
            state.SkipWithError("read failed");
        document->setUndoRedoEnabled(true);
        DocumentSwap::Show(editor, std::move(document));
        // The first screen laid out and painted.
        editor.viewport()->repaint();
        total += timer.elapsed() / 1000.0;
        state.PauseTiming();
        // The rest of the layout goes on in steps between events; the next round starts afresh.
        DocumentSwap::Show(editor, DocumentSwap::BlankLike(*editor.document()));
        state.ResumeTiming();
    }
    const double open = total / double(state.iterations());
    state.counters["paragraphs"] = paragraphs;
    state.counters["ms_per_100k"] = open * 1000 * 100000.0 / paragraphs;
    state.counters["convert_ms"] = convert * 1000;
    state.counters["open_to_convert"] = convert > 0 ? open / convert : -1;
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_OpenLongText)->Arg(300000)->Arg(400000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_LoadRtf(benchmark::State &state)
{
    const QByteArray &rtf = transcription();
    for (auto _ : state) {
        QTextDocument doc;
        RtfReader reader;
        if (!reader.read(rtf, &doc))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_LoadRtf)->Unit(benchmark::kMillisecond)->MinTime(3);

static void BM_SaveRtf(benchmark::State &state)
{
    QTextDocument doc;
    RtfReader().read(transcription(), &doc);
    for (auto _ : state) {
        const QByteArray rtf = RtfWriter().toRtf(&doc);
        benchmark::DoNotOptimize(rtf.size());
    }
    state.SetBytesProcessed(state.iterations() * transcription().size());
}
BENCHMARK(BM_SaveRtf)->Unit(benchmark::kMillisecond)->MinTime(3);

// The part of a recovery copy done on the user-interface thread: encoding the
// document as RTF (the worker builds the record and writes the file). Beside it,
// copying the document, the other way to hand the text to a worker.
static void BM_RecoveryCopy(benchmark::State &state)
{
    QTextDocument doc;
    RtfReader().read(transcription(), &doc);
    for (auto _ : state) {
        const QByteArray rtf = RtfWriter().toRtf(&doc);
        benchmark::DoNotOptimize(rtf.size());
    }
}
BENCHMARK(BM_RecoveryCopy)->Unit(benchmark::kMillisecond)->MinTime(3);

static void BM_DocumentClone(benchmark::State &state)
{
    QTextDocument doc;
    RtfReader().read(transcription(), &doc);
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(doc.clone());
        benchmark::DoNotOptimize(copy->characterCount());
    }
}
BENCHMARK(BM_DocumentClone)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Transcription: %lld bytes of RTF\n", static_cast<long long>(transcription().size()));
    if (!qEnvironmentVariableIsSet("QUILLORA_NO_CONVERSION")) {
        timeLibreOffice();
        timeWholeConversion();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
