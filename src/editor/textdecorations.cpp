/*
 * Paints, over Qt's own layout of a document, what that layout leaves out: the link look of
 * detected addresses, list markers the editor places itself, list numbers for lists that do not
 * start at 1, page break lines, the second line of double underlines, tab leaders and wavy
 * underlines; FootnoteAt also hit-tests note marks. VisibleBlocks picks the blocks reaching into
 * the clip, and the painting functions take that list, so each walks only those blocks. Every
 * position is the layout's block bounding rectangle plus a QTextLine's coordinates inside the
 * block. A foreground with no brush falls back to the given text brush or the palette's text
 * colour, and markers and numbers are drawn in the font of the block's first character, rebuilt
 * for the layout's paint device so the metrics match what the layout measured.
 */
#include "editor/textdecorations.h"

#include "editor/editorattributes.h"
#include "editor/urldetector.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <cmath>

using namespace TextFormat;

namespace TextDecorations {

QList<QTextBlock> VisibleBlocks(QTextDocument *document, const QRectF &clip)
{
    // From the block at the top of the clip down to the last one that reaches into
    // it. (A hit test below the end of the text would walk the whole document.)
    QList<QTextBlock> blocks;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // A negative clip top is clamped to 0, so a clip reaching above the document still starts at
    // the first block; a result below 0 means no position was found and gives an empty list.
    const int first = layout->hitTest(QPointF(clip.left(), std::max<qreal>(0, clip.top())), Qt::FuzzyHit);
    if (first < 0)
        return blocks;
    for (QTextBlock b = document->findBlock(first); b.isValid(); b = b.next()) {
        // Blocks follow each other down the page, so the first one whose top lies below the clip
        // ends the walk; a block whose top is exactly at clip.bottom() is still taken.
        if (layout->blockBoundingRect(b).top() > clip.bottom())
            break;
        blocks.append(b);
    }
    return blocks;
}

QList<QAbstractTextDocumentLayout::Selection> UrlSelections(QTextDocument *document, const QList<QTextBlock> &blocks,
                                                            const QTextCharFormat &link)
{
    QList<QAbstractTextDocumentLayout::Selection> selections;
    for (const QTextBlock &b : blocks) {
        // FindUrls gives ranges relative to the block's text; adding b.position() turns them into
        // document positions. Each range becomes its own selection, anchored at its start and
        // ending at its end.
        for (const TUrlRange &r : FindUrls(b.text())) {
            QAbstractTextDocumentLayout::Selection s;
            s.cursor = QTextCursor(document);
            s.cursor.setPosition(b.position() + r.Start);
            s.cursor.setPosition(b.position() + r.Start + r.Length, QTextCursor::KeepAnchor);
            s.format = link;
            selections.append(s);
        }
    }
    return selections;
}

TListMarker ListMarker(QTextDocument *document, const QTextBlock &block)
{
    TListMarker marker;
    const QTextList *list = block.textList();
    const QTextBlockFormat format = block.blockFormat();
    // Only list paragraphs marked by placeFirstLine get a marker; any other block returns the
    // default marker with empty Text, which PaintListMarkers takes as "nothing to draw".
    if (!list || !markerDrawnByEditor(format))
        return marker;
    const QTextLayout *textLayout = block.layout();
    // Without a laid-out line there is no first line to sit on.
    if (!textLayout || textLayout->lineCount() == 0)
        return marker;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    marker.Font = QFont(QTextCursor(block).charFormat().font(), layout->paintDevice());
    const QFontMetricsF metrics(marker.Font);
    marker.Text = ListLabel(block);
    // The first line starts at Qt's text indent from the text's left edge; the
    // marker at the paragraph's own first indent from there.
    const QTextLine line = textLayout->lineAt(0);
    const QPointF origin = layout->blockBoundingRect(block).topLeft();
    // line.x() includes Qt's textIndent, so subtracting it leaves the left indent edge, and the
    // paragraph's first indent is added from there: a first indent of -18 pt puts the marker 24 px
    // left of that edge. The max keeps the marker from starting left of the block's rectangle.
    const double left = std::max<double>(origin.x(), origin.x() + line.x() - format.textIndent() +
                                                         PointsToPixels(firstIndent(format)));
    const double baseline = origin.y() + line.y() + line.ascent();
    marker.Baseline = QPointF(left, baseline);
    // The box spans the font's ascent above the baseline and its full height, as wide as the
    // marker text; PaintListMarkers fills it when the paragraph is selected.
    marker.Rect = QRectF(left, baseline - metrics.ascent(), metrics.horizontalAdvance(marker.Text), metrics.height());
    return marker;
}

void PaintListMarkers(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks,
                      const QPalette &palette, QPalette::ColorGroup group, const QTextCursor &selection)
{
    for (const QTextBlock &b : blocks) {
        const TListMarker marker = ListMarker(document, b);
        if (marker.Text.isEmpty())
            continue;
        // A paragraph counts as selected only when its first position lies in [selectionStart,
        // selectionEnd); a selection starting inside the paragraph leaves its marker
        // unhighlighted.
        const bool selected = selection.hasSelection() && selection.selectionStart() <= b.position() &&
                              selection.selectionEnd() > b.position();
        QBrush foreground = QTextCursor(b).charFormat().foreground();
        if (selected) {
            painter.fillRect(marker.Rect, palette.brush(group, QPalette::Highlight));
            foreground = palette.brush(group, QPalette::HighlightedText);
        } else if (foreground.style() == Qt::NoBrush) {
            foreground = palette.brush(QPalette::Text);
        }
        painter.save();
        // Pen width 0 is a cosmetic pen, one device pixel wide whatever the zoom scaling.
        painter.setPen(QPen(foreground, 0));
        painter.setFont(marker.Font);
        painter.drawText(marker.Baseline, marker.Text);
        painter.restore();
    }
}

void PaintListNumbers(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks,
                      const QPalette &palette, QPalette::ColorGroup group, const QTextCursor &selection)
{
    // The layout numbers every list from 1; a list that starts elsewhere gets its
    // numbers painted over with the right ones, at the same place and in the same font.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (const QTextBlock &b : blocks) {
        const QTextList *list = b.textList();
        // Skipped: lists starting at 1 (Qt's numbers are right), kinds 0 and 1 (no numbers), and
        // paragraphs whose marker the editor draws.
        if (!list || numberingStart(list->format()) == 1 || numberingKind(list->format()) < 2 ||
            markerDrawnByEditor(b.blockFormat()))
            continue;
        const QTextLayout *textLayout = b.layout();
        if (!textLayout || textLayout->lineCount() == 0)
            continue;
        QFont font(QTextCursor(b).charFormat().font());
        font = QFont(font, layout->paintDevice());
        const QFontMetricsF metrics(font);
        const QRectF blockRect = layout->blockBoundingRect(b);
        // The first line's text starts here; Qt draws the number to its left, one space before it,
        // so both the wipe and the new number are measured back from this point, rounded to whole
        // pixels.
        const QPointF pos =
            (blockRect.topLeft() + textLayout->lineAt(0).naturalTextRect().topLeft()).toPoint();
        const QString shown = list->itemText(b);
        const QString wanted = ListItemText(list->format(), ListItemNumber(b));
        const double space = metrics.horizontalAdvance(QLatin1Char(' '));
        const double shownWidth = metrics.horizontalAdvance(shown);
        const double wantedWidth = metrics.horizontalAdvance(wanted);
        const bool selected = selection.hasSelection() && selection.selectionStart() <= b.position() &&
                              selection.selectionEnd() > b.position();
        // The wipe uses what lies behind the number: the highlight when selected, the paragraph's
        // own background when it has one, otherwise the palette's base.
        QBrush background = palette.brush(QPalette::Base);
        if (selected)
            background = palette.brush(group, QPalette::Highlight);
        else if (b.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
            background = b.blockFormat().background();
        // Wipe the shown number, a little wider for glyphs reaching past their advance.
        const QRectF old(pos.x() - space - shownWidth - 2, pos.y(), shownWidth + 3, metrics.height());
        // With shownWidth 10, space 4 and pos.x() 100, the shown number ends at 96 and the
        // rectangle covers 84 to 97, two pixels further left and one further right.
        painter.fillRect(old, background);
        QBrush foreground = QTextCursor(b).charFormat().foreground();
        if (selected)
            foreground = palette.brush(group, QPalette::HighlightedText);
        else if (foreground.style() == Qt::NoBrush)
            foreground = palette.brush(QPalette::Text);
        painter.save();
        painter.setPen(QPen(foreground, 0));
        // A one-line layout with leading included, so its top lines up with pos.y() as the
        // layout's own line does; it is drawn ending at the same place, pos.x() - space.
        QTextLayout number(wanted, font, layout->paintDevice());
        number.beginLayout();
        QTextLine line = number.createLine();
        if (line.isValid())
            line.setLeadingIncluded(true);
        number.endLayout();
        number.draw(&painter, QPointF(pos.x() - space - wantedWidth, pos.y()));
        painter.restore();
    }
}

QString FootnoteAt(QTextDocument *document, const QPointF &pos)
{
    // ExactHit gives -1 when the point is not over text, so empty space never reports a note.
    const int at = document->documentLayout()->hitTest(pos, Qt::ExactHit);
    if (at < 0)
        return QString();
    const QTextBlock block = document->findBlock(at);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // The hit position is before or after the character under the pointer.
        if (f.position() <= at && at <= f.position() + f.length() && f.charFormat().hasProperty(FootnoteText))
            return f.charFormat().stringProperty(FootnoteText);
    }
    return QString();
}

