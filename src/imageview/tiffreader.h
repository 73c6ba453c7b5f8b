#pragma once
// TIFF pages through libtiff's RGBA reading, for what Qt's TIFF reader refuses:
// CMYK (separated) pictures and files cut off before their picture ends.
#include "imageview/imageformats.h"

#include <QByteArray>

// Reads 0-based page pageIndex of a TIFF held in memory. A file whose picture data
// reaches past its end gives ImageLoadError::Truncated.
ImageLoadResult ReadTiffRgba(const QByteArray &data, int pageIndex);
