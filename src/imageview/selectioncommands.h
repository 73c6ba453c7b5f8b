// The main window's commands for image selections: selecting with the mouse in select
// mode, "Insert image selection", "Copy selection to separate window", "Insert image
// into editor", and copying the selection with the Copy command while the view has the
// focus. Each separate window is a small always-on-top window showing one picture.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QImage;
class QMenu;
class QMouseEvent;
class QWidget;
class TImageSelection;
class TImageViewCommands;
class TVylImgView;
class TVylRichEdit;

class TImageSelectionCommands : public QObject
{
    Q_OBJECT
public:
    // The window's one way of giving the keyboard back to the text.
    void SetFocusEditor(std::function<void()> focus) { m_focusEditor = std::move(focus); }
    // window owns the actions and the separate windows.
    TImageSelectionCommands(TVylImgView &view, TImageViewCommands &viewCommands, TVylRichEdit &editor,
                            QWidget *window);
    ~TImageSelectionCommands() override;

    QList<QAction *> Actions() const { return m_actions; }
    QAction *actPasteImgSelection() const { return m_pasteSelection; }
    QAction *actCopySelectionToWindow() const { return m_copyToWindow; }
    QAction *actCopyImage2Editor() const { return m_copyImage; }
    TImageSelection &Selection() const { return *m_selection; }
    // Puts Copy (the window's command) and this controller's entries at the head of the
    // view's context menu.
    void FillImageMenu(QMenu *pmImage, QAction *copy);

    // The Copy command works on the image: the view has the focus and select mode is on.
    bool ImageCopyActive() const;
    // ImageCopyActive and a selection exists.
    bool CanCopySelection() const;
    // Copies the selection to the clipboard; beeps when there is none.
    void CopySelection();

    void actPasteImgSelectionExecute();
    void actCopyImage2EditorExecute();
    // "Copy selection to separate window"; beeps when no pixels are selected.
    void ShowSelectionWindow();
    // The separate windows made so far (closed ones are hidden, not released).
    QList<QWidget *> SelectionWindows() const;

signals:
    // The selection appeared, changed or went away, or the mouse mode changed: the
    // Copy command's state may have changed.
    void CopyStateChanged();
    void Beeped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusEditor();
    std::function<void()> m_focusEditor;
    QAction *Make(const char *name, const char *caption, const char *hint);
    void UpdateActions();
    void ViewMousePressed(QMouseEvent *event);
    void ViewMouseMoved(QMouseEvent *event);
    void ViewMouseReleased(QMouseEvent *event);
    bool InsertIntoEditor(const QImage &image, bool fitWidth);
    void Beep();

    TVylImgView &m_view;
    TImageViewCommands &m_viewCommands;
    QPointer<TVylRichEdit> m_editor;
    QWidget *m_window;
    TImageSelection *m_selection = nullptr;
    QList<QAction *> m_actions;
    QAction *m_pasteSelection = nullptr;
    QAction *m_copyToWindow = nullptr;
    QAction *m_copyImage = nullptr;
    QList<QPointer<QWidget>> m_windows;
};
