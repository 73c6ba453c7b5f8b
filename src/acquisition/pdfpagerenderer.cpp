#include "acquisition/pdfpagerenderer.h"

#include "acquisition/ghostscriptlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace PdfPageRenderer {

namespace {
constexpr int ArgEncodingUtf8 = 1;
// Ghostscript's output is kept only to read the page count and the failure texts.
constexpr qsizetype MaxKeptOutput = 64 * 1024;
// Pages rendered ahead of the window: enough to cover its hand-over of a light page under
// load, few enough that a window that stops taking pages stops the rendering soon.
constexpr size_t MaxPagesAhead = 4;

QString ExecutablePath()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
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

// The pdf as Ghostscript is to open it. Ghostscript takes a '|' in a name as a pipe
// to a command (with -dSAFER it refuses such a name even after a folder), so a pdf
// whose name holds one is handed over by its open descriptor's path in /proc, which
// names the same file and holds no '|'.
class InputPath {
public:
    explicit InputPath(const QString &pdfPath) : m_path(QFileInfo(pdfPath).absoluteFilePath())
    {
        if (!m_path.contains(QLatin1Char('|')))
            return;
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0)
            m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }
    ~InputPath()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InputPath(const InputPath &) = delete;
    InputPath &operator=(const InputPath &) = delete;
    const QString &Path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

struct Sink {
    QByteArray output;
    QByteArray errors;
};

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

int OutputCallback(void *handle, const char *text, int length)
{
    Append(static_cast<Sink *>(handle)->output, text, length);
    return length;
}

int ErrorCallback(void *handle, const char *text, int length)
{
    Append(static_cast<Sink *>(handle)->errors, text, length);
    return length;
}

QString FolderOfTemplate(const QString &outputTemplate)
{
    const qsizetype slash = outputTemplate.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : outputTemplate.left(slash);
}
} // namespace

QString PageFileName(const QString &outputTemplate, int page)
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

QString PartialFilePrefix(qint64 pid)
{
    return QStringLiteral(".quillora-page-%1-").arg(pid);
}

bool IsCompletePage(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4 || f.read(2) != QByteArray("\xFF\xD8", 2))
        return false;
    // A JPEG ends with FF D9; a writer cut short leaves it out.
    return f.seek(f.size() - 2) && f.read(2) == QByteArray("\xFF\xD9", 2);
}

