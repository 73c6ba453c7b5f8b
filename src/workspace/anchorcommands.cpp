#include "workspace/anchorcommands.h"

#include "editor/richedit.h"
#include "exchange/anchorgeometry.h"
#include "imageview/highlighterband.h"
#include "imageview/imagefollower.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "imageview/textlines.h"
#include "workspace/textdocuments.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>

namespace {

// The display line of the caret in its paragraph's layout (invalid before layout).
QTextLine CaretLine(const QTextCursor &caret)
{
    const QTextLayout *layout = caret.block().layout();
    if (!layout || layout->lineCount() == 0)
        return QTextLine();
    return layout->lineForTextPosition(caret.positionInBlock());
}

void SetAnchors(QTextDocument *document, const QTextBlock &block, const QList<TLineAnchor> &anchors)
{
    if (LineAnchors::Of(block.blockFormat()) == anchors)
        return;
    QTextBlockFormat format = block.blockFormat();
    LineAnchors::Set(format, anchors);
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    // One undo step with the key that ended the line.
    cursor.joinPreviousEditBlock();
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
}

}

TAnchorCommands::TAnchorCommands(TVylRichEdit &editor, TVylImgView &view, TTextLineFollower &lines,
                                 TImageFollower &follower, TextDocuments &texts, QObject *parent)
    : QObject(parent), m_editor(editor), m_view(view), m_lines(lines), m_texts(texts)
{
    follower.SetLineEnded([this](bool wrap) { LineEnded(wrap); });
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TAnchorCommands::AfterEnter);
}

QString TAnchorCommands::TextFolder() const
{
    if (m_texts.IsNew() || m_texts.FileName().isEmpty())
        return QString();
    return QFileInfo(m_texts.FileName()).absolutePath();
}

std::optional<TLineAnchor> TAnchorCommands::LineBeingRead()
{
    if (m_view.BitmapEmpty() || m_view.FileName().isEmpty())
        return std::nullopt;
    const TLayerPaintContext c = m_view.PaintContext();
    if (c.Scale <= 0)
        return std::nullopt;
    const QSize shown = m_view.Bitmap().size();
    const THighlighterBand &band = m_view.Highlighter();
    const double offset = band.Visible() ? band.Offset() : band.StoredOffset();
    const double height = std::max(1, band.Visible() ? band.Height() : band.StoredHeight());
    const double top = (c.Viewport.top() + offset - c.Offset.y()) / c.Scale;
    const double bottom = top + height / c.Scale;

    TLineAnchor anchor;
    bool found = false;
    if (m_lines.Enabled()) {
        if (const std::optional<QList<TTextLine>> lines = m_lines.CurrentLines()) {
            const int index = LineAtBand(*lines, (top + bottom) / 2);
            if (index >= 0) {
                anchor.Box = lines->at(index).Box;
                anchor.Baseline = lines->at(index).Baseline;
                found = true;
            }
        }
    }
    if (!found) {
        // The band spans the picture's width.
        const int y0 = int(std::floor(top)), y1 = int(std::ceil(bottom));
        anchor.Box = QRect(0, y0, shown.width(), y1 - y0).intersected(QRect(QPoint(0, 0), shown));
        if (anchor.Box.isEmpty())
            return std::nullopt;
    }
    const int turns = static_cast<int>(m_view.Rotation());
    anchor.Box = AnchorGeometry::ToFile(anchor.Box, shown, turns);
    anchor.Baseline = AnchorGeometry::ToFile(anchor.Baseline, shown, turns);
    anchor.Image = AnchorGeometry::ImageName(m_view.FileName(), TextFolder());
    anchor.Page = std::max(1, m_view.CurrentPage());
    return anchor;
}

void TAnchorCommands::LineEnded(bool wrap)
{
    const QTextCursor caret = m_editor.textCursor();
    if (wrap) {
        // The text has wrapped: the line before the caret's is the one read.
        const QTextLine line = CaretLine(caret);
        if (!line.isValid() || line.lineNumber() == 0)
            return;
        std::optional<TLineAnchor> anchor = LineBeingRead();
        if (!anchor)
            return;
        anchor->Start = caret.block().layout()->lineAt(line.lineNumber() - 1).textStart();
        SetAnchors(m_editor.document(), caret.block(),
                   LineAnchors::Record(LineAnchors::Of(caret.block().blockFormat()), *anchor));
        return;
    }
    // Enter: the paragraph is split once the editor took the key.
    m_pending.reset();
    if (caret.hasSelection())
        return;
    PendingEnter pending;
    pending.Block = caret.blockNumber();
    pending.Offset = caret.positionInBlock();
    pending.AtEnd = caret.atBlockEnd();
    if (pending.AtEnd) {
        pending.Anchor = LineBeingRead();
        const QTextLine line = CaretLine(caret);
        if (pending.Anchor && line.isValid())
            pending.Anchor->Start = line.textStart();
    }
    m_pending = pending;
}

void TAnchorCommands::AfterEnter()
{
    if (!m_pending)
        return;
    const PendingEnter pending = *m_pending;
    m_pending.reset();
    const QTextCursor caret = m_editor.textCursor();
    QTextDocument *document = m_editor.document();
    // Only a plain split: the caret at the start of the paragraph after the old one.
    if (caret.blockNumber() != pending.Block + 1 || caret.positionInBlock() != 0)
        return;
    const QTextBlock first = document->findBlockByNumber(pending.Block);
    const QTextBlock second = first.next();
    if (!first.isValid() || !second.isValid())
        return;
    const QList<TLineAnchor> anchors = LineAnchors::Of(first.blockFormat());
    if (pending.AtEnd) {
        // An empty paragraph (a blank line) holds nothing to tie to the page.
        const bool record = pending.Anchor && !first.text().trimmed().isEmpty();
        SetAnchors(document, first, record ? LineAnchors::Record(anchors, *pending.Anchor) : anchors);
        SetAnchors(document, second, {});
    } else {
        SetAnchors(document, first, LineAnchors::Before(anchors, pending.Offset));
        SetAnchors(document, second, LineAnchors::After(anchors, pending.Offset));
    }
}
