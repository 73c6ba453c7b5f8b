// Enter in the editor with the picture following the typing: from the key press to a
// repainted window with the picture moved and the caret in the new paragraph.
#include "benchmain.h"
#include "editor/richedit.h"
#include "imageview/imagefollower.h"
#include "imageview/imgview.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

// Times Enter in the editor while a TImageFollower keeps the picture beside it in step with the
// typing. PageLike builds a page-sized image from a fixed seed, so every run draws the same
// pixels: in each group of four 9-pixel row bands, three hold dark diagonal strokes on a light
// ground and one is blank. Bench loads the settings, puts the view and the editor side by side in
// a shown window and places the band. The frame benchmark checks after each Enter that the picture
// moved by 25 pixels and the caret is in the next paragraph; the composed benchmark only renders
// the view's viewport.
QImage PageLike(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        const bool text = (y / 9) % 4 != 0;
        for (int x = 0; x < w; ++x) {
            const int v = text && (x / 5 + y / 3) % 7 == 0 ? 40 + int(rng.bounded(30)) : 220 + int(rng.bounded(20));
            row[x] = qRgb(v, v - 8, v - 20);
        }
    }
    return img;
}

// sendEvent delivers both events synchronously, so the editor has handled the key before the call
// returns.
void SendEnter(QWidget *editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

// A page of 2480x3508 in a 1000x800 view beside the editor, the band 60 high at 200,
// and the default settings (NumPixels2Move 25).
struct Bench
{
    IniStorage storage;
    // The settings are built on storage, so storage must stay declared above them and be
    // constructed first.
    TSettingsManager settings{storage, nullptr, nullptr};
    QWidget window;
    // The layout reparents both widgets to window, which deletes them; the struct does not delete
    // them itself.
    TVylImgView *view = new TVylImgView;
    TVylRichEdit *editor = new TVylRichEdit;

    explicit Bench(bool bandShown)
    {
        settings.LoadGlobalSettings();
        settings.LoadProjectSettings();
        auto *layout = new QHBoxLayout(&window);
        view->SetCentered(false);
        view->setFixedSize(1000, 800);
        editor->setFixedSize(700, 800);
        layout->addWidget(view);
        layout->addWidget(editor);
        // The window is shown and its events processed before the picture is assigned, so the view
        // already has its fixed size.
        window.show();
        QApplication::processEvents();
        view->AssignPicture(PageLike(2480, 3508));
        view->SetRulerHeight(60);
        view->SetRulerOffset(200);
        view->SetRulerVisible(bandShown);
    }
};

// range(0): 1 = band shown.
void BM_EnterFrame(benchmark::State &state)
{
    Bench b(state.range(0) != 0);
    TVylImgView *view = b.view;
    TVylRichEdit *editor = b.editor;
    QWidget &window = b.window;
    // Declared after b, the follower is destroyed before the editor, view and settings it refers
    // to.
    TImageFollower follower(*editor, *view, b.settings);
    editor->setFocus();
    // After these 30 lines the caret sits in block 30, the empty paragraph after the last newline.
    for (int i = 0; i < 30; ++i)
        editor->insertPlainText(QStringLiteral("A paragraph of transcribed text that wraps over two lines in the editor.\n"));
    // One untimed repaint, so that the first paint is not counted in the first iteration.
    window.grab();

    int n = 0;
    for (auto _ : state) {
        // At 25 pixels per Enter, 100 steps would move the picture 2500 pixels, close to the 2708
        // a 3508-high page can scroll in an 800-high view; an untimed reset every 100 steps keeps
        // it short of the bottom.
        if (++n % 100 == 0) {
            state.PauseTiming();
            view->ScrollToTop();
            view->MoveHighlighterTo(200);
            state.ResumeTiming();
        }
        const int pos = view->VertImagePos();
        const int block = editor->textCursor().blockNumber();
        SendEnter(editor);
        // The frame the user sees: the window repainted.
        benchmark::DoNotOptimize(window.grab().cacheKey());
        // With pos 300 and block 45 before the key, the check expects 325 and 46; any other result
        // stops the run with an error.
        if (view->VertImagePos() != pos + 25 || editor->textCursor().blockNumber() != block + 1) {
            state.SkipWithError("the picture did not move or the caret is not in the new paragraph");
            break;
        }
    }
    state.SetLabel(state.range(0) ? "band shown" : "no band");
}
BENCHMARK(BM_EnterFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The Enter alone (picture moved, paragraph inserted, view composed), without the window repaint.
void BM_EnterComposed(benchmark::State &state)
{
    Bench b(true);
    TVylImgView *view = b.view;
    TVylRichEdit *editor = b.editor;
    TImageFollower follower(*editor, *view, b.settings);
    int n = 0;
    for (auto _ : state) {
        // Only the scroll is reset here; the highlighter is left where it is.
        if (++n % 100 == 0) {
            state.PauseTiming();
            view->ScrollToTop();
            state.ResumeTiming();
        }
        SendEnter(editor);
        // RenderViewport composes the view's picture without painting the window, so the window
        // repaint stays out of this measurement.
        benchmark::DoNotOptimize(view->RenderViewport().constBits());
    }
}
BENCHMARK(BM_EnterComposed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [] {
        // Any message box is logged and answered with Ok, so nothing waits for a user.
        SetMessageAnswerer([](const ShownMessage &m) {
            qWarning("%s", qPrintable(m.text));
            return QMessageBox::Ok;
        });
    });
}
