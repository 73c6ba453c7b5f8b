#include "imageview/resampler.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#define QUILLORA_RESAMPLER_SSE2 1
#endif

// How a region is rendered:
//  - Every output index d along an axis samples the source at u = (d + 0.5) / scale - 0.5
//    (pixel centres at whole numbers). Its weights depend on d alone, never on the region,
//    so tiles cut from any region fit together without seams.
//  - When shrinking, the kernel is widened by 1 / scale so every source pixel contributes.
//  - Taps outside the source fold onto the edge pixel (clamp to edge).
//  - Weights are 14-bit fixed point summing to exactly 1 << 14, so a flat area stays flat.
//  - Two passes: the first turns 8-bit source pixels into 16-bit values with 7 fraction
//    bits (clamped to 0..255), the second makes 8 bits (rounded and clamped). Enlarging
//    filters rows first, each needed source row once, kept in a small ring; shrinking
//    filters columns first, so the costlier horizontal pass only runs on output rows.
//    Only the source rows and columns some output needs are read.
//  - All sums are exact 32-bit integer sums, so the AVX2, SSE2 and plain code agree bit for bit.
//    The vector code follows PixelOps::ActiveVectorLevel().

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kMidBits = 7; // fraction bits of the intermediate values
constexpr int kMidMax = 255 << kMidBits;
constexpr int kHorShift = kWeightBits - kMidBits;
constexpr int kVerShift = kWeightBits + kMidBits;

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// Weights of one axis for the outputs of a region. Every output has `taps` weights applied
// to source positions start[i] .. start[i] + taps - 1 (all inside the source).
struct AxisWeights {
    int taps = 0;
    std::vector<int> start;
    std::vector<qint16> weights; // taps per output
};

// Draft shrinks by averaging the covered area; every other kernel is sampled at the taps.
bool UsesArea(TStretchFilter filter, double scale)
{
    return filter == TStretchFilter::sfDraft && scale < 1.0;
}

TStretchFilter KernelFor(TStretchFilter filter, double scale)
{
    // Draft enlarges bilinearly.
    if (filter == TStretchFilter::sfDraft && scale >= 1.0)
        return TStretchFilter::sfLinear;
    return filter;
}

