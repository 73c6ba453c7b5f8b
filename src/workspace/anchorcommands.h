#pragma once
// The text anchored to the image: at every Enter and every wrap made by typing, the
// paragraph records which image, page and line of it were being read (the line the
// band sits on, the detected text line where lines are known). A split gives both
// halves their anchors, the new empty paragraph after an Enter at the end has none.
#include "editor/lineanchor.h"

#include <QObject>

#include <optional>

class TImageFollower;
class TTextLineFollower;
class TVylImgView;
class TVylRichEdit;
class TextDocuments;

class TAnchorCommands : public QObject
{
    Q_OBJECT
public:
    TAnchorCommands(TVylRichEdit &editor, TVylImgView &view, TTextLineFollower &lines, TImageFollower &follower,
                    TextDocuments &texts, QObject *parent = nullptr);

    // The line being read as an anchor (its Start 0): the image named relative to the
    // text's folder, the line in the file's pixels. Nullopt without an image file.
    std::optional<TLineAnchor> LineBeingRead();
    // The folder anchors are relative to: the text's, empty for a new text.
    QString TextFolder() const;

private:
    void LineEnded(bool wrap);
    void AfterEnter();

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
    std::optional<PendingEnter> m_pending;
};
