// Typing at the end of a long transcription (500 pages of mixed formatting) in
// the editor control: the cost of one key, with and without the repaint that
// follows it (the changed lines only, or the whole view), at 100 % and 200 % zoom.
#include "benchmain.h"
#include "editor/editorattributes.h"
#include "editor/richedit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// About 500 words a page: 12 paragraphs of 40 words, a heading every 10 pages,
// a bold or italic word here and there and a larger quotation now and then.
void FillDocument(QTextDocument *document, int pages)
{
    static const QStringList words = QStringLiteral(
        "the parish register records that on this day was baptised the son of John Smith "
        "labourer and Mary his wife witnesses were Thomas Brown and Anne Green of this parish")
                                         .split(QLatin1Char(' '));
    TCursorAttributeHost host(document);
    QTextCursor c(document);
    c.beginEditBlock(); // one layout at the end, as when a file is read
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat quote;
    quote.setFontPointSize(14);
    int w = 0;
    for (int page = 0; page < pages; ++page) {
        if (page % 10 == 0) {
            c.insertText(QStringLiteral("Folio %1").arg(page + 1), plain);
            host.Cursor().setPosition(c.position());
            TParaAttributes(host).SetHeadingStyle(2);
            c.insertBlock();
        }
        for (int p = 0; p < 12; ++p) {
            for (int i = 0; i < 40; ++i, ++w) {
                const QTextCharFormat &f = w % 37 == 0 ? bold : w % 53 == 0 ? italic : p == 7 ? quote : plain;
                c.insertText(words[w % words.size()], f);
                c.insertText(QStringLiteral(" "), plain);
            }
            c.insertBlock();
        }
    }
    c.endEditBlock();
}

struct Fixture {
    TVylRichEdit editor;
    explicit Fixture(int zoom)
    {
        editor.resize(900, 700);
        editor.show();
        editor.document()->setUndoRedoEnabled(false);
        FillDocument(editor.document(), 500);
        editor.document()->setUndoRedoEnabled(true);
        editor.SetZoom(zoom);
        editor.moveCursor(QTextCursor::End);
        editor.document()->documentLayout()->documentSize(); // finish the layout first
        QApplication::processEvents();
    }
    // One typed character; a line of text is ended every 400 characters.
    void Type(int n)
    {
        static const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog ");
        const bool enter = n % 400 == 399;
        const int key = enter ? Qt::Key_Return : text[n % text.size()].toUpper().unicode();
        const QString chars = enter ? QStringLiteral("\r") : QString(text[n % text.size()]);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
    }
};

void BM_TypeAtEnd(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    int n = 0;
    for (auto _ : state)
        f.Type(n++);
    state.counters["chars"] = f.editor.TextLength();
}

// One key and the repaint it causes (of the changed lines), as in the program.
void BM_TypeAtEndAndUpdate(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        f.Type(n++);
        QApplication::processEvents();
    }
}

void BM_TypeAtEndAndPaint(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        f.Type(n++);
        f.editor.viewport()->repaint(); // the whole visible text, as after a scroll
    }
}

void BM_ZoomChange(benchmark::State &state)
{
    Fixture f(100);
    int zoom = 100;
    for (auto _ : state) {
        zoom = zoom == 100 ? 150 : 100;
        f.editor.SetZoom(zoom);
        f.editor.viewport()->repaint();
    }
}

} // namespace

BENCHMARK(BM_TypeAtEnd)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtEndAndUpdate)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtEndAndPaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomChange)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
