// The image view widget driven offscreen: loading, start positions, adjustments and filters
// checked on the pixels the control actually draws.
#include "imageview/imageformats.h"
#include "imageview/imgview.h"
#include "imageview/imgviewsettings.h"
#include "imageview/pixelops.h"
#include "imageview/rangebar.h"
#include "imageview/resampler.h"
#include "common/messagebox.h"
#include "testenv.h"

#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A page-like test picture: gradients in all three channels with noise and dark strokes, so
// that every filter and adjustment changes something visible.
QImage MakePicture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A fixed seed makes the picture reproducible, so two calls with the same seed give equal
    // images, and a saved file equals the image kept in memory.
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Each channel stays inside 0..255 without clamping: red reaches at most 40 + 159 + 29
            // = 228 because 160 * x / w tops out at 159 for x < w, green at most 60 + 119 + 29 =
            // 208, and blue runs from 90 to 149.
            int r = 40 + 160 * x / w + int(rng.bounded(30));
            int g = 60 + 120 * y / h + int(rng.bounded(30));
            int b = 90 + 60 * ((x + y) % 64) / 64;
            // Dark strokes fall in 7 of every 35 rows (y 0..6, 35..41, ...). Inside those rows, 9
            // of every 12 columns are dark, because columns with (x / 3) % 4 == 0 are left out.
            // Stroke pixels get an equal grey between 25 and 44.
            if ((y / 7) % 5 == 0 && (x / 3) % 4 != 0)
                r = g = b = 25 + int(rng.bounded(20));
            // qRgb always sets alpha to 255, so the picture is fully opaque.
            row[x] = qRgb(r, g, b);
        }
    }
    return img;
}

// First differing pixel (RGB only), or an empty string when the images agree.
QString CompareRgb(const QImage &actual, const QImage &expected)
{
    // The size check comes first, because the pixel loop below indexes both images with the actual
    // image's dimensions.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    // Both images are converted to ARGB32 so their raw QRgb words can be compared whatever format
    // they came in, such as the grabbed widget image or a loaded file.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *re = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] & 0xffffff) != (re[x] & 0xffffff))
                return QStringLiteral("pixel (%1, %2): %3, expected %4")
                    .arg(x).arg(y).arg(ra[x] & 0xffffff, 6, 16, QLatin1Char('0')).arg(re[x] & 0xffffff, 6, 16, QLatin1Char('0'));
    }
    // Callers compare the result against QString(), so on failure the text of the first mismatch
    // appears in the test log.
    return QString();
}

// Counts beeps instead of sounding them, so a test can check how many rejected calls signalled the
// user.
class BeepCountingView : public TVylImgView
{
public:
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

// The widget is resized to the viewport plus this bar thickness on each axis, so the viewport
// comes out exactly 400 x 300, the size every expected image here is built at.
constexpr int Bar = 17;
const QSize ViewportSize(400, 300);

// Gives each test a fresh folder and catches every message box the code under test shows. It
// records the message and answers Ok so nothing waits for a user. The destructor unhooks the
// answerer because the lambda captures this and must not outlive the fixture.
struct Fixture {
    QString folder;
    QList<ShownMessage> messages;

    Fixture()
    {
        folder = TestEnv::FreshFolder();
        SetMessageAnswerer([this](const ShownMessage &m) {
            messages.append(m);
            return QMessageBox::Ok;
        });
    }
    ~Fixture() { SetMessageAnswerer(nullptr); }

