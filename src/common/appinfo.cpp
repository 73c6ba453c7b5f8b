/*
 * Builds the program title, locates the executable's folder and holds the single start-up values
 * object.
 */
#include "common/appinfo.h"

#include <QCoreApplication>
#include <QDir>

namespace AppInfo {

QString ApplicationTitle()
{
    return QString::fromLatin1(ProgramName) + QLatin1Char(' ') + QString::fromLatin1(ProgramVersion);
}

QString ProgramFolder()
{
    // Without an application object, the working folder is used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

}

StartupValues &Startup()
{
    static StartupValues values;
    return values;
}
