// Pictures and the djpeg reference shared by the image benchmarks.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

#include <algorithm>

#include <sys/resource.h>

namespace BenchImages {

// A photographed page: light paper with a gradient, dark text strokes and sensor noise.
// The seed changes the noise, so that pages made with different seeds are different files.
inline QImage MakePage(int w, int h, quint32 seed = 99)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int v = 200 + (x * 30) / w - (y * 40) / h;
            if ((y / 9) % 8 < 2 && (x / 11) % 6 < 4)
                v = 50;
            v += int(rng.bounded(12)) - 6;
            v = std::clamp(v, 0, 255);
            row[x] = 0xff000000u | quint32(v) << 16 | quint32(std::max(0, v - 10)) << 8 | quint32(std::max(0, v - 35));
        }
    }
    return image;
}

// The folder the benchmark pictures are kept in between runs.
inline QString Folder()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/quillora-bench-imgview");
    QDir().mkpath(dir);
    return dir;
}

// A 6000x4000 page as a quality-90 JPEG in `dir`, made once; seed 99 is the page of
// BigJpeg().
inline QString PageJpeg(const QString &dir, const QString &name, quint32 seed)
{
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name;
    if (!QFileInfo::exists(file))
        MakePage(6000, 4000, seed).save(file, "JPEG", 90);
    return file;
}

// The 6000x4000 JPEG of the view benchmarks.
inline QString BigJpeg()
{
    static const QString path = PageJpeg(Folder(), QStringLiteral("page-6000x4000.jpg"), 99);
    return path;
}

inline QString DjpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("djpeg"));
}

// CPU time of the finished child processes (user + system), in milliseconds: djpeg's own
// CPU time, which tells a busy machine apart from a slow decoder.
inline double ChildCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Decodes the file with djpeg into /dev/null; false when djpeg fails.
inline bool RunDjpeg(const QString &djpeg, const QString &file)
{
    QProcess p;
    p.start(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace BenchImages
