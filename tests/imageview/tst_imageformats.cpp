/*
 * Exercises the image loading and writing layer end to end. Most slots build picture files with
 * Qt, by hand from raw bytes or through ImageMagick's convert, then find the handler with
 * DetectImageFormat, load a page with LoadImagePage and compare the result with a reference
 * decoding or with known pixels. Helpers in the anonymous namespaces assemble big-endian PSD and
 * PNG structures and a little-endian TIFF, run convert, and measure the largest per-channel
 * difference between two images. Each data-driven slot has a _data function that fills QTest rows,
 * which the slot then fetches. Tests that need convert skip themselves when it is not on the path,
 * and the writer tests check that SaveJpeg, SavePng and SaveBmp replace files without leaving
 * partial or temporary files behind.
 */
#include "testenv.h"

#include "imageview/imageformats.h"
#include "imageview/imagewriters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <QTest>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include <zlib.h>

// Lets ImageLoadError travel through QTest data columns: brokenFiles_data adds an ImageLoadError
// column and brokenFiles fetches it.
Q_DECLARE_METATYPE(ImageLoadError)

namespace {

// Gives the path of convert found on the search path, or an empty QString when it is absent.
// REQUIRE_MAGICK and genericFormats test for emptiness to decide whether the convert-made cases
// run.
QString Magick()
{
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// Runs ImageMagick's convert; the test is skipped by the caller when it is missing.
bool RunMagick(const QStringList &args)
{
    // A new QProcess for each call. The arguments go to the program as a list without a shell, so
    // paths need no quoting.
    QProcess process;
    process.start(Magick(), args);
    // A run fails when it does not finish within 60000 ms or exits non-zero. Its standard error is
    // logged so the test output shows convert's reason, and the caller's QVERIFY then fails.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "convert" << args << "failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

// Expands to a bare if statement, so it must stand as a statement of its own. QSKIP returns from
// the slot, so everything after the macro runs only when convert is present. In
// jpegMatchesLibjpegAndCmyk it sits halfway down, so the checks before it run either way.
#define REQUIRE_MAGICK()                                                                   \
    if (Magick().isEmpty())                                                                \
        QSKIP("ImageMagick's convert is not installed; it makes the test files here");

// Decodes with Qt's own reader to give the reference for comparisons. Auto-transform is off so
// orientation metadata cannot rotate the reference, and the result is converted to ARGB32, the
// format the loader results are checked to have.
QImage ReadArgb(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Largest difference of any channel (alpha included when withAlpha) between two pictures.
int MaxDifference(const QImage &a, const QImage &b, bool withAlpha = false)
{
    // Pictures of different sizes give INT_MAX, which fails each tolerance check in this file.
    if (a.size() != b.size())
        return INT_MAX;
    // Both images are brought to ARGB32 so that each pixel reads as one QRgb whatever the source
    // format, such as the Grayscale8 sources in genericFormats.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Example: pixels (200,30,40) and (197,31,40) contribute 3, the largest of 3, 1 and 0.
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
            // Alpha counts only when withAlpha is set; the PNG, writer and alpha PSD checks set
            // it.
            if (withAlpha)
                worst = std::max(worst, std::abs(qAlpha(p[col]) - qAlpha(q[col])));
        }
    }
    return worst;
}

// Walks every pixel through pixel(), so it works for any image format. Tests use it to make sure a
// loader adds no transparency to opaque sources.
bool AllAlphaOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// QVERIFY and QCOMPARE in a void helper return from this helper only. QTest records the failure
// and the calling slot carries on.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// A file that cannot be opened reads as an empty array. The writer tests compare these bytes
// before and after a failing write.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Appends the value in big-endian order, as PSD and PNG structures need; for example 0x0102 adds
// the bytes 01 02.
void PutU16(QByteArray &data, quint16 value)
{
    char raw[2];
    qToBigEndian(value, raw);
    data.append(raw, 2);
}

// Four-byte big-endian counterpart of PutU16. PngChunk uses it for the chunk length and the CRC.
void PutU32(QByteArray &data, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    data.append(raw, 4);
}

// A minimal Photoshop file: header, empty sections, then the image data as given.
QByteArray PsdFile(int channels, quint32 width, quint32 height, int depth, int mode, int compression,
                   const QByteArray &imageData)
{
    // Signature, then version 1, then six zero bytes before the channel count.
    QByteArray data("8BPS");
    PutU16(data, 1);
    data.append(6, '\0');
    PutU16(data, quint16(channels));
    // The header stores the height before the width, but callers pass the width first, so
    // PsdFile(3, 8, 4, ...) makes a picture 8 wide and 4 high.
    PutU32(data, height);
    PutU32(data, width);
    PutU16(data, quint16(depth));
    PutU16(data, quint16(mode));
    PutU32(data, 0); // colour mode data
    PutU32(data, 0); // image resources
    PutU32(data, 0); // layers and masks
    // The compression field ends the header, and imageData follows it directly. Callers must
    // therefore supply exactly what that compression expects, such as the RLE row-length table in
    // front of the packed rows.
    PutU16(data, quint16(compression));
    return data + imageData;
}

QByteArray Deflate(const QByteArray &raw)
{
    // What remains is a complete zlib stream with its header and checksum, which the zip rows in
    // psdHandMade_data use as pixel data.
    return qCompress(raw).mid(4); // qCompress puts the length in front of the zlib stream
}

// A PNG chunk with its CRC.
QByteArray PngChunk(const char *type, const QByteArray &payload)
{
    // Layout: the payload length alone, the four-byte type, the payload, then a CRC over type and
    // payload but not over the length.
    QByteArray chunk;
    PutU32(chunk, quint32(payload.size()));
    const QByteArray body = QByteArray(type, 4) + payload;
    chunk += body;
    // The CRC must be right so that the oversized IHDR in brokenFiles_data is judged by its size,
    // not rejected as a damaged chunk.
    PutU32(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

} // namespace

// The Qt test object. QTest runs the private slots in the order they are declared, and a slot
// named X_data supplies the rows that X runs once per row.
class TestImageFormats : public QObject {
    Q_OBJECT

private slots:
    void tiffPages();
    void tiffCmykAndCutOff();
    void gifFrames();
    void psdVariants_data();
    void psdVariants();
    void psdHandMade_data();
    void psdHandMade();
    void photoCd_data();
    void photoCd();
    void genericFormats();
    void jpegMatchesLibjpegAndCmyk();
    void reducedPreview();
    void brokenFiles_data();
    void brokenFiles();
    void errorTexts();
    void writersRoundTrip();
    void writersReplaceSafely();
    void writersOnFullDiskSayWhy();
};

namespace {
// Little-endian counterpart of PutU16/PutU32 for the II byte order, writing the low `bytes` bytes
// of the value; for example 2 bytes of 0x0102 add 02 01.
void PutLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// An uncompressed grey TIFF with its directory before the picture data (as some
// scanners write it), so that cutting the file cuts only the strips.
QByteArray GreyTiffDirectoryFirst(int width, int height)
{
    // Each entry holds a tag, a field type and a single value. The entry tagged 273 has a
    // placeholder 0, which the writing loop replaces with dataOffset.
    const QList<std::array<quint32, 3>> tags{
        {256, 3, quint32(width)}, {257, 3, quint32(height)}, {258, 3, 8},  {259, 3, 1},
        {262, 3, 1},              {273, 4, 0},               {277, 3, 1},  {278, 3, quint32(height)},
        {279, 4, quint32(width * height)}};
    // Eight header bytes, a 2-byte entry count, 12 bytes per entry and a 4-byte next-directory
    // offset; with 9 entries the pixels start at 8 + 2 + 108 + 4 = 122.
    const quint32 dataOffset = 8 + 2 + quint32(tags.size()) * 12 + 4;
    // II plus the version bytes. The next four bytes point to the directory at offset 8, just
    // after this header.
    QByteArray tiff("II*\0", 4);
    PutLe(tiff, 8, 4);
    PutLe(tiff, quint32(tags.size()), 2);
    for (const auto &[tag, type, value] : tags) {
        PutLe(tiff, tag, 2);
        PutLe(tiff, type, 2);
        // Every entry has a count of 1, so its value sits inside the entry and no extra data area
        // is needed.
        PutLe(tiff, 1, 4);
        PutLe(tiff, tag == 273 ? dataOffset : value, 4);
    }
    // A zero next offset ends the directory chain, so the file has one page.
    PutLe(tiff, 0, 4);
    // Pixel i gets i % 251, so row 0 holds 0, 1, 2, … and tiffCmykAndCutOff can expect grey 3 at
    // (3, 0); the modulus keeps each value below 256.
    for (int i = 0; i < width * height; ++i)
        tiff.append(char(i % 251));
    return tiff;
}
} // namespace

// Checks that CMYK TIFFs at 8 and 16 bits decode to the RGB colour they were made from. It also
// checks that TIFFs cut in half fail with Truncated and no picture, both for a file saved by Qt
// and for the directory-first file.
void TestImageFormats::tiffCmykAndCutOff()
{
    REQUIRE_MAGICK();
    const QString dir = TestEnv::FreshFolder(QStringLiteral("tiffcmyk"));
    // CMYK (separated) pictures open, in their colours, as CMYK JPEGs do.
    for (const char *depth : {"8", "16"}) {
        const QString cmyk = dir + QStringLiteral("/cmyk%1.tif").arg(QLatin1String(depth));
        QVERIFY(RunMagick({QStringLiteral("-size"), QStringLiteral("60x20"), QStringLiteral("xc:rgb(200,30,40)"),
                           QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-depth"),
                           QLatin1String(depth), cmyk}));
        // The handler from DetectImageFormat is passed straight on, so the TIFF path is the one
        // being tested.
        const ImageLoadResult colour = LoadImagePage(cmyk, DetectImageFormat(cmyk), 0);
        QVERIFY2(colour.ok(), qPrintable(ImageLoadErrorText(colour.error, colour.detail)));
        QCOMPARE(colour.image.size(), QSize(60, 20));
        const QRgb p = colour.image.pixel(30, 10);
        // A tolerance of 3 per channel allows for the CMYK round trip through convert; on failure
        // the message prints the pixel in hex.
        QVERIFY2(qAbs(qRed(p) - 200) <= 3 && qAbs(qGreen(p) - 30) <= 3 && qAbs(qBlue(p) - 40) <= 3,
                 qPrintable(QString::number(p, 16)));
        QCOMPARE(qAlpha(p), 255);
    }

    // A file cut short says so, whether the cut took the directory or the picture data.
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 230));
    const QString whole = dir + QStringLiteral("/whole.tif");
    QVERIFY(picture.save(whole, "tiff"));
    const QByteArray bytes = ReadFile(whole);
    const QByteArray front = GreyTiffDirectoryFirst(120, 90);
    const QString frontPath = dir + QStringLiteral("/front.tif");
    WriteFile(frontPath, front);
    // The intact directory-first file must load before its cut half is tried, so a later failure
    // comes from the cut and not from the layout.
    const ImageLoadResult grey = LoadImagePage(frontPath, DetectImageFormat(frontPath), 0);
    QVERIFY(grey.ok());
    // Pixel (3, 0) is byte 3 of the strip, 3 % 251 = 3. The picture is grey, so red equals that
    // value.
    QCOMPARE(qRed(grey.image.pixel(3, 0)), 3);
    // The second cut takes 10922 bytes (122 of header and directory plus 120 x 90 of strip) down
    // to 5461. The directory stays whole and only the strip is short.
    for (const QByteArray &cutShort : {bytes.left(bytes.size() / 2), front.left(front.size() / 2)}) {
        // Both cases write to the same path, each overwriting the one before.
        const QString cut = dir + QStringLiteral("/cut.tif");
        WriteFile(cut, cutShort);
        const ImageLoadResult result = LoadImagePage(cut, DetectImageFormat(cut), 0);
        QCOMPARE(result.error, ImageLoadError::Truncated);
        QVERIFY(result.image.isNull());
    }
    // Only the start of the text is fixed, so more detail may follow it.
    QVERIFY(ImageLoadErrorText(ImageLoadError::Truncated, QString()).startsWith(QStringLiteral("The file is cut off")));
}

// Reads a three-page red, lime and blue TIFF in the order 1, 0, 2, so that no page depends on the
// one read before it. Indexes outside 0..2 fail but still report the page count.
void TestImageFormats::tiffPages()
{
    REQUIRE_MAGICK();
    const QString dir = TestEnv::FreshFolder(QStringLiteral("tiff"));
    const QString path = dir + QStringLiteral("/three.tif");
    QVERIFY(RunMagick({QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:red"),
                       QStringLiteral("xc:lime"), QStringLiteral("xc:blue"), path}));
    const ImageFormatHandler *handler = DetectImageFormat(path);
    QCOMPARE(ImageFormatName(handler), QStringLiteral("TIFF"));

    // Expected ARGB32 colours, indexed by page.
    const QRgb expected[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int page : {1, 0, 2}) {
        const ImageLoadResult result = LoadImagePage(path, handler, page);
        QVERIFY2(result.ok(), qPrintable(QString::number(page)));
        QCOMPARE(result.pageCount, 3);
        QCOMPARE(result.image.format(), QImage::Format_ARGB32);
        QCOMPARE(result.image.size(), QSize(40, 30));
        QCOMPARE(result.image.pixel(20, 15), expected[page]);
    }
    // INT_MAX and -1 probe both ends of the int range; pageCount is still filled in on these
    // failures.
    for (int page : {3, INT_MAX, -1}) {
        const ImageLoadResult result = LoadImagePage(path, handler, page);
        QCOMPARE(result.error, ImageLoadError::InvalidImage);
        QCOMPARE(result.pageCount, 3);
    }
}

// Does for a four-frame GIF what tiffPages does for a TIFF. A far-out frame index fails as
// InvalidImage while pageCount stays 4.
void TestImageFormats::gifFrames()
{
    REQUIRE_MAGICK();
    const QString path = TestEnv::FreshFolder(QStringLiteral("gif")) + QStringLiteral("/anim.gif");
    // -delay and -loop make convert write an animation. Each frame is one flat colour, so any
    // single pixel identifies the frame.
    QVERIFY(RunMagick({QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-size"),
                       QStringLiteral("24x16"), QStringLiteral("xc:red"), QStringLiteral("xc:lime"),
                       QStringLiteral("xc:blue"), QStringLiteral("xc:white"), QStringLiteral("-loop"),
                       QStringLiteral("0"), path}));
    const ImageFormatHandler *handler = DetectImageFormat(path);
    QCOMPARE(ImageFormatName(handler), QStringLiteral("GIF"));
    const QRgb expected[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // The frames are visited out of order so that each one must be found by its index alone.
    for (int frame : {2, 0, 3, 1}) {
        const ImageLoadResult result = LoadImagePage(path, handler, frame);
        QVERIFY(result.ok());
        QCOMPARE(result.pageCount, 4);
        QCOMPARE(result.image.pixel(5, 5), expected[frame]);
    }
    const ImageLoadResult beyond = LoadImagePage(path, handler, 1000000);
    QCOMPARE(beyond.error, ImageLoadError::InvalidImage);
    QCOMPARE(beyond.pageCount, 4);
}

// Each row is a list of convert options that turns the source PNG into one PSD variant, plus a
// choice of reference and a per-channel tolerance. The rows cover grey, RGB, CMYK and RGB with
// alpha at 8 and 16 bits, and 8-bit indexed, each uncompressed and with RLE.
void TestImageFormats::psdVariants_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("referenceIsSource"); // else ImageMagick's own decoding of the psd
    QTest::addColumn<int>("tolerance");

    // ImageMagick cannot read back its indexed and alpha composites correctly, so those
    // are compared with the picture they were made from.
    const QStringList compressions = {QStringLiteral("None"), QStringLiteral("RLE")};
    for (const QString &compression : compressions) {
        const QStringList c = {QStringLiteral("-compress"), compression};
        for (const char *depth : {"8", "16"}) {
            const QStringList d = {QStringLiteral("-depth"), QLatin1String(depth)};
            // Row names end for example in " 16 bit RLE".
            const QString suffix = QStringLiteral(" %1 bit %2").arg(QLatin1String(depth), compression);
            QTest::newRow(qPrintable(QStringLiteral("grey") + suffix))
                << (QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray")} + d + c) << false << 1;
            // A picture of few colours would otherwise be written as an indexed file.
            QTest::newRow(qPrintable(QStringLiteral("rgb") + suffix))
                << (QStringList{QStringLiteral("-type"), QStringLiteral("TrueColor")} + d + c) << false << 1;
            // CMYK rows allow 2 per channel, the other decoded rows 1.
            QTest::newRow(qPrintable(QStringLiteral("cmyk") + suffix))
                << (QStringList{QStringLiteral("-colorspace"), QStringLiteral("CMYK")} + d + c) << false << 2;
            // -fx i/w sets alpha to the column divided by the width, a ramp from transparent at
            // the left edge. These rows take the source as their reference.
            QTest::newRow(qPrintable(QStringLiteral("rgb+alpha") + suffix))
                << (QStringList{QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-channel"),
                                QStringLiteral("A"), QStringLiteral("-fx"), QStringLiteral("i/w"),
                                QStringLiteral("+channel")}
                    + d + c)
                << true << 1;
        }
        // ImageMagick writes 16-bit indexed data under an 8-bit header; only 8 bits make a valid file.
        QTest::newRow(qPrintable(QStringLiteral("indexed 8 bit ") + compression))
            << (QStringList{QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("-type"),
                            QStringLiteral("Palette")}
                + c)
            << true << 0;
    }
}

// Makes a 67x43 swirled gradient and converts it to a PSD with the row's options. The reference is
// either the source put through the same options or convert's decoding of the PSD. The decoder's
// result must then lie within the row's tolerance.
void TestImageFormats::psdVariants()
{
    QFETCH(QStringList, options);
    QFETCH(bool, referenceIsSource);
    QFETCH(int, tolerance);
    REQUIRE_MAGICK();
    const QString dir = TestEnv::FreshFolder(QStringLiteral("psd"));
    const QString source = dir + QStringLiteral("/source.png");
    const QString psd = dir + QStringLiteral("/picture.psd");
    const QString reference = dir + QStringLiteral("/reference.png");
    // The swirl bends the gradient so that both rows and columns vary, and a transposed or shifted
    // decode would differ.
    QVERIFY(RunMagick({QStringLiteral("-size"), QStringLiteral("67x43"), QStringLiteral("gradient:#f80-#08f"),
                       QStringLiteral("-swirl"), QStringLiteral("180"), QStringLiteral("-depth"),
                       QStringLiteral("8"), source}));
    QVERIFY(RunMagick(QStringList{source} + options + QStringList{psd}));
    if (referenceIsSource) {
        // The source through the same option list, as a PNG (a palette or alpha is kept there).
        QVERIFY(RunMagick(QStringList{source} + options + QStringList{reference}));
    } else {
        // [0] selects the first image convert finds in the PSD. The reference is forced to sRGB at
        // 8 bits, so grey and CMYK variants are compared as RGB.
        QVERIFY(RunMagick({psd + QStringLiteral("[0]"), QStringLiteral("-colorspace"), QStringLiteral("sRGB"),
                           QStringLiteral("-depth"), QStringLiteral("8"), reference}));
    }

    const ImageFormatHandler *handler = DetectImageFormat(psd);
    QCOMPARE(ImageFormatName(handler), QStringLiteral("Photoshop"));
    const ImageLoadResult result = LoadImagePage(psd, handler, 0);
    QVERIFY2(result.ok(), qPrintable(ImageLoadErrorText(result.error, result.detail)));
    QCOMPARE(result.pageCount, 1);
    QCOMPARE(result.image.format(), QImage::Format_ARGB32);
    const QImage expected = ReadArgb(reference);
    QCOMPARE(result.image.size(), expected.size());
    // An "-alpha" option marks the alpha rows. Only those compare alpha, and every other row must
    // come out fully opaque.
    const bool alpha = options.contains(QStringLiteral("-alpha"));
    QVERIFY(MaxDifference(result.image, expected, alpha) <= tolerance);
    if (!alpha)
        QVERIFY(AllAlphaOpaque(result.image));
}

// Each row is a PSD built byte by byte with PsdFile, together with the exact ARGB colours expected
// across its first row.
void TestImageFormats::psdHandMade_data()
{
    // Subformats ImageMagick does not write: bitmap mode, Lab, zip with and without prediction.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QRgb>>("expected"); // the first row, left to right

    // 1 bit per pixel, a set bit is black; 10 pixels wide, so each row has 2 bytes.
    QByteArray bits;
    // Bits are read from the most significant end, and 0xA0 gives black, white, black, white. In
    // 0x40 the top bit is clear and the next is set, so pixel 8 is white and pixel 9 black.
    bits.append(char(0xA0)).append(char(0x40)); // 1010 0000 01..
    // The second row is all clear, so all white; only the first row is checked.
    bits.append(char(0x00)).append(char(0x00));
    // Arguments: one channel, 10 x 2 pixels, depth 1, mode 0, raw data.
    QTest::newRow("bitmap raw") << PsdFile(1, 10, 2, 1, 0, 0, bits)
                                << QList<QRgb>{0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                               0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};

    // Lab planes: L 255/0/128 with neutral a and b: white, black and a mid grey.
    QByteArray lab;
    // Three planes of three bytes each (L, then a, then b), one byte per pixel per plane.
    lab.append("\xFF\x00\x80", 3).append("\x80\x80\x80", 3).append("\x80\x80\x80", 3);
    // An L byte of 0x80 is about 50 on the 0..100 L scale, which is sRGB 119, so the grey is not a
    // plain scaling of the byte.
    QTest::newRow("lab raw") << PsdFile(3, 3, 1, 8, 9, 0, lab)
                             << QList<QRgb>{0xFFFFFFFFu, 0xFF000000u, qRgb(119, 119, 119)};

    // RGB 8 bit, 4 x 1, zip without prediction: planes R, G, B.
    const QByteArray planes = QByteArray("\x10\x20\x30\x40" "\x50\x60\x70\x80" "\x90\xA0\xB0\xC0", 12);
    const QList<QRgb> rgb = {qRgb(0x10, 0x50, 0x90), qRgb(0x20, 0x60, 0xA0), qRgb(0x30, 0x70, 0xB0),
                             qRgb(0x40, 0x80, 0xC0)};
    QTest::newRow("rgb zip") << PsdFile(3, 4, 1, 8, 3, 2, Deflate(planes)) << rgb;
    // The same with prediction: each row holds differences to the byte before.
    const QByteArray deltas = QByteArray("\x10\x10\x10\x10" "\x50\x10\x10\x10" "\x90\x10\x10\x10", 12);
    QTest::newRow("rgb zip predicted") << PsdFile(3, 4, 1, 8, 3, 3, Deflate(deltas)) << rgb;
    // Grey 16 bit with prediction on 16-bit words: 0x1000, 0x8000, 0xFFFF.
    const QByteArray words = QByteArray("\x10\x00" "\x70\x00" "\x7F\xFF", 6);
    QTest::newRow("grey16 zip predicted") << PsdFile(1, 3, 1, 16, 1, 3, Deflate(words))
                                          << QList<QRgb>{qRgb(16, 16, 16), qRgb(128, 128, 128), qRgb(255, 255, 255)};
    // Grey 32 bit float, raw: 0.0, 0.5, 1.0, and a NaN shown as black.
    QByteArray floats;
    // Each float is stored as its IEEE bit pattern in big-endian order; the expected row shows 0.5
    // as 128 and NaN as black.
    for (float value : {0.0f, 0.5f, 1.0f, std::nanf("")}) {
        quint32 raw;
        std::memcpy(&raw, &value, 4);
        PutU32(floats, raw);
    }
    QTest::newRow("grey32 raw") << PsdFile(1, 4, 1, 32, 1, 0, floats)
                                << QList<QRgb>{qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(0, 0, 0)};
}

// Writes the row's bytes to a .psd file, loads page 0 and compares the first row pixel by pixel.
// Colours are compared as hex strings, so a mismatch prints readable values.
void TestImageFormats::psdHandMade()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QRgb>, expected);
    const QString path = TestEnv::FreshFolder(QStringLiteral("psdhand")) + QStringLiteral("/made.psd");
    WriteFile(path, file);
    const ImageLoadResult result = LoadImagePage(path, DetectImageFormat(path), 0);
    QVERIFY2(result.ok(), qPrintable(ImageLoadErrorText(result.error, result.detail)));
    QCOMPARE(result.image.width(), expected.size());
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(QString::number(result.image.pixel(x, 0), 16), QString::number(expected[x], 16));
}

