/*
 * Marks misspelled words in the editor while the text is typed. Each paragraph keeps its marks in
 * block user data, together with edit counts and the check generation they belong to. Edits trim
 * the marks and queue the paragraph; a single-shot timer runs Work, which hands the edited
 * paragraphs, then the visible ones, then a time-sliced sweep of the whole text to a worker
 * thread. The worker's results come back queued to Deliver, which keeps only those whose paragraph
 * is unchanged and repaints just what changed in view. Restart moves to a new generation, so every
 * mark becomes stale and results still on the way are dropped. Dictionaries load on a one-thread
 * pool.
 */
#include "workspace/spellingcommands.h"

#include "common/actionmanager.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "editor/documentswap.h"
#include "editor/richedit.h"
#include "editor/textdecorations.h"
#include "settings/settingsmanager.h"
#include "spelling/markcolour.h"
#include "spelling/spellinglanguagesform.h"
#include "spelling/spellingworker.h"
#include "spelling/wordlist.h"
#include "typingaids/autoreplacebase.h"
#include "workspace/workspaceflags.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace {

// Paragraphs handed to the worker at most at once by the sweep: enough to keep it
// busy, few enough that a language change or a new text drops little work.
constexpr int MaxBackgroundInFlight = 512;
// Time the sweep may take of the window's thread per turn of its event loop.
constexpr int SliceMilliseconds = 4;
// Edits in a row are gathered this long before their paragraphs go to the worker.
constexpr int EditDelay = 100;
// More paragraphs than this changed at once (a paste, a new text): the whole
// document is checked anew instead of following each of them.
constexpr int MaxFollowedBlocks = 16;

// Source of TSpellingBlockData::Serial: each new block data gets a fresh number, so Deliver can
// tell whether the paragraph now at a block number is the one that was sent.
quint64 g_serial = 0;

// What the checker keeps of a paragraph: the misspelled words of its last check
// (block positions) and whether that check is current. Block user data is no part
// of the text: not saved, not undone, not copied.
struct TSpellingBlockData : QTextBlockUserData {
    // In block positions, in increasing order as the checker returns them.
    QList<TWordRange> Misses;
    quint64 Serial = ++g_serial;
    // Edits counts changes to the paragraph; CheckedEdits is the value of Edits when the marks
    // were computed, so they are current only while the two are equal.
    quint32 Edits = 0;
    quint32 CheckedEdits = 0;
    int Generation = -1; // of the check the misses come from; -1: none yet
    // The id of the last request sent for this paragraph, looked up in m_inFlight.
    quint64 PendingId = 0;
};

TSpellingBlockData *DataOf(const QTextBlock &block)
{
    return static_cast<TSpellingBlockData *>(block.userData());
}

// The block takes ownership of the new data; it is deleted with the block or when the user data is
// replaced.
TSpellingBlockData *Ensure(QTextBlock block)
{
    auto *data = DataOf(block);
    if (!data) {
        data = new TSpellingBlockData;
        block.setUserData(data);
    }
    return data;
}

// Current means checked in this generation with no edit since the check; a null data is never
// current.
bool IsCurrent(const TSpellingBlockData *data, int generation)
{
    return data && data->Generation == generation && data->CheckedEdits == data->Edits;
}

// Lowers only the first character: "Colour" becomes "colour", and "COLOUR" becomes "cOLOUR".
QString Decapitalised(const QString &word)
{
    QString lower = word;
    if (!lower.isEmpty())
        lower[0] = lower[0].toLower();
    return lower;
}

}