AxisWeights MakeAxisWeights(TStretchFilter filter, double scale, int srcLen, int first, int count)
{
    const bool area = UsesArea(filter, scale);
    const TStretchFilter kernel = KernelFor(filter, scale);
    const double stretch = scale < 1.0 ? scale : 1.0; // kernel coordinates per source pixel
    const double support = (area ? 0.5 : Resampler::FilterRadius(kernel)) / stretch;

    struct Natural {
        int lo = 0;
        std::vector<int> w; // fixed point, index i - lo
    };
    std::vector<Natural> naturals(static_cast<size_t>(count));
    std::vector<double> raw;
    int maxSpan = 1;
    for (int k = 0; k < count; ++k) {
        const double u = (first + k + 0.5) / scale - 0.5;
        // A pixel counts when its centre (kernels) or its area (draft) lies within the support.
        const double reach = area ? support + 0.5 : support;
        const int lo = int(std::floor(u - reach)) + 1;
        const int hi = int(std::ceil(u + reach)) - 1;
        // Taps in source positions, edge-folded.
        const int clo = std::clamp(lo, 0, srcLen - 1);
        const int chi = std::clamp(hi, 0, srcLen - 1);
        raw.assign(size_t(chi - clo + 1), 0.0);
        double total = 0.0;
        for (int i = lo; i <= hi; ++i) {
            double v;
            if (area) {
                const double a = std::max(i - 0.5, u - support);
                const double b = std::min(i + 0.5, u + support);
                v = std::max(0.0, b - a);
            } else {
                v = Resampler::FilterWeight(kernel, (i - u) * stretch);
            }
            raw[size_t(std::clamp(i, 0, srcLen - 1) - clo)] += v;
            total += v;
        }
        Natural &n = naturals[size_t(k)];
        n.lo = clo;
        n.w.assign(raw.size(), 0);
        if (std::fabs(total) < 1e-12) {
            // No weight reached a pixel (cannot happen with these kernels): take the nearest.
            const int nearest = std::clamp(int(std::floor(u + 0.5)), 0, srcLen - 1);
            n.w[size_t(nearest - clo)] = kWeightOne;
        } else {
            int sum = 0;
            size_t largest = 0;
            for (size_t j = 0; j < raw.size(); ++j) {
                n.w[j] = int(std::lround(raw[j] / total * kWeightOne));
                sum += n.w[j];
                if (std::abs(n.w[j]) > std::abs(n.w[largest]))
                    largest = j;
            }
            n.w[largest] += kWeightOne - sum; // the rounding rest goes to the strongest tap
        }
        // Trim zero weights at both ends.
        size_t b = 0, e = n.w.size();
        while (e - b > 1 && n.w[b] == 0)
            ++b;
        while (e - b > 1 && n.w[e - 1] == 0)
            --e;
        n.w = std::vector<int>(n.w.begin() + std::ptrdiff_t(b), n.w.begin() + std::ptrdiff_t(e));
        n.lo += int(b);
        maxSpan = std::max(maxSpan, int(n.w.size()));
    }

    AxisWeights axis;
    axis.taps = std::min(maxSpan, srcLen);
    axis.start.resize(size_t(count));
    axis.weights.assign(size_t(count) * size_t(axis.taps), 0);
    for (int k = 0; k < count; ++k) {
        const Natural &n = naturals[size_t(k)];
        // The window keeps the same length for every output; it is moved back inside the
        // source where it would run past the end, which leaves extra zero weights only.
        const int start = std::clamp(n.lo, 0, srcLen - axis.taps);
        axis.start[size_t(k)] = start;
        qint16 *w = axis.weights.data() + size_t(k) * size_t(axis.taps);
        for (size_t j = 0; j < n.w.size(); ++j)
            w[n.lo + int(j) - start] = qint16(n.w[j]);
    }
    return axis;
}

inline const quint32 *SrcRow(const QImage &image, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y));
}

// ---- Horizontal pass: one source row into `count` outputs of four 16-bit channels ------

void HorizontalPlain(qint16 *out, const quint32 *src, const AxisWeights &ax, int count)
{
    const int taps = ax.taps;
    for (int k = 0; k < count; ++k) {
        const quint32 *p = src + ax.start[size_t(k)];
        const qint16 *w = ax.weights.data() + size_t(k) * size_t(taps);
        int acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) {
            const quint32 px = p[t];
            for (int c = 0; c < 4; ++c)
                acc[c] += int((px >> (8 * c)) & 0xff) * w[t];
        }
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = qint16(std::clamp((acc[c] + (1 << (kHorShift - 1))) >> kHorShift, 0, kMidMax));
    }
}

// ---- Vertical pass: `taps` intermediate rows into one output row -----------------------

void VerticalPlain(quint32 *out, const qint16 *const *rows, const qint16 *w, int taps, int count)
{
    for (int x = 0; x < count; ++x) {
        quint32 result = 0;
        for (int c = 0; c < 4; ++c) {
            int acc = 0;
            for (int t = 0; t < taps; ++t)
                acc += rows[t][4 * x + c] * w[t];
            const int v = std::clamp((acc + (1 << (kVerShift - 1))) >> kVerShift, 0, 255);
            result |= quint32(v) << (8 * c);
        }
        out[x] = result;
    }
}

#ifdef QUILLORA_RESAMPLER_SSE2
inline __m128i WeightPair(qint16 a, qint16 b)
{
    return _mm_set1_epi32(int(quint16(a)) | (int(quint16(b)) << 16));
}

// Weights t and t + 1 of a tap list, in one 32-bit load.
inline __m128i WeightPairAt(const qint16 *w)
{
    int pair;
    std::memcpy(&pair, w, sizeof pair);
    return _mm_set1_epi32(pair);
}

