#pragma once
// The keys the user gave the commands, kept apart from the program's own: only
// the commands whose keys differ from their defaults are stored, each as a line
// of the configuration file's [Shortcuts] section ("FindTextActn=Ctrl+Shift+F";
// several keys separated by "; ", an empty value for no key at all).
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>

class IniStorage;

namespace KeyBindings {
// The section of the configuration file.
QString Section();

using Changes = QMap<QString, QList<QKeySequence>>;

// The stored changes by command name (names as written; the file's case does not matter).
Changes Read(const IniStorage &storage);
// Replaces the section with these changes (no section when there are none).
void Write(IniStorage &storage, const Changes &changes);

// "Ctrl+Shift+T; F2" and back, in the portable (English) form.
QString ToText(const QList<QKeySequence> &keys);
QList<QKeySequence> FromText(const QString &text);
// The keys as the user reads them, in the desktop's own words ("Ctrl+Umschalt+T").
QString ToNativeText(const QList<QKeySequence> &keys);

// A key that would type into the text instead of running a command: a printable
// key without Ctrl, Alt or Meta (Shift alone does not make it a command).
bool TypesText(const QKeySequence &key);
}
