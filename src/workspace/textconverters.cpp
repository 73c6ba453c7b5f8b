/*
 * Reads documents from and writes them to the supported file formats. RTF and plain text go
 * through the program's own codecs, HTML and Markdown through Qt's, and OpenDocument, Word 97-2003
 * and Word documents through LibreOffice run headless, with RTF in between. Each TextConverterInfo
 * pairs a description and extension patterns with import and export flags and a factory. The two
 * list builders feed the file dialogs' filters, the export factories and the lookup of an import
 * converter by file name. Every export ends in WriteFileSafely, so the target file is replaced
 * only after the new contents have been fully written and flushed.
 */
#include "workspace/textconverters.h"

#include "editor/documentio.h"
#include "editor/plaintextcodec.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "common/translator.h"
#include "common/fileutil.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The converters switch on this tag; Doc and Docx are only ever produced or read by LibreOffice.
enum class Kind { Rtf, PlainText, Odt, Html, Markdown, Doc, Docx };

// Callers may pass a null error pointer when they do not want the message.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString NativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Writes the document in one of the formats Qt and this program write themselves.
bool WriteNative(Kind kind, const QTextDocument *document, QIODevice *device, QString *error)
{
    // Doc and Docx fall through to the default branch and fail here, since only SofficeConverter
    // handles them. HTML and Markdown are written as the UTF-8 bytes of Qt's own serialisation.
    switch (kind) {
    case Kind::Rtf: {
        RtfWriter writer;
        if (writer.write(device, document))
            return true;
        SetError(error, writer.errorString());
        return false;
    }
    case Kind::PlainText:
        return PlainTextCodec::write(device, document, error);
    case Kind::Html:
        return WriteAllBytes(device, document->toHtml().toUtf8());
    case Kind::Markdown:
        return WriteAllBytes(device, document->toMarkdown().toUtf8());
    case Kind::Odt: {
        // "odf" selects Qt's OpenDocument writer.
        QTextDocumentWriter writer(device, "odf");
        return writer.write(document);
    }
    default:
        return false;
    }
}

// ---- LibreOffice ---------------------------------------------------------------------

// One private LibreOffice profile per run of the program: the first conversion
// creates it (slow), later ones reuse it, and a LibreOffice the user has open
// is never involved.
QString SofficeProfileUrl()
{
    // A function-local static: the folder is made on the first call and removed when the program
    // exits. An invalid folder yields an empty URL, which RunSoffice treats like a missing
    // LibreOffice.
    static QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/quillora-soffice-XXXXXX"));
    if (!profile.isValid())
        return QString();
    // LibreOffice's UserInstallation setting takes a file URL, not a plain path.
    return QUrl::fromLocalFile(profile.path()).toString();
}

QString SofficeTarget(Kind kind)
{
    // The value given to --convert-to: the output extension, a colon, then LibreOffice's filter
    // name. It is empty for kinds LibreOffice is never asked to produce.
    switch (kind) {
    case Kind::Doc:
        return QStringLiteral("doc:MS Word 97");
    case Kind::Docx:
        return QStringLiteral("docx:MS Word 2007 XML");
    case Kind::Odt:
        return QStringLiteral("odt:writer8");
    case Kind::Rtf:
        return QStringLiteral("rtf:Rich Text Format");
    default:
        return QString();
    }
}

// The extension LibreOffice gives its output. RunSoffice rebuilds the output path from it, so it
// must match the part before the colon in SofficeTarget.
QString KindExtension(Kind kind)
{
    switch (kind) {
    case Kind::Doc:
        return QStringLiteral("doc");
    case Kind::Docx:
        return QStringLiteral("docx");
    case Kind::Odt:
        return QStringLiteral("odt");
    case Kind::Rtf:
        return QStringLiteral("rtf");
    default:
        return QString();
    }
}

