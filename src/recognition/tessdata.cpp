/*
 * Finds the trained data folder and checks language lists against the files in it. A language list
 * goes through MissingLanguages and then MissingDataMessage to give the text shown to the user;
 * DefaultLanguages picks a list from what InstalledLanguages finds.
 */
#include "recognition/tessdata.h"

#include "common/translator.h"

#include <QDir>
#include <QFileInfo>

namespace TessData {

QString Folder()
{
    const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
    // A TESSDATA_PREFIX that is set but empty counts as unset.
    if (!prefix.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(prefix));
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

QStringList InstalledLanguages(const QString &folder)
{
    QStringList languages;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const QString name = file.completeBaseName();
        if (name != QLatin1String("osd") && name != QLatin1String("equ"))
            languages.append(name);
    }
    return languages;
}

QStringList SplitLanguages(const QString &languages)
{
    QStringList names;
    // Blank parts and repeats are dropped, keeping first-seen order: " deu + frk+deu" gives deu,
    // frk.
    for (const QString &part : languages.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

QStringList MissingLanguages(const QString &languages, const QString &folder)
{
    QStringList missing;
    const QStringList names = SplitLanguages(languages);
    // An empty list counts as missing English, so it yields a message instead of an empty text.
    if (names.isEmpty())
        return {QStringLiteral("eng")};
    for (const QString &name : names) {
        // Only plain names: a language is a file name in the data folder, never a path.
        const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."));
        if (!plain || !QFileInfo::exists(folder + QLatin1Char('/') + name + QStringLiteral(".traineddata")))
            missing.append(name);
    }
    return missing;
}

QString MissingDataMessage(const QStringList &missing, const QString &folder)
{
    if (missing.isEmpty())
        return {};
    QStringList packages;
    for (const QString &name : missing)
        packages.append(QStringLiteral("tesseract-ocr-") + name.toLower().replace(QLatin1Char('_'), QLatin1Char('-')));
    return _("The recognition data for %1 is not installed in %2. Install the package %3, or choose other "
             "languages.")
        .arg(missing.join(QStringLiteral(", ")), QDir::toNativeSeparators(folder), packages.join(QStringLiteral(", ")));
}

QString DefaultLanguages(const QString &folder)
{
    const QStringList installed = InstalledLanguages(folder);
    // With nothing installed, English is still returned, so MissingLanguages then reports it as
    // missing.
    if (installed.contains(QLatin1String("eng")) || installed.isEmpty())
        return QStringLiteral("eng");
    return installed.first();
}

}
