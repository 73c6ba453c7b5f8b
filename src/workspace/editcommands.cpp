/*
 * Connects the Edit menu's actions to the rich editor and keeps their enabled state current. The
 * constructor creates each action through the action manager and links it to a handler, keeping
 * the actions whose state changes later. Signals from the document, the editor, the clipboard and
 * the focus then drive the Update methods. The editor is held through a QPointer, so each handler
 * first checks that it still exists, and Copy defers to the image side while that side reports its
 * copy as active.
 */
#include "workspace/editcommands.h"

#include "editor/documentswap.h"
#include "editor/richedit.h"
#include "common/actionmanager.h"
#include "workspace/findreplace.h"
#include "workspace/imageside.h"
#include "workspace/pastespecial.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

TEditCommands::TEditCommands(TVylRichEdit *editor, TActionManager &actions, QWidget *window)
    : QObject(window), m_editor(editor), m_actions(actions), m_window(window)
{
    TActionManager &a = actions;
    // Links an action to a member handler and returns the action, so the ones whose state changes
    // later can be stored.
    auto on = [this](QAction *action, void (TEditCommands::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    on(a.Create("EditUndo1", "&Undo", nullptr, Qt::CTRL | Qt::Key_Z, "edit-undo"), &TEditCommands::EditUndo1Execute);
    m_redo = on(a.Create("EditRedoActn", "&Redo", nullptr, Qt::CTRL | Qt::Key_Y, "edit-redo"),
                &TEditCommands::EditRedoActnExecute);
    on(a.Create("EditCut1", "Cu&t", nullptr, Qt::CTRL | Qt::Key_X, "edit-cut"), &TEditCommands::EditCut1Execute);
    m_copy = on(a.Create("actEditCopy", "&Copy", nullptr, Qt::CTRL | Qt::Key_C, "edit-copy"),
                &TEditCommands::actEditCopyExecute);
    m_paste = on(a.Create("actEditPaste", "&Paste", nullptr, Qt::CTRL | Qt::Key_V, "edit-paste"),
                 &TEditCommands::actEditPasteExecute);
    m_pasteSpecial = on(a.Create("actEditPasteSpecial", "Paste special..."), &TEditCommands::actEditPasteSpecialExecute);
    on(a.Create("EditDelete1", "&Delete", nullptr, QKeySequence(), "edit-delete"), &TEditCommands::EditDelete1Execute);
    on(a.Create("EditSelectAll1", "Select &All", nullptr, Qt::CTRL | Qt::Key_A, "edit-select-all"),
       &TEditCommands::EditSelectAll1Execute);

    // The find and replace actions call TFindReplace directly, with no handler in this class.
    m_findReplace = new TFindReplace(editor, window, this);
    connect(a.Create("FindTextActn", "&Find...", nullptr, Qt::CTRL | Qt::Key_F, "edit-find"), &QAction::triggered,
            m_findReplace, &TFindReplace::FindTextActnExecute);
    connect(a.Create("ReplaceTextActn", "R&eplace...", nullptr, Qt::CTRL | Qt::Key_H, "edit-find-replace"),
            &QAction::triggered, m_findReplace, &TFindReplace::ReplaceTextActnExecute);
    connect(a.Create("FindNextActn", "Find ne&xt", nullptr, Qt::Key_F3), &QAction::triggered, m_findReplace,
            &TFindReplace::FindNextActnExecute);

    // Runs for each document the editor takes on; redoAvailable is connected on each new document,
    // and a replaced document refreshes Redo at once from its own history.
    DocumentSwap::Follow(*editor, this, [this](QTextDocument *document, bool replaced) {
        connect(document, &QTextDocument::redoAvailable, this, &TEditCommands::UpdateRedoCommand);
        if (replaced)
            UpdateRedoCommand();
    });
    connect(editor, &QTextEdit::copyAvailable, this, &TEditCommands::UpdateCopyCommand);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TEditCommands::UpdatePasteCommands);
    // A focus change can move Copy between the text and the image side.
    connect(qApp, &QApplication::focusChanged, this, &TEditCommands::UpdateCopyCommand);
    // Redo and Copy start from the editor's present state.
    UpdateRedoCommand();
    UpdateCopyCommand();
}

TEditCommands::~TEditCommands() = default;

void TEditCommands::UpdatePasteCommands()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const bool editorCanPaste = m_editor && m_editor->canPaste();
    // The editor takes text and pictures; anything else leaves Paste disabled.
    const bool clipboardUsable = data && (data->hasText() || data->hasImage() || data->hasHtml());
    m_paste->setEnabled(editorCanPaste && clipboardUsable);
    // Paste special depends on the formats PasteSpecial finds in the data, not on the three checks
    // above.
    m_pasteSpecial->setEnabled(editorCanPaste && !PasteSpecial::AvailableFormats(data).isEmpty());
}

void TEditCommands::UpdateCopyCommand()
{
    // While Copy works on the image it follows the image selection alone.
    if (m_imageSide && m_imageSide->ImageCopyActive()) {
        m_copy->setEnabled(m_imageSide->CanCopySelection());
        return;
    }
    m_copy->setEnabled(m_editor && m_editor->textCursor().hasSelection());
}

void TEditCommands::UpdateRedoCommand()
{
    m_redo->setEnabled(m_editor && m_editor->CanRedo());
}

void TEditCommands::EditUndo1Execute()
{
    if (!m_editor)
        return;
    m_editor->undo();
    // Emitted after every undo run through this command, even when there was nothing to undo.
    emit UndoRedoDone();
}

void TEditCommands::EditRedoActnExecute()
{
    if (!m_editor)
        return;
    m_editor->redo();
    emit UndoRedoDone();
}

void TEditCommands::EditCut1Execute()
{
    if (m_editor)
        m_editor->cut();
}

void TEditCommands::actEditCopyExecute()
{
    if (m_imageSide && m_imageSide->ImageCopyActive()) {
        m_imageSide->CopySelection();
        return;
    }
    if (m_editor)
        m_editor->copy();
}

void TEditCommands::actEditPasteExecute()
{
    if (m_editor)
        m_editor->paste();
}

void TEditCommands::actEditPasteSpecialExecute()
{
    if (!m_editor)
        return;
    // After the dialog, the focus goes back to the editor when the window has supplied a way to do
    // that.
    PasteSpecial::Run(m_editor, m_window);
    if (m_focusEditor)
        m_focusEditor();
}

void TEditCommands::EditDelete1Execute()
{
    // Read-only text is left alone, and without a selection the command does nothing, so it never
    // deletes a single character.
    if (!m_editor || m_editor->isReadOnly())
        return;
    QTextCursor cursor = m_editor->textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        // The changed cursor is set back so that the editor shows the collapsed caret.
        m_editor->setTextCursor(cursor);
    }
}

void TEditCommands::EditSelectAll1Execute()
{
    if (m_editor)
        m_editor->selectAll();
}
