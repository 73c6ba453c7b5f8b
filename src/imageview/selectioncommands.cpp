/*
 * Connects a TImageSelection to the image view's mouse events, its context menu and the main
 * window's actions. In select mode a left press begins a selection, drags extend it and the
 * release ends it. Each selection change refreshes the actions' enabled state and emits
 * CopyStateChanged, so the window can update its Copy command. The commands insert the selection
 * or the whole bitmap into the editor, or show the selection in a tool window tracked through
 * QPointers in m_windows. Most commands hand the keyboard back to the editor through FocusEditor,
 * while in select mode the view keeps it so Copy reaches the event filter.
 */
#include "imageview/selectioncommands.h"

#include "common/actionmanager.h"
#include "editor/richedit.h"
#include "editor/textformat.h"
#include "imageview/imageselection.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

TImageSelectionCommands::TImageSelectionCommands(TVylImgView &view, TImageViewCommands &viewCommands,
                                                 TVylRichEdit &editor, QWidget *window)
    : QObject(window), m_view(view), m_viewCommands(viewCommands), m_editor(&editor), m_window(window)
{
    // The selection is a child of this object and is released together with it.
    m_selection = new TImageSelection(view, this);
    m_pasteSelection = Make("actPasteImgSelection", "Insert image selection",
                            "Insert selected portion of image into the editor");
    m_copyToWindow = Make("actCopySelectionToWindow", "Copy selection to separate window",
                          "Copies the selected portion of the image to a separate image window");
    m_copyImage = Make("actCopyImage2Editor", "Insert image into editor", "Inserts the current image into the editor");
    // Enabled from the first time the view's menu opens in move mode.
    m_copyImage->setEnabled(false);
    connect(m_pasteSelection, &QAction::triggered, this, &TImageSelectionCommands::actPasteImgSelectionExecute);
    connect(m_copyToWindow, &QAction::triggered, this, &TImageSelectionCommands::ShowSelectionWindow);
    connect(m_copyImage, &QAction::triggered, this, &TImageSelectionCommands::actCopyImage2EditorExecute);

    connect(&view, &TVylCustomImgView32::MousePressed, this, &TImageSelectionCommands::ViewMousePressed);
    connect(&view, &TVylCustomImgView32::MouseMoved, this, &TImageSelectionCommands::ViewMouseMoved);
    connect(&view, &TVylCustomImgView32::MouseReleased, this, &TImageSelectionCommands::ViewMouseReleased);
    // Both the enabled state of the two selection actions and the window's Copy command depend on
    // whether a selection exists.
    connect(m_selection, &TImageSelection::SelectionChanged, this, [this] {
        UpdateActions();
        emit CopyStateChanged();
    });
    // Choosing move mode removes the selection.
    viewCommands.SetRemoveSelection([this] { m_selection->ClearSelection(); });
    // A mode action that viewCommands does not have is skipped.
    for (const char *name : {"actMoveMode", "actSelectMode"}) {
        if (QAction *mode = viewCommands.Action(QString::fromLatin1(name)))
            connect(mode, &QAction::triggered, this, [this] {
                // Out of select mode the keyboard goes back to the text.
                if (m_viewCommands.ImageMouseMode() != TImageMouseMode::Select && m_view.hasFocus())
                    FocusEditor();
                emit CopyStateChanged();
            });
    }
    // The filter lets Copy with no selection be answered here with a beep.
    view.installEventFilter(this);
    // Sets the initial enabled state before any selection signal arrives.
    UpdateActions();
}

TImageSelectionCommands::~TImageSelectionCommands()
{
    // Disconnecting first keeps the destroyed handler, which would call FocusEditor on this object
    // while it is being destroyed, from running; windows already deleted are null, and deleting
    // null does nothing.
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            w->disconnect(this);
        delete w.data();
    }
}

QAction *TImageSelectionCommands::Make(const char *name, const char *caption, const char *hint)
{
    // The window is the parent and owner of every action; m_actions only lists them for Actions().
    auto *action = new QAction(m_window);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("Category", QStringLiteral("Image"));
    TActionManager::SetTexts(action, caption, hint);
    m_actions.append(action);
    return action;
}

