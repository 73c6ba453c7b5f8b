#pragma once
// The text anchored to the image: at every Enter and every wrap made by typing, the
// paragraph records which image, page and line of it were being read (the line the
// band sits on, the detected text line where lines are known). A split gives both
// halves their anchors, the new empty paragraph after an Enter at the end has none.
// Both ways back: "Image follows the caret" (per project) puts the band on the line of
// the caret's anchor when the caret is moved (never while typing), and a click on an
// anchored line of the picture (move mode) puts the caret at the start of that line.
#include "editor/lineanchor.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class ImagePaneCommands;
class QAction;
class QMenu;
class QMouseEvent;
class TActionManager;
class TImageFollower;
class TSettingsManager;
class TTextLineFollower;
class TVylImgView;
class TVylRichEdit;
class QTextBlock;
class TextDocuments;

class TAnchorCommands : public QObject
{
    Q_OBJECT
public:
    TAnchorCommands(TVylRichEdit &editor, TVylImgView &view, TTextLineFollower &lines, TImageFollower &follower,
                    TextDocuments &texts, TSettingsManager &settings, ImagePaneCommands &images,
                    TActionManager &actions, QObject *parent = nullptr);

    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // Whether the view is in move mode (a click on the picture moves the caret only then).
    void SetMoveMode(std::function<bool()> f) { m_moveMode = std::move(f); }
    // While it answers true (a typing aid rewrites text) the caret's moves are not followed.
    void SetTypingAidActive(std::function<bool()> f) { m_typingAidActive = std::move(f); }

    // "Image follows the caret" (View menu, per project).
    QAction *actImageFollowsCaret() const { return m_followCaret; }
    void AddToMenu(QMenu *menu);
    bool ImageFollowsCaret() const;
    void SetImageFollowsCaret(bool on);
    // Puts the band on the line of the caret's anchor, loading its image first when it is
    // another one; false when there is no anchor or its image could not be shown.
    bool ShowCaretLine();
    // The caret to the start of the anchored line under a point of the view (control
    // coordinates); false when no anchored line of the shown page lies there.
    bool CaretToImagePoint(QPointF control);
    // The same for a pixel of the picture as shown.
    bool CaretToBitmapPoint(QPoint onShown);

    // The line being read as an anchor (its Start 0): the image named relative to the
    // text's folder, the line in the file's pixels. Nullopt without an image file.
    std::optional<TLineAnchor> LineBeingRead();
    // The folder anchors are relative to: the text's, empty for a new text.
    QString TextFolder() const;

private:
    void LineEnded(bool wrap);
    void AfterEnter();
    void TextEdited();
    // Sets a paragraph's anchors as part of the last undo step.
    void SetAnchors(const QTextBlock &block, const QList<TLineAnchor> &anchors);
    void CaretMoved();
    void ViewMousePressed(QMouseEvent *event);
    void ViewMouseReleased(QMouseEvent *event);

    struct PendingEnter {
        int Block = 0;
        int Offset = 0;
        bool AtEnd = false;
        std::optional<TLineAnchor> Anchor;
    };

    TVylRichEdit &m_editor;
    TVylImgView &m_view;
    TTextLineFollower &m_lines;
    TextDocuments &m_texts;
    TSettingsManager &m_settings;
    ImagePaneCommands &m_images;
    QAction *m_followCaret = nullptr;
    std::function<void()> m_focusEditor;
    std::function<bool()> m_moveMode;
    std::function<bool()> m_typingAidActive;
    std::optional<PendingEnter> m_pending;
    // The text changed in the event being handled: a caret move now is typing.
    bool m_edited = false;
    bool m_ownChange = false;
    // The anchor the band was last put on by the caret (so moves within a line do nothing).
    std::optional<TLineAnchor> m_shown;
    std::optional<QPointF> m_press;
    // The picture's pixel under the press (the line follower may scroll at the release).
    QPoint m_pressPixel;
};
