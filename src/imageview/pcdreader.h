#pragma once
#include "imageview/imageformats.h"

class QIODevice;

// Kodak Photo-CD image packs: the Base image (768 x 512, turned upright by the
// rotation the pack records), converted from PhotoYCC to RGB. The higher
// resolutions (4Base, 16Base) hold Huffman-coded residuals and are not read.
bool IsPcdHeader(const QByteArray &head);
ImageLoadResult ReadPcd(QIODevice *device);