void TImageSelectionCommands::FillImageMenu(QMenu *pmImage, QAction *copy)
{
    // value(0) gives null on an empty menu, and insertActions then appends, so the entries come
    // first either way.
    QAction *first = pmImage->actions().value(0);
    QList<QAction *> head;
    if (copy)
        head.append(copy);
    head << m_copyImage << m_pasteSelection << m_copyToWindow;
    pmImage->insertActions(first, head);
    // Once the menu has opened in move mode, the action stays enabled; nothing here disables it
    // again.
    connect(pmImage, &QMenu::aboutToShow, this, [this] {
        if (m_viewCommands.ImageMouseMode() == TImageMouseMode::Move)
            m_copyImage->setEnabled(true);
    });
}

void TImageSelectionCommands::UpdateActions()
{
    const bool has = m_selection->HasSelection();
    m_pasteSelection->setEnabled(has);
    m_copyToWindow->setEnabled(has);
}

bool TImageSelectionCommands::ImageCopyActive() const
{
    if (m_viewCommands.ImageMouseMode() != TImageMouseMode::Select)
        return false;
    // The window's focus widget stays the view while its context menu is open.
    return m_view.hasFocus() || (m_view.window() && m_view.window()->focusWidget() == &m_view);
}

bool TImageSelectionCommands::CanCopySelection() const
{
    return ImageCopyActive() && m_selection->HasSelection();
}

void TImageSelectionCommands::CopySelection()
{
    if (!m_selection->CopySelectionToClipboard())
        Beep();
    m_view.Changed();
}

void TImageSelectionCommands::Beep()
{
    QApplication::beep();
    emit Beeped();
}

bool TImageSelectionCommands::InsertIntoEditor(const QImage &image, bool fitWidth)
{
    if (!m_editor || image.isNull())
        return false;
    // A read-only editor gets a beep and no insertion.
    if (m_editor->isReadOnly()) {
        Beep();
        return false;
    }
    // points stays empty unless the picture is too wide for the text area.
    QSizeF points;
    if (fitWidth) {
        // Shown no wider than the text area (at the editor's zoom); the pixels are kept,
        // so the picture can be enlarged again without loss.
        const double zoom = m_editor->Zoom() > 0 ? m_editor->Zoom() / 100.0 : 1.0;
        // The picture may bring the scroll bar up: its width is kept free.
        const int bar = m_editor->verticalScrollBar()->isVisible() ? 0 : m_editor->verticalScrollBar()->sizeHint().width();
        // With a viewport 800 wide, a visible bar (nothing reserved), a document margin of 4 and
        // zoom 100, room is 800 - 0 - 8 - 2 = 790, so a 1580 x 1000 image gets 790 x 500 pixels,
        // converted to points; at zoom 200, room halves to 395.
        const double room =
            (m_editor->viewport()->width() - bar - 2 * m_editor->document()->documentMargin() - 2) / zoom;
        // A room of 16 or less is not used, and a picture that already fits keeps its own size.
        if (room > 16 && image.width() > room)
            points = QSizeF(TextFormat::PixelsToPoints(room), TextFormat::PixelsToPoints(room * image.height() / image.width()));
    }
    m_editor->InsertImage(image, points);
    m_editor->ensureCursorVisible();
    FocusEditor();
    return true;
}

void TImageSelectionCommands::actPasteImgSelectionExecute()
{
    if (m_viewCommands.ImageMouseMode() != TImageMouseMode::Select || !m_selection->HasSelection())
        return;
    QImage picture;
    // A failed bitmap fetch inserts nothing and does not beep; the view is told it changed either
    // way.
    if (m_selection->GetSelectionBitmap(picture))
        InsertIntoEditor(picture, false);
    m_view.Changed();
}

void TImageSelectionCommands::actCopyImage2EditorExecute()
{
    if (m_view.BitmapEmpty()) {
        Beep();
        return;
    }
    // The whole bitmap goes through OpaqueCopy and is fitted to the text width.
    InsertIntoEditor(TImageSelection::OpaqueCopy(m_view.Bitmap(), m_view.Bitmap().rect()), true);
}

