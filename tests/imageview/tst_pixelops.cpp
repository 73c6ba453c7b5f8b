/*
 * Checks the PixelOps image functions on 32-bit images: brightness and ramp tables, grey scale,
 * invert, auto contrast, the blur and sharpen kernels, the vector variants against the plain code,
 * the combined draw-time adjustments, rotation, and how null images are handled. Pixels are
 * written as raw 0xAARRGGBB words through SetPx, read back with Px, and whole images are compared
 * word by word with COMPARE_WORDS. Random images come from a fixed seed, so every data row is
 * reproducible. The tests that change the vector level set it back to BestVectorLevel before
 * returning, so that later tests run at the best level.
 */
#include "imageview/pixelops.h"
#include "imagewords.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QtTest>

using ImageWords::Px;

namespace {

// Every pixel, alpha included, gets a full random word written through scanLine; the same size and
// seed always give the same image.
QImage RandomImage(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = rng.generate();
    }
    return image;
}

// On Format_ARGB32, fill with an unsigned value stores that word as it is, alpha included.
QImage Filled(int w, int h, quint32 pixel)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(pixel);
    return image;
}


// Writes the raw word with no bounds check, so x and y must lie inside the image.
void SetPx(QImage &image, int x, int y, quint32 v)
{
    reinterpret_cast<quint32 *>(image.scanLine(y))[x] = v;
}

// Alpha a, with v in red, green and blue; for example Grey(255, 60) is 0xff3c3c3c.
quint32 Grey(int a, int v)
{
    return (quint32(a) << 24) | (quint32(v) << 16) | (quint32(v) << 8) | quint32(v);
}



} // namespace

class TestPixelOps : public QObject {
    Q_OBJECT

private slots:
    void brightnessTable_data();
    void brightnessTable();
    void brightnessTableShape();
    void makeBrightnessTable();
    void greyScale();
    void invertTwiceRestores();
    void buildRampTable_data();
    void buildRampTable();
    void buildRampTableEqualEnds();
    void autoContrast_data();
    void autoContrast();
    void blurKnownValues();
    void sharpenKnownValues();
    void kernelsLeaveSmallAndUniformImages_data();
    void kernelsLeaveSmallAndUniformImages();
    void vectorisedEqualsPlain_data();
    void vectorisedEqualsPlain();
    void drawTimeAdjustmentsEqualSteps_data();
    void drawTimeAdjustmentsEqualSteps();
    void rotationMapping_data();
    void rotationMapping();
    void rotationRoundTrips();
    void nullImagesAreRefused();
};

void TestPixelOps::brightnessTable_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("110: black") << 110 << 0 << 26;
    QTest::newRow("110: 127") << 110 << 127 << 152;
    QTest::newRow("110: 128 single precision") << 110 << 128 << 154;
    QTest::newRow("50: white") << 50 << 255 << 128;
    QTest::newRow("50: black") << 50 << 0 << 0;
    QTest::newRow("150: black") << 150 << 0 << 128;
    QTest::newRow("150: 127") << 150 << 127 << 255;
    QTest::newRow("90: 128") << 90 << 128 << 103;
    QTest::newRow("90: white") << 90 << 255 << 229;
}

// The table's entry at index, compared as an int.
void TestPixelOps::brightnessTable()
{
    QFETCH(int, brightness);
    QFETCH(int, index);
    QFETCH(int, expected);
    QCOMPARE(int(PixelOps::BrightnessTable(brightness)[index]), expected);
}

// Brightness 100 must map every level to itself.
void TestPixelOps::brightnessTableShape()
{
    const ChannelTable neutral = PixelOps::BrightnessTable(100);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(neutral[i]), i);
    // 150 lifts every level from 127 up to white; every table is non-decreasing.
    const ChannelTable bright = PixelOps::BrightnessTable(150);
    for (int i = 127; i < 256; ++i)
        QCOMPARE(int(bright[i]), 255);
    // Every brightness from 50 to 150, in steps of 10, must give a table that never decreases.
    for (int b = 50; b <= 150; b += 10) {
        const ChannelTable t = PixelOps::BrightnessTable(b);
        for (int i = 1; i < 256; ++i)
            QVERIFY2(t[i] >= t[i - 1], qPrintable(QStringLiteral("b=%1 i=%2").arg(b).arg(i)));
    }
}

