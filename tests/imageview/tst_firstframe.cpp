// A large JPEG not decoded ahead: the view shows a first frame made from the part that is
// seen, then the whole picture decoded on a worker thread, with nothing moving in between.
// Checked on the pixels the control draws, with real JPEG files made here.
#include "imageview/imageformats.h"
#include "imageview/imageprefetch.h"
#include "imageview/imgview.h"
#include "imageview/pixelops.h"
#include "common/messagebox.h"
#include "testenv.h"

#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <cmath>

namespace {

constexpr int Bar = 16;
constexpr int PictureWidth = 2600;
constexpr int PictureHeight = 2000;

// A page-like picture: gradients, noise and dark strokes, different in every corner.
QImage MakePicture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 40 + 160 * x / w + int(rng.bounded(30));
            int g = 60 + 120 * y / h + int(rng.bounded(30));
            int b = 90 + 60 * ((x + y) % 64) / 64;
            if ((y / 9) % 6 == 0 && (x / 5) % 7 != 0)
                r = g = b = 25 + int(rng.bounded(20));
            row[x] = qRgb(r, g, b);
        }
    }
    return img;
}

// The largest and the mean difference of the colour channels.
struct Difference {
    int Max = 0;
    double Mean = 0;
};

Difference Compare(const QImage &a, const QImage &b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.Max = 999;
        return d;
    }
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16}) {
                const int diff = std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff));
                d.Max = std::max(d.Max, diff);
                sum += diff;
            }
        }
    }
    d.Mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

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

    QString Jpeg(const QString &name, quint32 seed, int w = PictureWidth, int h = PictureHeight,
                 bool progressive = false)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(MakePicture(w, h, seed)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// A shown view with an 800 x 600 viewport, not centred (as in the program's windows).
void Prepare(TVylImgView &view)
{
    view.SetScrollBarSize(Bar);
    view.SetCentered(false);
    view.resize(800 + Bar, 600 + Bar);
    view.show();
}

} // namespace

