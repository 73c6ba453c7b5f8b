/*
 * Reads the merged image of a Photoshop document from a QIODevice into an ARGB32 QImage. ReadPsd
 * walks the file's sections in order through one StreamReader: header, colour mode data (the
 * palette), image resources (the transparent index), layer information (only whether the merged
 * image has alpha), then image data. A RowSource picked by the compression field delivers
 * decompressed rows channel after channel, and each row is written into one byte of every pixel.
 * CMYK and Lab pixels are finished in a second pass, once all their channels are in place.
 */
#include "imageview/psdreader.h"

#include "imageview/imagebuffer.h"
#include "imageview/streamreader.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

// Values as stored in the header's mode field; Multichannel is listed, but ReadHeader refuses it.
enum ColorMode { Bitmap = 0, Grayscale = 1, Indexed = 2, RGB = 3, CMYK = 4, Multichannel = 7, Duotone = 8, Lab = 9 };
// Values of the 16-bit compression field that opens the image data section.
enum Compression { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

// Image resource id whose first two data bytes give the palette index shown as transparent.
constexpr quint16 TransparencyIndexResource = 0x0417;

// Header fields after ReadHeader has checked them; version 2 marks the large-document layout with
// wider length fields.
struct PsdHeader {
    int version = 1;
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int mode = 0;
};

// Channels that carry colour; any further channels are extra, and the first of them may be alpha.
// Grey, duotone, bitmap and indexed each count one.
int ColorChannelCount(int mode)
{
    switch (mode) {
    case RGB:
    case Lab:
        return 3;
    case CMYK:
        return 4;
    default:
        return 1;
    }
}

// Delivers the rows of the image data section one after another: every row of the
// first channel, then of the second, and so on.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Fills rowBytes bytes; false (with error set) when the data ends or is broken.
    virtual bool nextRow(uchar *row) = 0;
    ImageLoadError error = ImageLoadError::None;
};

// Uncompressed data: each row is exactly rowBytes bytes, read straight from the stream.
class RawRows : public RowSource {
public:
    RawRows(StreamReader &in, qsizetype rowBytes) : m_in(in), m_rowBytes(rowBytes) {}
    bool nextRow(uchar *row) override
    {
        if (m_in.read(row, m_rowBytes))
            return true;
        // The stream's own error is passed on unchanged.
        error = m_in.error();
        return false;
    }

private:
    StreamReader &m_in;
    qsizetype m_rowBytes;
};

// PackBits: a header byte n < 128 copies n + 1 bytes, n > 128 repeats the next byte
// 257 - n times, 128 does nothing. A row that decodes short is padded with zeros and
// surplus output is dropped, as the row lengths are known beforehand.
void UnpackBits(const uchar *in, qsizetype inSize, uchar *out, qsizetype outSize)
{
    // Example: the input 02 41 42 43 FE 00 gives 41 42 43, then 257 - 254 = 3 zero bytes.
    qsizetype i = 0, o = 0;
    while (i < inSize && o < outSize) {
        const int n = in[i++];
        if (n < 128) {
            // The copy is capped by both the input left and the room left, so short or overlong
            // runs stay inside both buffers; i still moves on by the full n + 1, which ends the
            // loop once the input is used up.
            const qsizetype count = std::min<qsizetype>({n + 1, inSize - i, outSize - o});
            std::memcpy(out + o, in + i, size_t(count));
            i += n + 1;
            o += count;
        } else if (n > 128) {
            // A repeat header as the last byte has no value to repeat.
            if (i >= inSize)
                break;
            const qsizetype count = std::min<qsizetype>(257 - n, outSize - o);
            std::memset(out + o, in[i++], size_t(count));
            o += count;
        }
    }
    if (o < outSize)
        std::memset(out + o, 0, size_t(outSize - o));
}

