#pragma once
// The auto-replacement and auto-correction while typing, joined to the main window: every
// key that ends a word is looked at before the editor takes it (capital rules, second
// space, replacement from the list), and the commands of the list editor window.
//
// The key itself is handed to the editor first and the word before it rewritten after, as
// an undo step of its own: one undo gives back the word as typed (the key stays), a second
// one undoes the typing. Scroll Lock suspends it all.
#include "settings/settingsmanager.h"

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class TActionManager;
class TEditAutoCorrectionsForm;
class TVylAutoReplaceBase;
class TVylRichEdit;
struct TWorkspaceFlags;

class TAutoReplaceCommands : public QObject
{
    Q_OBJECT
public:
    // True while a key the typing aids took is handed on to the editor (the same key
    // reaches every event filter a second time then).
    bool Forwarding() const { return m_forwarding; }
    TAutoReplaceCommands(TVylRichEdit &editor, TSettingsManager &settings, TWorkspaceFlags &flags,
                         TActionManager &actions, QWidget *window);
    ~TAutoReplaceCommands() override;

    // Makes the settings manager's store: the SQLite list, or none when SQLite cannot be
    // started. Tests put a factory of their own here before the main window is created.
    static TSettingsManager::StoreFactory &StoreFactory();

    QAction *actAutoTextDlg() const { return m_autoTextDlg; }
    QAction *actAddReplacement() const { return m_addReplacement; }
    // "Record expansions" (per project): each replacement keeps the abbreviation it
    // replaced in its characters' format, for editions that give both.
    QAction *actRecordExpansions() const { return m_recordExpansions; }
    bool RecordExpansions() const;
    void SetRecordExpansions(bool on);
    // The list editor window while it is open.
    TEditAutoCorrectionsForm *ListEditor() const;
    // Scroll Lock's state (tests set their own).
    void SetScrollLockState(std::function<bool()> state) { m_scrollLock = std::move(state); }

    // After any undo of the editor: an undone rewrite leaves the caret after the key typed.
    void AfterUndo();
    void Retranslate();

    void actAutoTextDlgExecute();
    void actAddReplacementExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the key was dealt with here (handed to the editor or dropped).
    bool EditorKeyPress(QKeyEvent *event);
    // Replaces the n characters before wordEnd with text, in the format of the word.
    // An abbreviation given is kept with the new text as the expansion of it.
    void RewriteWord(int wordEnd, int n, const QString &text, const QTextCharFormat &saved,
                     const QString &abbreviation = QString());
    // Text typed at the end of an expansion is not part of it.
    void CaretMoved();
    QString WordBefore(int wordEnd) const;
    TVylAutoReplaceBase *Store() const;

    TVylRichEdit &m_editor;
    TSettingsManager &m_settings;
    TWorkspaceFlags &m_flags;
    QWidget *m_window;
    QAction *m_autoTextDlg = nullptr;
    QAction *m_addReplacement = nullptr;
    QAction *m_recordExpansions = nullptr;
    QPointer<TEditAutoCorrectionsForm> m_listEditor;
    std::function<bool()> m_scrollLock;
    QTimer m_checkpointTimer;
    bool m_forwarding = false;
    // Rewrites of one key form one undo step.
    bool m_rewroteThisKey = false;
    // The undo steps before the last rewrite and where the caret goes when it is undone.
    int m_undoStepsBefore = -1;
    int m_rewriteCaret = -1;
};
