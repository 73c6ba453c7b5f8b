/*
 * Checks the image scaler against rules that should hold for every filter: an exact copy at scale
 * 1, tiles that match the whole result, vector code paths equal to the plain path, flat colours
 * that stay flat, checkerboards that average to grey, and well-shaped kernels. The `_data` slots
 * fill either a filter column or a 7-filter by 7-scale grid, and the test slots read those rows
 * with QFETCH. TestPicture and ScaledSize build the inputs and the expected output sizes that
 * several slots share. Pixels are compared as raw 32-bit ARGB words.
 */
#include "imageview/resampler.h"
#include "imagewords.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

// Registers the enum so that QTest::addColumn and QFETCH can carry it in the data table.
Q_DECLARE_METATYPE(TStretchFilter)

using ImageWords::Px;
using ImageWords::SameWords;

namespace {

// kFilters and kFilterNames are parallel arrays read with the same index, so their order must
// match. The loops below use the literal 7 as their length.
const TStretchFilter kFilters[] = {TStretchFilter::sfNearest, TStretchFilter::sfDraft,   TStretchFilter::sfLinear,
                                   TStretchFilter::sfCosine,  TStretchFilter::sfSpline,  TStretchFilter::sfLanczos,
                                   TStretchFilter::sfMitchell};
const char *const kFilterNames[] = {"nearest", "draft", "linear", "cosine", "spline", "lanczos", "mitchell"};


// A noisy but mostly smooth picture with full-range jumps, so negative lobes overshoot
// and the clamps are exercised.
QImage TestPicture(int w, int h, quint32 seed)
{
    // A fixed seed draws the same picture on every run, so a failing row can be reproduced.
    QRandomGenerator rng(seed);
    // Format_ARGB32 keeps each pixel as one 0xAARRGGBB word, which lets the loop write whole
    // pixels through a quint32 pointer.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        // (x / 5 + y / 3) % 2 lays 5x3 cells out as a checker. For example, x=7, y=1 gives 1 + 0 =
        // 1, a random colour with alpha of at least 0xc0. Even cells are opaque and dark, with
        // each channel at most 0x0f.
        for (int x = 0; x < w; ++x)
            row[x] = (x / 5 + y / 3) % 2 ? rng.generate() | 0xc0000000u : 0xff000000u | (rng.generate() & 0x0f0f0f);
    }
    return image;
}

QSize ScaledSize(const QImage &image, double scale)
{
    // nearbyint in the default mode rounds to nearest with ties to even. For example, 41 x 0.33 =
    // 13.53 gives 14 and 27 x 0.33 = 8.91 gives 9.
    return QSize(int(std::nearbyint(image.width() * scale)), int(std::nearbyint(image.height() * scale)));
}



void AddFilterRows()
{
    // Adds one row per filter, named by kFilterNames.
    QTest::addColumn<TStretchFilter>("filter");
    for (int f = 0; f < 7; ++f)
        QTest::newRow(kFilterNames[f]) << kFilters[f];
}

void AddFilterScaleRows()
{
    // Adds 49 rows, each named like "linear 0.33", which cover scales both below and above 1.
    QTest::addColumn<TStretchFilter>("filter");
    QTest::addColumn<double>("scale");
    for (int f = 0; f < 7; ++f)
        for (double s : {0.2, 0.33, 0.5, 0.77, 1.37, 2.5, 4.0})
            QTest::addRow("%s %g", kFilterNames[f], s) << kFilters[f] << s;
}

} // namespace

class TestResampler : public QObject {
    Q_OBJECT

private slots:
    void identityAtScaleOne_data() { AddFilterRows(); }
    void identityAtScaleOne();
    void tilesCompose_data() { AddFilterScaleRows(); }
    void tilesCompose();
    void vectorisedEqualsPlain_data() { AddFilterScaleRows(); }
    void vectorisedEqualsPlain();
    void constantStaysConstant_data() { AddFilterScaleRows(); }
    void constantStaysConstant();
    void checkerboardAverages_data();
    void checkerboardAverages();
    void nearestPicksPixels_data();
    void nearestPicksPixels();
    void linearEnlargesBetweenNeighbours();
    void kernelsAreNormalisedShapes_data() { AddFilterRows(); }
    void kernelsAreNormalisedShapes();
    void badArguments();
};

