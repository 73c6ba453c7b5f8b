/*
 * Runs the helper program quillora-pdfpages as a child process, either to convert a pdf into page
 * files or to read the text of one page. TGhostScript::Convert starts the helper, ReadLines cuts
 * its standard output into lines, and HandleLine acts on the words "pages", "page", "error" and
 * "outcome". After each reported page has been handled, a newline written to the helper lets it go
 * on. Finished runs once the process has ended or failed to start: it settles the outcome, removes
 * partial files, releases the process and emits ConversionDone. TPdfPageText runs the helper's
 * "text" mode and reads its answer only at the end.
 */
#include "acquisition/ghostscript.h"

#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagerenderer.h"
#include "common/appinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <mutex>

Q_LOGGING_CATEGORY(lcGhostscript, "quillora.acquisition.ghostscript", QtWarningMsg)

namespace {
// How long KillHelper waits for a killed helper to be reaped.
constexpr int StopWaitMs = 1000;
const QString HelperName = QStringLiteral("quillora-pdfpages");

// Guards the override path, which SetPdfHelperProgram writes and PdfHelperProgram reads.
std::mutex helperMutex;
QString &HelperOverride()
{
    static QString path;
    return path;
}

// The helper sends texts percent-encoded, so a newline inside them cannot end the line early;
// "a%20b" gives "a b".
QString Decoded(const QByteArray &encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

// Ends a helper at once and reaps it.
void KillHelper(QProcess *process)
{
    // A null or already ended process is left alone.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->kill();
    process->waitForFinished(StopWaitMs);
}
} // namespace

// The override wins when set. Otherwise the first executable candidate is used: beside the
// program, then <prefix>/libexec/quillora. For the folder /usr/bin, cleanPath gives
// /usr/libexec/quillora/quillora-pdfpages. The result is empty when neither candidate exists.
QString PdfHelperProgram()
{
    {
        // The lock is scoped so it is released before the file system is checked.
        std::lock_guard lock(helperMutex);
        if (!HelperOverride().isEmpty())
            return HelperOverride();
    }
    const QString folder = AppInfo::ProgramFolder();
    for (const QString &candidate : {folder + QLatin1Char('/') + HelperName,
                                     QDir::cleanPath(folder + QStringLiteral("/../libexec/quillora/") + HelperName)})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    return QString();
}

void SetPdfHelperProgram(const QString &path)
{
    std::lock_guard lock(helperMutex);
    HelperOverride() = path;
}

// The checks run in this order, so the first missing piece is the one named in the exception.
TGhostScript::TGhostScript(QObject *parent) : QObject(parent)
{
    if (GhostscriptLibraryPath().isEmpty())
        throw EGhostscriptException("GhostScript not found!");
    if (!LoadGhostscriptLibrary())
        throw EGhostscriptException("Failed to load GhostScript!");
    if (PdfHelperProgram().isEmpty())
        throw EGhostscriptException("The program quillora-pdfpages, which renders the pages, is missing beside Quillora.");
}

TGhostScript::~TGhostScript()
{
    if (m_process) {
        // Disconnected first, so that a finished signal raised while the helper is killed cannot
        // run Finished on a half-destroyed component.
        m_process->disconnect(this);
        Stop();
    }
}

void TGhostScript::SetResolution(int dpi)
{
    if (dpi > 0)
        m_resolution = dpi;
}

void TGhostScript::SetJpegQuality(int quality)
{
    if (quality >= 1 && quality <= 100)
        m_jpegQuality = quality;
}

QString TGhostScript::PageFileName(const QString &outputTemplate, int page)
{
    return PdfPageRenderer::PageFileName(outputTemplate, page);
}

void TGhostScript::Convert(const QString &outputTemplate, const QString &pdfPath)
{
    if (m_process)
        throw EGhostscriptException("GhostScript conversion thread already running!");
    // Every per-run field is reset, so a component can convert again after ConversionDone.
    m_cancel = false;
    m_sawOutcome = false;
    m_pages = 0;
    m_toMake = 0;
    m_outcome = Outcome::Succeeded;
    m_errorText.clear();
    m_pending.clear();
    m_pid = 0;
    // The folder of page 1's file; RemovePartialFiles looks for leftovers there.
    m_outputFolder = QFileInfo(PageFileName(outputTemplate, 1)).absolutePath();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &TGhostScript::ReadLines);
    // The pid is taken at start because partial files carry the helper's pid, and QProcess reports
    // 0 once the process has ended.
    connect(m_process, &QProcess::started, this, [this] { m_pid = m_process->processId(); });
    connect(m_process, &QProcess::finished, this, &TGhostScript::Finished);
    // QProcess emits no finished after FailedToStart, so Finished is called here; for other
    // errors, finished still follows.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finished();
    });
    // The helper reads its arguments by position: mode, library path, resolution, quality,
    // threads, missing-only flag, template, pdf.
    m_process->start(PdfHelperProgram(),
                     {QStringLiteral("pages"), GhostscriptLibraryPath(), QString::number(m_resolution),
                      QString::number(m_jpegQuality), QString::number(m_renderingThreads),
                      m_missingOnly ? QStringLiteral("1") : QStringLiteral("0"), outputTemplate, pdfPath});
}

void TGhostScript::Cancel()
{
    // Without a run, or after a first Cancel, nothing is done.
    if (!m_process || m_cancel)
        return;
    m_cancel = true;
    // The library cannot be interrupted inside a page: the helper is ended instead.
    // ConversionDone follows from the event loop, as after any other end.
    m_process->kill();
}