TSpellingCommands::TSpellingCommands(TVylRichEdit &editor, TSettingsManager &settings, TWorkspaceFlags &flags,
                                     TActionManager &actions, QWidget *parent)
    : QObject(parent), m_editor(editor), m_settings(settings), m_flags(flags), m_parent(parent)
{
    m_check = actions.Create(QStringLiteral("actCheckSpelling"), "Check &spelling",
                             "Mark the words the dictionaries do not know");
    m_check->setCheckable(true);
    connect(m_check, &QAction::triggered, this, &TSpellingCommands::actCheckSpellingExecute);
    m_languages = actions.Create(QStringLiteral("actSpellingLanguages"), "Spelling &languages...",
                                 "Choose the dictionaries and the fonts not checked");
    connect(m_languages, &QAction::triggered, this, &TSpellingCommands::actSpellingLanguagesExecute);
    m_next = actions.Create(QStringLiteral("actNextMisspelling"), "Ne&xt misspelling",
                            "Select the next misspelled word", QKeySequence(Qt::SHIFT | Qt::Key_F7));
    connect(m_next, &QAction::triggered, this, &TSpellingCommands::actNextMisspellingExecute);
    m_prev = actions.Create(QStringLiteral("actPrevMisspelling"), "Pre&vious misspelling",
                            "Select the previous misspelled word", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
    connect(m_prev, &QAction::triggered, this, &TSpellingCommands::actPrevMisspellingExecute);

    // One thread for loading, so loads run strictly one after the other and the last one asked for
    // finishes last.
    m_loadPool.setMaxThreadCount(1);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TSpellingCommands::Work);

    // A text opened comes in a document of its own: checked from its start.
    DocumentSwap::Follow(m_editor, this, [this](QTextDocument *document, bool replaced) {
        // Every document that takes the editor's place is followed; only a replacement while
        // checking is on starts a check from the top.
        connect(document, &QTextDocument::contentsChange, this, &TSpellingCommands::ContentsChange);
        if (replaced && m_on)
            Restart();
    });
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TSpellingCommands::CursorMoved);
    // The editor calls back while painting, with the blocks being drawn.
    m_editor.SetDecorationPainter([this](QPainter &painter, const QList<QTextBlock> &blocks) { Paint(painter, blocks); });
    UpdateCommands();
}

TSpellingCommands::~TSpellingCommands()
{
    // The worker ends before what it uses; queued deliveries die with this object.
    m_worker.reset();
}

QString TSpellingCommands::WordListPath(const QString &project) const
{
    // No word-list folder configured: no path, and saving the list is skipped.
    if (m_wordListFolder.isEmpty())
        return QString();
    // Project names hold no separator, full stop or wildcard: they are safe file names.
    return QDir(m_wordListFolder).filePath((project.isEmpty() ? QStringLiteral("_none") : project) +
                                           QStringLiteral(".txt"));
}

void TSpellingCommands::FillToolsMenu(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(m_check);
    menu->addAction(m_languages);
    menu->addAction(m_next);
    menu->addAction(m_prev);
}

// ---- settings and the project ------------------------------------------------------------------

QStringList TSpellingCommands::Languages() const
{
    QStringList codes = SpellingDictionaries::SplitCodes(m_settings.SpellingLanguages());
    // With no language set, one is picked from the installed dictionaries and the LANG environment
    // variable.
    if (codes.isEmpty())
        codes << SpellingDictionaries::DefaultLanguage(SpellingDictionaries::Installed(),
                                                       QString::fromLocal8Bit(qgetenv("LANG")));
    return codes;
}

QStringList TSpellingCommands::SkipFonts() const
{
    return SpellingDictionaries::SplitCodes(m_settings.SpellingSkipFonts());
}

void TSpellingCommands::ApplyProjectSettings()
{
    const bool wanted = m_settings.CheckSpelling();
    // Turning on is repeated even when already on, so the new project's word list and settings are
    // loaded.
    if (wanted)
        SetChecking(true);
    else if (m_on)
        SetChecking(false);
    UpdateCommands();
}

void TSpellingCommands::ProjectRenamed(const QString &from, const QString &to)
{
    const QString oldPath = WordListPath(from);
    if (!oldPath.isEmpty() && QFile::exists(oldPath)) {
        // The target is removed first because QFile::rename does not overwrite an existing file.
        QFile::remove(WordListPath(to));
        QFile::rename(oldPath, WordListPath(to));
    }
}

void TSpellingCommands::ProjectDeleted(const QString &name)
{
    const QString path = WordListPath(name);
    if (!path.isEmpty())
        QFile::remove(path);
}

