#include "workspace/autoreplacecommands.h"

#include "common/actionmanager.h"
#include "common/messagebox.h"
#include "common/notice.h"
#include "common/translator.h"
#include "editor/expansion.h"
#include "editor/richedit.h"
#include "typingaids/autocorrectrules.h"
#include "typingaids/autoreplacesql.h"
#include "typingaids/editautocorrectionsform.h"
#include "typingaids/scrolllock.h"
#include "typingaids/sounds.h"
#include "workspace/workspaceflags.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <sqlite3.h>

namespace {

// Suspends the editor's screen updates for a rewrite and resumes them however it ends.
class TUpdatesSuspended {
public:
    explicit TUpdatesSuspended(QWidget &widget) : m_widget(widget), m_was(widget.updatesEnabled())
    {
        m_widget.setUpdatesEnabled(false);
    }
    ~TUpdatesSuspended() { m_widget.setUpdatesEnabled(m_was); }

private:
    QWidget &m_widget;
    bool m_was;
};

// The character a key types as the rules count it: Enter 13, Tab 9, else the key's text.
char16_t TypedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier)
        return 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return (event->modifiers() & Qt::ShiftModifier) ? 0 : 13;
    case Qt::Key_Tab: return 9;
    default: break;
    }
    const QString text = event->text();
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

// A replacement as it goes into the text: control characters other than Tab and line
// breaks (NUL, 0x14 from older lists) have no place in a text and no form in the saved
// file, so they are left out, and the screen shows what the file will hold.
QString TypedForm(QString replacement)
{
    replacement.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')) || c.unicode() == 0x7f;
    });
    return replacement;
}

} // namespace

TSettingsManager::StoreFactory &TAutoReplaceCommands::StoreFactory()
{
    static TSettingsManager::StoreFactory factory = []() -> std::unique_ptr<AutoReplaceStoreHandle> {
        if (sqlite3_initialize() != SQLITE_OK)
            return nullptr;
        auto store = std::make_unique<TVylAutoReplaceSql>();
        store->SetProblemHandler([](const QString &text, bool duringTyping) {
            // Found while typing: told beside the window, so that no key goes to the message.
            if (duringTyping)
                ShowNotice(text, _("Autoreplacement"), QMessageBox::Warning, QApplication::activeWindow());
            else
                ShowMessage(text, _("Autoreplacement"), QMessageBox::Ok, QMessageBox::Warning);
        });
        return store;
    };
    return factory;
}

TAutoReplaceCommands::TAutoReplaceCommands(TVylRichEdit &editor, TSettingsManager &settings, TWorkspaceFlags &flags,
                                           TActionManager &actions, QWidget *window)
    : QObject(window), m_editor(editor), m_settings(settings), m_flags(flags), m_window(window),
      m_scrollLock([] { return ScrollLockOn(); })
{
    m_autoTextDlg = actions.Create(QStringLiteral("actAutoTextDlg"), "Edit autoreplacements list...");
    m_addReplacement = actions.Create(QStringLiteral("actAddReplacement"), "Add selection to replacements list...",
                                      nullptr, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    connect(m_autoTextDlg, &QAction::triggered, this, &TAutoReplaceCommands::actAutoTextDlgExecute);
    connect(m_addReplacement, &QAction::triggered, this, &TAutoReplaceCommands::actAddReplacementExecute);
    m_recordExpansions = actions.Create(QStringLiteral("actRecordExpansions"), "&Record expansions",
                                        "Each autoreplacement remembers the abbreviation it replaced, for a TEI export "
                                        "that gives both");
    m_recordExpansions->setCheckable(true);
    m_recordExpansions->setChecked(RecordExpansions());
    connect(m_recordExpansions, &QAction::triggered, this, &TAutoReplaceCommands::SetRecordExpansions);
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TAutoReplaceCommands::CaretMoved);
    // Without the SQLite library there is no list to edit.
    m_autoTextDlg->setEnabled(Store() != nullptr);
    m_addReplacement->setEnabled(Store() != nullptr);
    // Installed after the image follower's filter, so it sees each key first.
    m_editor.installEventFilter(this);
    // Counted uses reach the list file itself once the typing pauses.
    m_checkpointTimer.setSingleShot(true);
    m_checkpointTimer.setInterval(3000);
    connect(&m_checkpointTimer, &QTimer::timeout, this, [this] {
        if (TVylAutoReplaceBase *store = Store()) {
            store->Checkpoint();
            // Refused or held by another program: tried again at the next pause.
            if (store->HasPendingWrites())
                m_checkpointTimer.start();
        }
    });
}