void PaintPageBreaks(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks, const QColor &line)
{
    // A thin dotted line across the page, halfway into the space above the paragraph.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const double margin = document->documentMargin();
    // The page's width, not the document's size: that would lay out a long text to its end.
    const double width = document->textWidth() > 0 ? document->textWidth() : document->size().width();
    const double right = width - margin;
    for (const QTextBlock &b : blocks) {
        // The first block is skipped even when it carries the page break flag.
        if (!b.previous().isValid() || !pageBreakBefore(b.blockFormat()))
            continue;
        const QRectF rect = layout->blockBoundingRect(b);
        // The line sits halfway into the paragraph's top margin: 12 pt space before (16 px) puts
        // it 8 px below the block's top.
        const double y = rect.top() + b.blockFormat().topMargin() / 2.0;
        painter.save();
        painter.setPen(QPen(line, 0, Qt::DotLine));
        painter.drawLine(QPointF(margin, y), QPointF(right, y));
        painter.restore();
    }
}

void PaintDoubleUnderlines(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks,
                           const QBrush &text)
{
    // The layout draws every underline single; double underlined text gets its
    // second line here, below the first, in the text's colour.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (const QTextBlock &b : blocks) {
        const QTextLayout *textLayout = b.layout();
        if (!textLayout || textLayout->lineCount() == 0)
            continue;
        const QPointF origin = layout->blockBoundingRect(b).topLeft();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || underlineType(fragment.charFormat()) != 3)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QFontMetricsF metrics(QFont(format.font(), layout->paintDevice()));
            // Thickness is at least one pixel, even for fonts reporting a thinner line.
            const qreal thickness = std::max<qreal>(1, metrics.lineWidth());
            QBrush colour = format.foreground();
            if (colour.style() == Qt::NoBrush)
                colour = text;
            // The fragment's range in block positions, clipped against each display line's text
            // range, so a fragment that wraps gets one segment per line.
            const int from = fragment.position() - b.position();
            const int to = from + fragment.length();
            for (int i = 0; i < textLayout->lineCount(); ++i) {
                const QTextLine line = textLayout->lineAt(i);
                const int start = std::max(from, line.textStart());
                const int end = std::min(to, line.textStart() + line.textLength());
                if (start >= end)
                    continue;
                // In right-to-left text x2 can lie left of x1, hence the min and abs below.
                const qreal x1 = line.cursorToX(start);
                const qreal x2 = line.cursorToX(end);
                // One line's thickness and a pixel of space below the first line.
                const qreal top = line.y() + line.ascent() + metrics.underlinePos() + 2 * thickness + 1;
                painter.fillRect(QRectF(origin.x() + std::min(x1, x2), origin.y() + top, std::abs(x2 - x1), thickness),
                                 colour);
            }
        }
    }
}