QList<TDictionaryFiles> TSpellingCommands::WantedDictionaries() const
{
    const QList<TDictionaryFiles> installed = SpellingDictionaries::Installed();
    QList<TDictionaryFiles> wanted;
    for (const QString &code : Languages())
        wanted << SpellingDictionaries::Find(installed, code);
    return wanted;
}

void TSpellingCommands::Refuse(const QString &error)
{
    SetChecking(false);
    // The setting is stored as off too, so the refusal holds at the next start.
    m_settings.SetCheckSpelling(false);
    ShowMessage(error + QLatin1Char('\n') + _("Spell checking stays off."), _("Check spelling"), QMessageBox::Ok,
                QMessageBox::Warning, m_parent);
}

void TSpellingCommands::LoadInBackground(const QList<TDictionaryFiles> &dictionaries)
{
    // A large dictionary takes a second to load: typing goes on meanwhile. Loads run
    // one after the other, so the last one asked for is the one that stays.
    ++m_loading;
    m_idle = false;
    const int serial = ++m_loadSerial;
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
        const QString error = watcher->result();
        watcher->deleteLater();
        --m_loading;
        // A newer load, or turning checking off, bumps m_loadSerial, so an older load's result is
        // ignored.
        if (serial != m_loadSerial || !m_on)
            return;
        if (!error.isEmpty()) {
            Refuse(error);
            return;
        }
        Restart();
    });
    watcher->setFuture(QtConcurrent::run(&m_loadPool, [this, dictionaries] {
        // Runs on the pool thread; an empty string means success.
        QString error;
        return m_speller.Load(dictionaries, &error) ? QString() : error;
    }));
}

bool TSpellingCommands::SetChecking(bool on)
{
    if (on) {
        const QList<TDictionaryFiles> wanted = WantedDictionaries();
        QString error;
        // Stops before any state changes when a wanted dictionary is missing.
        if (!TSpeller::Available(wanted, &error)) {
            Refuse(error);
            return false;
        }
        m_wordList = WordListFile::Load(WordListPath(m_settings.ProjectName()));
        m_speller.SetWordList(m_wordList);
        // The auto-replacement list's sources and the words of its replacements.
        QSet<QString> extra;
        // Words of the auto-replacement list count as correct: each source whole, and every word
        // found inside each replacement.
        if (auto *store = dynamic_cast<TVylAutoReplaceBase *>(m_settings.AutoReplaceStore()); store && store->IsOpen()) {
            TAutoReplaceInfo entry;
            for (bool more = store->First(entry); more; more = store->Next(entry)) {
                extra.insert(entry.Source);
                for (const TWordRange &w : SpellingWords::Find(entry.Replacement, m_speller.Joiners()))
                    extra.insert(entry.Replacement.mid(w.Start, w.Length));
            }
        }
        m_speller.SetExtraWords(extra);
        m_skipFonts.clear();
        // Font families are compared in lower case, as SkipRanges does.
        for (const QString &family : SkipFonts())
            m_skipFonts.insert(family.toLower());
        if (!m_worker) {
            // Created once and kept. The callback is handed to the worker, so it may run on
            // another thread; the queued invocation brings the results to this object's thread.
            m_worker = std::make_unique<TSpellingWorker>(m_speller, [this](QList<TSpellingResult> results) {
                QMetaObject::invokeMethod(
                    this, [this, results = std::move(results)] { Deliver(results); }, Qt::QueuedConnection);
            });
        }
        m_on = true;
        QStringList codes;
        for (const TDictionaryFiles &d : wanted)
            codes << d.Code;
        // The speller is reused only when it holds exactly these dictionaries in this order and no
        // load is still running; otherwise it loads again.
        if (m_speller.IsLoaded() && m_speller.Codes() == codes && m_loading == 0)
            Restart();
        else
            LoadInBackground(wanted);
    } else {
        m_on = false;
        // A load still running ends ignored.
        ++m_loadSerial;
        if (m_worker)
            m_worker->Cancel();
        m_inFlight.clear();
        m_backgroundInFlight = 0;
        m_edited.clear();
        m_timer->stop();
        // Removing the user data deletes every paragraph's marks and counts; turning on again
        // starts from nothing.
        for (QTextBlock b = m_editor.document()->begin(); b.isValid(); b = b.next()) {
            if (b.userData())
                b.setUserData(nullptr);
        }
        m_idle = true;
        m_editor.viewport()->update();
    }
    m_check->setChecked(m_on);
    UpdateCommands();
    // False when turning on was refused.
    return m_on == on;
}

