#include "imageview/pixelops.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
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

inline const quint32 *ConstRow(const QImage &image, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y));
}
// scanLine() checks for sharing on every call: fetch rows once per row, never per pixel.
inline quint32 *WordRow(QImage &image, int y) { return reinterpret_cast<quint32 *>(image.scanLine(y)); }

// ---- 3x3 kernels on byte rows ---------------------------------------------------------
//
// A row is n bytes whose horizontal neighbour is `step` bytes away: step 4 for 32-bit
// pixels (each byte is one channel, alpha included), step 1 for a grey plane. The first
// and last `step` bytes are the left and right border pixels, copied unchanged. The blur
// is separable: each source row's horizontal 1 2 1 sum is made once (16 bits, at most
// 1020) and three of them are combined vertically (at most 4080, then >> 4). Sharpening
// stays within -1020..1275. Both fit 16-bit lanes exactly, so the vector code equals the
// plain code bit for bit; the final clamp is the saturating pack.

struct KernelRows {
    // h[i] = p[i - step] + 2 p[i] + p[i + step] for the inner bytes.
    void (*hsum)(quint16 *h, const quint8 *p, int n, int step);
    // out = (h0 + 2 h1 + h2) >> 4 inside, p at the borders.
    void (*blur)(quint8 *out, const quint16 *h0, const quint16 *h1, const quint16 *h2, const quint8 *p, int n,
                 int step);
    // out = clamp(5 m - t - b - m[-step] - m[+step]) inside, m at the borders.
    void (*sharpen)(quint8 *out, const quint8 *t, const quint8 *m, const quint8 *b, int n, int step);
};

void HSumPlain(quint16 *h, const quint8 *p, int n, int step)
{
    for (int i = step; i < n - step; ++i)
        h[i] = quint16(p[i - step] + 2 * p[i] + p[i + step]);
}

void BlurPlain(quint8 *out, const quint16 *h0, const quint16 *h1, const quint16 *h2, const quint8 *p, int n,
               int step)
{
    for (int i = 0; i < step; ++i) {
        out[i] = p[i];
        out[n - step + i] = p[n - step + i];
    }
    for (int i = step; i < n - step; ++i)
        out[i] = quint8((h0[i] + 2 * h1[i] + h2[i]) >> 4);
}

void SharpenPlain(quint8 *out, const quint8 *t, const quint8 *m, const quint8 *b, int n, int step)
{
    for (int i = 0; i < step; ++i) {
        out[i] = m[i];
        out[n - step + i] = m[n - step + i];
    }
    for (int i = step; i < n - step; ++i)
        out[i] = quint8(std::clamp(5 * m[i] - t[i] - b[i] - m[i - step] - m[i + step], 0, 255));
}

#ifdef QUILLORA_PIXELOPS_SSE2
inline __m128i LoadU(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline void StoreU(void *p, __m128i v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }

void HSumSse2(quint16 *h, const quint8 *p, int n, int step)
{
    const __m128i zero = _mm_setzero_si128();
    int i = step;
    for (; i + 16 <= n - step; i += 16) {
        const __m128i l = LoadU(p + i - step), c = LoadU(p + i), r = LoadU(p + i + step);
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(l, zero), _mm_unpacklo_epi8(r, zero)),
                                         _mm_slli_epi16(_mm_unpacklo_epi8(c, zero), 1));
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(l, zero), _mm_unpackhi_epi8(r, zero)),
                                         _mm_slli_epi16(_mm_unpackhi_epi8(c, zero), 1));
        StoreU(h + i, lo);
        StoreU(h + i + 8, hi);
    }
    for (; i < n - step; ++i)
        h[i] = quint16(p[i - step] + 2 * p[i] + p[i + step]);
}

void BlurSse2(quint8 *out, const quint16 *h0, const quint16 *h1, const quint16 *h2, const quint8 *p, int n,
              int step)
{
    for (int i = 0; i < step; ++i) {
        out[i] = p[i];
        out[n - step + i] = p[n - step + i];
    }
    int i = step;
    for (; i + 16 <= n - step; i += 16) {
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(LoadU(h0 + i), LoadU(h2 + i)), _mm_slli_epi16(LoadU(h1 + i), 1)), 4);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(LoadU(h0 + i + 8), LoadU(h2 + i + 8)), _mm_slli_epi16(LoadU(h1 + i + 8), 1)),
            4);
        StoreU(out + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < n - step; ++i)
        out[i] = quint8((h0[i] + 2 * h1[i] + h2[i]) >> 4);
}

