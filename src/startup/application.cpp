#include "startup/application.h"

#include "acquisition/ghostscriptlibrary.h"
#include "common/appicon.h"
#include "common/translator.h"
#include "common/appinfo.h"
#include "startup/commandline.h"
#include "startup/configlocator.h"
#include "common/messagebox.h"
#include "typingaids/systemsounds.h"
#include "workspace/imageside.h"
#include "workspace/mainwindow.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

// Quiet unless asked for (QT_LOGGING_RULES="quillora.startup.info=true"): the
// install check reads the language and catalogue folder the program settled on.
Q_LOGGING_CATEGORY(lcStartup, "quillora.startup", QtWarningMsg)

namespace {
int signalPipe[2] = {-1, -1};
QPointer<TMainForm> mainWindow;

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

// Closes the modal boxes on screen (a start-up message, a question), so that
// the event loops they run return; each answers as its Escape key would.
void CloseModalWidgets()
{
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        modal->close();
        if (modal->isVisible())
            modal->hide();
    }
}

// Ends the program once no box and no close question is in the way: the
// window's one close path runs (settings written, the text's recovery copy
// kept), then every event loop ends.
void FinishTermination()
{
    if (!mainWindow)
        return; // RunQuillora ends the program once the window exists.
    if (QApplication::activeModalWidget() || mainWindow->IsClosing()) {
        CloseModalWidgets();
        QTimer::singleShot(20, qApp, FinishTermination);
        return;
    }
    mainWindow->CloseForTermination();
    QCoreApplication::exit(0);
}

void RequestTermination()
{
    SetTerminationRequested();
    CloseModalWidgets();
    QTimer::singleShot(0, qApp, FinishTermination);
}
}

void InstallTerminationHandling()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], buffer, sizeof buffer);
        RequestTermination();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void OpenStartupFiles(TMainForm &window, const StartupValues &values)
{
    const StartupFileChoice choice = ChooseStartupFiles(values.StartupFiles, IsImageFileName);
    // The image first: with one text per image it brings its own text, which a
    // text named on the command line then replaces.
    if (!choice.image.isEmpty())
        window.DragDropHandlerDrop({choice.image});
    if (!choice.text.isEmpty())
        window.DragDropHandlerDrop({choice.text});
    else if (values.StartWithNewText)
        window.Texts().FileNewActn()->trigger();
    window.FocusEditor();
}

int RunQuillora(int argc, char **argv)
{
    // Answered before the application object exists: no display is needed for them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (FindInformationRequest(arguments)) {
    case InformationRequest::Help:
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    case InformationRequest::Version:
        std::printf("%s\n", VersionText().toLocal8Bit().constData());
        return 0;
    case InformationRequest::None:
        break;
    }

    QApplication app(argc, argv);
    // Before anything can show a box: a signal during a start-up message must end the program.
    InstallTerminationHandling();
    QApplication::setApplicationName(QString::fromLatin1(AppInfo::ProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(AppInfo::ProgramVersion));
    QApplication::setDesktopFileName(QString::fromLatin1(AppInfo::DesktopId));
    Q_INIT_RESOURCE(icons);
    QApplication::setWindowIcon(ApplicationIcon());

    StartupValues &values = Startup();
    ParseCommandLine(QApplication::arguments().mid(1), values);
    if (!LocateConfigurationFile(values, ConfigLocations::forThisSystem())) {
        ShowMessage(_("Unexpected error converting ini file"), QString::fromLatin1(AppInfo::ProgramName),
                    QMessageBox::Ok, QMessageBox::Warning);
        return 1;
    }
    if (TerminationRequested())
        return 0;
    // The main window sets the title while it is created.
    QApplication::setApplicationDisplayName(QString());

    // The typing aids' beep, exclamation and wave file through the desktop's sound system.
    TSystemSounds sounds;
    SetTypingSounds(&sounds);
    // Found once, before any window; loaded when the first pdf is converted.
    LocateGhostscriptLibrary();
    const auto unloadGhostscript = qScopeGuard([] { UnloadGhostscriptLibrary(); });
    TMainForm window;
    mainWindow = &window;
    qCInfo(lcStartup, "language \"%s\", catalogues %s", qPrintable(Translator::language()),
           qPrintable(Translator::localeFolder()));
    // A signal during the window's creation or first showing (its boxes
    // closed, later ones not shown) ends the program here, through the same close.
    if (!TerminationRequested())
        window.show();
    int result = 0;
    if (!TerminationRequested() && (!values.StartupFiles.isEmpty() || values.StartWithNewText))
        QTimer::singleShot(0, &window, [&window, &values] { OpenStartupFiles(window, values); });
    if (TerminationRequested())
        window.CloseForTermination();
    else
        result = app.exec();
    SetTypingSounds(nullptr);
    return result;
}
