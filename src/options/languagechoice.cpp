/*
 * Builds the language list from the locale folders that hold a catalogue, maps between codes and
 * display names, and reads or sets the translator's language. English is always offered as the
 * built-in language and needs no catalogue. The translator holds it as an empty code.
 */
#include "options/languagechoice.h"

#include "common/appinfo.h"
#include "common/datafolders.h"
#include "common/mocatalogue.h"
#include "common/translator.h"

#include <QDir>
#include <QFileInfo>

namespace OptionsLanguages {

namespace {
QString CataloguePath(const QString &code)
{
    return Translator::localeFolder() + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES/default.mo");
}
}

QList<Choice> Available()
{
    QList<Choice> choices;
    bool english = false;
    const QDir folder(Translator::localeFolder());
    // Folders come sorted by name. A folder counts only if its catalogue file exists, and its
    // lowercased name becomes the code.
    for (const QString &entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!QFileInfo::exists(CataloguePath(entry)))
            continue;
        const QString code = entry.toLower();
        english = english || code == QLatin1String("en");
        choices.append({LanguageName(code), code});
    }
    // English is appended last when no folder supplied it.
    if (!english)
        choices.append({LanguageName(QStringLiteral("en")), QStringLiteral("en")});
    return choices;
}

QString LanguageName(const QString &code)
{
    static const std::pair<const char *, const char *> names[] = {
        {"en", "English"},  {"fr", "Français"}, {"nl", "Nederlands"}, {"de", "Deutsch"},
        {"es", "Español"},  {"it", "Italiano"}, {"da", "Dansk"},      {"no", "Norske"},
        {"sv", "Svenskt"},  {"fi", "Suomi"},    {"cs", "Cesky"},
    };
    for (const auto &[c, name] : names)
        if (code == QLatin1String(c))
            return QString::fromUtf8(name);
    return code;
}

QString NameToCode(const QList<Choice> &choices, const QString &name)
{
    for (const Choice &c : choices)
        if (c.name == name)
            return c.code;
    return QString();
}

QString CodeToName(const QList<Choice> &choices, const QString &code)
{
    for (const Choice &c : choices)
        if (c.code == code)
            return c.name;
    // A regional code falls back to its first two letters, e.g. "pt_br" to "pt", when only the
    // base language is listed.
    if (code.size() > 2)
        return CodeToName(choices, code.left(2));
    return QString();
}

QString Current()
{
    const QString code = Translator::language();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

bool IsCurrent(const QString &code)
{
    const QString current = Current();
    // A two-letter code matches any regional variant of the current language ("de" matches
    // "de_at"). Longer codes must match exactly.
    return code.size() == 2 ? current.left(2) == code : current == code;
}

void Use(const QString &code)
{
    Translator::setLanguage(code == QLatin1String("en") ? QString() : code);
}

QString HelpFileFor(const QString &code)
{
    const QString stem = QStringLiteral("help") + code.left(2).toLower();
    QStringList folders{AppInfo::ProgramFolder()};
    folders << DataFolders::Candidates(QStringLiteral("help"));
    // The program folder is searched before the data folders. A file with either extension for the
    // code's first two letters selects the language's own name, otherwise the generic name is
    // returned.
    for (const QString &folder : folders) {
        for (const char *extension : {".chm", ".qch"})
            if (QFileInfo::exists(folder + QLatin1Char('/') + stem + QLatin1String(extension)))
                return stem + QStringLiteral(".chm");
    }
    return QStringLiteral("help.chm");
}

CatalogueInfo InfoFor(const QString &code)
{
    if (code == QLatin1String("en"))
        return {QStringLiteral("-"), Translator::translate("(default internal language)"), QString()};
    CatalogueInfo info;
    // An unreadable catalogue leaves all three fields empty.
    if (const auto header = MoCatalogue::ReadHeaderFile(CataloguePath(code))) {
        info.version = header->value(QStringLiteral("PROJECT-ID-VERSION"));
        info.translator = header->value(QStringLiteral("ORIGINAL-TRANSLATOR"));
        info.date = header->value(QStringLiteral("PO-REVISION-DATE"));
    }
    return info;
}

}
