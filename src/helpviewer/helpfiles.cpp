/*
 * Finds the Qt Help file for a stored help file name, builds the identifier a context number is
 * filed under, picks a per-file collection path in the cache folder, and splices replacement text
 * into a page between two marker comments.
 */
#include "helpviewer/helpfiles.h"

#include "common/datafolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace HelpFiles {

QString CompiledHelpFor(const QString &storedHelpFile)
{
    // Backslashes become slashes first, so a stored Windows path such as "C:\prog\helpnl.chm"
    // still yields the base name "helpnl" on systems where the backslash is not a separator.
    QString base = QFileInfo(QString(storedHelpFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("help");
    const QStringList folders = DataFolders::Candidates(QStringLiteral("help"));
    // The language's own name is tried in every folder before "help" is tried in any folder, so
    // "helpnl.qch" in a later folder wins over "help.qch" in the first one.
    for (const QString &name : {base, QStringLiteral("help")}) {
        for (const QString &folder : folders) {
            const QString candidate = folder + QLatin1Char('/') + name + QStringLiteral(".qch");
            if (QFileInfo::exists(candidate))
                return QFileInfo(candidate).absoluteFilePath();
        }
    }
    // Neither the language's file nor "help.qch" exists in any candidate folder.
    return QString();
}

QString TopicIdentifier(int context)
{
    // Context 42 gives "context.42".
    return QStringLiteral("context.%1").arg(context);
}

QString CollectionFileFor(const QString &compiledHelp)
{
    // One collection per help file (its own search index), named after where it lies,
    // so that a build tree and an installed copy never share an index.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    // The first 12 hex digits of the SHA-1 of the full path: the same path always maps to the same
    // collection, and two copies in different places get different ones.
    const QByteArray key = QCryptographicHash::hash(compiledHelp.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString folder = cache + QStringLiteral("/Quillora/help");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QFileInfo(compiledHelp).completeBaseName() + QLatin1Char('-') +
           QString::fromLatin1(key) + QStringLiteral(".qhc");
}

}

QByteArray HelpFiles::ReplaceCommandTables(const QByteArray &page, const QString &replacement)
{
    static const QByteArray begin("<!-- commands -->");
    static const QByteArray end("<!-- /commands -->");
    const qsizetype from = page.indexOf(begin);
    // The end marker is looked for only from the begin marker on, so an end marker before it does
    // not count; a missing begin marker gives -1 here too.
    const qsizetype to = from < 0 ? -1 : page.indexOf(end, from);
    if (to < 0)
        return page;
    // Both markers are kept: the begin marker stays in left() and mid(to) starts at the end
    // marker, so the page can be rewritten again with the same call.
    return page.left(from + begin.size()) + replacement.toUtf8() + page.mid(to);
}