// PackBits rows, each with its own packed length taken in turn from counts; m_next runs on through
// the rows of every channel.
class RleRows : public RowSource {
public:
    RleRows(StreamReader &in, qsizetype rowBytes, std::vector<quint32> counts)
        : m_in(in), m_rowBytes(rowBytes), m_counts(std::move(counts))
    {
    }
    bool nextRow(uchar *row) override
    {
        // More rows were asked for than lengths were given.
        if (m_next >= m_counts.size()) {
            error = ImageLoadError::InvalidImage;
            return false;
        }
        const quint32 count = m_counts[m_next++];
        // PackBits never needs more than one header byte per literal byte.
        if (qint64(count) > 2 * qint64(m_rowBytes) + 16) {
            error = ImageLoadError::InvalidImage;
            return false;
        }
        // The packed bytes go into a buffer reused across rows, so the stream moves on by exactly
        // this row's count.
        m_packed.resize(count);
        if (!m_in.read(m_packed.data(), count)) {
            error = m_in.error();
            return false;
        }
        UnpackBits(m_packed.data(), count, row, m_rowBytes);
        return true;
    }

private:
    StreamReader &m_in;
    qsizetype m_rowBytes;
    std::vector<quint32> m_counts;
    size_t m_next = 0;
    std::vector<uchar> m_packed;
};

// Zip: one deflate stream over all rows; with prediction each row holds differences
// (of bytes, of 16-bit words, or for 32 bits of the row's bytes sorted by significance).
class ZipRows : public RowSource {
public:
    // Decodes one zlib stream across every row; the z_stream keeps unused input between calls, so
    // rows need not line up with reads.
    ZipRows(StreamReader &in, qsizetype rowBytes, int depth, int width, bool predicted)
        : m_in(in), m_rowBytes(rowBytes), m_depth(depth), m_width(width), m_predicted(predicted)
    {
        // Zeroed so that zalloc, zfree and opaque are null and zlib uses its default allocator,
        // with no input set, as inflateInit expects.
        std::memset(&m_zs, 0, sizeof m_zs);
        // A failed init is only remembered here: the first nextRow reports it as OutOfMemory, and
        // the destructor then skips inflateEnd.
        m_ok = inflateInit(&m_zs) == Z_OK;
        m_input.resize(64 * 1024);
        // For 32-bit prediction the row is decoded into scratch and then reordered into the
        // caller's row; every other case decodes in place.
        if (predicted && depth == 32)
            m_scratch.resize(size_t(rowBytes));
    }
    ~ZipRows() override
    {
        if (m_ok)
            inflateEnd(&m_zs);
    }
    bool nextRow(uchar *row) override
    {
        if (!m_ok) {
            error = ImageLoadError::OutOfMemory;
            return false;
        }
        uchar *target = m_scratch.empty() ? row : m_scratch.data();
        m_zs.next_out = target;
        m_zs.avail_out = uInt(m_rowBytes);
        // Runs until exactly rowBytes bytes are out, refilling up to 64 KiB of input whenever zlib
        // has used all it had.
        while (m_zs.avail_out > 0) {
            if (m_zs.avail_in == 0) {
                const qint64 got = m_in.readSome(m_input.data(), qint64(m_input.size()));
                if (got <= 0) {
                    error = ImageLoadError::ReadError; // the data ends before the picture does
                    return false;
                }
                m_zs.next_in = m_input.data();
                m_zs.avail_in = uInt(got);
            }
            const int rc = inflate(&m_zs, Z_NO_FLUSH);
            // The stream ending before this row is full means the data holds fewer rows than the
            // header promises.
            if (rc == Z_STREAM_END && m_zs.avail_out > 0) {
                error = ImageLoadError::ReadError;
                return false;
            }
            if (rc != Z_OK && rc != Z_STREAM_END) {
                error = rc == Z_MEM_ERROR ? ImageLoadError::OutOfMemory : ImageLoadError::InvalidImage;
                return false;
            }
        }
        if (m_predicted)
            undoPrediction(target, row);
        return true;
    }

private:
    void undoPrediction(uchar *data, uchar *row)
    {
        // Each byte adds the decoded byte before it, modulo 256: stored 10, 5, 251 gives 10, 15,
        // 10.
        if (m_depth == 8) {
            for (qsizetype i = 1; i < m_rowBytes; ++i)
                data[i] = uchar(data[i] + data[i - 1]);
        } else if (m_depth == 16) {
            // The running sum is over big-endian words and wraps at 65536; a row belongs to a
            // single channel, so it never restarts within the row.
            quint16 previous = 0;
            for (int x = 0; x < m_width; ++x) {
                previous = quint16(previous + qFromBigEndian<quint16>(data + 2 * x));
                qToBigEndian<quint16>(previous, data + 2 * x);
            }
        } else if (m_depth == 32) {
            // Byte deltas are undone over the whole row as for 8 bits, then interleaved: with
            // width 2, A0 A1 B0 B1 C0 C1 D0 D1 becomes A0 B0 C0 D0 A1 B1 C1 D1, each float's bytes
            // in order for Sample8's big-endian read.
            for (qsizetype i = 1; i < m_rowBytes; ++i)
                data[i] = uchar(data[i] + data[i - 1]);
            // The row holds all first bytes of the floats, then all second bytes, ...
            for (int x = 0; x < m_width; ++x)
                for (int b = 0; b < 4; ++b)
                    row[4 * x + b] = data[b * m_width + x];
        }
    }

