#pragma once
// The set-up side of the translation layer (common/translator.h): where the
// catalogues are, which languages they offer, the desktop's language, and a
// recorder of the texts looked up (for the check that every text shown is in
// the message template). Qt's own texts (standard buttons, file dialogs, key
// names of shortcuts) follow Translator::setLanguage through Qt's translations
// (qtbase_<code>.qm).
#include <QString>
#include <QStringList>

#include <functional>

namespace Translator {
// The folders searched for catalogues, in order: "locale" beside the program and
// in the installed data folder (DataFolders), or the one folder given to setLocaleFolder.
QStringList localeFolders();
// The catalogue file that serves `code` (the code itself, then its first two
// letters, in any letter case); empty when none.
QString catalogueFile(const QString &code);
// Codes of the catalogues found, lower case, sorted, without duplicates.
QStringList availableLanguages();

// The desktop's language by the gettext conventions: the first entry of the
// priority list LANGUAGE ("de:en") that has a catalogue or is English, else the
// first set of LC_ALL, LC_MESSAGES and LANG (without ".UTF-8" and "@euro"; C and
// POSIX are English), else "en".
struct Environment {
    QString language;   // LANGUAGE
    QString lcAll;      // LC_ALL
    QString lcMessages; // LC_MESSAGES
    QString lang;       // LANG
    static Environment current();
};
QString environmentLanguage(const Environment &env, const std::function<bool(const QString &)> &hasCatalogue);
// environmentLanguage of this process with the catalogues found in localeFolders().
QString systemLanguage();

// Every key passed to translate() while a recorder is set.
void setKeyRecorder(std::function<void(const QString &)> recorder);
}
