#pragma once
#include "imageview/imageformats.h"

// Limits every decoder applies before it allocates a picture: a hostile header must
// not make the program reserve gigabytes. Larger pictures fail with TooLarge.
constexpr int MaxImageSide = 30000;
constexpr qint64 MaxImageBytes = qint64(1) << 30;

// Whether a w x h picture of bytesPerPixel bytes per pixel stays within the limits.
// Sets *error to InvalidImage for empty sizes and to TooLarge for oversized ones
// (and *detail, when given, to the size: "40000 x 300").
bool CheckImageSize(qint64 width, qint64 height, ImageLoadError *error, int bytesPerPixel = 4,
                    QString *detail = nullptr);

// A Format_ARGB32 picture of the given size with uninitialised pixels, or a null
// image (and *error set) when the size is refused or memory cannot be obtained.
// Large pictures get memory backed by huge pages where the system offers them, which
// makes the first write to a multi-megabyte picture several times cheaper.
QImage AllocateImage(int width, int height, ImageLoadError *error);
