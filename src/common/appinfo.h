#pragma once
#include <QString>
#include <QStringList>

// Fixed names of the program and the values settled at start-up, before the
// main window exists. They are written once by the program entry and read-only after.
namespace AppInfo {
inline constexpr const char *ProgramName = "Quillora";
inline constexpr const char *ProgramVersion = "2.5.0";
inline constexpr const char *ConfigFolderName = "Quillora";
inline constexpr const char *ConfigFileName = "Quillora.ini";
inline constexpr const char *OldConfigFileName = "QUILLORAIE.INI";
inline constexpr const char *MainSection = "TMainForm";
// The application id: desktop entry, AppStream id, icon name and the desktop file name the window reports.
inline constexpr const char *DesktopId = "org.quillora.Quillora";

// "Quillora 2.5.0": the start of the main window's caption and of message boxes without a caption.
QString ApplicationTitle();
// Folder of the executable (where locale/, help and the old ini file are looked for).
QString ProgramFolder();
}

struct StartupValues {
    QString ConfigurationFilePath;
    QString ConfigurationFolder;
    QString StartupProjectName;
    QString StartupConfigurationFile;
    int DebugLevel = 0;
    // Existing files named on the command line (absolute paths), and "--new-text".
    QStringList StartupFiles;
    bool StartWithNewText = false;
};

// The process-wide start-up values.
StartupValues &Startup();
