/*
 * Lists the candidate folders for a data subfolder beside the executable and under
 * ../share/quillora, keeps those that exist, and picks the first.
 */
#include "common/datafolders.h"

#include "common/appinfo.h"

#include <QDir>
#include <QFileInfo>

namespace DataFolders {

QStringList Searched(const QString &sub)
{
    const QString programFolder = AppInfo::ProgramFolder();
    QStringList folders;
    folders << QDir::cleanPath(programFolder + QLatin1Char('/') + sub);
    folders << QDir::cleanPath(programFolder + QStringLiteral("/../share/quillora/") + sub);
    folders.removeDuplicates();
    return folders;
}

QStringList Candidates(const QString &sub)
{
    QStringList existing;
    for (const QString &folder : Searched(sub))
        if (QFileInfo(folder).isDir())
            existing << folder;
    return existing;
}

QString Find(const QString &sub)
{
    const QStringList existing = Candidates(sub);
    // Find never returns empty. When no folder exists, it falls back to the first searched path,
    // the one beside the executable.
    return existing.isEmpty() ? Searched(sub).constFirst() : existing.constFirst();
}

}
