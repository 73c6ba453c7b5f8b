// The edition exports of a project of 200 images with 40 anchored lines each: the TEI
// document of every text (image sizes read from the files included) and the 200 PAGE
// files' content, beside the anchor of the same run: saving the same texts as RTF.
// The target: a whole export within 2 s.
//   build/bench/bench_edition
#include "editor/lineanchor.h"
#include "editor/rtfwriter.h"
#include "exchange/edition.h"
#include "exchange/pagexml.h"
#include "exchange/teiwriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Images = 200;
constexpr int Lines = 40;

struct Project {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QTextDocument>> documents;
    QList<TEditionText> texts;

    Project()
    {
        QImage page(2480, 3508, QImage::Format_Grayscale8);
        page.fill(255);
        for (int i = 0; i < Images; ++i) {
            const QString name = QStringLiteral("page%1.png").arg(i + 1, 3, 10, QLatin1Char('0'));
            // Small files: the export reads only their headers.
            page.scaled(248, 350).save(dir.filePath(name));
            auto doc = std::make_unique<QTextDocument>();
            QTextCursor c(doc.get());
            for (int l = 0; l < Lines; ++l) {
                if (l > 0)
                    c.insertBlock();
                TLineAnchor a;
                a.Image = name;
                a.Box = QRect(120, 200 + 80 * l, 2200, 60);
                a.Baseline = QLineF(120, 250 + 80 * l, 2320, 252 + 80 * l);
                QTextBlockFormat f = c.blockFormat();
                LineAnchors::Set(f, {a});
                c.setBlockFormat(f);
                c.insertText(QStringLiteral("Line %1 of the page: the parish register records that on this day").arg(l));
            }
            texts << Edition::Read(*doc, dir.path());
            documents.push_back(std::move(doc));
        }
    }
};

Project &TheProject()
{
    static Project project;
    return project;
}

void BM_SaveRtfAnchor(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const auto &doc : p.documents)
            bytes += RtfWriter().toRtf(doc.get()).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SaveRtfAnchor)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ExportTei(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        // As the export runs: the texts read from the documents, the images' sizes, the XML.
        QList<TEditionText> texts;
        for (const auto &doc : p.documents)
            texts << Edition::Read(*doc, p.dir.path());
        const QByteArray xml = TeiWriter::ToXml(texts, Edition::Images(texts), TTeiInfo());
        benchmark::DoNotOptimize(xml.size());
    }
}
BENCHMARK(BM_ExportTei)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ExportPage(benchmark::State &state)
{
    Project &p = TheProject();
    const QList<TEditionImage> images = Edition::Images(p.texts);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (int i = 0; i < images.size(); ++i)
            bytes += PageXml::ToXml(images[i], {p.texts[i]}, QDateTime::currentDateTimeUtc()).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportPage)->Unit(benchmark::kMillisecond)->MinTime(2);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
