#include "imageview/imageprefetch.h"

#include "diagnostics/workerguard.h"
#include "imageview/imageformats.h"
#include "common/fileutil.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

TFileStamp TFileStamp::Of(const QString &path)
{
    TFileStamp stamp;
#ifdef Q_OS_UNIX
    // Nanosecond times, the change time (touched by every write, also one that puts the
    // old modification time back) and the file's identity (a file renamed over it).
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.Exists = true;
    stamp.Size = qint64(info.st_size);
    stamp.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    stamp.Inode = quint64(info.st_ino);
    stamp.Device = quint64(info.st_dev);
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    stamp.Exists = true;
    stamp.Size = info.size();
    stamp.ModifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.ChangedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

namespace {
// Measured with bench_imagestep: the drawn frame after "&Next image" takes a few
// milliseconds; a decode started at once on a two-core machine makes it slower.
constexpr std::chrono::milliseconds StartDelay(15);
// How often a held worker looks whether the hold has ended.
constexpr std::chrono::milliseconds HoldPoll(10);
}

TImagePrefetcher::TImagePrefetcher() = default;

TImagePrefetcher::~TImagePrefetcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_wanted.clear();
    }
    m_wake.notify_all();
    // A decode that runs now cannot be stopped; the thread ends right after it.
    if (m_worker.joinable())
        m_worker.join();
}

void TImagePrefetcher::EnsureWorker()
{
    // An error on the worker goes to the error report; the worker ends, the program goes on.
    if (!m_worker.joinable())
        m_worker = std::thread([this] { Diagnostics::RunGuarded(QStringLiteral("Image prefetcher"), [this] { Run(); }); });
}

int TImagePrefetcher::ReadyIndex(const TImagePageKey &key) const
{
    for (size_t i = 0; i < m_ready.size(); ++i)
        if (m_ready[i].Key == key)
            return int(i);
    return -1;
}

int TImagePrefetcher::NextToDecode() const
{
    for (int i = 0; i < m_wanted.size(); ++i) {
        const TImagePageKey &key = m_wanted[i];
        if (ReadyIndex(key) < 0 && !m_failed.contains(key) && !(m_inFlight && *m_inFlight == key))
            return i;
    }
    return -1;
}

bool TImagePrefetcher::Idle() const
{
    return !m_inFlight && NextToDecode() < 0;
}

void TImagePrefetcher::Request(const QList<TImagePageKey> &pages)
{
    // Pixels no longer wanted are freed after the lock is released (about a millisecond
    // for a 6000x4000 page), here rather than later, so that the bound always holds.
    std::vector<QImage> dropped;
    {
        std::lock_guard lock(m_mutex);
        QList<TImagePageKey> wanted;
        if (m_enabled) {
            for (const TImagePageKey &key : pages) {
                if (wanted.size() >= Capacity)
                    break;
                // Pdf pages are made into image files first; there is nothing to decode here.
                if (key.File.isEmpty() || FileExtension(key.File) == QLatin1String("pdf") || wanted.contains(key))
                    continue;
                wanted.append(key);
            }
        }
        m_wanted = wanted;
        // The page the view took last is already decoded: going back to it costs nothing.
        if (m_handedOut) {
            if (m_wanted.contains(m_handedOut->Key) && ReadyIndex(m_handedOut->Key) < 0)
                m_ready.push_back(std::move(*m_handedOut));
            else
                dropped.push_back(std::move(m_handedOut->Page.Image));
            m_handedOut.reset();
        }
        for (auto it = m_ready.begin(); it != m_ready.end();) {
            if (m_wanted.contains(it->Key)) {
                ++it;
            } else {
                dropped.push_back(std::move(it->Page.Image));
                it = m_ready.erase(it);
            }
        }
        QList<TImagePageKey> failed;
        for (const TImagePageKey &key : std::as_const(m_failed))
            if (m_wanted.contains(key))
                failed.append(key);
        m_failed = failed;
        if (!m_wanted.isEmpty())
            EnsureWorker();
    }
    m_wake.notify_all();
}

