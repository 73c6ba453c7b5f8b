#pragma once
#include "imageview/imageformats.h"

class QIODevice;

// Windows metafiles (wmf, emf).
ImageLoadResult ReadMetafile(QIODevice *device);