void TImageSelectionCommands::ShowSelectionWindow()
{
    if (!m_selection->HasSelection())
        return;
    QImage picture;
    if (!m_selection->GetSelectionBitmap(picture)) {
        Beep();
        return;
    }
    auto *w = new QWidget(m_window, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                        Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    w->setObjectName(QStringLiteral("SelectionWindow"));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(w);
    label->setObjectName(QStringLiteral("SelectionPicture"));
    label->setPixmap(QPixmap::fromImage(picture));
    label->setFixedSize(picture.size());
    layout->addWidget(label);
    w->setFixedSize(picture.size());
    // The window is centred on the available area of the main window's screen, or of the primary
    // screen when there is no main window; without a screen its position is not set.
    if (const QScreen *screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        w->move(available.center() - QPoint(picture.width() / 2, picture.height() / 2));
    }
    // Escape (or the window's Close keys) closes it when it has the keyboard; the main
    // window then gets the keyboard back.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        // The shortcuts belong to w, so they fire only while that window is active; closing it
        // deletes it because of WA_DeleteOnClose.
        auto *shortcut = new QShortcut(keys, w);
        connect(shortcut, &QShortcut::activated, w, &QWidget::close);
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    // When the window is destroyed, a main window that is still shown is activated and the editor
    // takes the keyboard.
    connect(w, &QObject::destroyed, this, [this] {
        if (m_window && m_window->isVisible()) {
            m_window->activateWindow();
            FocusEditor();
        }
    });
    // The QPointer turns null once the window is deleted, which SelectionWindows and the
    // destructor rely on.
    m_windows.append(w);
    // Shown without taking the keyboard: the typing goes on in the editor.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
    m_view.Changed();
    // The main window is activated explicitly too, so the keyboard stays with it after the new
    // window appears.
    if (m_window)
        m_window->activateWindow();
    FocusEditor();
}

QList<QWidget *> TImageSelectionCommands::SelectionWindows() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            out.append(w.data());
    return out;
}

void TImageSelectionCommands::FocusEditor()
{
    // A callback set through SetFocusEditor replaces the default, which focuses only an editor
    // that still exists, is visible and is enabled.
    if (m_focusEditor)
        m_focusEditor();
    else if (m_editor && m_editor->isVisible() && m_editor->isEnabled())
        m_editor->setFocus(Qt::OtherFocusReason);
}

void TImageSelectionCommands::ViewMousePressed(QMouseEvent *event)
{
    if (m_viewCommands.ImageMouseMode() != TImageMouseMode::Select || event->button() != Qt::LeftButton)
        return;
    // A press outside the selection removes it; the drag that follows opens a new one.
    m_selection->BeginSelection(event->position());
    // In select mode the view keeps the keyboard, for Copy.
    m_view.setFocus(Qt::MouseFocusReason);
    // Copy's state depends on the view's focus, which has just changed.
    emit CopyStateChanged();
}

void TImageSelectionCommands::ViewMouseMoved(QMouseEvent *event)
{
    if (m_viewCommands.ImageMouseMode() != TImageMouseMode::Select)
        return;
    if (event->buttons() & Qt::LeftButton) {
        m_selection->ExtendSelection(event->position());
        return;
    }
    // Hovering: the cursor tells what a press would grab.
    const Qt::CursorShape shape = TImageSelection::CursorFor(m_selection->HandleAt(event->position()));
    // The cursor is set only when its shape differs, so hovering does not reset it on every move.
    if (m_view.cursor().shape() != shape)
        m_view.setCursor(shape);
}

void TImageSelectionCommands::ViewMouseReleased(QMouseEvent *event)
{
    if (m_viewCommands.ImageMouseMode() == TImageMouseMode::Select && event->button() == Qt::LeftButton)
        m_selection->EndSelection();
}

bool TImageSelectionCommands::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride arrives before the KeyPress, while a shortcut could still take the key.
    if (watched == &m_view && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Copy while the view has the focus in select mode; without a selection the
        // command is disabled and the key only beeps.
        if (key->matches(QKeySequence::Copy) && ImageCopyActive() && !m_selection->HasSelection()) {
            // Accepting the override keeps any shortcut, such as the window's Copy, from taking
            // the key; returning false for it lets the KeyPress follow, and that one is eaten with
            // a single beep.
            if (event->type() == QEvent::KeyPress)
                Beep();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return QObject::eventFilter(watched, event);
}