// Converts input into outputKind inside outDir with LibreOffice's headless
// converter (no shell involved), showing a cancellable progress dialog.
// Returns the converted file's path, or empty with *error set.
QString RunSoffice(const QString &input, Kind outputKind, const QString &outDir, QWidget *parent,
                   const QString &displayName, QString *error)
{
    const QString program = SofficeProgram();
    const QString profile = SofficeProfileUrl();
    if (program.isEmpty() || profile.isEmpty()) {
        SetError(error, _("LibreOffice is not installed, so this file format cannot be converted."));
        return QString();
    }
    // Arguments are passed as a list, never through a shell, so names with spaces need no quoting.
    // The input file comes last.
    const QStringList arguments{QStringLiteral("-env:UserInstallation=") + profile,
                                QStringLiteral("--headless"),
                                QStringLiteral("--invisible"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("--nologo"),
                                QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"),
                                SofficeTarget(outputKind),
                                QStringLiteral("--outdir"),
                                outDir,
                                input};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With merged channels, the text read for the failure message holds both standard output and
    // standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input is the null device, so the converter can never wait for input.
    process.setStandardInputFile(QProcess::nullDevice());
    // soffice is a script that starts the real program as a grandchild: a
    // process group of its own lets a cancel stop all of them.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    // Killing the negative process id stops the whole group, grandchildren included. It is skipped
    // while no process id exists, and the direct child is then killed as well.
    const auto stop = [&process] {
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
        process.kill();
    };

    QProgressDialog progress(parent);
    progress.setWindowTitle(_("Converting"));
    progress.setLabelText(_("Converting %s with LibreOffice...").replace(QLatin1String("%s"), displayName));
    progress.setCancelButtonText(_("Cancel"));
    // A range of 0 to 0 shows a busy indicator with no progress value. A minimum duration of 0
    // shows the dialog at once. Application modality blocks other windows while the nested loop
    // below still delivers events.
    progress.setRange(0, 0);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(360);

    QEventLoop loop;
    bool cancelled = false;
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    // The loop ends on finished, or on a failure to start, which emits no finished. A cancel or
    // timeout only kills the process; the finished that follows then ends the loop.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        stop();
    });
    // A converter that hangs (a broken document, a stuck profile) must not hold the program forever.
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stop();
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    process.start();
    progress.show();
    timeout.start(180 * 1000);
    // A failure to start can be reported inside start(), before the loop exists, and its quit
    // would then be lost. The loop is entered unless the process is already not running with that
    // error.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    QApplication::restoreOverrideCursor();
    // If the process is still running here, it is killed and waited for up to five seconds, so it
    // does not outlive the QProcess destroyed at return.
    if (process.state() != QProcess::NotRunning) {
        stop();
        process.waitForFinished(5000);
    }
    progress.hide();

    // A start failure is checked first, then cancel, then timeout, all before the output is looked
    // at, because a killed converter may have left a partial file.
    if (process.error() == QProcess::FailedToStart) {
        SetError(error, _("LibreOffice could not be started: %s").replace(QLatin1String("%s"), process.errorString()));
        return QString();
    }
    if (cancelled) {
        SetError(error, _("The conversion was cancelled."));
        return QString();
    }
    if (timedOut) {
        SetError(error, _("LibreOffice took too long to convert the file and was stopped."));
        return QString();
    }
    // LibreOffice keeps the input's base name and swaps the extension. completeBaseName drops only
    // the last suffix, so "source.docx" in out becomes out/source.rtf.
    const QString output =
        outDir + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QLatin1Char('.') + KindExtension(outputKind);
    // A zero exit code is not enough: the output must also exist as a regular file with at least
    // one byte.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(output).isFile() ||
        QFileInfo(output).size() == 0) {
        // Only the last 600 characters of the converter's output are kept, so a long log cannot
        // flood the message box.
        QString detail = QString::fromLocal8Bit(process.readAll()).trimmed();
        if (detail.size() > 600)
            detail = detail.right(600);
        QString message = _("LibreOffice could not convert %s.").replace(QLatin1String("%s"), displayName);
        if (!detail.isEmpty())
            message += QLatin1Char('\n') + detail;
        SetError(error, message);
        return QString();
    }
    return output;
}

// ---- converters ----------------------------------------------------------------------

// Formats read and written by this program and Qt.
class NativeConverter : public TTextConverter {
public:
    // canImport is false when the object only exports, as inside OdtConverter.
    NativeConverter(Kind kind, bool canImport) : m_kind(kind), m_canImport(canImport) {}