// The three pixels go through the 110 table: 0 becomes 26 (0x1a), 127 becomes 152 (0x98), 128
// becomes 154 (0x9a), and 255 stays 255, while alpha is forced to 255 even on transparent pixels.
void TestPixelOps::makeBrightnessTable()
{
    QImage image(3, 1, QImage::Format_ARGB32);
    SetPx(image, 0, 0, 0x10000000u);        // transparent black
    SetPx(image, 1, 0, 0x807f8000u);        // red 127, green 128, blue 0
    SetPx(image, 2, 0, 0x00ffffffu);        // transparent white
    PixelOps::MakeBrightnessTable(image, 110);
    QCOMPARE(Px(image, 0, 0), 0xff1a1a1au);  // 26 everywhere, alpha 255
    QCOMPARE(Px(image, 1, 0), 0xff989a1au);  // 152, 154, 26
    QCOMPARE(Px(image, 2, 0), 0xffffffffu);

    // Brightness 100 leaves the colours as they are.
    QImage random = RandomImage(9, 7, 5);
    // Even at brightness 100 alpha becomes opaque, so the copy it is compared with gets
    // SetAlphaOpaque first.
    QImage copy = random.copy();
    PixelOps::MakeBrightnessTable(random, 100);
    PixelOps::SetAlphaOpaque(copy);
    COMPARE_WORDS(random, copy);
}

void TestPixelOps::greyScale()
{
    QImage image(4, 1, QImage::Format_ARGB32);
    SetPx(image, 0, 0, 0x40ff0000u); // pure red: 61 * 255 >> 8 = 60
    SetPx(image, 1, 0, 0x4000ff00u); // green: 174 * 255 >> 8 = 173
    SetPx(image, 2, 0, 0x400000ffu); // blue: 21 * 255 >> 8 = 20
    SetPx(image, 3, 0, 0x40ffffffu); // white stays white: the weights sum to 256
    QImage grey;
    // With false, the result's alpha is 255; with true (at 433), the source alpha of 0x40 is kept.
    PixelOps::GreyScale(grey, image, false);
    QCOMPARE(Px(grey, 0, 0), Grey(255, 60));
    QCOMPARE(Px(grey, 1, 0), Grey(255, 173));
    QCOMPARE(Px(grey, 2, 0), Grey(255, 20));
    QCOMPARE(Px(grey, 3, 0), Grey(255, 255));
    PixelOps::GreyScale(grey, image, true);
    QCOMPARE(Px(grey, 1, 0), Grey(0x40, 173));
    // Source and destination may be one image.
    PixelOps::GreyScale(image, image, false);
    QCOMPARE(Px(image, 0, 0), Grey(255, 60));
}

// Invert flips every bit of the word, alpha included, so applying it twice, here in place the
// second time, gives back the original.
void TestPixelOps::invertTwiceRestores()
{
    const QImage original = RandomImage(13, 11, 7);
    QImage image;
    PixelOps::Invert(image, original);
    QCOMPARE(Px(image, 0, 0), ~Px(original, 0, 0));
    QCOMPARE(Px(image, 12, 10), ~Px(original, 12, 10));
    PixelOps::Invert(image, image);
    COMPARE_WORDS(image, original);
}

void TestPixelOps::buildRampTable_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    // BuildRampTable(table, lo, 0, 255, hi) writes the levels lo to hi as a ramp from 0 to 255,
    // and leaves the entries outside that span as they were.
    QTest::newRow("100..200 at lo") << 100 << 200 << 100 << 0;
    QTest::newRow("100..200 middle") << 100 << 200 << 150 << 127;
    QTest::newRow("100..200 below hi") << 100 << 200 << 199 << 253;
    QTest::newRow("100..200 at hi") << 100 << 200 << 200 << 255;
    QTest::newRow("0..255 is the identity at 128") << 0 << 255 << 128 << 128;
    QTest::newRow("0..255 below hi") << 0 << 255 << 254 << 254;
    QTest::newRow("two levels: lo") << 10 << 11 << 10 << 0;
    QTest::newRow("two levels: hi") << 10 << 11 << 11 << 255;
    QTest::newRow("outside the span untouched") << 100 << 200 << 99 << 0xaa;
    QTest::newRow("outside the span untouched above") << 100 << 200 << 201 << 0xaa;
}

void TestPixelOps::buildRampTable()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, index);
    QFETCH(int, expected);
    // The table is filled with 0xaa first, so any entry the ramp leaves alone still reads 0xaa.
    ChannelTable table;
    table.fill(0xaa);
    PixelOps::BuildRampTable(table, lo, 0, 255, hi);
    QCOMPARE(int(table[index]), expected);
}

