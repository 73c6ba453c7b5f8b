/*
 * Ties the editor's paragraphs to lines on the page image. Each paragraph's block format holds a
 * list of TLineAnchor, each with an image, a page, a box, a baseline and a start offset. Anchors
 * are recorded when the image follower reports a line end: a wrap records the line being read at
 * once, while Enter is remembered as a PendingEnter until the editor has split the paragraph, and
 * AfterEnter then gives anchors to both halves. Anchors are read back in two ways: a caret move
 * opens the anchored image and places the band on its line, and a click on the picture moves the
 * caret to the anchored text under it. m_ownChange and m_edited let the handlers tell their own
 * format changes and typing apart from plain caret moves.
 */
#include "workspace/anchorcommands.h"

#include "editor/richedit.h"
#include "exchange/anchorgeometry.h"
#include "imageview/highlighterband.h"
#include "imageview/imagefollower.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "imageview/textlines.h"
#include "common/actionmanager.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace {

// The display line of the caret in its paragraph's layout (invalid before layout).
QTextLine CaretLine(const QTextCursor &caret)
{
    const QTextLayout *layout = caret.block().layout();
    // Before layout, or with no lines yet, the line is invalid, and callers test isValid.
    if (!layout || layout->lineCount() == 0)
        return QTextLine();
    return layout->lineForTextPosition(caret.positionInBlock());
}

}

void TAnchorCommands::SetAnchors(const QTextBlock &block, const QList<TLineAnchor> &anchors)
{
    QTextDocument *document = m_editor.document();
    // An unchanged list writes nothing and adds no empty undo step.
    if (LineAnchors::Of(block.blockFormat()) == anchors)
        return;
    QTextBlockFormat format = block.blockFormat();
    LineAnchors::Set(format, anchors);
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    // One undo step with the key that ended the line.
    const bool own = m_ownChange;
    m_ownChange = true;
    cursor.joinPreviousEditBlock();
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
    m_ownChange = own;
}

TAnchorCommands::TAnchorCommands(TVylRichEdit &editor, TVylImgView &view, TTextLineFollower &lines,
                                 TImageFollower &follower, TextDocuments &texts, TSettingsManager &settings,
                                 ImagePaneCommands &images, TActionManager &actions, QObject *parent)
    : QObject(parent), m_editor(editor), m_view(view), m_lines(lines), m_texts(texts), m_settings(settings),
      m_images(images)
{
    // The follower reports each line end, with true when the text wrapped and false for Enter.
    follower.SetLineEnded([this](bool wrap) { LineEnded(wrap); });
    // AfterEnter is connected before CaretMoved, so Qt runs it first on the same caret move.
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TAnchorCommands::AfterEnter);
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TAnchorCommands::CaretMoved);
    // The document is replaced when a text is opened: watch whichever it is.
    auto watch = [this] {
        connect(m_editor.document(), &QTextDocument::contentsChange, this, &TAnchorCommands::TextEdited,
                Qt::UniqueConnection);
    };
    watch();
    // Each textChanged connects the current document again; UniqueConnection keeps it to one
    // connection per document.
    connect(&m_editor, &QTextEdit::textChanged, this, watch);

    m_followCaret = actions.Create(QStringLiteral("actImageFollowsCaret"), "Image follows the &caret",
                                   "Moving the caret into a paragraph tied to the image puts its line in the band");
    m_followCaret->setCheckable(true);
    // The initial check mark comes from the stored setting.
    m_followCaret->setChecked(ImageFollowsCaret());
    connect(m_followCaret, &QAction::triggered, this, [this](bool on) {
        SetImageFollowsCaret(on);
        // After the menu command the keyboard goes back to the editor.
        if (m_focusEditor)
            m_focusEditor();
    });
    connect(&view, &TVylCustomImgView32::MousePressed, this, &TAnchorCommands::ViewMousePressed);
    connect(&view, &TVylCustomImgView32::MouseReleased, this, &TAnchorCommands::ViewMouseReleased);
}

void TAnchorCommands::AddToMenu(QMenu *menu)
{
    menu->addAction(m_followCaret);
    // The setting belongs to the project: the check mark follows it when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_followCaret->setChecked(ImageFollowsCaret()); });
}

bool TAnchorCommands::ImageFollowsCaret() const
{
    // Stored under the project's path; a missing value reads as 0, off.
    return m_settings.Storage().readInteger(m_settings.ScopedPath(QStringLiteral("ImageFollowsCaret")), 0) != 0;
}

void TAnchorCommands::SetImageFollowsCaret(bool on)
{
    m_settings.Storage().writeInteger(m_settings.ScopedPath(QStringLiteral("ImageFollowsCaret")), on ? 1 : 0);
    m_followCaret->setChecked(on);
    // Forgetting the line shown lets the next caret move show its line again, even the same one.
    m_shown.reset();
}

