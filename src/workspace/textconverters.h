#pragma once
// The text converters behind the import and export dialogs, in the order of
// the export filter: 0 Rich Text, 1 plain text, then what the system offers:
// OpenDocument text, HTML and Markdown through Qt's own writers (and readers
// where Qt has them) and, when LibreOffice is installed ("soffice" on the
// PATH), Word documents and OpenDocument text through its headless converter.
#include "editor/textconverter.h"

#include <QList>
#include <QString>

#include <functional>

class QIODevice;

struct TextConverterInfo {
    // Translated description and patterns ("*.html;*.htm") of the filter entry.
    QString Description;
    QString Patterns;
    bool CanImport = false;
    bool CanExport = false;
    TTextConverterFactory Factory;

    // The entry as written in a dialog filter: "description (patterns)|patterns".
    QString FilterEntry() const;
    // Whether the file's extension is one of the patterns (case-insensitive).
    bool Matches(const QString &fileName) const;
};
using TextConverterList = QList<TextConverterInfo>;

// Rich Text and plain text only.
TextConverterList BuiltInTextConverters();
// The built-in converters followed by the ones this system offers.
TextConverterList InstalledTextConverters();

// The import filter (formats that can be read) and the export filter (every
// format that can be written, one entry per converter number).
QString ImportFilter(const TextConverterList &converters);
QString ExportFilter(const TextConverterList &converters);
// The factories in export order, for TVylRichEdit::SetConverters.
QList<TTextConverterFactory> ConverterFactories(const TextConverterList &converters);
// The converter that reads a file by its extension, or -1.
int ImportConverterFor(const TextConverterList &converters, const QString &fileName);

// The full path of LibreOffice's "soffice", empty when it is not installed.
// QUILLORA_SOFFICE overrides the search ("none" hides it).
QString SofficeProgram();

// Writes a file without ever leaving a half-written one: the data goes to a
// temporary file in the same folder, is flushed and synced, then
// beforeReplace runs (the backup step of a save) and the temporary file is
// renamed over fileName. When write or beforeReplace returns false, or any
// step fails, the old file stays as it was and false is returned; *error says
// why unless beforeReplace failed (it reports its own failure).
bool WriteFileSafely(const QString &fileName, const std::function<bool(QIODevice *, QString *)> &write,
                     QString *error, const std::function<bool()> &beforeReplace = {});
