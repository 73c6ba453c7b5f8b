/*
 * Finds the Hunspell .aff/.dic pairs on disk and converts language codes between their stored,
 * looked-up and shown forms. SystemFolders gives the search order. Installed scans those folders
 * once into a list that Find and DefaultLanguage search by code. SplitCodes and JoinCodes convert
 * the semicolon-separated stored form.
 */
#include "spelling/dictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <algorithm>

namespace SpellingDictionaries {

QStringList SystemFolders()
{
    // A non-empty QUILLORA_DICTIONARY_PATH replaces every other folder, DICPATH and the fixed ones
    // alike.
    const QByteArray own = qgetenv("QUILLORA_DICTIONARY_PATH");
    if (!own.isEmpty())
        return QString::fromLocal8Bit(own).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList folders = QString::fromLocal8Bit(qgetenv("DICPATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // DICPATH folders come first, so they win over the fixed folders for a code found in both.
    folders << QDir::homePath() + QStringLiteral("/.local/share/hunspell") << QStringLiteral("/usr/local/share/hunspell")
            << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
            << QStringLiteral("/usr/share/myspell/dicts");
    return folders;
}

QList<TDictionaryFiles> Installed(const QStringList &folders)
{
    QMap<QString, TDictionaryFiles> found;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo &aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable)) {
            const QString code = aff.completeBaseName();
            const QFileInfo dic(dir.filePath(code + QStringLiteral(".dic")));
            // The first folder holding a complete pair wins, and the map keeps the result sorted
            // by code. An .aff whose .dic is missing or unreadable is skipped, so a later folder
            // can still supply that code.
            if (found.contains(code) || !dic.isFile() || !dic.isReadable())
                continue;
            found.insert(code, {code, aff.absoluteFilePath(), dic.absoluteFilePath()});
        }
    }
    return found.values();
}

TDictionaryFiles Find(const QList<TDictionaryFiles> &installed, const QString &code)
{
    for (const TDictionaryFiles &d : installed) {
        if (d.Code == code)
            return d;
    }
    // An empty Aff is how callers such as DefaultLanguage tell that a code is not installed.
    return {code, QString(), QString()};
}

QString DefaultLanguage(const QList<TDictionaryFiles> &installed, const QString &lang)
{
    // "nl_NL.UTF-8@euro" -> "nl_NL"
    QString code = lang.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // Empty, C and POSIX name no language, so they fall through to en_US.
    const bool known = !code.isEmpty() && code != QLatin1String("C") && code != QLatin1String("POSIX");
    if (known) {
        if (!Find(installed, code).Aff.isEmpty())
            return code;
        const QString language = code.section(QLatin1Char('_'), 0, 0);
        if (!Find(installed, language).Aff.isEmpty())
            return language;
        // Installed is sorted, so for lang de_AT with only de_CH and de_DE installed this returns
        // de_CH.
        for (const TDictionaryFiles &d : installed) {
            if (d.Code.startsWith(language + QLatin1Char('_')))
                return d.Code;
        }
    }
    return QStringLiteral("en_US");
}

QString DisplayName(const QString &code)
{
    const QLocale locale(code);
    // A code QLocale cannot parse gives the C locale, and the code is then shown as it is.
    if (locale.language() == QLocale::C)
        return code;
    QString name = locale.nativeLanguageName();
    // Some native names begin in lower case: fr_FR gives français, shown as Français (fr_FR).
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return QStringLiteral("%1 (%2)").arg(name, code);
}

QStringList SplitCodes(const QString &stored)
{
    QStringList codes;
    for (const QString &part : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString code = part.trimmed();
        // Parts are trimmed and repeats dropped, keeping the first: " nl_NL;;en_GB;nl_NL" gives
        // nl_NL, en_GB.
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    return codes;
}

QString JoinCodes(const QStringList &codes)
{
    return codes.join(QLatin1Char(';'));
}

}