// When lo equals hi there is no span, and every entry keeps the 0x5a it was filled with.
void TestPixelOps::buildRampTableEqualEnds()
{
    ChannelTable table;
    table.fill(0x5a);
    PixelOps::BuildRampTable(table, 77, 0, 255, 77);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(table[i]), 0x5a);
}

// Each colour channel is stretched on its own from its minimum and maximum to 0..255, and alpha
// becomes 255, unless all three channels already cover 0..255.
void TestPixelOps::autoContrast_data()
{
    QTest::addColumn<QImage>("input");
    QTest::addColumn<QImage>("expected");

    {   // red 100..200, green and blue full range
        QImage in(3, 1, QImage::Format_ARGB32), out(3, 1, QImage::Format_ARGB32);
        SetPx(in, 0, 0, 0x80640000u); // red 100, green 0, blue 0
        SetPx(in, 1, 0, 0x80967f40u); // red 150
        SetPx(in, 2, 0, 0x80c8ffffu); // red 200, green 255, blue 255
        SetPx(out, 0, 0, 0xff000000u);
        SetPx(out, 1, 0, 0xff7f7f40u);
        SetPx(out, 2, 0, 0xffffffffu);
        // Red 150 in the span 100..200 becomes 127, the same value as the ramp table's middle row;
        // green and blue already cover 0..255 and keep their values.
        QTest::newRow("red 100..200") << in << out;
    }
    {   // every channel spans 0..255 already: nothing changes, not even alpha
        QImage in(3, 1, QImage::Format_ARGB32);
        SetPx(in, 0, 0, 0x10000000u);
        SetPx(in, 1, 0, 0x20123456u);
        SetPx(in, 2, 0, 0x30ffffffu);
        // No channel needs stretching here, so even alpha values of 0x10, 0x20 and 0x30 are left
        // alone.
        QTest::newRow("already full range") << in << in.copy();
    }
    {   // green is the same everywhere: it keeps its value while red and blue stretch
        QImage in(2, 1, QImage::Format_ARGB32), out(2, 1, QImage::Format_ARGB32);
        SetPx(in, 0, 0, 0xff404020u);
        SetPx(in, 1, 0, 0xff804060u);
        SetPx(out, 0, 0, 0xff004000u);
        SetPx(out, 1, 0, 0xffff40ffu);
        // Red 0x40..0x80 and blue 0x20..0x60 stretch to 0 and 255, while green stays at 0x40;
        // alpha is already 0xff.
        QTest::newRow("flat channel kept") << in << out;
    }
    {   // a flat grey image: no channel has a span
        QImage in = Filled(3, 3, 0x80777777u);
        // None of the channels has a span, so only alpha changes, from 0x80 to 0xff.
        QTest::newRow("flat image") << in << Filled(3, 3, 0xff777777u);
    }
}

void TestPixelOps::autoContrast()
{
    QFETCH(QImage, input);
    QFETCH(QImage, expected);
    // The data row's image is left untouched; the function works on a copy.
    QImage image = input.copy();
    PixelOps::AutoContrastBitmap(image);
    COMPARE_WORDS(image, expected);
}