void HorizontalSse2(qint16 *out, const quint32 *src, const AxisWeights &ax, int count)
{
    const int taps = ax.taps;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kHorShift - 1));
    const __m128i midMax = _mm_set1_epi16(qint16(kMidMax));
    for (int k = 0; k < count; ++k) {
        const quint32 *p = src + ax.start[size_t(k)];
        const qint16 *w = ax.weights.data() + size_t(k) * size_t(taps);
        __m128i acc = zero;
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            // Two neighbouring pixels, channels interleaved (b0 b1 g0 g1 r0 r1 a0 a1) as
            // 16-bit values, times the weight pair: one multiply-add per two taps.
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + t));
            const __m128i mixed = _mm_unpacklo_epi8(two, _mm_srli_si128(two, 4));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(mixed, zero), WeightPairAt(w + t)));
        }
        if (t < taps) {
            const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[t])), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(one, zero), WeightPair(w[t], 0)));
        }
        __m128i v = _mm_srai_epi32(_mm_add_epi32(acc, round), kHorShift);
        v = _mm_packs_epi32(v, v);
        v = _mm_min_epi16(_mm_max_epi16(v, zero), midMax);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 4 * k), v);
    }
}

void VerticalSse2(quint32 *out, const qint16 *const *rows, const qint16 *w, int taps, int count)
{
    const __m128i round = _mm_set1_epi32(1 << (kVerShift - 1));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        // Four pixels: 16 values in two registers, each split into 32-bit halves.
        const size_t o = size_t(4 * x);
        __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            const __m128i wp = WeightPairAt(w + t);
            const __m128i r0a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + o));
            const __m128i r1a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t + 1] + o));
            const __m128i r0b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + o + 8));
            const __m128i r1b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t + 1] + o + 8));
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(r0a, r1a), wp));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(r0a, r1a), wp));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(r0b, r1b), wp));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(r0b, r1b), wp));
        }
        if (t < taps) {
            const __m128i wp = WeightPair(w[t], 0);
            const __m128i zero = _mm_setzero_si128();
            const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + o));
            const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + o + 8));
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(ra, zero), wp));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(ra, zero), wp));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(rb, zero), wp));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(rb, zero), wp));
        }
        a0 = _mm_srai_epi32(_mm_add_epi32(a0, round), kVerShift);
        a1 = _mm_srai_epi32(_mm_add_epi32(a1, round), kVerShift);
        a2 = _mm_srai_epi32(_mm_add_epi32(a2, round), kVerShift);
        a3 = _mm_srai_epi32(_mm_add_epi32(a3, round), kVerShift);
        // Saturating packs clamp to 0..255 exactly like the plain code.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), packed);
    }
    if (x < count) {
        std::vector<const qint16 *> shifted(static_cast<size_t>(taps));
        for (int t = 0; t < taps; ++t)
            shifted[size_t(t)] = rows[t] + 4 * x;
        VerticalPlain(out + x, shifted.data(), w, taps, count - x);
    }
}
#endif

// ---- Shrinking: vertical pass first ------------------------------------------------------
//
// When shrinking, the output has fewer rows than the source, so filtering columns first
// leaves the costlier horizontal pass only the output rows.

// `taps` source rows into one intermediate row of `count` pixels.
void VerticalFirstPlain(qint16 *out, const quint32 *const *rows, const qint16 *w, int taps, int count)
{
    for (int x = 0; x < count; ++x)
        for (int c = 0; c < 4; ++c) {
            int acc = 0;
            for (int t = 0; t < taps; ++t)
                acc += int((rows[t][x] >> (8 * c)) & 0xff) * w[t];
            out[4 * x + c] = qint16(std::clamp((acc + (1 << (kHorShift - 1))) >> kHorShift, 0, kMidMax));
        }
}

