#pragma once
// Runs the real main window in a test: a fresh configuration file per window,
// every message box answered from a queue and recorded, the window shown and
// active so that shortcuts reach it.
#include "common/appinfo.h"
#include "common/messagebox.h"
#include "testenv.h"
#include "workspace/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>

class MainFormHarness {
public:
    explicit MainFormHarness(const QByteArray &ini = QByteArray("[TMainForm]\n"))
    {
        folder = TestEnv::FreshFolder();
        iniPath = folder + "/Quillora.ini";
        QFile f(iniPath);
        if (f.open(QIODevice::WriteOnly))
            f.write(ini);
        f.close();
        Startup() = StartupValues();
        Startup().ConfigurationFilePath = iniPath;
        SetMessageAnswerer([this](const ShownMessage &m) {
            messages.append(m);
            if (!answers.isEmpty())
                return answers.takeFirst();
            return m.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        });
    }
    ~MainFormHarness()
    {
        window.reset();
        SetMessageAnswerer({});
        Startup() = StartupValues();
    }

    TMainForm &Create()
    {
        window = std::make_unique<TMainForm>();
        return *window;
    }
    // Creates (when needed), shows and activates the window.
    TMainForm &Show()
    {
        if (!window)
            Create();
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        return *window;
    }
    // Closes the window as the user does; true when it closed.
    bool Close()
    {
        window->close();
        return !window->isVisible();
    }
    // Destroys the window (after a close that went through) and starts anew on the same file.
    TMainForm &Restart()
    {
        window.reset();
        Startup().ConfigurationFilePath = iniPath;
        return Show();
    }

    QString folder;
    QString iniPath;
    std::unique_ptr<TMainForm> window;
    QList<ShownMessage> messages;
    QList<QMessageBox::StandardButton> answers;
};
