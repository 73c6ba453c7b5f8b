/*
 * Deletes the temporary files that an interrupted save left beside a target file, and counts the
 * ones it removed.
 */
#include "common/leftoverfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

int RemoveLeftoverSaveFiles(const QString &path)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    // The name must be exactly the target's name, a dot and six letters or digits; escaping keeps
    // dots in the name literal, so for "a.txt" the name "a.txt.Xy12ab" matches and "a.txt.old"
    // does not.
    const QRegularExpression leftover(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                          .arg(QRegularExpression::escape(target.fileName())));
    // Anything modified within the last minute stays, since another run may still be writing it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    const QFileInfoList entries =
        folder.entryInfoList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Six random letters and digits; a plain word such as "backup" is the user's own.
        const QString suffix = entry.fileName().right(6);
        const bool random = std::any_of(suffix.begin(), suffix.end(),
                                        [](QChar c) { return c.isDigit() || c.isUpper(); });
        if (entry.isSymLink() || !leftover.match(entry.fileName()).hasMatch() || !random ||
            entry.lastModified().toUTC() >= before)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
