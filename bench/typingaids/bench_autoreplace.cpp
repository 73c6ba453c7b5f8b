// The auto-replacement list at its targets: a look-up with the use counted on a list of
// 100,000 entries (median and 99th percentile per word boundary) beside SQLite's own keyed
// select and update; a trigger key with every aid on at the end of a 500-page document
// beside the same key with the aids suspended; and the list editor on 100,000 entries: from
// the command to its first frame beside the store's bare walk, made active again to a key
// handled, and a key of find-as-you-type beside the same key in a plain line edit.
#include "benchmain.h"
#include "common/actionmanager.h"
#include "editor/richedit.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "typingaids/autoreplacelistmodel.h"
#include "typingaids/autoreplacesql.h"
#include "typingaids/editautocorrectionsform.h"
#include "workspace/autoreplacecommands.h"
#include "workspace/workspaceflags.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int Entries = 100000;

QString SourceOf(int i)
{
    return QStringLiteral("w%1x").arg(i * 7919 % 1000003, 7, 36, QLatin1Char('0'));
}

// One list of 100,000 entries for the whole run.
const QString &BigList()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/big.qad");
        TVylAutoReplaceSql store(path);
        QList<std::pair<QString, QString>> entries;
        entries.reserve(Entries);
        for (int i = 0; i < Entries; ++i)
            entries.append({SourceOf(i), QStringLiteral("replacement number %1").arg(i)});
        store.AddMany(entries);
        store.Add(QStringLiteral("teh"), QStringLiteral("the"));
    }
    return path;
}

