/*
 * Decides how an image file is read and reads one page of it as a 32-bit ARGB picture.
 * DetectImageFormat compares the first bytes against a fixed list of content-detecting handlers.
 * The handler pointer it returns, or nullptr, is then passed to LoadImagePage. LoadImagePage
 * either calls that handler's load or, for nullptr, picks a decoder by the file extension. Readers
 * built on QImageReader share PrepareReader and ReadCurrent, which check the announced size
 * against the program's limits before decoding and then convert the result to ARGB32.
 * LoadReducedPreview is a separate JPEG-only path for a quick, downscaled first frame.
 */
#include "imageview/imageformats.h"

#include "imageview/imagebuffer.h"
#include "imageview/jpegdecoder.h"
#include "imageview/pcdreader.h"
#include "imageview/pngdecoder.h"
#include "imageview/psdreader.h"
#include "imageview/tiffreader.h"
#include "common/fileutil.h"

#include <QFile>
#include <QImageReader>

#include <array>
#include <cstring>

namespace {

// Enough for every signature, including the Photo-CD one 2 KiB into the file.
constexpr qint64 HeaderProbeSize = 4096;

// QImageReader refuses pictures above its own limit (256 MiB by default); our own
// limits are applied before reading, so its limit only needs to sit above ours.
constexpr int QtAllocationLimitMiB = 1100;

// Brings any decoded picture to Format_ARGB32, the format ImageLoadResult promises. ARGB32 is
// returned as it is, and RGB32 only changes its label, so neither is converted pixel by pixel.
// Every other format is converted. A null conversion is reported as OutOfMemory, and the null
// image is still returned.
QImage ToArgb32(QImage image, ImageLoadError *error)
{
    switch (image.format()) {
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_RGB32:
        // Format_RGB32 already holds 0xFFRRGGBB words.
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return image;
    default: {
        QImage converted = image.convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull())
            *error = ImageLoadError::OutOfMemory;
        return converted;
    }
    }
}

// Maps a failed QImageReader read to the program's errors: a missing file or a device failure is a
// ReadError, and every other reader error is InvalidImage.
ImageLoadError ErrorFromReader(const QImageReader &reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError:
        return ImageLoadError::ReadError;
    default:
        return ImageLoadError::InvalidImage;
    }
}

// Reads the reader's current image after checking its announced size against our limits.
ImageLoadResult ReadCurrent(QImageReader &reader)
{
    ImageLoadResult result;
    const QSize size = reader.size();
    // If the reader cannot tell the size before decoding (an invalid QSize), the check is skipped.
    // Otherwise a picture over the limits returns with the error and detail that CheckImageSize
    // filled in, and it is never decoded.
    if (size.isValid() && !CheckImageSize(size.width(), size.height(), &result.error, 4, &result.detail))
        return result;
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = ErrorFromReader(reader);
        return result;
    }
    result.image = ToArgb32(std::move(image), &result.error);
    return result;
}

void PrepareReader(QImageReader &reader)
{
    reader.setAllocationLimit(QtAllocationLimitMiB);
    // Pictures keep the orientation stored in the file. Without this, Qt would apply metadata
    // transforms such as the EXIF orientation, which can swap width and height.
    reader.setAutoTransform(false);
}

}

class ImageFormatHandler {
public:
    virtual ~ImageFormatHandler() = default;
    virtual QString name() const = 0;
    virtual bool canRead(const QByteArray &head) const = 0;
    virtual ImageLoadResult load(QIODevice *device, int pageIndex) const = 0;
};

