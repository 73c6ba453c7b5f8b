// Separable resampling with seven kernels, rendering only a region of the scaled image
// so that the view can cache and compose tiles.
#pragma once

#include "imageview/pixelops.h"

#include <QRect>

namespace Resampler {

// Renders the part `target` (in scaled-image coordinates, i.e. the image scaled by `scale`)
// of `source` scaled by `scale` with the given filter. The result has target.size() and is
// Format_ARGB32. Separable passes; only the needed source rows and columns are touched.
// Pixels outside the source are taken from the nearest edge pixel (clamp to edge).
// Scale 1.0 is an exact copy for every filter. A region gives exactly the pixels of the same
// region cut from the whole scaled image. A null source, a scale <= 0 or an empty target
// gives a null image (with a qWarning for the null source: "The source is nil").
QImage ScaleRegion(const QImage &source, double scale, TStretchFilter filter, const QRect &target);
// Same, forcing the plain (non-vectorised) code path; gives identical results.
QImage ScaleRegionPlain(const QImage &source, double scale, TStretchFilter filter, const QRect &target);

// Support radius of the filter's kernel at scale 1 (in source pixels).
double FilterRadius(TStretchFilter filter);
// The kernel's value at distance x (unnormalised).
double FilterWeight(TStretchFilter filter, double x);

} // namespace Resampler