void ReportPercentiles(benchmark::State &state, std::vector<double> &micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_LookupCounted(benchmark::State &state)
{
    TVylAutoReplaceSql store(BigList());
    store.SetActive(true);
    QRandomGenerator rng(11);
    std::vector<double> micros;
    QElapsedTimer timer;
    for (auto _ : state) {
        const QString source = SourceOf(int(rng.bounded(Entries)));
        timer.start();
        benchmark::DoNotOptimize(store.Lookup(source, true));
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    ReportPercentiles(state, micros);
}
BENCHMARK(BM_LookupCounted)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The anchor: SQLite's prepared keyed select and update on the same file, no Qt around it.
void BM_SqliteSelectAndUpdate(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(BigList()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The store's settings: write-ahead log, normal syncing, each commit copied into the
    // file, the file memory-mapped with a 32 MB page cache, the counts of a stretch of
    // typing in one transaction.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=1", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db, "select * from AutoReplace where source=?", -1, &select, nullptr);
    sqlite3_prepare_v2(db, "update AutoReplace set last_used=?, usage_count=? where source=?", -1, &update, nullptr);
    QRandomGenerator rng(11);
    std::vector<double> micros;
    QElapsedTimer timer;
    for (auto _ : state) {
        const QByteArray source = SourceOf(int(rng.bounded(Entries))).toUtf8();
        timer.start();
        sqlite3_bind_text(select, 1, source.constData(), int(source.size()), SQLITE_STATIC);
        while (sqlite3_step(select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(select, 1));
        sqlite3_reset(select);
        sqlite3_bind_int(update, 1, 20240329);
        sqlite3_bind_int(update, 2, 1);
        sqlite3_bind_text(update, 3, source.constData(), int(source.size()), SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    ReportPercentiles(state, micros);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteSelectAndUpdate)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void SendKey(QWidget *editor, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

// range(0): 1 = every aid on, 0 = suspended (Scroll Lock), the editor's own cost.
void BM_TriggerKey(benchmark::State &state)
{
    QTemporaryDir dir;
    IniStorage storage(dir.path() + QStringLiteral("/Quillora.ini"));
    storage.file().loadFromData("[TMainForm]\nAutoReplace=1\nAutoReplaceFile=" + BigList().toUtf8() +
                                "\nCorrectTwoCaps=1\nCorrectsEcondCap=1\nIgnoreSecondSpace=1\n"
                                "WarnOnCorrection=1\n");
    TSettingsManager settings(storage, nullptr, nullptr, [] { return std::make_unique<TVylAutoReplaceSql>(); });
    settings.LoadGlobalSettings();
    QWidget window;
    TVylRichEdit *editor = new TVylRichEdit(&window);
    editor->resize(700, 800);
    TWorkspaceFlags flags;
    TActionManager actions;
    TAutoReplaceCommands aids(*editor, settings, flags, actions, &window);
    const bool on = state.range(0) != 0;
    aids.SetScrollLockState([on] { return !on; });
    // 500 pages of about 3,000 characters in paragraphs of about 600.
    QString page;
    for (int p = 0; p < 5; ++p)
        page += QString(QStringLiteral("lorem ipsum dolor sit amet consectetur ")).repeated(15) + QLatin1Char('\n');
    editor->setPlainText(page.repeated(500));
    window.show();
    QApplication::processEvents();
    editor->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *c : {"t", "e", "h"})
            SendKey(editor, Qt::Key_T, QString::fromLatin1(c));
        state.ResumeTiming();
        SendKey(editor, Qt::Key_Space, QStringLiteral(" "));
    }
    state.counters["chars"] = editor->document()->characterCount();
}
BENCHMARK(BM_TriggerKey)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The list editor as the user meets it, in the window it opens from: the command, the
// editor's own window, the main window that takes the typing meanwhile.
struct EditorSetup {
    QTemporaryDir dir;
    std::unique_ptr<IniStorage> storage;
    std::unique_ptr<TSettingsManager> settings;
    QWidget window;
    TVylRichEdit *editor = nullptr;
    TWorkspaceFlags flags;
    TActionManager actions;
    std::unique_ptr<TAutoReplaceCommands> aids;
    EditorSetup()
    {
        storage = std::make_unique<IniStorage>(dir.path() + QStringLiteral("/Quillora.ini"));
        storage->file().loadFromData("[TMainForm]\nAutoReplace=1\nAutoReplaceFile=" + BigList().toUtf8() + "\n");
        settings = std::make_unique<TSettingsManager>(*storage, nullptr, nullptr,
                                                      [] { return std::make_unique<TVylAutoReplaceSql>(); });
        settings->LoadGlobalSettings();
        editor = new TVylRichEdit(&window);
        window.resize(900, 700);
        editor->resize(900, 700);
        aids = std::make_unique<TAutoReplaceCommands>(*editor, *settings, flags, actions, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    TVylAutoReplaceSql *Store() const { return dynamic_cast<TVylAutoReplaceSql *>(settings->AutoReplaceStore()); }
};

// Counts the paints of a widget.
class PaintSpy : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the widget has painted (at most ten seconds).
bool UntilPainted(QWidget *widget)
{
    PaintSpy spy;
    widget->installEventFilter(&spy);
    QElapsedTimer clock;
    clock.start();
    while (spy.paints == 0 && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    widget->removeEventFilter(&spy);
    return spy.paints > 0;
}

void SendKeyTo(QWidget *widget, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// From the command "Edit autoreplacements list..." to the editor's grid painted with the
// current row in it, on 100,000 entries.
void BM_ListEditorOpen(benchmark::State &state)
{
    EditorSetup setup;
    QAction *command = setup.actions.Action(QStringLiteral("actAutoTextDlg"));
    for (auto _ : state) {
        // The grid's paint is watched from the moment the window exists: the command
        // creates it, so the paint is caught as the window's first frame comes in.
        command->trigger();
        TEditAutoCorrectionsForm *form = setup.aids->ListEditor();
        if (!form || !UntilPainted(form->sgAutoCorrect()->viewport()) || form->CurrentRow() < 0) {
            state.SkipWithError("the list editor did not show its list");
            break;
        }
        state.PauseTiming();
        form->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setActiveWindow(&setup.window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListEditorOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: the store's ordered walk alone.
void BM_StoreWalk(benchmark::State &state)
{
    TVylAutoReplaceSql store(BigList());
    for (auto _ : state) {
        TAutoReplaceInfo entry;
        int n = 0;
        for (bool ok = store.First(entry); ok; ok = store.Next(entry))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StoreWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the editor's window made active again to a key typed into it handled (its row
// found), after the user typed in the main window meanwhile. range(0): what happened
// meanwhile: 0 nothing, 1 twenty replacements made while typing (their uses counted),
// 2 another program wrote the file (the whole list is read again on another thread while
// the key is handled; swap_cpu_ms: the window thread's time to take it in when it arrives).
void BM_ListEditorReactivate(benchmark::State &state)
{
    EditorSetup setup;
    setup.actions.Action(QStringLiteral("actAutoTextDlg"))->trigger();
    TEditAutoCorrectionsForm *form = setup.aids->ListEditor();
    UntilPainted(form->sgAutoCorrect()->viewport());
    QRandomGenerator rng(5);
    double swapMs = 0;
    int swaps = 0;
    sqlite3 *other = nullptr;
    if (state.range(0) == 2) {
        sqlite3_open_v2(QFile::encodeName(BigList()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(other, 1000);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::setActiveWindow(&setup.window);
        QApplication::processEvents();
        if (state.range(0) == 1) {
            for (int i = 0; i < 20; ++i)
                benchmark::DoNotOptimize(setup.Store()->Lookup(SourceOf(int(rng.bounded(Entries))), true));
        } else if (state.range(0) == 2) {
            const QByteArray sql = "update AutoReplace set usage_count=usage_count+1 where rowid=" +
                                   QByteArray::number(rng.bounded(Entries) + 1);
            sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr);
        }
        form->edAutoText()->setText(QStringLiteral("w00"));
        state.ResumeTiming();
        QApplication::setActiveWindow(form);
        SendKeyTo(form->edAutoText(), Qt::Key_1, QStringLiteral("1"));
        benchmark::DoNotOptimize(form->CurrentRow());
        if (state.range(0) == 2) {
            // The list read again on another thread arrives later: what taking it in costs
            // the window's thread is counted apart.
            state.PauseTiming();
            QEventLoop wait;
            QObject::connect(form->Model(), &QAbstractItemModel::modelReset, &wait, &QEventLoop::quit);
            QTimer::singleShot(10000, &wait, &QEventLoop::quit);
            timespec before{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            wait.exec();
            timespec after{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            swapMs += (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
            ++swaps;
            state.ResumeTiming();
        }
    }
    if (swaps > 0)
        state.counters["swap_cpu_ms"] = swapMs / swaps;
    if (other)
        sqlite3_close(other);
    form->close();
}
BENCHMARK(BM_ListEditorReactivate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

// Find-as-you-type: one key in the source edit of the active editor, its row found among
// 100,000 (range(0) 1), beside the same key in a plain line edit (0, the anchor).
void BM_ListEditorKey(benchmark::State &state)
{
    EditorSetup setup;
    setup.actions.Action(QStringLiteral("actAutoTextDlg"))->trigger();
    TEditAutoCorrectionsForm *form = setup.aids->ListEditor();
    UntilPainted(form->sgAutoCorrect()->viewport());
    QApplication::setActiveWindow(form);
    QLineEdit plain;
    plain.show();
    QWidget *target = state.range(0) ? static_cast<QWidget *>(form->edAutoText()) : &plain;
    const QString keys = QStringLiteral("w0123456789abcdefghijklmnopqrstuvwxyz");
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (k % 8 == 0)
            static_cast<QLineEdit *>(target)->setText(QStringLiteral("w"));
        const QChar c = keys.at(1 + k++ % (keys.size() - 1));
        state.ResumeTiming();
        SendKeyTo(target, Qt::Key_A, QString(c));
        // The grid repaints its new current row: part of what the key costs.
        QApplication::processEvents();
    }
    form->close();
}
BENCHMARK(BM_ListEditorKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
