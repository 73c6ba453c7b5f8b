/*
 * Draws a QTextEdit's document at a zoom percentage, so every coordinate that passes between Qt
 * and the document is converted here. Pointer, drag, context-menu and input-method coordinates are
 * mapped to the unzoomed positions QTextEdit expects before it sees them. The text control's
 * repaint and visibility requests are rerouted to slots that scale them. The vertical scroll bar
 * is kept in zoomed pixels by rebuilding its range each time QTextEdit resets it, with
 * m_fixingRange keeping the class's own changes out of that loop. Painting, a self-timed blinking
 * caret, find and replace, RTF clipboard data, clickable addresses, export converters and
 * paragraph settings all work on the one document.
 */
#include "editor/richedit.h"

#include "editor/documentio.h"
#include "editor/documentswap.h"
#include "editor/fileinuse.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "editor/textdecorations.h"
#include "editor/textformat.h"
#include "editor/urldetector.h"
#include "editor/wordbreak.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TextFormat;

namespace {

// Documents name the fonts of the system they were written on. Where one of the
// common ones is missing, a face with the same metrics stands in, so that lines
// break where they did there.
void InstallFontSubstitutes()
{
    // The flag makes the substitutions install once per process, however many editors are built;
    // QFont substitutions are global to the application, so repeating them would only redo the
    // same lookups.
    static bool done = false;
    if (done)
        return;
    done = true;
    const struct {
        const char *family;
        QStringList substitutes;
    } table[] = {
        {"Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"}},
        {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}},
        {"Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}},
    };
    // Families reported with a foundry suffix, as in the example below, are cut to the plain name
    // so that the plain names in the table can match them.
    QStringList installed;
    for (QString family : QFontDatabase::families()) {
        // indexOf gives -1 when there is no " [", and 0 only for a name that starts with it; the
        // test foundry > 0 keeps the whole name in both cases.
        const int foundry = int(family.indexOf(QLatin1String(" [")));
        installed << (foundry > 0 ? family.left(foundry) : family); // "Nimbus Roman [urw]"
    }
    for (const auto &entry : table) {
        const QString family = QString::fromLatin1(entry.family);
        if (installed.contains(family, Qt::CaseInsensitive))
            continue;
        // Only substitutes that are actually present are registered, so a family with none of them
        // gets no entry at all.
        QStringList present;
        for (const QString &s : entry.substitutes)
            if (installed.contains(s, Qt::CaseInsensitive))
                present << s;
        if (!present.isEmpty())
            QFont::insertSubstitutions(family, present);
    }
}

} // namespace

// Past this many characters a document is laid out in steps, and nothing here asks
// for its whole size.
constexpr int LongTextCharacters = 200000;

TVylRichEdit::TVylRichEdit(QWidget *parent) : QTextEdit(parent)
{
    // Runs before any font is set, so that the first default font can already resolve through the
    // substitutes.
    InstallFontSubstitutes();
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With FixedPixelWidth the wrap width is whatever UpdateWrapWidth sets: the viewport width
    // divided by the zoom, in document units, instead of QTextEdit's own unzoomed viewport width.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    // An overlong word is broken inside the word rather than running past the right edge. This
    // matters because the horizontal scroll bar is always off and its range is held at 0.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    // The same font goes to the widget and to the document; changeEvent later keeps the document's
    // copy when the widget's font changes.
    const QFont initial = DocumentIO::newTextFont();
    setFont(initial);
    document()->setDefaultFont(initial);

    // QTextEdit maps repaints and "make this visible" requests of its text control
    // without the zoom; they are taken over here.
    for (QObject *child : children()) {
        // The control is found by class name because QWidgetTextControl is private to Qt. If none
        // is found, the rerouting below is skipped and QTextEdit's own repaint and visibility
        // handling stays connected.
        if (child->inherits("QWidgetTextControl")) {
            m_control = child;
            break;
        }
    }
    if (m_control) {
        // QTextEdit's own connections are dropped first, so each request is handled once, by the
        // zoom-aware slots only.
        disconnect(m_control, SIGNAL(updateRequest(QRectF)), this, nullptr);
        disconnect(m_control, SIGNAL(visibilityRequest(QRectF)), this, nullptr);
        connect(m_control, SIGNAL(updateRequest(QRectF)), this, SLOT(ControlUpdateRequest(QRectF)));
        connect(m_control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(ControlVisibilityRequest(QRectF)));
    }
    // QTextEdit sizes the scroll bars in document units; they are kept in viewport pixels.
    // rangeChanged comes before QScrollBar clamps its value, so no position is lost.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { VerticalRangeChanged(); });
    // Text wraps to the viewport, so any horizontal range QTextEdit sets is forced back to 0; the
    // nonzero test keeps the reset from setting off rangeChanged again.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (horizontalScrollBar()->maximum() != 0)
            horizontalScrollBar()->setRange(0, 0);
    });
    // Every caret move restarts the blink cycle, so the caret shows at once at its new place.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        RestartCaretBlink();
    });
    // An edit can move the caret's rectangle by reflowing the line, so the old and new caret
    // rectangles are repainted after each change.
    connect(this, &QTextEdit::textChanged, this, [this] { UpdateCaret(); });
    // Text typed after a note's mark or after hidden text is neither.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        // formatForTypedText returns true only when it changed the format. The selection test
        // matters because setCurrentCharFormat applies a format directly to selected text, which
        // would reformat that text instead of the typing format.
        QTextCharFormat f = currentCharFormat();
        if (!textCursor().hasSelection() && TextFormat::formatForTypedText(f))
            setCurrentCharFormat(f);
    });

    // mouseReleaseEvent calls this after emitting UrlClicked; the default passes the address to
    // the desktop's handler.
    m_urlOpener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // Sets the first wrap width from the viewport as it is now, before any resize event arrives.
    UpdateWrapWidth();
}

