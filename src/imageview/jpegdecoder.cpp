#include "imageview/jpegdecoder.h"

#include "imageview/imagebuffer.h"

#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t SourceBufferSize = 64 * 1024;
// Progressive files keep all coefficients in memory; without this a hostile header
// could make libjpeg allocate several gigabytes before the first row appears.
constexpr long MaxDecoderMemory = long(1) << 30;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct SourceManager {
    jpeg_source_mgr pub;
    QIODevice *device;
    bool readFailed;
    JOCTET buffer[SourceBufferSize];
};

const JOCTET FakeEndOfImage[2] = {0xFF, JPEG_EOI};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

void OutputMessage(j_common_ptr)
{
    // Warnings about corrupt data are not shown; the picture is used as decoded.
}

void InitSource(j_decompress_ptr)
{
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<SourceManager *>(cinfo->src);
    const qint64 got = src->device->read(reinterpret_cast<char *>(src->buffer), SourceBufferSize);
    if (got <= 0) {
        if (got < 0)
            src->readFailed = true;
        // A file cut short: end it here so libjpeg finishes with what it has.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = FakeEndOfImage;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<SourceManager *>(cinfo->src);
    if (count <= 0)
        return;
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
        if (src->pub.next_input_byte == FakeEndOfImage)
            return; // past the end: leave the fake end marker in place
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr)
{
}

ImageLoadError ErrorFromCode(int code)
{
    switch (code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_VIRTUAL_BUG:
        return ImageLoadError::OutOfMemory;
    case JERR_BAD_PRECISION:
        return ImageLoadError::UnsupportedDepth;
    default:
        return ImageLoadError::InvalidImage;
    }
}

// The decoder's state, kept outside the function that calls setjmp so that nothing
// with a destructor lives in the frame a longjmp returns to.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceManager *src = nullptr;
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    ImageLoadError error = ImageLoadError::None;
    QString detail; // the size, for TooLarge
    QSize size;
    int numerator = 1;
    int denominator = 1;
    bool sizeOnly = false;
    bool fast = false;
    // A part only: the wanted rectangle in full-size pixels, and what the image then covers.
    QRect wanted;
    QRectF area;
    const std::atomic<bool> *cancel = nullptr;
    bool cancelled = false;
};

bool Cancelled(JpegJob *job)
{
    if (job->cancel && job->cancel->load(std::memory_order_relaxed)) {
        job->cancelled = true;
        return true;
    }
    return false;
}

inline uchar Mul255(int a, int b)
{
    const int t = a * b + 128;
    return uchar((t + (t >> 8)) >> 8);
}

