/*
 * Decodes one page of a TIFF held in a QByteArray through libtiff, which reads it through
 * callbacks over a MemoryFile cursor. ReadTiffRgba opens the data with libtiff's messages
 * silenced. It tells a file cut short from a broken one by the header's directory offset and by
 * the current page's strip or tile extents. It then decodes either with libtiff's RGBA reader or,
 * for 16-bit CMYK, row by row with ReadCmyk16. The result carries the page count, an ARGB32 image
 * and an error that stays InvalidImage until decoding succeeds.
 */
#include "imageview/tiffreader.h"

#include "imageview/imagebuffer.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {
struct MemoryFile {
    // Not owned: the QByteArray must outlive the TIFF handle, which ReadTiffRgba keeps within its
    // own scope.
    const QByteArray *data = nullptr;
    toff_t position = 0;
};

tsize_t ReadProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto *f = static_cast<MemoryFile *>(handle);
    const toff_t total = toff_t(f->data->size());
    // A read at or past the end returns 0, and a read across the end is cut to what is left, so
    // libtiff sees a short read rather than bytes beyond the buffer.
    const tsize_t n = f->position >= total ? 0 : tsize_t(std::min<toff_t>(toff_t(size), total - f->position));
    if (n > 0)
        std::memcpy(buffer, f->data->constData() + f->position, size_t(n));
    f->position += toff_t(n);
    return n;
}

// The handle is opened for reading only, and a write reports zero bytes.
tsize_t WriteProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *f = static_cast<MemoryFile *>(handle);
    const toff_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? toff_t(f->data->size()) : 0;
    // The position is not bounded here; a position past the end is kept, and the next read returns
    // 0.
    f->position = base + offset;
    return f->position;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile *>(handle)->data->size());
}

// Returning 0 declines mapping, and the open mode's m asks for none, so all data comes through
// ReadProc.
int MapProc(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void UnmapProc(thandle_t, tdata_t, toff_t) {}

// libtiff's messages go nowhere: the result says what went wrong.
int Quiet(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Whether a strip or tile of the current directory lies past the end of the data.
bool DataReachesPastEnd(TIFF *tif, qint64 size)
{
    const uint32_t striles = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < striles; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t count = TIFFGetStrileByteCount(tif, i);
        // Written as count > size - offset after making sure offset <= size, so offset + count is
        // never formed and cannot overflow. A strip of 800 bytes at 900 in a 1500-byte file gives
        // 800 > 600, which is past the end.
        if (offset > uint64_t(size) || count > uint64_t(size) - offset)
            return true;
    }
    return false;
}

// Whether the header points at a first directory past the end (writers put the
// directory after the picture data, so a copy cut short loses it first).
bool DirectoryPastEnd(const QByteArray &data)
{
    if (data.size() < 8)
        return false;
    // "II" marks little-endian, and anything else is read as big-endian.
    const bool little = data.startsWith("II");
    const auto byte = [&](int i) { return uint64_t(uint8_t(data.at(i))); };
    const auto number = [&](int at, int size) {
        // Each byte is shifted by its place in the chosen byte order: little-endian bytes 0x2A
        // 0x00 at offset 2 give 42.
        uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= byte(at + i) << (8 * (little ? i : size - 1 - i));
        return value;
    };
    // A classic directory begins with a 2-byte entry count, hence the + 2: a directory offset of
    // 5000 in a 4000-byte file is judged cut short, provided the data is longer than 16 bytes.
    const uint64_t version = number(2, 2);
    if (version == 43) // BigTIFF: an 8-byte offset at 8
        return data.size() >= 16 && number(8, 8) + 8 > uint64_t(data.size());
    // A header alone is no picture cut short, just no picture.
    return version == 42 && data.size() > 16 && number(4, 4) + 2 > uint64_t(data.size());
}
// CMYK samples of 16 bits, which libtiff's RGBA reading leaves out: read row by row,
// each ink taken at its top 8 bits, converted as the RGBA reading converts 8-bit CMYK.
bool ReadCmyk16(TIFF *tif, QImage &image)
{
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (planar != PLANARCONFIG_CONTIG || samples < 4 || TIFFIsTiled(tif))
        return false;
    const tmsize_t size = TIFFScanlineSize(tif);
    // A row must hold width pixels of samples 16-bit values each; a shorter scanline means the
    // tags do not describe this layout.
    if (size < tmsize_t(image.width()) * samples * 2)
        return false;
    // Sized in 16-bit units from the scanline size, plus one for an odd byte count. nothrow turns
    // a failed allocation into a false return instead of an exception.
    std::unique_ptr<uint16_t[]> row(new (std::nothrow) uint16_t[size_t(size / 2 + 1)]);
    if (!row)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        if (TIFFReadScanline(tif, row.get(), uint32_t(y), 0) < 0)
            return false;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint16_t *p = row.get() + size_t(x) * samples;
            // Only the top 8 bits of each ink are used: with no black (k = 255) and full cyan, the
            // red channel becomes 0.
            const unsigned k = 255 - (p[3] >> 8);
            out[x] = qRgb(int(k * (255 - (p[0] >> 8)) / 255), int(k * (255 - (p[1] >> 8)) / 255),
                          int(k * (255 - (p[2] >> 8)) / 255));
        }
    }
    return true;
}
} // namespace

