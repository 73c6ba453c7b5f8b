#include "imageview/pixelops.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUILLORA_PIXELOPS_SSE2 1
#endif

namespace {

const char *const kNoSource = "The source is nil";
const char *const kNoDest = "Destination is nil";

inline int Red(quint32 p) { return (p >> 16) & 0xff; }
inline int Green(quint32 p) { return (p >> 8) & 0xff; }
inline int Blue(quint32 p) { return p & 0xff; }
inline quint32 Opaque(int r, int g, int b)
{
    return 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Views the image as 32-bit words 0xAARRGGBB; other formats are converted first.
QImage AsArgb32(const QImage &image)
{
    if (image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

void MakeArgb32InPlace(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
}

bool CheckSource(const QImage &source)
{
    if (source.isNull()) {
        qWarning("%s", kNoSource);
        return false;
    }
    return true;
}

// The "destination" of the in-place operations.
bool CheckDest(const QImage &dest)
{
    if (dest.isNull()) {
        qWarning("%s", kNoDest);
        return false;
    }
    return true;
}

inline const quint32 *Row(const QImage &image, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y));
}
inline quint32 *Row(QImage &image, int y) { return reinterpret_cast<quint32 *>(image.scanLine(y)); }

// ---- 3x3 kernels, one output row at a time --------------------------------------------
//
// Each row function writes out[0..w-1] for a row whose neighbours are top and bottom:
// the first and last pixel are copied from mid, the others get the kernel. out never
// aliases top, mid or bottom. w >= 3.

void BlurRowPlain(quint32 *out, const quint32 *top, const quint32 *mid, const quint32 *bot, int w)
{
    out[0] = mid[0];
    for (int x = 1; x < w - 1; ++x) {
        quint32 result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            auto c = [shift](const quint32 *row, int i) { return int((row[i] >> shift) & 0xff); };
            const int sum = c(top, x - 1) + 2 * c(top, x) + c(top, x + 1)
                + 2 * c(mid, x - 1) + 4 * c(mid, x) + 2 * c(mid, x + 1)
                + c(bot, x - 1) + 2 * c(bot, x) + c(bot, x + 1);
            result |= quint32(sum >> 4) << shift;
        }
        out[x] = result;
    }
    out[w - 1] = mid[w - 1];
}

void SharpenRowPlain(quint32 *out, const quint32 *top, const quint32 *mid, const quint32 *bot, int w)
{
    out[0] = mid[0];
    for (int x = 1; x < w - 1; ++x) {
        quint32 result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            auto c = [shift](const quint32 *row, int i) { return int((row[i] >> shift) & 0xff); };
            const int v = 5 * c(mid, x) - c(top, x) - c(bot, x) - c(mid, x - 1) - c(mid, x + 1);
            result |= quint32(std::clamp(v, 0, 255)) << shift;
        }
        out[x] = result;
    }
    out[w - 1] = mid[w - 1];
}

#ifdef QUILLORA_PIXELOPS_SSE2
// Four 16-bit lanes per pixel, two pixels per register. The largest blur sum is
// 16 * 255 = 4080 and sharpen stays within -1020..1275, so 16 bits never overflow and the
// results equal the plain code exactly; the final clamp is the saturating pack.

inline __m128i Load2(const quint32 *p) // two pixels widened to 8 x 16 bits
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), _mm_setzero_si128());
}
inline __m128i Load1(const quint32 *p)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*p)), _mm_setzero_si128());
}

void BlurRowSse2(quint32 *out, const quint32 *top, const quint32 *mid, const quint32 *bot, int w)
{
    out[0] = mid[0];
    auto blur = [&](auto load, int x) {
        // vertical 1 2 1 for columns x-1, x, x+1, then horizontal 1 2 1
        auto col = [&](int i) {
            return _mm_add_epi16(_mm_add_epi16(load(top + i), load(bot + i)), _mm_slli_epi16(load(mid + i), 1));
        };
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(col(x - 1), col(x + 1)), _mm_slli_epi16(col(x), 1));
        return _mm_packus_epi16(_mm_srli_epi16(sum, 4), _mm_setzero_si128());
    };
    int x = 1;
    for (; x + 2 <= w - 1; x += 2)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), blur(Load2, x));
    for (; x < w - 1; ++x)
        out[x] = quint32(_mm_cvtsi128_si32(blur(Load1, x)));
    out[w - 1] = mid[w - 1];
}

