#pragma once
// Reads RTF into a QTextDocument, with the attributes of textformat.h.
#include <QByteArray>
#include <QString>

class QIODevice;
class QTextCursor;
class QTextDocument;

class RtfReader {
public:
    // Replaces the document's content (and its resources) with the RTF read from device.
    // Returns false, with errorString() set, when the input is not RTF or the reader could
    // not go on (truncated file, nesting too deep); whatever was read is kept then.
    bool read(QIODevice *device, QTextDocument *document);
    bool read(const QByteArray &rtf, QTextDocument *document);

    // Inserts an RTF document (as the clipboard holds it) at the cursor, as one undo step.
    // Paragraphs ended inside the fragment take the fragment's paragraph format; the text
    // after its last paragraph mark joins the paragraph at the cursor.
    bool insertFragment(const QByteArray &rtf, QTextCursor &cursor);

    QString errorString() const { return m_error; }

    // Whether data starts like an RTF document ("{\rtf", after blanks or a BOM).
    static bool looksLikeRtf(const QByteArray &data);

    // Deepest group nesting the reader follows.
    static constexpr int MaxGroupDepth = 1000;

private:
    QString m_error;
};