void TSpellingCommands::UpdateCommands()
{
    m_next->setEnabled(m_on);
    m_prev->setEnabled(m_on);
}

void TSpellingCommands::FocusEditor()
{
    if (m_focusEditor)
        m_focusEditor();
}

// ---- following the text ------------------------------------------------------------------------

void TSpellingCommands::ContentsChange(int position, int removed, int added)
{
    if (!m_on)
        return;
    m_idle = false;
    // The word at the end of the edit is being typed while the caret stays there.
    m_typingAt = position + added;
    QTextDocument *document = m_editor.document();
    const QTextBlock first = document->findBlock(position);
    if (!first.isValid()) {
        Restart();
        return;
    }
    const int end = position + added;
    // A block's length includes its separator, hence the -1: true when the inserted text ends
    // inside the first paragraph.
    const bool inOneBlock = end <= first.position() + first.length() - 1;
    int followed = 0;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        // More than MaxFollowedBlocks paragraphs in one edit, or too many gathered since the last
        // Work, and everything is checked anew instead.
        if (++followed > MaxFollowedBlocks || m_edited.size() >= 2 * MaxFollowedBlocks) {
            Restart();
            return;
        }
        TSpellingBlockData *data = Ensure(b);
        ++data->Edits;
        // The marks before the edit stay, those after it move along (in a paragraph
        // edited within itself); a word the edit touches waits for its check.
        const int at = position - b.position();
        // Only the first paragraph keeps marks. Those ending before the edit stay; in an edit
        // within one paragraph, those starting after the removed text move by added - removed.
        // Example: a mark at 10, an edit at 3 removing 2 and adding 5, gives a mark at 13. Marks
        // the edit touches are dropped until the check returns.
        QList<TWordRange> kept;
        if (b == first) {
            for (const TWordRange &m : std::as_const(data->Misses)) {
                if (m.End() < at)
                    kept.append(m);
                else if (inOneBlock && m.Start > at + removed)
                    kept.append({m.Start + added - removed, m.Length});
            }
        }
        data->Misses = kept;
        // A paragraph edited again and again is queued once.
        if (m_edited.isEmpty() || m_edited.last().block() != b)
            m_edited.append(QTextCursor(b));
        // Stops at the first paragraph that reaches past the inserted text.
        if (b.position() + b.length() > end)
            break;
    }
    Schedule(EditDelay);
}

void TSpellingCommands::CursorMoved()
{
    // The caret left the word being typed: repainting shows its hidden mark.
    if (m_typingAt >= 0 && m_editor.textCursor().position() != m_typingAt) {
        m_typingAt = -1;
        if (m_on)
            m_editor.viewport()->update();
    }
}

void TSpellingCommands::Restart()
{
    // A new generation: every paragraph becomes stale, and results of the old one are dropped in
    // Deliver.
    ++m_generation;
    m_edited.clear();
    m_inFlight.clear();
    m_backgroundInFlight = 0;
    if (m_worker)
        m_worker->Cancel();
    m_sweepNext = 0;
    m_idle = false;
    Schedule(0);
}

void TSpellingCommands::Schedule(int delay)
{
    // Only brings the timer forward: with 30 ms left, Schedule(100) changes nothing, while
    // Schedule(0) makes it fire at once.
    if (!m_timer->isActive() || m_timer->remainingTime() > delay)
        m_timer->start(delay);
}

