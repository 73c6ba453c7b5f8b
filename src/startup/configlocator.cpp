#include "startup/configlocator.h"

#include "settings/inifile.h"
#include "common/translator.h"
#include "common/appinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

ConfigLocations ConfigLocations::forThisSystem()
{
    ConfigLocations locations;
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (xdg.isEmpty() || !QDir::isAbsolutePath(xdg))
        xdg = QDir::homePath() + QStringLiteral("/.config");
    locations.applicationDataFolder = QDir::cleanPath(xdg);
    locations.programFolder = AppInfo::ProgramFolder();
    return locations;
}

bool LocateConfigurationFile(StartupValues &values, const ConfigLocations &locations)
{
    const QString fileName = QString::fromLatin1(AppInfo::ConfigFileName);

    // 1. A -i file that exists; one that does not is ignored without a word.
    if (!values.StartupConfigurationFile.isEmpty()) {
        const QFileInfo named(values.StartupConfigurationFile);
        if (named.isFile()) {
            values.ConfigurationFilePath = named.absoluteFilePath();
            values.ConfigurationFolder = named.absolutePath();
            if (values.ConfigurationFolder.size() > 1 && values.ConfigurationFolder.endsWith(QLatin1Char('/')))
                values.ConfigurationFolder.chop(1);
            return true;
        }
    }

    // 2. The program's folder inside the application-data folder.
    values.ConfigurationFolder = locations.applicationDataFolder + QLatin1Char('/') +
                                 QString::fromLatin1(AppInfo::ConfigFolderName);
    // A fresh Linux account may not have ~/.config yet: it is created as well.
    if (!QFileInfo(values.ConfigurationFolder).isDir() && !QDir().mkpath(values.ConfigurationFolder))
        return false;

    // 3. An existing file there.
    values.ConfigurationFilePath = values.ConfigurationFolder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(values.ConfigurationFilePath))
        return true;

    // 4. A file beside the program is taken over as it is.
    const QString besideProgram = locations.programFolder + QLatin1Char('/') + fileName;
    if (QFileInfo(besideProgram).isFile()) {
        QFile::copy(besideProgram, values.ConfigurationFilePath);
        return true;
    }

    // 5. The older file in the Windows folder.
    if (!locations.windowsFolder.isEmpty()) {
        const QString old = locations.windowsFolder + QLatin1Char('/') + QString::fromLatin1(AppInfo::OldConfigFileName);
        if (QFileInfo(old).isFile())
            QFile::copy(old, values.ConfigurationFilePath);
    }

    // 6. First-run entries, creating the file when nothing was copied.
    QString language = Translator::language();
    if (language.isEmpty())
        language = QLocale::system().name();
    WriteFirstRunEntries(values.ConfigurationFilePath, locations.programFolder, language);
    return true;
}

bool WriteFirstRunEntries(const QString &configurationFile, const QString &programFolder,
                          const QString &languageCode)
{
    IniFile ini;
    if (!ini.load(configurationFile))
        return false;
    const QString section = QString::fromLatin1(AppInfo::MainSection);
    QString helpFile = QStringLiteral("help.chm");
    const QString code = languageCode.left(2).toLower();
    if (!code.isEmpty()) {
        const QString localised = QStringLiteral("help") + code + QStringLiteral(".chm");
        if (QFileInfo::exists(programFolder + QLatin1Char('/') + localised))
            helpFile = localised;
    }
    ini.setValue(section, QStringLiteral("HelpFile"), helpFile);
    ini.setValue(section, QStringLiteral("ProgramVersion"), QString::fromLatin1(AppInfo::ProgramVersion));
    // The editor here always offers every text capability, so the old note about
    // an outdated rich-edit library never applies.
    return ini.save(configurationFile);
}