void SharpenRowSse2(quint32 *out, const quint32 *top, const quint32 *mid, const quint32 *bot, int w)
{
    out[0] = mid[0];
    auto sharpen = [&](auto load, int x) {
        const __m128i c = load(mid + x);
        const __m128i five = _mm_add_epi16(_mm_slli_epi16(c, 2), c);
        const __m128i around = _mm_add_epi16(_mm_add_epi16(load(top + x), load(bot + x)),
                                             _mm_add_epi16(load(mid + x - 1), load(mid + x + 1)));
        return _mm_packus_epi16(_mm_sub_epi16(five, around), _mm_setzero_si128());
    };
    int x = 1;
    for (; x + 2 <= w - 1; x += 2)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), sharpen(Load2, x));
    for (; x < w - 1; ++x)
        out[x] = quint32(_mm_cvtsi128_si32(sharpen(Load1, x)));
    out[w - 1] = mid[w - 1];
}
#endif

using RowKernel = void (*)(quint32 *, const quint32 *, const quint32 *, const quint32 *, int);

RowKernel BlurRow(bool vectorised)
{
#ifdef QUILLORA_PIXELOPS_SSE2
    if (vectorised)
        return BlurRowSse2;
#endif
    Q_UNUSED(vectorised);
    return BlurRowPlain;
}

RowKernel SharpenRow(bool vectorised)
{
#ifdef QUILLORA_PIXELOPS_SSE2
    if (vectorised)
        return SharpenRowSse2;
#endif
    Q_UNUSED(vectorised);
    return SharpenRowPlain;
}

// dest = kernel(source): border rows copied, every other row from the kernel.
void ApplyKernel(QImage &dest, const QImage &source, RowKernel kernel)
{
    if (!CheckSource(source))
        return;
    const QImage src = AsArgb32(source); // shallow: dest may be the same object as source
    const int w = src.width();
    const int h = src.height();
    if (w < 3 || h < 3) {
        dest = src.copy();
        return;
    }
    QImage out(w, h, QImage::Format_ARGB32);
    std::memcpy(Row(out, 0), Row(src, 0), size_t(w) * 4);
    for (int y = 1; y < h - 1; ++y)
        kernel(Row(out, y), Row(src, y - 1), Row(src, y), Row(src, y + 1), w);
    std::memcpy(Row(out, h - 1), Row(src, h - 1), size_t(w) * 4);
    dest = out;
}

// Blur then sharpen in place, row by row, keeping only three blurred rows: blurred row
// y + 1 is made before output row y overwrites the original row y it still needs.
void SharpenInPlace(QImage &bitmap, bool vectorised)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (w < 3 || h < 3)
        return;
    const RowKernel blur = BlurRow(vectorised);
    const RowKernel sharpen = SharpenRow(vectorised);
    std::vector<quint32> ring(size_t(w) * 3);
    auto blurred = [&](int y) { return ring.data() + size_t(y % 3) * w; };
    std::memcpy(blurred(0), Row(bitmap, 0), size_t(w) * 4);
    blur(blurred(1), Row(bitmap, 0), Row(bitmap, 1), Row(bitmap, 2), w);
    for (int y = 1; y < h - 1; ++y) {
        if (y + 1 < h - 1)
            blur(blurred(y + 1), Row(bitmap, y), Row(bitmap, y + 1), Row(bitmap, y + 2), w);
        else
            std::memcpy(blurred(y + 1), Row(bitmap, y + 1), size_t(w) * 4);
        sharpen(Row(bitmap, y), blurred(y - 1), blurred(y), blurred(y + 1), w);
    }
}

bool HasSse2()
{
#ifdef QUILLORA_PIXELOPS_SSE2
    return true;
#else
    return false;
#endif
}