QList<TWordRange> TSpellingCommands::SkipRanges(const QTextBlock &block) const
{
    QList<TWordRange> skip;
    if (m_skipFonts.isEmpty())
        return skip;
    const QString defaultFamily = m_editor.document()->defaultFont().family();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        // The first family of a fragment's format, or the document's default when the format names
        // none.
        QString family = format.fontFamilies().toStringList().value(0);
        if (family.isEmpty())
            family = defaultFamily;
        if (m_skipFonts.contains(family.toLower()))
            skip.append({fragment.position() - block.position(), fragment.length()});
    }
    return skip;
}

bool TSpellingCommands::Queue(const QTextBlock &block, QList<TSpellingRequest> &requests)
{
    TSpellingBlockData *data = Ensure(block);
    // Nothing to send when the marks are current, or when an identical request for this generation
    // and edit count is already on its way.
    if (IsCurrent(data, m_generation))
        return false;
    const auto pending = m_inFlight.constFind(data->PendingId);
    if (pending != m_inFlight.constEnd() && pending->Generation == m_generation && pending->Edits == data->Edits)
        return false;
    const QString text = block.text();
    // An empty paragraph has no words: it is settled here without a request.
    if (text.isEmpty()) {
        data->Misses.clear();
        data->Generation = m_generation;
        data->CheckedEdits = data->Edits;
        return false;
    }
    const quint64 id = m_nextId++;
    data->PendingId = id;
    requests.append({id, text, SkipRanges(block)});
    // The block number, serial and edit count let Deliver find the paragraph and check that it is
    // the same one, unedited.
    m_inFlight.insert(id, {block.blockNumber(), data->Serial, data->Edits, m_generation, false});
    return true;
}

void TSpellingCommands::Work()
{
    if (!m_on || !m_worker)
        return;
    QTextDocument *document = m_editor.document();
    QElapsedTimer clock;
    clock.start();
    // 1. The paragraphs just edited, 2. those in view: before anything else.
    QList<TSpellingRequest> urgent;
    // m_edited holds cursors, so their blocks are still found after edits elsewhere moved them.
    for (const QTextCursor &c : std::as_const(m_edited))
        Queue(c.block(), urgent);
    m_edited.clear();
    for (const QTextBlock &b : TextDecorations::VisibleBlocks(document, m_editor.VisibleDocumentRect()))
        Queue(b, urgent);
    m_worker->Submit(urgent, true);

    // 3. The whole text from the top, a slice at a time. Every paragraph the sweep
    // hands over comes back checked, or edited (and so followed by the edit), or
    // moved by an edit elsewhere, which starts another sweep (see Deliver).
    if (m_sweepNext >= 0) {
        QList<TSpellingRequest> background;
        QTextBlock b = document->findBlockByNumber(m_sweepNext);
        int steps = 0;
        // Stops at the end of the text, when MaxBackgroundInFlight requests are outstanding, or
        // when the slice's time is used up; the clock is read every 64 paragraphs.
        while (b.isValid() && m_backgroundInFlight + background.size() < MaxBackgroundInFlight) {
            if (Queue(b, background))
                m_inFlight[background.last().Id].Background = true;
            b = b.next();
            ++m_sweepNext;
            if (++steps % 64 == 0 && clock.elapsed() >= SliceMilliseconds)
                break;
        }
        m_backgroundInFlight += int(background.size());
        m_worker->Submit(background, false);
        // -1 means the sweep is finished. When it stopped for lack of room, Deliver schedules it
        // again.
        if (!b.isValid())
            m_sweepNext = -1;
        else if (m_backgroundInFlight < MaxBackgroundInFlight)
            Schedule(0); // more on the next turn; else when the worker has caught up
    }
    CheckDone();
}

void TSpellingCommands::CheckDone()
{
    // Emits once per quiet period: m_idle stays true until an edit, a restart or a load clears it.
    if (m_idle || m_sweepNext >= 0 || !m_inFlight.isEmpty() || !m_edited.isEmpty())
        return;
    m_idle = true;
    emit CheckingDone();
}

