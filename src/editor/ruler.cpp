/*
 * Draws a ruler over the rich editor's text area and lets the user drag the current paragraph's
 * indent markers and tab stops. UpdateFromEditor() copies the paragraph's indents and tabs into
 * m_indents and m_tabs whenever the cursor, selection or document changes. paintEvent() draws them
 * on a scale that CurrentScale() derives from the viewport's position, the zoom, the document
 * margin and the scroll. A drag goes press, move, release: press hit-tests (or makes a new tab)
 * and saves the starting indents, move edits only the local copies and a guide line in the
 * viewport, and release writes the result to the document as one undo step. While a drag is under
 * way, UpdateFromEditor() does nothing, so document signals cannot overwrite the values being
 * dragged.
 */
#include "editor/documentswap.h"
#include "editor/ruler.h"

#include "editor/richedit.h"
#include "common/textmark.h"
#include "common/translator.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

using RulerGeometry::Hit;
using RulerGeometry::Indents;
using RulerGeometry::Marker;

namespace {
constexpr int RulerHeight = 24;

// The dotted line over the text while a marker is dragged.
class GuideLine : public QWidget {
public:
    // A one-pixel-wide child of the editor's viewport; it ignores the mouse, so the drag stays
    // with the ruler.
    GuideLine(QWidget *parent, Qt::PenStyle style) : QWidget(parent), m_style(style)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(Qt::black);
        pen.setStyle(m_style);
        p.setPen(pen);
        p.drawLine(0, 0, 0, height());
    }

private:
    Qt::PenStyle m_style;
};

// Indexed by tab alignment 0 to 4, the same values that the menu stores and paintEvent() draws.
const char *const TabKindNames[] = {N_("Left align"), N_("Center align"), N_("Right align"), N_("Decimal align"),
                                    N_("Word Bar align")};
const char *const TabHints[] = {N_("Left aligned tab"), N_("Center aligned tab"), N_("Right aligned tab"),
                                N_("Decimal aligned tab"), N_("Word Bar aligned tab")};
}

// A 10 px font keeps the scale numbers inside the 24 px ruler.
TVylRichEditRuler::TVylRichEditRuler(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorRuler"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
}

TVylRichEditRuler::~TVylRichEditRuler()
{
    Detach();
}

QSize TVylRichEditRuler::sizeHint() const
{
    return QSize(100, RulerHeight);
}

void TVylRichEditRuler::Retranslate()
{
    update();
}

// Drops every connection and the filter on the old editor and deletes the guide, which lives in
// that editor's viewport. Does nothing when no editor is attached.
void TVylRichEditRuler::Detach()
{
    if (!m_editor)
        return;
    m_editor->disconnect(this);
    m_editor->document()->disconnect(this);
    m_editor->horizontalScrollBar()->disconnect(this);
    m_editor->viewport()->removeEventFilter(this);
    delete m_guide;
    m_guide = nullptr;
    m_editor = nullptr;
}

void TVylRichEditRuler::SetRichEdit(TVylRichEdit *editor)
{
    Detach();
    m_editor = editor;
    if (!editor)
        return;
    // A hidden ruler skips the work; event() catches up when it is shown.
    const auto refresh = [this] {
        if (isVisible())
            UpdateFromEditor();
    };
    connect(editor, &QTextEdit::cursorPositionChanged, this, refresh);
    connect(editor, &QTextEdit::selectionChanged, this, refresh);
    // Paragraph formats changed by a command, the undo stack or a new text.
    DocumentSwap::Follow(*editor, this, [this, refresh](QTextDocument *document, bool replaced) {
        connect(document, &QTextDocument::contentsChanged, this, refresh);
        if (replaced)
            refresh();
    });
    connect(editor, &TVylRichEdit::ZoomChanged, this, qOverload<>(&QWidget::update));
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    // A new width of the text area moves the right edge.
    editor->viewport()->installEventFilter(this);
    // Clears the pointer when the editor goes away, so later handlers and Detach() see no editor.
    connect(editor, &QObject::destroyed, this, [this] { m_editor = nullptr; });
    UpdateFromEditor();
}

