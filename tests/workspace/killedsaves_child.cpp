// The saving side of the killed-saves test: saves version after version of one kind
// of file, back to back, until it is killed. "ready" follows the first save; each
// save prints "begin N" before it and "saved N" when it has finished.
// Usage: killedsaves_child KIND FOLDER
#include "common/appinfo.h"
#include "common/messagebox.h"
#include "editor/richedit.h"
#include "killedsaves.h"
#include "workspace/mainwindow.h"
#include "workspace/textdocuments.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {
void Say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fail(int n, const QString &error)
{
    Say("failed " + QByteArray::number(n) + ": " + error.toUtf8());
    return 1;
}

// The text with its backup, saved as the user's Ctrl+S saves it.
int SaveTexts(const QString &folder)
{
    const QString ini = folder + QStringLiteral("/Quillora.ini");
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write("[TMainForm]\nMakeBackup=1\n") < 0)
        return Fail(0, file.errorString());
    file.close();
    Startup() = StartupValues();
    Startup().ConfigurationFilePath = ini;
    QString shown;
    SetMessageAnswerer([&shown](const ShownMessage &m) {
        shown = m.caption + QStringLiteral(": ") + m.text;
        return QMessageBox::Ok;
    });
    const QString target = folder + QLatin1Char('/') + KilledSaves::TargetName(QStringLiteral("text"));
    QString error;
    if (!KilledSaves::SaveVersion(QStringLiteral("document"), 0, target, &error))
        return Fail(0, error);
    TMainForm window;
    window.show();
    if (!window.Texts().OpenText(target, false, false, false))
        return Fail(0, shown);
    for (int n = 1;; ++n) {
        window.Editor()->setPlainText(KilledSaves::TextOf(n));
        window.Editor()->document()->setModified(true);
        Say("begin " + QByteArray::number(n));
        if (!window.Texts().SaveText())
            return Fail(n, shown);
        if (n == 1)
            Say("ready");
        Say("saved " + QByteArray::number(n));
    }
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (kind == QLatin1String("text"))
        return SaveTexts(folder);
    const QString target = folder + QLatin1Char('/') + KilledSaves::TargetName(kind);
    for (int n = 0;; ++n) {
        QString error;
        Say("begin " + QByteArray::number(n));
        if (!KilledSaves::SaveVersion(kind, n, target, &error))
            return Fail(n, error);
        if (n == 0)
            Say("ready");
        Say("saved " + QByteArray::number(n));
    }
}