void TSpellingCommands::Deliver(const QList<TSpellingResult> &results)
{
    if (!m_on)
        return;
    QTextDocument *document = m_editor.document();
    // Only the paragraphs in view whose marks changed are drawn again.
    const QRectF view = m_editor.VisibleDocumentRect();
    QRectF changed;
    for (const TSpellingResult &r : results) {
        const auto it = m_inFlight.find(r.Id);
        // Requests cleared by a restart or by turning off have no entry and are ignored.
        if (it == m_inFlight.end())
            continue;
        const InFlight sent = *it;
        m_inFlight.erase(it);
        if (sent.Background)
            --m_backgroundInFlight;
        if (sent.Generation != m_generation)
            continue;
        const QTextBlock b = document->findBlockByNumber(sent.Block);
        TSpellingBlockData *data = DataOf(b);
        // No data, or another serial, means the block number now holds another paragraph.
        if (!data || data->Serial != sent.Serial) {
            // Moved by an edit above it on the way: another sweep finds it.
            if (m_sweepNext < 0)
                m_sweepNext = 0;
            continue;
        }
        if (data->Edits != sent.Edits)
            continue; // edited on the way: its own check follows
        // Unchanged marks are still marked current below, but cost no repaint.
        if (data->Misses != r.Misses) {
            const QRectF area = document->documentLayout()->blockBoundingRect(b);
            if (area.intersects(view))
                changed |= area;
            data->Misses = r.Misses;
        }
        data->Generation = m_generation;
        data->CheckedEdits = data->Edits;
    }
    if (!changed.isEmpty())
        m_editor.viewport()->update(m_editor.DocumentToViewport(changed).toAlignedRect().adjusted(-2, -2, 2, 4));
    // The sweep goes on once half of its requests have come back.
    if (m_sweepNext >= 0 && m_backgroundInFlight < MaxBackgroundInFlight / 2)
        Schedule(0);
    CheckDone();
}

// ---- drawing ------------------------------------------------------------------------------------

bool TSpellingCommands::HiddenWhileTyping(int start, int end) const
{
    // Hidden only while both the typing position and the caret lie within the word, ends included.
    if (m_typingAt < start || m_typingAt > end)
        return false;
    const int caret = m_editor.textCursor().position();
    return caret >= start && caret <= end;
}

void TSpellingCommands::Paint(QPainter &painter, const QList<QTextBlock> &blocks)
{
    if (!m_on)
        return;
    const QColor colour = SpellingMarks::MarkColour(m_editor.palette().color(QPalette::Base));
    for (const QTextBlock &b : blocks) {
        const TSpellingBlockData *data = DataOf(b);
        // A paragraph not checked yet draws no marks.
        if (!data || data->Generation < 0)
            continue;
        for (const TWordRange &m : data->Misses) {
            if (!HiddenWhileTyping(b.position() + m.Start, b.position() + m.End()))
                TextDecorations::PaintWavyUnderline(painter, m_editor.document(), b, m.Start, m.Length, colour);
        }
    }
}

// The marks as drawn, in document positions, with the word being typed left out as in Paint.
QList<TWordRange> TSpellingCommands::ShownMarks() const
{
    QList<TWordRange> shown;
    if (!m_on)
        return shown;
    for (QTextBlock b = m_editor.document()->begin(); b.isValid(); b = b.next()) {
        const TSpellingBlockData *data = DataOf(b);
        if (!data || data->Generation < 0)
            continue;
        for (const TWordRange &m : data->Misses) {
            if (!HiddenWhileTyping(b.position() + m.Start, b.position() + m.End()))
                shown.append({b.position() + m.Start, m.Length});
        }
    }
    return shown;
}

// ---- the word commands --------------------------------------------------------------------------

const QList<TWordRange> &TSpellingCommands::CurrentMarks(const QTextBlock &block)
{
    // Checks on this thread when the marks are stale, so the commands never wait for the worker;
    // the result counts as current for this generation.
    TSpellingBlockData *data = Ensure(block);
    if (!IsCurrent(data, m_generation)) {
        data->Misses = TSpellingWorker::Check(m_speller, block.text(), m_speller.Joiners(), SkipRanges(block));
        data->Generation = m_generation;
        data->CheckedEdits = data->Edits;
    }
    return data->Misses;
}