void TestResampler::identityAtScaleOne()
{
    QFETCH(TStretchFilter, filter);
    // ScaleRegion's rectangle is given in output coordinates, so at scale 1 the part (3,5,11,7)
    // must equal the same rectangle copied from the source.
    const QImage image = TestPicture(29, 17, 1);
    COMPARE_WORDS(Resampler::ScaleRegion(image, 1.0, filter, image.rect()), image);
    COMPARE_WORDS(Resampler::ScaleRegionPlain(image, 1.0, filter, image.rect()), image);
    const QRect part(3, 5, 11, 7);
    COMPARE_WORDS(Resampler::ScaleRegion(image, 1.0, filter, part), image.copy(part));
    // Beyond the edge the edge pixels repeat.
    const QImage beyond = Resampler::ScaleRegion(image, 1.0, filter, QRect(-2, 15, 4, 4));
    // The region (-2,15,4,4) covers output x -2..1 and y 15..18. beyond(0,3) is output (-2,18),
    // which clamps to source (0,16), the last row of 17. beyond(3,0) is output (1,15), which lies
    // inside the source.
    QCOMPARE(Px(beyond, 0, 3), Px(image, 0, 16));
    QCOMPARE(Px(beyond, 3, 0), Px(image, 1, 15));
}

void TestResampler::tilesCompose()
{
    QFETCH(TStretchFilter, filter);
    QFETCH(double, scale);
    const QImage image = TestPicture(41, 27, 2);
    const QSize size = ScaledSize(image, scale);
    const QImage whole = Resampler::ScaleRegion(image, scale, filter, QRect(QPoint(0, 0), size));
    QCOMPARE(whole.size(), size);
    // Tiles of odd sizes, including 1-pixel strips at the far edges.
    const int tw = std::max(1, size.width() / 3 + 1), th = std::max(1, size.height() / 4 + 1);
    for (int y = 0; y < size.height(); y += th)
        for (int x = 0; x < size.width(); x += tw) {
            const QRect tile = QRect(x, y, tw, th).intersected(QRect(QPoint(0, 0), size));
            const QImage part = Resampler::ScaleRegion(image, scale, filter, tile);
            QString where;
            // SameWords writes into where a description of the first difference, which goes into
            // the failure message.
            QVERIFY2(SameWords(part, whole.copy(tile), &where),
                     qPrintable(QStringLiteral("tile at %1,%2: %3").arg(tile.x()).arg(tile.y()).arg(where)));
        }
}

