#pragma once
#include "imageview/imageformats.h"

class QIODevice;

// Photoshop documents (psd, pdd, and the large-document variant psb): only the merged
// (composite) image is read, not the layers. Bitmap, greyscale, duotone (as grey),
// indexed, RGB, CMYK and Lab modes; 1, 8, 16 and 32 bits per channel; raw, RLE
// (PackBits) and zip compression.
bool IsPsdHeader(const QByteArray &head);
ImageLoadResult ReadPsd(QIODevice *device);