void TSpellingCommands::actNextMisspellingExecute()
{
    if (!m_on)
        return;
    QTextDocument *document = m_editor.document();
    // Searching starts after the selection, so a word just selected by this command is not found
    // again.
    const int from = m_editor.textCursor().selectionEnd();
    // From the caret to the end, then from the top back to the caret.
    for (int round = 0; round < 2; ++round) {
        // Round 0 runs from the caret's paragraph to the end, taking marks at or after the caret;
        // round 1 wraps to the top and stops after the caret's paragraph.
        const int after = round == 0 ? from : 0;
        for (QTextBlock b = round == 0 ? document->findBlock(from) : document->begin(); b.isValid(); b = b.next()) {
            if (round == 1 && b.position() > from)
                break;
            for (const TWordRange &m : CurrentMarks(b)) {
                if (b.position() + m.Start >= after) {
                    m_editor.SetSelection(b.position() + m.Start, m.Length, true);
                    m_editor.viewport()->update();
                    return;
                }
            }
        }
    }
    // No misspelling anywhere.
    QApplication::beep();
}

void TSpellingCommands::actPrevMisspellingExecute()
{
    if (!m_on)
        return;
    QTextDocument *document = m_editor.document();
    const int from = m_editor.textCursor().selectionStart();
    for (int round = 0; round < 2; ++round) {
        // Round 0 takes marks ending at or before the selection's start, searching backwards;
        // round 1 wraps to the last paragraph and stops once the paragraphs lie wholly before the
        // caret.
        const int before = round == 0 ? from : document->characterCount();
        for (QTextBlock b = round == 0 ? document->findBlock(from) : document->lastBlock(); b.isValid();
             b = b.previous()) {
            if (round == 1 && b.position() + b.length() <= from)
                break;
            const QList<TWordRange> marks = CurrentMarks(b);
            for (auto m = marks.crbegin(); m != marks.crend(); ++m) {
                if (b.position() + m->End() <= before) {
                    m_editor.SetSelection(b.position() + m->Start, m->Length, true);
                    m_editor.viewport()->update();
                    return;
                }
            }
        }
    }
    QApplication::beep();
}

void TSpellingCommands::FillContextMenu(QMenu *popup, const QPoint &viewportPos)
{
    // The entries of an earlier menu are removed from the popup and deleted first.
    for (const QPointer<QAction> &a : std::as_const(m_menuActions)) {
        if (a) {
            popup->removeAction(a);
            a->deleteLater();
        }
    }
    m_menuActions.clear();
    if (!m_on)
        return;
    const int position = m_editor.PositionAt(viewportPos);
    const QTextBlock block = m_editor.document()->findBlock(position);
    const TSpellingBlockData *data = DataOf(block);
    if (!data)
        return;
    const int at = position - block.position();
    for (const TWordRange &m : data->Misses) {
        // Uses the marks as they are, without checking again. The end is inclusive, so a click
        // just after the word still counts.
        if (at < m.Start || at > m.End())
            continue;
        const QString word = block.text().mid(m.Start, m.Length);
        // The word was added or ignored meanwhile: no entries.
        if (word.isEmpty() || m_speller.IsCorrect(word))
            return;
        const int start = block.position() + m.Start;
        const int length = m.Length;
        QList<QAction *> made;
        const QStringList suggestions = m_speller.Suggest(word, 5);
        for (const QString &s : suggestions) {
            // "&" is doubled so that it shows instead of marking a shortcut.
            auto *a = new QAction(QString(s).replace(QLatin1Char('&'), QLatin1String("&&")), popup);
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
            a->setEnabled(!m_editor.isReadOnly());
            // Position, length and word are captured now; ReplaceWord checks that they still match
            // the text.
            connect(a, &QAction::triggered, this, [=, this] { ReplaceWord(start, length, word, s); });
            made << a;
        }
        if (suggestions.isEmpty()) {
            auto *none = new QAction(_("(no suggestions)"), popup);
            none->setEnabled(false);
            made << none;
        }
        auto *add = new QAction(_("Add to &word list"), popup);
        connect(add, &QAction::triggered, this, [=, this] { AddToWordList(word); });
        auto *ignore = new QAction(_("I&gnore all"), popup);
        connect(ignore, &QAction::triggered, this, [=, this] { IgnoreAll(word); });
        auto *separator = new QAction(popup);
        separator->setSeparator(true);
        made << add << ignore << separator;
        // Inserted before the menu's first entry, so the suggestions come at the top.
        popup->insertActions(popup->actions().value(0), made);
        for (QAction *a : made)
            m_menuActions << a;
        return;
    }
}

