#pragma once
// Spell checking in the editor: marks and suggests, never changes a word by itself.
// Joins the editor and the spelling subsystem. Per project: "Check spelling" on or
// off (off by default), the languages (the desktop's by default) and the fonts not
// checked; the project's word list beside the configuration file (renamed and
// deleted with the project); "Ignore all" for the session; the auto-replacement
// list's words count as known.
//
// Misspelled words get a wavy line drawn over the text (TVylRichEdit's decoration
// painter): the document never changes, so nothing is saved, undone or copied. The
// marks of each paragraph live in its block's user data, shifted along while the
// paragraph is edited and replaced when its new check comes back.
//
// Checking runs off the window's thread (TSpellingWorker): an edited paragraph
// first, then the visible ones, then the rest from the top in small slices
// handed over between events, so that opening a long text never holds up a key.
// The word being typed is not marked until the caret leaves it.
#include "spelling/speller.h"
#include "spelling/spellingwords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTextCursor>
#include <QThreadPool>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPainter;
class QTextBlock;
class QTimer;
class QWidget;
class TActionManager;
class TSettingsManager;
class TSpellingWorker;
class TVylRichEdit;
struct TSpellingResult;
struct TWorkspaceFlags;

class TSpellingCommands : public QObject {
    Q_OBJECT
public:
    TSpellingCommands(TVylRichEdit &editor, TSettingsManager &settings, TWorkspaceFlags &flags,
                      TActionManager &actions, QWidget *parent);
    ~TSpellingCommands() override;

    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // The words of the auto-replacement list (sources and replacements).
    void SetAutoReplaceWords(std::function<QSet<QString>()> f) { m_autoReplaceWords = std::move(f); }
    // Where the word lists live (one file per project).
    void SetWordListFolder(const QString &folder) { m_wordListFolder = folder; }
    QString WordListPath(const QString &project) const;

    void FillToolsMenu(QMenu *menu);
    // Puts the suggestions for the marked word at pos (viewport coordinates), "Add to
    // word list" and "Ignore all" at the top of popup; removes those of the last time.
    void FillContextMenu(QMenu *popup, const QPoint &viewportPos);

    // The project's settings (after the start or a switch): checking on or off, the
    // languages, the word list.
    void ApplyProjectSettings();
    void ProjectRenamed(const QString &from, const QString &to);
    void ProjectDeleted(const QString &name);

    // Turns checking on (false, with a message, when a dictionary is missing) or off.
    bool SetChecking(bool on);
    bool Checking() const { return m_on; }
    // The languages of the project: those chosen, else the desktop's.
    QStringList Languages() const;
    QStringList SkipFonts() const;

    // ---- state (tests, benchmarks)
    // True when every paragraph has its current check.
    bool Idle() const { return m_idle && m_loading == 0; }
    // The misspelled words of the document that show now (the word being typed left
    // out), as document ranges.
    QList<TWordRange> ShownMarks() const;
    TSpeller &Speller() { return m_speller; }
    QStringList WordList() const { return m_wordList; }

    // ---- commands
    QAction *actCheckSpelling() const { return m_check; }
    QAction *actSpellingLanguages() const { return m_languages; }
    QAction *actNextMisspelling() const { return m_next; }
    QAction *actPrevMisspelling() const { return m_prev; }
    void actCheckSpellingExecute(bool on);
    void actSpellingLanguagesExecute();
    void actNextMisspellingExecute();
    void actPrevMisspellingExecute();
    // The menu's word commands, for a word at [start, start + length) of the document.
    void ReplaceWord(int start, int length, const QString &word, const QString &replacement);
    void AddToWordList(const QString &word);
    void IgnoreAll(const QString &word);

signals:
    // Every paragraph has been checked (after a change of text, language or word list).
    void CheckingDone();

private:
    // A paragraph handed to the worker: found again by its number and the identity of
    // its block's data, and current only while its edits and the generation still match.
    struct InFlight {
        int Block = 0;
        quint64 Serial = 0;
        quint32 Edits = 0;
        int Generation = 0;
        bool Background = false;
    };
    void ContentsChange(int position, int removed, int added);
    void CursorMoved();
    // Every paragraph is to be checked anew (the marks stay until then).
    void Restart();
    void Schedule(int delay);
    void Work();
    void Deliver(const QList<TSpellingResult> &results);
    // Emits CheckingDone when nothing is left to do.
    void CheckDone();
    bool Queue(const QTextBlock &block, QList<struct TSpellingRequest> &requests);
    QList<TWordRange> SkipRanges(const QTextBlock &block) const;
    void Paint(QPainter &painter, const QList<QTextBlock> &blocks);
    bool HiddenWhileTyping(int start, int end) const;
    // Marks of block: checked now on this thread when the block has no current check.
    const QList<TWordRange> &CurrentMarks(const QTextBlock &block);
    void RemoveMarksOf(const QString &word);
    QList<TDictionaryFiles> WantedDictionaries() const;
    void LoadInBackground(const QList<TDictionaryFiles> &dictionaries);
    // Checking stays off, with the message why.
    void Refuse(const QString &error);
    void UpdateCommands();
    void FocusEditor();

    TVylRichEdit &m_editor;
    TSettingsManager &m_settings;
    TWorkspaceFlags &m_flags;
    QWidget *m_parent;
    TSpeller m_speller;
    // Loads dictionaries one at a time; goes (waiting for a load) before the speller.
    QThreadPool m_loadPool;
    int m_loading = 0;
    int m_loadSerial = 0;
    std::unique_ptr<TSpellingWorker> m_worker;
    QAction *m_check = nullptr;
    QAction *m_languages = nullptr;
    QAction *m_next = nullptr;
    QAction *m_prev = nullptr;
    QList<QPointer<QAction>> m_menuActions;
    QTimer *m_timer = nullptr;
    bool m_on = false;
    bool m_idle = true;
    int m_generation = 0;
    quint64 m_nextId = 1;
    QHash<quint64, InFlight> m_inFlight;
    int m_backgroundInFlight = 0;
    // Paragraphs edited since the last hand-over (cursors follow the edits).
    QList<QTextCursor> m_edited;
    // The sweep over the whole document: the next block number, -1 when none runs.
    int m_sweepNext = -1;
    // Where the last edit at the caret ended: the word there is being typed.
    int m_typingAt = -1;
    QStringList m_wordList;
    QSet<QString> m_skipFonts;
    QString m_wordListFolder;
    std::function<void()> m_focusEditor;
    std::function<QSet<QString>()> m_autoReplaceWords;
};