TVylRichEdit::~TVylRichEdit() = default;

TTextAttributes TVylRichEdit::TargetAttributes()
{
    // With a selection the attributes act on the selection; without one they act on the word at
    // the caret.
    return TTextAttributes(*this, textCursor().hasSelection() ? TAttributeTarget::Selection : TAttributeTarget::Word);
}

void TVylRichEdit::SetInsertionFormat(const QTextCharFormat &format)
{
    // With a selection, setCurrentCharFormat would format the selected text, so the call is
    // skipped and only the typing format at a bare caret changes.
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    setCurrentCharFormat(format);
}

// ---- zoom and geometry --------------------------------------------------------------

void TVylRichEdit::SetZoom(int percent)
{
    // 0 stands for 100 %. Other values are clamped to MinZoom..MaxZoom, and an unchanged result
    // does nothing, so ZoomChanged fires only on a real change.
    if (percent == 0)
        percent = 100;
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom)
        return;
    // The line at the top of the view stays at the top.
    const int top = verticalScrollBar()->value() > 0 ? PositionAt(QPoint(0, 0)) : 0;
    m_zoom = percent;
    // The wrap width and the scroll range must match the new zoom before the value is set;
    // otherwise setValue would be clamped to the old range.
    UpdateWrapWidth();
    AdjustScrollBars();
    // Example: a top line at document y 400 at 150 % gives a scroll value of floor(600) = 600.
    verticalScrollBar()->setValue(top > 0 ? int(std::floor(DocumentCaretRect(top).top() * ZoomFactor())) : 0);
    viewport()->update();
    emit ZoomChanged(m_zoom);
}

// Example: at 200 % with scroll (0, 300), viewport point (10, 20) maps to document point ((10 + 0)
// / 2, (20 + 300) / 2) = (5, 160).
QPointF TVylRichEdit::ViewportToDocument(const QPointF &p) const
{
    const double z = ZoomFactor();
    return QPointF((p.x() + horizontalScrollBar()->value()) / z, (p.y() + verticalScrollBar()->value()) / z);
}

// This is the inverse of ViewportToDocument: scale first, then subtract the scroll offsets.
QRectF TVylRichEdit::DocumentToViewport(const QRectF &r) const
{
    const double z = ZoomFactor();
    return QRectF(r.x() * z - horizontalScrollBar()->value(), r.y() * z - verticalScrollBar()->value(),
                  r.width() * z, r.height() * z);
}

// QTextEdit knows nothing of the zoom and adds the scroll values to any point it gets, so they are
// taken off here. Example at 200 % with scroll y 300: viewport y 20 becomes document y 160, the
// base y is 160 − 300 = −140, and QTextEdit adds 300 back to reach 160.
QPointF TVylRichEdit::ToBasePoint(const QPointF &viewportPoint) const
{
    return ViewportToDocument(viewportPoint) - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Returns the caret's place in unzoomed document units, one unit wide. A position outside every
// block gives an invalid rectangle; a block with no line at that position gives a rectangle at the
// block's left edge, as tall as the block but at least 1.
QRectF TVylRichEdit::DocumentCaretRect(int position) const
{
    QTextDocument *doc = document();
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return QRectF();
    const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const int relative = position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(relative) : QTextLine();
    if (!line.isValid())
        return QRectF(blockRect.left(), blockRect.top(), 1, std::max<qreal>(blockRect.height(), 1));
    return QRectF(blockRect.left() + line.cursorToX(relative), blockRect.top() + line.y(), 1, line.height());
}

QRect TVylRichEdit::CaretRect(int position) const
{
    // Floor puts x and y on the pixel at or before the zoomed edge. The width is always one device
    // pixel whatever the zoom, and the height is rounded with a minimum of 1.
    const QRectF r = DocumentToViewport(DocumentCaretRect(position));
    return QRect(int(std::floor(r.x())), int(std::floor(r.y())), 1, std::max(1, int(std::lround(r.height()))));
}

QRect TVylRichEdit::CaretRect() const
{
    return CaretRect(textCursor().position());
}

int TVylRichEdit::PositionAt(const QPoint &viewportPoint) const
{
    // FuzzyHit gives the nearest text position for points in margins or past the end of a line;
    // the ExactHit calls elsewhere give −1 there instead.
    return document()->documentLayout()->hitTest(ViewportToDocument(viewportPoint), Qt::FuzzyHit);
}

void TVylRichEdit::UpdateWrapWidth()
{
    // Example: an 800-pixel viewport at 200 % wraps at 400 document units. The minimum of 1 keeps
    // a collapsed viewport from giving 0, and the width is set only when it differs, so an
    // unchanged width causes no relayout.
    const int width = std::max(1, int(viewport()->width() / ZoomFactor()));
    if (lineWrapColumnOrWidth() != width)
        setLineWrapColumnOrWidth(width);
    DocumentSwap::LimitPageHeight(document());
}

void TVylRichEdit::AdjustScrollBars()
{
    // Let QTextEdit size the scroll bar (its document height accounts for a layout
    // still in progress); a range it cannot have makes sure the new one is noticed.
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    // A maximum QTextEdit would never set itself. If it is still there after the private call,
    // QTextEdit did not resize the bar, and FixVerticalRange builds the range from the cached base
    // values instead.
    constexpr int unlikely = std::numeric_limits<int>::max() / 2;
    // The guard keeps VerticalRangeChanged from recording the placeholder as QTextEdit's base
    // maximum.
    m_fixingRange = true;
    bar->setRange(0, unlikely);
    m_fixingRange = false;
    // _q_adjustScrollbars is a QTextEdit slot that is not public API and is invoked by name;
    // invokeMethod returns false when no such method exists, which takes the fallback.
    if (!QMetaObject::invokeMethod(this, "_q_adjustScrollbars", Qt::DirectConnection) ||
        bar->maximum() == unlikely)
        FixVerticalRange();
    // The saved value is put back; QScrollBar clamps it to the new range.
    bar->setValue(value);
}

void TVylRichEdit::VerticalRangeChanged()
{
    // Ranges this class sets itself are ignored; otherwise its zoomed maximum would be taken as
    // QTextEdit's unzoomed one and scaled again.
    if (m_fixingRange)
        return;
    // QTextEdit has just set maximum = document height - viewport height, in document units.
    m_baseMaximum = verticalScrollBar()->maximum();
    // The viewport height is stored with the maximum, so FixVerticalRange can rebuild the unzoomed
    // document height as maximum + height.
    m_baseViewportHeight = viewport()->height();
    FixVerticalRange();
}

void TVylRichEdit::FixVerticalRange()
{
    QScrollBar *bar = verticalScrollBar();
    // A short document gives 0; its height is then cheap to get. A long one gives 0 too
    // while Qt lays it out in steps: its height would lay it out to the end at once.
    const bool shortText = document()->characterCount() < LongTextCharacters;
    // Example: a base maximum of 1500 with a 500-pixel viewport gives a 2000-unit document. At 150
    // % that is ceil(3000) − 500 = 2500 as the new maximum. A maximum of 0 on a long text keeps
    // the base sum and does not ask the layout for its size.
    const double height = m_baseMaximum > 0 || !shortText ? m_baseMaximum + m_baseViewportHeight
                                                          : document()->documentLayout()->documentSize().height();
    const int maximum = std::max(0, int(std::ceil(height * ZoomFactor())) - viewport()->height());
    // An unchanged maximum is left alone, so that no further rangeChanged signal is raised for
    // nothing.
    if (maximum == bar->maximum())
        return;
    // The guard stops the rangeChanged signal raised by this setRange from overwriting the base
    // values.
    m_fixingRange = true;
    bar->setRange(0, maximum);
    m_fixingRange = false;
}

void TVylRichEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // QTextEdit's handler runs first and resets the bars from its unzoomed view. The wrap width is
    // then set before the range is fixed, because the new width changes the layout's height.
    UpdateWrapWidth();
    AdjustScrollBars();
}

