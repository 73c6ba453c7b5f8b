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

// PhotoYCC to RGB with Kodak's scale factors (luma 1.3584, C1 2.2179 around 156,
// C2 1.8215 around 137); values past white are clipped. Fixed point with 10 fraction
// bits; every sum lies in -346..567, so clipping is a table look-up.
struct YccTables {
    static constexpr int ClipOffset = 384;
    int luma[256], blue[256], red[256], greenFromC1[256], greenFromC2[256];
    uchar clip[1024];
    YccTables()
    {
        for (int v = 0; v < 256; ++v) {
            const double cb = 2.2179 * (v - 156);
            const double cr = 1.8215 * (v - 137);
            luma[v] = int(std::lround(1.3584 * v * 1024.0)) + 512 + (ClipOffset << 10); // + 512 rounds the shift
            blue[v] = int(std::lround(cb * 1024.0));
            red[v] = int(std::lround(cr * 1024.0));
            greenFromC1[v] = int(std::lround(-0.194 * cb * 1024.0));
            greenFromC2[v] = int(std::lround(-0.509 * cr * 1024.0));
        }
        for (int i = 0; i < 1024; ++i)
            clip[i] = uchar(std::clamp(i - ClipOffset, 0, 255));
    }
    QRgb rgb(int y, int c1, int c2) const
    {
        const int l = luma[y];
        return qRgb(clip[(l + red[c2]) >> 10], clip[(l + greenFromC1[c1] + greenFromC2[c2]) >> 10],
                    clip[(l + blue[c1]) >> 10]);
    }
};

// The chroma planes hold one sample per 2 x 2 block, sited on the block's top-left
// pixel; the pixels between samples are interpolated. Fills one full-width row from
// plane rows above and below (the same row for even image rows).
void UpsampleChromaRow(const uchar *above, const uchar *below, int planeWidth, uchar *out)
{
    for (int i = 0; i < planeWidth; ++i) {
        const int here = above[i] + below[i];
        const int next = i + 1 < planeWidth ? above[i + 1] + below[i + 1] : here;
        out[2 * i] = uchar((2 * here + 2) >> 2);
        out[2 * i + 1] = uchar((here + next + 2) >> 2);
    }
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
    const auto streamFailed = [&] {
        result.error = in.error();
        return result;
    };
    QByteArray header(int(RotationOffset + 1), Qt::Uninitialized);
    if (!in.read(header.data(), header.size()))
        return streamFailed();
    if (!IsPcdHeader(header)) {
        result.error = ImageLoadError::InvalidImage;
        return result;
    }
    const int rotation = uchar(header.at(int(RotationOffset))) & 3;
    if (!in.skip(quint64(BaseImageOffset - header.size())))
        return streamFailed();

    constexpr int chromaWidth = BaseWidth / 2, chromaHeight = BaseHeight / 2;
    std::vector<uchar> luma(size_t(BaseWidth) * BaseHeight);
    std::vector<uchar> c1(size_t(chromaWidth) * chromaHeight), c2(c1.size());
    // Each pair of image rows is stored as two luma rows, then one row of each chroma plane.
    for (int pair = 0; pair < chromaHeight; ++pair) {
        if (!in.read(luma.data() + size_t(2 * pair) * BaseWidth, 2 * BaseWidth)
            || !in.read(c1.data() + size_t(pair) * chromaWidth, chromaWidth)
            || !in.read(c2.data() + size_t(pair) * chromaWidth, chromaWidth))
            return streamFailed();
    }

    QImage image = AllocateImage(BaseWidth, BaseHeight, &result.error);
    if (image.isNull())
        return result;
    static const YccTables tables;
    std::vector<uchar> c1Row(BaseWidth), c2Row(BaseWidth);
    for (int y = 0; y < BaseHeight; ++y) {
        const int above = y >> 1;
        const int below = std::min(above + (y & 1), chromaHeight - 1);
        UpsampleChromaRow(c1.data() + above * chromaWidth, c1.data() + below * chromaWidth, chromaWidth, c1Row.data());
        UpsampleChromaRow(c2.data() + above * chromaWidth, c2.data() + below * chromaWidth, chromaWidth, c2Row.data());
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *lumaRow = luma.data() + size_t(y) * BaseWidth;
        for (int x = 0; x < BaseWidth; ++x)
            out[x] = tables.rgb(lumaRow[x], c1Row[size_t(x)], c2Row[size_t(x)]);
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