// One landscape and one portrait size, so that the loader's handling of orientation is checked
// both ways.
void TestImageFormats::photoCd_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("expectedSize");
    QTest::newRow("landscape") << QStringLiteral("768x512") << QSize(768, 512);
    QTest::newRow("portrait") << QStringLiteral("512x768") << QSize(512, 768);
}

// Makes a PCD from a vertical gradient and decodes it with convert for a reference. It rescales
// that reference to this loader's range, then checks the match and that red stays at the top.
void TestImageFormats::photoCd()
{
    QFETCH(QString, size);
    QFETCH(QSize, expectedSize);
    REQUIRE_MAGICK();
    const QString dir = TestEnv::FreshFolder(QStringLiteral("pcd"));
    const QString pcd = dir + QStringLiteral("/picture.pcd");
    const QString reference = dir + QStringLiteral("/reference.png");
    // Red at the top, blue at the bottom: a wrong rotation would show.
    QVERIFY(RunMagick({QStringLiteral("-size"), size, QStringLiteral("gradient:#e02020-#2020e0"), pcd}));
    QVERIFY(RunMagick({pcd, QStringLiteral("-depth"), QStringLiteral("8"), reference}));

    const ImageFormatHandler *handler = DetectImageFormat(pcd);
    QCOMPARE(ImageFormatName(handler), QStringLiteral("Kodak Photo-CD"));
    const ImageLoadResult result = LoadImagePage(pcd, handler, 0);
    QVERIFY(result.ok());
    QCOMPARE(result.image.size(), expectedSize);

    // ImageMagick scales PhotoYCC's whole range (up to 346) down to 255; we follow Kodak's
    // display conversion, where reference white is 255 and highlights above it clip.
    QImage expected = ReadArgb(reference);
    QCOMPARE(expected.size(), expectedSize);
    for (int y = 0; y < expected.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(expected.scanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            const auto scale = [](int v) { return std::min(255, int(std::lround(v * 346.0 / 255.0))); };
            row[x] = qRgb(scale(qRed(row[x])), scale(qGreen(row[x])), scale(qBlue(row[x])));
        }
    }
    // The tolerance of 3 absorbs rounding in both conversions.
    QVERIFY(MaxDifference(result.image, expected) <= 3);
    // Points 100 pixels above and below the centre lie inside both the 512-high and the 768-high
    // pictures.
    const QPoint centre(expectedSize.width() / 2, expectedSize.height() / 2);
    const QRgb top = result.image.pixel(centre.x(), centre.y() - 100);
    const QRgb bottom = result.image.pixel(centre.x(), centre.y() + 100);
    QVERIFY(qRed(top) > qBlue(top));
    QVERIFY(qBlue(bottom) > qRed(bottom));
}