void TVylRichEdit::ControlUpdateRequest(const QRectF &documentRect)
{
    // An invalid rectangle asks for the whole viewport.
    if (!documentRect.isValid()) {
        viewport()->update();
        return;
    }
    // The text control asks for "everything" with a rectangle of 10^9 units (a new or
    // replaced document, a relayout): cut it to the viewport before it becomes integer
    // pixels, or the zoomed rectangle overflows and the old text stays on screen.
    const QRectF r = DocumentToViewport(documentRect).adjusted(-1, -1, 1, 1) & QRectF(viewport()->rect());
    // The one-pixel margin added above covers the rounding of the zoomed rectangle's edges; an
    // area wholly outside the viewport is not repainted.
    if (!r.isEmpty())
        viewport()->update(r.toAlignedRect());
}

void TVylRichEdit::ControlVisibilityRequest(const QRectF &documentRect)
{
    // SetSelection sets m_noScroll while it places a selection the caller does not want scrolled
    // into view.
    if (m_noScroll)
        return;
    // The first and the last line come into view with the document's margin.
    QRectF wanted = documentRect;
    const double margin = document()->documentMargin();
    // A rectangle starting within half a unit of the margin counts as the first line, so the view
    // goes to 0 and shows the margin above it.
    if (wanted.top() <= margin + 0.5)
        wanted.setTop(0);
    const QTextBlock last = document()->lastBlock();
    // The bottom margin is added only when the caret is in the last block and the rectangle
    // reaches that block's bottom.
    if (textCursor().block() == last &&
        wanted.bottom() >= document()->documentLayout()->blockBoundingRect(last).bottom() - 0.5)
        wanted.setBottom(wanted.bottom() + margin);

    QScrollBar *bar = verticalScrollBar();
    const double z = ZoomFactor();
    const int top = int(std::floor(wanted.top() * z));
    const int bottom = int(std::ceil(wanted.bottom() * z));
    const int height = viewport()->height();
    // If the target lies beyond what the current range can reach (the range may lag behind the
    // layout), the range is refreshed first so that setValue is not clamped short.
    if (bottom > bar->maximum() + height)
        AdjustScrollBars();
    // The view moves as little as possible: up until the top shows, or down until the bottom
    // aligns with the viewport's bottom. Example: viewport 500, value 1000 and target bottom 1600
    // give a value of 1100.
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + height)
        bar->setValue(bottom - height);
}

// ---- painting -------------------------------------------------------------------------