// One intermediate row (starting at source column `offset`) into `count` output pixels.
void HorizontalLastPlain(quint32 *out, const qint16 *in, const AxisWeights &ax, int offset, int count)
{
    const int taps = ax.taps;
    for (int k = 0; k < count; ++k) {
        const qint16 *p = in + 4 * (ax.start[size_t(k)] - offset);
        const qint16 *w = ax.weights.data() + size_t(k) * size_t(taps);
        quint32 result = 0;
        for (int c = 0; c < 4; ++c) {
            int acc = 0;
            for (int t = 0; t < taps; ++t)
                acc += p[4 * t + c] * w[t];
            result |= quint32(std::clamp((acc + (1 << (kVerShift - 1))) >> kVerShift, 0, 255)) << (8 * c);
        }
        out[k] = result;
    }
}

#ifdef QUILLORA_RESAMPLER_SSE2
void VerticalFirstSse2(qint16 *out, const quint32 *const *rows, const qint16 *w, int taps, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kHorShift - 1));
    const __m128i midMax = _mm_set1_epi16(qint16(kMidMax));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero; // one pixel each, four channels
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            // Bytes of two rows interleaved, widened: (row t, row t + 1) per channel.
            const __m128i wp = WeightPairAt(w + t);
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + x));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t + 1] + x));
            const __m128i lo = _mm_unpacklo_epi8(r0, r1), hi = _mm_unpackhi_epi8(r0, r1);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
        }
        if (t < taps) {
            const __m128i wp = WeightPair(w[t], 0);
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + x));
            const __m128i lo = _mm_unpacklo_epi8(r0, zero), hi = _mm_unpackhi_epi8(r0, zero);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), wp));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), wp));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), wp));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), wp));
        }
        auto finish = [&](__m128i a, __m128i b) {
            a = _mm_srai_epi32(_mm_add_epi32(a, round), kHorShift);
            b = _mm_srai_epi32(_mm_add_epi32(b, round), kHorShift);
            return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), midMax);
        };
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x), finish(a0, a1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x + 8), finish(a2, a3));
    }
    if (x < count) {
        std::vector<const quint32 *> shifted(static_cast<size_t>(taps));
        for (int t = 0; t < taps; ++t)
            shifted[size_t(t)] = rows[t] + x;
        VerticalFirstPlain(out + 4 * x, shifted.data(), w, taps, count - x);
    }
}

void HorizontalLastSse2(quint32 *out, const qint16 *in, const AxisWeights &ax, int offset, int count)
{
    const int taps = ax.taps;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kVerShift - 1));
    int k = 0;
    auto pixel = [&](int k) {
        const qint16 *p = in + 4 * (ax.start[size_t(k)] - offset);
        const qint16 *w = ax.weights.data() + size_t(k) * size_t(taps);
        __m128i acc = zero;
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            // b0 g0 r0 a0 b1 g1 r1 a1 -> b0 b1 g0 g1 r0 r1 a0 a1
            const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * t));
            const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(mixed, WeightPairAt(w + t)));
        }
        if (t < taps) {
            const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 4 * t));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(one, zero), WeightPair(w[t], 0)));
        }
        return _mm_srai_epi32(_mm_add_epi32(acc, round), kVerShift);
    };
    for (; k + 2 <= count; k += 2) {
        const __m128i v = _mm_packs_epi32(pixel(k), pixel(k + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_packus_epi16(v, v));
    }
    if (k < count) {
        const __m128i v = _mm_packs_epi32(pixel(k), zero);
        out[k] = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
}
#endif

#ifdef QUILLORA_RESAMPLER_SSE2
// ---- The same passes with AVX2, where the processor has it ------------------------------
//
// Each 128-bit lane does what one SSE2 register does, so the sums are the same exact
// integers; packs that work lane by lane are put back in order with a permute.
#define QUILLORA_AVX2 __attribute__((target("avx2")))

// Lane 0: the pair (w[0], w[1]) four times; lane 1: the pair (w[2], w[3]).
QUILLORA_AVX2 inline __m256i WeightQuadAt(const qint16 *w)
{
    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w));
    return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(four), _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
}

