/*
 * Queues page pictures for text-line detection and runs the detection on one worker thread, which
 * the first queued request starts. m_mutex guards the queue, the running key, the results and the
 * callback. Request and Put fill these from any thread, while Run takes jobs from the front of
 * m_waiting, detects without the lock and stores the result. The ready callback is always called
 * with the lock released. m_wake wakes the worker for new work, a change of pause or a stop, and
 * m_done tells WaitUntilIdle that a job has finished.
 */
#include "imageview/textlinefinder.h"

#include "diagnostics/workerguard.h"
#include <algorithm>
#include <chrono>

TTextLineFinder::TTextLineFinder() = default;

TTextLineFinder::~TTextLineFinder()
{
    {
        std::lock_guard lock(m_mutex);
        // With m_stop set and the queue cleared, the worker returns at its next wake instead of
        // starting another job; a detection already running finishes before join returns.
        m_stop = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void TTextLineFinder::Request(const TTextLineKey &key, const QImage &image, bool urgent)
{
    if (image.isNull())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // A page counts as known once it has a stored result or is being detected, so a repeated
        // request adds nothing.
        const bool known = std::any_of(m_results.begin(), m_results.end(), [&](const Result &r) { return r.Key == key; });
        if (known || m_running == key)
            return;
        auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Job &j) { return j.Key == key; });
        if (waiting != m_waiting.end()) {
            // An urgent request for a page already waiting moves that job to the front instead of
            // queueing it twice.
            if (urgent && waiting != m_waiting.begin()) {
                Job job = std::move(*waiting);
                m_waiting.erase(waiting);
                m_waiting.push_front(std::move(job));
            }
            return;
        }
        if (urgent)
            m_waiting.push_front(Job{key, image});
        else
            m_waiting.push_back(Job{key, image});
        // The entry at the back is dropped. With MaxWaiting 3, a non-urgent fourth request is
        // therefore dropped itself, while an urgent one pushes out the back entry.
        while (static_cast<int>(m_waiting.size()) > MaxWaiting)
            m_waiting.pop_back();
        // An error on the worker goes to the error report; the worker ends, the program goes on.
        if (!m_worker.joinable())
            m_worker = std::thread([this] { Diagnostics::RunGuarded(QStringLiteral("Text line finder"), [this] { Run(); }); });
    }
    m_wake.notify_one();
}

std::optional<QList<TTextLine>> TTextLineFinder::Lines(const TTextLineKey &key) const
{
    std::lock_guard lock(m_mutex);
    for (const Result &r : m_results)
        if (r.Key == key)
            return r.Lines;
    return std::nullopt;
}

bool TTextLineFinder::Pending(const TTextLineKey &key) const
{
    std::lock_guard lock(m_mutex);
    return m_running == key ||
           std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Job &j) { return j.Key == key; });
}

void TTextLineFinder::SetOnReady(std::function<void(const TTextLineKey &)> f)
{
    std::lock_guard lock(m_mutex);
    m_onReady = std::move(f);
}

void TTextLineFinder::Put(const TTextLineKey &key, QList<TTextLine> lines)
{
    std::unique_lock lock(m_mutex);
    std::erase_if(m_results, [&](const Result &r) { return r.Key == key; });
    std::erase_if(m_waiting, [&](const Job &j) { return j.Key == key; });
    // Erasing before pushing moves a replaced result to the newest end, so the Capacity limit
    // evicts it last. Removing the waiting job spares a detection; a detection already running is
    // caught in Run.
    m_results.push_back(Result{key, OrderTextLines(std::move(lines))});
    if (static_cast<int>(m_results.size()) > Capacity)
        m_results.erase(m_results.begin());
    // Lines put in are ready as found ones are.
    const auto onReady = m_onReady;
    // The callback is copied under the lock, so SetOnReady on another thread cannot change it
    // mid-call. It is called unlocked, so it may call Lines or Request without blocking on the
    // non-recursive mutex.
    lock.unlock();
    if (onReady)
        onReady(key);
}

void TTextLineFinder::Clear()
{
    std::lock_guard lock(m_mutex);
    m_waiting.clear();
    m_results.clear();
}

void TTextLineFinder::SetPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    m_wake.notify_all();
}

bool TTextLineFinder::WaitUntilIdle(int msecs) const
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(msecs),
                           [this] { return m_waiting.empty() && !m_running; });
}

int TTextLineFinder::DetectionsRun() const
{
    std::lock_guard lock(m_mutex);
    return m_detections;
}

void TTextLineFinder::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Sleeps while paused or while the queue is empty; m_stop ends the wait even while paused.
        m_wake.wait(lock, [this] { return m_stop || (!m_paused && !m_waiting.empty()); });
        if (m_stop)
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = job.Key;
        ++m_detections;
        // Detection runs unlocked so that requests and lookups are not held up, and m_running
        // keeps the key visible to Pending and Request in the meantime.
        lock.unlock();
        QList<TTextLine> lines = DetectTextLines(job.Image);
        // Releases the picture before the lock is taken again and the callback runs.
        job.Image = QImage();
        lock.lock();
        m_running.reset();
        // Lines put in meanwhile win.
        if (std::none_of(m_results.begin(), m_results.end(), [&](const Result &r) { return r.Key == job.Key; }))
            m_results.push_back(Result{job.Key, std::move(lines)});
        if (static_cast<int>(m_results.size()) > Capacity)
            m_results.erase(m_results.begin());
        const auto onReady = m_onReady;
        const TTextLineKey key = job.Key;
        lock.unlock();
        if (onReady)
            onReady(key);
        lock.lock();
        // Notified only after the callback returns, so WaitUntilIdle sees both the stored result
        // and the finished callback.
        m_done.notify_all();
    }
}