bool TVylRichEdit::viewportEvent(QEvent *event)
{
    // A note's text shows when the pointer rests on its mark.
    if (event->type() == QEvent::ToolTip) {
        // Every tooltip event is consumed here, so QTextEdit's own tooltip handling never runs;
        // with no note under the pointer any shown tooltip is hidden.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString note = TextDecorations::FootnoteAt(document(), ViewportToDocument(help->pos()));
        if (!note.isEmpty())
            QToolTip::showText(help->globalPos(), note, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void TVylRichEdit::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const double z = ZoomFactor();
    const QRect area = event->rect();
    // The damaged area is turned into document units. Example: a 100 × 50 area at 200 % clips 50 ×
    // 25 units.
    const QRectF clip(ViewportToDocument(area.topLeft()), QSizeF(area.width() / z, area.height() / z));

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = clip;
    context.cursorPosition = -1; // the caret is drawn below, at one device pixel whatever the zoom

    // Decorations are computed and painted only for the blocks that meet the clip.
    const QList<QTextBlock> visible = TextDecorations::VisibleBlocks(document(), clip);
    QTextCharFormat link;
    link.setForeground(palette().brush(QPalette::Link));
    link.setFontUnderline(true);
    // Addresses are styled as overlay selections, not stored as formats in the document. The
    // widget's extra selections follow, and the real selection is appended last of all.
    context.selections.append(TextDecorations::UrlSelections(document(), visible, link));
    for (const QTextEdit::ExtraSelection &s : extraSelections())
        context.selections.append({s.cursor, s.format});
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        // The selection stays visible while the editor does not have the focus.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextCharFormat selected;
        selected.setBackground(palette().brush(group, QPalette::Highlight));
        selected.setForeground(palette().brush(group, QPalette::HighlightedText));
        context.selections.append({cursor, selected});
    }

    painter.save();
    // Translating and then scaling maps a document point p to p × z − scroll, the same mapping as
    // DocumentToViewport.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.scale(z, z);
    // The clip is given in document units because the scale is already applied.
    painter.setClipRect(clip);
    document()->documentLayout()->draw(&painter, context);
    // List markers, numbers, double underlines, page breaks and tab leaders are painted after the
    // layout, so they lie over the text.
    TextDecorations::PaintListMarkers(painter, document(), visible, context.palette,
                                      hasFocus() ? QPalette::Active : QPalette::Inactive, cursor);
    TextDecorations::PaintListNumbers(painter, document(), visible, context.palette,
                                      hasFocus() ? QPalette::Active : QPalette::Inactive, cursor);
    TextDecorations::PaintDoubleUnderlines(painter, document(), visible, palette().brush(QPalette::Text));
    TextDecorations::PaintPageBreaks(painter, document(), visible, palette().color(QPalette::Mid));
    TextDecorations::PaintTabLeaders(painter, document(), visible, palette().brush(QPalette::Text));
    // An optional hook paints further decorations in document coordinates over the same visible
    // blocks.
    if (m_decorationPainter)
        m_decorationPainter(painter, visible);
    // The transform is restored first, so the caret below is drawn in plain viewport pixels.
    painter.restore();

    // The caret shows only in the blink phase when it is on, with focus, and only when the text
    // can be edited.
    if (m_caretOn && hasFocus() && !isReadOnly()) {
        const QRect caret = CaretRect(cursor.position());
        if (caret.intersects(area))
            painter.fillRect(caret, palette().brush(QPalette::Text));
    }
}

QRectF TVylRichEdit::VisibleDocumentRect() const
{
    // Uses the same conversion as paintEvent's clip, applied to the whole viewport.
    const QRect area = viewport()->rect();
    const double z = ZoomFactor();
    return QRectF(ViewportToDocument(area.topLeft()), QSizeF(area.width() / z, area.height() / z));
}

// ---- caret -------------------------------------------------------------------------

void TVylRichEdit::UpdateCaret()
{
    // Both the previous and the current caret rectangles are repainted, so a caret that has moved
    // leaves no trace. The padding of 2 × 1 pixels covers the floor and rounding in CaretRect.
    const QRectF now = DocumentCaretRect(textCursor().position());
    for (const QRectF &r : {m_lastCaretRect, now})
        if (r.isValid())
            viewport()->update(DocumentToViewport(r).toAlignedRect().adjusted(-2, -1, 2, 1));
    m_lastCaretRect = now;
}

void TVylRichEdit::RestartCaretBlink()
{
    // Each restart shows the caret at once, but only with focus.
    m_caretOn = hasFocus();
    const int flash = QApplication::cursorFlashTime();
    // The caret toggles at half the flash time; for example 1000 ms gives a toggle every 500 ms. A
    // flash time of 0 stops the timer and leaves the caret lit.
    if (hasFocus() && flash > 0)
        m_caretTimer.start(flash / 2, this);
    else
        m_caretTimer.stop();
    UpdateCaret();
}

void TVylRichEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    RestartCaretBlink();
    // A full repaint lets the selection switch to the Active palette colours.
    viewport()->update();
}

void TVylRichEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // The caret is hidden and the whole viewport repainted, so the selection redraws in the
    // Inactive colours.
    m_caretTimer.stop();
    m_caretOn = false;
    viewport()->update();
}

void TVylRichEdit::timerEvent(QTimerEvent *event)
{
    // Each tick of the caret timer flips the blink phase and repaints only the caret.
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretOn = !m_caretOn;
        UpdateCaret();
        return;
    }
    // This timer runs every 50 ms while the left button is held outside the viewport; see
    // mouseMoveEvent.
    if (event->timerId() == m_autoScrollTimer.timerId()) {
        // Selecting with the mouse beyond the top or bottom edge scrolls the text.
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        const QRect visible = viewport()->rect();
        QScrollBar *bar = verticalScrollBar();
        if (pos.y() < visible.top())
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (pos.y() > visible.bottom())
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // After scrolling, a move at the same viewport point is fed straight to QTextEdit.
        // ToBasePoint reads the new scroll value, so the selection grows to the text that is now
        // under the pointer. Calling QTextEdit's handler directly leaves this class's timer logic
        // untouched.
        QMouseEvent move(QEvent::MouseMove, ToBasePoint(pos), viewport()->mapTo(window(), pos),
                         QCursor::pos(), Qt::NoButton, QApplication::mouseButtons(),
                         QApplication::keyboardModifiers(), Qt::MouseEventSynthesizedByApplication);
        QTextEdit::mouseMoveEvent(&move);
        return;
    }
    // Timers this class did not start go to QTextEdit.
    QTextEdit::timerEvent(event);
}

// ---- mouse and keys ----------------------------------------------------------------

