/*
 * Builds the program-wide list of interface languages from the catalogues the translation layer
 * reports, pairs each code with a display name, and answers the Language page's questions about a
 * code: its name, its catalogue's header fields and the help file to use. Refresh fills two
 * parallel lists in step, so an index in one names the same language in the other; NameToCode and
 * CodeToName rely on that pairing.
 */
#include "options/languagelist.h"

#include "common/appinfo.h"
#include "common/datafolders.h"
#include "common/mocatalogue.h"
#include "common/translator.h"
#include "common/translatorsetup.h"

#include <QFileInfo>

QString LanguageName(const QString &code)
{
    // Every language under its own name, so that a user finds it whatever language is shown.
    static const struct {
        const char *code;
        const char *name;
    } names[] = {{"en", "English"},  {"fr", "Français"}, {"nl", "Nederlands"}, {"de", "Deutsch"},
                 {"es", "Español"},  {"it", "Italiano"}, {"da", "Dansk"},      {"no", "Norske"},
                 {"sv", "Svenskt"},  {"fi", "Suomi"},    {"cs", "Cesky"}};
    // Linear, case-sensitive search: "NL" or "nl_BE" match no entry and come back unchanged as
    // their own display name.
    for (const auto &entry : names)
        if (code == QLatin1String(entry.code))
            return QString::fromUtf8(entry.name);
    return code;
}

void TVylLanguageList::Refresh()
{
    // Both lists are emptied together so indices keep pairing name with code; an inactive list
    // stays empty, and every lookup then returns an empty string.
    m_names.clear();
    m_codes.clear();
    if (!m_active)
        return;
    for (const QString &code : Translator::availableLanguages()) {
        m_names << LanguageName(code);
        m_codes << code;
    }
    // English is built in, so it is offered even without a catalogue, appended after the
    // catalogues found.
    if (!m_codes.contains(QStringLiteral("en"))) {
        m_names << LanguageName(QStringLiteral("en"));
        m_codes << QStringLiteral("en");
    }
}

QString TVylLanguageList::NameToCode(const QString &name) const
{
    // indexOf returns the first match, so a name listed twice always yields the code of its first
    // entry.
    const qsizetype i = m_names.indexOf(name);
    return i < 0 ? QString() : m_codes.at(i);
}

QString TVylLanguageList::CodeToName(const QString &code) const
{
    qsizetype i = m_codes.indexOf(code);
    // The fallback applies only to longer codes: "nl_BE" tries "nl", while an unknown two-letter
    // code returns empty.
    if (i < 0 && code.size() > 2)
        i = m_codes.indexOf(code.left(2));
    return i < 0 ? QString() : m_names.at(i);
}

void TVylLanguageList::SetActive(bool active)
{
    // An unchanged state skips the refill.
    if (active == m_active)
        return;
    m_active = active;
    Refresh();
}

TVylLanguageList &LanguageList()
{
    // Created on first call and shared by every caller.
    static TVylLanguageList list;
    return list;
}

TranslationInfo TranslationInfoFor(const QString &code)
{
    // No code, or any code starting with "en" in either case, reports the built-in language; the
    // translator text goes through _() at call time, so it follows the language then active.
    if (code.isEmpty() || code.left(2).toLower() == QLatin1String("en"))
        return {QStringLiteral("-"), _("(default internal language)"), QString()};
    TranslationInfo info;
    const QString file = Translator::catalogueFile(code);
    // No catalogue file, or a header that cannot be read, leaves all three fields empty.
    if (file.isEmpty())
        return info;
    const auto header = MoCatalogue::ReadHeaderFile(file);
    if (!header)
        return info;
    info.ProgramVersion = header->value(QStringLiteral("PROJECT-ID-VERSION"));
    info.Translator = header->value(QStringLiteral("ORIGINAL-TRANSLATOR"));
    // The last translator stands in when the original-translator field is empty.
    if (info.Translator.isEmpty())
        info.Translator = header->value(QStringLiteral("LAST-TRANSLATOR"));
    info.Date = header->value(QStringLiteral("PO-REVISION-DATE"));
    return info;
}

QString HelpFileNameFor(const QString &code)
{
    const QString two = code.left(2).toLower();
    if (two.isEmpty())
        return QStringLiteral("help.chm");
    const QString chm = QStringLiteral("help") + two + QStringLiteral(".chm");
    const QString qch = QStringLiteral("help") + two + QStringLiteral(".qch");
    // Checked in order: the .chm and the .qch beside the program, then a .qch in each help data
    // folder; any hit returns the .chm name, so "NL_be" with only helpnl.qch installed gives
    // "helpnl.chm".
    QStringList places{AppInfo::ProgramFolder() + QLatin1Char('/') + chm, AppInfo::ProgramFolder() + QLatin1Char('/') + qch};
    for (const QString &folder : DataFolders::Candidates(QStringLiteral("help")))
        places << folder + QLatin1Char('/') + qch;
    for (const QString &place : places)
        if (QFileInfo::exists(place))
            return chm;
    return QStringLiteral("help.chm");
}