void TestResampler::vectorisedEqualsPlain()
{
    QFETCH(TStretchFilter, filter);
    QFETCH(double, scale);
    QRandomGenerator rng(7);
    QImage noise(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            reinterpret_cast<quint32 *>(noise.scanLine(y))[x] = rng.generate();
    // The 2x3 picture is smaller than the wider kernels, so most taps fall outside it and get
    // clamped.
    for (const QImage &image : {noise, TestPicture(37, 23, 3), TestPicture(2, 3, 4)}) {
        const QSize size = ScaledSize(image, scale);
        // Odd widths leave tails for the vector loops; the offset region starts mid-image.
        for (const QRect &r : {QRect(QPoint(0, 0), size), QRect(1, 1, std::max(1, size.width() - 2), 5),
                               QRect(-3, -2, 7, 3)}) {
            // The plain result is the reference, computed once per region outside the level loop.
            const QImage plain = Resampler::ScaleRegionPlain(image, scale, filter, r);
            // Every vector variant this processor has.
            for (int level = int(PixelOps::VectorLevel::Sse2); level <= int(PixelOps::BestVectorLevel()); ++level) {
                PixelOps::SetVectorLevel(PixelOps::VectorLevel(level));
                const QImage fast = Resampler::ScaleRegion(image, scale, filter, r);
                // The level is restored right after the call and before any check can end the
                // slot, so later rows and tests run at the best level.
                PixelOps::SetVectorLevel(PixelOps::BestVectorLevel());
                COMPARE_WORDS(fast, plain);
            }
        }
    }
}

void TestResampler::constantStaysConstant()
{
    QFETCH(TStretchFilter, filter);
    QFETCH(double, scale);
    // Opaque black, opaque white and a half-transparent colour with uneven channels must each come
    // out word for word. If the weights did not add up to exactly one after rounding, the value
    // would shift.
    for (quint32 colour : {0xff000000u, 0xffffffffu, 0x80c03f01u}) {
        QImage image(23, 19, QImage::Format_ARGB32);
        image.fill(colour);
        const QSize size = ScaledSize(image, scale);
        const QImage out = Resampler::ScaleRegion(image, scale, filter, QRect(QPoint(0, 0), size));
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(Px(out, x, y), colour);
    }
}

void TestResampler::checkerboardAverages_data()
{
    QTest::addColumn<TStretchFilter>("filter");
    QTest::addColumn<double>("scale");
    for (int f = 1; f < 7; ++f) // nearest picks single pixels, it does not average
        for (double s : {0.5, 0.25})
            QTest::addRow("%s %g", kFilterNames[f], s) << kFilters[f] << s;
}

void TestResampler::checkerboardAverages()
{
    QFETCH(TStretchFilter, filter);
    QFETCH(double, scale);
    QImage board(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<quint32 *>(board.scanLine(y))[x] = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
    const QSize size = ScaledSize(board, scale);
    const QImage out = Resampler::ScaleRegion(board, scale, filter, QRect(QPoint(0, 0), size));
    // Away from the edges (where clamping repeats one colour) every output is mid-grey.
    const int margin = 4; // output pixels: the widest kernel reaches 3 of them
    for (int y = margin; y < size.height() - margin; ++y)
        for (int x = margin; x < size.width() - margin; ++x) {
            const quint32 p = Px(out, x, y);
            // v is the green byte. The true mean of 0 and 255 is 127.5, so both neighbours are
            // accepted, and blue must match v exactly.
            const int v = int((p >> 8) & 0xff);
            QVERIFY2(v >= 127 && v <= 128, qPrintable(QStringLiteral("(%1, %2) = %3").arg(x).arg(y).arg(v)));
            QCOMPARE(p >> 24, 0xffu);
            QCOMPARE(int(p & 0xff), v);
        }
}

void TestResampler::nearestPicksPixels_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("x3") << 3.0;
    QTest::newRow("x2") << 2.0;
    // At 1/3 the 12x9 image becomes 4x3, and each output pixel covers one 3x3 block.
    QTest::newRow("1/3") << 1.0 / 3.0;
    QTest::newRow("x2.5") << 2.5;
}

void TestResampler::nearestPicksPixels()
{
    QFETCH(double, scale);
    QImage image(12, 9, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reinterpret_cast<quint32 *>(image.scanLine(y))[x] = 0xff000000u | quint32(y << 8 | x);
    const QSize size = ScaledSize(image, scale);
    const QImage out = Resampler::ScaleRegion(image, scale, TStretchFilter::sfNearest, QRect(QPoint(0, 0), size));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The source pixel under the output pixel's centre.
            const int sx = int(std::floor((x + 0.5) / scale)), sy = int(std::floor((y + 0.5) / scale));
            QCOMPARE(Px(out, x, y), Px(image, sx, sy));
        }
    if (scale == 3.0) {
        // At scale 3, output (5,2) has its centre at source (1.83, 0.83), which gives 0xff000001.
        // Output (6,3) maps to (2.17, 1.17), which gives 0xff000102.
        QCOMPARE(Px(out, 5, 2), 0xff000001u);
        QCOMPARE(Px(out, 6, 3), 0xff000102u);
    }
    if (scale < 1.0)
        QCOMPARE(Px(out, 1, 2), Px(image, 4, 7)); // the middle pixel of each 3x3 block
}

void TestResampler::linearEnlargesBetweenNeighbours()
{
    // Two pixels, black and white, doubled: output centres fall at -0.25, 0.25, 0.75 and
    // 1.25 source pixels, so the inner two get 1/4 and 3/4 of white; the outer ones clamp.
    QImage image(2, 1, QImage::Format_ARGB32);
    reinterpret_cast<quint32 *>(image.scanLine(0))[0] = 0xff000000u;
    reinterpret_cast<quint32 *>(image.scanLine(0))[1] = 0xffffffffu;
    for (TStretchFilter f : {TStretchFilter::sfLinear, TStretchFilter::sfDraft}) {
        // The 4x2 region is exactly the doubled size, so both output rows repeat the single source
        // row.
        const QImage out = Resampler::ScaleRegion(image, 2.0, f, QRect(0, 0, 4, 2));
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(Px(out, 0, y), 0xff000000u);
            QCOMPARE(Px(out, 1, y), 0xff404040u); // 63.75
            QCOMPARE(Px(out, 2, y), 0xffbfbfbfu); // 191.25
            QCOMPARE(Px(out, 3, y), 0xffffffffu);
        }
    }
    // Draft shrinks by averaging the area covered: four pixels into one.
    QImage row(8, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 8; ++x)
        reinterpret_cast<quint32 *>(row.scanLine(0))[x] = 0xff000000u | quint32(x * 10);
    const QImage out = Resampler::ScaleRegion(row, 0.25, TStretchFilter::sfDraft, QRect(0, 0, 2, 1));
    QCOMPARE(Px(out, 0, 0), 0xff00000fu); // (0 + 10 + 20 + 30) / 4
    QCOMPARE(Px(out, 1, 0), 0xff000037u); // (40 + 50 + 60 + 70) / 4
}