// Separated into its own function so that the setjmp frame has only trivial locals.
bool RunDecoder(JpegJob *job)
{
    jpeg_decompress_struct *cinfo = &job->cinfo;
    if (setjmp(job->err.jump)) {
        if (job->error == ImageLoadError::None)
            job->error = job->src->readFailed ? ImageLoadError::ReadError : ErrorFromCode(job->err.pub.msg_code);
        return false;
    }
    jpeg_read_header(cinfo, TRUE);
    job->size = QSize(int(cinfo->image_width), int(cinfo->image_height));
    if (job->sizeOnly)
        return true;

    cinfo->scale_num = unsigned(job->numerator);
    cinfo->scale_denom = unsigned(job->denominator);
    if (job->fast) {
        cinfo->dct_method = JDCT_IFAST;
        cinfo->do_fancy_upsampling = FALSE;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_calc_output_dimensions(cinfo);
    if (!CheckImageSize(cinfo->output_width, cinfo->output_height, &job->error, 4, &job->detail)) {
        jpeg_abort_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    // The rows and columns to produce, in output (scaled) pixels.
    int firstRow = 0;
    int rowCount = int(cinfo->output_height);
    const bool part = !job->wanted.isNull();
    if (part) {
        // Full-size pixels to output pixels: times n / d.
        const qint64 n = job->numerator;
        const qint64 d = job->denominator;
        const int outW = int(cinfo->output_width);
        const int outH = int(cinfo->output_height);
        const QRect &w = job->wanted;
        const int x0 = std::clamp(int(w.left() * n / d), 0, outW - 1);
        const int x1 = std::clamp(int(((w.left() + w.width()) * n + d - 1) / d), x0 + 1, outW);
        const int y0 = std::clamp(int(w.top() * n / d), 0, outH - 1);
        const int y1 = std::clamp(int(((w.top() + w.height()) * n + d - 1) / d), y0 + 1, outH);
        // The decoder widens the columns to whole blocks; the rows above are skipped
        // (their data is still read, but not transformed), those below never read.
        JDIMENSION xoffset = JDIMENSION(x0);
        JDIMENSION width = JDIMENSION(x1 - x0);
        if (x0 > 0 || x1 < outW)
            jpeg_crop_scanline(cinfo, &xoffset, &width);
        if (y0 > 0)
            jpeg_skip_scanlines(cinfo, JDIMENSION(y0));
        firstRow = y0;
        rowCount = y1 - y0;
        const double f = double(d) / double(n);
        job->area = QRectF(xoffset * f, y0 * f, width * f, rowCount * f);
    }
    job->image = AllocateImage(int(cinfo->output_width), rowCount, &job->error);
    if (job->image.isNull()) {
        jpeg_abort_decompress(cinfo);
        return false;
    }
    const int width = int(cinfo->output_width);
    const int endRow = firstRow + rowCount;
    if (cmyk) {
        job->cmykRow.resize(size_t(width) * 4);
        // Photoshop writes CMYK JPEGs inverted (0 = full ink) and marks them with an Adobe segment.
        const bool inverted = cinfo->saw_Adobe_marker;
        while (int(cinfo->output_scanline) < endRow) {
            if ((cinfo->output_scanline & 15) == 0 && Cancelled(job)) {
                jpeg_abort_decompress(cinfo);
                return false;
            }
            const int y = int(cinfo->output_scanline) - firstRow;
            JSAMPROW row = job->cmykRow.data();
            if (jpeg_read_scanlines(cinfo, &row, 1) == 0)
                break;
            auto *out = reinterpret_cast<QRgb *>(job->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const JSAMPLE *p = row + x * 4;
                int c = p[0], m = p[1], ye = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                out[x] = qRgb(Mul255(c, k), Mul255(m, k), Mul255(ye, k));
            }
        }
    } else {
        JSAMPROW rows[16];
        while (int(cinfo->output_scanline) < endRow) {
            if (Cancelled(job)) {
                jpeg_abort_decompress(cinfo);
                return false;
            }
            const int first = int(cinfo->output_scanline);
            int count = 0;
            for (; count < 16 && first + count < endRow; ++count)
                rows[count] = job->image.scanLine(first - firstRow + count);
            if (jpeg_read_scanlines(cinfo, rows, JDIMENSION(count)) == 0)
                break;
        }
    }
    if (part) {
        // The rows below the part are not needed.
        jpeg_abort_decompress(cinfo);
        return true;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool Decode(QIODevice *device, JpegJob *job)
{
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = ErrorExit;
    job->err.pub.output_message = OutputMessage;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.mem->max_memory_to_use = MaxDecoderMemory;

    auto source = std::make_unique<SourceManager>();
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->device = device;
    source->readFailed = false;
    job->src = source.get();
    job->cinfo.src = &source->pub;

    const bool ok = RunDecoder(job);
    jpeg_destroy_decompress(&job->cinfo);
    if (!ok)
        job->image = QImage();
    return ok;
}

}

ImageLoadResult ReadJpeg(QIODevice *device, const std::atomic<bool> *cancel)
{
    ImageLoadResult result;
    auto job = std::make_unique<JpegJob>();
    job->cancel = cancel;
    if (!Decode(device, job.get())) {
        result.error = job->error == ImageLoadError::None ? ImageLoadError::InvalidImage : job->error;
        result.detail = job->detail;
    } else
        result.image = std::move(job->image);
    return result;
}

QImage ReadJpegScaled(QIODevice *device, int denominator)
{
    auto job = std::make_unique<JpegJob>();
    job->denominator = denominator;
    job->fast = true;
    if (!Decode(device, job.get()))
        return QImage();
    return std::move(job->image);
}

QSize JpegImageSize(QIODevice *device)
{
    auto job = std::make_unique<JpegJob>();
    job->sizeOnly = true;
    if (!Decode(device, job.get()))
        return QSize();
    return job->size;
}

JpegPart ReadJpegPart(QIODevice *device, const QRect &wanted, int eighths)
{
    JpegPart part;
    auto job = std::make_unique<JpegJob>();
    job->numerator = std::clamp(eighths, 1, 8);
    job->denominator = 8;
    // Reduced: the plain upsampling is faster and, with the picture shrunk, not seen.
    job->fast = job->numerator < 8;
    job->wanted = wanted.isEmpty() ? QRect(0, 0, 1, 1) : wanted;
    if (!Decode(device, job.get()))
        return part;
    part.image = std::move(job->image);
    part.area = job->area;
    part.eighths = job->numerator;
    part.fullSize = job->size;
    return part;
}
