/*
 * Draws a scrollable grid of code points from FirstCode to LastCode, Columns() to a row, and lets
 * the user pick one with the mouse or the keys. The vertical scroll bar's value is the top visible
 * row: CodeAt turns a point into a code from it, and painting turns codes back into cells. Every
 * change of the current character goes through SetCurrentChar, which clamps it, scrolls it into
 * view, repaints, and signals CurrentCharChanged only on a real change. A double click or Enter
 * emits Activated.
 */
#include "typingaids/charmap.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TCharMap::TCharMap(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("CharMap"));
    setFocusPolicy(Qt::StrongFocus);
    // The scroll bar is always shown so that the width taken from sizeHint, which counts it, stays
    // right.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    SetMapFont(font);
}

void TCharMap::SetMapFont(const QFont &font)
{
    m_font = font;
    // A font sized in points reports no pixel size; giving it 16 pixels puts the cell size below
    // on a pixel basis.
    if (m_font.pixelSize() <= 0)
        m_font.setPixelSize(16);
    // Cells are at least 24 pixels, else the font's line height plus 10: a line height of 19 gives
    // 29-pixel cells.
    m_cell = std::max(24, QFontMetrics(m_font).height() + 10);
    // All columns are always in sight: the window grows with the cells.
    setMinimumWidth(sizeHint().width());
    UpdateScrollBar();
    updateGeometry();
    viewport()->update();
}

int TCharMap::RowCount() const
{
    // This rounds up: with 16 columns and LastCode - FirstCode = 31, the division gives 1 and the
    // grid has 2 rows.
    return int(LastCode - FirstCode) / Columns() + 1;
}

int TCharMap::TopRow() const
{
    return verticalScrollBar()->value();
}

QSize TCharMap::sizeHint() const
{
    return QSize(Columns() * m_cell + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                 8 * m_cell + 2 * frameWidth());
}

void TCharMap::UpdateScrollBar()
{
    const int visibleRows = std::max(1, viewport()->height() / m_cell);
    // The top row can go only far enough that the last row sits at the bottom; a partly shown row
    // does not count as visible.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setSingleStep(1);
}

void TCharMap::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

char32_t TCharMap::CodeAt(const QPoint &pos) const
{
    const int column = pos.x() / m_cell;
    const int row = TopRow() + pos.y() / m_cell;
    // 0 stands for a point outside the grid, and the mouse handlers ignore it.
    if (column < 0 || column >= Columns() || pos.y() < 0)
        return 0;
    const qint64 code = qint64(FirstCode) + qint64(row) * Columns() + column;
    return code > LastCode ? 0 : char32_t(code);
}

void TCharMap::SetCurrentChar(char32_t c)
{
    c = std::clamp(c, FirstCode, LastCode);
    const bool changed = c != m_current;
    m_current = c;
    const int row = CurrentRow();
    const int visibleRows = std::max(1, viewport()->height() / m_cell);
    // Scrolls by the least amount: up so the row becomes the top one, or down so it becomes the
    // bottom one.
    if (row < TopRow())
        verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + visibleRows)
        verticalScrollBar()->setValue(row - visibleRows + 1);
    viewport()->update();
    if (changed)
        emit CurrentCharChanged(m_current);
}

void TCharMap::SetCurrentCell(int row, int column)
{
    const qint64 code = qint64(FirstCode) + qint64(row) * Columns() + column;
    SetCurrentChar(char32_t(std::clamp<qint64>(code, FirstCode, LastCode)));
    // After SetCurrentChar has only brought the row into view, this puts it at the top; the scroll
    // bar clamps the value to its range.
    verticalScrollBar()->setValue(row);
}

void TCharMap::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().base());
    p.setFont(m_font);
    // Only rows touched by the exposed rectangle are drawn.
    const int firstRow = TopRow() + event->rect().top() / m_cell;
    const int lastRow = std::min(RowCount() - 1, TopRow() + event->rect().bottom() / m_cell);
    const QFontMetrics metrics(m_font);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < Columns(); ++column) {
            const qint64 code = qint64(FirstCode) + qint64(row) * Columns() + column;
            // The last row may be short, and cells past LastCode are left empty.
            if (code > LastCode)
                break;
            const QRect cell((column)*m_cell, (row - TopRow()) * m_cell, m_cell, m_cell);
            const bool current = char32_t(code) == m_current;
            if (current)
                p.fillRect(cell, palette().highlight());
            p.setPen(palette().mid().color());
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            // Surrogate code points are not characters on their own, so their cells get a frame
            // but no glyph.
            if (surrogate)
                continue;
            const char32_t c = char32_t(code);
            p.setPen(current ? palette().highlightedText().color() : palette().text().color());
            p.drawText(cell, Qt::AlignCenter, QString::fromUcs4(&c, 1));
        }
    }
}

void TCharMap::mousePressEvent(QMouseEvent *event)
{
    if (const char32_t c = CodeAt(event->position().toPoint()))
        SetCurrentChar(c);
}

void TCharMap::mouseDoubleClickEvent(QMouseEvent *event)
{
    const char32_t c = CodeAt(event->position().toPoint());
    if (!c)
        return;
    SetCurrentChar(c);
    emit Activated(c);
}

void TCharMap::keyPressEvent(QKeyEvent *event)
{
    // Kept in 64 bits so that moving left or up from the first code can go below zero before the
    // clamp.
    qint64 target = m_current;
    switch (event->key()) {
    case Qt::Key_Left: target -= 1; break;
    case Qt::Key_Right: target += 1; break;
    case Qt::Key_Up: target -= Columns(); break;
    case Qt::Key_Down: target += Columns(); break;
    case Qt::Key_PageUp: target -= qint64(Columns()) * verticalScrollBar()->pageStep(); break;
    case Qt::Key_PageDown: target += qint64(Columns()) * verticalScrollBar()->pageStep(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit Activated(m_current);
        return;
    default:
        // Other keys go to the scroll area's own handling.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    SetCurrentChar(char32_t(std::clamp<qint64>(target, FirstCode, LastCode)));
}
