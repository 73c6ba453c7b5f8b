#include "editor/fileinuse.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A record lock anywhere in the file held through another open file description
// (another process, or an open-file-description lock of this one).
bool HasRecordLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
#ifdef F_OFD_GETLK
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0)
        return lock.l_type != F_UNLCK;
    lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
#endif
    if (::fcntl(fd, F_GETLK, &lock) == 0)
        return lock.l_type != F_UNLCK;
    return false;
}

bool HasWholeFileLock(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool HasOfficeLockFile(const QFileInfo &info)
{
    return QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#'));
}

} // namespace

FileUse CheckFileUse(const QString &fileName, QString *reason)
{
    const auto because = [reason](int error) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(error));
    };
    if (fileName.isEmpty()) {
        because(ENOENT);
        return FileUse::Unavailable;
    }
    const QByteArray path = QFile::encodeName(fileName);
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        // A program that runs the file (ETXTBSY) holds it; a missing permission
        // or a read-only medium only keeps it from being written.
        if (error == ETXTBSY)
            return FileUse::InUse;
        if (error != EACCES && error != EPERM && error != EROFS) {
            because(error);
            return FileUse::Unavailable;
        }
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            because(errno);
            return FileUse::Unavailable;
        }
        because(error);
        writable = false;
    }
    // This program takes no process-wide record locks, so closing the descriptor
    // below cannot drop a lock of its own.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        because(EISDIR);
        return FileUse::Unavailable;
    }
    const bool locked = writable && (HasRecordLock(fd) || HasWholeFileLock(fd));
    ::close(fd);
    if (!writable)
        return FileUse::NotWritable;
    if (locked || HasOfficeLockFile(QFileInfo(fileName)))
        return FileUse::InUse;
    return FileUse::Free;
}

bool IsFileInUse(const QString &fileName)
{
    return CheckFileUse(fileName) != FileUse::Free;
}