    // A null format lets QImage pick the format from the file suffix, and quality -1 is QImage's
    // default. A failed write aborts the whole run through qFatal, because every later check would
    // be meaningless.
    QString Save(const QImage &img, const QString &name, const char *format = nullptr, int quality = -1)
    {
        const QString path = folder + QLatin1Char('/') + name;
        if (!img.save(path, format, quality))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// A shown view with a 400 x 300 viewport, not centred (as in the program's windows).
void Prepare(TVylImgView &view)
{
    // Setting the bar size and non-centred placement makes the view's geometry predictable. The
    // background colour chosen here is the one the expected images are filled with.
    view.SetScrollBarSize(Bar);
    view.SetCentered(false);
    view.SetColor(QColor(0x33, 0x66, 0x99));
    view.resize(ViewportSize.width() + Bar, ViewportSize.height() + Bar);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// What the control draws in its viewport, through its real paint path.
QImage Shown(TVylImgView &view)
{
    // grab() renders the widget through its normal paint path. Cropping to the viewport rectangle
    // removes the scroll bars and corner, leaving only what the image area shows.
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(view.GetViewportRect());
}

}

// Each private slot is run by QTest as one test. A slot ending in _data supplies the rows for the
// slot of the same name.
class TestImgView : public QObject
{
    Q_OBJECT

private slots:
    void scrollBarSizeZeroIsStyleExtent()
    {
        TVylImgView view;
        view.resize(500, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
        QCOMPARE(view.GetViewportRect(), QRect(0, 0, 500 - extent, 400 - extent));
        // The horizontal bar runs along the bottom and the vertical bar along the right, each as
        // long as the viewport, which leaves the bottom-right square free.
        QCOMPARE(view.HorScrollBar()->geometry(), QRect(0, 400 - extent, 500 - extent, extent));
        QCOMPARE(view.VertScrollBar()->geometry(), QRect(500 - extent, 0, extent, 400 - extent));
        QVERIFY(view.SmoothScroll());
        // Steps are 5 % of the viewport width horizontally and 10 % of its height vertically. For
        // example, a 400 x 300 viewport gives 400 * 5 / 100 = 20 and 300 * 10 / 100 = 30, as
        // pageDownAndSteps confirms.
        QCOMPARE(view.HorScrollBar()->Increment(), (500 - extent) * 5 / 100);
        QCOMPARE(view.VertScrollBar()->Increment(), (400 - extent) * 10 / 100);
    }

    void startPosition_data()
    {
        QTest::addColumn<int>("positioning");
        QTest::addColumn<bool>("leftPage");
        QTest::addColumn<QPoint>("expected");
        // Bitmap 2000 x 1500 in a 400 x 300 viewport; start vertical 100, left 120, right 300.
        QTest::newRow("centre") << int(THorizontalPositioningType::hptCenter) << true << QPoint(800, 100);
        // With the same edge for all pages, a right page still starts at the left value, 120.
        QTest::newRow("same edge for all") << int(THorizontalPositioningType::hptDiffEdgeAll) << false << QPoint(120, 100);
        QTest::newRow("left page") << int(THorizontalPositioningType::hptDiffEdgeLeftRight) << true << QPoint(120, 100);
        // With separate left and right edges, a right page starts at the right value, 300.
        QTest::newRow("right page") << int(THorizontalPositioningType::hptDiffEdgeLeftRight) << false << QPoint(300, 100);
    }
    void startPosition()
    {
        QFETCH(int, positioning);
        QFETCH(bool, leftPage);
        QFETCH(QPoint, expected);
        Fixture fx;
        const QString path = fx.Save(MakePicture(2000, 1500, 1), QStringLiteral("page.png"));
        TVylImgView view;
        Prepare(view);
        // All positioning values are set before the load, and the position is checked right after
        // LoadImageFile.
        view.SetHorPositioning(THorizontalPositioningType(positioning));
        view.SetIsLeftPage(leftPage);
        view.SetStartVertImagePos(100);
        view.SetHorStartPosLeft(120);
        view.SetHorStartPosRight(300);
        // The spy shows that one successful load emits ImageLoaded exactly once.
        QSignalSpy loaded(&view, &TVylImgView::ImageLoaded);
        QVERIFY(view.LoadImageFile(path, 1));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(QPoint(view.HorImagePos(), view.VertImagePos()), expected);
        // The horizontal bar reports a floating Position, while the vertical bar is compared
        // through its integer value.
        QCOMPARE(view.HorScrollBar()->Position(), double(expected.x()));
        QCOMPARE(view.VertScrollBar()->value(), expected.y());
        // The first frame shows the picture from exactly there.
        QCOMPARE(CompareRgb(Shown(view), view.Bitmap().copy(QRect(expected, ViewportSize))), QString());
    }

    // With remembered settings and alternation on, the first load keeps rot90 and each later load
    // swaps between rot90 and rot270: a gives rot90, b gives rot270, a gives rot90. Rotate's
    // second argument is the number of quarter turns, so 1 stands for rot90 and 3 for rot270.
    void alternatingRotation()
    {
        Fixture fx;
        const QImage picture = MakePicture(300, 200, 2);
        const QString a = fx.Save(picture, QStringLiteral("a.png"));
        const QString b = fx.Save(picture, QStringLiteral("b.png"));
        TVylImgView view;
        Prepare(view);
        view.SetRememberImageSettings(true);
        view.SetAlternateLeftRightRotation(true);
        view.SetRotation(TVylRotation::rot90);

        const QImage right = PixelOps::Rotate(picture, 1);
        const QImage left = PixelOps::Rotate(picture, 3);
        // Each step holds a pointer to its expected image so the table does not copy the rotated
        // pictures.
        const struct {
            QString file;
            TVylRotation rotation;
            const QImage *pixels;
        } steps[] = {{a, TVylRotation::rot90, &right}, {b, TVylRotation::rot270, &left}, {a, TVylRotation::rot90, &right}};
        for (const auto &step : steps) {
            QVERIFY(view.LoadImageFile(step.file, 1));
            QCOMPARE(view.Rotation(), step.rotation);
            QCOMPARE(view.Bitmap(), *step.pixels);
        }

        // rot0 and rot180 never swap; without remembered settings nothing alternates.
        view.SetRotation(TVylRotation::rot180);
        // With rot180 set, loading b keeps rot180 instead of swapping it.
        QVERIFY(view.LoadImageFile(b, 1));
        QCOMPARE(view.Rotation(), TVylRotation::rot180);
        // Once settings are no longer remembered, the rot90 set just before is dropped at the next
        // load, which yields rot0 and the picture exactly as saved.
        view.SetRememberImageSettings(false);
        view.SetRotation(TVylRotation::rot90);
        QVERIFY(view.LoadImageFile(a, 1));
        QCOMPARE(view.Rotation(), TVylRotation::rot0);
        QCOMPARE(view.Bitmap(), picture);
    }

    void pagesOfMultiPageFile()
    {
        // The test is skipped rather than failed when the converter is not on PATH.
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is needed to write a three-page TIFF");
        Fixture fx;
        const QString tiff = fx.folder + QStringLiteral("/three.tif");
        // QProcess::execute returns the program's exit code, so 0 means the three-page TIFF was
        // written. Each page is a flat 64 x 48 colour: red, lime, then blue.
        QCOMPARE(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:red"),
                                             QStringLiteral("xc:lime"), QStringLiteral("xc:blue"), tiff}),
                 0);
        // JPEG is lossy, so only this file's size is compared further down.
        const QString jpeg = fx.Save(MakePicture(80, 60, 3), QStringLiteral("photo.jpg"), "JPEG", 90);

        TVylImgView view;
        Prepare(view);
        // Pages are numbered from 1, so page 2 is the lime page, whose pixels are pure green.
        QVERIFY(view.LoadImageFile(tiff, 2));
        QCOMPARE(view.CurrentPage(), 2);
        QCOMPARE(view.PageCount(), 3);
        QCOMPARE(view.Bitmap().pixel(10, 10), qRgb(0, 255, 0));
        // The page is smaller than the viewport and the view is not centred, so viewport pixel
        // (10, 10) lies on the page.
        QCOMPARE(Shown(view).pixel(10, 10), qRgb(0, 255, 0));
        QVERIFY(view.LoadImageFile(tiff, 3));
        QCOMPARE(view.CurrentPage(), 3);
        QCOMPARE(view.Bitmap().pixel(10, 10), qRgb(0, 0, 255));

        QVERIFY(view.LoadImageFile(jpeg, 1));
        QCOMPARE(view.CurrentPage(), 1);
        // Loading a single-page file after the TIFF resets the page count to 1.
        QCOMPARE(view.PageCount(), 1);
        QCOMPARE(view.Bitmap().size(), QSize(80, 60));
        // None of the three loads showed a message.
        QVERIFY(fx.messages.isEmpty());
    }

    void sameNameReusesRememberedReader()
    {
        Fixture fx;
        const QImage first = MakePicture(120, 90, 4);
        // A portable pixmap is recognised by its content.
        const QString path = fx.Save(first, QStringLiteral("scan.img"), "PPM");
        TVylImgView view;
        Prepare(view);
        QVERIFY(view.LoadImageFile(path, 1));
        // The handler pointer is kept to check later which reader object the view uses.
        const ImageFormatHandler *handler = view.FormatHandler();
        QVERIFY(handler);
        QCOMPARE(view.Bitmap().size(), QSize(120, 90));

        // Same name, now a PNG: the remembered reader is used without detection, so the
        // file does not load and the previous picture stays.
        QFile::remove(path);
        // The PPM is replaced by a PNG under the same name and with different dimensions.
        fx.Save(MakePicture(50, 40, 5), QStringLiteral("scan.img"), "PNG");
        // The failed load is reported in exactly one message with the caption Open Image, and both
        // the handler and the 120 x 90 bitmap stay as they were.
        QVERIFY(!view.LoadImageFile(path, 1));
        QCOMPARE(view.FormatHandler(), handler);
        QCOMPARE(view.Bitmap().size(), QSize(120, 90));
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].caption, QStringLiteral("Open Image"));

