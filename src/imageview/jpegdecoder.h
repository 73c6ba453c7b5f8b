#pragma once
#include "imageview/imageformats.h"

#include <QRect>

#include <atomic>

class QIODevice;

// JPEG through libjpeg(-turbo), decoded straight into a Format_ARGB32 picture.
// A file cut short is shown as far as it goes (the rest grey), as libjpeg fills it.
// With `cancel`: the decode stops (a null image, InvalidImage) soon after it turns true.
ImageLoadResult ReadJpeg(QIODevice *device, const std::atomic<bool> *cancel = nullptr);

// A part of a picture decoded on its own, for a first frame before the whole is ready.
struct JpegPart {
    QImage image;        // Format_ARGB32, eighths/8 pixels per full-size pixel in each direction
    QRectF area;         // the full-size pixels it shows (may reach a little past the edge)
    int eighths = 8;
    QSize fullSize;      // the whole picture
};

// Decodes at least `wanted` (full-size pixels) at scale eighths/8 (1..8, libjpeg's reduced
// inverse DCT): the rows above it are skipped, those below are never read, and only the
// block columns it covers are transformed. A null image on any failure.
JpegPart ReadJpegPart(QIODevice *device, const QRect &wanted, int eighths);

// Decodes at scale 1/denominator (1, 2, 4 or 8) using libjpeg's reduced-size inverse
// DCT, trading some quality for speed. A null image on any failure.
QImage ReadJpegScaled(QIODevice *device, int denominator);

// The picture's size without decoding it; an invalid size when the header is unreadable.
QSize JpegImageSize(QIODevice *device);
