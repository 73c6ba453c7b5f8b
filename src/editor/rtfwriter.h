#pragma once
// Writes a QTextDocument as RTF that this program, LibreOffice and Word read alike.
#include <QByteArray>
#include <QString>

class QIODevice;
class QTextDocument;
class QTextDocumentFragment;

class RtfWriter {
public:
    bool write(QIODevice *device, const QTextDocument *document);
    // The whole document as RTF bytes.
    QByteArray toRtf(const QTextDocument *document);

    // A fragment (for the clipboard). Its last paragraph gets no paragraph mark unless the
    // fragment ends with one, so that pasting it joins the text at the caret. Pictures are
    // looked up in resources (the fragment's source document) when the fragment lacks them.
    QByteArray fragment(const QTextDocumentFragment &fragment, const QTextDocument *resources = nullptr);

    QString errorString() const { return m_error; }

private:
    QString m_error;
};
