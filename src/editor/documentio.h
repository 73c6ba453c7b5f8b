#pragma once
// Loading and saving a text document by its file name's extension:
// rtf, txt, html/htm, odt (save only) and md.
#include <QFont>
#include <QString>

class QTextDocument;

namespace DocumentIO {

enum class Format { Unknown, Rtf, PlainText, Html, Odt, Markdown };

Format formatForFile(const QString &fileName);
bool canLoad(Format format);
bool canSave(Format format);

// The font of a new text: Times New Roman at 12 points, a serif face standing in
// where it is not installed.
QFont newTextFont();

// Replaces the document's content with the file's. On failure error says why; an RTF file
// that breaks off part-way leaves what could be read in the document.
bool load(const QString &fileName, QTextDocument *document, QString *error);

// Writes a temporary file in the same folder, syncs it and renames it over fileName, so a
// failed save leaves the old file as it was.
bool save(const QString &fileName, const QTextDocument *document, QString *error);

}