TAutoReplaceCommands::~TAutoReplaceCommands()
{
    delete m_listEditor;
}

TEditAutoCorrectionsForm *TAutoReplaceCommands::ListEditor() const
{
    return m_listEditor;
}

TVylAutoReplaceBase *TAutoReplaceCommands::Store() const
{
    return dynamic_cast<TVylAutoReplaceBase *>(m_settings.AutoReplaceStore());
}

void TAutoReplaceCommands::Retranslate()
{
    if (m_listEditor)
        m_listEditor->Retranslate();
}

bool TAutoReplaceCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_editor || event->type() != QEvent::KeyPress || m_forwarding)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Undo)) {
        m_forwarding = true;
        QCoreApplication::sendEvent(&m_editor, event);
        m_forwarding = false;
        AfterUndo();
        return true;
    }
    return EditorKeyPress(key);
}

QString TAutoReplaceCommands::WordBefore(int wordEnd) const
{
    return AutoCorrectRules::ExaminedWord(m_editor.TextRange(m_editor.FindWordLeft(wordEnd), wordEnd));
}

bool TAutoReplaceCommands::EditorKeyPress(QKeyEvent *event)
{
    const char16_t k = TypedCharacter(event);
    if (!AutoCorrectRules::IsTrigger(k) || m_scrollLock() || m_editor.isReadOnly())
        return false;
    QTextCursor caret = m_editor.textCursor();
    if (caret.hasSelection())
        return false;

    const int p = caret.position();
    const QTextCharFormat saved = m_editor.currentCharFormat();
    // The editor puts the paragraph break in after this handler: the word ends at the caret.
    const int e = p;
    const QString w = WordBefore(e);
    AutoCorrectRules::TOptions options;
    options.CorrectTwoCaps = m_settings.CorrectTwoCaps();
    options.ExceptionIJ = m_settings.ExceptionIJ();
    options.CorrectsEcondCap = m_settings.CorrectsEcondCap();
    options.IgnoreSecondSpace = m_settings.IgnoreSecondSpace();

    const bool dropped = AutoCorrectRules::DropsSecondSpace(k, w, options);
    if (!dropped) {
        // The key goes into the text first, as typing of its own.
        const int before = m_editor.document()->characterCount();
        m_forwarding = true;
        QCoreApplication::sendEvent(&m_editor, event);
        m_forwarding = false;
        if (m_editor.document()->characterCount() != before + 1 || m_editor.textCursor().position() != p + 1)
            return true;
    }

    m_rewroteThisKey = false;
    const int undoStepsBefore = m_editor.document()->availableUndoSteps();
    TFlagGuard typingAid(m_flags.TypingAid);
    QString word = w;
    if (!dropped) {
        if (const std::optional<QString> corrected = AutoCorrectRules::CorrectCapitals(w, options)) {
            RewriteWord(e, int(w.size()), *corrected, saved);
            word = *corrected;
        }
    }
    if (m_settings.AutoReplace()) {
        if (TVylAutoReplaceBase *store = Store()) {
            word = WordBefore(e);
            const QString replacement = TypedForm(word.isEmpty() ? QString() : store->Lookup(word, true));
            if (!replacement.isEmpty())
                RewriteWord(e, int(word.size()), replacement, saved, RecordExpansions() ? word : QString());
            // The counts wait for the pause in the typing.
            if (store->HasPendingWrites())
                m_checkpointTimer.start();
        }
    }
    if (m_rewroteThisKey) {
        m_undoStepsBefore = undoStepsBefore;
        // In the text as typed, the key sits at p.
        m_rewriteCaret = dropped ? p : p + 1;
    }
    return true;
}