    StreamReader &m_in;
    qsizetype m_rowBytes;
    int m_depth;
    int m_width;
    bool m_predicted;
    bool m_ok = false;
    z_stream m_zs;
    std::vector<uchar> m_input;
    std::vector<uchar> m_scratch;
};

// One sample of a row as 0..255.
inline int Sample8(const uchar *row, int x, int depth)
{
    switch (depth) {
    case 8:
        return row[x];
    case 16:
        // Rounded division by 257: 65535 gives 255, 32768 gives 128.
        return (qFromBigEndian<quint16>(row + 2 * x) + 128) / 257;
    case 32: {
        // A big-endian float taken bit for bit through memcpy, then clamped to 0..1: 0.5 gives
        // int(128.0) = 128.
        const quint32 bits = qFromBigEndian<quint32>(row + 4 * x);
        float value;
        std::memcpy(&value, &bits, 4);
        if (!(value > 0.0f)) // also NaN
            return 0;
        if (value >= 1.0f)
            return 255;
        return int(value * 255.0f + 0.5f);
    }
    default: // 1 bit, bitmap mode: a set bit is black
        // x >> 3 picks the byte and 0x80 >> (x & 7) the bit, most significant first: x = 9 tests
        // bit 0x40 of byte 1.
        return (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
}

// Rounded a * b / 255 without a division: 255 * 255 gives 255, 128 * 255 gives 128.
inline uchar Mul255(int a, int b)
{
    const int t = a * b + 128;
    return uchar((t + (t >> 8)) >> 8);
}

double LabInverse(double t)
{
    // Inverse of the CIE Lab companding function: cubic above 6/29, linear below.
    return t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0);
}

int LinearToSrgb8(double v)
{
    // A table of 4096 steps is finer than the 8-bit result needs.
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(4097);
        for (int i = 0; i <= 4096; ++i) {
            const double l = i / 4096.0;
            const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
            t[size_t(i)] = uchar(std::lround(s * 255.0));
        }
        return t;
    }();
    v = std::clamp(v, 0.0, 1.0);
    // The index is v in steps of 1/4096, from 0 to 4096, which is why the table has 4097 entries.
    return table[size_t(std::lround(v * 4096.0))];
}