namespace {

// Copies every field of the event except the position and the source; the scene and global
// positions stay as they were.
QMouseEvent Mapped(const QMouseEvent *e, const QPointF &position, Qt::MouseEventSource source)
{
    return QMouseEvent(e->type(), position, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                       e->modifiers(), source, e->pointingDevice());
}

} // namespace

void TVylRichEdit::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->position().toPoint();
    // ExactHit gives −1 off the text. A press with another button, with modifiers or in empty
    // space therefore stores −1, and the release then opens no address.
    m_pressPosition = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
                          ? document()->documentLayout()->hitTest(ViewportToDocument(event->position()), Qt::ExactHit)
                          : -1;
    QMouseEvent mapped = Mapped(event, ToBasePoint(event->position()), event->source());
    QTextEdit::mousePressEvent(&mapped);
    // Acceptance is copied back so the event propagates as QTextEdit decided.
    event->setAccepted(mapped.isAccepted());
}

void TVylRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    // QTextEdit's own scrolling while selecting would judge the mapped point, so
    // it gets a move it leaves alone and the scrolling is done here.
    QMouseEvent mapped = Mapped(event, ToBasePoint(event->position()), Qt::MouseEventSynthesizedByApplication);
    QTextEdit::mouseMoveEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
    // While the left button is down, the pointer inside the viewport stops auto-scrolling. Outside
    // it, a 50 ms timer starts once and keeps running on later moves.
    if (event->buttons() & Qt::LeftButton) {
        if (viewport()->rect().contains(event->position().toPoint()))
            m_autoScrollTimer.stop();
        else if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start(50, this);
    } else {
        // With no button down, the pointer becomes a pointing hand over a detected address and an
        // I-beam everywhere else.
        const int position =
            document()->documentLayout()->hitTest(ViewportToDocument(event->position()), Qt::ExactHit);
        viewport()->setCursor(position >= 0 && !UrlAt(position).isEmpty() ? Qt::PointingHandCursor
                                                                           : Qt::IBeamCursor);
    }
}

void TVylRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Auto-scrolling ends before QTextEdit handles the release.
    m_autoScrollTimer.stop();
    QMouseEvent mapped = Mapped(event, ToBasePoint(event->position()), event->source());
    QTextEdit::mouseReleaseEvent(&mapped);
    event->setAccepted(mapped.isAccepted());

    // A click (no drag) on an address opens it.
    if (event->button() == Qt::LeftButton && m_pressPosition >= 0 && !textCursor().hasSelection() &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        // Reached only for a left-button release after a press on text, with no selection made,
        // and a pointer that moved less than the drag distance. Example: moving by (3, 4) gives a
        // Manhattan length of 7, which is a click when the drag distance is 10.
        const QUrl url = UrlAt(m_pressPosition);
        if (!url.isEmpty()) {
            emit UrlClicked(url);
            if (m_urlOpener)
                m_urlOpener(url);
        }
    }
    // Reset so that a later release cannot reuse this press's position.
    m_pressPosition = -1;
}

void TVylRichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMouseEvent mapped = Mapped(event, ToBasePoint(event->position()), event->source());
    QTextEdit::mouseDoubleClickEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

void TVylRichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QContextMenuEvent mapped(event->reason(), ToBasePoint(event->pos()).toPoint(), event->globalPos(),
                             event->modifiers());
    QTextEdit::contextMenuEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

void TVylRichEdit::dragMoveEvent(QDragMoveEvent *event)
{
    QDragMoveEvent mapped(ToBasePoint(event->position()).toPoint(), event->possibleActions(), event->mimeData(),
                          event->buttons(), event->modifiers());
    mapped.setDropAction(event->dropAction());
    QTextEdit::dragMoveEvent(&mapped);
    event->setDropAction(mapped.dropAction());
    event->setAccepted(mapped.isAccepted());
}

void TVylRichEdit::dropEvent(QDropEvent *event)
{
    QDropEvent mapped(ToBasePoint(event->position()), event->possibleActions(), event->mimeData(), event->buttons(),
                      event->modifiers());
    mapped.setDropAction(event->dropAction());
    QTextEdit::dropEvent(&mapped);
    event->setDropAction(mapped.dropAction());
    event->setAccepted(mapped.isAccepted());
}

void TVylRichEdit::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(event);
        return;
    }
    // Ctrl with the wheel zooms by 10 % a notch; the text does not scroll.
    m_wheelDelta += event->angleDelta().y();
    // Each full notch changes the zoom by 10 and what is left over is kept for the next event; a
    // large delta can give several steps at once.
    while (std::abs(m_wheelDelta) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool up = m_wheelDelta > 0;
        m_wheelDelta += up ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
        // Notches beyond MaxZoom, or below 20 %, are used up without zooming, so no backlog builds
        // up for later.
        if (up && m_zoom < MaxZoom)
            SetZoom(m_zoom + 10);
        else if (!up && m_zoom >= 20)
            SetZoom(m_zoom - 10);
    }
    event->accept();
}

void TVylRichEdit::PageUpDown(bool down, bool select)
{
    // A page is the viewport's height in document units at the current zoom.
    QTextCursor cursor = textCursor();
    const QTextCursor::MoveOperation op = down ? QTextCursor::Down : QTextCursor::Up;
    const QTextCursor::MoveMode mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    // Example: a 600-pixel viewport at 200 % gives a page of 300 document units.
    const double page = viewport()->height() / ZoomFactor();
    const double startY = DocumentCaretRect(cursor.position()).top();
    bool moved = false;
    // The caret moves line by line until its top has moved a full page from where it started, or
    // it can move no further.
    while (std::abs(DocumentCaretRect(cursor.position()).top() - startY) < page) {
        if (!cursor.movePosition(op, mode))
            break;
        moved = true;
    }
    // The view scrolls by a page step only when the caret actually moved.
    if (moved)
        verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd
                                                : QAbstractSlider::SliderPageStepSub);
    // The cursor is set last, so any visibility request sees its new position.
    setTextCursor(cursor);
}

