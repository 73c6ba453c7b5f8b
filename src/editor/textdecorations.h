#pragma once
// What the editor draws over Qt's own layout of a document: the look of links,
// the bullets and numbers of list paragraphs (placed as word processors place
// them, see TextFormat::placeFirstLine), list numbers that do not start at 1 in
// lists Qt draws itself (Qt numbers every list from 1), and the
// second line of a double underline (Qt draws every underline single), tab
// leaders (Qt draws none). All in
// document coordinates, with a painter already scaled by the zoom.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QRectF>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

class QPainter;
class QTextDocument;

namespace TextDecorations {

// The blocks of the document that reach into clip, top to bottom.
QList<QTextBlock> VisibleBlocks(QTextDocument *document, const QRectF &clip);

// The addresses found in blocks, to be drawn in the link format.
QList<QAbstractTextDocumentLayout::Selection> UrlSelections(QTextDocument *document, const QList<QTextBlock> &blocks,
                                                            const QTextCharFormat &link);

// Where the marker (bullet or number) of a list paragraph whose marker the editor
// draws is placed: left edge at left indent + first indent, on the first line, as
// wide as the marker's text. Empty for other paragraphs.
struct TListMarker {
    QString Text;
    QFont Font;
    QPointF Baseline; // left end of the marker's baseline, document coordinates
    QRectF Rect;      // the marker's box, document coordinates
};
TListMarker ListMarker(QTextDocument *document, const QTextBlock &block);

// Draws the markers of list paragraphs that Qt leaves to the editor (see
// TextFormat::placeFirstLine); selection decides which show as selected.
void PaintListMarkers(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks,
                      const QPalette &palette, QPalette::ColorGroup group, const QTextCursor &selection);

// Repaints the numbers of list items whose list starts elsewhere than at 1;
// selection decides which items show as selected.
void PaintListNumbers(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks,
                      const QPalette &palette, QPalette::ColorGroup group, const QTextCursor &selection);

// The text of the note whose mark is at pos (document coordinates); empty elsewhere.
QString FootnoteAt(QTextDocument *document, const QPointF &pos);

// Draws a thin line across the page above each paragraph that starts a new page.
void PaintPageBreaks(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks, const QColor &line);

// Draws the second line under double underlined text (text: colour of automatic text).
void PaintDoubleUnderlines(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks,
                           const QBrush &text);

// Draws a wavy line under [start, start + length) of block (block positions), on
// every display line the range reaches (marks that are no part of the text).
void PaintWavyUnderline(QPainter &painter, QTextDocument *document, const QTextBlock &block, int start, int length,
                        const QColor &colour);

// Fills the space of each tab that goes to a stop with a leader (dots, dashes, line).
void PaintTabLeaders(QPainter &painter, QTextDocument *document, const QList<QTextBlock> &blocks, const QBrush &text);

}
