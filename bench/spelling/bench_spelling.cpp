// Spell checking of a long transcription (500 pages, about 240 000 words of some
// 20 000 different ones, one in fifty misspelled) in the editor with the window's checker, against anchors
// measured in the same run:
//  - BM_KeyPress/0 (checking off) and /1 (on): one typed key at the end and the
//    events that follow it, including the repaint and the checker's share of the
//    window's thread. The difference is the cost of checking per key.
//  - BM_FullCheck: from turning checking on to the last paragraph checked, beside
//    BM_HunspellList: Debian's `hunspell -l -d en_US` on the same text as plain text.
//  - BM_Memory: heap bytes taken by Hunspell for en_US (H), by the document (D) and
//    by the whole with checking on; the counter "ratio" = (whole - D) / H.
#include "benchmain.h"
#include "editor/richedit.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "common/actionmanager.h"
#include "spelling/dictionaries.h"
#include "spelling/speller.h"
#include "workspace/spellingcommands.h"
#include "workspace/workspaceflags.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace {

constexpr int Pages = 500;

// Words of the en_US dictionary drawn log-uniformly (a few very common words, a
// long tail: about 20 000 different words in 250 000), every fiftieth with two
// letters swapped (mostly a misspelling).
QStringList Vocabulary()
{
    QStringList words;
    QFile dic(SpellingDictionaries::Find(SpellingDictionaries::Installed(), QStringLiteral("en_US")).Dic);
    if (dic.open(QIODevice::ReadOnly)) {
        dic.readLine();
        while (!dic.atEnd()) {
            const QString word = QString::fromUtf8(dic.readLine()).section(QLatin1Char('/'), 0, 0).trimmed();
            if (word.size() > 1 && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLower(); }))
                words << word;
        }
    }
    if (words.isEmpty())
        words << QStringLiteral("word");
    return words;
}

void FillDocument(QTextDocument *document, int pages)
{
    static const QStringList words = Vocabulary();
    QTextCursor c(document);
    c.beginEditBlock();
    QTextCharFormat plain;
    QTextCharFormat italic;
    italic.setFontItalic(true);
    quint64 seed = 12345;
    int w = 0;
    for (int page = 0; page < pages; ++page) {
        for (int p = 0; p < 12; ++p) {
            for (int i = 0; i < 40; ++i, ++w) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                const double u = double(seed >> 11) / double(1ULL << 53);
                const int index = int(std::pow(double(words.size()), u)) - 1;
                QString word = words[std::clamp(index, 0, int(words.size()) - 1)];
                if (w % 50 == 7 && word.size() > 3)
                    std::swap(word[1], word[2]);
                c.insertText(word, w % 53 == 0 ? italic : plain);
                c.insertText(QStringLiteral(" "), plain);
            }
            c.insertBlock();
        }
    }
    c.endEditBlock();
}

size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Fixture {
    QTemporaryDir dir;
    IniStorage storage;
    TSettingsManager settings;
    TWorkspaceFlags flags;
    TActionManager actions;
    TVylRichEdit editor;
    TSpellingCommands spelling;

    Fixture()
        : storage(dir.filePath(QStringLiteral("Quillora.ini"))), settings(storage, nullptr, nullptr),
          spelling(editor, settings, flags, actions, nullptr)
    {
        settings.SetSpellingLanguages(QStringLiteral("en_US"));
        spelling.SetWordListFolder(dir.filePath(QStringLiteral("wordlists")));
        editor.resize(900, 700);
        editor.show();
        editor.document()->setUndoRedoEnabled(false);
        FillDocument(editor.document(), Pages);
        editor.document()->setUndoRedoEnabled(true);
        editor.moveCursor(QTextCursor::End);
        editor.document()->documentLayout()->documentSize();
        QApplication::processEvents();
    }
    bool CheckAll()
    {
        if (!spelling.SetChecking(true))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!spelling.Idle() && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return spelling.Idle();
    }
    void Type(int n)
    {
        static const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog ");
        const bool enter = n % 400 == 399;
        const int key = enter ? int(Qt::Key_Return) : text[n % text.size()].toUpper().unicode();
        const QString chars = enter ? QStringLiteral("\r") : QString(text[n % text.size()]);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
    }
};

QString ExportedText()
{
    static QString path;
    if (path.isEmpty()) {
        static QTemporaryDir dir;
        QTextDocument document;
        FillDocument(&document, Pages);
        path = dir.filePath(QStringLiteral("text.txt"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(document.toPlainText().toUtf8());
    }
    return path;
}

void BM_KeyPress(benchmark::State &state)
{
    Fixture f;
    if (state.range(0) && !f.CheckAll()) {
        state.SkipWithError("checking did not finish");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        f.Type(n++);
        QApplication::processEvents();
    }
    // What the typing left to the checker, also done on the window's thread.
    QElapsedTimer rest;
    rest.start();
    while (state.range(0) && !f.spelling.Idle())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    state.counters["settle_ms"] = double(rest.elapsed());
    state.counters["marks"] = double(f.spelling.ShownMarks().size());
}

void BM_FullCheck(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        f.spelling.SetChecking(false);
        f.spelling.Speller().Unload(); // the dictionary is loaded as part of the work
        if (!f.CheckAll())
            state.SkipWithError("checking did not finish");
    }
    state.counters["marks"] = double(f.spelling.ShownMarks().size());
}

void BM_HunspellList(benchmark::State &state)
{
    const QString text = ExportedText();
    for (auto _ : state) {
        QProcess hunspell;
        hunspell.setStandardInputFile(text);
        hunspell.start(QStringLiteral("hunspell"), {QStringLiteral("-l"), QStringLiteral("-d"), QStringLiteral("en_US")});
        if (!hunspell.waitForFinished(300000)) {
            state.SkipWithError("hunspell did not run (Debian package hunspell)");
            return;
        }
        state.counters["misspelled"] = double(hunspell.readAllStandardOutput().count('\n'));
    }
}

void BM_Memory(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t base = HeapInUse();
        size_t hunspell = 0;
        {
            TSpeller own;
            own.Load({SpellingDictionaries::Find(SpellingDictionaries::Installed(), QStringLiteral("en_US"))});
            hunspell = HeapInUse() - base;
        }
        const size_t before = HeapInUse();
        auto f = std::make_unique<Fixture>();
        const size_t document = HeapInUse() - before;
        f->CheckAll();
        const size_t whole = HeapInUse() - before;
        state.counters["hunspell_MB"] = hunspell / 1e6;
        state.counters["document_MB"] = document / 1e6;
        state.counters["whole_MB"] = whole / 1e6;
        state.counters["ratio"] = double(whole - document) / double(hunspell);
        state.counters["cached_words"] = double(f->spelling.Speller().CachedWords());
    }
}

}

BENCHMARK(BM_KeyPress)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HunspellList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