void PaintTabLeaders(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks, const QBrush &text)
{
    // Qt leaves the space a tab jumps over empty; a stop with a leader fills it
    // with dots, dashes or a line, as word processors do.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (const QTextBlock &b : blocks) {
        const QList<TabStop> stops = tabStops(b.blockFormat());
        // A paragraph none of whose stops has a leader needs no scan of its text.
        if (std::none_of(stops.begin(), stops.end(), [](const TabStop &t) { return t.leader != 0; }))
            continue;
        const QTextLayout *textLayout = b.layout();
        if (!textLayout || textLayout->lineCount() == 0)
            continue;
        const QString content = b.text();
        const QPointF origin = layout->blockBoundingRect(b).topLeft();
        for (int i = 0; i < content.size(); ++i) {
            if (content[i] != QLatin1Char('\t'))
                continue;
            const QTextLine line = textLayout->lineForTextPosition(i);
            if (!line.isValid())
                continue;
            const qreal x1 = line.cursorToX(i);
            const qreal x2 = line.cursorToX(i + 1);
            // The stop the tab went to: the first one past where it started.
            int leader = 0;
            for (const TabStop &t : stops) {
                // Stop positions turn from twips into pixels at 15 twips a pixel and count from
                // the line's left edge; the first stop more than half a pixel past the tab's start
                // is taken. Stops are kept sorted by setTabStops, so that is the nearest one: a
                // tab starting at 60 px goes to a stop at 1440 twips (96 px).
                if (line.x() + t.twips() / 15.0 > x1 + 0.5) {
                    leader = t.leader;
                    break;
                }
            }
            // Tabs to stops without a leader, and tabs narrower than 2 px, get nothing.
            if (leader == 0 || x2 - x1 < 2)
                continue;
            QTextCursor at(b);
            // The cursor just after the tab reports the format of the character before it, the
            // tab's own.
            at.setPosition(b.position() + i + 1);
            const QTextCharFormat format = at.charFormat();
            const QFont font(format.font(), layout->paintDevice());
            const QFontMetricsF metrics(font);
            QBrush colour = format.foreground();
            if (colour.style() == Qt::NoBrush)
                colour = text;
            const qreal baseline = origin.y() + line.y() + line.ascent();
            const qreal thickness = std::max<qreal>(1, metrics.lineWidth());
            // Half a space is kept clear at each end so the leader does not touch the text around
            // it.
            const qreal left = origin.x() + x1 + metrics.horizontalAdvance(QLatin1Char(' ')) / 2;
            const qreal right = origin.x() + x2 - metrics.horizontalAdvance(QLatin1Char(' ')) / 2;
            if (right <= left)
                continue;
            if (leader == 3) { // underline
                painter.fillRect(QRectF(left, baseline + metrics.underlinePos(), right - left, thickness), colour);
                continue;
            }
            const QChar mark = leader == 2 ? QLatin1Char('-') : QLatin1Char('.');
            // Dashes repeat every 1.5 advances, dots every 2: a 3 px dot gives a 6 px step.
            const qreal step = metrics.horizontalAdvance(mark) * (leader == 2 ? 1.5 : 2.0);
            painter.save();
            painter.setFont(font);
            painter.setPen(QPen(colour, 0));
            // Marks on a grid of their own, so the leaders of lines below each other line up.
            for (qreal x = std::ceil(left / step) * step; x + metrics.horizontalAdvance(mark) <= right; x += step)
                painter.drawText(QPointF(x, baseline), QString(mark));
            painter.restore();
        }
    }
}

