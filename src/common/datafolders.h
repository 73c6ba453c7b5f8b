#pragma once
#include <QString>
#include <QStringList>

// Where the program's own data (catalogues, help) is looked for: beside the
// executable in a build tree, then the installed data folder found relative to
// the executable (<prefix>/bin/quillora -> <prefix>/share/quillora), so that a
// DESTDIR or /usr/local install works without a fixed path.
namespace DataFolders {
// Existing folders named `sub` (for example "locale" or "help") in the order they are searched.
QStringList Candidates(const QString &sub);
// Every folder searched for `sub`, whether it exists or not (for messages naming where we looked).
QStringList Searched(const QString &sub);
// The first existing folder of Candidates(sub), or the build-tree folder when none exists.
QString Find(const QString &sub);
}
