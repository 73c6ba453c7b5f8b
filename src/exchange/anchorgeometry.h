#pragma once
// The arithmetic between an anchor (a line on the image file, in the file's own
// pixels, the image named relative to the text's folder) and the picture as the view
// shows it (turned by quarter turns clockwise).
#include <QLineF>
#include <QRect>
#include <QSize>
#include <QString>

namespace AnchorGeometry {

// A rectangle of a picture of size `size`, turned by `quarterTurns` clockwise (0..3):
// the same pixels in the turned picture.
QRect Turn(const QRect &rect, QSize size, int quarterTurns);
QPointF Turn(QPointF point, QSize size, int quarterTurns);
QLineF Turn(const QLineF &line, QSize size, int quarterTurns);
// The size of the picture after the turn.
QSize TurnedSize(QSize size, int quarterTurns);

// From the shown (turned) picture of size `shownSize` back to the file's pixels.
QRect ToFile(const QRect &rect, QSize shownSize, int quarterTurns);
QLineF ToFile(const QLineF &line, QSize shownSize, int quarterTurns);

// The image as an anchor names it: relative to the text's folder where the text has
// one, with forward slashes; absolute otherwise.
QString ImageName(const QString &imagePath, const QString &textFolder);
// The image file an anchor names, as an absolute path.
QString ImagePath(const QString &imageName, const QString &textFolder);

}
