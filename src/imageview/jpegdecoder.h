#pragma once
#include "imageview/imageformats.h"

class QIODevice;

// JPEG through libjpeg(-turbo), decoded straight into a Format_ARGB32 picture.
// A file cut short is shown as far as it goes (the rest grey), as libjpeg fills it.
ImageLoadResult ReadJpeg(QIODevice *device);

// Decodes at scale 1/denominator (1, 2, 4 or 8) using libjpeg's reduced-size inverse
// DCT, trading some quality for speed. A null image on any failure.
QImage ReadJpegScaled(QIODevice *device, int denominator);

// The picture's size without decoding it; an invalid size when the header is unreadable.
QSize JpegImageSize(QIODevice *device);
