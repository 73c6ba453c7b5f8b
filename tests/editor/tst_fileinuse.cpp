/*
 * Tests IsFileInUse and CheckFileUse on plain files, missing paths, folders, read-only files, a
 * read-only medium, locks held by another process or another open file description, and an office
 * lock file beside the document. LockingChild forks a process that takes one kind of lock and
 * reports over a pipe whether it got it. The child then blocks on a second pipe until the
 * destructor writes to it, and the destructor reaps the child. A lock therefore lasts exactly as
 * long as the LockingChild object's scope.
 */
#include "editor/fileinuse.h"
#include "testenv.h"

#include <QFile>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns an empty string if the file cannot be created. The small RTF body is what plainFiles
// reads back to prove that asking left the file unchanged.
QString MakeFile(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("{\\rtf1 text}");
    return path;
}

// A child process that holds a lock on the file until it is told to go.
class LockingChild {
public:
    enum Kind { RecordLock, ReadRecordLock, WholeFileLock };

    // If either pipe cannot be made, m_pid stays -1, so Locked() is false and the destructor does
    // nothing.
    LockingChild(const QString &path, Kind kind)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls in the child.
            const int fd = ::open(name.constData(), kind == ReadRecordLock ? O_RDONLY : O_RDWR);
            bool locked = false;
            if (fd >= 0) {
                if (kind == WholeFileLock) {
                    locked = ::flock(fd, LOCK_EX) == 0;
                } else {
                    struct flock lock {};
                    lock.l_type = kind == ReadRecordLock ? F_RDLCK : F_WRLCK;
                    lock.l_whence = SEEK_SET;
                    // Together with l_len this locks only bytes 3 and 4.
                    lock.l_start = 3;
                    lock.l_len = 2; // a lock on a part of the file counts too
                    // F_SETLK does not wait, so a conflicting lock makes this fail at once instead
                    // of hanging the test.
                    locked = ::fcntl(fd, F_SETLK, &lock) == 0;
                }
            }
            // The result is sent before blocking, so the parent's constructor returns only once
            // the lock state is settled.
            const char c = locked ? '1' : '0';
            (void)!::write(ready[1], &c, 1);
            char wait;
            (void)!::read(release[0], &wait, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char c = '0';
        // If the child dies without writing, or fork failed, every write end is closed, read
        // returns 0 and m_locked stays false.
        m_locked = ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
    }
    // The byte unblocks the child's read, so it exits and its lock is released. waitpid makes that
    // finish before the scope ends, which the check after each child's scope relies on.
    ~LockingChild()
    {
        if (m_pid > 0) {
            const char c = 'x';
            (void)!::write(m_release, &c, 1);
            ::close(m_release);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

} // namespace

class TestFileInUse : public QObject {
    Q_OBJECT
private slots:
    void plainFiles();
    void readOnlyFile();
    void lockToldFromReadOnlyMedium();
    void lockedByAnotherProcess_data();
    void lockedByAnotherProcess();
    void lockedThroughAnotherDescription();
    void officeLockFile();
};

void TestFileInUse::plainFiles()
{
    const QString folder = TestEnv::FreshFolder();
    const QString path = MakeFile(folder, QStringLiteral("free.rtf"));
    QVERIFY(!IsFileInUse(path));
    // Asking does not change the file and leaves no lock behind.
    QVERIFY(!IsFileInUse(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("{\\rtf1 text}"));
    // A file this program itself has open (without a lock) is not in use.
    QFile open(path);
    QVERIFY(open.open(QIODevice::ReadWrite));
    QVERIFY(!IsFileInUse(path));
    open.close();

    // A missing path, an empty path and a folder all count as in use.
    QVERIFY(IsFileInUse(folder + QStringLiteral("/missing.rtf")));
    QVERIFY(IsFileInUse(QString()));
    QVERIFY(IsFileInUse(folder)); // a folder
}

void TestFileInUse::readOnlyFile()
{
    const QString folder = TestEnv::FreshFolder();
    const QString readOnly = MakeFile(folder, QStringLiteral("readonly.rtf"));
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    // Checked after setPermissions, because root could still write the file and the result would
    // not hold.
    if (::geteuid() == 0)
        QSKIP("root may write any file, so a read-only file cannot be tested here");
    QVERIFY(IsFileInUse(readOnly));
}

// A file that cannot be written is not "in use": it can still be read, and the
// reason is the system's. A lock on a writable file still counts as use.
void TestFileInUse::lockToldFromReadOnlyMedium()
{
    TestEnv::ScratchMount medium(1 << 20);
    if (!medium.isMounted())
        QSKIP("mounting a small file system needs root; the read-only medium cannot be made here");
    const QString path = MakeFile(medium.path(), QStringLiteral("page.rtf"));
    QString reason;
    QCOMPARE(CheckFileUse(path, &reason), FileUse::Free);
    {
        LockingChild child(path, LockingChild::RecordLock);
        QVERIFY(child.Locked());
        QCOMPARE(CheckFileUse(path), FileUse::InUse);
    }
    QVERIFY(medium.makeReadOnly());
    // Once the medium is read-only, the reason is the system's text for EROFS.
    QCOMPARE(CheckFileUse(path, &reason), FileUse::NotWritable);
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EROFS)));
    // Both a missing file and the mount folder itself give Unavailable rather than NotWritable.
    QCOMPARE(CheckFileUse(medium.path() + QStringLiteral("/missing.rtf"), &reason), FileUse::Unavailable);
    QCOMPARE(CheckFileUse(medium.path()), FileUse::Unavailable);
}