Result Render(const Job &job, const Events &events, QString *errorText)
{
    const GhostscriptEntryPoints *gs = LoadGhostscriptLibrary() ? GhostscriptApi() : nullptr;
    Result result = Result::Succeeded;
    Sink sink;
    void *instance = nullptr;
    // Each step's output is judged on its own.
    const auto step = [&](const QByteArray &code) {
        sink.output.clear();
        int exitCode = 0;
        return gs->run_string(instance, code.constData(), 0, &exitCode);
    };
    const auto failWith = [&](Result r) {
        result = r;
        if (errorText)
            *errorText = QString::fromUtf8(sink.errors + sink.output).trimmed();
    };

    // 1. The instance.
    if (!gs || gs->new_instance(&instance, &sink) < 0 || !instance) {
        instance = nullptr;
        failWith(Result::InstanceFailed);
    } else {
        if (gs->set_arg_encoding)
            gs->set_arg_encoding(instance, ArgEncodingUtf8);
        if (gs->set_stdio(instance, NoInput, OutputCallback, ErrorCallback) < 0) {
            if (errorText)
                *errorText = QStringLiteral("Ghostscript: failed to assign callback for stdio functions.");
            result = Result::Failed;
        } else if (gs->set_poll && gs->set_poll(instance, KeepGoing) < 0) {
            if (errorText)
                *errorText = QStringLiteral("Ghostscript: failed to assign callback for poll function.");
            result = Result::Failed;
        }
    }

    // Pages are rendered under a name of this process and renamed when whole.
    const QString folder = FolderOfTemplate(job.outputTemplate);
    const QString partial = folder + QLatin1Char('/') + PartialFilePrefix(QCoreApplication::applicationPid());
    const QString partialTemplate = QString(partial).replace(QLatin1Char('%'), QStringLiteral("%%")) +
                                    QStringLiteral("%d.part");
    const auto partialFile = [&](int n) { return partial + QString::number(n) + QStringLiteral(".part"); };

    // Open for the whole run: the pdf is read page by page.
    const InputPath input(job.pdfPath);
    bool initialised = false;
    if (instance && result == Result::Succeeded) {
        // 2. The device. File names go in as arguments only: the pdf is named by a
        //    string definition and read through an explicit read permission.
        const QString &pdf = input.Path();
        ArgumentVector args(QStringLiteral("jpeg"));
        args.Add(QStringLiteral("-dJPEGQ=%1").arg(job.jpegQuality));
        args.Add(QStringLiteral("-sOutputFile=") + partialTemplate);
        args.Add(QStringLiteral("-r%1").arg(job.resolution));
        if (job.renderingThreads > 0)
            args.Add(QStringLiteral("-dNumRenderingThreads=%1").arg(job.renderingThreads));
        args.Add(QStringLiteral("-sQuilloraPdf=") + pdf);
        args.Add(QStringLiteral("--permit-file-read=") + PermitPath(pdf));
        std::vector<char *> argv = args.Pointers();
        initialised = gs->init_with_args(instance, int(argv.size()), argv.data()) >= 0;
        if (!initialised)
            failWith(Result::Failed);
    }

    if (initialised) {
        // 3. Open the pdf and read its page count. A pdf the library cannot read
        //    still returns 0 here: the count and the texts tell.
        step("QuilloraPdf (r) file runpdfbegin");
        const QByteArray opening = sink.errors + sink.output;
        step("(\\nQuilloraPages: ) print pdfpagecount = flush");
        static const QRegularExpression countLine(QStringLiteral("QuilloraPages: (\\d+)"));
        const QRegularExpressionMatch match = countLine.match(QString::fromUtf8(sink.output));
        const int pages = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (pages <= 0) {
            sink.output = opening;
            if (opening.contains("requires a password"))
                failWith(Result::Encrypted);
            else if (opening.contains("Couldn't initialise file") || opening.contains("Failed to read"))
                failWith(Result::Broken);
            else
                failWith(Result::NoPages);
        } else {
            std::vector<int> toMake;
            for (int page = 1; page <= pages; ++page)
                if (!job.missingOnly || !IsCompletePage(PageFileName(job.outputTemplate, page)))
                    toMake.push_back(page);
            if (events.announced)
                events.announced(pages, int(toMake.size()));
            // 4. Page after page. The device numbers its files by the pages it has
            //    written, so the n-th page made lands in partial file n. Rendering goes
            //    on while the window takes the pages; a rendered page waits under its
            //    partial name until the window has taken the one before (at most a few).
            struct Rendered {
                int page;
                QString written;
            };
            std::deque<Rendered> ready;
            bool stopped = false;
            // Puts the rendered pages in place, in order, as far as the window has taken
            // the page before; wait: until all are. False when the run must stop.
            const auto place = [&](bool wait) {
                while (!ready.empty()) {
                    const Taken taken = events.previousTaken ? events.previousTaken(wait) : Taken::Yes;
                    if (taken == Taken::Gone) {
                        result = Result::Cancelled;
                        return false;
                    }
                    if (taken == Taken::NotYet)
                        return true;
                    const Rendered next = ready.front();
                    ready.pop_front();
                    const QString file = PageFileName(job.outputTemplate, next.page);
                    // rename() replaces an incomplete file of an earlier run in one step.
                    if (::rename(QFile::encodeName(next.written).constData(), QFile::encodeName(file).constData()) != 0) {
                        QFile::remove(next.written);
                        if (errorText)
                            *errorText = QStringLiteral("Could not open the file %1").arg(file);
                        result = Result::WriteFailed;
                        return false;
                    }
                    if (events.pageDone)
                        events.pageDone(next.page);
                }
                return true;
            };
            int made = 0;
            for (const int page : toMake) {
                sink.errors.clear();
                const int rc = step(QByteArray::number(page) + " pdfgetpage pdfshowpage");
                ++made;
                const QString written = partialFile(made);
                if (rc < 0 || !IsCompletePage(written)) {
                    QFile::remove(written);
                    failWith(sink.errors.contains("Could not open the file") ? Result::WriteFailed : Result::Failed);
                    break;
                }
                ready.push_back({page, written});
                if (!place(ready.size() >= MaxPagesAhead)) {
                    stopped = true;
                    break;
                }
            }
            // The pages rendered before an end or a failure are whole: they go in place too.
            if (!stopped) {
                const Result ending = result;
                if (place(true))
                    result = ending;
            }
            for (const Rendered &left : ready)
                QFile::remove(left.written);
            step("runpdfend");
        }
    }

    // 5. Whatever happened: exit and delete the instance.
    if (instance) {
        if (initialised || result != Result::InstanceFailed)
            gs->exit(instance);
        gs->delete_instance(instance);
    }
    return result;
}

bool PageText(const QString &pdfPath, int page, QString *text, QString *error)
{
    const GhostscriptEntryPoints *gs = LoadGhostscriptLibrary() ? GhostscriptApi() : nullptr;
    if (text)
        text->clear();
    QTemporaryDir dir;
    if (!gs || !dir.isValid() || page < 1)
        return false;
    Sink sink;
    void *instance = nullptr;
    if (gs->new_instance(&instance, &sink) < 0 || !instance)
        return false;
    if (gs->set_arg_encoding)
        gs->set_arg_encoding(instance, ArgEncodingUtf8);
    gs->set_stdio(instance, NoInput, OutputCallback, ErrorCallback);
    const QString output = dir.filePath(QStringLiteral("page.txt"));
    ArgumentVector args(QStringLiteral("txtwrite"));
    args.Add(QStringLiteral("-dFirstPage=%1").arg(page));
    args.Add(QStringLiteral("-dLastPage=%1").arg(page));
    args.Add(QStringLiteral("-sOutputFile=") + QString(output).replace(QLatin1Char('%'), QStringLiteral("%%")));
    const InputPath input(pdfPath);
    args.Add(input.Path());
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

}
