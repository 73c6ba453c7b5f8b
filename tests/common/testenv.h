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
