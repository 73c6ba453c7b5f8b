#pragma once
// SANE's test backend alone, from a private configuration folder: one device
// "test:0" giving a 236 by 295 colour pattern at 75 dpi, without any network.
// Call before the first SANE call of the process.
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace SaneTestBackend {
inline bool Use(const QString &folder)
{
    QDir().mkpath(folder);
    QFile dll(folder + "/dll.conf");
    QFile test(folder + "/test.conf");
    if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly))
        return false;
    dll.write("test\n");
    test.write("number_of_devices 1\nmode Color\nresolution 75.0\ntest-picture \"Color pattern\"\n");
    dll.close();
    test.close();
    // No trailing colon: that would add the system's folders (and their backends) again.
    return setenv("SANE_CONFIG_DIR", QFile::encodeName(folder).constData(), 1) == 0;
}
} // namespace SaneTestBackend
