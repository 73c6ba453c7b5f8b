#pragma once
#include <QString>

struct StartupValues;

// Where the configuration file of this run is. The application-data folder is
// $XDG_CONFIG_HOME (default ~/.config); there is no Windows folder on this platform.
struct ConfigLocations {
    QString applicationDataFolder;
    QString programFolder;
    QString windowsFolder; // empty: none
    static ConfigLocations forThisSystem();
};

// Settles ConfigurationFilePath and ConfigurationFolder in values, creating the
// "Quillora" folder and taking over an older file on the first run. False only
// when the configuration folder cannot be created.
bool LocateConfigurationFile(StartupValues &values, const ConfigLocations &locations);

// Writes HelpFile and ProgramVersion into section TMainForm of a file that was
// just created or copied from the older location (creating it when missing).
bool WriteFirstRunEntries(const QString &configurationFile, const QString &programFolder,
                          const QString &languageCode);
