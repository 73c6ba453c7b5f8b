#pragma once
// Plain text files: read UTF-8 (with or without a BOM), UTF-16 with a BOM, or else
// Windows-1252; written as UTF-8 without a BOM, one line per paragraph.
#include <QByteArray>
#include <QString>

class QIODevice;
class QTextDocument;

namespace PlainTextCodec {
// Plain text holds NUL characters only in UTF-16 with a byte-order mark;
// anything else with them in its first 8 KiB is a binary file.
bool looksBinary(const QByteArray &bytes);
// Replaces the document's content with the text read from device. A binary
// file (see looksBinary) is refused: its NUL bytes would be lost on saving.
bool read(QIODevice *device, QTextDocument *document, QString *error);
bool write(QIODevice *device, const QTextDocument *document, QString *error);
// The text of a file's bytes by the rules above.
QString decode(const QByteArray &bytes);
// The document's text as written: paragraphs and line breaks end with "\n", list paragraphs
// start with their label and a blank, pictures are left out, notes follow the body, each after
// its number.
QByteArray encode(const QTextDocument *document);
}
