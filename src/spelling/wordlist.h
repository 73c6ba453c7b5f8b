#pragma once
// A project's word list: plain UTF-8 text, one word a line, kept in the order the
// words were added. Reading forgives a byte-order mark, CR LF line ends and
// blank lines; writing replaces the file whole (never half a file).
#include <QString>
#include <QStringList>

namespace WordListFile {

// The words of the file at path; empty when it does not exist.
QStringList Load(const QString &path);
// false with *reason (the system's words) when the file cannot be written.
bool Save(const QString &path, const QStringList &words, QString *reason = nullptr);

}