QUILLORA_AVX2 inline __m128i AddLanes(__m256i v)
{
    return _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

QUILLORA_AVX2 void HorizontalAvx2(qint16 *out, const quint32 *src, const AxisWeights &ax, int count)
{
    const int taps = ax.taps;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kHorShift - 1));
    const __m128i midMax = _mm_set1_epi16(qint16(kMidMax));
    // Four pixels to (b0 b1 g0 g1 r0 r1 a0 a1 | b2 b3 g2 g3 r2 r3 a2 a3).
    const __m128i order = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    for (int k = 0; k < count; ++k) {
        const quint32 *p = src + ax.start[size_t(k)];
        const qint16 *w = ax.weights.data() + size_t(k) * size_t(taps);
        __m256i wide = _mm256_setzero_si256();
        int t = 0;
        for (; t + 4 <= taps; t += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + t));
            const __m256i v = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(four, order));
            wide = _mm256_add_epi32(wide, _mm256_madd_epi16(v, WeightQuadAt(w + t)));
        }
        __m128i acc = AddLanes(wide);
        for (; t + 2 <= taps; t += 2) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + t));
            const __m128i mixed = _mm_unpacklo_epi8(two, _mm_srli_si128(two, 4));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(mixed, zero), WeightPairAt(w + t)));
        }
        if (t < taps) {
            const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[t])), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(one, zero), WeightPair(w[t], 0)));
        }
        __m128i v = _mm_srai_epi32(_mm_add_epi32(acc, round), kHorShift);
        v = _mm_packs_epi32(v, v);
        v = _mm_min_epi16(_mm_max_epi16(v, zero), midMax);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 4 * k), v);
    }
}

QUILLORA_AVX2 void VerticalAvx2(quint32 *out, const qint16 *const *rows, const qint16 *w, int taps, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kVerShift - 1));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const size_t o = size_t(4 * x);
        // a0 = pixels 0 | 2, a1 = 1 | 3, a2 = 4 | 6, a3 = 5 | 7
        __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
        auto load = [&](int t, size_t at) QUILLORA_AVX2 {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t] + o + at));
        };
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            const __m256i wp = _mm256_set1_epi32(_mm_cvtsi128_si32(WeightPairAt(w + t)));
            const __m256i r0a = load(t, 0), r1a = load(t + 1, 0), r0b = load(t, 16), r1b = load(t + 1, 16);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0a, r1a), wp));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0a, r1a), wp));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0b, r1b), wp));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0b, r1b), wp));
        }
        if (t < taps) {
            const __m256i wp = _mm256_set1_epi32(int(quint16(w[t])));
            const __m256i ra = load(t, 0), rb = load(t, 16);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(ra, zero), wp));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(ra, zero), wp));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(rb, zero), wp));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(rb, zero), wp));
        }
        a0 = _mm256_srai_epi32(_mm256_add_epi32(a0, round), kVerShift);
        a1 = _mm256_srai_epi32(_mm256_add_epi32(a1, round), kVerShift);
        a2 = _mm256_srai_epi32(_mm256_add_epi32(a2, round), kVerShift);
        a3 = _mm256_srai_epi32(_mm256_add_epi32(a3, round), kVerShift);
        // (0 1 | 2 3) and (4 5 | 6 7) as 16 bits, then bytes (0 1 4 5 | 2 3 6 7), reordered.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(a2, a3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_permute4x64_epi64(bytes, 0xd8));
    }
    if (x < count) {
        std::vector<const qint16 *> shifted(static_cast<size_t>(taps));
        for (int t = 0; t < taps; ++t)
            shifted[size_t(t)] = rows[t] + 4 * x;
        VerticalPlain(out + x, shifted.data(), w, taps, count - x);
    }
}

