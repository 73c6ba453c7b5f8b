#include "startup/application.h"

#include "acquisition/ghostscriptlibrary.h"
#include "common/translator.h"
#include "common/appinfo.h"
#include "startup/commandline.h"
#include "startup/configlocator.h"
#include "common/messagebox.h"
#include "workspace/mainwindow.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}
}

void CloseOnTerminationSignals(QWidget *window)
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
    QPointer<QWidget> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], buffer, sizeof buffer);
        if (target)
            target->close();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

int RunQuillora(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppInfo::ProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(AppInfo::ProgramVersion));
    QApplication::setDesktopFileName(QStringLiteral("quillora"));

    StartupValues &values = Startup();
    ParseCommandLine(QApplication::arguments().mid(1), values);
    if (!LocateConfigurationFile(values, ConfigLocations::forThisSystem())) {
        ShowMessage(_("Unexpected error converting ini file"), QString::fromLatin1(AppInfo::ProgramName),
                    QMessageBox::Ok, QMessageBox::Warning);
        return 1;
    }
    // The main window sets the title while it is created.
    QApplication::setApplicationDisplayName(QString());

    // Found once, before any window; loaded when the first pdf is converted.
    LocateGhostscriptLibrary();
    const auto unloadGhostscript = qScopeGuard([] { UnloadGhostscriptLibrary(); });
    TMainForm window;
    CloseOnTerminationSignals(&window);
    window.show();
    return app.exec();
}