ImageLoadResult ReadTiffRgba(const QByteArray &data, int pageIndex)
{
    ImageLoadResult result;
    result.error = ImageLoadError::InvalidImage;
    MemoryFile file{&data, 0};
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    // Both handlers are Quiet, so libtiff's errors and warnings produce no output.
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    std::unique_ptr<TIFF, void (*)(TIFF *)> tif(TIFFClientOpenExt("page", "rm", &file, ReadProc, WriteProc, SeekProc,
                                                                  CloseProc, SizeProc, MapProc, UnmapProc, options),
                                                [](TIFF *t) {
                                                    if (t)
                                                        TIFFClose(t);
                                                });
    // The options are only read by the open call, so they are freed right after it.
    TIFFOpenOptionsFree(options);
    if (!tif) {
        // When the open fails, a header that points past the end marks a file cut short rather
        // than data that is no TIFF.
        if (DirectoryPastEnd(data))
            result.error = ImageLoadError::Truncated;
        return result;
    }
    // A file for which no directories are counted still reports one page.
    result.pageCount = std::max(1, int(TIFFNumberOfDirectories(tif.get())));
    if (pageIndex < 0 || pageIndex >= result.pageCount || !TIFFSetDirectory(tif.get(), tdir_t(pageIndex)))
        return result;
    if (DataReachesPastEnd(tif.get(), data.size())) {
        result.error = ImageLoadError::Truncated;
        return result;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    char message[1024] = {};
    uint16_t photometric = 0, bits = 0;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    const bool cmyk16 = photometric == PHOTOMETRIC_SEPARATED && bits == 16;
    // 16-bit CMYK bypasses TIFFRGBAImageOK, which would refuse it. message receives libtiff's
    // reason and is not used further.
    if (width == 0 || height == 0 || (!cmyk16 && !TIFFRGBAImageOK(tif.get(), message)))
        return result;
    // The dimensions are clamped to INT32_MAX so that large uint32 values do not wrap to negative
    // ints in the check.
    if (!CheckImageSize(int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX)),
                        &result.error, 4, &result.detail))
        return result;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        result.error = ImageLoadError::OutOfMemory;
        return result;
    }
    if (cmyk16) {
        if (!ReadCmyk16(tif.get(), image))
            return result;
        result.image = image;
        result.error = ImageLoadError::None;
        return result;
    }
    // RGBA words (R in the low byte) straight into the picture's rows, top row first.
    auto *raster = reinterpret_cast<uint32_t *>(image.bits());
    static_assert(sizeof(uint32_t) == 4);
    // TIFFReadRGBAImageOriented fills a packed raster of width x height words, so the rows must
    // have no padding; the check confirms that the ARGB32 rows are exactly width * 4 bytes.
    if (image.bytesPerLine() != qsizetype(width) * 4 ||
        !TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1))
        return result;
    // Reorders each word in place from libtiff's layout, with R in the low byte, into QRgb's A, R,
    // G, B layout.
    for (qsizetype i = 0, n = qsizetype(width) * height; i < n; ++i) {
        const uint32_t p = raster[i];
        raster[i] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
    }
    result.image = image;
    result.error = ImageLoadError::None;
    return result;
}
