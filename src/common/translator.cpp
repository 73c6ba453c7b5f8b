#include "common/translator.h"
#include "common/translatorsetup.h"

#include "common/datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <locale>
#include <memory>
#include <optional>
#include <vector>

namespace {
struct State {
    QString folder; // set by a test: the only folder searched
    QString code;
    std::optional<std::locale> locale;
    std::vector<std::unique_ptr<QTranslator>> qtTranslators;
    std::function<void(const QString &)> recorder;
};

State &state()
{
    static State s;
    return s;
}

const QString CatalogueTail = QStringLiteral("/LC_MESSAGES/default.mo");

bool IsEnglish(const QString &code)
{
    return code.isEmpty() || code.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0 ||
           code.startsWith(QLatin1String("en_"), Qt::CaseInsensitive);
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "en".
QString NormalisedCode(QString value)
{
    value = value.trimmed();
    const qsizetype cut = value.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        value.truncate(cut);
    if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
        return QStringLiteral("en");
    return value;
}

// The folder of `code` under `base`, found without regard to letter case (catalogue
// folders are listed in lower case, and pt_br must find pt_BR).
QString CodeFolder(const QString &base, const QString &code)
{
    if (QFileInfo::exists(base + QLatin1Char('/') + code + CatalogueTail))
        return code;
    const QStringList entries = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(code, Qt::CaseInsensitive) == 0 && QFileInfo::exists(base + QLatin1Char('/') + entry + CatalogueTail))
            return entry;
    return QString();
}

// (base folder, code folder) of the catalogue that serves `code`.
std::optional<std::pair<QString, QString>> FindCatalogue(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    QStringList tries{code};
    const qsizetype underscore = code.indexOf(QLatin1Char('_'));
    if (underscore > 0)
        tries << code.left(underscore);
    for (const QString &attempt : tries)
        for (const QString &base : Translator::localeFolders())
            if (const QString folder = CodeFolder(base, attempt); !folder.isEmpty())
                return std::pair{base, folder};
    return std::nullopt;
}

// Qt's own texts in `code`: the standard buttons, dialogs and key names (qtbase), and
// the help viewer's (qt_help). Installing or removing a translator makes Qt send
// every widget a LanguageChange, so Qt's windows retranslate themselves.
void InstallQtTranslations(State &s, const QString &code)
{
    if (!QCoreApplication::instance())
        return;
    for (auto &t : s.qtTranslators)
        QCoreApplication::removeTranslator(t.get());
    s.qtTranslators.clear();
    if (IsEnglish(code))
        return;
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale(code);
    for (const char *domain : {"qtbase", "qt_help"}) {
        auto translator = std::make_unique<QTranslator>();
        // QLocale("pt_br") and the like: try the code itself as the file's suffix too.
        if (translator->load(locale, QString::fromLatin1(domain), QStringLiteral("_"), path) ||
            translator->load(QString::fromLatin1(domain) + QLatin1Char('_') + code.toLower(), path)) {
            QCoreApplication::installTranslator(translator.get());
            s.qtTranslators.push_back(std::move(translator));
        }
    }
}
}

namespace Translator {

void setLocaleFolder(const QString &folder)
{
    state().folder = folder;
    if (!state().code.isEmpty())
        setLanguage(state().code);
}

QStringList localeFolders()
{
    if (!state().folder.isEmpty())
        return {state().folder};
    return DataFolders::Searched(QStringLiteral("locale"));
}

QString localeFolder()
{
    if (!state().folder.isEmpty())
        return state().folder;
    return DataFolders::Find(QStringLiteral("locale"));
}

bool setLanguage(const QString &code)
{
    State &s = state();
    s.code = code;
    s.locale.reset();
    bool found = true;
    if (!IsEnglish(code)) {
        found = false;
        if (const auto catalogue = FindCatalogue(code)) {
            try {
                boost::locale::generator gen;
                gen.add_messages_path(QFile::encodeName(catalogue->first).toStdString());
                gen.add_messages_domain("default");
                s.locale = gen(catalogue->second.toStdString() + ".UTF-8");
                found = true;
            } catch (const std::exception &) {
                s.locale.reset();
            }
        }
    }
    InstallQtTranslations(s, code);
    return found;
}

QString language()
{
    return state().code;
}

QString catalogueFile(const QString &code)
{
    const auto catalogue = FindCatalogue(code);
    return catalogue ? catalogue->first + QLatin1Char('/') + catalogue->second + CatalogueTail : QString();
}

QStringList availableLanguages()
{
    QStringList codes;
    for (const QString &base : localeFolders()) {
        const QStringList entries = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &entry : entries)
            if (QFileInfo::exists(base + QLatin1Char('/') + entry + CatalogueTail))
                codes << entry.toLower();
    }
    codes.removeDuplicates();
    codes.sort();
    return codes;
}

Environment Environment::current()
{
    return {qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
            qEnvironmentVariable("LANG")};
}

QString environmentLanguage(const Environment &env, const std::function<bool(const QString &)> &hasCatalogue)
{
    // The priority list: the first language we can show. A list naming only
    // languages without a catalogue leaves the choice to the locale variables.
    for (const QString &entry : env.language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString code = NormalisedCode(entry);
        if (code.isEmpty())
            continue;
        if (IsEnglish(code) || (hasCatalogue && hasCatalogue(code)))
            return code;
    }
    for (const QString &value : {env.lcAll, env.lcMessages, env.lang}) {
        const QString code = NormalisedCode(value);
        if (!code.isEmpty())
            return code;
    }
    return QStringLiteral("en");
}

QString systemLanguage()
{
    return environmentLanguage(Environment::current(),
                               [](const QString &code) { return FindCatalogue(code).has_value(); });
}

QString translate(const char *english)
{
    const State &s = state();
    if (s.recorder && english && *english)
        s.recorder(QString::fromUtf8(english));
    if (!s.locale || !english || !*english)
        return QString::fromUtf8(english);
    return QString::fromStdString(boost::locale::translate(english).str(*s.locale));
}

QString translate(const QString &english)
{
    const State &s = state();
    if (s.recorder && !english.isEmpty())
        s.recorder(english);
    if (!s.locale || english.isEmpty())
        return english;
    const std::string key = english.toStdString();
    return QString::fromStdString(boost::locale::translate(key).str(*s.locale));
}

void setKeyRecorder(std::function<void(const QString &)> recorder)
{
    state().recorder = std::move(recorder);
}

}