void TestFileInUse::lockedByAnotherProcess_data()
{
    QTest::addColumn<int>("kind");
    // The kind travels as an int and is cast back to LockingChild::Kind when the test runs.
    QTest::newRow("fcntl write lock") << int(LockingChild::RecordLock);
    QTest::newRow("fcntl read lock") << int(LockingChild::ReadRecordLock);
    QTest::newRow("flock") << int(LockingChild::WholeFileLock);
}

void TestFileInUse::lockedByAnotherProcess()
{
    QFETCH(int, kind);
    const QString path = MakeFile(TestEnv::FreshFolder(), QStringLiteral("locked.rtf"));
    {
        LockingChild child(path, LockingChild::Kind(kind));
        QVERIFY(child.Locked());
        QVERIFY(IsFileInUse(path));
    }
    QVERIFY(!IsFileInUse(path)); // the lock went with the process
}

void TestFileInUse::lockedThroughAnotherDescription()
{
    const QString path = MakeFile(TestEnv::FreshFolder(), QStringLiteral("ofd.rtf"));
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR);
    QVERIFY(fd >= 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // With l_start and l_len both zero the lock covers the whole file. An open-file-description
    // lock belongs to this descriptor and not to the process, so this same process must still see
    // it as use.
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    QVERIFY(IsFileInUse(path));
    lock.l_type = F_UNLCK;
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    QVERIFY(!IsFileInUse(path));
    // A flock on the same descriptor also counts; closing the descriptor at the next steps
    // releases it.
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    QVERIFY(IsFileInUse(path));
    ::close(fd);
    QVERIFY(!IsFileInUse(path));
}

void TestFileInUse::officeLockFile()
{
    const QString folder = TestEnv::FreshFolder();
    const QString path = MakeFile(folder, QStringLiteral("letter 1.rtf"));
    QVERIFY(!IsFileInUse(path));
    // The lock file's name is the document's name with a prefix and a trailing '#', spaces kept.
    // The check for "letter 2.rtf" shows it applies only to that one document.
    QFile lockFile(folder + QStringLiteral("/.~lock.letter 1.rtf#"));
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write("Someone,host,user,01.01.2024 10:00,file:///home/user/.config/libreoffice/4;");
    lockFile.close();
    QVERIFY(IsFileInUse(path));
    // Another document in the same folder is not affected.
    QVERIFY(!IsFileInUse(MakeFile(folder, QStringLiteral("letter 2.rtf"))));
    QVERIFY(lockFile.remove());
    QVERIFY(!IsFileInUse(path));
}

QUILLORA_TEST_MAIN(TestFileInUse)
#include "tst_fileinuse.moc"