// Saves a 37x23 ramp with Qt in several formats and requires an exact match after loading. It then
// checks a 16-bit PNG against Qt's decoding. With convert present it also checks palette, grey and
// interlaced PNGs and a two-size icon.
void TestImageFormats::genericFormats()
{
    const QString dir = TestEnv::FreshFolder(QStringLiteral("generic"));
    QImage picture(37, 23, QImage::Format_RGB32);
    // Each channel is a different function of position, so swapped channels or rows would show. x
    // * 7 stays below 256 for x < 37, and y * 11 for y < 23.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xFF));

    // Written by Qt, read by us: portable maps are found by content, the rest by extension.
    struct Case {
        const char *file;
        const char *format;
        const char *handler;
    };
    // Rows with an empty name expect ImageFormatName to give an empty string for whatever
    // DetectImageFormat returns. The .dib row is saved as BMP to check that extension too.
    for (const Case &c : {Case{"p.ppm", "ppm", "Portable map"}, Case{"p.pgm", "pgm", "Portable map"},
                          Case{"p.bmp", "bmp", ""}, Case{"p.dib", "bmp", ""}, Case{"p.png", "png", ""}}) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.file);
        // The pgm row saves a grey copy, and that copy is the one compared, since a grey map
        // cannot hold the colours.
        QImage source = QLatin1String(c.format) == QLatin1String("pgm") ? picture.convertToFormat(QImage::Format_Grayscale8)
                                                                       : picture;
        QVERIFY(source.save(path, c.format));
        const ImageFormatHandler *handler = DetectImageFormat(path);
        QCOMPARE(ImageFormatName(handler), QLatin1String(c.handler));
        const ImageLoadResult result = LoadImagePage(path, handler, 0);
        QVERIFY2(result.ok(), c.file);
        QCOMPARE(result.pageCount, 1);
        QCOMPARE(result.image.format(), QImage::Format_ARGB32);
        // These formats are lossless, so not one channel may differ.
        QCOMPARE(MaxDifference(result.image, source), 0);
        QVERIFY(AllAlphaOpaque(result.image));
    }

    // PNG variants through libpng against Qt's own decoding: 16 bit, palette with
    // transparency, grey with alpha, interlaced.
    QImage translucent(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            translucent.setPixel(x, y, qRgba(x * 12, 255 - y * 20, 100, x * 13));
    const QString png16 = dir + QStringLiteral("/p16.png");
    // Saving from RGBA64 makes Qt write 16 bits per channel.
    QVERIFY(translucent.convertToFormat(QImage::Format_RGBA64).save(png16, "png"));
    // A null handler leaves the choice of decoder to the loader, as for files DetectImageFormat
    // finds no handler for.
    ImageLoadResult result = LoadImagePage(png16, nullptr, 0);
    QVERIFY(result.ok());
    QVERIFY(MaxDifference(result.image, ReadArgb(png16), true) <= 1);
    QCOMPARE(qAlpha(result.image.pixel(10, 3)), 130);

    // Only the rest needs convert, and the slot is not skipped without it, so the Qt-made cases
    // above run either way.
    if (!Magick().isEmpty()) {
        for (const QStringList &options :
             {QStringList{QStringLiteral("-type"), QStringLiteral("PaletteAlpha")},
              QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray")},
              QStringList{QStringLiteral("-interlace"), QStringLiteral("PNG")}}) {
            const QString path = dir + QStringLiteral("/magick.png");
            // Each variant is made from the 16-bit PNG and overwrites the same magick.png; the
            // reference is Qt's decoding of that very file.
            QVERIFY(RunMagick(QStringList{png16} + options + QStringList{path}));
            result = LoadImagePage(path, nullptr, 0);
            QVERIFY(result.ok());
            QVERIFY2(MaxDifference(result.image, ReadArgb(path), true) <= 1, qPrintable(options.join(' ')));
        }
        // An icon with two sizes: the larger one is shown.
        const QString ico = dir + QStringLiteral("/two.ico");
        QVERIFY(RunMagick({QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:red"),
                           QStringLiteral("-size"), QStringLiteral("48x48"), QStringLiteral("xc:blue"), ico}));
        // Icons have no handler of their own; they load through the generic path.
        QCOMPARE(DetectImageFormat(ico), nullptr);
        result = LoadImagePage(ico, nullptr, 0);
        QVERIFY(result.ok());
        QCOMPARE(result.image.size(), QSize(48, 48));
        // Blue at (3, 3) shows that the 48x48 image was chosen over the red 16x16 one.
        QCOMPARE(result.image.pixel(3, 3), 0xFF0000FFu);
    }
}

