#include "imageview/pngdecoder.h"

#include "imageview/imagebuffer.h"

#include <QFile>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace {

// State of one decode, kept outside the function that calls setjmp so that nothing
// with a destructor lives in the frame a longjmp returns to.
struct PngJob {
    QFile *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QImage image;
    std::vector<png_bytep> rows;
    ImageLoadError error = ImageLoadError::None;
    QString detail; // the size, for TooLarge
    char message[256] = {};
};

void ErrorFunction(png_structp png, png_const_charp message)
{
    auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
    std::strncpy(job->message, message ? message : "", sizeof job->message - 1);
    png_longjmp(png, 1);
}

void WarningFunction(png_structp, png_const_charp)
{
    // Warnings (unknown chunks, bad gamma values) do not stop the picture.
}

void ReadFunction(png_structp png, png_bytep data, size_t length)
{
    auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
    if (job->file->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "Read Error");
}

// Decodes into job->image; false with job->message or job->error set.
bool RunDecoder(PngJob *job)
{
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_read_fn(job->png, job, ReadFunction);
    png_read_info(job->png, job->info);

    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    if (!CheckImageSize(width, height, &job->error, 4, &job->detail))
        return false;

    // Every kind of PNG becomes 8-bit B, G, R, A bytes in memory (0xAARRGGBB words on
    // little-endian machines; A, R, G, B on big-endian ones). No gamma correction,
    // as with the other formats.
    png_set_expand(job->png);
    png_set_scale_16(job->png);
    png_set_gray_to_rgb(job->png);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(job->png);
        png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(job->png);
        png_set_filler(job->png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    if (png_get_rowbytes(job->png, job->info) != size_t(width) * 4)
        png_error(job->png, "unexpected row size after conversion");

    job->image = AllocateImage(int(width), int(height), &job->error);
    if (job->image.isNull())
        return false;
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job->rows[y] = job->image.scanLine(int(y));
    png_read_image(job->png, job->rows.data());
    // The chunks after the pixels (and a missing end chunk) do not matter for showing it.
    return true;
}

}

ImageLoadResult ReadPngFile(const QString &path)
{
    ImageLoadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = ImageLoadError::ReadError;
        return result;
    }
    auto job = std::make_unique<PngJob>();
    job->file = &file;
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), ErrorFunction, WarningFunction);
    if (job->png)
        job->info = png_create_info_struct(job->png);
    if (!job->png || !job->info) {
        png_destroy_read_struct(job->png ? &job->png : nullptr, nullptr, nullptr);
        result.error = ImageLoadError::OutOfMemory;
        return result;
    }
    const bool ok = RunDecoder(job.get());
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    if (ok) {
        result.image = std::move(job->image);
    } else if (job->error != ImageLoadError::None) {
        result.error = job->error;
        result.detail = job->detail;
    } else {
        result.detail = QString::fromLocal8Bit(job->message).trimmed();
        result.error = result.detail.contains(QLatin1String("memory"), Qt::CaseInsensitive)
                           ? ImageLoadError::OutOfMemory
                           : ImageLoadError::PngError;
    }
    return result;
}
