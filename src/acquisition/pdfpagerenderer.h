#pragma once
// The Ghostscript library's side of a pdf extraction, run inside the helper
// program quillora-pdfpages so that the window can stop a page that never ends by
// ending the helper. Each page is rendered into a temporary file in the output
// folder and renamed to its page name only when complete, so a page file that
// exists is always whole, however the run ended.
#include <QString>

#include <functional>

namespace PdfPageRenderer {

// Same values as TGhostScript::Outcome.
enum class Result { Succeeded, Cancelled, InstanceFailed, Broken, Encrypted, NoPages, WriteFailed, Failed };

struct Job {
    QString pdfPath;
    // "%03d" for the page number, "%%" for a percent sign.
    QString outputTemplate;
    int resolution = 75;
    int jpegQuality = 80;
    int renderingThreads = 0;
    // Only the pages whose files are missing or incomplete are made.
    bool missingOnly = false;
};

enum class Taken { Yes, NotYet, Gone };

struct Events {
    // The pdf's page count and how many of its pages this run makes.
    std::function<void(int pages, int toMake)> announced;
    // A page's file is complete and in place under its name.
    std::function<void(int page)> pageDone;
    // Whether the window has taken the page reported last (Yes when none waits); wait:
    // until it has, or has gone. Later pages are rendered meanwhile but put in place only
    // once the page before is taken, so no page file is ahead of what the window saw and a
    // page it never saw is never left behind.
    std::function<Taken(bool wait)> previousTaken;
};

// The file of a page: the template with the number put in and "%%" made "%".
QString PageFileName(const QString &outputTemplate, int page);
// The temporary file pattern of a helper process (by its process id) in the output folder.
QString PartialFilePrefix(qint64 pid);
// Whether a page file is a whole JPEG (ends with the end-of-image marker).
bool IsCompletePage(const QString &file);

// Renders with the loaded library; errorText gets what Ghostscript said about a failure.
Result Render(const Job &job, const Events &events, QString *errorText);
// The text of one page through the txtwrite device. False when the page has no
// text layer or cannot be read (error says why).
bool PageText(const QString &pdfPath, int page, QString *text, QString *error = nullptr);

}