void TestResampler::kernelsAreNormalisedShapes()
{
    QFETCH(TStretchFilter, filter);
    // Symmetric, peaked at 0, zero at and beyond the radius.
    const double r = Resampler::FilterRadius(filter);
    // Each filter's support radius must lie between 0.5 and 3 source pixels.
    QVERIFY(r >= 0.5 && r <= 3.0);
    QVERIFY(Resampler::FilterWeight(filter, 0.0) > 0.0);
    QCOMPARE(Resampler::FilterWeight(filter, r + 0.01), 0.0);
    // Symmetry is also checked past the radius of the narrow filters, for example 2.5 against a
    // radius of 0.5, where both sides must be zero.
    for (double x : {0.1, 0.3, 0.6, 1.2, 2.5})
        QCOMPARE(Resampler::FilterWeight(filter, x), Resampler::FilterWeight(filter, -x));
    // Samples 0.05, 0.15 and so on up to the radius. The weight may rise and fall, but it never
    // exceeds the peak at 0.
    for (double x = 0.05; x < r; x += 0.1)
        QVERIFY(Resampler::FilterWeight(filter, x) <= Resampler::FilterWeight(filter, 0.0));
}

void TestResampler::badArguments()
{
    const QImage image = TestPicture(5, 5, 5);
    // ignoreMessage swallows that one warning and fails the test if it is never printed, so the
    // null source must report it.
    QTest::ignoreMessage(QtWarningMsg, "The source is nil");
    QVERIFY(Resampler::ScaleRegion(QImage(), 2.0, TStretchFilter::sfLanczos, QRect(0, 0, 4, 4)).isNull());
    QVERIFY(Resampler::ScaleRegion(image, 0.0, TStretchFilter::sfLanczos, QRect(0, 0, 4, 4)).isNull());
    QVERIFY(Resampler::ScaleRegion(image, -1.0, TStretchFilter::sfLanczos, QRect(0, 0, 4, 4)).isNull());
    QVERIFY(Resampler::ScaleRegion(image, 2.0, TStretchFilter::sfLanczos, QRect()).isNull());
    // A 1x1 source scales to a flat block.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(0xff336699u);
    // A 7x7 region at 7.3 takes every tap from the single pixel through edge clamping, so all
    // outputs repeat it.
    const QImage big = Resampler::ScaleRegion(dot, 7.3, TStretchFilter::sfLanczos, QRect(0, 0, 7, 7));
    QCOMPARE(Px(big, 6, 6), 0xff336699u);
    // Other pixel formats are read as 32-bit words.
    QImage rgb(4, 4, QImage::Format_RGB888);
    rgb.fill(QColor(1, 2, 3));
    const QImage out = Resampler::ScaleRegion(rgb, 0.5, TStretchFilter::sfMitchell, QRect(0, 0, 2, 2));
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    // The expected word has alpha 0xff and channels 1, 2 and 3, the colour used in the fill.
    QCOMPARE(Px(out, 1, 1), 0xff010203u);
}

QUILLORA_TEST_MAIN(TestResampler)
#include "tst_resampler.moc"
