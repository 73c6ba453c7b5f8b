// Decodes the neighbours of the current image on a worker thread, so that stepping to
// the next or previous image finds its pixels ready.
//
// The cache is bounded: at most Capacity decoded pages are kept (the ones asked for by
// the latest request) and at most one decode runs at a time, so at most Capacity + 1
// decoded pages exist besides the one the view shows. A new request replaces the old one:
// pages no longer wanted are dropped at once, and a decode of a page no longer wanted
// runs to its end (a decoder cannot be stopped halfway) and its result is thrown away.
//
// Nothing here waits on the user-interface thread except Take() for a page whose decode
// is running at that moment: finishing it is never slower than starting over.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ImageFormatHandler;

// What tells a file's content apart without reading it: rewriting, replacing or
// removing the file changes it.
struct TFileStamp {
    bool Exists = false;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    quint64 Inode = 0;
    quint64 Device = 0;
    bool operator==(const TFileStamp &) const = default;

    static TFileStamp Of(const QString &path);
};

// One page of an image file (1-based page).
struct TImagePageKey {
    QString File;
    int Page = 1;
    bool operator==(const TImagePageKey &) const = default;
};

// A page as the decoder delivered it: never rotated or inverted.
struct TPrefetchedPage {
    QImage Image;                               // Format_ARGB32
    int PageCount = 1;                          // pages of the file
    const ImageFormatHandler *Handler = nullptr; // the content-detecting reader, nullptr for the generic loader
};

class TImagePrefetcher
{
public:
    // Decoded pages kept at most: the next and the previous image.
    static constexpr int Capacity = 2;

    TImagePrefetcher();
    ~TImagePrefetcher();
    TImagePrefetcher(const TImagePrefetcher &) = delete;
    TImagePrefetcher &operator=(const TImagePrefetcher &) = delete;

    // The pages wanted next, the most wanted first; pages past Capacity and pages of pdf
    // files are left out. Decoded pages that are no longer wanted are dropped; a page
    // handed out by Take() just before is kept when it is wanted again (going back to it
    // needs no decode).
    void Request(const QList<TImagePageKey> &pages);
    // The decoded page when it is ready and its file is unchanged since it was read (size,
    // times, identity); waits when that page is being decoded right now. Otherwise nothing,
    // and the page is no longer decoded in the background: the caller decodes it itself.
    // A failed decode is never kept, so the caller's own decode reports the error.
    std::optional<TPrefetchedPage> Take(const QString &file, int page);
    // Drops every decoded page and the request.
    void Clear();

    // Runs on the worker thread after each successful decode (work that wants the
    // neighbour's pixels early, such as finding its text lines).
    void SetOnDecoded(std::function<void(const TImagePageKey &, const QImage &)> f);

    // While a returned token lives, no new decode starts (one running goes on): the shown
    // image's own decode goes first. The token may be dropped on any thread, also after
    // the prefetcher is gone.
    std::shared_ptr<void> Hold();
    bool Held() const { return m_holds->load() > 0; }

    // Off: requests are ignored and Take() finds nothing.
    void SetEnabled(bool enabled);
    bool Enabled() const;

    // For tests and measurements.
    bool IsReady(const QString &file, int page) const;
    int ReadyCount() const;
    // Decodes started since construction.
    int DecodesStarted() const;
    // Pages Take() has handed out since construction.
    int PagesHandedOut() const;
    // Waits until no wanted page is left to decode and no decode runs; false on timeout.
    bool WaitUntilIdle(int msecs) const;

private:
    struct Entry {
        TImagePageKey Key;
        TFileStamp Stamp;
        TPrefetchedPage Page;
    };

    void Run();
    void EnsureWorker();
    // Index in m_wanted of the next page to decode, or -1. Called with the lock held.
    int NextToDecode() const;
    bool Idle() const;
    int ReadyIndex(const TImagePageKey &key) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;          // the worker: work to do, or stop
    mutable std::condition_variable m_done;  // a decode ended
    std::thread m_worker;
    bool m_stop = false;
    bool m_enabled = true;
    std::shared_ptr<std::atomic<int>> m_holds = std::make_shared<std::atomic<int>>(0);

    QList<TImagePageKey> m_wanted;
    std::vector<Entry> m_ready;
    // The page handed out last, kept (shared with the view) until the next request.
    std::optional<Entry> m_handedOut;
    QList<TImagePageKey> m_failed;
    std::optional<TImagePageKey> m_inFlight;
    int m_decodesStarted = 0;
    int m_pagesHandedOut = 0;
    std::function<void(const TImagePageKey &, const QImage &)> m_onDecoded;
};
