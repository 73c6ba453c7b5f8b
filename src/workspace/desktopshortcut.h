#pragma once
// Desktop shortcuts of projects: freedesktop .desktop files that start this program
// with "-p" and the project's name. The Exec line is quoted by the Desktop Entry
// rules, so that no project name can change what runs.
#include <QString>
#include <QStringList>

namespace DesktopShortcut {

// One argument of an Exec line: quoted when it holds a reserved character, with ",
// `, $ and \ escaped inside the quotes and % written %% (before the key file's own
// escaping).
QString QuoteExecArgument(const QString &argument);
// The Exec value as it stands in the file: arguments joined and the key file's
// string escapes applied (\ as \\, line breaks and tabs as \n, \t, \r).
QString ExecValue(const QStringList &arguments);

// Reads an Exec value from a file back into its arguments, as a launcher does: the
// key file's escapes, then quoting and %% (field codes other than %% make it fail).
// False when the line is malformed.
bool ParseExecValue(const QString &value, QStringList *arguments);

// The whole file for a project.
QString EntryText(const QString &title, const QString &project, const QString &executable,
                  const QString &description, const QString &icon);
// title + " - " + project + ".desktop"
QString FileName(const QString &title, const QString &project);

// Writes the entry into folder (made when missing) with the executable bit that
// desktops want before they trust a launcher. False with error on failure.
bool Write(const QString &folder, const QString &title, const QString &project, const QString &executable,
           const QString &description, const QString &icon, QString *writtenPath, QString *error);

} // namespace DesktopShortcut