void SharpenSse2(quint8 *out, const quint8 *t, const quint8 *m, const quint8 *b, int n, int step)
{
    for (int i = 0; i < step; ++i) {
        out[i] = m[i];
        out[n - step + i] = m[n - step + i];
    }
    const __m128i zero = _mm_setzero_si128();
    auto half = [&](__m128i vt, __m128i vm, __m128i vb, __m128i vl, __m128i vr) {
        const __m128i five = _mm_add_epi16(_mm_slli_epi16(vm, 2), vm);
        return _mm_sub_epi16(five, _mm_add_epi16(_mm_add_epi16(vt, vb), _mm_add_epi16(vl, vr)));
    };
    int i = step;
    for (; i + 16 <= n - step; i += 16) {
        const __m128i vt = LoadU(t + i), vm = LoadU(m + i), vb = LoadU(b + i);
        const __m128i vl = LoadU(m + i - step), vr = LoadU(m + i + step);
        const __m128i lo = half(_mm_unpacklo_epi8(vt, zero), _mm_unpacklo_epi8(vm, zero), _mm_unpacklo_epi8(vb, zero),
                                _mm_unpacklo_epi8(vl, zero), _mm_unpacklo_epi8(vr, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(vt, zero), _mm_unpackhi_epi8(vm, zero), _mm_unpackhi_epi8(vb, zero),
                                _mm_unpackhi_epi8(vl, zero), _mm_unpackhi_epi8(vr, zero));
        StoreU(out + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < n - step; ++i)
        out[i] = quint8(std::clamp(5 * m[i] - t[i] - b[i] - m[i - step] - m[i + step], 0, 255));
}
#endif

#ifdef QUILLORA_PIXELOPS_SSE2
// The same kernels, 16 bytes at a time in 16 lanes of 16 bits, for processors with AVX2.
#define QUILLORA_AVX2 __attribute__((target("avx2")))

QUILLORA_AVX2 inline __m256i Widen(const quint8 *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

QUILLORA_AVX2 inline void StoreNarrow(quint8 *p, __m256i v) // 16 x 16 bits, saturated to bytes
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

QUILLORA_AVX2 void HSumAvx2(quint16 *h, const quint8 *p, int n, int step)
{
    int i = step;
    for (; i + 16 <= n - step; i += 16) {
        const __m256i v = _mm256_add_epi16(_mm256_add_epi16(Widen(p + i - step), Widen(p + i + step)),
                                           _mm256_slli_epi16(Widen(p + i), 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(h + i), v);
    }
    for (; i < n - step; ++i)
        h[i] = quint16(p[i - step] + 2 * p[i] + p[i + step]);
}

QUILLORA_AVX2 inline __m256i Load16(const quint16 *q)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
}

QUILLORA_AVX2 void BlurAvx2(quint8 *out, const quint16 *h0, const quint16 *h1, const quint16 *h2, const quint8 *p,
                            int n, int step)
{
    for (int i = 0; i < step; ++i) {
        out[i] = p[i];
        out[n - step + i] = p[n - step + i];
    }
    int i = step;
    for (; i + 16 <= n - step; i += 16) {
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(Load16(h0 + i), Load16(h2 + i)),
                                             _mm256_slli_epi16(Load16(h1 + i), 1));
        StoreNarrow(out + i, _mm256_srli_epi16(sum, 4));
    }
    for (; i < n - step; ++i)
        out[i] = quint8((h0[i] + 2 * h1[i] + h2[i]) >> 4);
}

QUILLORA_AVX2 void SharpenAvx2(quint8 *out, const quint8 *t, const quint8 *m, const quint8 *b, int n, int step)
{
    for (int i = 0; i < step; ++i) {
        out[i] = m[i];
        out[n - step + i] = m[n - step + i];
    }
    int i = step;
    for (; i + 16 <= n - step; i += 16) {
        const __m256i vm = Widen(m + i);
        const __m256i five = _mm256_add_epi16(_mm256_slli_epi16(vm, 2), vm);
        const __m256i around = _mm256_add_epi16(_mm256_add_epi16(Widen(t + i), Widen(b + i)),
                                                _mm256_add_epi16(Widen(m + i - step), Widen(m + i + step)));
        StoreNarrow(out + i, _mm256_sub_epi16(five, around));
    }
    for (; i < n - step; ++i)
        out[i] = quint8(std::clamp(5 * m[i] - t[i] - b[i] - m[i - step] - m[i + step], 0, 255));
}
#endif

PixelOps::VectorLevel DetectVectorLevel()
{
#ifdef QUILLORA_PIXELOPS_SSE2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return PixelOps::VectorLevel::Avx2;
    return PixelOps::VectorLevel::Sse2; // part of every x86-64 processor
#else
    return PixelOps::VectorLevel::Plain;
#endif
}

std::atomic<int> &ActiveLevel()
{
    static std::atomic<int> level{int(DetectVectorLevel())};
    return level;
}

bool Vectorised() { return ActiveLevel().load() != int(PixelOps::VectorLevel::Plain); }

// Plain, or the widest vector code allowed.
KernelRows Kernels(bool vectorised)
{
#ifdef QUILLORA_PIXELOPS_SSE2
    if (vectorised) {
        if (ActiveLevel().load() == int(PixelOps::VectorLevel::Avx2))
            return {HSumAvx2, BlurAvx2, SharpenAvx2};
        if (ActiveLevel().load() == int(PixelOps::VectorLevel::Sse2))
            return {HSumSse2, BlurSse2, SharpenSse2};
    }
#endif
    Q_UNUSED(vectorised);
    return {HSumPlain, BlurPlain, SharpenPlain};
}

// A plane of bytes: rows of n bytes, `stride` bytes apart, neighbours `step` bytes apart.
struct Plane {
    quint8 *bits;
    qsizetype stride;
    int n;    // bytes per row
    int rows;
    int step;
    quint8 *Row(int y) const { return bits + y * stride; }
};

struct ConstPlane {
    const quint8 *bits;
    qsizetype stride;
    int n;
    int rows;
    int step;
    const quint8 *Row(int y) const { return bits + y * stride; }
};

bool KernelApplies(int n, int rows, int step) { return rows >= 3 && n >= 3 * step; }

void BlurPlane(const Plane &out, const ConstPlane &in, const KernelRows &k)
{
    const int n = in.n, h = in.rows, step = in.step;
    std::vector<quint16> hs(size_t(n) * 3);
    auto H = [&](int y) { return hs.data() + size_t(y % 3) * size_t(n); };
    std::memcpy(out.Row(0), in.Row(0), size_t(n));
    k.hsum(H(0), in.Row(0), n, step);
    k.hsum(H(1), in.Row(1), n, step);
    for (int y = 1; y < h - 1; ++y) {
        k.hsum(H(y + 1), in.Row(y + 1), n, step);
        k.blur(out.Row(y), H(y - 1), H(y), H(y + 1), in.Row(y), n, step);
    }
    std::memcpy(out.Row(h - 1), in.Row(h - 1), size_t(n));
}

void SharpenPlane(const Plane &out, const ConstPlane &in, const KernelRows &k)
{
    const int n = in.n, h = in.rows, step = in.step;
    std::memcpy(out.Row(0), in.Row(0), size_t(n));
    for (int y = 1; y < h - 1; ++y)
        k.sharpen(out.Row(y), in.Row(y - 1), in.Row(y), in.Row(y + 1), n, step);
    std::memcpy(out.Row(h - 1), in.Row(h - 1), size_t(n));
}

// Blur then sharpen in place, keeping three horizontal sums and three blurred rows:
// blurred row y + 1 (which reads source rows y .. y + 2) is made before output row y
// overwrites source row y.
void BlurSharpenInPlace(const Plane &p, const KernelRows &k)
{
    const int n = p.n, h = p.rows, step = p.step;
    if (!KernelApplies(n, h, step))
        return;
    std::vector<quint16> hs(size_t(n) * 3);
    std::vector<quint8> bs(size_t(n) * 3);
    auto H = [&](int y) { return hs.data() + size_t(y % 3) * size_t(n); };
    auto B = [&](int y) { return bs.data() + size_t(y % 3) * size_t(n); };
    auto makeBlurred = [&](int y) {
        if (y == h - 1) {
            std::memcpy(B(y), p.Row(y), size_t(n));
            return;
        }
        k.hsum(H(y + 1), p.Row(y + 1), n, step);
        k.blur(B(y), H(y - 1), H(y), H(y + 1), p.Row(y), n, step);
    };
    std::memcpy(B(0), p.Row(0), size_t(n));
    k.hsum(H(0), p.Row(0), n, step);
    k.hsum(H(1), p.Row(1), n, step);
    makeBlurred(1);
    for (int y = 1; y < h - 1; ++y) {
        makeBlurred(y + 1);
        k.sharpen(p.Row(y), B(y - 1), B(y), B(y + 1), n, step);
    }
}

Plane WordPlane(QImage &image)
{
    return {image.bits(), image.bytesPerLine(), image.width() * 4, image.height(), 4};
}

ConstPlane WordPlane(const QImage &image)
{
    return {image.constBits(), image.bytesPerLine(), image.width() * 4, image.height(), 4};
}

enum class Kernel { Blur, Sharpen };

// dest = kernel(source); bitmaps smaller than 3x3 are copied.
void ApplyKernel(QImage &dest, const QImage &source, Kernel kernel, bool vectorised)
{
    if (!CheckSource(source))
        return;
    const QImage src = AsArgb32(source); // shallow: dest may be the same object as source
    QImage out(src.size(), QImage::Format_ARGB32);
    const ConstPlane in = WordPlane(src);
    if (!KernelApplies(in.n, in.rows, in.step)) {
        dest = src.copy();
        return;
    }
    if (kernel == Kernel::Blur)
        BlurPlane(WordPlane(out), in, Kernels(vectorised));
    else
        SharpenPlane(WordPlane(out), in, Kernels(vectorised));
    dest = out;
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
        const quint32 *row = ConstRow(image, y);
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
        const quint32 *row = ConstRow(image, y);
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

// Minimum and maximum byte of a plane.
void PlaneRange(const Plane &plane, int *lo, int *hi)
{
    int mn = 255, mx = 0;
    for (int y = 0; y < plane.rows; ++y) {
        const quint8 *row = plane.Row(y);
        int x = 0;
#ifdef QUILLORA_PIXELOPS_SSE2
        __m128i vmin = _mm_set1_epi8(char(0xff)), vmax = _mm_setzero_si128();
        for (; x + 16 <= plane.n; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
            vmin = _mm_min_epu8(vmin, v);
            vmax = _mm_max_epu8(vmax, v);
        }
        alignas(16) quint8 mins[16], maxs[16];
        _mm_store_si128(reinterpret_cast<__m128i *>(mins), vmin);
        _mm_store_si128(reinterpret_cast<__m128i *>(maxs), vmax);
        for (int i = 0; i < 16; ++i) {
            mn = std::min(mn, int(mins[i]));
            mx = std::max(mx, int(maxs[i]));
        }
#endif
        for (; x < plane.n; ++x) {
            mn = std::min(mn, int(row[x]));
            mx = std::max(mx, int(row[x]));
        }
    }
    *lo = mn;
    *hi = mx;
}

// Grey bytes to opaque words (255, I, I, I).
void ExpandGrey(quint32 *out, const quint8 *in, int w)
{
    int x = 0;
#ifdef QUILLORA_PIXELOPS_SSE2
    const __m128i ones = _mm_set1_epi8(char(0xff));
    for (; x + 16 <= w; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        const __m128i vv[2] = {_mm_unpacklo_epi8(v, v), _mm_unpackhi_epi8(v, v)};   // I I
        const __m128i va[2] = {_mm_unpacklo_epi8(v, ones), _mm_unpackhi_epi8(v, ones)}; // I 255
        for (int k = 0; k < 2; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 8 * k), _mm_unpacklo_epi16(vv[k], va[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 8 * k + 4), _mm_unpackhi_epi16(vv[k], va[k]));
        }
    }
#endif
    for (; x < w; ++x)
        out[x] = Opaque(in[x], in[x], in[x]);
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

// The auto-contrast ramp over a plane whose bytes all lie in lo..hi (lo < hi), computed
// instead of looked up: the ramp table's entry for i < hi is ((i - lo) * step) >> 16 with
// the table's own step, and hi maps to 255.
void RampPlane(const Plane &plane, int lo, int hi)
{
    const int step = (256 * 65536) / (hi - lo);
    int x0 = 0;
#ifdef QUILLORA_PIXELOPS_SSE2
    // (d * step) >> 16 = d * (step >> 16) + ((d * (step & 0xffff)) >> 16) exactly, and
    // with d < hi - lo both terms fit 16 bits.
    const __m128i vlo = _mm_set1_epi8(char(lo)), vhi = _mm_set1_epi8(char(hi));
    const __m128i stepHi = _mm_set1_epi16(qint16(step >> 16)), stepLo = _mm_set1_epi16(qint16(quint16(step)));
    const __m128i zero = _mm_setzero_si128();
    auto part = [&](__m128i d) { return _mm_add_epi16(_mm_mullo_epi16(d, stepHi), _mm_mulhi_epu16(d, stepLo)); };
    const int vecEnd = plane.n & ~15;
    for (int y = 0; y < plane.rows; ++y) {
        quint8 *row = plane.Row(y);
        for (int x = 0; x < vecEnd; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
            const __m128i d = _mm_subs_epu8(v, vlo);
            __m128i r = _mm_packus_epi16(part(_mm_unpacklo_epi8(d, zero)), part(_mm_unpackhi_epi8(d, zero)));
            r = _mm_or_si128(r, _mm_cmpeq_epi8(v, vhi)); // hi -> 255
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + x), r);
        }
    }
    x0 = vecEnd;
#endif
    ChannelTable ramp = IdentityTable();
    PixelOps::BuildRampTable(ramp, lo, 0, 255, hi);
    for (int y = 0; y < plane.rows; ++y) {
        quint8 *row = plane.Row(y);
        for (int x = x0; x < plane.n; ++x)
            row[x] = ramp[row[x]];
    }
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
        quint32 *row = WordRow(bitmap, y);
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
        const quint32 *in = ConstRow(src, y);
        quint32 *o = WordRow(out, y);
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
        const quint32 *in = ConstRow(src, y);
        quint32 *o = WordRow(out, y);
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
        MapChannels(WordRow(out, y), ConstRow(src, y), src.width(), r, g, b);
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
        quint32 *row = WordRow(bitmap, y);
        MapChannels(row, row, bitmap.width(), tables[0], tables[1], tables[2]);
    }
}

