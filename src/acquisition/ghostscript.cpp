#include "acquisition/ghostscript.h"

#include "acquisition/ghostscriptlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

Q_LOGGING_CATEGORY(lcGhostscript, "quillora.acquisition.ghostscript", QtWarningMsg)

namespace {
constexpr int ArgEncodingUtf8 = 1;
// Ghostscript's output is kept only to read the page count and the failure texts.
constexpr qsizetype MaxKeptOutput = 64 * 1024;

QString ExecutablePath()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("quillora") : path;
}

// Arguments for gsapi_init_with_args: the strings live as long as the vector.
class ArgumentVector {
public:
    // Every run: the program's path (not read by Ghostscript), file access restricted,
    // no prompts, no banner, then the device.
    explicit ArgumentVector(const QString &device)
    {
        for (const QString &arg : {ExecutablePath(), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                   QStringLiteral("-dNOPAUSE"), QStringLiteral("-q"), QStringLiteral("-sDEVICE=") + device})
            Add(arg);
    }
    void Add(const QString &arg) { m_args.push_back(arg.toUtf8()); }
    std::vector<char *> Pointers()
    {
        std::vector<char *> pointers;
        for (QByteArray &arg : m_args)
            pointers.push_back(arg.data());
        return pointers;
    }

private:
    std::vector<QByteArray> m_args;
};

// A path in Ghostscript's permission lists: '*' and '?' are wildcards there, '\' escapes.
QString PermitPath(const QString &path)
{
    QString escaped;
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

void Append(QByteArray &target, const char *text, int length)
{
    if (length > 0 && target.size() < MaxKeptOutput)
        target.append(text, length);
}

int NoInput(void *, char *, int)
{
    return 0;
}

int KeepGoing(void *)
{
    return 0;
}
} // namespace

TGhostScript::TGhostScript(QObject *parent) : QObject(parent)
{
    if (GhostscriptLibraryPath().isEmpty())
        throw EGhostscriptException("GhostScript not found!");
    if (!LoadGhostscriptLibrary())
        throw EGhostscriptException("Failed to load GhostScript!");
}

TGhostScript::~TGhostScript()
{
    if (!m_worker.joinable())
        return;
    m_cancel = true;
    {
        std::lock_guard lock(m_handOverMutex);
        m_abandoned = true;
    }
    m_handOverDone.notify_all();
    m_worker.join();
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
    QString name;
    for (qsizetype i = 0; i < outputTemplate.size(); ++i) {
        if (outputTemplate.at(i) != QLatin1Char('%')) {
            name += outputTemplate.at(i);
        } else if (outputTemplate.mid(i, 2) == QLatin1String("%%")) {
            name += QLatin1Char('%');
            ++i;
        } else if (outputTemplate.mid(i, 4) == QLatin1String("%03d")) {
            name += QStringLiteral("%1").arg(page, 3, 10, QLatin1Char('0'));
            i += 3;
        } else {
            name += outputTemplate.at(i);
        }
    }
    return name;
}

void TGhostScript::Convert(const QString &outputTemplate, const QString &pdfPath)
{
    if (m_worker.joinable())
        throw EGhostscriptException("GhostScript conversion thread already running!");
    m_cancel = false;
    m_pages = 0;
    m_outcome = Outcome::Succeeded;
    m_errorText.clear();
    m_handled = false;
    m_abandoned = false;
    m_worker = std::thread([this, outputTemplate, pdfPath] { Run(outputTemplate, pdfPath); });
}