class TestFirstFrame : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameThenWholePicture_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("sharpen");
        QTest::addColumn<bool>("middle");
        QTest::addColumn<bool>("progressive");

        QTest::newRow("100 % at the top") << 100 << 0 << false << 100 << false << false << false << false;
        QTest::newRow("100 % in the middle") << 100 << 0 << false << 100 << false << false << true << false;
        QTest::newRow("200 % turned right, middle") << 200 << 1 << false << 100 << false << false << true << false;
        QTest::newRow("100 % turned left, inverted") << 100 << 3 << true << 100 << false << false << true << false;
        QTest::newRow("150 % upside down, brighter, grey, sharpened") << 150 << 2 << false << 130 << true << true << true << false;
        QTest::newRow("30 % whole page") << 30 << 0 << false << 100 << false << false << false << false;
        QTest::newRow("30 % turned right, inverted, darker") << 30 << 1 << true << 70 << false << false << false << false;
        QTest::newRow("60 % middle, grey") << 60 << 0 << false << 100 << true << false << true << false;
        QTest::newRow("100 % middle, progressive file") << 100 << 0 << false << 100 << false << false << true << true;
        QTest::newRow("25 % progressive file") << 25 << 0 << false << 100 << false << false << false << true;
    }

    // The first frame shows the seen part in the place and with the adjustments of the whole
    // picture; the whole picture then replaces it without moving.
    void firstFrameThenWholePicture()
    {
        QFETCH(int, zoom);
        QFETCH(int, rotation);
        QFETCH(bool, inverted);
        QFETCH(int, brightness);
        QFETCH(bool, grey);
        QFETCH(bool, sharpen);
        QFETCH(bool, middle);
        QFETCH(bool, progressive);
        Fixture f;
        const QString file = f.Jpeg(QStringLiteral("page.jpg"), 7, PictureWidth, PictureHeight, progressive);

        TVylImgView view;
        Prepare(view);
        view.SetRememberImageSettings(true);
        view.SetRotation(static_cast<TVylRotation>(rotation));
        view.SetInverted(inverted);
        view.SetZoom(zoom);
        view.SetBrightness(brightness);
        view.SetGrayScale(grey);
        view.SetSharpen(sharpen);
        QSignalSpy loaded(&view, &TVylImgView::ImageLoaded);

        QVERIFY(view.LoadImageFile(file));
        QVERIFY(view.PicturePending());
        QCOMPARE(loaded.count(), 1);
        const bool across = rotation % 2 == 1;
        const QSize shown = across ? QSize(PictureHeight, PictureWidth) : QSize(PictureWidth, PictureHeight);
        QCOMPARE(view.PictureSize(), shown);
        if (middle) {
            const double s = zoom / 100.0;
            view.ScrollTo(int(shown.width() * s / 2) - 400, int(shown.height() * s / 2) - 300);
        }
        const int hor = view.HorImagePos();
        const int vert = view.VertImagePos();
        const QRect placed = view.Geometry().BitmapRect();

        const QImage first = view.RenderViewport().copy();
        QVERIFY(view.PicturePending());
        // The next paint of the same view reuses the stand-in.
        const quint64 generation = view.BitmapGeneration();
        QCOMPARE(Compare(view.RenderViewport(), first).Max, 0);
        QCOMPARE(view.BitmapGeneration(), generation);
        // Only a part, or the whole at a reduced scale, was decoded for it.
        const QImage &standIn = view.StandIn();
        QVERIFY(!standIn.isNull());
        QVERIFY2(qint64(standIn.width()) * standIn.height() * 2 < qint64(PictureWidth) * PictureHeight,
                 qPrintable(QStringLiteral("stand-in %1x%2").arg(standIn.width()).arg(standIn.height())));
        QVERIFY(view.StandInArea().adjusted(-1, -1, 1, 1).contains(QRectF(hor / (zoom / 100.0), vert / (zoom / 100.0), 1, 1)));

        view.FinishPendingPicture();
        QVERIFY(!view.PicturePending());
        QCOMPARE(view.HorImagePos(), hor);
        QCOMPARE(view.VertImagePos(), vert);
        QCOMPARE(view.Geometry().BitmapRect(), placed);
        QCOMPARE(loaded.count(), 1);

        // The whole picture, turned and inverted as a whole decode would be.
        QImage expected = LoadImagePage(file, nullptr, 0).image;
        expected = PixelOps::Rotate(expected, TVylRotation::rot0, static_cast<TVylRotation>(rotation));
        if (inverted) {
            QImage flipped;
            PixelOps::Invert(flipped, expected);
            expected = flipped;
        }
        const Difference bitmap = Compare(view.Bitmap(), expected);
        QCOMPARE(bitmap.Max, 0);

        const QImage full = view.RenderViewport().copy();
        const Difference d = Compare(first, full);
        if (zoom >= 100) {
            // The same decoder on the same blocks: the same pixels.
            QVERIFY2(d.Max == 0, qPrintable(QStringLiteral("max %1 mean %2").arg(d.Max).arg(d.Mean)));
        } else {
            // A reduced decode resampled: close to the whole picture resampled.
            QVERIFY2(d.Mean < 4.0, qPrintable(QStringLiteral("max %1 mean %2").arg(d.Max).arg(d.Mean)));
        }
    }

    // Without anyone asking, the whole picture comes by itself once decoded.
    void wholePictureArrivesByItself()
    {
        Fixture f;
        const QString file = f.Jpeg(QStringLiteral("page.jpg"), 3);
        TImagePrefetcher prefetcher;
        TVylImgView view;
        Prepare(view);
        view.SetPrefetcher(&prefetcher);
        QSignalSpy completed(&view, &TVylImgView::PictureCompleted);
        QVERIFY(view.LoadImageFile(file));
        QVERIFY(view.PicturePending());
        // The neighbours wait while the shown picture is decoded.
        QVERIFY(prefetcher.Held());
        view.RenderViewport();
        QVERIFY(completed.wait(20000));
        QVERIFY(!view.PicturePending());
        QVERIFY(!prefetcher.Held());
        QCOMPARE(view.Bitmap().size(), QSize(PictureWidth, PictureHeight));
        QVERIFY(f.messages.isEmpty());
    }

    // A step to another picture before the whole decode ends cancels it.
    void stepAwayCancelsTheDecode()
    {
        Fixture f;
        const QString first = f.Jpeg(QStringLiteral("first.jpg"), 11);
        const QString second = f.Jpeg(QStringLiteral("second.jpg"), 12, PictureHeight, PictureWidth);
        const QString small = f.folder + QStringLiteral("/small.png");
        QVERIFY(MakePicture(300, 200, 5).save(small));
        TImagePrefetcher prefetcher;
        TVylImgView view;
        Prepare(view);
        view.SetPrefetcher(&prefetcher);
        QSignalSpy completed(&view, &TVylImgView::PictureCompleted);

        // To another large JPEG: its own first frame, the first decode gone.
        QVERIFY(view.LoadImageFile(first));
        view.RenderViewport();
        QVERIFY(view.LoadImageFile(second));
        QVERIFY(view.PicturePending());
        QCOMPARE(view.PictureSize(), QSize(PictureHeight, PictureWidth));
        QVERIFY(completed.wait(20000));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(Compare(view.Bitmap(), LoadImagePage(second, nullptr, 0).image).Max, 0);

        // To a small picture: decoded at once, the pending decode cancelled, the hold on
        // the neighbours released without waiting for it.
        QVERIFY(view.LoadImageFile(first));
        QVERIFY(view.PicturePending());
        QVERIFY(prefetcher.Held());
        QVERIFY(view.LoadImageFile(small));
        QVERIFY(!view.PicturePending());
        QVERIFY(!prefetcher.Held());
        QCOMPARE(view.Bitmap().size(), QSize(300, 200));
        QTest::qWait(300);
        QCOMPARE(completed.count(), 1);

        // Closing the picture cancels too.
        QVERIFY(view.LoadImageFile(first));
        view.ClearBitmap();
        QVERIFY(view.BitmapEmpty());
        QVERIFY(!prefetcher.Held());
        QTest::qWait(300);
        QCOMPARE(completed.count(), 1);
        QVERIFY(f.messages.isEmpty());
    }

    // A broken JPEG still gets its message and leaves the picture shown before; one cut short
    // is shown as far as it goes.
    void brokenJpegIsStillTold()
    {
        Fixture f;
        const QString good = f.Jpeg(QStringLiteral("good.jpg"), 21);
        const QString broken = f.folder + QStringLiteral("/broken.jpg");
        QVERIFY(TestEnv::WriteFile(broken, QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(5000, '\x13')));
        QByteArray data = TestEnv::ReadFile(good);
        const QString cut = f.folder + QStringLiteral("/cut.jpg");
        QVERIFY(TestEnv::WriteFile(cut, data.left(data.size() / 2)));

        TVylImgView view;
        Prepare(view);
        QVERIFY(view.LoadImageFile(good));
        view.FinishPendingPicture();
        QVERIFY(!view.LoadImageFile(broken));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages[0].caption, QStringLiteral("Open Image"));
        QCOMPARE(view.Bitmap().size(), QSize(PictureWidth, PictureHeight));

        QVERIFY(view.LoadImageFile(cut));
        view.RenderViewport();
        view.FinishPendingPicture();
        QCOMPARE(view.Bitmap().size(), QSize(PictureWidth, PictureHeight));
        QCOMPARE(f.messages.size(), 1);
    }

    // Whoever needs the pixels at once gets the whole picture.
    void bitmapWaitsForThePixels()
    {
        Fixture f;
        const QString file = f.Jpeg(QStringLiteral("page.jpg"), 31);
        TVylImgView view;
        Prepare(view);
        QVERIFY(view.LoadImageFile(file));
        QVERIFY(view.PicturePending());
        QVERIFY(!view.BitmapEmpty());
        QCOMPARE(view.Bitmap().size(), QSize(PictureWidth, PictureHeight));
        QVERIFY(!view.PicturePending());
    }
};

QUILLORA_TEST_MAIN(TestFirstFrame)
#include "tst_firstframe.moc"