// Checks that JPEGs decode as Qt's reader decodes them, and that a cut-off JPEG still gives a
// picture whose top rows match the whole file. With convert present it also checks that CMYK JPEGs
// come out close to convert's RGB decoding.
void TestImageFormats::jpegMatchesLibjpegAndCmyk()
{
    const QString dir = TestEnv::FreshFolder(QStringLiteral("jpeg"));
    QImage picture(301, 157, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    // .jpg, .jpeg and .jfif names all load through the generic path with no handler of their own.
    for (const QString &name : {QStringLiteral("colour.jpg"), QStringLiteral("grey.jpeg"), QStringLiteral("x.jfif")}) {
        const QString path = dir + QLatin1Char('/') + name;
        const QImage source = name.startsWith(QLatin1String("grey")) ? picture.convertToFormat(QImage::Format_Grayscale8)
                                                                     : picture;
        QVERIFY(source.save(path, "jpeg", 90));
        QCOMPARE(DetectImageFormat(path), nullptr);
        const ImageLoadResult result = LoadImagePage(path, nullptr, 0);
        QVERIFY(result.ok());
        QCOMPARE(result.image.format(), QImage::Format_ARGB32);
        // Same libjpeg, same settings: Qt's decoding and ours agree.
        QVERIFY(MaxDifference(result.image, ReadArgb(path)) <= 1);
        QVERIFY(AllAlphaOpaque(result.image));
    }

    // A file cut short shows what arrived; libjpeg fills the rest.
    const QString whole = dir + QStringLiteral("/colour.jpg");
    const QString cut = dir + QStringLiteral("/cut.jpg");
    const QByteArray bytes = ReadFile(whole);
    // Keeps the first 60 percent of the bytes.
    WriteFile(cut, bytes.left(bytes.size() * 6 / 10));
    const ImageLoadResult full = LoadImagePage(whole, nullptr, 0);
    const ImageLoadResult partial = LoadImagePage(cut, nullptr, 0);
    QVERIFY(partial.ok());
    QCOMPARE(partial.image.size(), full.image.size());
    // The top 16 rows lie in the part that arrived, so they must equal the full decoding exactly;
    // the rows further down are not compared.
    QCOMPARE(partial.image.copy(0, 0, 301, 16), full.image.copy(0, 0, 301, 16));

    // Placed after the checks that need only Qt, so those run even without convert.
    REQUIRE_MAGICK();
    // CMYK JPEGs (ImageMagick writes them with an Adobe marker, inverted like Photoshop's).
    const QString source = dir + QStringLiteral("/colour.jpg");
    const QString cmyk = dir + QStringLiteral("/cmyk.jpg");
    const QString reference = dir + QStringLiteral("/cmyk.png");
    QVERIFY(RunMagick({source, QStringLiteral("-colorspace"), QStringLiteral("CMYK"), cmyk}));
    QVERIFY(RunMagick({cmyk, QStringLiteral("-colorspace"), QStringLiteral("sRGB"), reference}));
    const ImageLoadResult result = LoadImagePage(cmyk, nullptr, 0);
    QVERIFY(result.ok());
    QVERIFY(MaxDifference(result.image, ReadArgb(reference)) <= 2);
}

// Asks for reduced decodes of an 800x600 JPEG. A target that a 1/2, 1/4 or 1/8 scale can meet
// gives a picture; anything else gives a null image, which tells the caller to decode in full.
void TestImageFormats::reducedPreview()
{
    const QString dir = TestEnv::FreshFolder(QStringLiteral("preview"));
    const QString path = dir + QStringLiteral("/big.jpg");
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 90));
    QVERIFY(picture.save(path, "jpeg", 90));

    // 800x600 divided by 8, 4 and 2. Each request gets the smallest of these whose width reaches
    // it: 100 fits 1/8 exactly, 101 needs 1/4 and 300 needs 1/2.
    QCOMPARE(LoadReducedPreview(path, 100).size(), QSize(100, 75));
    QCOMPARE(LoadReducedPreview(path, 101).size(), QSize(200, 150));
    QCOMPARE(LoadReducedPreview(path, 300).size(), QSize(400, 300));
    const QImage preview = LoadReducedPreview(path, 150);
    QCOMPARE(preview.format(), QImage::Format_ARGB32);
    QVERIFY(std::abs(qRed(preview.pixel(50, 50)) - 200) <= 3);
    // No reduction worth having, no JPEG, no file: the caller decodes fully.
    QVERIFY(LoadReducedPreview(path, 500).isNull());
    QVERIFY(LoadReducedPreview(path, 0).isNull());
    const QString png = dir + QStringLiteral("/big.png");
    QVERIFY(picture.save(png, "png"));
    // A PNG of the same picture is refused, as is a missing file.
    QVERIFY(LoadReducedPreview(png, 100).isNull());
    QVERIFY(LoadReducedPreview(dir + QStringLiteral("/missing.jpg"), 100).isNull());
}