namespace {

// A failed result that still carries the real page count, so the caller learns how many pages
// exist even after asking for one beyond them.
ImageLoadResult PageOutOfRange(int pageCount)
{
    ImageLoadResult result;
    result.pageCount = pageCount;
    result.error = ImageLoadError::InvalidImage;
    return result;
}

class TiffHandler : public ImageFormatHandler {
public:
    QString name() const override { return QStringLiteral("TIFF"); }
    bool canRead(const QByteArray &head) const override
    {
        // The little-endian (II) and big-endian (MM) TIFF headers.
        return head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*"));
    }
    ImageLoadResult load(QIODevice *device, int pageIndex) const override
    {
        QImageReader reader(device, "tiff");
        PrepareReader(reader);
        // The page count must be asked before jumping: Qt's TIFF reader only learns
        // about the directories of the file then.
        const int pageCount = std::max(1, reader.imageCount());
        // Pages are 0-based: with 3 pages, indexes 0 to 2 are read, and index 3 returns
        // PageOutOfRange(3).
        if (pageIndex < 0 || pageIndex >= pageCount)
            return PageOutOfRange(pageCount);
        if (pageIndex > 0 && !reader.jumpToImage(pageIndex))
            return PageOutOfRange(pageCount);
        ImageLoadResult result = ReadCurrent(reader);
        result.pageCount = pageCount;
        // Only a failure that Qt cannot explain goes on to the fallback. Success and specific
        // errors such as TooLarge or OutOfMemory return Qt's result unchanged.
        if (result.error != ImageLoadError::InvalidImage && result.error != ImageLoadError::ReadError)
            return result;
        // Qt refuses CMYK pictures and says nothing useful about a file cut short:
        // libtiff's own RGBA reading covers both.
        if (!device->seek(0))
            return result;
        // The fallback decodes the whole file from memory, so the device is rewound first. If the
        // seek fails, Qt's result is kept.
        ImageLoadResult own = ReadTiffRgba(device->readAll(), pageIndex);
        // The fallback's result wins when it decoded the page or names a precise cause (a cut-off
        // file or the size limit). Any other fallback failure says less than Qt's, so Qt's result
        // is returned. The larger of the two page counts is kept.
        if (own.ok() || own.error == ImageLoadError::Truncated || own.error == ImageLoadError::TooLarge) {
            own.pageCount = std::max(own.pageCount, pageCount);
            return own;
        }
        return result;
    }
};

class PsdHandler : public ImageFormatHandler {
public:
    QString name() const override { return QStringLiteral("Photoshop"); }
    bool canRead(const QByteArray &head) const override { return IsPsdHeader(head); }
    ImageLoadResult load(QIODevice *device, int pageIndex) const override
    {
        // Photoshop files are read as a single page; any other index reports a page count of one.
        if (pageIndex != 0)
            return PageOutOfRange(1);
        return ReadPsd(device);
    }
};

class PnmHandler : public ImageFormatHandler {
public:
    QString name() const override { return QStringLiteral("Portable map"); }
    bool canRead(const QByteArray &head) const override
    {
        // Accepts P1 to P6 followed by whitespace or a comment sign. strchr also matches the
        // string's terminating zero, so a zero byte at position 2 has to be excluded separately.
        return head.size() >= 3 && head.at(0) == 'P' && head.at(1) >= '1' && head.at(1) <= '6'
            && std::strchr(" \t\r\n#", head.at(2)) != nullptr && head.at(2) != '\0';
    }
    ImageLoadResult load(QIODevice *device, int pageIndex) const override
    {
        if (pageIndex != 0)
            return PageOutOfRange(1);
        // peek leaves the device position at the start, so QImageReader still sees the magic
        // number. P1 and P4 are read as pbm, P2 and P5 as pgm, and everything else as ppm. That
        // includes P3, P6 and a file shorter than two bytes.
        QByteArray head = device->peek(2);
        const char kind = head.size() == 2 ? head.at(1) : '6';
        const char *format = (kind == '1' || kind == '4') ? "pbm" : (kind == '2' || kind == '5') ? "pgm" : "ppm";
        QImageReader reader(device, format);
        PrepareReader(reader);
        return ReadCurrent(reader);
    }
};

class PcdHandler : public ImageFormatHandler {
public:
    QString name() const override { return QStringLiteral("Kodak Photo-CD"); }
    bool canRead(const QByteArray &head) const override { return IsPcdHeader(head); }
    ImageLoadResult load(QIODevice *device, int pageIndex) const override
    {
        if (pageIndex != 0)
            return PageOutOfRange(1);
        return ReadPcd(device);
    }
};

class GifHandler : public ImageFormatHandler {
public:
    QString name() const override { return QStringLiteral("GIF"); }
    bool canRead(const QByteArray &head) const override
    {
        return head.startsWith("GIF87a") || head.startsWith("GIF89a");
    }
    ImageLoadResult load(QIODevice *device, int pageIndex) const override
    {
        QImageReader reader(device, "gif");
        PrepareReader(reader);
        // std::max keeps at least one page even when imageCount reports none.
        const int pageCount = std::max(1, reader.imageCount());
        if (pageIndex < 0 || pageIndex >= pageCount)
            return PageOutOfRange(pageCount);
        // Qt's GIF reader cannot jump: frames come one after another, each composed
        // over the previous ones as the animation would show it.
        ImageLoadResult result;
        // Reads frames 0 to pageIndex and keeps the last one: for pageIndex 2 the loop reads three
        // frames and returns the third. A failure stops the loop early and returns that failure.
        for (int frame = 0; frame <= pageIndex; ++frame) {
            result = ReadCurrent(reader);
            if (!result.ok())
                break;
        }
        result.pageCount = pageCount;
        return result;
    }
};

// Paint Shop Pro files are recognised so that they are not handed to a decoder by
// their extension, but no library here decodes them.
class PspHandler : public ImageFormatHandler {
public:
    QString name() const override { return QStringLiteral("Paint Shop Pro"); }
    bool canRead(const QByteArray &head) const override
    {
        return head.startsWith(QByteArrayLiteral("Paint Shop Pro Image File\n\x1a"));
    }
    ImageLoadResult load(QIODevice *, int pageIndex) const override
    {
        // Always a failure, whatever page is asked for.
        ImageLoadResult result;
        result.error = ImageLoadError::InvalidImage;
        return result;
    }
};

const TiffHandler tiffHandler;
const PsdHandler psdHandler;
const PnmHandler pnmHandler;
const PcdHandler pcdHandler;
const GifHandler gifHandler;
const PspHandler pspHandler;

// The order in which the readers are asked; the first that recognises the file wins.
const std::array<const ImageFormatHandler *, 6> Handlers = {&tiffHandler, &psdHandler, &pnmHandler,
                                                            &pcdHandler, &gifHandler, &pspHandler};

ImageLoadResult LoadIcon(QIODevice *device)
{
    // An icon holds several sizes of one picture: show the largest.
    QImageReader reader(device, "ico");
    PrepareReader(reader);
    // At least one image is tried even when imageCount reports none.
    const int count = std::max(1, reader.imageCount());
    ImageLoadResult best;
    best.error = ImageLoadError::InvalidImage;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        ImageLoadResult candidate = ReadCurrent(reader);
        // A failed size does not spoil an earlier success. While nothing has succeeded yet, the
        // latest error is kept, so a total failure reports it.
        if (!candidate.ok()) {
            if (best.ok())
                continue;
            best.error = candidate.error;
            continue;
        }
        // Areas are compared in 64 bits, because 70000 x 70000 already overflows a 32-bit int. Of
        // two equal areas, the earlier image is kept.
        if (!best.ok()
            || qint64(candidate.image.width()) * candidate.image.height()
                   > qint64(best.image.width()) * best.image.height())
            best = std::move(candidate);
    }
    return best;
}