        // A different name detects afresh.
        const QString png = fx.Save(MakePicture(50, 40, 5), QStringLiteral("other.png"));
        QVERIFY(view.LoadImageFile(png, 1));
        // Loading under a different name replaces the remembered handler.
        QVERIFY(view.FormatHandler() != handler);
        QCOMPARE(view.Bitmap().size(), QSize(50, 40));
    }

    void failedLoadKeepsPreviousImage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        // The first four bytes come from a string literal, and the rest is appended text.
        QTest::newRow("garbage jpeg") << QByteArray("\xff\xd8\xff\xe0") + " this is not really a jpeg" << "broken.jpg";
        // The length 16 is given explicitly because the literal contains NUL bytes, and the
        // one-argument QByteArray constructor would stop at the first one.
        QTest::newRow("truncated png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "cut.png";
        // An empty QByteArray still creates the file, just with no bytes in it.
        QTest::newRow("empty file") << QByteArray() << "empty.bmp";
        // The "-" row writes nothing, so the file does not exist at all.
        QTest::newRow("missing file") << QByteArray("-") << "missing.png";
    }
    void failedLoadKeepsPreviousImage()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        Fixture fx;
        const QImage picture = MakePicture(500, 400, 6);
        const QString good = fx.Save(picture, QStringLiteral("good.png"));
        const QString bad = fx.folder + QLatin1Char('/') + name;
        // QFile's destructor closes the file at the end of this block, so the content has been
        // written out before the view opens it.
        if (content != "-") {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TVylImgView view;
        Prepare(view);
        QVERIFY(view.LoadImageFile(good, 1));
        // The picture is 500 x 400 against a 400 x 300 viewport, leaving 100 pixels of travel on
        // each axis. A scroll of (40, 30) lets the check also cover the scroll position, not only
        // the bitmap.
        view.ScrollTo(40, 30);
        const QImage before = Shown(view);

        QVERIFY(!view.LoadImageFile(bad, 1));
        // Every failing case must produce exactly one warning with the caption Open Image, a
        // non-empty text and only an Ok button.
        QCOMPARE(fx.messages.size(), 1);
        const ShownMessage &m = fx.messages.first();
        QCOMPARE(m.caption, QStringLiteral("Open Image"));
        QCOMPARE(m.icon, QMessageBox::Warning);
        QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!m.text.isEmpty());
        QCOMPARE(view.Bitmap(), picture);
        // Both the bitmap and the drawn pixels must match what was shown before the failed load.
        QCOMPARE(CompareRgb(Shown(view), before), QString());
    }

    void adjustmentsOnDrawnPixels_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("autoContrast");
        QTest::addColumn<bool>("sharpen");
        QTest::addColumn<bool>("smallPicture");
        // Brightness 100 is neutral: it is the value used further down to switch brightness off.
        QTest::newRow("brightness 130") << 130 << false << false << false << false;
        QTest::newRow("brightness 60") << 60 << false << false << false << false;
        QTest::newRow("greyscale") << 100 << true << false << false << false;
        QTest::newRow("auto contrast") << 100 << false << true << false << false;
        QTest::newRow("sharpen") << 100 << false << false << true << false;
        QTest::newRow("all four") << 120 << true << true << true << false;
        // Around a small picture the background takes part in every adjustment.
        QTest::newRow("all four, small picture") << 80 << true << true << true << true;
    }
    void adjustmentsOnDrawnPixels()
    {
        QFETCH(int, brightness);
        QFETCH(bool, grey);
        QFETCH(bool, autoContrast);
        QFETCH(bool, sharpen);
        QFETCH(bool, smallPicture);
        TVylImgView view;
        Prepare(view);
        const QImage picture = smallPicture ? MakePicture(150, 100, 7) : MakePicture(900, 700, 7);
        view.AssignPicture(picture);
        if (!smallPicture)
            view.ScrollTo(123, 77);
        // While every setting is neutral the view has no adjustment layer, and RenderViewport
        // matches what is drawn.
        QVERIFY(!view.AdjustmentLayer());
        QCOMPARE(CompareRgb(Shown(view), view.RenderViewport()), QString());
        const QImage plain = view.RenderViewport();

        view.SetBrightness(brightness);
        view.SetGrayScale(grey);
        view.SetAutoContrast(autoContrast);
        view.SetSharpen(sharpen);
        // Any non-neutral setting creates the adjustment layer. It sits first in the layer list
        // and covers the viewport from (0, 0) to 400 x 300 in viewport coordinates.
        QVERIFY(view.AdjustmentLayer());
        QCOMPARE(view.Layers().IndexOf(view.AdjustmentLayer()), 0);
        QCOMPARE(view.AdjustmentLayer()->Location(), QRectF(QRect(QPoint(0, 0), ViewportSize)));

        // By hand: the unadjusted viewport (background, then the picture), then the adjustments.
        QImage expected(ViewportSize, QImage::Format_ARGB32);
        expected.fill(QColor(0x33, 0x66, 0x99));
        const QPoint at = smallPicture ? QPoint(0, 0) : QPoint(-123, -77);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (expected.rect().contains(QPoint(x, y) + at))
                    expected.setPixel(QPoint(x, y) + at, picture.pixel(x, y));
        QCOMPARE(CompareRgb(plain, expected), QString());
        // The adjustments are applied to the whole composed viewport, background included. That is
        // why the small-picture row gives a different result than the picture alone would.
        PixelOps::ApplyDrawTimeAdjustments(expected, brightness, grey, autoContrast, sharpen);
        QCOMPARE(CompareRgb(Shown(view), expected), QString());
        // QImage equality also compares format and alpha, so this check is stricter than
        // CompareRgb.
        QCOMPARE(view.RenderViewport(), expected);
        // The bitmap itself is never touched by these adjustments.
        QCOMPARE(view.Bitmap(), picture);

        // Switching the last one off drops the layer again.
        view.SetBrightness(100);
        view.SetGrayScale(false);
        view.SetAutoContrast(false);
        view.SetSharpen(false);
        QVERIFY(!view.AdjustmentLayer());
        QCOMPARE(CompareRgb(Shown(view), plain), QString());
    }

    void brightnessOutOfRangeIgnored()
    {
        // The view is never shown, so these setters work without a visible widget.
        TVylImgView view;
        view.SetBrightness(149);
        // Out-of-range values such as 151 and 49 are ignored rather than clamped, so the last
        // accepted value, 149, remains.
        view.SetBrightness(151);
        view.SetBrightness(49);
        QCOMPARE(view.Brightness(), 149);
        view.SetPageScrollOverlap(15);
        // The same rule applies to the overlap: 15 is kept, while 300 and -1 leave it unchanged.
        view.SetPageScrollOverlap(300);
        view.SetPageScrollOverlap(-1);
        QCOMPARE(view.PageScrollOverlap(), 15);
    }

    void filtersOnDrawnPixels_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("zoom");
        // The names follow the enum's order, so row index f is also the TStretchFilter value.
        const char *names[] = {"nearest", "draft", "linear", "cosine", "spline", "lanczos", "mitchell"};
        for (int f = 0; f < 7; ++f)
            for (int zoom : {33, 99, 250})
                QTest::addRow("%s %d %%", names[f], zoom) << f << zoom;
    }
    void filtersOnDrawnPixels()
    {
        QFETCH(int, filter);
        QFETCH(int, zoom);
        const TStretchFilter f = TStretchFilter(filter);
        TVylImgView view;
        Prepare(view);
        // Different filters for the two ranges, so the zoom rule shows in the pixels.
        const TStretchFilter other = TStretchFilter((filter + 3) % 7);
        // At 33 % and 99 % the filter in use is the one set with SetStretchFilterZoomedIn, and at
        // 250 % it is the one set with SetStretchFilter. BitmapFilter confirms which one applies.
        if (zoom < 100) {
            view.SetStretchFilter(other);
            view.SetStretchFilterZoomedIn(f);
        } else {
            view.SetStretchFilterZoomedIn(other);
            view.SetStretchFilter(f);
        }
        // The 1400 x 1000 picture scales to about 462 x 330 at 33 % and 3500 x 2500 at 250 %, so
        // it is larger than the viewport at every zoom.
        const QImage picture = MakePicture(1400, 1000, 8);
        view.AssignPicture(picture);
        view.SetZoom(zoom);
        QCOMPARE(view.BitmapFilter(), f);
        const float scale = zoom / 100.0f;

        // Scroll in steps: the first frame resamples, the later ones reuse and extend the cache.
        // Far from the edges at 250 % the cache keeps its size and shifts its pixels in place
        // (down, right, up-left, left).
        const QPoint steps[] = {{37, 21},     {37, 46},     {290, 46},    {5, 400},    {5, 395},
                                {1000, 1000}, {1000, 1300}, {1300, 1300}, {1000, 1000}, {700, 1000}};
        for (const QPoint &pos : steps) {
            view.ScrollTo(pos.x(), pos.y());
            // The expected image is built from wherever the view actually scrolled, read back from
            // BitmapRect. This keeps the check valid for positions the scaled bitmap cannot reach.
            const QRect bitmapRect = view.Geometry().BitmapRect();
            const QRect visible = bitmapRect.intersected(view.GetViewportRect());
            QImage expected(ViewportSize, QImage::Format_ARGB32);
            expected.fill(QColor(0x33, 0x66, 0x99));
            // Translating the visible part into the scaled bitmap's own coordinates tells the
            // resampler exactly which region to produce, so the whole scaled bitmap is never
            // built.
            const QImage scaled = Resampler::ScaleRegion(picture, scale, f, visible.translated(-bitmapRect.topLeft()));
            for (int y = 0; y < scaled.height(); ++y)
                for (int x = 0; x < scaled.width(); ++x)
                    expected.setPixel(visible.left() + x, visible.top() + y, scaled.pixel(x, y));
            const QString diff = CompareRgb(Shown(view), expected);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("at %1,%2: %3").arg(pos.x()).arg(pos.y()).arg(diff)));
            // Let the margin around the viewport be filled, as after a real frame.
            QCoreApplication::processEvents();
        }
    }

    void scaleOneIsACopyForEveryFilter()
    {
        TVylImgView view;
        Prepare(view);
        const QImage picture = MakePicture(700, 500, 9);
        view.AssignPicture(picture);
        // At zoom 100 every filter must give an exact copy. Each filter is checked at its own
        // offset, from (10, 20) to (16, 26).
        for (int f = 0; f < 7; ++f) {
            view.SetStretchFilter(TStretchFilter(f));
            view.ScrollTo(10 + f, 20 + f);
            QCOMPARE(CompareRgb(Shown(view), picture.copy(QRect(QPoint(10 + f, 20 + f), ViewportSize))), QString());
        }
    }

    void rotationAndInversionChangeTheBitmap()
    {
        TVylImgView view;
        Prepare(view);
        const QImage picture = MakePicture(500, 350, 10);
        view.AssignPicture(picture);
        // Inversion rewrites the bitmap itself, unlike the draw-time adjustments, which leave it
        // untouched.
        view.SetInverted(true);
        QImage inverted;
        PixelOps::Invert(inverted, picture);
        QCOMPARE(view.Bitmap(), inverted);
        // Centred horizontally at the load: (500 / 2) - (400 / 2).
        QCOMPARE(CompareRgb(Shown(view), inverted.copy(QRect(QPoint(50, 0), ViewportSize))), QString());

        view.ScrollTo(20, 10);
        view.SetRotation(TVylRotation::rot180);
        // Rotation is applied to the already inverted bitmap.
        QCOMPARE(view.Bitmap(), PixelOps::Rotate(inverted, 2));
        // 180 degrees keeps the size and so the positions; a quarter turn resets them.
        QCOMPARE(QPoint(view.HorImagePos(), view.VertImagePos()), QPoint(20, 10));
        view.SetRotation(TVylRotation::rot270);
        QCOMPARE(view.Bitmap(), PixelOps::Rotate(inverted, 3));
        // rot270 swaps the dimensions to 350 x 500. The horizontal bar's Range follows the new
        // width, 350.
        QCOMPARE(view.Bitmap().size(), QSize(350, 500));
        QCOMPARE(QPoint(view.HorImagePos(), view.VertImagePos()), QPoint(0, 0));
        QCOMPARE(view.HorScrollBar()->Range(), 350);

        // Clearing inversion and rotation gives back exactly the original picture.
        view.SetInverted(false);
        view.SetRotation(TVylRotation::rot0);
        QCOMPARE(view.Bitmap(), picture);
    }

    void originalImage()
    {
        Fixture fx;
        const QImage picture = MakePicture(900, 700, 11);
        const QString path = fx.Save(picture, QStringLiteral("original.png"));
        TVylImgView view;
        Prepare(view);
        view.SetRememberImageSettings(true);
        QVERIFY(view.LoadImageFile(path, 1));
        view.SetRotation(TVylRotation::rot90);
        view.SetInverted(true);
        view.SetZoom(150);
        view.SetBrightness(120);
        view.SetGrayScale(true);
        view.ScrollTo(200, 100);
        // Several non-default settings are active here, so AllDefault reports false.
        QVERIFY(!view.AllDefault());

        // The reset returns rotation, inversion, zoom, brightness and greyscale to their defaults,
        // and removes the adjustment layer together with the last adjustment.
        view.ResetToOriginal(true);
        QCOMPARE(view.Rotation(), TVylRotation::rot0);
        QVERIFY(!view.Inverted());
        QCOMPARE(view.Zoom(), 100);
        QCOMPARE(view.Brightness(), 100);
        QVERIFY(!view.GrayScale());
        QVERIFY(view.AllDefault());
        QVERIFY(!view.AdjustmentLayer());
        QCOMPARE(view.Bitmap(), picture);
        // The positions come back where the bars allow them.
        QCOMPARE(QPoint(view.HorImagePos(), view.VertImagePos()), QPoint(200, 100));
        QCOMPARE(CompareRgb(Shown(view), picture.copy(QRect(QPoint(200, 100), ViewportSize))), QString());
    }

    void settingsCarryOver()
    {
        Fixture fx;
        const QImage first = MakePicture(600, 400, 12);
        const QImage second = MakePicture(640, 480, 13);
        const QString a = fx.Save(first, QStringLiteral("first.png"));
        const QString b = fx.Save(second, QStringLiteral("second.png"));
        TVylImgView view;
        Prepare(view);

        // Not remembered: every new image starts unrotated, uninverted, at zoom 100.
        QVERIFY(view.LoadImageFile(a, 1));
        view.SetRotation(TVylRotation::rot90);
        view.SetInverted(true);
        view.SetZoom(200);
        view.SetSharpen(true);
        QVERIFY(view.LoadImageFile(b, 1));
        QCOMPARE(view.Rotation(), TVylRotation::rot0);
        QVERIFY(!view.Inverted());
        QVERIFY(!view.Sharpen());
        QCOMPARE(view.Zoom(), 100);
        QCOMPARE(view.Scale(), 1.0f);
        QVERIFY(view.AllDefault());
        QCOMPARE(view.Bitmap(), second);
        // With default horizontal centring, the 640-wide picture starts at (640 - 400) / 2 = 120,
        // and the vertical position is 0.
        QCOMPARE(CompareRgb(Shown(view), second.copy(QRect(QPoint(120, 0), ViewportSize))), QString());

        // Remembered: rotation, inversion, zoom and the draw-time adjustments carry over.
        view.SetRememberImageSettings(true);
        view.SetRotation(TVylRotation::rot270);
        view.SetInverted(true);
        view.SetZoom(50);
        view.SetBrightness(90);
        QVERIFY(view.LoadImageFile(a, 1));
        QCOMPARE(view.Rotation(), TVylRotation::rot270);
        QVERIFY(view.Inverted());
        QCOMPARE(view.Zoom(), 50);
        QCOMPARE(view.Brightness(), 90);
        QImage expected;
        // The expected bitmap is rotated first and inverted after, matching how the view builds
        // it.
        PixelOps::Invert(expected, PixelOps::Rotate(first, 3));
        QCOMPARE(view.Bitmap(), expected);
        // Zoom 50 uses the filter set with SetStretchFilterZoomedIn.
        QCOMPARE(view.BitmapFilter(), view.StretchFilterZoomedIn());
    }

    void zoomOutsideLimitsBeeps()
    {
        BeepCountingView view;
        Prepare(view);
        view.AssignPicture(MakePicture(800, 600, 14));
        // 19 and 1001 each cause one beep and leave the zoom at 100, while 20 and 1000 are
        // accepted silently.
        view.SetZoom(19);
        view.ZoomAt(1001, QPoint(10, 10));
        QCOMPARE(view.beeps, 2);
        QCOMPARE(view.Zoom(), 100);
        view.SetZoom(20);
        view.SetZoom(1000);
        QCOMPARE(view.beeps, 2);
        QCOMPARE(view.Zoom(), 1000);
    }

    void zoomAtKeepsTopLeft()
    {
        TVylImgView view;
        Prepare(view);
        const QImage picture = MakePicture(800, 600, 15);
        view.AssignPicture(picture);
        view.ScrollTo(0, 0);
        // Zooming at (0, 0) keeps that point fixed, so the view stays at the top-left. Viewport
        // point (0.5, 0.5) divided by 1.5 is about 0.33, which maps to bitmap pixel (0, 0).
        view.ZoomAt(150, QPoint(0, 0));
        QCOMPARE(QPoint(view.HorImagePos(), view.VertImagePos()), QPoint(0, 0));
        QCOMPARE(view.ControlToBitmap(QPointF(0.5, 0.5)), QPoint(0, 0));
        // The horizontal Range is the scaled width: 800 * 1.5 = 1200.
        QCOMPARE(view.HorScrollBar()->Range(), 1200);
    }

    void pageDownAndSteps()
    {
        TVylImgView view;
        view.SetScrollBarSize(17);
        view.SetCentered(false);
        view.SetPageScrollOverlap(15);
        // The viewport is 400 x 583 here, so PageDown moves by 583 minus the 15-pixel overlap,
        // which is 568.
        view.resize(417, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.AssignPicture(MakePicture(400, 3000, 16));
        view.ScrollTo(0, 0);
        view.PageDown();
        QCOMPARE(view.VertImagePos(), 568);
        view.PageUp();
        QCOMPARE(view.VertImagePos(), 0);
        // Shrinking to 417 x 317 makes the viewport 400 x 300, giving steps of 20 and 30 and a
        // bottom position of 3000 - 300 = 2700.
        view.resize(417, 317);
        QCOMPARE(view.HorScrollBar()->Increment(), 20);
        QCOMPARE(view.VertScrollBar()->Increment(), 30);
        view.ScrollDown();
        QCOMPARE(view.VertImagePos(), 30);
        view.ScrollToBottom();
        QCOMPARE(view.VertImagePos(), 3000 - 300);
    }

    void scrollBarUserChange()
    {
        TVylImgView view;
        Prepare(view);
        view.AssignPicture(MakePicture(1000, 900, 17));
        // Scrolled is declared on the base view class. A programmatic ScrollTo does not emit it;
        // only actions on the bars do.
        QSignalSpy scrolled(&view, &TVylCustomImgView32::Scrolled);
        view.ScrollTo(100, 100);
        QCOMPARE(scrolled.count(), 0);

        // A single step down adds the vertical increment, 30, taking the position from 100 to 130.
        view.VertScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(view.VertImagePos(), 130);
        // A page step to the right adds the viewport width, 400, taking the position from 100 to
        // 500.
        view.HorScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(scrolled.count(), 2);
        QCOMPARE(view.HorImagePos(), 500);
        // The horizontal maximum is 1000 - 400 = 600.
        view.HorScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(view.HorImagePos(), 600);
        QCOMPARE(CompareRgb(Shown(view), view.Bitmap().copy(QRect(QPoint(600, 130), ViewportSize))), QString());
    }

    void layersPaintInOrderAndTakeTheMouse()
    {
        TVylImgView view;
        Prepare(view);
        view.AssignPicture(MakePicture(800, 600, 18));
        view.SetGrayScale(true);
        // A layer above the adjustments keeps its colour; the adjustment layer stays first.
        TVylLayer *band = view.Layers().Add();
        band->SetLocation(QRectF(10, 20, 50, 30));
        band->SetMouseEvents(true);
        band->OnPaint = [](TVylLayer &layer, QImage &buffer, const TLayerPaintContext &) {
            // toRect of (10, 20, 50, 30) gives a right edge of 59 and a bottom edge of 49, so the
            // inclusive loops fill exactly 50 x 30 pixels.
            const QRect r = layer.Location().toRect();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    buffer.setPixel(x, y, qRgb(255, 0, 0));
        };
        int presses = 0;
        // Returning true consumes the press, so the view's own MousePressed signal does not fire
        // for clicks inside the band.
        band->OnMouseDown = [&presses](TVylLayer &, QMouseEvent *, const TLayerPaintContext &) {
            ++presses;
            return true;
        };
        view.SetBrightness(120);
        QCOMPARE(view.Layers().IndexOf(view.AdjustmentLayer()), 0);
        const QImage shown = Shown(view);
        QCOMPARE(shown.pixel(30, 30), qRgb(255, 0, 0));
        // Outside the band the greyscale adjustment applies, so the red and green channels are
        // equal.
        const QRgb grey = shown.pixel(100, 100);
        QCOMPARE(qRed(grey), qGreen(grey));

        // QSignalSpy can only record argument types registered with the meta-type system.
        qRegisterMetaType<QMouseEvent *>();
        QSignalSpy pressed(&view, &TVylCustomImgView32::MousePressed);
        // The viewport starts at the widget's origin, so widget point (30, 30) lies inside the
        // band.
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(presses, 1);
        QCOMPARE(pressed.count(), 0);
        // A click outside the band reaches the view, which emits MousePressed.
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 200));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(presses, 1);
        QCOMPARE(pressed.count(), 1);
    }

    void sizeGrip()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new TVylImgView;
        layout->addWidget(view);
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *grip = view->findChild<QSizeGrip *>();
        // The view creates its QSizeGrip as a child widget.
        QVERIFY(grip);
        // Automatic: the view's corner is the window's corner.
        QVERIFY(grip->isVisible());
        view->SetSizeGrip(TSizeGripStyle::sgNone);
        QVERIFY(!grip->isVisible());
        view->SetSizeGrip(TSizeGripStyle::sgAuto);
        QVERIFY(grip->isVisible());
        // Not at the window's corner any more: no grip unless always wanted.
        layout->setContentsMargins(0, 0, 8, 8);
        // QTRY_VERIFY keeps polling because the layout applies new margins through the event loop,
        // not at once.
        QTRY_VERIFY(!grip->isVisible());
        view->SetSizeGrip(TSizeGripStyle::sgAlways);
        QVERIFY(grip->isVisible());
    }

    void settingsAdapter()
    {
        Fixture fx;
        const QString path = fx.Save(MakePicture(700, 500, 19), QStringLiteral("s.png"));
        TVylImgView view;
        Prepare(view);
        TImgViewSettingsAdapter adapter(view);
        ImageViewSettings s;
        s.RememberPictSettings = true;
        s.DefVertPictPos = 40;
        s.IsLeftPage = false;
        // Value 2 maps to left/right positioning. Because this is a right page, the start is
        // HorStartPosRight, which is 90.
        s.HorizontalPositioningType = 2;
        s.HorStartPosLeft = 10;
        s.HorStartPosRight = 90;
        s.AlternateLeftRightRotation = true;
        s.Zoom = 120;
        s.Brightness = 110;
        s.PictInverted = true;
        s.Sharpen = true;
        s.ImageRotation = 2;
        adapter.ApplyImageViewSettings(s);
        QVERIFY(view.RememberImageSettings());
        QVERIFY(view.AlternateLeftRightRotation());
        QCOMPARE(view.HorPositioning(), THorizontalPositioningType::hptDiffEdgeLeftRight);
        // The 700 x 500 picture leaves 300 x 200 of travel, so the start position (90, 40) fits.
        QVERIFY(view.LoadImageFile(path, 1));

        // The state read back carries the remembered zoom, brightness, inversion, sharpening and
        // rotation, along with the positions reached at load time.
        const ImageViewState state = adapter.CurrentImageState();
        QCOMPARE(state.Zoom, 120);
        QCOMPARE(state.Brightness, 110);
        QVERIFY(state.Inverted);
        QVERIFY(state.Sharpen);
        QVERIFY(!state.GreyScale);
        QCOMPARE(state.Rotation, 2);
        QCOMPARE(state.HorPos, 90);
        QCOMPARE(state.VertPos, 40);
        QCOMPARE(state.CurrentPage, 1);

        // Without remembered settings only the positioning values arrive.
        TVylImgView other;
        TImgViewSettingsAdapter otherAdapter(other);
        s.RememberPictSettings = false;
        // Type 7 ends up as centring.
        s.HorizontalPositioningType = 7;
        otherAdapter.ApplyImageViewSettings(s);
        // With RememberPictSettings false, the zoom and rotation in s are not applied, while the
        // positioning type and the vertical start are.
        QCOMPARE(other.Zoom(), 100);
        QCOMPARE(other.Rotation(), TVylRotation::rot0);
        QCOMPARE(other.HorPositioning(), THorizontalPositioningType::hptCenter);
        QCOMPARE(other.StartVertImagePos(), 40);
    }
};

QUILLORA_TEST_MAIN(TestImgView)
#include "tst_imgview.moc"