void TestPixelOps::blurKnownValues()
{
    // One bright pixel: its own result uses weight 4, the neighbour's weight 2. The
    // neighbour must see the original 160, not the already blurred 40.
    QImage image = Filled(4, 3, 0x00000000u);
    SetPx(image, 1, 1, 0xa0a0a0a0u);
    QImage out;
    // The kernel weights read off these numbers are 4 at the centre and 2 at the side neighbours,
    // divided by 16; pixels on the image edge are copied through.
    PixelOps::BlurBitmap(out, image);
    QCOMPARE(Px(out, 1, 1), 0x28282828u); // 160 * 4 / 16 = 40, alpha too
    QCOMPARE(Px(out, 2, 1), 0x14141414u); // 160 * 2 / 16 = 20
    // Border pixels keep their values, even next to the bright one.
    QCOMPARE(Px(out, 1, 0), 0u);
    QCOMPARE(Px(out, 0, 1), 0u);
    // Truncating division: a sum of 15 gives 0.
    QImage small = Filled(3, 3, 0u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            SetPx(small, x, y, 1u);
    SetPx(small, 0, 0, 0u);
    PixelOps::BlurBitmap(out, small);
    QCOMPARE(Px(out, 1, 1), 0u);
}

void TestPixelOps::sharpenKnownValues()
{
    QImage image = Filled(4, 3, 0x64646464u); // 100 everywhere
    SetPx(image, 1, 1, 0x78786478u);           // 120 in alpha, red and blue, green 100
    QImage out;
    // The kernel is 5 times the centre minus the four side neighbours.
    PixelOps::SharpenKernel(out, image);
    QCOMPARE(Px(out, 1, 1), 0xc8c864c8u); // 5 * 120 - 400 = 200
    QCOMPARE(Px(out, 2, 1), 0x50506450u); // 500 - 100 - 100 - 120 - 100 = 80, from the source
    // Clamping at both ends.
    QImage peak = Filled(3, 3, 0x10101010u);
    SetPx(peak, 1, 1, 0xf0f0f000u);
    PixelOps::SharpenKernel(out, peak);
    QCOMPARE(Px(out, 1, 1), 0xffffff00u);
    // SharpenBitmap is blur then sharpen.
    QImage random = RandomImage(9, 8, 3);
    QImage stepwise;
    PixelOps::BlurBitmapPlain(stepwise, random);
    PixelOps::SharpenKernelPlain(stepwise, stepwise);
    // SharpenBitmap works in place and must give exactly what the two plain whole-image passes
    // give.
    PixelOps::SharpenBitmap(random);
    COMPARE_WORDS(random, stepwise);
}

void TestPixelOps::kernelsLeaveSmallAndUniformImages_data()
{
    QTest::addColumn<QImage>("input");
    // An image 2 wide or 2 high has only edge pixels, so both kernels must copy it unchanged.
    QTest::newRow("2 pixels wide") << RandomImage(2, 9, 1);
    QTest::newRow("2 pixels high") << RandomImage(9, 2, 2);
    QTest::newRow("1x1") << RandomImage(1, 1, 3);
    // On a uniform image, blur gives 16v / 16 = v and sharpen gives 5v - 4v = v, so nothing
    // changes.
    QTest::newRow("uniform") << Filled(17, 5, 0x80c01040u);
}

void TestPixelOps::kernelsLeaveSmallAndUniformImages()
{
    QFETCH(QImage, input);
    QImage blurred, sharpened;
    PixelOps::BlurBitmap(blurred, input);
    PixelOps::SharpenKernel(sharpened, input);
    COMPARE_WORDS(blurred, input);
    COMPARE_WORDS(sharpened, input);
    QImage inPlace = input.copy();
    PixelOps::SharpenBitmap(inPlace);
    COMPARE_WORDS(inPlace, input);
}

void TestPixelOps::vectorisedEqualsPlain_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("seed");
    // Widths and heights range from the smallest one that has an interior pixel up to 101; the
    // seed counts up from 10, so each row gets a different image.
    const int sizes[][2] = {{3, 3}, {4, 3}, {5, 7}, {17, 9}, {33, 31}, {64, 5}, {101, 3}, {3, 50}};
    int seed = 10;
    for (const auto &s : sizes)
        QTest::addRow("%dx%d", s[0], s[1]) << s[0] << s[1] << seed++;
}

void TestPixelOps::vectorisedEqualsPlain()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, seed);
    // Random words hit every overflow and clamp case; a noisy but smooth picture hits the
    // ordinary ones.
    const QImage image = RandomImage(w, h, quint32(seed));
    QImage plainBlur, plainSharpen, plainBoth;
    PixelOps::BlurBitmapPlain(plainBlur, image);
    PixelOps::SharpenKernelPlain(plainSharpen, image);
    PixelOps::SharpenKernelPlain(plainBoth, plainBlur);
    // Every vector variant this processor has, against the plain code.
    const PixelOps::VectorLevel best = PixelOps::BestVectorLevel();
    // The loop tries every level from Sse2 up to the best one the processor supports; when the
    // best is Plain it runs no passes, and the test then reports a skip.
    for (int level = int(PixelOps::VectorLevel::Sse2); level <= int(best); ++level) {
        PixelOps::SetVectorLevel(PixelOps::VectorLevel(level));
        QImage fast;
        PixelOps::BlurBitmap(fast, image);
        COMPARE_WORDS(fast, plainBlur);
        PixelOps::SharpenKernel(fast, image);
        COMPARE_WORDS(fast, plainSharpen);
        // The in-place row-by-row sharpening equals the two whole-image passes.
        QImage inPlace = image.copy();
        PixelOps::SharpenBitmap(inPlace);
        COMPARE_WORDS(inPlace, plainBoth);
    }
    // The level is set back before QSKIP, because QSKIP leaves the function.
    PixelOps::SetVectorLevel(best);
    if (best == PixelOps::VectorLevel::Plain)
        QSKIP("This processor has no vector code to compare");
}