const QStringList JpegExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                    QStringLiteral("jfif")};
const QStringList BmpExtensions = {QStringLiteral("bmp"), QStringLiteral("rle"), QStringLiteral("dib"),
                                   QStringLiteral("msk")};

ImageLoadResult LoadByExtension(const QString &path)
{
    const QStringList &jpeg = JpegExtensions;
    const QStringList &bmp = BmpExtensions;
    const QString extension = FileExtension(path);
    // PNG is read by its path rather than through the QFile opened below.
    if (extension == QLatin1String("png"))
        return ReadPngFile(path);

    ImageLoadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = ImageLoadError::ReadError;
        return result;
    }
    // Any extension not matched below returns InvalidImage.
    if (jpeg.contains(extension))
        return ReadJpeg(&file);
    if (bmp.contains(extension)) {
        QImageReader reader(&file, "bmp");
        PrepareReader(reader);
        return ReadCurrent(reader);
    }
    if (extension == QLatin1String("ico"))
        return LoadIcon(&file);
    // Windows metafiles ("wmf", "emf") included: no library here renders them.
    result.error = ImageLoadError::InvalidImage;
    return result;
}

}

const ImageFormatHandler *DetectImageFormatFromHeader(const QByteArray &head)
{
    for (const ImageFormatHandler *handler : Handlers)
        if (handler->canRead(head))
            return handler;
    return nullptr;
}