std::optional<TPrefetchedPage> TImagePrefetcher::Take(const QString &file, int page)
{
    const TImagePageKey key{file, page};
    std::unique_lock lock(m_mutex);
    if (!m_enabled)
        return std::nullopt;
    // Being decoded right now: waiting for it is never slower than decoding it again.
    m_done.wait(lock, [&] { return !(m_inFlight && *m_inFlight == key); });
    const int index = ReadyIndex(key);
    if (index < 0) {
        // The caller decodes it now; the worker must not start on it meanwhile.
        m_wanted.removeAll(key);
        return std::nullopt;
    }
    Entry entry = std::move(m_ready[size_t(index)]);
    m_ready.erase(m_ready.begin() + index);
    m_wanted.removeAll(key);
    lock.unlock();

    // The file may have been rewritten, replaced or removed since it was read.
    if (!(TFileStamp::Of(file) == entry.Stamp))
        return std::nullopt;
    lock.lock();
    // The page handed out before is freed on return, outside the lock.
    std::optional<Entry> previous = std::move(m_handedOut);
    m_handedOut = entry;
    ++m_pagesHandedOut;
    lock.unlock();
    return std::move(entry.Page);
}

void TImagePrefetcher::Clear()
{
    // Declared before the lock: the pixels are freed after it is released.
    std::vector<Entry> dropped;
    std::optional<Entry> handedOut;
    std::lock_guard lock(m_mutex);
    m_wanted.clear();
    m_failed.clear();
    dropped.swap(m_ready);
    handedOut.swap(m_handedOut);
}

std::shared_ptr<void> TImagePrefetcher::Hold()
{
    std::shared_ptr<std::atomic<int>> holds = m_holds;
    holds->fetch_add(1);
    return std::shared_ptr<void>(nullptr, [holds](void *) { holds->fetch_sub(1); });
}

void TImagePrefetcher::SetEnabled(bool enabled)
{
    {
        std::lock_guard lock(m_mutex);
        m_enabled = enabled;
    }
    if (!enabled)
        Clear();
}

bool TImagePrefetcher::Enabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

bool TImagePrefetcher::IsReady(const QString &file, int page) const
{
    std::lock_guard lock(m_mutex);
    return ReadyIndex(TImagePageKey{file, page}) >= 0;
}

int TImagePrefetcher::ReadyCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_ready.size());
}

int TImagePrefetcher::DecodesStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_decodesStarted;
}

int TImagePrefetcher::PagesHandedOut() const
{
    std::lock_guard lock(m_mutex);
    return m_pagesHandedOut;
}

bool TImagePrefetcher::WaitUntilIdle(int msecs) const
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return Idle(); });
}

void TImagePrefetcher::SetOnDecoded(std::function<void(const TImagePageKey &, const QImage &)> f)
{
    std::lock_guard lock(m_mutex);
    m_onDecoded = std::move(f);
}

void TImagePrefetcher::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || NextToDecode() >= 0; });
        if (m_stop)
            break;
        if (Held()) {
            m_wake.wait_for(lock, HoldPoll, [this] { return m_stop; });
            continue;
        }
        // A short pause before each decode: the step that made the request draws its frame
        // without the decode competing for the processor, and a request replaced at once
        // (keys held down) starts no decode at all.
        if (m_wake.wait_for(lock, StartDelay, [this] { return m_stop; }))
            break;
        const int next = NextToDecode();
        if (next < 0 || Held())
            continue;
        const TImagePageKey key = m_wanted[next];
        m_inFlight = key;
        ++m_decodesStarted;
        const auto onDecoded = m_onDecoded;
        lock.unlock();

        // The stamp is taken before reading and compared after it: a file that changed
        // during the decode gives no cached result.
        Entry entry{key, TFileStamp::Of(key.File), {}};
        bool ok = false;
        if (entry.Stamp.Exists) {
            entry.Page.Handler = DetectImageFormat(key.File);
            ImageLoadResult result = LoadImagePage(key.File, entry.Page.Handler, key.Page - 1);
            ok = result.ok() && !result.image.isNull() && TFileStamp::Of(key.File) == entry.Stamp;
            if (ok) {
                entry.Page.Image = std::move(result.image);
                entry.Page.PageCount = entry.Page.Handler ? result.pageCount : 1;
            }
        }
        if (ok && onDecoded)
            onDecoded(key, entry.Page.Image);

        lock.lock();
        m_inFlight.reset();
        const bool wanted = m_wanted.contains(key);
        if (ok && wanted && ReadyIndex(key) < 0) {
            m_ready.push_back(std::move(entry));
        } else {
            if (!ok && wanted)
                m_failed.append(key);
            // Freed outside the lock, on this thread.
            QImage unwanted = std::move(entry.Page.Image);
            lock.unlock();
            unwanted = QImage();
            lock.lock();
        }
        m_done.notify_all();
    }
}
