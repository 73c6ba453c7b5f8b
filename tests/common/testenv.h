#pragma once
#include <QApplication>
#include <QString>
#include <QTest>

// Every test executable runs offscreen with its own HOME and XDG_CONFIG_HOME
// (removed at exit), so no test reads or writes the user's real configuration.
namespace TestEnv {
// Called before the application object exists.
void Prepare();
// The private home folder of this run.
QString Home();
// A fresh, empty folder below the private home (for one test function).
QString FreshFolder(const QString &name = QString());
// tests/data in the source tree.
QString DataDir();
// Writes a whole file (the test fails when it cannot) and reads one back (empty when missing).
bool WriteFile(const QString &path, const QByteArray &data);
QByteArray ReadFile(const QString &path);

// A small file system of its own (tmpfs) on a fresh folder, to see a full disk
// or a read-only medium for real. Mounting needs root (or CAP_SYS_ADMIN): where
// it fails, isMounted() is false and the test skips. Unmounted when it goes.
class ScratchMount {
public:
    explicit ScratchMount(qint64 sizeBytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    // Makes the file system read-only (files written before stay readable).
    bool makeReadOnly();

private:
    QString m_path;
    bool m_mounted = false;
};
}

#define QUILLORA_TEST_MAIN(TestClass)                                 \
    int main(int argc, char **argv)                                   \
    {                                                                 \
        TestEnv::Prepare();                                           \
        QApplication app(argc, argv);                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        TestClass tc;                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        return QTest::qExec(&tc, argc, argv);                         \
    }
