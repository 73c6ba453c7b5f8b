#pragma once
// What the Language page of the options dialog needs of the interface
// languages: the languages offered (one entry per catalogue, English always),
// their display names, the translation layer's current language, a preview
// switch, the help file that goes with a language and the catalogue's header.
#include <QList>
#include <QString>

namespace OptionsLanguages {
struct Choice {
    QString name;
    QString code;
};
// Every catalogue in the locale folder (<code>/LC_MESSAGES/default.mo, the code
// in lower case), then ("English", "en") when no "en" catalogue exists.
QList<Choice> Available();
// "Nederlands" for "nl"; any code without a name is shown as itself.
QString LanguageName(const QString &code);
// The code of a display name among choices; empty when unknown.
QString NameToCode(const QList<Choice> &choices, const QString &name);
// The display name of a code among choices; for an unknown code longer than two
// characters the name of its first two; else empty.
QString CodeToName(const QList<Choice> &choices, const QString &code);
// The translation layer's language; "en" while the built-in English is used.
QString Current();
// True when a two-letter code names the current language's first two letters, or
// a longer code is the current language.
bool IsCurrent(const QString &code);
// Switches the translation layer (no window is retranslated here).
void Use(const QString &code);
// "help" + the code's first two letters + ".chm" when that help exists beside the
// program (as .chm or as the compiled .qch), else "help.chm".
QString HelpFileFor(const QString &code);
// The header fields the Language page shows for the active catalogue of code:
// program version, translator, date. For "en": "-", "(default internal language)", "".
struct CatalogueInfo {
    QString version;
    QString translator;
    QString date;
};
CatalogueInfo InfoFor(const QString &code);
}
