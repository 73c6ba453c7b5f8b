#pragma once
// The Hunspell dictionaries installed on the system: every pair NAME.aff and
// NAME.dic in the dictionary folders (Hunspell's DICPATH, then the folders of the
// Debian packages hunspell-* and myspell-*), the first folder winning for a name.
#include <QList>
#include <QString>
#include <QStringList>

struct TDictionaryFiles {
    QString Code; // the file name without extension: "en_US", "nl", "de_DE"
    QString Aff;
    QString Dic;
    bool operator==(const TDictionaryFiles &) const = default;
};

namespace SpellingDictionaries {

// The folders searched, in order. QUILLORA_DICTIONARY_PATH (a colon-separated
// list) replaces them all; tests use it for dictionaries of their own.
QStringList SystemFolders();

// The dictionaries found in folders, sorted by code.
QList<TDictionaryFiles> Installed(const QStringList &folders = SystemFolders());

// The dictionary of code among installed, or one with empty paths.
TDictionaryFiles Find(const QList<TDictionaryFiles> &installed, const QString &code);

// The language a project checks when none was chosen: the desktop's language from
// lang (the value of LANG, "nl_NL.UTF-8"), matched exactly ("nl_NL"), then by the
// language alone ("nl", then the first "nl_*"); else en_US.
QString DefaultLanguage(const QList<TDictionaryFiles> &installed, const QString &lang);

// "Nederlands (nl_NL)": the language's own name and the code.
QString DisplayName(const QString &code);

// The stored list of languages ("nl_NL;en_GB") and back; empty parts are dropped.
QStringList SplitCodes(const QString &stored);
QString JoinCodes(const QStringList &codes);

}