    bool CanHandle(TConversionDirection direction) const override
    {
        // Export is always offered; import only when the kind was registered as importable.
        return direction == TConversionDirection::Export || m_canImport;
    }
    bool CanOpen(const QString &fileName, TConversionDirection direction) const override
    {
        // Import needs an existing regular file; an export target need not exist yet.
        return direction == TConversionDirection::Export || QFileInfo(fileName).isFile();
    }

    bool Import(const QString &fileName, QTextDocument *document, QString *error) override
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            SetError(error, file.errorString());
            return false;
        }
        // The whole file is read into memory before decoding.
        const QByteArray bytes = file.readAll();
        file.close();
        switch (m_kind) {
        case Kind::Rtf: {
            RtfReader reader;
            if (reader.read(bytes, document))
                return true;
            SetError(error, reader.errorString());
            return false;
        }
        case Kind::PlainText: {
            QBuffer buffer;
            buffer.setData(bytes);
            return PlainTextCodec::read(&buffer, document, error);
        }
        // HTML and Markdown are loaded by DocumentIO from the file name; the bytes read above are
        // not used for them.
        case Kind::Html:
        case Kind::Markdown:
            return DocumentIO::load(fileName, document, error);
        default:
            SetError(error, _("This file format cannot be read."));
            return false;
        }
    }

    bool Export(const QTextDocument *document, const QString &fileName, QString *error) override
    {
        // The writer works on a QSaveFile, so a failed write leaves any existing file as it was.
        return WriteFileSafely(
            fileName, [&](QIODevice *device, QString *e) { return WriteNative(m_kind, document, device, e); }, error);
    }

private:
    Kind m_kind;
    bool m_canImport;
};

// Formats converted by LibreOffice, by way of RTF.
class SofficeConverter : public TTextConverter {
public:
    SofficeConverter(Kind kind, QWidget *parent) : m_kind(kind), m_parent(parent) {}

    // This checks for soffice on every call, because SofficeProgram reads the environment and PATH
    // each time.
    bool CanHandle(TConversionDirection) const override { return !SofficeProgram().isEmpty(); }
    bool CanOpen(const QString &fileName, TConversionDirection direction) const override
    {
        return direction == TConversionDirection::Export || QFileInfo(fileName).isFile();
    }

    bool Import(const QString &fileName, QTextDocument *document, QString *error) override
    {
        // The temporary folder, with the copy and LibreOffice's output, is removed when work goes
        // out of scope on any return.
        QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quillora-import-XXXXXX"));
        if (!work.isValid()) {
            SetError(error, work.errorString());
            return false;
        }
        // A copy under a plain name keeps LibreOffice's lock files and odd names out of the user's folder.
        const QString source = work.filePath(QStringLiteral("source.") + FileExtension(fileName));
        if (!QFile::copy(fileName, source)) {
            SetError(error, _("Cannot read \"%s\".").replace(QLatin1String("%s"), NativePath(fileName)));
            return false;
        }
        const QString outDir = work.filePath(QStringLiteral("out"));
        // LibreOffice writes its result into a separate out folder, apart from the copy.
        QDir().mkpath(outDir);
        const QString converted =
            RunSoffice(source, Kind::Rtf, outDir, m_parent, QFileInfo(fileName).fileName(), error);
        if (converted.isEmpty())
            return false;
        QFile file(converted);
        if (!file.open(QIODevice::ReadOnly)) {
            SetError(error, file.errorString());
            return false;
        }
        RtfReader reader;
        if (reader.read(file.readAll(), document))
            return true;
        SetError(error, reader.errorString());
        return false;
    }