void TVylRichEditRuler::SetUnit(int unit)
{
    // Any value other than 1 becomes 0.
    m_unit = unit == 1 ? 1 : 0;
    update();
}

RulerGeometry::Scale TVylRichEditRuler::CurrentScale() const
{
    // Without an editor the scale has zero width, origin 0 and 100 % zoom.
    if (!m_editor)
        return RulerGeometry::MakeScale(0, 100, 0, m_unit);
    const QWidget *viewport = m_editor->viewport();
    const double zoom = m_editor->Zoom() / 100.0;
    const QTextDocument *doc = m_editor->document();
    const double margin = doc->documentMargin();
    // The viewport's left edge in ruler coordinates, taken from both widgets' global positions.
    // For example, viewport at global x 110, ruler at 100, margin 4 at 150 % zoom and no scroll
    // give origin 10 + 6 = 16 px.
    const int viewportLeft = viewport->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    const double origin = viewportLeft + margin * zoom - m_editor->horizontalScrollBar()->value();
    // A fixed document text width takes precedence over the editor's wrap width; both margins are
    // taken off before converting to points.
    const double layoutWidth = doc->textWidth() > 0 ? doc->textWidth() : m_editor->lineWrapColumnOrWidth();
    const double textWidthPt = TextFormat::PixelsToPoints(std::max(0.0, layoutWidth - 2 * margin));
    return RulerGeometry::MakeScale(origin, m_editor->Zoom(), textWidthPt, m_unit);
}

void TVylRichEditRuler::UpdateFromEditor()
{
    // Skipped during a drag, so signals fired by the editor do not overwrite the dragged values.
    if (!m_editor || m_drag.Kind != Marker::None)
        return;
    // m_updating stops WriteIndents() and WriteTabs() from writing while values are being read.
    m_updating = true;
    const TParaAttributeRecord record = m_editor->Paragraph().Record();
    const Indents indents{record.FirstIndent, record.LeftIndent, record.RightIndent};
    // Repaints only when something shown has changed.
    if (indents != m_indents || record.Tabs != m_tabs) {
        m_indents = indents;
        m_tabs = record.Tabs;
        update();
    }
    m_updating = false;
}

// ---- painting ----------------------------------------------------------------------------------

void TVylRichEditRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const RulerGeometry::Scale scale = CurrentScale();
    const int h = height();
    const double left = scale.ToPixels(0);
    // Scale positions are in points: 0 is the text's left edge and TextWidthPt its right edge.
    const double right = scale.ToPixels(scale.TextWidthPt);

    // The text area, white on the ruler's face.
    const QRectF face(left, 3, right - left, h - 8);
    p.fillRect(face, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(face.adjusted(0, 0, -1, -1));

    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    const double baseline = face.center().y();
    for (const RulerGeometry::Tick &t : RulerGeometry::Ticks(scale, 0, width())) {
        const int x = int(std::floor(t.X));
        switch (t.Type) {
        case RulerGeometry::Tick::Whole: {
            // Number 0 marks the text's edge and gets no label; numbers left of it are shown
            // without their sign.
            if (t.Number == 0)
                break;
            const QString label = QString::number(std::abs(t.Number));
            p.drawText(QRectF(x - 10, face.top(), 20, face.height()), Qt::AlignCenter, label);
            break;
        }
        case RulerGeometry::Tick::Half:
            // The half-pixel shift centres the one-pixel line on its column.
            p.drawLine(QPointF(x + 0.5, baseline - 3), QPointF(x + 0.5, baseline + 3));
            break;
        default:
            p.drawLine(QPointF(x + 0.5, baseline - 1), QPointF(x + 0.5, baseline + 1));
            break;
        }
    }

    // Markers: the first-line triangle points down from the top, the hanging and the right
    // triangles point up from the bottom, the left box sits under the hanging one.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor markerFill = palette().color(QPalette::Button);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(markerFill);
    const auto downTriangle = [&](double x) {
        QPainterPath path;
        path.moveTo(x - 4.5, 1);
        path.lineTo(x + 4.5, 1);
        path.lineTo(x, 7);
        path.closeSubpath();
        p.drawPath(path);
    };
    const auto upTriangle = [&](double x, double bottom) {
        QPainterPath path;
        path.moveTo(x - 4.5, bottom);
        path.lineTo(x + 4.5, bottom);
        path.lineTo(x, bottom - 6);
        path.closeSubpath();
        p.drawPath(path);
    };
    // Marker positions come from the same RulerGeometry functions that HitTest uses, so what is
    // drawn matches what can be clicked.
    const double firstX = RulerGeometry::FirstIndentX(scale, m_indents);
    const double leftX = RulerGeometry::LeftIndentX(scale, m_indents);
    const double rightX = RulerGeometry::RightIndentX(scale, m_indents);
    downTriangle(firstX);
    upTriangle(leftX, h - 6);
    p.drawRect(QRectF(leftX - 4.5, h - 6, 9, 5));
    upTriangle(rightX, h - 1);

    // Tab stops: an L for left, an inverted T for centre, a mirrored L for right, with a
    // dot for decimal; a bar is a plain line.
    QPen tabPen(palette().color(QPalette::WindowText), 2);
    tabPen.setCapStyle(Qt::FlatCap);
    p.setPen(tabPen);
    // Antialiasing is turned off again so the two-pixel tab strokes stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < m_tabs.size(); ++i) {
        // A tab pulled off the ruler is hidden while it is still being dragged; release removes
        // it.
        if (m_drag.Kind == Marker::Tab && m_drag.TabIndex == i && m_tabOff)
            continue;
        const int x = int(std::lround(scale.ToPixels(m_tabs[i].positionPt)));
        const int y = h - 7;
        // 1 is centre, 2 right, 3 decimal (with a dot) and 4 bar; 0 and any other value draw a
        // left tab.
        switch (m_tabs[i].alignment) {
        case 1:
            p.drawLine(x, y - 5, x, y);
            p.drawLine(x - 4, y, x + 4, y);
            break;
        case 2:
            p.drawLine(x, y - 5, x, y);
            p.drawLine(x - 5, y, x, y);
            break;
        case 3:
            p.drawLine(x, y - 5, x, y);
            p.drawLine(x - 4, y, x + 4, y);
            p.drawPoint(x + 3, y - 3);
            break;
        case 4:
            p.drawLine(x, y - 7, x, y);
            break;
        default:
            p.drawLine(x, y - 5, x, y);
            p.drawLine(x, y, x + 5, y);
            break;
        }
    }
}

// ---- dragging ------------------------------------------------------------------------------------