void BlurBitmap(QImage &dest, const QImage &source) { ApplyKernel(dest, source, Kernel::Blur, Vectorised()); }
void SharpenKernel(QImage &dest, const QImage &source)
{
    ApplyKernel(dest, source, Kernel::Sharpen, Vectorised());
}
void BlurBitmapPlain(QImage &dest, const QImage &source) { ApplyKernel(dest, source, Kernel::Blur, false); }
void SharpenKernelPlain(QImage &dest, const QImage &source) { ApplyKernel(dest, source, Kernel::Sharpen, false); }

void SharpenBitmap(QImage &bitmap)
{
    if (!CheckDest(bitmap))
        return;
    MakeArgb32InPlace(bitmap);
    BlurSharpenInPlace(WordPlane(bitmap), Kernels(Vectorised()));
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
    const quint8 *inBits = src.constBits();
    const qsizetype inStride = src.bytesPerLine();
    quint8 *outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    auto in = [&](int y) { return reinterpret_cast<const quint32 *>(inBits + y * inStride); };
    auto dst = [&](int y) { return reinterpret_cast<quint32 *>(outBits + y * outStride); };
    if (turns == 2) {
        // (x, y) -> (bw - 1 - x, bh - 1 - y)
        for (int y = 0; y < bh; ++y) {
            const quint32 *row = in(y);
            quint32 *o = dst(bh - 1 - y);
            for (int x = 0; x < bw; ++x)
                o[bw - 1 - x] = row[x];
        }
        return out;
    }
    // Quarter turns walk the source in square blocks so both sides stay in the cache.
    constexpr int block = 32;
    for (int by = 0; by < bh; by += block) {
        const int yEnd = std::min(by + block, bh);
        for (int bx = 0; bx < bw; bx += block) {
            const int xEnd = std::min(bx + block, bw);
            if (turns == 1) { // clockwise: (x, y) -> (bh - 1 - y, x)
                for (int x = bx; x < xEnd; ++x) {
                    quint32 *o = dst(x);
                    for (int y = by; y < yEnd; ++y)
                        o[bh - 1 - y] = in(y)[x];
                }
            } else { // counter-clockwise: (x, y) -> (y, bw - 1 - x)
                for (int x = bx; x < xEnd; ++x) {
                    quint32 *o = dst(bw - 1 - x);
                    for (int y = by; y < yEnd; ++y)
                        o[y] = in(y)[x];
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

VectorLevel BestVectorLevel()
{
    static const VectorLevel best = DetectVectorLevel();
    return best;
}

VectorLevel ActiveVectorLevel() { return VectorLevel(ActiveLevel().load()); }

void SetVectorLevel(VectorLevel level)
{
    ActiveLevel().store(std::min(int(level), int(BestVectorLevel())));
}

void SetAlphaOpaque(QImage &bitmap)
{
    if (!CheckDest(bitmap))
        return;
    MakeArgb32InPlace(bitmap);
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32 *row = WordRow(bitmap, y);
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
    const KernelRows kernels = Kernels(Vectorised());

    // Brightness, greyscale and auto contrast are per-pixel maps, so they are folded into
    // as few passes as the data allows; the results equal running them one by one.
    if (greyScale) {
        // Work on one byte per pixel: after greyscale red, green and blue are equal and
        // alpha is 255 everywhere, which blur and sharpen leave at 255.
        const qsizetype stride = (w + 15) & ~15;
        std::vector<quint8> grey(size_t(stride) * size_t(h));
        const Plane plane{grey.data(), stride, w, h, 1};
        // Red and green are looked up together (they are adjacent bytes of the word),
        // which saves a lookup per pixel; the table is 256 KiB, mostly hit in the cache
        // since neighbouring pixels are alike.
        std::vector<int> redGreen(65536);
        int blue[256];
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                redGreen[size_t(r << 8 | g)] = 61 * shift[r] + 174 * shift[g];
        for (int i = 0; i < 256; ++i)
            blue[i] = 21 * shift[i];
        for (int y = 0; y < h; ++y) {
            const quint32 *in = ConstRow(viewport, y);
            quint8 *out = plane.Row(y);
            for (int x = 0; x < w; ++x) {
                const quint32 p = in[x];
                out[x] = quint8((redGreen[(p >> 8) & 0xffff] + blue[p & 0xff]) >> 8);
            }
        }
        if (autoContrast) {
            int lo = 255, hi = 0;
            PlaneRange(plane, &lo, &hi);
            if (!(lo == 0 && hi == 255)) {
                if (hi > lo)
                    RampPlane(plane, lo, hi);
            }
        }
        if (sharpen)
            BlurSharpenInPlace(plane, kernels);
        for (int y = 0; y < h; ++y)
            ExpandGrey(WordRow(viewport, y), plane.Row(y), w);
        return;
    }

    ChannelTable tables[3] = {shift, shift, shift};
    bool mapped = brightness != 100;
    if (autoContrast) {
        // The brightness table never decreases, so the range after it is the source
        // range mapped through it.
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
            quint32 *row = WordRow(viewport, y);
            MapChannels(row, row, w, tables[0], tables[1], tables[2]);
        }
    } else {
        SetAlphaOpaque(viewport);
    }
    if (sharpen)
        BlurSharpenInPlace(WordPlane(viewport), kernels);
}

} // namespace PixelOps
