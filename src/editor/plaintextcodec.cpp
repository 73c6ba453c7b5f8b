/*
 * Reads plain text files into a QTextDocument and writes a document back as UTF-8 text. On
 * reading, looksBinary first refuses files with NUL bytes. decode then picks the encoding from a
 * byte-order mark or from whether the bytes are valid UTF-8, and read normalises line ends before
 * replacing the document's content. encode flattens each block into one line and appends the
 * collected footnotes after the body; write adds only device handling around it.
 */
#include "editor/plaintextcodec.h"

#include "common/translator.h"
#include "editor/codepage.h"
#include "editor/editorattributes.h"
#include "editor/textformat.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace PlainTextCodec {

bool looksBinary(const QByteArray &bytes)
{
    // UTF-16 text carries a NUL byte beside every ASCII character, so a UTF-16 byte-order mark
    // exempts the file from the check.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    return bytes.left(8192).contains('\0');
}

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    // Strict, stateless UTF-8 decoding: any invalid sequence anywhere sends the whole file to
    // Windows-1252 rather than mixing encodings.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return CodePageDecoder(1252).decode(bytes);
}

bool read(QIODevice *device, QTextDocument *document, QString *error)
{
    if (!device || !document) {
        if (error)
            *error = _("Nothing to read from.");
        return false;
    }
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
        if (error)
            *error = device->errorString();
        return false;
    }
    const QByteArray bytes = device->readAll();
    if (looksBinary(bytes)) {
        if (error)
            *error = _("This is not a text file: it holds binary data.");
        return false;
    }
    QString text = decode(bytes);
    // A CR LF pair is replaced before a lone CR; otherwise the pair would become two line ends
    // with an empty paragraph between them.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    // NUL characters that survive decoding, for example from UTF-16 input, are dropped.
    text.remove(QChar(0));
    // The line end of the last line does not start another paragraph.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Loading is not recorded as an undoable step, and the caller's undo setting is restored
    // afterwards.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->setPlainText(text);
    document->setUndoRedoEnabled(undo);
    return true;
}

QByteArray encode(const QTextDocument *document)
{
    QString text;
    QStringList notes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // List labels are part of a transcription's text.
        if (block.textList()) {
            const QString label = ListLabel(block);
            if (!label.isEmpty())
                text += label + u' ';
        }
        QString line;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            line += fragment.text(); // hidden text too, as LibreOffice exports it
            // The mark stays at its place; the note's text follows the body.
            if (format.hasProperty(TextFormat::FootnoteText))
                notes << fragment.text() + u' ' + format.stringProperty(TextFormat::FootnoteText);
        }
        line.replace(QChar(QChar::LineSeparator), u'\n');
        line.remove(QChar(QChar::ObjectReplacementCharacter));
        text += line;
        // Every block ends with a line end, the last one too, and read strips that final line end
        // again. A text written and read back therefore keeps its paragraph count.
        text += u'\n';
    }
    for (const QString &note : notes)
        text += note + u'\n';
    return text.toUtf8();
}

bool write(QIODevice *device, const QTextDocument *document, QString *error)
{
    if (!device || !document) {
        if (error)
            *error = _("Nothing to write.");
        return false;
    }
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly)) {
        if (error)
            *error = device->errorString();
        return false;
    }
    const QByteArray bytes = encode(document);
    // A short write counts as a failure, just as an error does.
    if (device->write(bytes) != bytes.size()) {
        if (error)
            *error = device->errorString();
        return false;
    }
    return true;
}

}