// Each row is a file name, its bytes, the handler name DetectImageFormat must find, the page to
// ask for, and the error LoadImagePage must return.
void TestImageFormats::brokenFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("page");
    QTest::addColumn<ImageLoadError>("error");

    // 3 planes of 8 x 4 bytes, 96 in all: exactly the raw data an 8-bit RGB PSD of that size
    // needs.
    QByteArray rgbPlanes(3 * 8 * 4, '\x55');
    const QByteArray psd = PsdFile(3, 8, 4, 8, 3, 0, rgbPlanes);
    // Cutting 10 bytes from the end keeps the header whole but leaves the pixel data short, which
    // gives ReadError.
    QTest::newRow("psd cut in the pixels") << "a.psd" << psd.left(psd.size() - 10) << "Photoshop" << 0
                                           << ImageLoadError::ReadError;
    // Only 20 bytes end in the middle of the width field, yet DetectImageFormat still finds the
    // PSD handler.
    QTest::newRow("psd cut in the header") << "a.psd" << psd.left(20) << "Photoshop" << 0 << ImageLoadError::ReadError;
    QTest::newRow("psd page 2") << "a.psd" << psd << "Photoshop" << 1 << ImageLoadError::InvalidImage;
    // Depth 4 gives UnsupportedDepth, unlike the other bad header fields below, which give
    // InvalidImage.
    QTest::newRow("psd 4 bits") << "a.psd" << PsdFile(3, 8, 4, 4, 3, 0, rgbPlanes) << "Photoshop" << 0
                                << ImageLoadError::UnsupportedDepth;
    QTest::newRow("psd multichannel") << "a.psd" << PsdFile(3, 8, 4, 8, 7, 0, rgbPlanes) << "Photoshop" << 0
                                      << ImageLoadError::InvalidImage;
    // Two channels are too few for an RGB picture.
    QTest::newRow("psd too few channels") << "a.psd" << PsdFile(2, 8, 4, 8, 3, 0, rgbPlanes) << "Photoshop" << 0
                                          << ImageLoadError::InvalidImage;
    QTest::newRow("psd unknown compression") << "a.psd" << PsdFile(3, 8, 4, 8, 3, 9, rgbPlanes) << "Photoshop" << 0
                                             << ImageLoadError::InvalidImage;
    // The header size alone must be refused; the TooLarge detail is checked in brokenFiles.
    QTest::newRow("psd 100000 pixels wide") << "a.psd" << PsdFile(3, 100000, 4, 8, 3, 0, rgbPlanes) << "Photoshop"
                                            << 0 << ImageLoadError::TooLarge;
    // 25000 x 25000 is 625 million pixels, over 2 GiB at four bytes each.
    QTest::newRow("psd 2 GiB") << "a.psd" << PsdFile(3, 25000, 25000, 8, 3, 0, rgbPlanes) << "Photoshop" << 0
                               << ImageLoadError::TooLarge;
    // Width 0 makes an empty picture, which gives InvalidImage rather than TooLarge.
    QTest::newRow("psd empty") << "a.psd" << PsdFile(3, 0, 4, 8, 3, 0, rgbPlanes) << "Photoshop" << 0
                               << ImageLoadError::InvalidImage;
    // RLE row lengths that point far beyond the file.
    QByteArray rle;
    for (int i = 0; i < 3 * 4; ++i)
        PutU16(rle, 60000);
    // Each row claims 60000 bytes but only 50 follow, so reading runs off the end of the file.
    QTest::newRow("psd rle lengths beyond the end") << "a.psd" << PsdFile(3, 8, 4, 8, 3, 1, rle + QByteArray(50, 'x'))
                                                    << "Photoshop" << 0 << ImageLoadError::ReadError;
    // RLE rows longer than any PackBits row of that width can be.
    QByteArray longRows;
    for (int i = 0; i < 3 * 4; ++i)
        PutU16(longRows, 40);
    QTest::newRow("psd rle rows too long") << "a.psd" << PsdFile(3, 8, 4, 8, 3, 1, longRows + QByteArray(480, 'x'))
                                           << "Photoshop" << 0 << ImageLoadError::InvalidImage;
    // Forty 0x07 bytes do not form a zlib stream.
    QTest::newRow("psd zip garbage") << "a.psd" << PsdFile(3, 8, 4, 8, 3, 2, QByteArray(40, '\x07')) << "Photoshop"
                                     << 0 << ImageLoadError::InvalidImage;

    // A buffer of 0xFF with the marker text at byte 2048, enough for the PCD handler to be chosen
    // although no picture follows.
    QByteArray pcd(4096, '\xFF');
    pcd.replace(2048, 7, "PCD_IPI");
    QTest::newRow("pcd without pictures") << "a.pcd" << pcd << "Kodak Photo-CD" << 0 << ImageLoadError::ReadError;

    // Only the header text, padded with zeros to 32 bytes: it is recognised, then refused.
    QTest::newRow("paint shop pro") << "a.psp" << QByteArray("Paint Shop Pro Image File\n\x1a\0\0\0\0\0", 32)
                                    << "Paint Shop Pro" << 0 << ImageLoadError::InvalidImage;
    // A TIFF header that points to a directory at offset 8, which is the end of the file.
    QTest::newRow("tiff header only") << "a.tif" << QByteArray("II*\0\x08\0\0\0", 8) << "TIFF" << 0
                                      << ImageLoadError::InvalidImage;
    // A QByteArray made from a string literal stops at the first zero byte, so this row and the
    // next are exactly as long as their visible text.
    QTest::newRow("gif header only") << "a.gif" << QByteArray("GIF89a") << "GIF" << 0 << ImageLoadError::InvalidImage;
    // The header promises 4 x 4 RGB pixels, 48 bytes, but only three follow.
    QTest::newRow("ppm too short") << "a.ppm" << QByteArray("P6\n4 4\n255\nabc") << "Portable map" << 0
                                   << ImageLoadError::InvalidImage;

    // Rows with an empty handler name go through the generic path, and an empty file still gives
    // InvalidImage.
    QTest::newRow("empty jpg") << "a.jpg" << QByteArray() << "" << 0 << ImageLoadError::InvalidImage;
    // Starts like a JPEG, then holds only text within its 19 bytes.
    QTest::newRow("jpeg header garbage") << "a.jpg" << QByteArray("\xFF\xD8\xFF\xE0garbage-garbage", 19) << "" << 0
                                         << ImageLoadError::InvalidImage;
    QTest::newRow("random bmp") << "a.bmp" << QByteArray(100, 'z') << "" << 0 << ImageLoadError::InvalidImage;
    QTest::newRow("random ico") << "a.ico" << QByteArray(100, 'z') << "" << 0 << ImageLoadError::InvalidImage;
    // Four given bytes followed by 60 zeros; loading must fail with InvalidImage.
    QTest::newRow("metafile") << "a.wmf" << QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(60, '\0') << "" << 0
                              << ImageLoadError::InvalidImage;
    QTest::newRow("unknown extension") << "a.xyz" << QByteArray(100, 'z') << "" << 0 << ImageLoadError::InvalidImage;

    // IHDR holds width 40000 and height 10, both big-endian, then the five one-byte fields.
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    PutU32(ihdr, 40000);
    PutU32(ihdr, 10);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    // The size is judged before any pixel data is decoded.
    const QByteArray rest = PngChunk("IDAT", QByteArray(20, '\x01')) + PngChunk("IEND", QByteArray());
    // The image data is 20 bytes of 0x01, not a real stream, so TooLarge can only come from the
    // header.
    QTest::newRow("png 40000 pixels wide") << "a.png" << signature + PngChunk("IHDR", ihdr) + rest << "" << 0
                                           << ImageLoadError::TooLarge;
}