void TVylRichEditRuler::mousePressEvent(QMouseEvent *event)
{
    if (!m_editor || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Refreshes first, so the hit test and the drag start from the paragraph's present values.
    UpdateFromEditor();
    const RulerGeometry::Scale scale = CurrentScale();
    const QPointF pos = event->position();
    m_drag = RulerGeometry::HitTest(scale, m_indents, m_tabs, pos.x(), pos.y(), height());
    m_newTab = false;
    // A click that hits nothing, inside the text area, makes a new snapped left tab and drags it
    // at once. Clicks outside the text area, or when MaxTabStops tabs already exist, do nothing.
    if (m_drag.Kind == Marker::None) {
        // A click on the text area's scale sets a new left tab there.
        if (pos.x() < scale.ToPixels(0) || pos.x() > scale.ToPixels(scale.TextWidthPt) ||
            m_tabs.size() >= MaxTabStops)
            return;
        m_tabs.append(TextFormat::TabStop{RulerGeometry::DragTab(scale, pos.x(), true), 0, 0});
        m_drag = {Marker::Tab, int(m_tabs.size() - 1)};
        m_newTab = true;
    }
    // The start indents are the base DragIndent() moves from, and what WriteIndents() compares
    // with.
    m_dragStartIndents = m_indents;
    m_tabOff = false;
    MarkerPickedUp(pos.x());
    update();
}

void TVylRichEditRuler::mouseMoveEvent(QMouseEvent *event)
{
    // Without a drag, moving the mouse only updates the hint.
    if (m_drag.Kind == Marker::None) {
        setToolTip(HintAt(event->position().toPoint()));
        return;
    }
    const bool off = m_drag.Kind == Marker::Tab && RulerGeometry::TabDraggedOff(event->position().y(), height());
    MarkerMoved(event->position().x(), off);
    // Alt drags freely between the ticks.
    const bool snap = !event->modifiers().testFlag(Qt::AltModifier);
    const RulerGeometry::Scale scale = CurrentScale();
    if (m_drag.Kind == Marker::Tab) {
        m_tabOff = off;
        m_tabs[m_drag.TabIndex].positionPt = RulerGeometry::DragTab(scale, event->position().x(), snap);
    } else {
        // Computed from the start indents, not the last move, so each move reflects the whole
        // distance dragged.
        m_indents = RulerGeometry::DragIndent(scale, m_dragStartIndents, m_drag.Kind, event->position().x(), snap);
    }
    update();
}

void TVylRichEditRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag.Kind == Marker::None || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // m_drag is cleared before writing, so UpdateFromEditor(), called below and from the
    // document's change signal, is no longer blocked.
    const Hit drag = m_drag;
    m_drag = {};
    MarkerReleased();
    if (drag.Kind == Marker::Tab) {
        QList<TextFormat::TabStop> tabs = m_tabs;
        // The removal applies to the copy that is written, so a new tab pulled off never reaches
        // the document.
        if (m_tabOff)
            tabs.removeAt(drag.TabIndex);
        m_tabOff = false;
        WriteTabs(tabs);
    } else if (m_indents != m_dragStartIndents) {
        WriteIndents(m_indents);
    }
    UpdateFromEditor();
    update();
    // The keyboard stays with the text.
    if (m_focusEditor)
        m_focusEditor();
    else if (m_editor)
        m_editor->setFocus(Qt::MouseFocusReason);
}

void TVylRichEditRuler::MarkerPickedUp(double x)
{
    if (!m_editor)
        return;
    // The guide is created when first needed, in the viewport and with the configured line style;
    // MarkerReleased() deletes it.
    if (!m_guide)
        m_guide = new GuideLine(m_editor->viewport(), m_lineStyle);
    MarkerMoved(x, false);
    m_guide->show();
}

void TVylRichEditRuler::MarkerMoved(double x, bool off)
{
    if (!m_guide || !m_editor)
        return;
    // The same snapping as the marker itself, in the editor's pixels.
    const RulerGeometry::Scale scale = CurrentScale();
    double markerX = x;
    // A tab guide always snaps. An indent guide follows the marker by moving the start indents
    // with snapping and taking the dragged marker's position.
    if (m_drag.Kind == Marker::Tab)
        markerX = scale.ToPixels(RulerGeometry::DragTab(scale, x, true));
    else if (m_drag.Kind != Marker::None) {
        const Indents moved = RulerGeometry::DragIndent(scale, m_dragStartIndents, m_drag.Kind, x, true);
        markerX = m_drag.Kind == Marker::FirstIndent   ? RulerGeometry::FirstIndentX(scale, moved)
                  : m_drag.Kind == Marker::RightIndent ? RulerGeometry::RightIndentX(scale, moved)
                                                       : RulerGeometry::LeftIndentX(scale, moved);
    }
    const int viewportLeft = m_editor->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    // Converted to viewport coordinates. -1 hides the guide while a tab is off the ruler; any
    // position left of the viewport also hides it.
    m_guideX = off ? -1 : int(std::lround(markerX)) - viewportLeft;
    m_guide->setVisible(m_guideX >= 0);
    m_guide->setGeometry(m_guideX, 0, 1, m_editor->viewport()->height());
}