    bool Export(const QTextDocument *document, const QString &fileName, QString *error) override
    {
        QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quillora-export-XXXXXX"));
        if (!work.isValid()) {
            SetError(error, work.errorString());
            return false;
        }
        // The document is first written as RTF with the program's writer, then converted by
        // LibreOffice to m_kind.
        const QString source = work.filePath(QStringLiteral("document.rtf"));
        {
            QFile file(source);
            RtfWriter writer;
            // The inner block closes the RTF file before LibreOffice reads it.
            if (!file.open(QIODevice::WriteOnly) || !writer.write(&file, document) || !file.flush()) {
                // The writer's message is preferred; the file's is used when the writer gave none.
                SetError(error, writer.errorString().isEmpty() ? file.errorString() : writer.errorString());
                return false;
            }
        }
        const QString outDir = work.filePath(QStringLiteral("out"));
        QDir().mkpath(outDir);
        const QString converted = RunSoffice(source, m_kind, outDir, m_parent, QFileInfo(fileName).fileName(), error);
        if (converted.isEmpty())
            return false;
        QFile result(converted);
        if (!result.open(QIODevice::ReadOnly)) {
            SetError(error, result.errorString());
            return false;
        }
        const QByteArray bytes = result.readAll();
        // The converted bytes reach the target only through WriteFileSafely. The inner writer
        // ignores its message argument, so WriteFileSafely supplies the failure reason itself.
        return WriteFileSafely(fileName, [&](QIODevice *device, QString *) { return WriteAllBytes(device, bytes); }, error);
    }

private:
    Kind m_kind;
    // QPointer becomes null if the parent widget is destroyed, instead of dangling.
    QPointer<QWidget> m_parent;
};

// OpenDocument text: Qt writes it; LibreOffice, when installed, reads it and
// writes it with everything RTF carries (Qt's writer drops tab stops).
class OdtConverter : public TTextConverter {
public:
    // The native part is built export-only; it is used only when LibreOffice is missing.
    explicit OdtConverter(QWidget *parent) : m_soffice(Kind::Odt, parent), m_native(Kind::Odt, false) {}

    bool CanHandle(TConversionDirection direction) const override
    {
        return direction == TConversionDirection::Export || m_soffice.CanHandle(direction);
    }
    bool CanOpen(const QString &fileName, TConversionDirection direction) const override
    {
        // Import always goes through LibreOffice. Without it, CanHandle refuses the import
        // direction.
        return m_soffice.CanOpen(fileName, direction);
    }
    bool Import(const QString &fileName, QTextDocument *document, QString *error) override
    {
        return m_soffice.Import(fileName, document, error);
    }
    bool Export(const QTextDocument *document, const QString &fileName, QString *error) override
    {
        // LibreOffice is preferred for export whenever it is found at this call; otherwise Qt's
        // ODF writer is used.
        if (!SofficeProgram().isEmpty())
            return m_soffice.Export(document, fileName, error);
        return m_native.Export(document, fileName, error);
    }

private:
    SofficeConverter m_soffice;
    NativeConverter m_native;
};

// Native entries can always export. Their factory ignores the parent widget.
TextConverterInfo Native(const QString &description, const QString &patterns, Kind kind, bool canImport)
{
    TextConverterInfo info;
    info.Description = description;
    info.Patterns = patterns;
    info.CanImport = canImport;
    info.CanExport = true;
    info.Factory = [kind, canImport](QWidget *) { return std::make_unique<NativeConverter>(kind, canImport); };
    return info;
}

TextConverterInfo Soffice(const QString &description, const QString &patterns, Kind kind)
{
    TextConverterInfo info;
    info.Description = description;
    info.Patterns = patterns;
    info.CanImport = true;
    info.CanExport = true;
    // The factory checks again at creation and returns null if LibreOffice has gone missing since
    // the list was built.
    info.Factory = [kind](QWidget *parent) -> std::unique_ptr<TTextConverter> {
        if (SofficeProgram().isEmpty())
            return nullptr;
        return std::make_unique<SofficeConverter>(kind, parent);
    };
    return info;
}

// Entries keep the list's order and are joined with '|'. Since each entry is
// "description|patterns", the result alternates descriptions and patterns.
QString JoinFilter(const TextConverterList &converters, bool import)
{
    QStringList entries;
    for (const TextConverterInfo &info : converters)
        if (import ? info.CanImport : info.CanExport)
            entries << info.FilterEntry();
    return entries.join(QLatin1Char('|'));
}

} // namespace

QString TextConverterInfo::FilterEntry() const
{
    // For example: "Rich Text files (*.rtf)|*.rtf".
    return Description + QStringLiteral(" (") + Patterns + QStringLiteral(")|") + Patterns;
}

