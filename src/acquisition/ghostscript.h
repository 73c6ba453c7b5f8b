#pragma once
// TGhostScript: one conversion of a pdf into one jpg file per page through the
// Ghostscript library, on a worker thread of its own. The worker opens the pdf,
// announces the page count, then renders page after page; after each page it
// hands the event to the thread the component lives on and waits until the
// handler has run, so the owner sees ProcessingPages, PageFinished for 1, 2, ...
// in order, then ConversionDone. Cancel stops after the page being rendered.
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

// The component's own errors (no library, a second conversion on one component).
class EGhostscriptException : public std::runtime_error {
public:
    explicit EGhostscriptException(const char *message) : std::runtime_error(message) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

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
    // Waits for the worker (it stops after the page being rendered).
    ~TGhostScript() override;

    int Resolution() const { return m_resolution; }
    // Values of 0 or less are ignored.
    void SetResolution(int dpi);
    int JpegQuality() const { return m_jpegQuality; }
    // Values outside 1 to 100 are ignored.
    void SetJpegQuality(int quality);
    // Ghostscript's rendering threads per page (0: its default, none).
    void SetRenderingThreads(int threads) { m_renderingThreads = std::max(0, threads); }
    int Pages() const { return m_pages; }

    // Starts the conversion and returns at once. outputTemplate names the page files
    // with "%03d" for the page number and "%%" for a percent sign. Fails with
    // EGhostscriptException while this component's worker runs.
    void Convert(const QString &outputTemplate, const QString &pdfPath);
    void Cancel() { m_cancel = true; }
    bool IsRunning() const { return m_worker.joinable(); }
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
    void Run(const QString &outputTemplate, const QString &pdfPath);
    // Runs f on the component's thread and waits until it has.
    void HandOver(std::function<void()> f);
    void Finish();
    static int OutputCallback(void *handle, const char *text, int length);
    static int ErrorCallback(void *handle, const char *text, int length);

    int m_resolution = 75;
    int m_jpegQuality = 80;
    int m_renderingThreads = 0;
    std::atomic<int> m_pages{0};
    std::atomic<bool> m_cancel{false};
    Outcome m_outcome = Outcome::Succeeded;
    QString m_errorText;
    // Written by the library's callbacks on the worker.
    QByteArray m_output;
    QByteArray m_errors;
    std::thread m_worker;
    std::mutex m_handOverMutex;
    std::condition_variable m_handOverDone;
    bool m_handled = false;
    bool m_abandoned = false;
};
