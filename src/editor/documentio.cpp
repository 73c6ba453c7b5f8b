/*
 * Chooses a reader or writer by the file's extension and turns every failure into a translated
 * message through the optional error pointer. load reads the whole file into memory, rejects
 * binary data for every format but RTF, and fills the document. save writes through a QSaveFile,
 * flushes it to disk and only then commits, cancelling the temporary file on any earlier failure.
 */
#include "editor/documentio.h"

#include "editor/plaintextcodec.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "common/translator.h"
#include "common/fileutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>

#include <memory>

namespace DocumentIO {

// Maps an extension to a format, for example "htm" and "html" both give Html; an extension not
// listed gives Unknown.
Format formatForFile(const QString &fileName)
{
    const QString ext = FileExtension(fileName);
    if (ext == QLatin1String("rtf"))
        return Format::Rtf;
    if (ext == QLatin1String("txt") || ext == QLatin1String("text"))
        return Format::PlainText;
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return Format::Html;
    if (ext == QLatin1String("odt"))
        return Format::Odt;
    if (ext == QLatin1String("md") || ext == QLatin1String("markdown"))
        return Format::Markdown;
    return Format::Unknown;
}

bool canLoad(Format format)
{
    // ODT has a writer here but no reader.
    return format != Format::Unknown && format != Format::Odt;
}

bool canSave(Format format)
{
    return format != Format::Unknown;
}

QFont newTextFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    font.setStyleHint(QFont::Serif);
    return font;
}

namespace {
// error may be null, and the message is then dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Qt's OpenDocument writer takes the font from the old single-family property only.
std::unique_ptr<QTextDocument> withSingleFontFamilies(const QTextDocument *document)
{
    // Works on a clone so the caller's document is not changed; the ranges are gathered in full
    // before any format is merged, since merging can split and join the fragments being walked.
    std::unique_ptr<QTextDocument> copy(document->clone());
    struct Range {
        int start, end;
        QString family;
    };
    QList<Range> ranges;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            // Only the first family is kept; a fragment with no family, or an empty first one, is
            // left alone.
            if (!families.isEmpty() && !families.first().isEmpty())
                ranges.append({fragment.position(), fragment.position() + fragment.length(), families.first()});
        }
    }
    QTextCursor cursor(copy.get());
    for (const Range &r : ranges) {
        cursor.setPosition(r.start);
        cursor.setPosition(r.end, QTextCursor::KeepAnchor);
        QTextCharFormat family;
        family.setProperty(QTextFormat::FontFamily, r.family);
        cursor.mergeCharFormat(family);
    }
    return copy;
}

QString htmlText(const QByteArray &bytes)
{
    // Qt's own rule: a BOM or a charset in a meta tag, else UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder(bytes);
}
}

bool load(const QString &fileName, QTextDocument *document, QString *error)
{
    const Format format = formatForFile(fileName);
    if (!canLoad(format)) {
        setError(error, _("Files of the type \"%1\" cannot be opened.").arg(FileExtension(fileName)));
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, _("Cannot open \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll reports no failure of its own, so the file's error state is checked after it.
    if (file.error() != QFileDevice::NoError) {
        setError(error, _("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    file.close();
    // RTF skips the binary check and goes straight to its reader.
    if (format != Format::Rtf && PlainTextCodec::looksBinary(bytes)) {
        setError(error, _("Cannot open \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), _("This is not a text file: it holds binary data.")));
        return false;
    }

    bool ok = true;
    switch (format) {
    case Format::Rtf: {
        RtfReader reader;
        ok = reader.read(bytes, document);
        if (!ok)
            setError(error, _("\"%1\" could not be read completely: %2")
                                .arg(QDir::toNativeSeparators(fileName), reader.errorString()));
        break;
    }
    case Format::PlainText: {
        // The plain-text codec reads from a device, so the bytes already in memory are wrapped in
        // a buffer.
        QBuffer buffer;
        buffer.setData(bytes);
        QString message;
        ok = PlainTextCodec::read(&buffer, document, &message);
        if (!ok)
            setError(error, message);
        break;
    }
    case Format::Html:
        document->clear();
        // The base URL is the file's folder with a trailing slash, so relative image links resolve
        // against that folder.
        document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + QLatin1Char('/')));
        document->setHtml(htmlText(bytes));
        break;
    case Format::Markdown:
        document->clear();
        document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + QLatin1Char('/')));
        // Markdown is always read as UTF-8, with no charset detection.
        document->setMarkdown(QString::fromUtf8(bytes));
        break;
    default:
        ok = false;
        break;
    }
    // Runs on failure too, so a partly read RTF document counts as unmodified.
    document->setModified(false);
    return ok;
}

bool save(const QString &fileName, const QTextDocument *document, QString *error)
{
    const Format format = formatForFile(fileName);
    if (!canSave(format)) {
        setError(error, _("Files of the type \"%1\" cannot be written.").arg(FileExtension(fileName)));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, _("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    bool ok = true;
    QString message;
    switch (format) {
    case Format::Rtf: {
        RtfWriter writer;
        ok = writer.write(&file, document);
        // The writer's message is taken even on success; it is used only when ok ends up false.
        message = writer.errorString();
        break;
    }
    case Format::PlainText:
        ok = PlainTextCodec::write(&file, document, &message);
        break;
    case Format::Html: {
        const QByteArray html = document->toHtml().toUtf8();
        // HTML and Markdown are always written as UTF-8.
        ok = WriteAllBytes(&file, html);
        break;
    }
    case Format::Markdown: {
        const QByteArray md = document->toMarkdown().toUtf8();
        ok = WriteAllBytes(&file, md);
        break;
    }
    case Format::Odt: {
        // The zip writer closes its device, which QSaveFile does not allow: it writes to memory.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QTextDocumentWriter writer(&buffer, "odf");
        // The clone from withSingleFontFamilies lives only for this write call.
        ok = writer.write(withSingleFontFamilies(document).get());
        if (ok)
            ok = WriteAllBytes(&file, buffer.data());
        break;
    }
    default:
        ok = false;
        break;
    }
    // A write the system cut short leaves the writers' message empty or Qt's "Unknown error".
    if (!ok)
        message = WriteFailureReason(file, message);
    // Flushing is tried only after every write succeeded; its failure takes the same cancel path.
    if (ok)
        ok = FlushToDisk(file, &message);
    if (!ok) {
        file.cancelWriting();
        setError(error, _("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), message));
        return false;
    }
    // CommitToDisk puts the temporary file in place of fileName; its failure is reported without a
    // further cancelWriting.
    if (!CommitToDisk(file, &message)) {
        setError(error, _("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), message));
        return false;
    }
    return true;
}

}
