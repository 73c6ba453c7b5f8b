#include "common/fileutil.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString FileExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return QString();
    return fileName.mid(dot + 1).toLower();
}

bool WriteAllBytes(QIODevice *device, const QByteArray &bytes)
{
    return device->write(bytes) == bytes.size();
}

QString WriteFailureReason(QFileDevice &file, const QString &writerMessage)
{
    const int fd = file.handle();
    if (fd >= 0) {
        const char probe = '\n';
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end >= 0 && ::pwrite(fd, &probe, 1, end) < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!writerMessage.isEmpty())
        return writerMessage;
    return file.errorString();
}

bool FlushToDisk(QFileDevice &file, QString *reason)
{
    if (!file.flush()) {
        if (reason)
            *reason = WriteFailureReason(file);
        return false;
    }
    // The data must be on the disk before a rename makes it the file.
    if (::fsync(file.handle()) != 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool SyncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool CommitToDisk(QSaveFile &file, QString *reason)
{
    const QString target = file.fileName();
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    // The new name must reach the disk too: a file system may keep the rename
    // in memory long after the data is safe. A folder that cannot be synced
    // (some network and FUSE file systems refuse) leaves the file saved.
    SyncFolderOf(target);
    return true;
}

bool SaveBytesAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    if (!WriteAllBytes(&file, bytes)) {
        if (reason)
            *reason = WriteFailureReason(file);
        file.cancelWriting();
        return false;
    }
    if (!FlushToDisk(file, reason)) {
        file.cancelWriting();
        return false;
    }
    return CommitToDisk(file, reason);
}
