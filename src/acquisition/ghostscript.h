#pragma once
// TGhostScript: one conversion of a pdf into one jpg file per page through the
// Ghostscript library, run in the helper program quillora-pdfpages. The helper
// announces the page count, then renders page after page; after each page the
// component raises PageFinished on its own thread. The helper renders the next pages
// while the handler runs, but puts each in place and reports it only once the handler
// of the one before has returned, so the owner sees ProcessingPages, PageFinished for 1, 2, ... in
// order, then ConversionDone, and no page file is ahead of the pages reported. A page
// file is renamed into place only when whole. Cancel (and destroying the component)
// ends the helper at once, however long the page being rendered would take; the pages
// reported stay, and a page put in place just before the helper ended is still
// reported (CancelRequested is then true).
#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QProcess;

// The component's own errors (no library, a second conversion on one component).
class EGhostscriptException : public std::runtime_error {
public:
    explicit EGhostscriptException(const char *message) : std::runtime_error(message) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// The helper program: beside the executable, or in <prefix>/libexec/quillora.
// Tests name the one of the build tree.
QString PdfHelperProgram();
void SetPdfHelperProgram(const QString &path);

class TGhostScript : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Succeeded,      // every page was written
        Cancelled,      // stopped by Cancel; the pages reported are complete
        InstanceFailed, // the library gave no instance
        Broken,         // not a pdf, or damaged beyond repair
        Encrypted,      // needs a password
        NoPages,        // a pdf without pages
        WriteFailed,    // a page file could not be written
        Failed          // any other error of the library
    };

    // Fails with EGhostscriptException when the library is not located or cannot be loaded.
    explicit TGhostScript(QObject *parent = nullptr);
    // Ends the helper at once.
    ~TGhostScript() override;

    int Resolution() const { return m_resolution; }
    // Values of 0 or less are ignored.
    void SetResolution(int dpi);
    int JpegQuality() const { return m_jpegQuality; }
    // Values outside 1 to 100 are ignored.
    void SetJpegQuality(int quality);
    // Ghostscript's rendering threads per page (0: its default, none).
    void SetRenderingThreads(int threads) { m_renderingThreads = std::max(0, threads); }
    // Only the pages whose files are missing or cut off are made (finishing an earlier run).
    void SetMissingOnly(bool missingOnly) { m_missingOnly = missingOnly; }
    int Pages() const { return m_pages; }
    // How many pages this run makes (all of them unless missing-only), once announced.
    int PagesToMake() const { return m_toMake; }

    // Starts the conversion and returns at once. outputTemplate names the page files
    // with "%03d" for the page number and "%%" for a percent sign. Fails with
    // EGhostscriptException while this component's conversion runs.
    void Convert(const QString &outputTemplate, const QString &pdfPath);
    // Ends the helper now; ConversionDone follows from the event loop.
    void Cancel();
    bool IsRunning() const { return m_process != nullptr; }
    bool CancelRequested() const { return m_cancel; }
    Outcome Result() const { return m_outcome; }
    // What Ghostscript said about the failure (its error output), for the message.
    QString ErrorText() const { return m_errorText; }
    // The file of a page: the template with the number put in and "%%" made "%".
    static QString PageFileName(const QString &outputTemplate, int page);

    // The text of one page through the txtwrite device, run on the calling thread.
    // False when the page has no text layer or cannot be read (error says why).
    static bool ExtractPageText(const QString &pdfPath, int page, QString *text, QString *error = nullptr);

signals:
    void ProcessingPages(int first, int last);
    void PageFinished(int page);
    void ConversionDone();

private:
    void ReadLines();
    void HandleLine(const QByteArray &line);
    void Finished();
    // Ends the helper and removes its unfinished page file.
    void Stop();
    void RemovePartialFiles();

    int m_resolution = 75;
    int m_jpegQuality = 80;
    int m_renderingThreads = 0;
    bool m_missingOnly = false;
    int m_pages = 0;
    int m_toMake = 0;
    bool m_cancel = false;
    bool m_sawOutcome = false;
    Outcome m_outcome = Outcome::Succeeded;
    QString m_errorText;
    QString m_outputFolder;
    QProcess *m_process = nullptr;
    qint64 m_pid = 0;
    QByteArray m_pending;
};

// The text of one pdf page, read by the helper program while the window goes on.
class TPdfPageText : public QObject {
    Q_OBJECT
public:
    explicit TPdfPageText(QObject *parent = nullptr);
    ~TPdfPageText() override;
    // Starts reading; Done follows (also after Cancel, with cancelled set).
    void Start(const QString &pdfPath, int page);
    void Cancel();
    bool IsRunning() const { return m_process != nullptr; }
    bool CancelRequested() const { return m_cancel; }

signals:
    // found is false when the page carries no text or could not be read.
    void Done(bool found, const QString &text, bool cancelled);

private:
    QProcess *m_process = nullptr;
    bool m_cancel = false;
};