void TAutoReplaceCommands::RewriteWord(int wordEnd, int n, const QString &text, const QTextCharFormat &saved,
                                       const QString &abbreviation)
{
    TUpdatesSuspended suspended(m_editor);
    QTextDocument *document = m_editor.document();
    // The new text takes the format of the word's first character.
    QTextCursor first(document);
    first.setPosition(wordEnd - n + 1);
    QTextCharFormat wordFormat = first.charFormat();
    Expansions::Set(wordFormat, abbreviation);

    QTextCursor rewrite(document);
    if (m_rewroteThisKey)
        rewrite.joinPreviousEditBlock();
    else
        rewrite.beginEditBlock();
    rewrite.setPosition(wordEnd - n);
    rewrite.setPosition(wordEnd, QTextCursor::KeepAnchor);
    rewrite.insertText(text, wordFormat);
    rewrite.endEditBlock();
    m_rewroteThisKey = true;

    // The editor's caret moved with the text after it; the next character keeps the format
    // that was in force before the key.
    m_editor.setCurrentCharFormat(saved);
    m_editor.ensureCursorVisible();

    if (m_settings.WarnOnCorrection()) {
        const QString sound = m_settings.WarningSound();
        if (!sound.isEmpty() && QFileInfo::exists(sound))
            TypingSounds().PlayWaveFile(sound);
        else
            TypingSounds().Exclamation();
    }
}

bool TAutoReplaceCommands::RecordExpansions() const
{
    return m_settings.Storage().readInteger(m_settings.ScopedPath(QStringLiteral("RecordExpansions")), 0) != 0;
}

void TAutoReplaceCommands::SetRecordExpansions(bool on)
{
    m_settings.Storage().writeInteger(m_settings.ScopedPath(QStringLiteral("RecordExpansions")), on ? 1 : 0);
    m_recordExpansions->setChecked(on);
}

void TAutoReplaceCommands::CaretMoved()
{
    const QTextCharFormat current = m_editor.currentCharFormat();
    const QString abbreviation = Expansions::Of(current);
    if (abbreviation.isEmpty())
        return;
    // Inside the expansion (the character after the caret is part of it) typing corrects it.
    const QTextCursor caret = m_editor.textCursor();
    QTextCursor after(m_editor.document());
    after.setPosition(caret.position());
    if (!after.atBlockEnd()) {
        after.movePosition(QTextCursor::NextCharacter);
        if (Expansions::Of(after.charFormat()) == abbreviation)
            return;
    }
    QTextCharFormat format = current;
    Expansions::Set(format, QString());
    m_editor.setCurrentCharFormat(format);
}

void TAutoReplaceCommands::AfterUndo()
{
    QTextDocument *document = m_editor.document();
    // The rewrite undone: the undo history stands where it stood before it.
    if (m_undoStepsBefore < 0 || document->availableUndoSteps() != m_undoStepsBefore ||
        document->availableRedoSteps() < 1)
        return;
    QTextCursor caret = m_editor.textCursor();
    caret.setPosition(std::clamp(m_rewriteCaret, 0, document->characterCount() - 1));
    m_editor.setTextCursor(caret);
}

void TAutoReplaceCommands::actAutoTextDlgExecute()
{
    TVylAutoReplaceBase *store = Store();
    if (!store)
        return;
    if (!m_listEditor) {
        m_listEditor = new TEditAutoCorrectionsForm(store, m_settings, [this] { return m_editor.SelText(); });
        m_listEditor->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_listEditor, &TEditAutoCorrectionsForm::Closed, this, [this] {
            if (m_window)
                m_window->activateWindow();
        });
        m_listEditor->CentreOver(m_window);
    }
    m_listEditor->show();
    m_listEditor->raise();
    m_listEditor->activateWindow();
}

void TAutoReplaceCommands::actAddReplacementExecute()
{
    if (!Store())
        return;
    actAutoTextDlgExecute();
    if (m_listEditor)
        m_listEditor->OfferSelection(m_editor.SelText());
}