// Runs one row. It writes the bytes under the given name in a fresh folder, checks which handler
// DetectImageFormat finds, and loads the page. The result must carry the listed error and a null
// image.
void TestImageFormats::brokenFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, handler);
    QFETCH(int, page);
    QFETCH(ImageLoadError, error);
    // The name matters, since several rows rely on the extension alone.
    const QString path = TestEnv::FreshFolder(QStringLiteral("broken")) + QLatin1Char('/') + name;
    WriteFile(path, data);
    const ImageFormatHandler *found = DetectImageFormat(path);
    QCOMPARE(ImageFormatName(found), handler);
    const ImageLoadResult result = LoadImagePage(path, found, page);
    QCOMPARE(result.error, error);
    QVERIFY(result.image.isNull());
    // The message of a picture beyond the size limit gives its size (width x height).
    if (error == ImageLoadError::TooLarge)
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ x \\d+$")).match(result.detail).hasMatch(),
                 qPrintable(result.detail));
}

// Fixes the text of each error code word for word, then provokes real PNG errors and missing
// files.
void TestImageFormats::errorTexts()
{
    QCOMPARE(ImageLoadErrorText(ImageLoadError::InvalidImage, QString()),
             QStringLiteral("Unsupported (uncommon) image subformat or not a valid image."));
    QCOMPARE(ImageLoadErrorText(ImageLoadError::UnsupportedDepth, QString()),
             QStringLiteral("Image uses unsupported (uncommon) color depth."));
    QCOMPARE(ImageLoadErrorText(ImageLoadError::ReadError, QString()),
             QStringLiteral("EReadError: most likely this is an invalid image or uncommon image type"));
    QCOMPARE(ImageLoadErrorText(ImageLoadError::OutOfMemory, QString()),
             QStringLiteral("Can't load image most likely due to not enough available free memory."));
    QCOMPARE(ImageLoadErrorText(ImageLoadError::OutOfResources, QString()),
             QStringLiteral("Can't load image probably due to running out of resources."));
    // None has no message.
    QCOMPARE(ImageLoadErrorText(ImageLoadError::None, QString()), QString());
    // The size limit is not a lack of memory: the text says the image is too large, and how large.
    const QString tooLarge = ImageLoadErrorText(ImageLoadError::TooLarge, QStringLiteral("40000 x 10"));
    QVERIFY2(tooLarge.contains(QStringLiteral("too large")) && tooLarge.contains(QStringLiteral("40000 x 10")) &&
                 !tooLarge.contains(QStringLiteral("memory")),
             qPrintable(tooLarge));

    // A real PNG decoder error: a damaged CRC and a file cut short give libpng's message.
    const QString dir = TestEnv::FreshFolder(QStringLiteral("png"));
    const QString path = dir + QStringLiteral("/bad.png");
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path, "png"));
    QByteArray bytes = ReadFile(path);
    // 8 signature bytes, then 4 of length, 4 of type and 13 of IHDR data end at byte 29, so byte
    // 29 is the first CRC byte.
    bytes[29] = char(bytes[29] ^ 0x55); // inside the IHDR CRC
    WriteFile(path, bytes);
    ImageLoadResult result = LoadImagePage(path, DetectImageFormat(path), 0);
    QCOMPARE(result.error, ImageLoadError::PngError);
    QVERIFY(!result.detail.isEmpty());
    // PngError wraps libpng's own message in the fixed text.
    QCOMPARE(ImageLoadErrorText(result.error, result.detail),
             QStringLiteral("Invalid PNG image (%1).").arg(result.detail));

    QVERIFY(picture.save(path, "png"));
    // 60 bytes keep the signature and the 33-byte start with IHDR but lose the rest; even without
    // a handler the loader reports PngError with a detail.
    WriteFile(path, ReadFile(path).left(60));
    result = LoadImagePage(path, nullptr, 0);
    QCOMPARE(result.error, ImageLoadError::PngError);
    QVERIFY(!result.detail.isEmpty());

    // A missing file is a ReadError, whether its name says PNG or JPEG.
    result = LoadImagePage(dir + QStringLiteral("/missing.png"), nullptr, 0);
    QCOMPARE(result.error, ImageLoadError::ReadError);
    result = LoadImagePage(dir + QStringLiteral("/missing.jpg"), nullptr, 0);
    QCOMPARE(result.error, ImageLoadError::ReadError);
}

