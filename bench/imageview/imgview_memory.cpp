// Peak memory of showing one large JPEG in the image view, compared with the bitmap's own
// size (width x height x 4 bytes).
//
//   bench/imgview_memory [file.jpg] [zoom] [shown-before.jpg]
//
// With a third file, that picture is shown first (in the baseline) and the load is a step
// from it, as from one page of a folder to another.
//
// Prints VmHWM (peak resident set) and the heap in use (mallinfo2) before the load, after
// the first frame and after the whole picture; the increase of the peak over the baseline is
// what the view costs.
#include "imageview/imgview.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <malloc.h>

#include <cstdio>

namespace {

long StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

double HeapMb()
{
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
}

void ResetPeak()
{
    // Writing 5 to clear_refs resets VmHWM to the current RSS (Linux 4.0 and later).
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString MakeJpeg()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/quillora-bench-imgview");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/page-6000x4000.jpg");
    if (QFileInfo::exists(file))
        return file;
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator rng(99);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int v = 200 + (x * 30) / 6000 - (y * 40) / 4000;
            if ((y / 9) % 8 < 2 && (x / 11) % 6 < 4)
                v = 50;
            v = std::clamp(v + int(rng.bounded(12)) - 6, 0, 255);
            row[x] = 0xff000000u | quint32(v) << 16 | quint32(std::max(0, v - 10)) << 8 | quint32(std::max(0, v - 35));
        }
    }
    image.save(file, "JPEG", 90);
    return file;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageAnswerer([](const ShownMessage &m) {
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return QMessageBox::Ok;
    });
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : MakeJpeg();
    const int zoom = argc > 2 ? std::atoi(argv[2]) : 100;

    TVylImgView view;
    view.SetScrollBarSize(17);
    view.SetCentered(false);
    view.resize(1920 + 17, 1080 + 17);
    view.show();
    QCoreApplication::processEvents();
    if (argc > 3) {
        if (!view.LoadImageFile(QString::fromLocal8Bit(argv[3]), 1))
            return 1;
        view.FinishPendingPicture();
    }
    view.grab();
    malloc_trim(0);
    ResetPeak();
    const long baseRss = StatusKb("VmRSS");
    const long baseHwm = StatusKb("VmHWM");
    const double baseHeap = HeapMb();

    if (!view.LoadImageFile(file, 1))
        return 1;
    view.SetZoom(zoom);
    view.grab();
    QCoreApplication::processEvents(); // the cache margin after the first frame
    view.ScrollBy(0, 300);
    view.grab();

    // A large JPEG is first drawn from the part in view; the peak counts its full decode too.
    const long firstFramePeak = StatusKb("VmHWM");
    view.FinishPendingPicture();
    view.grab();

    const long peak = StatusKb("VmHWM");
    const long rss = StatusKb("VmRSS");
    const double bitmapMb = double(view.Bitmap().sizeInBytes()) / (1024.0 * 1024.0);
    const double peakMb = double(peak - baseRss) / 1024.0;
    std::printf("image %dx%d, zoom %d, bitmap %.1f MB\n", view.Bitmap().width(), view.Bitmap().height(), zoom,
                bitmapMb);
    std::printf("baseline RSS %.1f MB (HWM %.1f MB), heap %.1f MB\n", baseRss / 1024.0, baseHwm / 1024.0, baseHeap);
    std::printf("after first frame: RSS +%.1f MB, heap +%.1f MB\n", (rss - baseRss) / 1024.0, HeapMb() - baseHeap);
    std::printf("peak RSS over baseline until the first frame: %.1f MB\n", (firstFramePeak - baseRss) / 1024.0);
    std::printf("peak RSS over baseline: %.1f MB = %.2f x bitmap\n", peakMb, peakMb / bitmapMb);
    return 0;
}
