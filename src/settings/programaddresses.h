#pragma once
// The program's addresses, kept in the program's own section of the
// configuration file: where the error report's Send mails to and which pages
// the Help menu's web commands open. Empty when not set.
#include <QString>

class IniStorage;

namespace ProgramAddresses {
QString BugReportAddress(const IniStorage &storage);
QString WebsiteAddress(const IniStorage &storage);
QString FacebookAddress(const IniStorage &storage);
}