// Writes a 64x40 gradient with SaveJpeg, SavePng and SaveBmp and reads each back through
// LoadImagePage. It checks that JPEG quality affects size, that PNG and BMP round-trip exactly,
// and that other pixel formats are accepted.
void TestImageFormats::writersRoundTrip()
{
    const QString dir = TestEnv::FreshFolder(QStringLiteral("writers"));
    QImage picture(64, 40, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 6, 128, 255));

    const QString fine = dir + QStringLiteral("/fine.jpg");
    const QString coarse = dir + QStringLiteral("/coarse.jpg");
    QVERIFY(SaveJpeg(picture, fine, 95));
    QVERIFY(SaveJpeg(picture, coarse, 5));
    // Quality 95 must give a larger file than quality 5.
    QVERIFY(QFileInfo(fine).size() > QFileInfo(coarse).size());
    ImageLoadResult result = LoadImagePage(fine, nullptr, 0);
    QVERIFY(result.ok());
    // 12 per channel is the loss allowed at quality 95.
    QVERIFY(MaxDifference(result.image, picture) <= 12);

    const QString png = dir + QStringLiteral("/opaque.png");
    QVERIFY(SavePng(picture, png));
    result = LoadImagePage(png, nullptr, 0);
    // Exact match, alpha included.
    QCOMPARE(MaxDifference(result.image, picture, true), 0);
    QVERIFY(!QImageReader(png).read().hasAlphaChannel()); // opaque pictures are written as RGB

    QImage translucent = picture;
    // One translucent pixel; the exact match with alpha below shows it survived the PNG.
    translucent.setPixel(3, 3, qRgba(10, 20, 30, 40));
    QVERIFY(SavePng(translucent, png));
    result = LoadImagePage(png, nullptr, 0);
    QCOMPARE(MaxDifference(result.image, translucent, true), 0);

    const QString bmp = dir + QStringLiteral("/picture.bmp");
    QVERIFY(SaveBmp(picture, bmp));
    result = LoadImagePage(bmp, nullptr, 0);
    QVERIFY(result.ok());
    QCOMPARE(MaxDifference(result.image, picture, true), 0);

    // Other pixel formats are converted first.
    QVERIFY(SaveJpeg(picture.convertToFormat(QImage::Format_Grayscale8), fine, 90));
    // A one-bit picture saves as BMP and loads back at the original size.
    QVERIFY(SaveBmp(picture.convertToFormat(QImage::Format_Mono), bmp));
    result = LoadImagePage(bmp, nullptr, 0);
    QVERIFY(result.ok());
    QCOMPARE(result.image.size(), picture.size());
}

