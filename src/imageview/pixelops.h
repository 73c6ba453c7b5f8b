// Pixel arithmetic of the image adjustments, independent of any widget.
//
// Every function works on QImage::Format_ARGB32 images (32-bit words 0xAARRGGBB).
// A source or destination in another format is converted to Format_ARGB32 first;
// a destination always ends up as Format_ARGB32 of the source's size.
//
// A null source or destination is refused: the function logs "The source is nil"
// or "Destination is nil" with qWarning and returns without changing anything
// (Rotate returns a null image).
#pragma once

#include <QImage>
#include <array>

enum class TVylRotation { rot0, rot90, rot180, rot270 };
enum class TStretchFilter { sfNearest, sfDraft, sfLinear, sfCosine, sfSpline, sfLanczos, sfMitchell };

using ChannelTable = std::array<quint8, 256>;

namespace PixelOps {

// Brightness b (50..150) as an additive shift of (b - 100) * 2.55 levels, computed with
// single-precision steps and rounding halves to even, so results match pixel for pixel.
ChannelTable BrightnessTable(int brightness);
// Builds the brightness table and applies it to red, green and blue in place; alpha becomes 255.
void MakeBrightnessTable(QImage &bitmap, int brightness);

// Each pixel becomes (A, I, I, I), I = (61 R + 174 G + 21 B) >> 8; A is 255 unless keepAlpha.
void GreyScale(QImage &dest, const QImage &source, bool keepAlpha);
// Bitwise complement of every whole word, alpha included.
void Invert(QImage &dest, const QImage &source);

// Spreads lo..hi-1 over outLo.. in equal 16.16 fixed-point steps and maps hi to outHi.
// With hi == lo the table is left as it is.
void BuildRampTable(ChannelTable &table, int lo, int outLo, int outHi, int hi);
// Maps red, green and blue through their tables; alpha becomes 255.
void ApplyChannelTables(QImage &dest, const QImage &source, const ChannelTable &r,
                        const ChannelTable &g, const ChannelTable &b);
// Stretches each colour channel's min..max to 0..255. A bitmap that already spans 0..255
// in all three channels is left alone; a channel with min == max keeps its values.
void AutoContrastBitmap(QImage &bitmap);

// 3x3 kernels on all four channels; border pixels and bitmaps smaller than 3x3 are copied
// unchanged; neighbours are always read from the source. dest may be the same object as source.
void BlurBitmap(QImage &dest, const QImage &source);      // 1 2 1 / 2 4 2 / 1 2 1, >> 4
void SharpenKernel(QImage &dest, const QImage &source);   // 5c - t - b - l - r, clamped to 0..255
void SharpenBitmap(QImage &bitmap);                       // blur, then sharpen the blurred result

// Quarter turns clockwise: 1 or -3 = 90 degrees clockwise, 2 or -2 = 180 degrees,
// 3 or -1 = 90 degrees counter-clockwise, 0 (or any multiple of 4) = unchanged copy.
QImage Rotate(const QImage &source, int quarterTurnsClockwise);
// Rotation that takes a bitmap shown at `from` to `to`.
QImage Rotate(const QImage &source, TVylRotation from, TVylRotation to);

void SetAlphaOpaque(QImage &bitmap);

// Draw-time adjustments over a viewport-sized buffer, in the fixed order:
// brightness (if != 100), greyscale, auto contrast, sharpen. Alpha becomes 255 first.
void ApplyDrawTimeAdjustments(QImage &viewport, int brightness, bool greyScale, bool autoContrast,
                              bool sharpen);

// The vector code the kernels use: the widest the processor offers, chosen once. Tests
// lower it to compare each variant with the plain code; all give identical results.
enum class VectorLevel { Plain, Sse2, Avx2 };
VectorLevel BestVectorLevel();
VectorLevel ActiveVectorLevel();
void SetVectorLevel(VectorLevel level); // capped at BestVectorLevel()

// Plain (non-vectorised) variants of the kernels; the normal entry points use the active
// vector level.
void BlurBitmapPlain(QImage &dest, const QImage &source);
void SharpenKernelPlain(QImage &dest, const QImage &source);

} // namespace PixelOps