void TAnchorCommands::TextEdited()
{
    // The anchors recorded here change the text's format, not the caret's place.
    if (m_ownChange)
        return;
    // The caret move that comes with this change is typing; a change that moves no
    // caret (a format command) is forgotten once the event is handled.
    m_shown.reset();
    // Only the first change in one event-loop pass sets the flag. The zero-delay timer clears it
    // if no caret move consumed it.
    if (m_edited)
        return;
    m_edited = true;
    QTimer::singleShot(0, this, [this] { m_edited = false; });
}

void TAnchorCommands::CaretMoved()
{
    // Typing (or a change of the text): the picture is the typing's to move.
    if (m_edited) {
        m_edited = false;
        return;
    }
    // Nothing while a typing aid is active or while the setting is off.
    if ((m_typingAidActive && m_typingAidActive()) || !ImageFollowsCaret())
        return;
    const QTextCursor caret = m_editor.textCursor();
    const std::optional<TLineAnchor> anchor =
        LineAnchors::At(LineAnchors::Of(caret.block().blockFormat()), caret.positionInBlock());
    // A caret outside anchored text, or on the line already shown, loads nothing.
    if (!anchor || anchor == m_shown)
        return;
    ShowCaretLine();
}

bool TAnchorCommands::ShowCaretLine()
{
    const QTextCursor caret = m_editor.textCursor();
    const std::optional<TLineAnchor> anchor =
        LineAnchors::At(LineAnchors::Of(caret.block().blockFormat()), caret.positionInBlock());
    if (!anchor)
        return false;
    // Remembered before loading, so that the caret moves the load causes do not show the line
    // again.
    m_shown = anchor;
    const QString image = AnchorGeometry::ImagePath(anchor->Image, TextFolder());
    // The image is kept when the same file and page are already open.
    const bool same = !m_view.BitmapEmpty() && m_view.CurrentPage() == anchor->Page &&
                      QFileInfo(m_view.FileName()).absoluteFilePath() == image;
    if (!same) {
        // A missing image file gives false.
        if (!QFileInfo::exists(image))
            return false;
        const bool loaded = m_images.OpenImageFile(image, anchor->Page);
        if (m_focusEditor)
            m_focusEditor();
        // A text per image may have changed the text: its caret is another one now.
        if (!loaded || m_editor.textCursor().block() != caret.block())
            return loaded;
    }
    // Anchors are kept in the file's orientation, as LineBeingRead writes them with ToFile. Here
    // they are turned back to the view's rotation against the file's unturned size.
    const QSize shown = m_view.PictureSize();
    const int turns = static_cast<int>(m_view.Rotation());
    const QSize file = AnchorGeometry::TurnedSize(shown, turns);
    TTextLine line;
    line.Box = AnchorGeometry::Turn(anchor->Box, file, turns);
    line.Baseline = AnchorGeometry::Turn(anchor->Baseline, file, turns);
    m_lines.PlaceBandOnLine(line);
    return true;
}

bool TAnchorCommands::CaretToImagePoint(QPointF control)
{
    // Control coordinates become picture pixels before the search.
    return CaretToBitmapPoint(m_view.ControlToBitmap(control));
}

bool TAnchorCommands::CaretToBitmapPoint(QPoint onShown)
{
    // Nothing without a picture or without its file name.
    if (m_view.BitmapEmpty() || m_view.FileName().isEmpty())
        return false;
    const QSize shown = m_view.PictureSize();
    // The point, as a 1x1 rectangle, is turned into the file's orientation, and its corner is
    // kept.
    const QPoint onFile =
        AnchorGeometry::ToFile(QRect(onShown, QSize(1, 1)), shown, static_cast<int>(m_view.Rotation())).topLeft();
    const QString image = QFileInfo(m_view.FileName()).absoluteFilePath();
    const QString folder = TextFolder();
    // Page numbers start at 1, as in LineBeingRead.
    const int page = std::max(1, m_view.CurrentPage());
    // Of the lines under the point, the one whose centre is nearest.
    int bestPosition = -1;
    int bestDistance = 0;
    for (QTextBlock block = m_editor.document()->begin(); block.isValid(); block = block.next()) {
        for (const TLineAnchor &a : LineAnchors::Of(block.blockFormat())) {
            if (a.Page != page || !a.Box.contains(onFile) || AnchorGeometry::ImagePath(a.Image, folder) != image)
                continue;
            // The vertical distance only; with a strict comparison, ties keep the first anchor in
            // document order.
            const int distance = std::abs(a.Box.center().y() - onFile.y());
            if (bestPosition < 0 || distance < bestDistance) {
                // Start is clamped to the paragraph's last position, so a start beyond text
                // deleted since lands at the paragraph's end: length 10 and Start 14 give offset
                // 9.
                bestPosition = block.position() + std::min(a.Start, block.length() - 1);
                bestDistance = distance;
            }
        }
    }
    if (bestPosition < 0)
        return false;
    QTextCursor caret = m_editor.textCursor();
    caret.setPosition(bestPosition);
    m_editor.setTextCursor(caret);
    // The caret is scrolled into view, and the keyboard goes to the editor when a focus callback
    // is set.
    m_editor.ensureCursorVisible();
    if (m_focusEditor)
        m_focusEditor();
    return true;
}

