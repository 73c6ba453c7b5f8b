#pragma once
// Reads RTF into a QTextDocument, with the attributes of textformat.h.
#include <QByteArray>
#include <QString>

#include <functional>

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

    // Called now and then during read() with the bytes read and the total; when it
    // returns false, reading stops and wasCancelled() is true.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    bool wasCancelled() const { return m_cancelled; }

    // Whether data starts like an RTF document ("{\rtf", after blanks or a BOM).
    static bool looksLikeRtf(const QByteArray &data);

    // Deepest group nesting the reader follows.
    static constexpr int MaxGroupDepth = 1000;

private:
    QString m_error;
    Progress m_progress;
    bool m_cancelled = false;
};
