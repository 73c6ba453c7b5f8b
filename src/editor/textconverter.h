#pragma once
// A text converter: an import or export filter for a file format beyond the
// editor's own RTF and plain text (for example one driven by LibreOffice). The
// main window registers the installed converters with the editor; the editor
// picks one for an export by its ExportExtension index (see TVylRichEdit).
#include <QString>

#include <functional>
#include <memory>

class QTextDocument;
class QWidget;

enum class TConversionDirection { Import, Export };

class TTextConverter {
public:
    virtual ~TTextConverter() = default;
    virtual bool CanHandle(TConversionDirection direction) const = 0;
    virtual bool CanOpen(const QString &fileName, TConversionDirection direction) const = 0;
    // Both return false with a message the user can act on in *error.
    virtual bool Import(const QString &fileName, QTextDocument *document, QString *error) = 0;
    virtual bool Export(const QTextDocument *document, const QString &fileName, QString *error) = 0;
};

// Creates a converter working for the given parent window; returns null when
// the converter cannot be created.
using TTextConverterFactory = std::function<std::unique_ptr<TTextConverter>(QWidget *parentWindow)>;