void TSpellingCommands::ReplaceWord(int start, int length, const QString &word, const QString &replacement)
{
    QTextDocument *document = m_editor.document();
    QTextCursor cursor(document);
    cursor.setPosition(start);
    // The end is kept below characterCount() - 1, the last position a cursor can take.
    cursor.setPosition(std::min(start + length, document->characterCount() - 1), QTextCursor::KeepAnchor);
    if (m_editor.isReadOnly() || cursor.selectedText() != word) {
        // The text changed under the menu: nothing is replaced.
        QApplication::beep();
        FocusEditor();
        return;
    }
    // In the word's own format; one step for Undo.
    QTextCursor inside(document);
    // A cursor takes the format of the character before it, so start + 1 gives the format of the
    // word's first character.
    inside.setPosition(start + 1);
    const QTextCharFormat format = inside.charFormat();
    {
        const TFlagGuard typingAid(m_flags.TypingAid);
        // The edit block makes the replacement one step for Undo.
        cursor.beginEditBlock();
        cursor.insertText(replacement, format);
        cursor.endEditBlock();
    }
    FocusEditor();
}

void TSpellingCommands::RemoveMarksOf(const QString &word)
{
    for (QTextBlock b = m_editor.document()->begin(); b.isValid(); b = b.next()) {
        TSpellingBlockData *data = DataOf(b);
        if (!data || data->Misses.isEmpty())
            continue;
        const QString text = b.text();
        data->Misses.removeIf([&](const TWordRange &m) {
            const QString marked = text.mid(m.Start, m.Length);
            // Also removes a capitalised form: with "colour" added, a mark on "Colour" goes too.
            return marked == word || (marked.size() == word.size() && Decapitalised(marked) == word);
        });
    }
    m_editor.viewport()->update();
}

void TSpellingCommands::AddToWordList(const QString &word)
{
    if (!m_wordList.contains(word)) {
        m_wordList << word;
        const QString path = WordListPath(m_settings.ProjectName());
        QString reason;
        // A failed save still keeps the word in m_wordList and the speller for this session.
        if (!path.isEmpty() && !WordListFile::Save(path, m_wordList, &reason)) {
            // The word counts for this session all the same.
            ShowMessage(_("The word list could not be saved to %1:").arg(QDir::toNativeSeparators(path)) +
                            QLatin1Char('\n') + reason,
                        _("Check spelling"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
        }
    }
    m_speller.AddWord(word);
    RemoveMarksOf(word);
    FocusEditor();
}

void TSpellingCommands::IgnoreAll(const QString &word)
{
    m_speller.Ignore(word);
    RemoveMarksOf(word);
    FocusEditor();
}

// ---- commands -----------------------------------------------------------------------------------

void TSpellingCommands::actCheckSpellingExecute(bool on)
{
    SetChecking(on);
    // Stores the resulting state, which stays off when turning on was refused.
    m_settings.SetCheckSpelling(m_on);
    FocusEditor();
}

void TSpellingCommands::actSpellingLanguagesExecute()
{
    TSpellingLanguagesForm form(SpellingDictionaries::Installed(), Languages(), SkipFonts(), m_parent);
    if (form.exec() == QDialog::Accepted) {
        m_settings.SetSpellingLanguages(SpellingDictionaries::JoinCodes(form.Languages()));
        m_settings.SetSpellingSkipFonts(form.SkipFonts().join(QLatin1Char(';')));
        // When checking is on, it is applied again so the new dictionaries and skipped fonts take
        // effect.
        if (m_on)
            SetChecking(true);
    }
    FocusEditor();
}
