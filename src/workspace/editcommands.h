#pragma once
// The Edit menu's commands: undo and redo, the clipboard commands, delete,
// select all, and find and replace. Read Only belongs to the text documents.
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class TActionManager;
class TFindReplace;
class TImageSide;
class TVylRichEdit;

class TEditCommands : public QObject {
    Q_OBJECT
public:
    TEditCommands(TVylRichEdit *editor, TActionManager &actions, QWidget *window);
    ~TEditCommands() override;

    // The image side whose selection Copy copies while the image view has the focus.
    void SetImageSide(TImageSide *imageSide) { m_imageSide = imageSide; }
    TFindReplace &FindReplace() const { return *m_findReplace; }
    // The window's one way of giving the editor the focus back.
    void SetFocusEditor(std::function<void()> focusEditor) { m_focusEditor = std::move(focusEditor); }

    // Paste and Paste special follow whether the editor can paste the clipboard.
    void UpdatePasteCommands();
    // Copy follows the editor's selection (or the image selection).
    void UpdateCopyCommand();
    // Redo is enabled only while the editor can redo.
    void UpdateRedoCommand();

    void EditUndo1Execute();
    void EditRedoActnExecute();
    void EditCut1Execute();
    void actEditCopyExecute();
    void actEditPasteExecute();
    void actEditPasteSpecialExecute();
    void EditDelete1Execute();
    void EditSelectAll1Execute();

signals:
    // Undo or redo changed the text; the ruler shows the caret's paragraph anew.
    void UndoRedoDone();

private:
    QPointer<TVylRichEdit> m_editor;
    TActionManager &m_actions;
    QWidget *m_window;
    std::function<void()> m_focusEditor;
    TImageSide *m_imageSide = nullptr;
    TFindReplace *m_findReplace = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_pasteSpecial = nullptr;
};