QUILLORA_AVX2 void VerticalFirstAvx2(qint16 *out, const quint32 *const *rows, const qint16 *w, int taps, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kHorShift - 1));
    const __m256i midMax = _mm256_set1_epi16(qint16(kMidMax));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        // a0 = pixels 0 | 4, a1 = 1 | 5, a2 = 2 | 6, a3 = 3 | 7
        __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
        auto load = [&](int t) QUILLORA_AVX2 { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t] + x)); };
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            const __m256i wp = _mm256_set1_epi32(_mm_cvtsi128_si32(WeightPairAt(w + t)));
            const __m256i r0 = load(t), r1 = load(t + 1);
            const __m256i lo = _mm256_unpacklo_epi8(r0, r1), hi = _mm256_unpackhi_epi8(r0, r1);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wp));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wp));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wp));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wp));
        }
        if (t < taps) {
            const __m256i wp = _mm256_set1_epi32(int(quint16(w[t])));
            const __m256i r0 = load(t);
            const __m256i lo = _mm256_unpacklo_epi8(r0, zero), hi = _mm256_unpackhi_epi8(r0, zero);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(lo, zero), wp));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(lo, zero), wp));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(hi, zero), wp));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(hi, zero), wp));
        }
        auto finish = [&](__m256i a, __m256i b) QUILLORA_AVX2 {
            a = _mm256_srai_epi32(_mm256_add_epi32(a, round), kHorShift);
            b = _mm256_srai_epi32(_mm256_add_epi32(b, round), kHorShift);
            return _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(a, b), zero), midMax);
        };
        const __m256i p01 = finish(a0, a1), p23 = finish(a2, a3); // (0 1 | 4 5), (2 3 | 6 7)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x), _mm256_permute2x128_si256(p01, p23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x + 16), _mm256_permute2x128_si256(p01, p23, 0x31));
    }
    if (x < count) {
        std::vector<const quint32 *> shifted(static_cast<size_t>(taps));
        for (int t = 0; t < taps; ++t)
            shifted[size_t(t)] = rows[t] + x;
        VerticalFirstPlain(out + 4 * x, shifted.data(), w, taps, count - x);
    }
}

QUILLORA_AVX2 void HorizontalLastAvx2(quint32 *out, const qint16 *in, const AxisWeights &ax, int offset, int count)
{
    const int taps = ax.taps;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kVerShift - 1));
    auto pixel = [&](int k) QUILLORA_AVX2 {
        const qint16 *p = in + 4 * (ax.start[size_t(k)] - offset);
        const qint16 *w = ax.weights.data() + size_t(k) * size_t(taps);
        __m256i wide = _mm256_setzero_si256();
        int t = 0;
        for (; t + 4 <= taps; t += 4) {
            const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 4 * t));
            const __m256i mixed = _mm256_unpacklo_epi16(four, _mm256_srli_si256(four, 8));
            wide = _mm256_add_epi32(wide, _mm256_madd_epi16(mixed, WeightQuadAt(w + t)));
        }
        __m128i acc = AddLanes(wide);
        for (; t + 2 <= taps; t += 2) {
            const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * t));
            const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(mixed, WeightPairAt(w + t)));
        }
        if (t < taps) {
            const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 4 * t));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(one, zero), WeightPair(w[t], 0)));
        }
        return _mm_srai_epi32(_mm_add_epi32(acc, round), kVerShift);
    };
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128i v = _mm_packs_epi32(pixel(k), pixel(k + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_packus_epi16(v, v));
    }
    if (k < count) {
        const __m128i v = _mm_packs_epi32(pixel(k), zero);
        out[k] = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
}
#endif

using HorizontalFn = void (*)(qint16 *, const quint32 *, const AxisWeights &, int);
using VerticalFn = void (*)(quint32 *, const qint16 *const *, const qint16 *, int, int);