void TestPixelOps::drawTimeAdjustmentsEqualSteps_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("contrast");
    QTest::addColumn<bool>("sharpen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("level");
    // Bits 0, 1 and 2 of mask switch grey, contrast and sharpen, so each brightness gets all 8
    // combinations at the best level.
    for (int b : {100, 60, 130, 150})
        for (int mask = 0; mask < 8; ++mask)
            QTest::addRow("b%d grey%d contrast%d sharpen%d", b, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1)
                << b << bool(mask & 1) << bool(mask & 2) << bool(mask & 4) << QSize(23, 17)
                << int(PixelOps::BestVectorLevel());
    // Wider rows run several vector iterations and a tail, at every vector level.
    for (int level = 0; level <= 2; ++level) {
        QTest::addRow("all on, 71x9, level %d", level) << 120 << true << true << true << QSize(71, 9) << level;
        QTest::addRow("no grey, 71x9, level %d", level) << 80 << false << true << true << QSize(71, 9) << level;
    }
}

void TestPixelOps::drawTimeAdjustmentsEqualSteps()
{
    QFETCH(int, brightness);
    QFETCH(bool, grey);
    QFETCH(bool, contrast);
    QFETCH(bool, sharpen);
    QFETCH(QSize, size);
    QFETCH(int, level);
    // A picture of limited range (so auto contrast has work to do) with a transparent corner.
    QImage image = RandomImage(size.width(), size.height(), 99);
    // Red is limited to 60..159, green to 20..69 and blue to 120..209, with each pixel's alpha
    // kept, so auto contrast has ranges to stretch.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = Px(image, x, y);
            const int r = 60 + int((p >> 16) & 0xff) % 100, g = 20 + int((p >> 8) & 0xff) % 50;
            const int b = 120 + int(p & 0xff) % 90;
            SetPx(image, x, y, (p & 0xff000000u) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b));
        }
    // One transparent black pixel, to check that alpha is made opaque before the other steps.
    SetPx(image, 0, 0, 0x00000000u);

    // The adjustments one after the other, as separate whole-image steps.
    QImage expected = image.copy();
    // This sequence of separate steps is the reference: opaque alpha, brightness when it is not
    // 100, grey, contrast, and then plain blur and plain sharpen.
    PixelOps::SetAlphaOpaque(expected);
    if (brightness != 100)
        PixelOps::MakeBrightnessTable(expected, brightness);
    if (grey)
        PixelOps::GreyScale(expected, expected, false);
    if (contrast)
        PixelOps::AutoContrastBitmap(expected);
    if (sharpen) {
        PixelOps::BlurBitmapPlain(expected, expected);
        PixelOps::SharpenKernelPlain(expected, expected);
    }
    // The skip comes before SetVectorLevel is called, so a skipped row leaves the level as it
    // found it.
    if (level > int(PixelOps::BestVectorLevel()))
        QSKIP("This processor lacks that vector code");
    PixelOps::SetVectorLevel(PixelOps::VectorLevel(level));
    PixelOps::ApplyDrawTimeAdjustments(image, brightness, grey, contrast, sharpen);
    // The level is restored before the comparison, because a failing QCOMPARE returns at once.
    PixelOps::SetVectorLevel(PixelOps::BestVectorLevel());
    COMPARE_WORDS(image, expected);
}

void TestPixelOps::rotationMapping_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("kind"); // 1 clockwise, 2 half turn, 3 counter-clockwise, 0 none
    // Turns are taken modulo 4: 1 and -3 are a quarter turn clockwise, 2 and -2 a half turn, 3 and
    // -1 a quarter turn the other way, and 0 and 4 no turn.
    for (int t : {1, -3})
        QTest::addRow("%d", t) << t << 1;
    for (int t : {2, -2})
        QTest::addRow("%d", t) << t << 2;
    for (int t : {3, -1})
        QTest::addRow("%d", t) << t << 3;
    QTest::addRow("0") << 0 << 0;
    QTest::addRow("4") << 4 << 0;
}