const ImageFormatHandler *DetectImageFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // A file that cannot be opened also yields nullptr, which sends it to the extension-based
    // loader in LoadImagePage.
    return DetectImageFormatFromHeader(file.read(HeaderProbeSize));
}

ImageLoadResult LoadImagePage(QIODevice *device, const ImageFormatHandler *handler, int pageIndex)
{
    // A bare device has no extension to go by, so without a handler the result is InvalidImage.
    if (!handler) {
        ImageLoadResult result;
        result.error = ImageLoadError::InvalidImage;
        return result;
    }
    return handler->load(device, pageIndex);
}

ImageLoadResult LoadImagePage(const QString &path, const ImageFormatHandler *handler, int pageIndex)
{
    // nullptr means no content signature matched, so the extension decides.
    if (!handler)
        return LoadByExtension(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImageLoadResult result;
        result.error = ImageLoadError::ReadError;
        return result;
    }
    return handler->load(&file, pageIndex);
}

QImage LoadReducedPreview(const QString &path, int maxSide)
{
    if (maxSide <= 0)
        return QImage();
    QFile file(path);
    // Only files that start with the JPEG start-of-image marker are tried; peek keeps the position
    // at 0.
    if (!file.open(QIODevice::ReadOnly) || !file.peek(3).startsWith("\xFF\xD8\xFF"))
        return QImage();
    const QSize size = JpegImageSize(&file);
    if (!size.isValid())
        return QImage();
    const int longer = std::max(size.width(), size.height());
    // The smallest of libjpeg's fast reductions that still covers maxSide.
    for (int denominator : {8, 4, 2}) {
        // Example: for a 4000 x 3000 photo with maxSide 800, 4000/8 = 500 is too small and 4000/4
        // = 1000 covers 800, so the file is decoded at quarter scale. When the longer side is
        // below twice maxSide, no reduction fits and a null image is returned.
        if (longer / denominator >= maxSide) {
            // Rewinds to the first byte before decoding, wherever the size probe left the
            // position.
            if (!file.seek(0))
                return QImage();
            return ReadJpegScaled(&file, denominator);
        }
    }
    return QImage();
}

QString ImageFormatName(const ImageFormatHandler *handler)
{
    return handler ? handler->name() : QString();
}

const QStringList &ReadableImageExtensions()
{
    // The content-detecting readers' files first, then the generic loader's.
    static const QStringList extensions = [] {
        QStringList list{QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("fax"), QStringLiteral("psd"),
                         QStringLiteral("pdd"), QStringLiteral("ppm"),  QStringLiteral("pnm"), QStringLiteral("pgm"),
                         QStringLiteral("pbm"), QStringLiteral("pcd"),  QStringLiteral("gif"), QStringLiteral("psp"),
                         QStringLiteral("pfr"), QStringLiteral("tub")};
        list << JpegExtensions << BmpExtensions;
        list << QStringLiteral("png") << QStringLiteral("ico") << QStringLiteral("wmf") << QStringLiteral("emf");
        return list;
    }();
    return extensions;
}
