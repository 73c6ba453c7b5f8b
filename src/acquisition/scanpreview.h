/*
 * Shows a preview image scaled into the widget's top-left corner and draws the scan area over it
 * as a red dashed rectangle. Two coordinate spaces meet here: widget pixels and the device's units
 * spanned by m_whole. Target gives the image's drawn rectangle, and ToWidget and ToArea map
 * between it and m_whole. SetPreview must supply both the image and m_whole before anything is
 * drawn or dragged. A press records the start, moving redraws the area, and release emits
 * AreaDragged.
 */
#pragma once
// TScanPreview: the preview scan of the scanner's dialog, with the scan area
// drawn on it; dragging with the mouse draws a new area (in the device's units).
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>
#include <QWidget>

// The preview scan with the scan area drawn on it; dragging draws a new area.
class TScanPreview : public QWidget {
    Q_OBJECT
public:
    explicit TScanPreview(QWidget *parent) : QWidget(parent)
    {
        setMinimumSize(180, 240);
        setCursor(Qt::CrossCursor);
    }
    void SetPreview(const QImage &image, const QRectF &whole)
    {
        m_image = image;
        m_whole = whole;
        update();
    }
    void SetArea(const QRectF &area)
    {
        m_area = area;
        update();
    }

signals:
    void AreaDragged(const QRectF &area);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (m_image.isNull() || m_whole.isEmpty())
            return;
        p.drawImage(Target(), m_image);
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // normalized lets an area set from outside with a negative width or height still draw.
        p.drawRect(ToWidget(m_area.normalized()));
    }
    void mousePressEvent(QMouseEvent *e) override { m_from = e->position(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Only a left-button drag redraws live. The press position is kept for any button, and
        // release uses it whichever button it was.
        if (e->buttons() & Qt::LeftButton)
            SetArea(ToArea(QRectF(m_from, e->position())));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QRectF area = ToArea(QRectF(m_from, e->position()));
        // A click without movement gives a zero-sized area and emits nothing, and so does a drag
        // made before a preview exists.
        if (!m_whole.isEmpty() && area.width() > 0 && area.height() > 0)
            emit AreaDragged(area);
    }

private:
    QRectF Target() const
    {
        QSizeF size = m_image.size();
        // scale keeps the aspect ratio: a 100x200 image in a 180x240 widget becomes 120x240
        // (factor min(1.8, 1.2) = 1.2).
        size.scale(this->size(), Qt::KeepAspectRatio);
        return QRectF(QPointF(0, 0), size);
    }
    QRectF ToWidget(const QRectF &area) const
    {
        const QRectF t = Target();
        const double sx = t.width() / m_whole.width();
        const double sy = t.height() / m_whole.height();
        return QRectF((area.left() - m_whole.left()) * sx, (area.top() - m_whole.top()) * sy, area.width() * sx,
                      area.height() * sy);
    }
    QRectF ToArea(const QRectF &widget) const
    {
        const QRectF t = Target();
        // With no image Target is empty; returning here avoids dividing by its zero width.
        if (t.isEmpty())
            return QRectF();
        // Clipping to the drawn image keeps the area inside m_whole. With Target 120 wide and
        // m_whole 240 wide, sx is 2, so a drag from x 10 to 50 gives left m_whole.left + 20 and
        // width 80.
        const QRectF r = widget.normalized().intersected(t);
        const double sx = m_whole.width() / t.width();
        const double sy = m_whole.height() / t.height();
        return QRectF(m_whole.left() + r.left() * sx, m_whole.top() + r.top() * sy, r.width() * sx, r.height() * sy);
    }

    QImage m_image;
    QRectF m_whole;
    QRectF m_area;
    QPointF m_from;
};

