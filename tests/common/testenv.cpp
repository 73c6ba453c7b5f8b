/*
 * Prepare must run before QApplication is constructed, because it creates a temporary home and
 * points HOME and the XDG folders into it. It also chooses the offscreen platform unless one is
 * already set. Home and FreshFolder read the folder Prepare made, so they need Prepare first.
 * ScratchMount mounts a sized tmpfs on a fresh folder and detaches it again when destroyed.
 */
#include "testenv.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include <sys/mount.h>

namespace {
// The folder is created only by Prepare; before that, the pointer is null. It is reset by the exit
// handler, which deletes the folder and everything below it.
std::unique_ptr<QTemporaryDir> &homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
int folderCounter = 0;
}

namespace TestEnv {

void Prepare()
{
    homeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillora-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(homeDir()->path());
    const QByteArray config = home + "/.config";
    QDir().mkpath(QString::fromLocal8Bit(config));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    const QByteArray runtime = home + "/.runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    // The runtime folder is owner-only (0700), as the XDG base directory rules require for
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit([] { homeDir().reset(); });
}

QString Home()
{
    return homeDir()->path();
}

QString FreshFolder(const QString &name)
{
    // The counter keeps names unique within a run; for example, a second call with "sane" gives
    // ".../work-2-sane".
    const QString path = Home() + QStringLiteral("/work-") + QString::number(++folderCounter) +
                         (name.isEmpty() ? QString() : QLatin1Char('-') + name);
    QDir().mkpath(path);
    return path;
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // False when the file cannot be opened or fewer bytes are written than given.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString DataDir()
{
    const QString dir = qEnvironmentVariable("QUILLORA_TEST_DATA");
    // QUILLORA_TEST_DATA, when set, overrides the source-tree path compiled in.
    return dir.isEmpty() ? QStringLiteral(QUILLORA_SOURCE_TESTS "/data") : dir;
}

ScratchMount::ScratchMount(qint64 sizeBytes) : m_path(FreshFolder(QStringLiteral("mount")))
{
    // For example, 1048576 gives "size=1048576,mode=0777". The mode lets any user write to the
    // mount.
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0;
}

ScratchMount::~ScratchMount()
{
    // MNT_DETACH detaches the mount even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool ScratchMount::makeReadOnly()
{
    // MS_REMOUNT keeps the existing contents and only switches the mount to read-only; it fails
    // when nothing was mounted.
    return m_mounted && ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                                nullptr) == 0;
}

}