void TestPixelOps::rotationMapping()
{
    QFETCH(int, turns);
    QFETCH(int, kind);
    // 3 wide, 2 high, every pixel different:
    //   a b c
    //   d e f
    const int bw = 3, bh = 2;
    QImage image(bw, bh, QImage::Format_ARGB32);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            SetPx(image, x, y, 0xff000000u | quint32(y * 16 + x));
    const QImage out = PixelOps::Rotate(image, turns);
    // A quarter turn in either direction swaps width and height.
    QCOMPARE(out.size(), kind % 2 ? QSize(bh, bw) : QSize(bw, bh));
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            QPoint to(x, y);
            // Clockwise, (x, y) goes to (bh - 1 - y, x): d at (0, 1) lands on (0, 0), and a at (0,
            // 0) on (1, 0).
            if (kind == 1)
                to = QPoint(bh - 1 - y, x);
            else if (kind == 2)
                to = QPoint(bw - 1 - x, bh - 1 - y);
            else if (kind == 3)
                to = QPoint(y, bw - 1 - x);
            QCOMPARE(Px(out, to.x(), to.y()), Px(image, x, y));
        }
    if (kind == 1) {
        // Clockwise, the bottom-left pixel d comes to the top-left corner.
        QCOMPARE(Px(out, 0, 0), 0xff000010u);
        QCOMPARE(Px(out, 1, 0), 0xff000000u);
    }
}

void TestPixelOps::rotationRoundTrips()
{
    const QImage original = RandomImage(67, 130, 4); // larger than one rotation block
    QImage image = original;
    for (int i = 0; i < 4; ++i)
        image = PixelOps::Rotate(image, 1);
    COMPARE_WORDS(image, original);
    // From rot0 a left turn is rot270, which is the same as three right turns.
    const QImage left = PixelOps::Rotate(original, TVylRotation::rot0, TVylRotation::rot270);
    QImage right3 = original;
    for (int i = 0; i < 3; ++i)
        right3 = PixelOps::Rotate(right3, 1);
    COMPARE_WORDS(left, right3);
    // A half turn undone by -2, and rot90 to rot270 undone by the reverse, must both give back the
    // original exactly.
    COMPARE_WORDS(PixelOps::Rotate(PixelOps::Rotate(original, 2), -2), original);
    COMPARE_WORDS(PixelOps::Rotate(PixelOps::Rotate(original, TVylRotation::rot90, TVylRotation::rot270),
                                   TVylRotation::rot270, TVylRotation::rot90),
                  original);
}

void TestPixelOps::nullImagesAreRefused()
{
    const QImage null;
    QImage dest = Filled(2, 2, 0x12345678u);
    // QTest::ignoreMessage expects each warning once, and the test fails if it never arrives, so
    // every call here must print exactly that warning.
    QTest::ignoreMessage(QtWarningMsg, "The source is nil");
    PixelOps::BlurBitmap(dest, null);
    // A refused call leaves the destination's pixels unchanged.
    QCOMPARE(Px(dest, 0, 0), 0x12345678u);
    QTest::ignoreMessage(QtWarningMsg, "The source is nil");
    PixelOps::Invert(dest, null);
    QTest::ignoreMessage(QtWarningMsg, "The source is nil");
    PixelOps::GreyScale(dest, null, true);
    QCOMPARE(Px(dest, 1, 1), 0x12345678u);
    QTest::ignoreMessage(QtWarningMsg, "The source is nil");
    // Rotate gives back a null image for a null source.
    QVERIFY(PixelOps::Rotate(null, 1).isNull());

    QImage nothing;
    // The functions that work in place warn when given a null image and leave it null.
    QTest::ignoreMessage(QtWarningMsg, "Destination is nil");
    PixelOps::AutoContrastBitmap(nothing);
    QTest::ignoreMessage(QtWarningMsg, "Destination is nil");
    PixelOps::SharpenBitmap(nothing);
    QTest::ignoreMessage(QtWarningMsg, "Destination is nil");
    PixelOps::MakeBrightnessTable(nothing, 120);
    QTest::ignoreMessage(QtWarningMsg, "Destination is nil");
    PixelOps::ApplyDrawTimeAdjustments(nothing, 120, true, true, true);
    QVERIFY(nothing.isNull());

    // Other pixel formats are worked on as 32-bit words.
    QImage rgb(3, 3, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    // Colour 10, 20, 30 is read as the word 0xff0a141e, and inverting it clears alpha too; the
    // destination comes out as ARGB32.
    PixelOps::Invert(dest, rgb);
    QCOMPARE(dest.format(), QImage::Format_ARGB32);
    QCOMPARE(Px(dest, 1, 1), ~0xff0a141eu);
}

QUILLORA_TEST_MAIN(TestPixelOps)
#include "tst_pixelops.moc"