void TGhostScript::HandOver(std::function<void()> f)
{
    {
        std::lock_guard lock(m_handOverMutex);
        if (m_abandoned)
            return;
        m_handled = false;
    }
    QMetaObject::invokeMethod(
        this,
        [this, f] {
            f();
            {
                std::lock_guard lock(m_handOverMutex);
                m_handled = true;
            }
            m_handOverDone.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_handOverMutex);
    m_handOverDone.wait(lock, [this] { return m_handled || m_abandoned; });
}

void TGhostScript::Finish()
{
    if (m_worker.joinable())
        m_worker.join();
    emit ConversionDone();
}

int TGhostScript::OutputCallback(void *handle, const char *text, int length)
{
    Append(static_cast<TGhostScript *>(handle)->m_output, text, length);
    return length;
}

int TGhostScript::ErrorCallback(void *handle, const char *text, int length)
{
    Append(static_cast<TGhostScript *>(handle)->m_errors, text, length);
    return length;
}

void TGhostScript::Run(const QString &outputTemplate, const QString &pdfPath)
{
    const GhostscriptEntryPoints *gs = GhostscriptApi();
    Outcome outcome = Outcome::Succeeded;
    void *instance = nullptr;
    m_output.clear();
    m_errors.clear();
    // Each step's output is judged on its own.
    const auto step = [&](const QByteArray &code) {
        m_output.clear();
        int exitCode = 0;
        const int rc = gs->run_string(instance, code.constData(), 0, &exitCode);
        qCDebug(lcGhostscript) << code << rc << m_output;
        return rc;
    };
    const auto failWith = [&](Outcome o) {
        outcome = o;
        m_errorText = QString::fromUtf8(m_errors + m_output).trimmed();
    };

    // 1. The instance, with this component as the callbacks' handle.
    if (!gs || gs->new_instance(&instance, this) < 0 || !instance) {
        instance = nullptr;
        failWith(Outcome::InstanceFailed);
    } else {
        if (gs->set_arg_encoding)
            gs->set_arg_encoding(instance, ArgEncodingUtf8);
        if (gs->set_stdio(instance, NoInput, OutputCallback, ErrorCallback) < 0) {
            m_errorText = QStringLiteral("Ghostscript: failed to assign callback for stdio functions.");
            outcome = Outcome::Failed;
        } else if (gs->set_poll && gs->set_poll(instance, KeepGoing) < 0) {
            m_errorText = QStringLiteral("Ghostscript: failed to assign callback for poll function.");
            outcome = Outcome::Failed;
        }
    }

    bool initialised = false;
    if (instance && outcome == Outcome::Succeeded) {
        // 2. The device. File names go in as arguments only: the pdf is named by a
        //    string definition and read through an explicit read permission.
        ArgumentVector args(QStringLiteral("jpeg"));
        args.Add(QStringLiteral("-dJPEGQ=%1").arg(m_jpegQuality));
        args.Add(QStringLiteral("-sOutputFile=") + outputTemplate);
        args.Add(QStringLiteral("-r%1").arg(m_resolution));
        if (m_renderingThreads > 0)
            args.Add(QStringLiteral("-dNumRenderingThreads=%1").arg(m_renderingThreads));
        args.Add(QStringLiteral("-sQuilloraPdf=") + pdfPath);
        args.Add(QStringLiteral("--permit-file-read=") + PermitPath(pdfPath));
        std::vector<char *> argv = args.Pointers();
        initialised = gs->init_with_args(instance, int(argv.size()), argv.data()) >= 0;
        if (!initialised)
            failWith(Outcome::Failed);
    }

    if (initialised) {
        // 3. Open the pdf and read its page count. A pdf the library cannot read
        //    still returns 0 here: the count and the texts tell.
        step("QuilloraPdf (r) file runpdfbegin");
        const QByteArray opening = m_errors + m_output;
        step("(\\nQuilloraPages: ) print pdfpagecount = flush");
        static const QRegularExpression countLine(QStringLiteral("QuilloraPages: (\\d+)"));
        const QRegularExpressionMatch match = countLine.match(QString::fromUtf8(m_output));
        const int pages = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (pages <= 0) {
            m_output = opening;
            if (opening.contains("requires a password"))
                failWith(Outcome::Encrypted);
            else if (opening.contains("Couldn't initialise file") || opening.contains("Failed to read"))
                failWith(Outcome::Broken);
            else
                failWith(Outcome::NoPages);
        } else {
            m_pages = pages;
            HandOver([this, pages] { emit ProcessingPages(1, pages); });
            // 4. Page after page; each file is closed when its step returns.
            for (int page = 1; page <= pages; ++page) {
                if (m_cancel) {
                    outcome = Outcome::Cancelled;
                    break;
                }
                m_errors.clear();
                const int rc = step(QByteArray::number(page) + " pdfgetpage pdfshowpage");
                const QString file = PageFileName(outputTemplate, page);
                const QFileInfo written(file);
                if (rc < 0 || !written.isFile() || written.size() == 0) {
                    // A partial or empty file never reaches the list.
                    QFile::remove(file);
                    failWith(m_errors.contains("Could not open the file") ? Outcome::WriteFailed : Outcome::Failed);
                    break;
                }
                HandOver([this, page] { emit PageFinished(page); });
            }
            step("runpdfend");
        }
    }

    // 5. Whatever happened: exit and delete the instance.
    if (instance) {
        if (initialised || outcome != Outcome::InstanceFailed)
            gs->exit(instance);
        gs->delete_instance(instance);
    }
    m_outcome = outcome;
    QMetaObject::invokeMethod(this, &TGhostScript::Finish, Qt::QueuedConnection);
}

bool TGhostScript::ExtractPageText(const QString &pdfPath, int page, QString *text, QString *error)
{
    const GhostscriptEntryPoints *gs = LoadGhostscriptLibrary() ? GhostscriptApi() : nullptr;
    if (text)
        text->clear();
    QTemporaryDir dir;
    if (!gs || !dir.isValid() || page < 1)
        return false;
    struct Sink {
        QByteArray errors;
    } sink;
    void *instance = nullptr;
    if (gs->new_instance(&instance, &sink) < 0 || !instance)
        return false;
    if (gs->set_arg_encoding)
        gs->set_arg_encoding(instance, ArgEncodingUtf8);
    gs->set_stdio(
        instance, NoInput, [](void *, const char *, int length) { return length; },
        [](void *handle, const char *chunk, int length) {
            Append(static_cast<Sink *>(handle)->errors, chunk, length);
            return length;
        });
    const QString output = dir.filePath(QStringLiteral("page.txt"));
    ArgumentVector args(QStringLiteral("txtwrite"));
    args.Add(QStringLiteral("-dFirstPage=%1").arg(page));
    args.Add(QStringLiteral("-dLastPage=%1").arg(page));
    args.Add(QStringLiteral("-sOutputFile=") + QString(output).replace(QLatin1Char('%'), QStringLiteral("%%")));
    args.Add(pdfPath);
    std::vector<char *> argv = args.Pointers();
    const int rc = gs->init_with_args(instance, int(argv.size()), argv.data());
    gs->exit(instance);
    gs->delete_instance(instance);
    QFile file(output);
    if (rc < 0 || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QString::fromUtf8(sink.errors).trimmed();
        return false;
    }
    // The device lays the text out with runs of blanks; the transcription wants the words.
    QStringList lines;
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        lines << line.simplified().replace(blanks, QStringLiteral(" "));
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (text)
        *text = lines.join(QLatin1Char('\n'));
    return !lines.isEmpty();
}
