/*
 * Turns the bytes of an RTF picture into a QImage and works out its display size. decode
 * dispatches by Kind: PNG and JPEG go straight to QImageReader, a packed DIB gets a BMP file
 * header first, and a \wbitmap is copied row by row into a QImage of matching format. resourceName
 * hashes the decoded pixels and size into a resource name. keepOriginal and originalBytes store
 * and fetch the source bytes as a user resource under a second URL derived from that name.
 */
#include "editor/rtfpicture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

namespace RtfPicture {

namespace {

// Reads from an in-memory buffer; setAutoTransform applies any orientation stored in the file, and
// a failed read gives a null image.
QImage decodeWithReader(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    return reader.read(); // Qt refuses images beyond its allocation limit
}

// A packed DIB (BITMAPINFOHEADER, colour table, bits) becomes a BMP file by adding the file header.
QImage decodeDib(const QByteArray &dib)
{
    // Data shorter than a 40-byte info header is rejected, even when it has a 12-byte core header.
    if (dib.size() < 40)
        return {};
    const auto *p = reinterpret_cast<const uchar *>(dib.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 colours = 0;
    quint16 bits = 0;
    quint32 compression = 0;
    // A 12-byte core header keeps the bit count at offset 10 and has a full palette up to 8 bits.
    // Longer headers keep the bit count at 14, the compression at 16 and the used colour count at
    // 32, where 0 means a full palette.
    if (headerSize == 12) {
        bits = qFromLittleEndian<quint16>(p + 10);
        colours = bits <= 8 ? (1u << bits) : 0;
    } else {
        bits = qFromLittleEndian<quint16>(p + 14);
        compression = qFromLittleEndian<quint32>(p + 16);
        colours = qFromLittleEndian<quint32>(p + 32);
        if (colours == 0 && bits <= 8)
            colours = 1u << bits;
        if (colours > 256)
            colours = 256;
    }
    // The pixel offset counts the 14-byte file header, the info header and the colour table, with
    // 3-byte entries for core headers and 4-byte entries otherwise. For example, a 40-byte header
    // with 256 colours gives 14 + 40 + 1024 = 1078.
    quint32 offset = 14 + headerSize + colours * (headerSize == 12 ? 3 : 4);
    if (headerSize == 40 && compression == 3)
        offset += 12; // BI_BITFIELDS masks
    QByteArray file(14, '\0');
    auto *f = reinterpret_cast<uchar *>(file.data());
    f[0] = 'B';
    f[1] = 'M';
    // The size at offset 2 covers the whole file; the offset at 10 tells the BMP reader where the
    // pixels start.
    qToLittleEndian<quint32>(quint32(14 + dib.size()), f + 2);
    qToLittleEndian<quint32>(offset, f + 10);
    file += dib;
    return decodeWithReader(file, "BMP");
}

// A device-dependent bitmap: rows of widthBytes bytes, top row first, no colour table.
QImage decodeWbitmap(const Data &d)
{
    const int w = d.picw, h = d.pich;
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768)
        return {};
    const int bpp = d.bitsPerPixel;
    // minRow is the number of bytes one row needs, so 100 pixels at 1 bit give 13. Without
    // \wbmwidthbytes, the stride is that count rounded up to an even number, 14 here.
    const qint64 minRow = (qint64(w) * bpp + 7) / 8;
    const qint64 stride = d.widthBytes > 0 ? d.widthBytes : ((minRow + 1) / 2) * 2;
    // Every row must fit in the data; a short buffer gives a null image rather than a partial one.
    if (stride < minRow || stride * h > d.bytes.size())
        return {};
    QImage image;
    // Only 1, 8, 24 and 32 bits per pixel are accepted; in 1-bit rows, 0 is black and 1 is white.
    switch (bpp) {
    case 1:
        image = QImage(w, h, QImage::Format_Mono);
        if (!image.isNull())
            image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        break;
    case 8:
        image = QImage(w, h, QImage::Format_Grayscale8);
        break;
    case 24:
        image = QImage(w, h, QImage::Format_BGR888);
        break;
    case 32:
        image = QImage(w, h, QImage::Format_RGB32);
        break;
    default:
        return {};
    }
    if (image.isNull())
        return {};
    const char *src = d.bytes.constData();
    for (int y = 0; y < h; ++y)
        memcpy(image.scanLine(y), src + y * stride, size_t(minRow));
    return image;
}

}

QImage decode(const Data &data)
{
    if (data.bytes.isEmpty())
        return {};
    switch (data.kind) {
    case Kind::Png:
        return decodeWithReader(data.bytes, "PNG");
    case Kind::Jpeg:
        return decodeWithReader(data.bytes, "JPEG");
    case Kind::Dib:
        return decodeDib(data.bytes);
    case Kind::Wbitmap:
        return decodeWbitmap(data);
    default:
        return {};
    }
}

QSizeF displaySize(const Data &data, const QSize &imageSize)
{
    // Goal sizes are twips; 15 twips make one pixel at 96 dpi.
    double w = data.goalWidth > 0 ? data.goalWidth / 15.0 : imageSize.width();
    double h = data.goalHeight > 0 ? data.goalHeight / 15.0 : imageSize.height();
    w = w * std::clamp(data.scaleX, 1, 1000) / 100.0;
    h = h * std::clamp(data.scaleY, 1, 1000) / 100.0;
    return QSizeF(std::max(1.0, w), std::max(1.0, h));
}

QString resourceName(const QImage &image)
{
    // The name depends on both the pixel bytes and the dimensions, so equal images share one
    // resource; only the first 20 hex digits of the SHA-1 digest are kept.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    const QByteArray size = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height());
    hash.addData(size);
    return QStringLiteral("quillora-image:") + QString::fromLatin1(hash.result().toHex().left(20)) + QStringLiteral(".png");
}

namespace {
QUrl originalUrl(const QString &name) { return QUrl(QStringLiteral("quillora-original:") + name); }
}

void keepOriginal(QTextDocument *document, const QString &name, const QByteArray &bytes)
{
    // The bytes are stored under their own URL scheme built from the image name, so they sit
    // beside the image resource without replacing it.
    document->addResource(QTextDocument::UserResource, originalUrl(name), bytes);
}

QByteArray originalBytes(const QTextDocument *document, const QUrl &name)
{
    const QVariant bytes = document->resource(QTextDocument::UserResource, originalUrl(name.toString()));
    // Anything other than a stored byte array, including no resource at all, gives an empty
    // result.
    return bytes.userType() == QMetaType::QByteArray ? bytes.toByteArray() : QByteArray();
}

}