void TVylRichEditRuler::MarkerReleased()
{
    delete m_guide;
    m_guide = nullptr;
    m_guideX = -1;
    // Repaints the viewport where the guide was.
    if (m_editor)
        m_editor->viewport()->update();
}

void TVylRichEditRuler::WriteIndents(const Indents &indents)
{
    if (!m_editor || m_updating)
        return;
    // One undo step for the paragraph's new indents.
    QTextCursor block(m_editor->document());
    // The edit block groups the setters below into one undo step.
    block.beginEditBlock();
    TParaAttributes paragraph = m_editor->Paragraph();
    // Only values the drag changed are set; dragging the first-line marker, for example, sets only
    // the first indent.
    if (indents.LeftIndent != m_dragStartIndents.LeftIndent)
        paragraph.SetLeftIndent(indents.LeftIndent);
    if (indents.FirstIndent != m_dragStartIndents.FirstIndent)
        paragraph.SetFirstIndent(indents.FirstIndent);
    if (indents.RightIndent != m_dragStartIndents.RightIndent)
        paragraph.SetRightIndent(indents.RightIndent);
    block.endEditBlock();
    emit ParagraphChanged();
}

void TVylRichEditRuler::WriteTabs(const QList<TextFormat::TabStop> &tabs)
{
    if (!m_editor || m_updating)
        return;
    // One undo step, whatever the selection spans.
    QTextCursor step(m_editor->document());
    step.beginEditBlock();
    m_editor->Paragraph().SetTabStops(tabs);
    step.endEditBlock();
    emit ParagraphChanged();
}

void TVylRichEditRuler::contextMenuEvent(QContextMenuEvent *event)
{
    UpdateFromEditor();
    const Hit hit = RulerGeometry::HitTest(CurrentScale(), m_indents, m_tabs, event->pos().x(), event->pos().y(),
                                           height());
    // Only tab stops have a context menu.
    if (hit.Kind != Marker::Tab)
        return;
    QMenu menu(this);
    for (int kind = 0; kind < 5; ++kind) {
        QAction *a = menu.addAction(_(TabKindNames[kind]));
        a->setCheckable(true);
        // The current alignment is checked, and each action's data holds the alignment number that
        // WriteTabs() then writes.
        a->setChecked(m_tabs[hit.TabIndex].alignment == kind);
        a->setData(kind);
    }
    if (QAction *chosen = menu.exec(event->globalPos())) {
        QList<TextFormat::TabStop> tabs = m_tabs;
        tabs[hit.TabIndex].alignment = chosen->data().toInt();
        WriteTabs(tabs);
        UpdateFromEditor();
    }
}

QString TVylRichEditRuler::HintAt(const QPoint &pos) const
{
    const Hit hit = RulerGeometry::HitTest(CurrentScale(), m_indents, m_tabs, pos.x(), pos.y(), height());
    switch (hit.Kind) {
    case Marker::FirstIndent:
        return _("First Indent");
    case Marker::HangingIndent:
        return _("Hanging Indent");
    case Marker::LeftIndent:
        return _("Left Indent");
    case Marker::RightIndent:
        return _("Right Indent");
    case Marker::Tab:
        // The alignment is clamped to 0..4, the range of TabHints.
        return _(TabHints[std::clamp(m_tabs[hit.TabIndex].alignment, 0, 4)]);
    default:
        return QString();
    }
}

bool TVylRichEditRuler::event(QEvent *event)
{
    // Showing refreshes, because the connected refresh skips a hidden ruler.
    if (event->type() == QEvent::Show)
        UpdateFromEditor();
    return QWidget::event(event);
}

bool TVylRichEditRuler::eventFilter(QObject *watched, QEvent *event)
{
    // A resize or move of the viewport shifts the scale's origin or width, so the ruler repaints.
    if (m_editor && watched == m_editor->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        update();
    return QWidget::eventFilter(watched, event);
}
