/*
 * Checks picture sizes against the limits and allocates ARGB32 pictures. A picture of 8 MiB or
 * more gets 2 MiB-aligned memory rounded up to whole 2 MiB units, marked for huge pages on Linux,
 * and the QImage frees it through a cleanup function. Smaller pictures use QImage's own
 * allocation.
 */
#include "imageview/imagebuffer.h"

#include <cstdlib>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

bool CheckImageSize(qint64 width, qint64 height, ImageLoadError *error, int bytesPerPixel, QString *detail)
{
    if (width <= 0 || height <= 0) {
        *error = ImageLoadError::InvalidImage;
        return false;
    }
    // The product is formed in qint64. For example, 30000 x 30000 x 4 is 3.6e9 bytes, which
    // exceeds 2^30 and is refused even though each side is within the limit.
    if (width > MaxImageSide || height > MaxImageSide || width * height * bytesPerPixel > MaxImageBytes) {
        *error = ImageLoadError::TooLarge;
        if (detail)
            *detail = QStringLiteral("%1 x %2").arg(width).arg(height);
        return false;
    }
    return true;
}

namespace {

constexpr size_t HugePageSize = size_t(2) << 20;
// Below this the ordinary allocator is as fast and wastes nothing.
constexpr size_t HugePageThreshold = size_t(8) << 20;

void FreeAlignedBuffer(void *info)
{
    std::free(info);
}

}

QImage AllocateImage(int width, int height, ImageLoadError *error)
{
    if (!CheckImageSize(width, height, error))
        return QImage();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes >= HugePageThreshold) {
        // std::aligned_alloc needs a size that is a multiple of the alignment. For example, 9 MiB
        // rounds up to 10 MiB, which is five 2 MiB units.
        const size_t rounded = (bytes + HugePageSize - 1) / HugePageSize * HugePageSize;
        void *memory = std::aligned_alloc(HugePageSize, rounded);
        if (memory) {
#ifdef Q_OS_LINUX
            madvise(memory, rounded, MADV_HUGEPAGE);
#endif
            QImage image(static_cast<uchar *>(memory), width, height, qsizetype(width) * 4,
                         QImage::Format_ARGB32, FreeAlignedBuffer, memory);
            if (!image.isNull())
                return image;
            // The QImage did not take the block, so it is released here before the call reports
            // OutOfMemory.
            std::free(memory);
        }
    } else {
        QImage image(width, height, QImage::Format_ARGB32);
        if (!image.isNull())
            return image;
    }
    *error = ImageLoadError::OutOfMemory;
    return QImage();
}
