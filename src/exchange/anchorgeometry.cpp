/*
 * Maps rectangles, points and lines between an image file's pixels and its picture turned by
 * quarter turns, and converts anchor image names between folder-relative and absolute form. Every
 * turn first folds its count into 0..3, and ToFile undoes a turn by turning the shown picture the
 * rest of the way round.
 */
#include "exchange/anchorgeometry.h"

#include <QDir>
#include <QFileInfo>

namespace AnchorGeometry {

namespace {
// -1 gives ((-1 % 4) + 4) % 4 = 3, because % keeps the sign of the dividend.
int Normal(int quarterTurns) { return ((quarterTurns % 4) + 4) % 4; }
}

QSize TurnedSize(QSize size, int quarterTurns)
{
    return Normal(quarterTurns) % 2 ? size.transposed() : size;
}

QRect Turn(const QRect &r, QSize size, int quarterTurns)
{
    const int w = size.width(), h = size.height();
    switch (Normal(quarterTurns)) {
    case 1:
        // On a 100x50 picture, rect (10,5,20,10) turned once becomes (50-15, 10, 10, 20) =
        // (35,10,10,20) in the 50x100 result. Rectangles use their far edges (y + height), points
        // their coordinate alone.
        return QRect(h - (r.y() + r.height()), r.x(), r.height(), r.width());
    case 2:
        return QRect(w - (r.x() + r.width()), h - (r.y() + r.height()), r.width(), r.height());
    case 3:
        return QRect(r.y(), w - (r.x() + r.width()), r.height(), r.width());
    default:
        return r;
    }
}

QPointF Turn(QPointF p, QSize size, int quarterTurns)
{
    const double w = size.width(), h = size.height();
    switch (Normal(quarterTurns)) {
    case 1:
        return QPointF(h - p.y(), p.x());
    case 2:
        return QPointF(w - p.x(), h - p.y());
    case 3:
        return QPointF(p.y(), w - p.x());
    default:
        return p;
    }
}

QLineF Turn(const QLineF &line, QSize size, int quarterTurns)
{
    if (line.isNull())
        return line;
    return QLineF(Turn(line.p1(), size, quarterTurns), Turn(line.p2(), size, quarterTurns));
}

QRect ToFile(const QRect &rect, QSize shownSize, int quarterTurns)
{
    // Four minus n more turns complete the circle, measured on the shown size; n = 0 gives 4,
    // which Normal folds back to no turn.
    return Turn(rect, shownSize, 4 - Normal(quarterTurns));
}

QLineF ToFile(const QLineF &line, QSize shownSize, int quarterTurns)
{
    return Turn(line, shownSize, 4 - Normal(quarterTurns));
}

QString ImageName(const QString &imagePath, const QString &textFolder)
{
    const QString absolute = QFileInfo(imagePath).absoluteFilePath();
    if (textFolder.isEmpty())
        return absolute;
    return QDir(textFolder).relativeFilePath(absolute);
}

QString ImagePath(const QString &imageName, const QString &textFolder)
{
    if (QFileInfo(imageName).isAbsolute() || textFolder.isEmpty())
        return QDir::cleanPath(imageName);
    return QDir::cleanPath(QDir(textFolder).absoluteFilePath(imageName));
}

}