// Per-channel minimum and maximum of red, green and blue (index 0 red, 1 green, 2 blue).
void ChannelRange(const QImage &image, int lo[3], int hi[3])
{
    const int w = image.width();
    const int h = image.height();
#ifdef QUILLORA_PIXELOPS_SSE2
    // Byte lanes line up with the channels, so unsigned byte min/max over whole words
    // gives every channel's range at once.
    __m128i vmin = _mm_set1_epi8(char(0xff));
    __m128i vmax = _mm_setzero_si128();
    quint32 smin = 0xffffffffu, smax = 0;
    for (int y = 0; y < h; ++y) {
        const quint32 *row = Row(image, y);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
            vmin = _mm_min_epu8(vmin, v);
            vmax = _mm_max_epu8(vmax, v);
        }
        for (; x < w; ++x) {
            const quint32 p = row[x];
            for (int s = 0; s < 32; s += 8) {
                const quint32 c = (p >> s) & 0xff;
                if (c < ((smin >> s) & 0xff))
                    smin = (smin & ~(0xffu << s)) | (c << s);
                if (c > ((smax >> s) & 0xff))
                    smax = (smax & ~(0xffu << s)) | (c << s);
            }
        }
    }
    alignas(16) quint32 mins[4], maxs[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(mins), vmin);
    _mm_store_si128(reinterpret_cast<__m128i *>(maxs), vmax);
    for (int c = 0; c < 3; ++c) {
        const int s = 16 - 8 * c;
        int mn = (smin >> s) & 0xff, mx = (smax >> s) & 0xff;
        for (int k = 0; k < 4; ++k) {
            mn = std::min(mn, int((mins[k] >> s) & 0xff));
            mx = std::max(mx, int((maxs[k] >> s) & 0xff));
        }
        lo[c] = mn;
        hi[c] = mx;
    }
#else
    for (int c = 0; c < 3; ++c) {
        lo[c] = 255;
        hi[c] = 0;
    }
    for (int y = 0; y < h; ++y) {
        const quint32 *row = Row(image, y);
        for (int x = 0; x < w; ++x) {
            const int v[3] = {Red(row[x]), Green(row[x]), Blue(row[x])};
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], v[c]);
                hi[c] = std::max(hi[c], v[c]);
            }
        }
    }
#endif
}

bool FullRange(const int lo[3], const int hi[3])
{
    return lo[0] == 0 && lo[1] == 0 && lo[2] == 0 && hi[0] == 255 && hi[1] == 255 && hi[2] == 255;
}

ChannelTable IdentityTable()
{
    ChannelTable t;
    for (int i = 0; i < 256; ++i)
        t[i] = quint8(i);
    return t;
}

// Ramp per channel for auto contrast; a channel without a range keeps its values.
void RampTables(const int lo[3], const int hi[3], ChannelTable tables[3])
{
    for (int c = 0; c < 3; ++c) {
        tables[c] = IdentityTable();
        PixelOps::BuildRampTable(tables[c], lo[c], 0, 255, hi[c]);
    }
}

void MapChannels(quint32 *out, const quint32 *in, int w, const ChannelTable &r, const ChannelTable &g,
                 const ChannelTable &b)
{
    for (int x = 0; x < w; ++x) {
        const quint32 p = in[x];
        out[x] = Opaque(r[Red(p)], g[Green(p)], b[Blue(p)]);
    }
}

} // namespace

namespace PixelOps {

ChannelTable BrightnessTable(int brightness)
{
    // The steps are deliberately mixed precision: i / 255 and the shifted value are
    // single precision, the product with 255 is not. This reproduces b = 110 giving 154
    // (not 153) for 128, and b = 150 lifting 127 to 255.
    const double d = (brightness - 100) / 100.0;
    ChannelTable table;
    for (int i = 0; i < 256; ++i) {
        float t = float(i / 255.0);
        t = float(double(t) + d);
        const double v = std::nearbyint(double(t) * 255.0); // default rounding: halves to even
        table[i] = quint8(std::clamp(v, 0.0, 255.0));
    }
    return table;
}

void MakeBrightnessTable(QImage &bitmap, int brightness)
{
    if (!CheckDest(bitmap))
        return;
    MakeArgb32InPlace(bitmap);
    const ChannelTable t = BrightnessTable(brightness);
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32 *row = Row(bitmap, y);
        MapChannels(row, row, bitmap.width(), t, t, t);
    }
}

