#include "imageview/pngdecoder.h"

#include "imageview/imagebuffer.h"

#include <QFile>

#include <cstring>

#include <png.h>

namespace {

ImageLoadResult Failure(png_image *png)
{
    ImageLoadResult result;
    const QString message = QString::fromLocal8Bit(png->message).trimmed();
    result.error = message.contains(QLatin1String("memory"), Qt::CaseInsensitive) ? ImageLoadError::OutOfMemory
                                                                                 : ImageLoadError::PngError;
    result.detail = message;
    png_image_free(png);
    return result;
}

}

ImageLoadResult ReadPngFile(const QString &path)
{
    ImageLoadResult result;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        result.error = ImageLoadError::ReadError;
        return result;
    }
    probe.close();

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    const QByteArray localPath = QFile::encodeName(path);
    if (!png_image_begin_read_from_file(&png, localPath.constData()))
        return Failure(&png);
    if (!CheckImageSize(png.width, png.height, &result.error)) {
        png_image_free(&png);
        return result;
    }
    // Format_ARGB32 words 0xAARRGGBB are B, G, R, A in memory on little-endian machines.
    png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    result.image = AllocateImage(int(png.width), int(png.height), &result.error);
    if (result.image.isNull()) {
        png_image_free(&png);
        return result;
    }
    if (!png_image_finish_read(&png, nullptr, result.image.bits(), png_int_32(result.image.bytesPerLine()), nullptr)) {
        result.image = QImage();
        return Failure(&png);
    }
    png_image_free(&png);
    return result;
}
