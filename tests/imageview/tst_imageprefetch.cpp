// Decoding the neighbouring images ahead of time: the result equals a decode now, a
// file changed on disk is read again, the latest request wins within the bound, and
// broken files and pdf files are never kept.
#include "testenv.h"

#include "imageview/imageformats.h"
#include "imageview/imageprefetch.h"
#include "imageview/imgview.h"
#include "common/messagebox.h"

#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A picture whose every pixel differs from its neighbours, so that any shift, turn or
// swap of channels shows.
QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7 + seed * 40) & 0xFF, (y * 5 + seed * 90) & 0xFF, ((x ^ y) * 3 + seed) & 0xFF);
    }
    return image;
}

bool Write(const QString &path, const QImage &image, const char *format)
{
    QImageWriter writer(path, format);
    if (QByteArray(format) == "jpeg")
        writer.setQuality(90);
    return writer.write(image);
}

QString Magick()
{
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// A fresh decode, as the view makes it without any prefetching.
ImageLoadResult Fresh(const QString &file, int page)
{
    return LoadImagePage(file, DetectImageFormat(file), page - 1);
}

TImagePageKey Key(const QString &file, int page = 1)
{
    return TImagePageKey{file, page};
}

} // namespace

class TestImagePrefetch : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_messages.clear();
        SetMessageAnswerer([this](const ShownMessage &m) {
            m_messages.append(m);
            return QMessageBox::Ok;
        });
    }
    void cleanup() { SetMessageAnswerer({}); }

    void prefetchedPageEqualsFreshDecode_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("page");
        QTest::newRow("jpeg") << "jpeg" << 1;
        QTest::newRow("png") << "png" << 1;
        QTest::newRow("tiff page 2 of 3") << "tiff" << 2;
    }
    void prefetchedPageEqualsFreshDecode()
    {
        QFETCH(QString, format);
        QFETCH(int, page);
        const QString dir = TestEnv::FreshFolder();
        const QString file = dir + "/scan." + format;
        if (format == QLatin1String("tiff")) {
            if (Magick().isEmpty())
                QSKIP("ImageMagick's convert is not installed: no three-page TIFF can be made");
            for (int i = 1; i <= 3; ++i)
                QVERIFY(Write(dir + QStringLiteral("/p%1.png").arg(i), Pattern(120 + i, 80, i), "png"));
            QCOMPARE(QProcess::execute(Magick(), {dir + "/p1.png", dir + "/p2.png", dir + "/p3.png", file}), 0);
        } else {
            QVERIFY(Write(file, Pattern(301, 199, 1), format.toLatin1().constData()));
        }

        TImagePrefetcher prefetcher;
        prefetcher.Request({Key(file, page)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QVERIFY(prefetcher.IsReady(file, page));
        const std::optional<TPrefetchedPage> taken = prefetcher.Take(file, page);
        QVERIFY(taken);
        const ImageLoadResult fresh = Fresh(file, page);
        QVERIFY(fresh.ok());
        QCOMPARE(taken->Image.format(), QImage::Format_ARGB32);
        QCOMPARE(taken->Image, fresh.image);
        QCOMPARE(taken->Handler, DetectImageFormat(file));
        QCOMPARE(taken->PageCount, format == QLatin1String("tiff") ? 3 : 1);
        // Handed out once: the next Take finds nothing until it is asked for again.
        QVERIFY(!prefetcher.IsReady(file, page));
        QVERIFY(!prefetcher.Take(file, page));
    }

    void viewShowsPrefetchedPageAsAFreshLoad()
    {
        // Through the view: same pixels, same page position, same remembered reader.
        if (Magick().isEmpty())
            QSKIP("ImageMagick's convert is not installed: no two-page TIFF can be made");
        const QString dir = TestEnv::FreshFolder();
        const QString file = dir + "/book.tif";
        QVERIFY(Write(dir + "/a.png", Pattern(64, 48, 3), "png"));
        QVERIFY(Write(dir + "/b.png", Pattern(50, 70, 4), "png"));
        QCOMPARE(QProcess::execute(Magick(), {dir + "/a.png", dir + "/b.png", file}), 0);

        TVylImgView plain;
        QVERIFY(plain.LoadImageFile(file, 1));
        QVERIFY(plain.LoadImageFile(file, 2));

        TImagePrefetcher prefetcher;
        TVylImgView view;
        view.SetPrefetcher(&prefetcher);
        prefetcher.Request({Key(file, 1)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QVERIFY(view.LoadImageFile(file, 1));
        // Paging inside the file the view shows: the remembered reader and the prefetched one agree.
        prefetcher.Request({Key(file, 2)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QVERIFY(prefetcher.IsReady(file, 2));
        QVERIFY(view.LoadImageFile(file, 2));
        QCOMPARE(prefetcher.PagesHandedOut(), 2);
        QCOMPARE(view.Bitmap(), plain.Bitmap());
        QCOMPARE(view.CurrentPage(), 2);
        QCOMPARE(view.PageCount(), 2);
        QCOMPARE(view.FormatHandler(), plain.FormatHandler());
        QVERIFY(m_messages.isEmpty());
    }

    void changedFileIsReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten, same size, old time put back") << "same size";
        QTest::newRow("rewritten with another size") << "other size";
        QTest::newRow("replaced by another file") << "replaced";
        QTest::newRow("removed") << "removed";
    }
    void changedFileIsReadAgain()
    {
        QFETCH(QString, change);
        const QString dir = TestEnv::FreshFolder();
        // Bitmaps: the same picture size gives the same file size whatever the pixels.
        const QString file = dir + "/page.bmp";
        QVERIFY(Write(file, Pattern(40, 30, 1), "bmp"));

        TImagePrefetcher prefetcher;
        TVylImgView view;
        view.SetPrefetcher(&prefetcher);
        prefetcher.Request({Key(file)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QVERIFY(prefetcher.IsReady(file, 1));

        QImage now;
        if (change == QLatin1String("same size")) {
            // Only the change time tells: size and modification time (to the nanosecond) are the old ones.
            const TFileStamp before = TFileStamp::Of(file);
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
            now = Pattern(40, 30, 2);
            QVERIFY(Write(file, now, "bmp"));
            const timespec times[2] = {info.st_atim, info.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            const TFileStamp after = TFileStamp::Of(file);
            QCOMPARE(after.Size, before.Size);
            QCOMPARE(after.ModifiedNs, before.ModifiedNs);
            QCOMPARE(after.Inode, before.Inode);
        } else if (change == QLatin1String("other size")) {
            now = Pattern(41, 30, 2);
            QVERIFY(Write(file, now, "bmp"));
        } else if (change == QLatin1String("replaced")) {
            now = Pattern(40, 30, 3);
            QVERIFY(Write(dir + "/other.bmp", now, "bmp"));
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(dir + "/other.bmp", file));
        } else {
            QVERIFY(QFile::remove(file));
        }

        const bool loaded = view.LoadImageFile(file, 1);
        if (now.isNull()) {
            // The cached pixels are not shown for a file that is gone: the load's own error.
            QVERIFY(!loaded);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].caption, QStringLiteral("Open Image"));
            QVERIFY(view.BitmapEmpty());
        } else {
            QVERIFY(loaded);
            QCOMPARE(view.Bitmap(), now.convertToFormat(QImage::Format_ARGB32));
            QVERIFY(m_messages.isEmpty());
        }
        QCOMPARE(prefetcher.ReadyCount(), 0);
    }

    void latestRequestWinsWithinTheBound()
    {
        const QString dir = TestEnv::FreshFolder();
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << dir + QStringLiteral("/%1.jpg").arg(i);
            QVERIFY(Write(files.last(), Pattern(200, 150, i), "jpeg"));
        }
        // Large enough that its decode is still running when the next request comes.
        const QString big = dir + "/big.jpg";
        QVERIFY(Write(big, Pattern(3000, 2000, 9), "jpeg"));

        TImagePrefetcher prefetcher;
        // More pages than the bound: only the first two are decoded.
        prefetcher.Request({Key(files[0]), Key(files[1]), Key(files[2])});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QCOMPARE(prefetcher.ReadyCount(), 2);
        QVERIFY(prefetcher.IsReady(files[0], 1));
        QVERIFY(prefetcher.IsReady(files[1], 1));
        QVERIFY(!prefetcher.IsReady(files[2], 1));
        QCOMPARE(prefetcher.DecodesStarted(), 2);

        // A new request drops the pages it does not name at once and keeps the one it does.
        prefetcher.Request({Key(big), Key(files[1])});
        QCOMPARE(prefetcher.ReadyCount(), 1);
        QVERIFY(!prefetcher.IsReady(files[0], 1));
        QTRY_COMPARE_WITH_TIMEOUT(prefetcher.DecodesStarted(), 3, 30000);
        // While the big picture is decoded the user moves on: its result is not kept.
        prefetcher.Request({Key(files[3]), Key(files[4])});
        QCOMPARE(prefetcher.ReadyCount(), 0);
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QCOMPARE(prefetcher.ReadyCount(), 2);
        QVERIFY(prefetcher.IsReady(files[3], 1));
        QVERIFY(prefetcher.IsReady(files[4], 1));
        QVERIFY(!prefetcher.IsReady(big, 1));
        QCOMPARE(prefetcher.DecodesStarted(), 5);

        // The page handed to the view stays at hand: going back to it needs no decode.
        QVERIFY(prefetcher.Take(files[3], 1));
        prefetcher.Request({Key(files[4]), Key(files[3])});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QVERIFY(prefetcher.IsReady(files[3], 1));
        QCOMPARE(prefetcher.DecodesStarted(), 5);

        // Nothing wanted: nothing kept.
        prefetcher.Request({});
        QCOMPARE(prefetcher.ReadyCount(), 0);
    }

    void takeWaitsForTheRunningDecode()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString big = dir + "/big.jpg";
        QVERIFY(Write(big, Pattern(3000, 2000, 5), "jpeg"));
        TImagePrefetcher prefetcher;
        prefetcher.Request({Key(big)});
        QTRY_COMPARE_WITH_TIMEOUT(prefetcher.DecodesStarted(), 1, 30000);
        const std::optional<TPrefetchedPage> taken = prefetcher.Take(big, 1);
        QVERIFY(taken);
        QCOMPARE(taken->Image, Fresh(big, 1).image);
        QCOMPARE(prefetcher.DecodesStarted(), 1);
    }

    void brokenAndPdfFilesAreNotKept()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString broken = dir + "/broken.jpg";
        QVERIFY(TestEnv::WriteFile(broken, QByteArray("\xFF\xD8\xFF\xE0 this is no picture", 24)));
        const QString pdf = dir + "/book.pdf";
        QVERIFY(TestEnv::WriteFile(pdf, QByteArray("%PDF-1.4\n%%EOF\n")));

        TImagePrefetcher prefetcher;
        prefetcher.Request({Key(pdf), Key(broken)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QCOMPARE(prefetcher.ReadyCount(), 0);
        // The pdf is not even tried, the broken file once and not again.
        QCOMPARE(prefetcher.DecodesStarted(), 1);
        prefetcher.Request({Key(pdf), Key(broken)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QCOMPARE(prefetcher.DecodesStarted(), 1);

        // The real load reports the decoder's error as without prefetching.
        TVylImgView plain;
        QVERIFY(!plain.LoadImageFile(broken, 1));
        QCOMPARE(m_messages.size(), 1);
        const ShownMessage expected = m_messages.takeFirst();
        TVylImgView view;
        view.SetPrefetcher(&prefetcher);
        QVERIFY(!view.LoadImageFile(broken, 1));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QStringLiteral("Open Image"));
        QCOMPARE(m_messages[0].text, expected.text);
        QVERIFY(view.BitmapEmpty());
    }

    void switchedOffDoesNothing()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString file = dir + "/a.png";
        QVERIFY(Write(file, Pattern(20, 20, 1), "png"));
        TImagePrefetcher prefetcher;
        prefetcher.Request({Key(file)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        prefetcher.SetEnabled(false);
        QCOMPARE(prefetcher.ReadyCount(), 0);
        prefetcher.Request({Key(file)});
        QVERIFY(prefetcher.WaitUntilIdle(30000));
        QCOMPARE(prefetcher.DecodesStarted(), 1);
        QVERIFY(!prefetcher.Take(file, 1));
    }

private:
    QList<ShownMessage> m_messages;
};

QUILLORA_TEST_MAIN(TestImagePrefetch)
#include "tst_imageprefetch.moc"