void TVylRichEdit::keyPressEvent(QKeyEvent *event)
{
    // The page keys go to PageUpDown, which measures a page at the current zoom, and they are not
    // passed to QTextEdit.
    if (event == QKeySequence::MoveToNextPage || event == QKeySequence::MoveToPreviousPage ||
        event == QKeySequence::SelectNextPage || event == QKeySequence::SelectPreviousPage) {
        PageUpDown(event == QKeySequence::MoveToNextPage || event == QKeySequence::SelectNextPage,
                   event == QKeySequence::SelectNextPage || event == QKeySequence::SelectPreviousPage);
        event->accept();
        return;
    }
    if (event == QKeySequence::InsertParagraphSeparator && !isReadOnly()) {
        InsertParagraphSeparator();
        event->accept();
    } else {
        QTextEdit::keyPressEvent(event);
    }
    // Runs after every other key, including QTextEdit's own keys, so that a paragraph which has
    // just left its list gets its first indent back.
    PlaceParagraphLeftList();
    RestartCaretBlink();
}

void TVylRichEdit::InsertParagraphSeparator()
{
    // Qt's own Enter on an empty paragraph whose format is not Qt's default (ours never is:
    // it carries the paragraph defaults) resets that format and inserts nothing, so the
    // first quick double Enter gave one paragraph break and lost the paragraph's indents
    // and spacing. Here Enter always breaks the paragraph and the new one keeps the format;
    // only an empty list item leaves its list instead, as Backspace at its start does.
    QTextCursor cursor = textCursor();
    QTextList *list = cursor.currentList();
    // An empty list item with no selection leaves its list and no new paragraph is made.
    if (list && !cursor.hasSelection() && cursor.block().text().isEmpty()) {
        list->remove(cursor.block());
        return;
    }
    QTextBlockFormat blockFormat = cursor.blockFormat();
    QTextCharFormat charFormat = cursor.charFormat();
    // A horizontal rule belongs to its own paragraph and is not carried into the new one.
    blockFormat.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    // The paragraph after a heading is body text (as in Qt's own Enter).
    if (blockFormat.hasProperty(QTextFormat::HeadingLevel)) {
        blockFormat.clearProperty(QTextFormat::HeadingLevel);
        // The character format goes back to the default as well, so the body text does not take on
        // the heading's look.
        charFormat = QTextCharFormat();
    }
    // Giving insertBlock both formats lets the new paragraph keep the old one's indents and
    // spacing, even when that paragraph is empty.
    cursor.insertBlock(blockFormat, charFormat);
    setTextCursor(cursor);
    // This goes through the control's visibility request, which ControlVisibilityRequest handles
    // at the zoom.
    ensureCursorVisible();
}

void TVylRichEdit::PlaceParagraphLeftList()
{
    // Qt's own keys (Backspace at the start of a list item) take a paragraph out
    // of its list without going through the attribute model; its first line then
    // goes back to its own first indent, in the same undo step.
    const QTextBlock block = textCursor().block();
    const QTextBlockFormat old = block.blockFormat();
    // Acts only on a paragraph that has no list but still carries a ListStyle property, that is,
    // one that has just left its list.
    if (block.textList() || !old.hasProperty(QTextFormat::ListStyle))
        return;
    QTextBlockFormat placed = old;
    TextFormat::placeFirstLine(placed);
    QTextCursor cursor(block);
    // Joining the previous edit block merges this change into the key's edit, so one undo reverts
    // both.
    cursor.joinPreviousEditBlock();
    cursor.setBlockFormat(placed);
    cursor.endEditBlock();
}

void TVylRichEdit::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::FontChange) {
        QTextEdit::changeEvent(event);
        return;
    }
    // QTextEdit gives the document the widget's font on every font change; the
    // document's default attributes are the editor's own and stay.
    const QFont keep = document()->defaultFont();
    QTextEdit::changeEvent(event);
    document()->setDefaultFont(keep);
}

QVariant TVylRichEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    QVariant value = QTextEdit::inputMethodQuery(query);
    if ((query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) && value.canConvert<QRectF>()) {
        // QTextEdit reports these rectangles in its unzoomed viewport coordinates, with the scroll
        // offsets taken off. Adding the offsets back gives document units, which are then zoomed.
        // Example at 200 % with scroll y 300: −140 + 300 = 160, and 160 × 2 − 300 = 20.
        QRectF r = value.toRectF().translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
        value = DocumentToViewport(r).toRect();
    }
    return value;
}

// ---- clipboard and drag-and-drop ---------------------------------------------------

namespace {
const char *const RtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

QByteArray RtfFrom(const QMimeData *source)
{
    // Types are tried in the listed order; the first whose data passes looksLikeRtf wins, and none
    // gives an empty array.
    for (const char *type : RtfMimeTypes) {
        const QString name = QString::fromLatin1(type);
        if (source->hasFormat(name)) {
            const QByteArray data = source->data(name);
            if (RtfReader::looksLikeRtf(data))
                return data;
        }
    }
    return QByteArray();
}
} // namespace

