#include "imageview/imagewriters.h"

#include "common/fileutil.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>

namespace {

bool Fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool WriteImage(const QImage &image, const QString &path, const char *format, int quality, QString *error)
{
    if (image.isNull())
        return Fail(error, QStringLiteral("There is no picture to save."));
    // The picture is encoded in memory first: the image writers do not all
    // check their writes, and a write the system cuts short (a full disk)
    // would otherwise be renamed into place as a truncated file.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return Fail(error, writer.errorString());
    QString reason;
    if (!SaveBytesAtomically(path, encoded.data(), &reason))
        return Fail(error, reason);
    return true;
}

// The picture without its alpha channel: the view draws its pictures opaque, and
// JPEG and the 24-bit Windows bitmap have no place for alpha anyway.
QImage Opaque(const QImage &picture)
{
    if (picture.format() == QImage::Format_Grayscale8 || picture.format() == QImage::Format_RGB32)
        return picture;
    if (picture.format() == QImage::Format_ARGB32) {
        QImage copy = picture;
        copy.reinterpretAsFormat(QImage::Format_RGB32);
        return copy;
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

bool AllAlphaOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

}

bool SaveJpeg(const QImage &picture, const QString &path, int quality, QString *error)
{
    return WriteImage(Opaque(picture), path, "jpeg", std::clamp(quality, 1, 100), error);
}

bool SavePng(const QImage &picture, const QString &path, QString *error)
{
    // Pictures whose alpha is everywhere 255 are written as plain RGB.
    const QImage image = AllAlphaOpaque(picture) ? Opaque(picture) : picture;
    return WriteImage(image, path, "png", -1, error);
}

bool SaveBmp(const QImage &picture, const QString &path, QString *error)
{
    return WriteImage(Opaque(picture), path, "bmp", -1, error);
}