void GreyScale(QImage &dest, const QImage &source, bool keepAlpha)
{
    if (!CheckSource(source))
        return;
    const QImage src = AsArgb32(source);
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const quint32 *in = Row(src, y);
        quint32 *o = Row(out, y);
        for (int x = 0; x < src.width(); ++x) {
            const quint32 p = in[x];
            const quint32 i = quint32(61 * Red(p) + 174 * Green(p) + 21 * Blue(p)) >> 8;
            const quint32 a = keepAlpha ? (p & 0xff000000u) : 0xff000000u;
            o[x] = a | (i << 16) | (i << 8) | i;
        }
    }
    dest = out;
}

void Invert(QImage &dest, const QImage &source)
{
    if (!CheckSource(source))
        return;
    const QImage src = AsArgb32(source);
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const quint32 *in = Row(src, y);
        quint32 *o = Row(out, y);
        for (int x = 0; x < src.width(); ++x)
            o[x] = ~in[x];
    }
    dest = out;
}

void BuildRampTable(ChannelTable &table, int lo, int outLo, int outHi, int hi)
{
    if (hi == lo)
        return; // no span to spread: the caller's table stays as it was
    const int step = ((outHi - outLo + 1) * 65536) / (hi - lo);
    int acc = outLo * 65536;
    for (int i = lo; i < hi; ++i) {
        if (i >= 0 && i <= 255)
            table[i] = quint8(std::clamp(acc >> 16, 0, 255));
        acc += step;
    }
    if (hi >= 0 && hi <= 255)
        table[hi] = quint8(std::clamp(outHi, 0, 255));
}

void ApplyChannelTables(QImage &dest, const QImage &source, const ChannelTable &r, const ChannelTable &g,
                        const ChannelTable &b)
{
    if (!CheckSource(source))
        return;
    const QImage src = AsArgb32(source);
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        MapChannels(Row(out, y), Row(src, y), src.width(), r, g, b);
    dest = out;
}

void AutoContrastBitmap(QImage &bitmap)
{
    if (!CheckDest(bitmap))
        return;
    MakeArgb32InPlace(bitmap);
    int lo[3], hi[3];
    ChannelRange(bitmap, lo, hi);
    if (FullRange(lo, hi))
        return;
    ChannelTable tables[3];
    RampTables(lo, hi, tables);
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32 *row = Row(bitmap, y);
        MapChannels(row, row, bitmap.width(), tables[0], tables[1], tables[2]);
    }
}

void BlurBitmap(QImage &dest, const QImage &source) { ApplyKernel(dest, source, BlurRow(HasSse2())); }
void SharpenKernel(QImage &dest, const QImage &source) { ApplyKernel(dest, source, SharpenRow(HasSse2())); }
void BlurBitmapPlain(QImage &dest, const QImage &source) { ApplyKernel(dest, source, BlurRow(false)); }
void SharpenKernelPlain(QImage &dest, const QImage &source) { ApplyKernel(dest, source, SharpenRow(false)); }

void SharpenBitmap(QImage &bitmap)
{
    if (!CheckDest(bitmap))
        return;
    MakeArgb32InPlace(bitmap);
    SharpenInPlace(bitmap, HasSse2());
}

QImage Rotate(const QImage &source, int quarterTurnsClockwise)
{
    if (!CheckSource(source))
        return QImage();
    const QImage src = AsArgb32(source);
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    const int bw = src.width();
    const int bh = src.height();
    if (turns == 0)
        return src.copy();
    QImage out = turns == 2 ? QImage(bw, bh, QImage::Format_ARGB32) : QImage(bh, bw, QImage::Format_ARGB32);
    if (turns == 2) {
        // (x, y) -> (bw - 1 - x, bh - 1 - y)
        for (int y = 0; y < bh; ++y) {
            const quint32 *in = Row(src, y);
            quint32 *o = Row(out, bh - 1 - y);
            for (int x = 0; x < bw; ++x)
                o[bw - 1 - x] = in[x];
        }
        return out;
    }
    // Quarter turns walk the source in square blocks so both sides stay in the cache.
    constexpr int block = 64;
    for (int by = 0; by < bh; by += block) {
        const int yEnd = std::min(by + block, bh);
        for (int bx = 0; bx < bw; bx += block) {
            const int xEnd = std::min(bx + block, bw);
            for (int y = by; y < yEnd; ++y) {
                const quint32 *in = Row(src, y);
                if (turns == 1) { // clockwise: (x, y) -> (bh - 1 - y, x)
                    const int ox = bh - 1 - y;
                    for (int x = bx; x < xEnd; ++x)
                        Row(out, x)[ox] = in[x];
                } else { // counter-clockwise: (x, y) -> (y, bw - 1 - x)
                    for (int x = bx; x < xEnd; ++x)
                        Row(out, bw - 1 - x)[y] = in[x];
                }
            }
        }
    }
    return out;
}