// For each writer it checks three things: writing over an existing file replaces it, a failing
// write reports a reason and leaves the old bytes unchanged, and a missing folder fails with a
// reason. At the end only the three finished files may remain.
void TestImageFormats::writersReplaceSafely()
{
    const QString dir = TestEnv::FreshFolder(QStringLiteral("replace"));
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(30, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    using Writer = std::function<bool(const QImage &, const QString &, QString *)>;
    const QList<QPair<QString, Writer>> writers = {
        {QStringLiteral("scan.jpg"), [](const QImage &i, const QString &p, QString *e) { return SaveJpeg(i, p, 95, e); }},
        {QStringLiteral("scan.png"), [](const QImage &i, const QString &p, QString *e) { return SavePng(i, p, e); }},
        {QStringLiteral("scan.bmp"), [](const QImage &i, const QString &p, QString *e) { return SaveBmp(i, p, e); }},
    };
    for (const auto &[name, write] : writers) {
        const QString path = dir + QLatin1Char('/') + name;
        QString error;
        QVERIFY(write(red, path, &error));
        // The second write replaces the first, which the 30x10 size confirms.
        QVERIFY(write(blue, path, &error));
        ImageLoadResult result = LoadImagePage(path, nullptr, 0);
        QCOMPARE(result.image.size(), blue.size());

        // A failed write leaves the old file as it was.
        const QByteArray before = ReadFile(path);
        // A null image cannot be written.
        QVERIFY(!write(QImage(), path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadFile(path), before);
        error.clear();
        QVERIFY(!write(red, dir + QStringLiteral("/no/such/folder/") + name, &error));
        QVERIFY(!error.isEmpty());
    }
    // No temporary files are left behind.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A full disk: the writers give the system's reason, leave the old file as it
// was and no temporary file behind (a cut-short PNG was renamed into place).
void TestImageFormats::writersOnFullDiskSayWhy()
{
    // A 64 KiB file system holds the 8x8 picture but is meant to be too small for the 300x300
    // noise.
    TestEnv::ScratchMount disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root; a full disk cannot be made here");
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage noise(300, 300, QImage::Format_RGB32);
    // A fixed seed makes the same noise on each run. Noise compresses poorly, so even PNG and JPEG
    // at quality 100 need far more space than the small picture.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // The upper 24 bits of the state become the colour, and RGB32 keeps the picture
            // opaque.
            noise.setPixel(x, y, seed >> 8);
        }
    const std::function<bool(const QImage &, const QString &, QString *)> writers[] = {
        [](const QImage &p, const QString &f, QString *e) { return SaveJpeg(p, f, 100, e); },
        [](const QImage &p, const QString &f, QString *e) { return SavePng(p, f, e); },
        [](const QImage &p, const QString &f, QString *e) { return SaveBmp(p, f, e); },
    };
    for (const auto &write : writers) {
        // The file has no extension; each writer is called directly, so the name does not choose
        // the format.
        const QString path = disk.path() + QStringLiteral("/scan");
        QString error;
        QVERIFY2(write(small, path, &error), qPrintable(error));
        const QByteArray before = ReadFile(path);
        QVERIFY(!write(noise, path, &error));
        // The error must be the system's message for ENOSPC, decoded from the local encoding.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(ReadFile(path), before);
        // Only scan remains, so no temporary file survives the failed write.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("scan")});
        // Removed so that the next writer starts with the space free.
        QVERIFY(QFile::remove(path));
    }
}

QUILLORA_TEST_MAIN(TestImageFormats)
#include "tst_imageformats.moc"