QImage CopyRegion(const QImage &src, const QRect &target)
{
    // Scale 1: every kernel is meant to be the identity here, so the pixels are copied;
    // positions outside the image repeat the edge.
    QImage out(target.size(), QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    for (int y = 0; y < target.height(); ++y) {
        const quint32 *in = SrcRow(src, std::clamp(target.top() + y, 0, h - 1));
        quint32 *o = reinterpret_cast<quint32 *>(out.scanLine(y));
        const int x0 = target.left();
        const int lo = std::clamp(-x0, 0, target.width());
        const int hi = std::clamp(w - x0, lo, target.width());
        for (int x = 0; x < lo; ++x)
            o[x] = in[0];
        if (hi > lo)
            std::memcpy(o + lo, in + x0 + lo, size_t(hi - lo) * 4);
        for (int x = hi; x < target.width(); ++x)
            o[x] = in[w - 1];
    }
    return out;
}

int NearestIndex(int d, double scale, int len)
{
    return std::clamp(int(std::floor((d + 0.5) / scale)), 0, len - 1);
}

QImage Nearest(const QImage &src, double scale, const QRect &target)
{
    QImage out(target.size(), QImage::Format_ARGB32);
    std::vector<int> cols(size_t(target.width()));
    for (int x = 0; x < target.width(); ++x)
        cols[size_t(x)] = NearestIndex(target.left() + x, scale, src.width());
    for (int y = 0; y < target.height(); ++y) {
        const quint32 *in = SrcRow(src, NearestIndex(target.top() + y, scale, src.height()));
        quint32 *o = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            o[x] = in[cols[size_t(x)]];
    }
    return out;
}

QImage HorizontalFirst(const QImage &src, const AxisWeights &xs, const AxisWeights &ys, const QSize &size,
                       bool vectorised)
{
    HorizontalFn horizontal = HorizontalPlain;
    VerticalFn vertical = VerticalPlain;
#ifdef QUILLORA_RESAMPLER_SSE2
    if (vectorised) {
        const bool avx2 = PixelOps::ActiveVectorLevel() == PixelOps::VectorLevel::Avx2;
        horizontal = avx2 ? HorizontalAvx2 : HorizontalSse2;
        vertical = avx2 ? VerticalAvx2 : VerticalSse2;
    }
#endif
    Q_UNUSED(vectorised);
    const int tw = size.width();
    QImage out(size, QImage::Format_ARGB32);
    const int ring = ys.taps;
    std::vector<qint16> mid(size_t(ring) * size_t(tw) * 4);
    std::vector<int> rowInSlot(size_t(ring), -1);
    std::vector<const qint16 *> rows(size_t(ys.taps));
    for (int y = 0; y < size.height(); ++y) {
        const int start = ys.start[size_t(y)];
        for (int t = 0; t < ys.taps; ++t) {
            const int sy = start + t;
            const size_t slot = size_t(sy % ring);
            qint16 *line = mid.data() + slot * size_t(tw) * 4;
            // Windows only move forward, so a row leaves the ring only once no later
            // output needs it.
            if (rowInSlot[slot] != sy) {
                horizontal(line, SrcRow(src, sy), xs, tw);
                rowInSlot[slot] = sy;
            }
            rows[size_t(t)] = line;
        }
        vertical(reinterpret_cast<quint32 *>(out.scanLine(y)), rows.data(),
                 ys.weights.data() + size_t(y) * size_t(ys.taps), ys.taps, tw);
    }
    return out;
}

QImage VerticalFirst(const QImage &src, const AxisWeights &xs, const AxisWeights &ys, const QSize &size,
                     bool vectorised)
{
    auto vertical = VerticalFirstPlain;
    auto horizontal = HorizontalLastPlain;
#ifdef QUILLORA_RESAMPLER_SSE2
    if (vectorised) {
        const bool avx2 = PixelOps::ActiveVectorLevel() == PixelOps::VectorLevel::Avx2;
        vertical = avx2 ? VerticalFirstAvx2 : VerticalFirstSse2;
        horizontal = avx2 ? HorizontalLastAvx2 : HorizontalLastSse2;
    }
#endif
    Q_UNUSED(vectorised);
    const int tw = size.width();
    // Only the source columns some output window reaches (windows only move forward).
    const int colLo = xs.start.front();
    const int cols = xs.start.back() + xs.taps - colLo;
    QImage out(size, QImage::Format_ARGB32);
    std::vector<qint16> mid(size_t(cols) * 4);
    std::vector<const quint32 *> rows(size_t(ys.taps));
    for (int y = 0; y < size.height(); ++y) {
        const int start = ys.start[size_t(y)];
        for (int t = 0; t < ys.taps; ++t)
            rows[size_t(t)] = SrcRow(src, start + t) + colLo;
        vertical(mid.data(), rows.data(), ys.weights.data() + size_t(y) * size_t(ys.taps), ys.taps, cols);
        horizontal(reinterpret_cast<quint32 *>(out.scanLine(y)), mid.data(), xs, colLo, tw);
    }
    return out;
}

QImage Separable(const QImage &src, double scale, TStretchFilter filter, const QRect &target, bool vectorised)
{
    const AxisWeights xs = MakeAxisWeights(filter, scale, src.width(), target.left(), target.width());
    const AxisWeights ys = MakeAxisWeights(filter, scale, src.height(), target.top(), target.height());
    // The first pass runs over more rows than the second; the vertical pass is the cheaper
    // one per pixel, so it goes first when shrinking. The order depends on the scale alone,
    // so tiles of one scale still fit together.
    if (scale < 1.0)
        return VerticalFirst(src, xs, ys, target.size(), vectorised);
    return HorizontalFirst(src, xs, ys, target.size(), vectorised);
}

QImage Scale(const QImage &source, double scale, TStretchFilter filter, const QRect &target, bool vectorised)
{
    if (source.isNull()) {
        qWarning("The source is nil");
        return QImage();
    }
    if (!(scale > 0.0) || !std::isfinite(scale) || target.isEmpty())
        return QImage();
    const QImage src = source.format() == QImage::Format_ARGB32 ? source
                                                                : source.convertToFormat(QImage::Format_ARGB32);
    if (scale == 1.0)
        return CopyRegion(src, target);
    if (filter == TStretchFilter::sfNearest)
        return Nearest(src, scale, target);
    return Separable(src, scale, filter, target, vectorised);
}

} // namespace

