#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The header of a gettext binary catalogue (.mo): the translation of the empty
// message, lines of "Field: value". The Language page shows some of its fields.
namespace MoCatalogue {
// Fields by upper-case name ("PROJECT-ID-VERSION" -> "Quillora 2.5"), values
// trimmed. nullopt when the bytes are no catalogue, or its tables or header
// entry lie outside them; an empty map when the catalogue has no header.
std::optional<QHash<QString, QString>> ReadHeader(const QByteArray &data);
// The same for a file; nullopt also when it cannot be read.
std::optional<QHash<QString, QString>> ReadHeaderFile(const QString &path);
}
