// libFuzzer target: format detection and the hand-written Photoshop and Photo-CD
// readers must survive any bytes: no crash, no hang, no huge allocation.
// Build and run: fuzz/run.sh imageformats 300 (fuzz/imageformats.libs names the libraries).
#include "imageview/imageformats.h"
#include "imageview/pcdreader.h"
#include "imageview/psdreader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void CheckResult(const ImageLoadResult &result)
{
    if (result.ok() != !result.image.isNull())
        std::abort();
    if (result.ok() && result.image.format() != QImage::Format_ARGB32)
        std::abort();
}

ImageLoadResult Read(QByteArray bytes, ImageLoadResult (*reader)(QIODevice *))
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return reader(&buffer);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // Detection, and whatever content-detecting reader it picks, on the bytes as they are.
    if (const ImageFormatHandler *handler = DetectImageFormatFromHeader(input.left(4096))) {
        const QString name = ImageFormatName(handler);
        if (name == QLatin1String("Photoshop") || name == QLatin1String("Kodak Photo-CD")) {
            QByteArray copy = input;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            CheckResult(LoadImagePage(&buffer, handler, size > 0 ? data[0] % 3 : 0));
        }
    }

    // The Photoshop reader behind a valid signature, so every mutation reaches the header fields.
    if (size >= 6) {
        QByteArray psd = input;
        std::memcpy(psd.data(), "8BPS", 4);
        CheckResult(Read(psd, ReadPsd));
    }

    // A Photo-CD pack needs 768 KiB; fill it with the input repeated, behind a valid
    // signature. Decoding it is slow under the sanitizers, so only some inputs that
    // start with "PC" take this way.
    if (size >= 16 && size % 8 == 0 && data[0] == 'P' && data[1] == 'C') {
        QByteArray pcd;
        pcd.reserve(96 * 2048 + 768 * 512 * 3 / 2);
        while (pcd.size() < 96 * 2048 + 768 * 512 * 3 / 2)
            pcd.append(input);
        std::memcpy(pcd.data() + 2048, "PCD_IPI", 7);
        CheckResult(Read(pcd, ReadPcd));
    }
    return 0;
}
