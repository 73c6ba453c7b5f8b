#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

class QIODevice;

// A content-detecting reader (TIFF, PSD, PNM, PCD, GIF, PSP). Instances are static
// and live as long as the program; callers only pass the pointer back.
class ImageFormatHandler;

// Truncated: the file ends before its picture does.
// TooLarge: beyond the size limit of imagebuffer.h (detail: the size, "W x H").
enum class ImageLoadError { None, InvalidImage, UnsupportedDepth, ReadError, OutOfMemory, OutOfResources, PngError, TooLarge,
                            Truncated };

struct ImageLoadResult {
    QImage image;            // QImage::Format_ARGB32 (words 0xAARRGGBB), opaque pictures get alpha 255
    int pageCount = 1;
    ImageLoadError error = ImageLoadError::None;
    QString detail;          // the decoder's message for PngError, the size for TooLarge
    bool ok() const { return error == ImageLoadError::None; }
};

// Asks each content-detecting reader (in a fixed order) whether it recognises the
// file's first bytes; nullptr when none does (then the generic loader decodes by extension).
const ImageFormatHandler *DetectImageFormat(const QString &path);
// The same on the first bytes of a file (at least 4096 bytes when the file has them).
const ImageFormatHandler *DetectImageFormatFromHeader(const QByteArray &head);

// Loads 0-based page pageIndex. With handler == nullptr: the generic loader, by
// extension (jpg jpeg jpe jfif, bmp rle dib msk, png, ico, wmf emf), page count 1.
ImageLoadResult LoadImagePage(const QString &path, const ImageFormatHandler *handler, int pageIndex);
// Loads a page through a content-detecting reader from an open device.
ImageLoadResult LoadImagePage(QIODevice *device, const ImageFormatHandler *handler, int pageIndex);

// Fast path for a quick first frame: a JPEG decoded at the smallest DCT scale (k/8)
// whose longer side is still at least maxSide. A null image when the file is no
// JPEG, cannot be decoded, or is not larger than maxSide anyway.
QImage LoadReducedPreview(const QString &path, int maxSide);

// Every file extension the readers take (lower case, without the full stop): those of the
// content-detecting readers and those the generic loader decodes.
const QStringList &ReadableImageExtensions();

// The translated text of the "Open Image" box for an error (PngError puts detail in %s).
QString ImageLoadErrorText(ImageLoadError error, const QString &detail);
// "Cannot load image <file>.\n<reason>" for an image file that does not exist.
QString MissingImageText(const QString &file);

// A short English name of the reader ("TIFF", "Photoshop", ...); empty for nullptr.
QString ImageFormatName(const ImageFormatHandler *handler);