bool TextConverterInfo::Matches(const QString &fileName) const
{
    // Only the extension is compared; a name without an extension matches nothing.
    const QString ext = FileExtension(fileName);
    if (ext.isEmpty())
        return false;
    // Patterns are separated by ';' and only "*.ext" shapes count. For example, "*.html;*.htm"
    // matches "page.HTM" because case is ignored.
    for (const QString &pattern : Patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed();
        if (p.startsWith(QLatin1String("*.")) && p.mid(2).compare(ext, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TextConverterList BuiltInTextConverters()
{
    return {Native(_("Rich Text files"), QStringLiteral("*.rtf"), Kind::Rtf, true),
            Native(_("Plain text files"), QStringLiteral("*.txt"), Kind::PlainText, true)};
}

TextConverterList InstalledTextConverters()
{
    // OpenDocument is always listed for export, but import is allowed only with LibreOffice. The
    // Word formats appear only if LibreOffice is found at this call.
    TextConverterList list = BuiltInTextConverters();
    const bool soffice = !SofficeProgram().isEmpty();

    TextConverterInfo odt;
    odt.Description = _("OpenDocument text");
    odt.Patterns = QStringLiteral("*.odt");
    odt.CanImport = soffice;
    odt.CanExport = true;
    odt.Factory = [](QWidget *parent) { return std::make_unique<OdtConverter>(parent); };
    list << odt;
    list << Native(_("HTML documents"), QStringLiteral("*.html;*.htm"), Kind::Html, true);
    list << Native(_("Markdown documents"), QStringLiteral("*.md"), Kind::Markdown, true);
    if (soffice) {
        list << Soffice(_("Word 97-2003 documents"), QStringLiteral("*.doc"), Kind::Doc);
        list << Soffice(_("Word documents"), QStringLiteral("*.docx"), Kind::Docx);
    }
    return list;
}

QString ImportFilter(const TextConverterList &converters)
{
    return JoinFilter(converters, true);
}

QString ExportFilter(const TextConverterList &converters)
{
    return JoinFilter(converters, false);
}

// Only exportable entries are included, so these indexes match the converter list only while every
// entry can export.
QList<TTextConverterFactory> ConverterFactories(const TextConverterList &converters)
{
    QList<TTextConverterFactory> factories;
    for (const TextConverterInfo &info : converters)
        if (info.CanExport)
            factories << info.Factory;
    return factories;
}

// Returns the index of the first importable entry whose patterns match, or -1 when none does.
int ImportConverterFor(const TextConverterList &converters, const QString &fileName)
{
    for (int i = 0; i < converters.size(); ++i)
        if (converters[i].CanImport && converters[i].Matches(fileName))
            return i;
    return -1;
}

QString SofficeProgram()
{
    // The environment variable overrides the PATH search. "none" disables LibreOffice; any other
    // value is used only if it names an executable file, else the result is empty.
    const QByteArray forced = qgetenv("QUILLORA_SOFFICE");
    if (!forced.isEmpty()) {
        if (forced == "none")
            return QString();
        const QString path = QFile::decodeName(forced);
        return QFileInfo(path).isExecutable() ? path : QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool WriteFileSafely(const QString &fileName, const std::function<bool(QIODevice *, QString *)> &write,
                     QString *error, const std::function<bool()> &beforeReplace)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // discards it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, _("Cannot write \"%1\": %2").arg(NativePath(fileName), file.errorString()));
        return false;
    }
    QString message;
    bool ok = write(&file, &message);
    // A write the system cut short leaves the writer's message empty or Qt's "Unknown error".
    if (!ok)
        message = WriteFailureReason(file, message);
    // Flushing to disk is attempted only after the writer succeeded, and its failure takes the
    // same path as a failed write.
    if (ok)
        ok = FlushToDisk(file, &message);
    if (!ok) {
        file.cancelWriting();
        SetError(error, _("Cannot write \"%1\": %2").arg(NativePath(fileName), message));
        return false;
    }
    // The optional hook can refuse at the last moment. The new contents are then discarded, the
    // old file stays, and no error text is set.
    if (beforeReplace && !beforeReplace()) {
        file.cancelWriting();
        return false;
    }
    if (!CommitToDisk(file, &message)) {
        SetError(error, _("Cannot write \"%1\": %2").arg(NativePath(fileName), message));
        return false;
    }
    return true;
}