namespace Resampler {

double FilterRadius(TStretchFilter filter)
{
    switch (filter) {
    case TStretchFilter::sfNearest:
    case TStretchFilter::sfDraft:
        return 0.5;
    case TStretchFilter::sfLinear:
    case TStretchFilter::sfCosine:
        return 1.0;
    case TStretchFilter::sfSpline:
    case TStretchFilter::sfMitchell:
        return 2.0;
    case TStretchFilter::sfLanczos:
        return 3.0;
    }
    return 1.0;
}

double FilterWeight(TStretchFilter filter, double x)
{
    x = std::fabs(x);
    switch (filter) {
    case TStretchFilter::sfNearest:
    case TStretchFilter::sfDraft: // box
        return x < 0.5 ? 1.0 : (x == 0.5 ? 0.5 : 0.0);
    case TStretchFilter::sfLinear: // triangle
        return x < 1.0 ? 1.0 - x : 0.0;
    case TStretchFilter::sfCosine:
        return x < 1.0 ? (std::cos(x * std::numbers::pi) + 1.0) / 2.0 : 0.0;
    case TStretchFilter::sfSpline: // cubic B-spline
        if (x < 1.0)
            return (4.0 - 6.0 * x * x + 3.0 * x * x * x) / 6.0;
        if (x < 2.0)
            return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
        return 0.0;
    case TStretchFilter::sfLanczos: // three lobes
        return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case TStretchFilter::sfMitchell: { // Mitchell-Netravali, B = C = 1/3
        constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
        if (x < 1.0)
            return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
        if (x < 2.0)
            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x
                    + (8 * B + 24 * C))
                / 6.0;
        return 0.0;
    }
    }
    return 0.0;
}

QImage ScaleRegion(const QImage &source, double scale, TStretchFilter filter, const QRect &target)
{
    return Scale(source, scale, filter, target, true);
}

QImage ScaleRegionPlain(const QImage &source, double scale, TStretchFilter filter, const QRect &target)
{
    return Scale(source, scale, filter, target, false);
}

} // namespace Resampler
