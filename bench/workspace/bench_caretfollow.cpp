// "Image follows the caret" in the main window: a decoded 2480x3508 page and a text of
// 40 paragraphs anchored to its lines; the caret moved to a paragraph far from the last
// one, timed to the repainted picture with that line in the band. Target: at most 16 ms.
// Anchor in the same run: the same caret moves and repaints with the setting off.
#include "benchmain.h"
#include "common/appinfo.h"
#include "editor/lineanchor.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "workspace/anchorcommands.h"
#include "workspace/imagepanecommands.h"
#include "workspace/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Lines = 40;

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;

    Window()
    {
        QFile ini(dir.filePath(QStringLiteral("Quillora.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[TMainForm]\n");
        ini.close();
        Startup().ConfigurationFilePath = ini.fileName();
        QImage page(2480, 3508, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int l = 0; l < Lines; ++l)
            for (int y = 200 + 80 * l; y < 240 + 80 * l; ++y)
                for (int x = 120; x < 2300; x += 3)
                    page.setPixel(x, y, qRgb(30, 30, 30));
        const QString image = dir.filePath(QStringLiteral("page.png"));
        page.save(image);

        form = std::make_unique<TMainForm>();
        form->resize(1400, 900);
        form->show();
        QApplication::setActiveWindow(form.get());
        form->ImageCommands().OpenImageByPath(image);
        form->ImgView()->SetZoom(100);
        form->ImgView()->SetRulerVisible(true);
        form->ImgView()->SetRulerHeight(60);
        QTextCursor c(form->Editor()->document());
        for (int l = 0; l < Lines; ++l) {
            if (l > 0)
                c.insertBlock();
            TLineAnchor a;
            a.Image = image;
            a.Box = QRect(120, 200 + 80 * l, 2180, 40);
            QTextBlockFormat f = c.blockFormat();
            LineAnchors::Set(f, {a});
            c.setBlockFormat(f);
            c.insertText(QStringLiteral("Line %1 of the page as it was read").arg(l));
        }
        QCoreApplication::processEvents();
    }
};

Window &TheWindow()
{
    static Window w;
    return w;
}

void CaretMoves(benchmark::State &state, bool follow)
{
    TMainForm &w = *TheWindow().form;
    w.findChild<TAnchorCommands *>()->SetImageFollowsCaret(follow);
    TVylRichEdit *editor = w.Editor();
    int line = 0;
    std::int64_t inBand = 0;
    for (auto _ : state) {
        // Far from the last line: the picture moves by half a page and more.
        line = (line + Lines / 2 + 1) % Lines;
        QTextCursor c(editor->document()->findBlockByNumber(line));
        editor->setTextCursor(c);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.ImgView()->grab().cacheKey());
        // The band's middle on the picture: on the caret's line when the picture followed.
        const int y = w.ImgView()->ControlToBitmap(QPointF(100, w.ImgView()->RulerOffset() + 30)).y();
        inBand += std::abs(y - (220 + 80 * line)) <= 40;
    }
    if (follow && inBand != std::int64_t(state.iterations()))
        state.SkipWithError("the picture did not follow the caret");
    w.findChild<TAnchorCommands *>()->SetImageFollowsCaret(false);
}

void BM_Anchor_CaretMoveOnly(benchmark::State &state)
{
    CaretMoves(state, false);
}

void BM_CaretMoveImageFollows(benchmark::State &state)
{
    CaretMoves(state, true);
}

}

BENCHMARK(BM_Anchor_CaretMoveOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretMoveImageFollows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
