/*
 * Reads three address strings from the program's main section, trimmed of leading and trailing
 * blanks; a missing key gives an empty string.
 */
#include "settings/programaddresses.h"

#include "common/appinfo.h"
#include "settings/inistorage.h"

namespace ProgramAddresses {

namespace {
QString Read(const IniStorage &storage, const char *key)
{
    return storage.readString(QString::fromLatin1(AppInfo::MainSection) + QLatin1Char('\\') + QString::fromLatin1(key))
        .trimmed();
}
}

QString BugReportAddress(const IniStorage &storage)
{
    return Read(storage, "BugReportAddress");
}

QString WebsiteAddress(const IniStorage &storage)
{
    return Read(storage, "WebsiteAddress");
}

QString FacebookAddress(const IniStorage &storage)
{
    return Read(storage, "FacebookAddress");
}

}