QImage Rotate(const QImage &source, TVylRotation from, TVylRotation to)
{
    return Rotate(source, int(to) - int(from));
}

void SetAlphaOpaque(QImage &bitmap)
{
    if (!CheckDest(bitmap))
        return;
    MakeArgb32InPlace(bitmap);
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32 *row = Row(bitmap, y);
        for (int x = 0; x < bitmap.width(); ++x)
            row[x] |= 0xff000000u;
    }
}

void ApplyDrawTimeAdjustments(QImage &viewport, int brightness, bool greyScale, bool autoContrast,
                              bool sharpen)
{
    if (!CheckDest(viewport))
        return;
    MakeArgb32InPlace(viewport);
    const int w = viewport.width();
    const int h = viewport.height();
    const ChannelTable shift = brightness != 100 ? BrightnessTable(brightness) : IdentityTable();

    // Brightness, greyscale and auto contrast are all per-pixel maps, so they are folded
    // into as few passes as the data allows; the results equal running them one by one.
    if (greyScale) {
        // Pass 1: brightness and greyscale together, noting the grey range.
        int wr[256], wg[256], wb[256];
        for (int i = 0; i < 256; ++i) {
            wr[i] = 61 * shift[i];
            wg[i] = 174 * shift[i];
            wb[i] = 21 * shift[i];
        }
        int lo = 255, hi = 0;
        for (int y = 0; y < h; ++y) {
            quint32 *row = Row(viewport, y);
            int rowLo = 255, rowHi = 0;
            for (int x = 0; x < w; ++x) {
                const quint32 p = row[x];
                const int i = (wr[Red(p)] + wg[Green(p)] + wb[Blue(p)]) >> 8;
                rowLo = std::min(rowLo, i);
                rowHi = std::max(rowHi, i);
                row[x] = Opaque(i, i, i);
            }
            lo = std::min(lo, rowLo);
            hi = std::max(hi, rowHi);
        }
        // Pass 2: the ramp, when auto contrast has anything to do (all channels are equal).
        if (autoContrast && !(lo == 0 && hi == 255) && w > 0 && h > 0) {
            ChannelTable ramp = IdentityTable();
            BuildRampTable(ramp, lo, 0, 255, hi);
            for (int y = 0; y < h; ++y) {
                quint32 *row = Row(viewport, y);
                for (int x = 0; x < w; ++x) {
                    const int v = ramp[Blue(row[x])];
                    row[x] = Opaque(v, v, v);
                }
            }
        }
    } else {
        ChannelTable tables[3] = {shift, shift, shift};
        bool mapped = brightness != 100;
        if (autoContrast && w > 0 && h > 0) {
            // The brightness table never decreases, so the range after it is the
            // source range mapped through it.
            int lo[3], hi[3];
            ChannelRange(viewport, lo, hi);
            for (int c = 0; c < 3; ++c) {
                lo[c] = shift[lo[c]];
                hi[c] = shift[hi[c]];
            }
            if (!FullRange(lo, hi)) {
                ChannelTable ramps[3];
                RampTables(lo, hi, ramps);
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 256; ++i)
                        tables[c][i] = ramps[c][shift[i]];
                mapped = true;
            }
        }
        if (mapped) {
            for (int y = 0; y < h; ++y) {
                quint32 *row = Row(viewport, y);
                MapChannels(row, row, w, tables[0], tables[1], tables[2]);
            }
        } else {
            SetAlphaOpaque(viewport);
        }
    }
    if (sharpen)
        SharpenInPlace(viewport, HasSse2());
}

} // namespace PixelOps