// Photoshop's Lab is relative to D50; the D50 XYZ goes to linear sRGB through the
// Bradford-adapted matrix.
QRgb LabToRgb(int l8, int a8, int b8)
{
    // l8 255 is L 100 and a8, b8 of 128 are a and b of zero: white, for which r, g and b come out
    // close to 1 and map to 255.
    const double L = l8 * 100.0 / 255.0;
    const double a = a8 - 128.0;
    const double b = b8 - 128.0;
    const double fy = (L + 16.0) / 116.0;
    const double X = 0.9642 * LabInverse(fy + a / 500.0);
    const double Y = 1.0 * LabInverse(fy);
    const double Z = 0.8249 * LabInverse(fy - b / 200.0);
    const double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
    const double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
    const double bl = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
    return qRgb(LinearToSrgb8(r), LinearToSrgb8(g), LinearToSrgb8(bl));
}

// Reads the fixed 26-byte header, all big-endian: signature at 0, version at 4, channels at 12,
// height at 14, width at 18, depth at 22, mode at 24; bytes 6 to 11 are skipped.
bool ReadHeader(StreamReader &in, PsdHeader *h, ImageLoadError *error, QString *detail)
{
    uchar raw[26];
    if (!in.read(raw, 26)) {
        *error = in.error();
        return false;
    }
    if (std::memcmp(raw, "8BPS", 4) != 0) {
        *error = ImageLoadError::InvalidImage;
        return false;
    }
    h->version = qFromBigEndian<quint16>(raw + 4);
    h->channels = qFromBigEndian<quint16>(raw + 12);
    const quint32 height = qFromBigEndian<quint32>(raw + 14);
    const quint32 width = qFromBigEndian<quint32>(raw + 18);
    h->depth = qFromBigEndian<quint16>(raw + 22);
    h->mode = qFromBigEndian<quint16>(raw + 24);
    // The channel count must be 1..56, and the version 1 or 2.
    if ((h->version != 1 && h->version != 2) || h->channels < 1 || h->channels > 56) {
        *error = ImageLoadError::InvalidImage;
        return false;
    }
    switch (h->mode) {
    case Bitmap:
    case Grayscale:
    case Indexed:
    case RGB:
    case CMYK:
    case Duotone:
    case Lab:
        break;
    default: // multichannel and unknown modes
        *error = ImageLoadError::InvalidImage;
        return false;
    }
    // Bitmap allows only 1 bit and indexed only 8; the other modes take 8, 16 or 32. A wrong depth
    // for an accepted mode gives UnsupportedDepth rather than InvalidImage.
    const bool depthOk = h->mode == Bitmap ? h->depth == 1
                        : h->mode == Indexed ? h->depth == 8
                                             : (h->depth == 8 || h->depth == 16 || h->depth == 32);
    if (!depthOk) {
        *error = ImageLoadError::UnsupportedDepth;
        return false;
    }
    // Makes RGB and Lab have at least 3 channels and CMYK 4, so the channels ReadPsd uses always
    // exist in the file.
    if (h->channels < ColorChannelCount(h->mode)) {
        *error = ImageLoadError::InvalidImage;
        return false;
    }
    // CheckImageSize gets 4 bytes per pixel, the size of the ARGB32 result; on false its error and
    // detail are passed on.
    if (!CheckImageSize(width, height, error, 4, detail))
        return false;
    h->width = int(width);
    h->height = int(height);
    return true;
}

// Image resources: "8BIM", id, padded Pascal name, size, data padded to even.
int TransparencyIndex(const QByteArray &resources)
{
    // Walks the resource blocks and stops at the first one without the 8BIM signature or running
    // past the end; -1 means there is no transparent index.
    const auto *p = reinterpret_cast<const uchar *>(resources.constData());
    const qsizetype size = resources.size();
    qsizetype pos = 0;
    while (pos + 8 <= size) {
        if (std::memcmp(p + pos, "8BIM", 4) != 0)
            break;
        const quint16 id = qFromBigEndian<quint16>(p + pos + 4);
        pos += 6;
        const int nameLength = p[pos];
        // The name is a length byte plus that many bytes, padded to even: length 0 takes 2 bytes,
        // 3 takes 4, 4 takes 6.
        pos += (nameLength + 2) & ~1;
        if (pos + 4 > size)
            break;
        const quint32 length = qFromBigEndian<quint32>(p + pos);
        pos += 4;
        // A block that claims more data than remains ends the walk.
        if (qint64(length) > size - pos)
            break;
        if (id == TransparencyIndexResource && length >= 2)
            return qFromBigEndian<quint16>(p + pos);
        // Data padded to even: a length of 3 moves on by 4.
        pos += (qsizetype(length) + 1) & ~qsizetype(1);
    }
    return -1;
}

}

