// quillora-pdfpages: Quillora's helper that drives the Ghostscript library for one
// pdf, in a process of its own so that the window can end it at once (a page can
// take minutes inside the library, which cannot be interrupted).
//
//   quillora-pdfpages pages LIBRARY RESOLUTION QUALITY THREADS MISSING-ONLY TEMPLATE PDF
//   quillora-pdfpages text LIBRARY PAGE PDF
//
// It answers on standard output, one line each: "pages TOTAL TO-MAKE", "page N",
// "text ENCODED", "error ENCODED" and last "outcome N". ENCODED is percent-encoded
// UTF-8. The window answers each "page N" with a line on standard input once it has
// taken the page. Meanwhile the next pages are rendered; each is put in place and told
// only after the answer to the one before, and "outcome" waits for the answer to the
// last page, so the window sees the pages in order and no page file is ahead of it.
#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagerenderer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
void Say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray Encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

int Usage()
{
    std::fputs("Usage: quillora-pdfpages pages LIBRARY RESOLUTION QUALITY THREADS MISSING-ONLY TEMPLATE PDF\n"
               "       quillora-pdfpages text LIBRARY PAGE PDF\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    // The helper never outlives the window that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return Usage();
    LocateGhostscriptLibrary({args.at(2)});
    using PdfPageRenderer::Result;

    if (args.at(1) == QLatin1String("text") && args.size() == 5) {
        QString text;
        QString error;
        const bool found = PdfPageRenderer::PageText(args.at(4), args.at(3).toInt(), &text, &error);
        if (found)
            Say("text " + Encoded(text));
        else if (!error.isEmpty())
            Say("error " + Encoded(error));
        Say("outcome " + QByteArray::number(int(found ? Result::Succeeded : Result::NoPages)));
        return 0;
    }
    if (args.at(1) != QLatin1String("pages") || args.size() != 9)
        return Usage();

    PdfPageRenderer::Job job;
    job.resolution = args.at(3).toInt();
    job.jpegQuality = args.at(4).toInt();
    job.renderingThreads = args.at(5).toInt();
    job.missingOnly = args.at(6) == QLatin1String("1");
    job.outputTemplate = args.at(7);
    job.pdfPath = args.at(8);
    PdfPageRenderer::Events events;
    events.announced = [](int pages, int toMake) {
        Say("pages " + QByteArray::number(pages) + ' ' + QByteArray::number(toMake));
    };
    bool awaited = false;
    events.pageDone = [&awaited](int page) {
        Say("page " + QByteArray::number(page));
        awaited = true;
    };
    events.previousTaken = [&awaited](bool wait) {
        using PdfPageRenderer::Taken;
        if (!awaited)
            return Taken::Yes;
        if (!wait) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (::poll(&input, 1, 0) <= 0)
                return Taken::NotYet;
        }
        awaited = false;
        // The answer is one line feed; the end of the input means the window has gone.
        for (char c = 0;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 1 && c == '\n')
                return Taken::Yes;
            if (n == 0 || (n < 0 && errno != EINTR))
                return Taken::Gone;
        }
    };
    QString error;
    Result result = PdfPageRenderer::Render(job, events, &error);
    // The library has closed meanwhile; the window's answer to the last page comes first.
    if (events.previousTaken(true) == PdfPageRenderer::Taken::Gone && result == Result::Succeeded)
        result = Result::Cancelled;
    if (!error.isEmpty())
        Say("error " + Encoded(error));
    Say("outcome " + QByteArray::number(int(result)));
    return 0;
}
