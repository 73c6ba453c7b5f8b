#pragma once
#include "imageview/imageformats.h"

// PNG through libpng. Decoder errors come back as PngError with libpng's own message
// (OutOfMemory when libpng reports that it ran out of memory).
ImageLoadResult ReadPngFile(const QString &path);