bool IsPsdHeader(const QByteArray &head)
{
    // Needs six bytes for the signature and the version; only versions 1 and 2 are accepted.
    if (head.size() < 6 || !head.startsWith("8BPS"))
        return false;
    const int version = qFromBigEndian<quint16>(head.constData() + 4);
    return version == 1 || version == 2;
}

ImageLoadResult ReadPsd(QIODevice *device)
{
    ImageLoadResult result;
    StreamReader in(device);
    // Returns the result with the stream's error after a failed read or skip.
    const auto streamFailed = [&] {
        result.error = in.error();
        return result;
    };
    PsdHeader h;
    if (!ReadHeader(in, &h, &result.error, &result.detail))
        return result;
    // Version 2 widens the layer section length to 8 bytes and the RLE row lengths to 4.
    const bool large = h.version == 2;

    // Colour mode data: the palette of indexed images (256 reds, greens, blues).
    quint32 sectionLength = 0;
    if (!in.readU32(&sectionLength))
        return streamFailed();
    QRgb palette[256];
    std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
    if (h.mode == Indexed) {
        // An indexed image needs the whole 768-byte palette; whatever follows it in the section is
        // skipped.
        if (sectionLength < 768) {
            result.error = ImageLoadError::InvalidImage;
            return result;
        }
        uchar raw[768];
        if (!in.read(raw, 768))
            return streamFailed();
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(raw[i], raw[256 + i], raw[512 + i]);
        sectionLength -= 768;
    }
    if (!in.skip(sectionLength))
        return streamFailed();

    // Image resources: only the transparent palette index is of interest.
    if (!in.readU32(&sectionLength))
        return streamFailed();
    int transparentIndex = -1;
    // Resources are read only for indexed images and only up to 16 MiB; otherwise the section is
    // skipped unread and no index is transparent.
    if (h.mode == Indexed && sectionLength <= 16 * 1024 * 1024) {
        QByteArray resources(qsizetype(sectionLength), Qt::Uninitialized);
        if (!in.read(resources.data(), sectionLength))
            return streamFailed();
        transparentIndex = TransparencyIndex(resources);
    } else if (!in.skip(sectionLength)) {
        return streamFailed();
    }

    // Layer and mask information: a negative layer count means the first extra
    // channel holds the transparency of the merged image.
    quint64 layerSectionLength = 0;
    if (large) {
        if (!in.readU64(&layerSectionLength))
            return streamFailed();
    } else {
        quint32 length32 = 0;
        if (!in.readU32(&length32))
            return streamFailed();
        layerSectionLength = length32;
    }
    bool mergedAlpha = false;
    const int lengthSize = large ? 8 : 4;
    // Reads only the layer info length and the signed layer count after it; a section too short to
    // hold them is skipped whole.
    if (layerSectionLength >= quint64(lengthSize + 2)) {
        uchar raw[10];
        if (!in.read(raw, lengthSize + 2))
            return streamFailed();
        const quint64 layerInfoLength = large ? qFromBigEndian<quint64>(raw) : qFromBigEndian<quint32>(raw);
        const qint16 layerCount = qFromBigEndian<qint16>(raw + lengthSize);
        // A negative count signals alpha only when the layer info is not empty.
        mergedAlpha = layerInfoLength > 0 && layerCount < 0;
        // What was read is subtracted so that the skip lands exactly at the image data.
        layerSectionLength -= quint64(lengthSize + 2);
    }
    if (!in.skip(layerSectionLength))
        return streamFailed();

    // Image data.
    quint16 compression = 0;
    if (!in.readU16(&compression))
        return streamFailed();
    const int colorChannels = ColorChannelCount(h.mode);
    // Alpha is used only when a channel beyond the colour channels exists; any other extra
    // channels are never read.
    const bool hasAlpha = mergedAlpha && h.channels > colorChannels;
    const int channelsUsed = colorChannels + (hasAlpha ? 1 : 0);
    // Bytes in one row of one channel: width 10 gives 2 at 1 bit and 20 at 16 bits.
    const qsizetype rowBytes = (qsizetype(h.width) * h.depth + 7) / 8;

    std::unique_ptr<RowSource> rows;
    qint64 rleBytesNeeded = 0;
    switch (compression) {
    case Raw:
        rows = std::make_unique<RawRows>(in, rowBytes);
        break;
    case Rle: {
        // Byte counts of every row of every channel, also of the channels not used.
        const qsizetype entries = qsizetype(h.channels) * h.height;
        std::vector<quint32> counts(static_cast<size_t>(entries));
        const int countSize = large ? 4 : 2;
        std::vector<uchar> raw(size_t(entries) * size_t(countSize));
        if (!in.read(raw.data(), qint64(raw.size())))
            return streamFailed();
        for (qsizetype i = 0; i < entries; ++i)
            counts[size_t(i)] = large ? qFromBigEndian<quint32>(raw.data() + 4 * i)
                                      : qFromBigEndian<quint16>(raw.data() + 2 * i);
        // All lengths come before the data, so all are read, but only those of the used channels
        // are kept; the unused channels come last and their rows are never reached.
        counts.resize(size_t(channelsUsed) * size_t(h.height));
        // Total packed bytes the used rows will read, for the size check below.
        for (quint32 count : counts)
            rleBytesNeeded += count;
        rows = std::make_unique<RleRows>(in, rowBytes, std::move(counts));
        break;
    }
    case Zip:
    case ZipPredicted:
        rows = std::make_unique<ZipRows>(in, rowBytes, h.depth, h.width, compression == ZipPredicted);
        break;
    default:
        // Any other compression value is refused.
        result.error = ImageLoadError::InvalidImage;
        return result;
    }

    // A short file cannot hold a big picture: refuse before reserving memory for it.
    const qint64 left = in.remaining();
    // The check runs only when remaining() is not negative.
    if (left >= 0) {
        // Example: 3 channels of 1000 rows of 1000 bytes need 3,000,000 bytes raw, while zip data
        // of 3,000 bytes passes, since 3,000 * 1032 = 3,096,000.
        const qint64 needed = qint64(channelsUsed) * h.height * rowBytes;
        const bool tooShort = compression == Rle ? rleBytesNeeded > left
                            : compression == Raw ? needed > left
                                                 : needed > left * 1032; // deflate packs at most about 1032:1
        if (tooShort) {
            result.error = ImageLoadError::ReadError;
            return result;
        }
        // PackBits packs at most 128 bytes into 2; row lengths that promise more are broken.
        if (compression == Rle && needed > rleBytesNeeded * 64) {
            result.error = ImageLoadError::InvalidImage;
            return result;
        }
    }

    // Allocated only after the checks above; a null image means AllocateImage has set
    // result.error.
    QImage image = AllocateImage(h.width, h.height, &result.error);
    if (image.isNull())
        return result;
    // Opaque black: colour bytes are then replaced channel by channel, and alpha stays 255 unless
    // an alpha channel or the transparent index changes it.
    image.fill(0xFF000000u);
    // CMYK needs its four inks before a pixel can be computed: they go into the
    // four bytes of the pixel first, and the alpha channel into a plane of its own.
    std::vector<uchar> alphaPlane;
    // CMYK holds K in the alpha byte until the final pass, so its alpha waits in a plane of width
    // times height bytes.
    if (hasAlpha && h.mode == CMYK)
        alphaPlane.resize(size_t(h.width) * size_t(h.height));
    std::vector<uchar> row(static_cast<size_t>(rowBytes));

    // Channels come in file order, every row of one before the next, as the RowSource delivers
    // them.
    for (int channel = 0; channel < channelsUsed; ++channel) {
        const bool isAlpha = channel >= colorChannels;
        // shift picks the pixel byte a channel goes to: RGB and Lab put channels 0, 1, 2 at 16, 8,
        // 0 (the red, green and blue bytes), CMYK likewise with K at 24, and alpha goes to 24.
        int shift = 24;
        if (!isAlpha) {
            if (h.mode == RGB || h.mode == Lab)
                shift = 16 - 8 * channel;
            else if (h.mode == CMYK)
                shift = channel == 3 ? 24 : 16 - 8 * channel;
        }
        for (int y = 0; y < h.height; ++y) {
            if (!rows->nextRow(row.data())) {
                // A source that failed without naming an error is reported as ReadError.
                result.error = rows->error == ImageLoadError::None ? ImageLoadError::ReadError : rows->error;
                return result;
            }
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            if (isAlpha && h.mode == CMYK) {
                uchar *plane = alphaPlane.data() + size_t(y) * size_t(h.width);
                for (int x = 0; x < h.width; ++x)
                    plane[x] = uchar(Sample8(row.data(), x, h.depth));
            } else if (isAlpha || colorChannels > 1) {
                const QRgb mask = ~(QRgb(0xFF) << shift);
                for (int x = 0; x < h.width; ++x)
                    out[x] = (out[x] & mask) | (QRgb(Sample8(row.data(), x, h.depth)) << shift);
            } else if (h.mode == Indexed) {
                for (int x = 0; x < h.width; ++x) {
                    // Depth is 8 here, so a byte can index all 256 palette entries; the
                    // transparent index keeps its colour with alpha 0.
                    const int index = row[size_t(x)];
                    out[x] = index == transparentIndex ? (palette[index] & 0x00FFFFFFu) : palette[index];
                }
            } else { // grey, duotone, bitmap
                // Multiplying by 0x010101 copies the grey to red, green and blue, so 0x80 gives
                // 0x808080; the alpha byte is kept.
                for (int x = 0; x < h.width; ++x)
                    out[x] = (out[x] & 0xFF000000u) | (QRgb(Sample8(row.data(), x, h.depth)) * 0x010101u);
            }
        }
    }

    // Final pass for modes whose colour needs all channels.
    if (h.mode == CMYK || h.mode == Lab) {
        for (int y = 0; y < h.height; ++y) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Each stored ink byte is inverted, so multiplying it by K (also inverted) gives the
            // RGB value: a C byte of 255 (no cyan) with K 128 gives red 128.
            if (h.mode == CMYK) {
                const uchar *plane = alphaPlane.empty() ? nullptr : alphaPlane.data() + size_t(y) * size_t(h.width);
                for (int x = 0; x < h.width; ++x) {
                    // Photoshop stores inks inverted: 255 is no ink.
                    const QRgb p = out[x];
                    const int k = int(p >> 24);
                    // Alpha comes from the plane when there is one, otherwise 255.
                    out[x] = qRgba(Mul255(qRed(p), k), Mul255(qGreen(p), k), Mul255(qBlue(p), k), plane ? plane[x] : 255);
                }
            } else if (h.mode == Lab) {
                for (int x = 0; x < h.width; ++x) {
                    const QRgb p = out[x];
                    // L, a and b sit in the red, green and blue bytes; the alpha byte is kept.
                    out[x] = (p & 0xFF000000u) | (LabToRgb(qRed(p), qGreen(p), qBlue(p)) & 0x00FFFFFFu);
                }
            }
        }
    }
    result.image = std::move(image);
    return result;
}
