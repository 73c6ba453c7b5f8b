#pragma once
#include <QString>

// The one translation call for every text the user sees. English is the key;
// catalogues are gettext .mo files in <locale folder>/<code>/LC_MESSAGES/default.mo.
namespace Translator {
// Folder that holds the catalogues; defaults to DataFolders::Find("locale") (beside the
// program in a build tree, share/quillora/locale when installed).
void setLocaleFolder(const QString &folder);
QString localeFolder();
// Selects the interface language by code ("nl", "de_AT"); empty is the built-in English.
// Returns false when no catalogue for that code exists (English is used then).
bool setLanguage(const QString &code);
QString language();
QString translate(const char *english);
QString translate(const QString &english);
}

inline QString _(const char *english) { return Translator::translate(english); }
inline QString _(const QString &english) { return Translator::translate(english); }
