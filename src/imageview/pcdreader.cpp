#include "imageview/pcdreader.h"

#include "imageview/imagebuffer.h"
#include "imageview/streamreader.h"

#include <QIODevice>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int SectorSize = 2048;
constexpr qint64 SignatureOffset = SectorSize;        // "PCD_IPI" of the image pack header
constexpr qint64 RotationOffset = 0x0E02;              // low two bits: quarter turns
constexpr qint64 BaseImageOffset = 96 * SectorSize;    // the Base resolution starts at sector 96
constexpr int BaseWidth = 768;
constexpr int BaseHeight = 512;

inline uchar Clamp8(double v)
{
    return uchar(std::clamp(std::lround(v), 0L, 255L));
}

// PhotoYCC to RGB with Kodak's scale factors; values past white are clipped.
QRgb YccToRgb(int y, int c1, int c2)
{
    const double l = 1.3584 * y;
    const double cb = 2.2179 * (c1 - 156);
    const double cr = 1.8215 * (c2 - 137);
    return qRgb(Clamp8(l + cr), Clamp8(l - 0.194 * cb - 0.509 * cr), Clamp8(l + cb));
}

// The chroma planes hold one sample per 2 x 2 block, sited on the block's top-left
// pixel; the pixels between samples are interpolated.
inline int ChromaAt(const uchar *plane, int planeWidth, int planeHeight, int x, int y)
{
    const int x0 = x >> 1, y0 = y >> 1;
    const int x1 = std::min(x0 + (x & 1), planeWidth - 1);
    const int y1 = std::min(y0 + (y & 1), planeHeight - 1);
    const int sum = plane[y0 * planeWidth + x0] + plane[y0 * planeWidth + x1] + plane[y1 * planeWidth + x0]
                  + plane[y1 * planeWidth + x1];
    return (sum + 2) >> 2;
}

}

bool IsPcdHeader(const QByteArray &head)
{
    return head.size() >= SignatureOffset + 7 && std::memcmp(head.constData() + SignatureOffset, "PCD_IPI", 7) == 0;
}

ImageLoadResult ReadPcd(QIODevice *device)
{
    ImageLoadResult result;
    StreamReader in(device);
    QByteArray header(int(RotationOffset + 1), Qt::Uninitialized);
    if (!in.read(header.data(), header.size()))
        return result.error = in.error(), result;
    if (!IsPcdHeader(header)) {
        result.error = ImageLoadError::InvalidImage;
        return result;
    }
    const int rotation = uchar(header.at(int(RotationOffset))) & 3;
    if (!in.skip(quint64(BaseImageOffset - header.size())))
        return result.error = in.error(), result;

    constexpr int chromaWidth = BaseWidth / 2, chromaHeight = BaseHeight / 2;
    std::vector<uchar> luma(size_t(BaseWidth) * BaseHeight);
    std::vector<uchar> c1(size_t(chromaWidth) * chromaHeight), c2(c1.size());
    // Each pair of image rows is stored as two luma rows, then one row of each chroma plane.
    for (int pair = 0; pair < chromaHeight; ++pair) {
        if (!in.read(luma.data() + size_t(2 * pair) * BaseWidth, 2 * BaseWidth)
            || !in.read(c1.data() + size_t(pair) * chromaWidth, chromaWidth)
            || !in.read(c2.data() + size_t(pair) * chromaWidth, chromaWidth))
            return result.error = in.error(), result;
    }

    QImage image = AllocateImage(BaseWidth, BaseHeight, &result.error);
    if (image.isNull())
        return result;
    for (int y = 0; y < BaseHeight; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *lumaRow = luma.data() + size_t(y) * BaseWidth;
        for (int x = 0; x < BaseWidth; ++x)
            out[x] = YccToRgb(lumaRow[x], ChromaAt(c1.data(), chromaWidth, chromaHeight, x, y),
                              ChromaAt(c2.data(), chromaWidth, chromaHeight, x, y));
    }
    // The pack records how many quarter turns counter-clockwise the picture needs to stand upright.
    if (rotation != 0) {
        image = image.transformed(QTransform().rotate(-90.0 * rotation));
        if (image.isNull()) {
            result.error = ImageLoadError::OutOfMemory;
            return result;
        }
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    result.image = std::move(image);
    return result;
}