QMimeData *TVylRichEdit::createMimeDataFromSelection() const
{
    // Plain text, HTML and RTF, so that every attribute reaches word processors (and
    // this editor) intact. (QTextEdit's own data lists a fixed set of formats, so
    // the formats are copied into a plain QMimeData.)
    auto *data = new QMimeData;
    const QTextCursor cursor = textCursor();
    // With no selection the caller still gets an empty QMimeData, which it owns like any other
    // returned by this method.
    if (!cursor.hasSelection())
        return data;
    const QTextDocumentFragment fragment = cursor.selection();
    QString text = fragment.toPlainText();
    // Non-breaking spaces become ordinary spaces in the plain text only; the HTML and RTF copies
    // keep them.
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    data->setText(text);
    data->setHtml(fragment.toHtml());
    RtfWriter writer;
    const QByteArray rtf = writer.fragment(fragment, document());
    // The same RTF is offered under two MIME names, and under neither when the writer returns
    // nothing.
    if (!rtf.isEmpty()) {
        data->setData(QStringLiteral("text/rtf"), rtf);
        data->setData(QStringLiteral("application/rtf"), rtf);
    }
    return data;
}

bool TVylRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Data is accepted if QTextEdit takes it, or if it holds usable RTF while rich text is on, or
    // if it holds an image.
    return QTextEdit::canInsertFromMimeData(source) || (acceptRichText() && !RtfFrom(source).isEmpty()) ||
           source->hasImage();
}

void TVylRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source)
        return;
    // RTF comes first when rich text is accepted. If the reader fails, the data falls through to
    // the image and QTextEdit paths.
    if (acceptRichText()) {
        const QByteArray rtf = RtfFrom(source);
        if (!rtf.isEmpty()) {
            QTextCursor cursor = textCursor();
            RtfReader reader;
            if (reader.insertFragment(rtf, cursor)) {
                setTextCursor(cursor);
                ensureCursorVisible();
                return;
            }
        }
    }
    // An image goes in directly only when the data has no text and no HTML; otherwise QTextEdit
    // handles it.
    if (source->hasImage() && !source->hasText() && !source->hasHtml()) {
        InsertImage(qvariant_cast<QImage>(source->imageData()));
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// ---- text and selection ------------------------------------------------------------

int TVylRichEdit::TextLength() const
{
    // characterCount includes the final paragraph separator, so subtracting 1 gives the text
    // length; an empty document gives 0.
    return document()->characterCount() - 1;
}

int TVylRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

int TVylRichEdit::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TVylRichEdit::SetSelection(int start, int length, bool scrollIntoView)
{
    const int n = TextLength();
    // Both ends are clamped to 0..TextLength. Example: with 10 characters, start 8 and length 5
    // select 8..10. A negative length gives a selection with its anchor after the cursor.
    start = std::clamp(start, 0, n);
    const int end = std::clamp(start + length, 0, n);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    // m_noScroll makes ControlVisibilityRequest ignore the request that setTextCursor raises; it
    // is cleared at once afterwards.
    m_noScroll = !scrollIntoView;
    setTextCursor(c);
    m_noScroll = false;
}

QString TVylRichEdit::SelText() const
{
    return TextRange(SelStart(), SelStart() + SelLength());
}

void TVylRichEdit::SetSelText(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

QString TVylRichEdit::TextRange(int start, int end) const
{
    const int n = TextLength();
    start = std::clamp(start, 0, n);
    // end is clamped to at least start, so a reversed range returns an empty string.
    end = std::clamp(end, start, n);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    // selectedText marks paragraph breaks as U+2029; they are returned as '\r'.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    return text;
}

int TVylRichEdit::FindWordLeft(int position) const
{
    position = std::clamp(position, 0, TextLength());
    const QTextBlock block = document()->findBlock(position);
    QString text = block.text();
    int base = block.position();
    if (base > 0) { // the paragraph break before counts as a word of its own
        text.prepend(QChar(QChar::ParagraphSeparator));
        --base;
    }
    // Only the caret's paragraph and the break before it are searched. Example: a block at 50 and
    // position 53 give base 49 and index 4 in the prefixed text.
    return base + WordBreak::WordLeft(text, position - base);
}

QString TVylRichEdit::WordAtCaret() const
{
    const QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    const QString text = block.text();
    // WordAtCaret works on offsets within the block's text, so the caret's offset inside the block
    // is passed.
    const auto [start, end] = WordBreak::WordAtCaret(text, c.position() - block.position());
    return text.mid(start, end - start);
}

// ---- find and replace --------------------------------------------------------------

int TVylRichEdit::FindText(const QString &text, int from, const TFindOptions &options, int *matchLength) const
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (options.MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.WholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (!options.Down)
        flags |= QTextDocument::FindBackward;
    // from is clamped to the document. Empty text or no match gives −1, and matchLength is written
    // only when a match is found.
    const QTextCursor found = document()->find(text, std::clamp(from, 0, TextLength()), flags);
    if (found.isNull())
        return -1;
    if (matchLength)
        *matchLength = found.selectionEnd() - found.selectionStart();
    return found.selectionStart();
}

bool TVylRichEdit::FindNext(const QString &text, const TFindOptions &options)
{
    const QTextCursor c = textCursor();
    int length = 0;
    // Searching down starts at the selection's end, so the current match is not found again;
    // searching up starts at its start.
    const int found = FindText(text, options.Down ? c.selectionEnd() : c.selectionStart(), options, &length);
    if (found < 0) {
        emit TextNotFound(text);
        return false;
    }
    SetSelection(found, length);
    return true;
}

bool TVylRichEdit::ReplaceNext(const QString &text, const QString &replacement, const TFindOptions &options)
{
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        int length = 0;
        // The selection is replaced only if a forward search with the same case and word options
        // finds a match that starts exactly at the selection's start and has the selection's
        // length. After that, FindNext selects the following match either way.
        if (FindText(text, c.selectionStart(), TFindOptions{options.MatchCase, options.WholeWord, true}, &length) ==
                c.selectionStart() &&
            length == c.selectionEnd() - c.selectionStart()) {
            c.insertText(replacement);
            setTextCursor(c);
        }
    }
    return FindNext(text, options);
}

int TVylRichEdit::ReplaceAll(const QString &text, const QString &replacement, const TFindOptions &options)
{
    if (text.isEmpty())
        return 0;
    // Replace All always searches forward from the start of the document, whatever the direction
    // in the options.
    const TFindOptions forward{options.MatchCase, options.WholeWord, true};
    QTextCursor c(document());
    int count = 0;
    int from = 0;
    int length = 0;
    // All replacements form one edit block, so one undo reverts all of them.
    c.beginEditBlock();
    for (int found = FindText(text, from, forward, &length); found >= 0; found = FindText(text, from, forward, &length)) {
        c.setPosition(found);
        c.setPosition(found + length, QTextCursor::KeepAnchor);
        c.insertText(replacement);
        // The next search starts after the inserted text, so a replacement that contains the
        // searched text is not matched again.
        from = c.position();
        ++count;
        // The loop stops once the end of the text is reached.
        if (from >= TextLength())
            break;
    }
    c.endEditBlock();
    if (count == 0) {
        emit TextNotFound(text);
        return 0;
    }
    // The caret goes to the end of the last replacement.
    QTextCursor caret(document());
    caret.setPosition(from);
    setTextCursor(caret);
    return count;
}

bool TVylRichEdit::CanUndo() const
{
    return document()->isUndoAvailable();
}

bool TVylRichEdit::CanRedo() const
{
    return document()->isRedoAvailable();
}

// ---- pictures and links ------------------------------------------------------------

void TVylRichEdit::InsertImage(const QImage &image, const QSizeF &displaySize)
{
    if (image.isNull())
        return;
    // Each image gets a new UUID name, so no two inserted images share a document resource.
    const QUrl name(QStringLiteral("quillora-image:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    document()->addResource(QTextDocument::ImageResource, name, image);
    // The size is handled in points. With no display size given, it is taken from the image's
    // pixel size, and it is then converted back to pixels for the format.
    const QSizeF points = displaySize.isEmpty() ? QSizeF(PixelsToPoints(image.width()), PixelsToPoints(image.height()))
                                                : displaySize;
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(PointsToPixels(points.width()));
    format.setHeight(PointsToPixels(points.height()));
    QTextCursor c = textCursor();
    c.insertImage(format);
    setTextCursor(c);
}

QUrl TVylRichEdit::UrlAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QUrl();
    const QString text = block.text();
    const int relative = position - block.position();
    // Addresses are detected again in the block's text on every call, not stored. A position
    // matches when it lies in [Start, Start + Length).
    for (const TUrlRange &r : FindUrls(text))
        if (relative >= r.Start && relative < r.Start + r.Length)
            return UrlFromText(text.mid(r.Start, r.Length));
    return QUrl();
}

// ---- converters ---------------------------------------------------------------------

void TVylRichEdit::SetConverters(const QList<TTextConverterFactory> &converters)
{
    m_converters = converters;
    // The current export index is checked again against the new list, and becomes −1 if it no
    // longer fits.
    SetExportExtension(m_exportExtension);
}

void TVylRichEdit::SetExportExtension(int index)
{
    // An index is kept only if it is in range, its factory is non-null, and that factory returns a
    // converter for the window; the factory is called once just for this test.
    if (index < 0 || index >= m_converters.size() || !m_converters[index] || !m_converters[index](window()))
        index = -1;
    m_exportExtension = index;
}

std::unique_ptr<TTextConverter> TVylRichEdit::ConversionFor(const QString &fileName, TConversionDirection direction)
{
    // Only export uses a converter, and only when one is chosen.
    if (direction != TConversionDirection::Export || m_exportExtension < 0)
        return nullptr;
    // Every call builds a new converter. It is returned only if it handles the direction and can
    // open the file; otherwise the result is null.
    std::unique_ptr<TTextConverter> converter = m_converters[m_exportExtension](window());
    if (converter && converter->CanHandle(direction) && converter->CanOpen(fileName, direction))
        return converter;
    return nullptr;
}

bool TVylRichEdit::IsFileInUse(const QString &fileName)
{
    // The global qualifier calls the free function rather than this member of the same name.
    return ::IsFileInUse(fileName);
}

// ---- EditorSettingsTarget -----------------------------------------------------------

int TVylRichEdit::SelectionStart() const
{
    return SelStart();
}

ParagraphDefaults TVylRichEdit::CurrentParagraph() const
{
    // The paragraph read is the one that holds the start of the selection.
    const TParaAttributeRecord r = ParaRecordFromBlock(document()->findBlock(SelStart()));
    ParagraphDefaults p;
    p.Alignment = r.Alignment;
    p.LeftMargin = r.LeftIndent;
    p.RightMargin = r.RightIndent;
    p.FirstLine = r.FirstIndent;
    p.SpaceBefore = r.SpaceBefore;
    p.SpaceAfter = r.SpaceAfter;
    p.LineSpacingRule = r.LineSpacingRule;
    p.LineSpacing = r.LineSpacing;
    return p;
}

void TVylRichEdit::ApplyParagraph(const ParagraphDefaults &p)
{
    Paragraph().Change([&](QTextBlockFormat &f) {
        // Alignment is clamped to 0..3 and spacing before and after to at least 0; indents and
        // line spacing pass unchanged.
        TextFormat::setAlignment(f, std::clamp(p.Alignment, 0, 3));
        TextFormat::setLeftIndent(f, p.LeftMargin);
        TextFormat::setRightIndent(f, p.RightMargin);
        TextFormat::setFirstIndent(f, p.FirstLine);
        TextFormat::setSpaceBefore(f, std::max(0, p.SpaceBefore));
        TextFormat::setSpaceAfter(f, std::max(0, p.SpaceAfter));
        TextFormat::setLineSpacing(f, p.LineSpacingRule, p.LineSpacing);
    });
}