void PaintWavyUnderline(QPainter &painter, QTextDocument *document, const QTextBlock &block, int start, int length,
                        const QColor &colour)
{
    const QTextLayout *textLayout = block.layout();
    // A range of length 0 or less draws nothing.
    if (!textLayout || textLayout->lineCount() == 0 || length <= 0)
        return;
    const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
    const int end = start + length;
    painter.save();
    // Antialiasing keeps the curves smooth at any zoom.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < textLayout->lineCount(); ++i) {
        const QTextLine line = textLayout->lineAt(i);
        const int from = std::max(start, line.textStart());
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const qreal x1 = origin.x() + std::min(line.cursorToX(from), line.cursorToX(to));
        const qreal x2 = origin.x() + std::max(line.cursorToX(from), line.cursorToX(to));
        // In the space below the baseline, clear of the descenders' lowest part.
        const qreal amplitude = 1.5;
        // The wave's middle sits below the baseline by 0.6 of the descent, at least 2 px: a
        // descent of 5 gives 3 px.
        const qreal y = origin.y() + line.y() + line.ascent() + std::max<qreal>(amplitude + 0.5, line.descent() * 0.6);
        const qreal half = 2.0; // half a wave
        QPainterPath path(QPointF(x1, y));
        bool up = true;
        // Each half wave is 2 px wide and bulges 1.5 px, up and down by turns; the last one is
        // shortened to end at x2.
        for (qreal x = x1; x < x2; x += half) {
            const qreal next = std::min(x + half, x2);
            path.quadTo(QPointF((x + next) / 2, y + (up ? -amplitude : amplitude)), QPointF(next, y));
            up = !up;
        }
        painter.drawPath(path);
    }
    painter.restore();
}

}
