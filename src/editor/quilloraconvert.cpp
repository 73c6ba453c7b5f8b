// quillora-convert IN OUT: converts a text between RTF, plain text, HTML, Markdown and ODT,
// chosen by the file names' extensions, with the program's own codecs; an output named
// .xml gets the text as a TEI edition (the images its anchors name give the facsimile).
#include "editor/documentio.h"
#include "common/translator.h"
#include "exchange/edition.h"
#include "exchange/teiwriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

namespace {
enum ExitCode { Ok = 0, Usage = 1, CannotRead = 2, CannotWrite = 3 };

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}
}

int main(int argc, char **argv)
{
    // A converter needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        print(stderr, _("Usage: quillora-convert INPUT OUTPUT"));
        print(stderr, _("Converts between .rtf, .txt, .html, .htm, .md and .odt (output only), by extension."));
        print(stderr, _("An output named .xml gets the text as a TEI XML edition."));
        return Usage;
    }
    const QString in = args[0], out = args[1];
    const DocumentIO::Format inFormat = DocumentIO::formatForFile(in);
    const DocumentIO::Format outFormat = DocumentIO::formatForFile(out);
    const bool tei = QFileInfo(out).suffix().compare(u"xml", Qt::CaseInsensitive) == 0;
    if (inFormat == DocumentIO::Format::Odt) {
        print(stderr, _("Cannot read \"%1\": OpenDocument files can only be written.").arg(QDir::toNativeSeparators(in)));
        return Usage;
    }
    if (!DocumentIO::canLoad(inFormat)) {
        print(stderr, _("Cannot read \"%1\": unknown input type.").arg(QDir::toNativeSeparators(in)));
        return Usage;
    }
    if (!tei && !DocumentIO::canSave(outFormat)) {
        print(stderr, _("Cannot write \"%1\": unknown output type.").arg(QDir::toNativeSeparators(out)));
        return Usage;
    }

    // A plain text comes out as a new text in the editor would: in the font of new texts.
    QTextDocument document;
    document.setDefaultFont(DocumentIO::newTextFont());
    QString error;
    if (!DocumentIO::load(in, &document, &error)) {
        print(stderr, error);
        return CannotRead;
    }
    if (tei) {
        TTeiInfo info;
        info.Title = QFileInfo(in).completeBaseName();
        info.Version = QStringLiteral(QUILLORA_VERSION);
        info.Date = QDate::currentDate();
        const QList<TEditionText> texts{Edition::Read(document, QFileInfo(in).absolutePath())};
        if (!TeiWriter::WriteFile(out, texts, info, &error)) {
            print(stderr, _("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(out), error));
            return CannotWrite;
        }
        return Ok;
    }
    if (!DocumentIO::save(out, &document, &error)) {
        print(stderr, error);
        return CannotWrite;
    }
    return Ok;
}
