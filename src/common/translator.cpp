/*
 * Holds one process-wide language state (catalogue folder, code and loaded locale). Translates
 * English keys through Boost.Locale's gettext messages and returns the English itself while no
 * locale is loaded.
 */
#include "common/translator.h"

#include "common/datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <locale>
#include <optional>

namespace {
struct State {
    QString folder;
    QString code;
    std::optional<std::locale> locale;
};

State &state()
{
    static State s;
    return s;
}

QString defaultFolder()
{
    return DataFolders::Find(QStringLiteral("locale"));
}
}

namespace Translator {

void setLocaleFolder(const QString &folder)
{
    state().folder = folder;
    // Applying the current code again reloads its catalogue from the new folder.
    if (!state().code.isEmpty())
        setLanguage(state().code);
}

QString localeFolder()
{
    return state().folder.isEmpty() ? defaultFolder() : state().folder;
}

bool setLanguage(const QString &code)
{
    State &s = state();
    // The code is kept even when loading fails, and the old locale is dropped first, so a failure
    // leaves English.
    s.code = code;
    s.locale.reset();
    if (code.isEmpty())
        return true;
    // For "nl" this is <folder>/nl/LC_MESSAGES/default.mo; without that file nothing is loaded.
    const QString mo = localeFolder() + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES/default.mo");
    if (!QFileInfo::exists(mo))
        return false;
    try {
        boost::locale::generator gen;
        gen.add_messages_path(QFile::encodeName(localeFolder()).toStdString());
        gen.add_messages_domain("default");
        s.locale = gen(code.toStdString() + ".UTF-8");
    } catch (const std::exception &) {
        s.locale.reset();
        return false;
    }
    return true;
}

QString language()
{
    return state().code;
}

QString translate(const char *english)
{
    const State &s = state();
    // An empty key is passed back untouched, because gettext would answer it with the catalogue
    // header.
    if (!s.locale || !english || !*english)
        return QString::fromUtf8(english);
    return QString::fromStdString(boost::locale::translate(english).str(*s.locale));
}

QString translate(const QString &english)
{
    const State &s = state();
    if (!s.locale || english.isEmpty())
        return english;
    const std::string key = english.toStdString();
    return QString::fromStdString(boost::locale::translate(key).str(*s.locale));
}

}
