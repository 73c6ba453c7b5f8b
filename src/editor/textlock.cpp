#include "editor/textlock.h"

#include "editor/recoveryfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

TextLock::TextLock() = default;

TextLock::~TextLock()
{
    Release();
}

QString TextLock::Folder()
{
    return QFileInfo(Recovery::Folder()).absolutePath() + QStringLiteral("/open");
}

bool TextLock::Take(const QString &path, qint64 *ownerPid)
{
    if (ownerPid)
        *ownerPid = 0;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (m_lock && clean == m_path)
        return true;
    Release();
    if (!QDir().mkpath(Folder()))
        return true; // nowhere to mark it: nothing to tell either
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(clean), QCryptographicHash::Sha1).toHex().left(20));
    auto lock = std::make_unique<QLockFile>(Folder() + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // Only a lock whose process has ended is stale, however old it is.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_path = clean;
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return true; // the folder cannot take it: no other window is known
    if (ownerPid) {
        qint64 pid = 0;
        QString host, application;
        if (lock->getLockInfo(&pid, &host, &application))
            *ownerPid = pid;
    }
    return false;
}

void TextLock::Release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_path.clear();
}