void TAnchorCommands::ViewMousePressed(QMouseEvent *event)
{
    m_press.reset();
    // Only a left press without Ctrl is remembered, with its picture pixel taken at the press.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier)) {
        m_press = event->position();
        m_pressPixel = m_view.ControlToBitmap(event->position());
    }
}

void TAnchorCommands::ViewMouseReleased(QMouseEvent *event)
{
    const std::optional<QPointF> press = m_press;
    m_press.reset();
    // When a move-mode callback is set, a click counts only while it returns true.
    if (!press || event->button() != Qt::LeftButton || (m_moveMode && !m_moveMode()))
        return;
    // A click, not a drag: the pointer stayed where it was pressed.
    if ((event->position() - *press).manhattanLength() > 3)
        return;
    // The pixel under the press is used, not the one under the release.
    CaretToBitmapPoint(m_pressPixel);
}

QString TAnchorCommands::TextFolder() const
{
    // A new or unnamed text has no folder; an empty string is passed on to ImagePath and
    // ImageName.
    if (m_texts.IsNew() || m_texts.FileName().isEmpty())
        return QString();
    return QFileInfo(m_texts.FileName()).absolutePath();
}

std::optional<TLineAnchor> TAnchorCommands::LineBeingRead()
{
    if (m_view.BitmapEmpty() || m_view.FileName().isEmpty())
        return std::nullopt;
    const TLayerPaintContext c = m_view.PaintContext();
    // Without a positive scale there is nothing to divide by, and no line.
    if (c.Scale <= 0)
        return std::nullopt;
    const QSize shown = m_view.PictureSize();
    const THighlighterBand &band = m_view.Highlighter();
    // A hidden band still has a stored place, and that place is used.
    const double offset = band.Visible() ? band.Offset() : band.StoredOffset();
    const double height = std::max(1, band.Visible() ? band.Height() : band.StoredHeight());
    // The band's top in the control becomes a picture row. With viewport top 0, band offset 300,
    // paint offset 100 and scale 2, top is 100; a band 40 high makes bottom 120.
    const double top = (c.Viewport.top() + offset - c.Offset.y()) / c.Scale;
    const double bottom = top + height / c.Scale;

    TLineAnchor anchor;
    bool found = false;
    // With line detection on, the detected line at the band's middle is taken; an index of -1
    // falls back to the band itself.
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
        // floor and ceil cover every pixel row the band touches; the box is clipped to the picture
        // and is empty when the band lies outside it.
        anchor.Box = QRect(0, y0, shown.width(), y1 - y0).intersected(QRect(QPoint(0, 0), shown));
        if (anchor.Box.isEmpty())
            return std::nullopt;
    }
    const int turns = static_cast<int>(m_view.Rotation());
    // Kept in the file's orientation, under the image's name relative to the text's folder, with
    // page at least 1.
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
        // On the paragraph's first display line there is no line before it.
        if (!line.isValid() || line.lineNumber() == 0)
            return;
        std::optional<TLineAnchor> anchor = LineBeingRead();
        if (!anchor)
            return;
        // The anchor starts where the previous display line's text starts.
        anchor->Start = caret.block().layout()->lineAt(line.lineNumber() - 1).textStart();
        SetAnchors(caret.block(),
                   LineAnchors::Record(LineAnchors::Of(caret.block().blockFormat()), *anchor));
        return;
    }
    // Enter: the paragraph is split once the editor took the key.
    m_pending.reset();
    if (caret.hasSelection())
        return;
    PendingEnter pending;
    // The paragraph number and caret offset as they are before the split.
    pending.Block = caret.blockNumber();
    pending.Offset = caret.positionInBlock();
    pending.AtEnd = caret.atBlockEnd();
    // Only Enter at a paragraph's end records the line being read, from the start of the caret's
    // display line.
    if (pending.AtEnd) {
        pending.Anchor = LineBeingRead();
        const QTextLine line = CaretLine(caret);
        if (pending.Anchor && line.isValid())
            pending.Anchor->Start = line.textStart();
    }
    // Resolved by AfterEnter at the next caret move.
    m_pending = pending;
}

void TAnchorCommands::AfterEnter()
{
    if (!m_pending)
        return;
    const PendingEnter pending = *m_pending;
    // Taken once: any caret move uses up the pending Enter, even one that is not the split.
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
        // The old paragraph keeps its anchors, plus the new one when a line was read; the new
        // paragraph's anchors are cleared.
        SetAnchors(first, record ? LineAnchors::Record(anchors, *pending.Anchor) : anchors);
        SetAnchors(second, {});
    } else {
        // Enter inside a paragraph divides its anchors at the split offset between the two halves.
        SetAnchors(first, LineAnchors::Before(anchors, pending.Offset));
        SetAnchors(second, LineAnchors::After(anchors, pending.Offset));
    }
}