void TGhostScript::Stop()
{
    KillHelper(m_process);
    RemovePartialFiles();
}

void TGhostScript::RemovePartialFiles()
{
    // The unfinished page of a helper that was ended.
    if (m_pid <= 0)
        return;
    // Hidden files named with the partial prefix for that pid, followed by anything.
    QDir folder(m_outputFolder);
    for (const QString &partial :
         folder.entryList({PdfPageRenderer::PartialFilePrefix(m_pid) + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        folder.remove(partial);
}

void TGhostScript::ReadLines()
{
    if (!m_process)
        return;
    // Output can arrive in pieces; an unfinished last line waits in m_pending for its newline.
    m_pending += m_process->readAllStandardOutput();
    qsizetype end;
    // m_process is tested again for every line, so no line is handled after the run has been
    // released.
    while (m_process && (end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        HandleLine(line);
    }
}

void TGhostScript::HandleLine(const QByteArray &line)
{
    qCDebug(lcGhostscript) << line;
    // The word ends at the first space: "page 3" gives "page" and "3". A line with no space is all
    // word, with an empty rest.
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = line.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    if (word == "pages") {
        const QList<QByteArray> numbers = rest.split(' ');
        // "pages 12 5" sets 12 pages and 5 to make; a missing number reads as 0.
        m_pages = numbers.value(0).toInt();
        m_toMake = numbers.value(1).toInt();
        if (!m_cancel)
            emit ProcessingPages(1, m_pages);
    } else if (word == "page") {
        // A page the helper put in place just before Cancel ended it is whole and stays:
        // it is reported like the others, but the helper is not told to go on.
        const QPointer<TGhostScript> self(this);
        // Guarded by QPointer because the handler of PageFinished may delete this component.
        emit PageFinished(rest.toInt());
        // The helper puts the next page in place only now that the handler has run.
        if (self && m_process && !m_cancel)
            m_process->write("\n");
    } else if (word == "error") {
        m_errorText = Decoded(rest).trimmed();
    } else if (word == "outcome") {
        m_sawOutcome = true;
        // Clamped to the enum's range: 9 becomes Failed (7), and -1 becomes Succeeded (0).
        m_outcome = Outcome(qBound(0, rest.toInt(), int(Outcome::Failed)));
    }
}

void TGhostScript::Finished()
{
    if (!m_process)
        return;
    // Lines still buffered when the process ends are read first, since the outcome line may be
    // among them.
    ReadLines();
    if (!m_process)
        return;
    // Cancel overrides whatever outcome the helper reported.
    if (m_cancel) {
        m_outcome = Outcome::Cancelled;
    } else if (!m_sawOutcome) {
        m_outcome = Outcome::Failed;
        const QString said = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
        m_errorText = m_process->error() == QProcess::FailedToStart
                          ? QStringLiteral("%1 could not be started: %2").arg(PdfHelperProgram(), m_process->errorString())
                          : QStringLiteral("The page renderer ended unexpectedly. %1").arg(said).trimmed();
    }
    RemovePartialFiles();
    // The process is released before ConversionDone, so a handler sees IsRunning false and may
    // call Convert again. deleteLater is used because this code may run inside one of the
    // process's own signals.
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->deleteLater();
    emit ConversionDone();
}

// Unlike Convert, this calls the library in the calling process, with no helper.
bool TGhostScript::ExtractPageText(const QString &pdfPath, int page, QString *text, QString *error)
{
    return PdfPageRenderer::PageText(pdfPath, page, text, error);
}

// ---- TPdfPageText ----------------------------------------------------------------------------

TPdfPageText::TPdfPageText(QObject *parent) : QObject(parent) {}

TPdfPageText::~TPdfPageText()
{
    // Disconnected first, so Done is not emitted during destruction.
    if (m_process) {
        m_process->disconnect(this);
        KillHelper(m_process);
    }
}

void TPdfPageText::Start(const QString &pdfPath, int page)
{
    // A second Start while one runs is ignored.
    if (m_process)
        return;
    m_cancel = false;
    m_process = new QProcess(this);
    // Shared by finished and FailedToStart. The last "text " line wins, and after Cancel, Done
    // carries found false and empty text.
    const auto finish = [this] {
        if (!m_process)
            return;
        QString text;
        bool found = false;
        for (const QByteArray &line : m_process->readAllStandardOutput().split('\n')) {
            if (line.startsWith("text ")) {
                text = Decoded(line.mid(5));
                found = true;
            }
        }
        QProcess *process = m_process;
        m_process = nullptr;
        process->disconnect(this);
        process->deleteLater();
        emit Done(found && !m_cancel, m_cancel ? QString() : text, m_cancel);
    };
    connect(m_process, &QProcess::finished, this, finish);
    connect(m_process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish();
    });
    const QString helper = PdfHelperProgram();
    // A bare name is looked up on PATH by QProcess; if none is found, the failed start still ends
    // in Done.
    m_process->start(helper.isEmpty() ? QStringLiteral("quillora-pdfpages") : helper,
                     {QStringLiteral("text"), GhostscriptLibraryPath(), QString::number(page), pdfPath});
}

void TPdfPageText::Cancel()
{
    if (!m_process || m_cancel)
        return;
    // The flag is set before the kill, so finish reports the run as cancelled.
    m_cancel = true;
    m_process->kill();
}
