/*
 * Checks paragraphs for misspelled words on one thread, which the constructor starts and the
 * destructor stops and joins. Submit appends requests under the mutex to the urgent or the
 * background queue and wakes the thread. Run takes urgent requests before background ones, checks
 * each one outside the lock, and collects the results into batches for the delivery function.
 * Cancel and the destructor empty both queues, but a paragraph already being checked still
 * finishes.
 */
#include "spelling/spellingworker.h"

#include "spelling/speller.h"

#include <chrono>

namespace {
// A batch goes back after this many paragraphs or this long, whichever comes first,
// so that the marks of the visible part show at once and the window is not flooded.
constexpr int BatchParagraphs = 256;
constexpr auto BatchTime = std::chrono::milliseconds(20);
}

// The thread starts in the initializer list. m_thread is declared last, so the mutex, queues and
// m_stop already exist when Run begins.
TSpellingWorker::TSpellingWorker(TSpeller &speller, Delivery deliver)
    : m_speller(speller), m_deliver(std::move(deliver)), m_thread([this] { Run(); })
{
}

TSpellingWorker::~TSpellingWorker()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Emptying the queues under the lock means no new paragraph is started. Run returns the
        // next time it looks at the queues, so a batch that is not yet full is never delivered.
        m_stop = true;
        m_urgent.clear();
        m_background.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void TSpellingWorker::Submit(QList<TSpellingRequest> requests, bool urgent)
{
    if (requests.isEmpty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto &queue = urgent ? m_urgent : m_background;
        for (TSpellingRequest &r : requests)
            queue.push_back(std::move(r));
    }
    m_wake.notify_one();
}

void TSpellingWorker::Cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_urgent.clear();
    m_background.clear();
}

QList<TWordRange> TSpellingWorker::Check(TSpeller &speller, const QString &text, const QString &joiners,
                                         const QList<TWordRange> &skip)
{
    QList<TWordRange> misses;
    for (const TWordRange &w : SpellingWords::Find(text, joiners, skip)) {
        if (!speller.IsCorrect(text.mid(w.Start, w.Length)))
            misses.append(w);
    }
    return misses;
}

void TSpellingWorker::Run()
{
    for (;;) {
        QList<TSpellingResult> batch;
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            TSpellingRequest request;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The thread waits only while the batch is empty. With a partial batch, an empty
                // queue breaks out so the batch is delivered instead of held back.
                if (batch.isEmpty())
                    m_wake.wait(lock, [this] { return m_stop || !m_urgent.empty() || !m_background.empty(); });
                if (m_stop)
                    return;
                // The queue is chosen again for every request, so urgent work submitted in the
                // middle of a batch overtakes the background requests still waiting.
                auto &queue = !m_urgent.empty() ? m_urgent : m_background;
                if (queue.empty())
                    break;
                request = std::move(queue.front());
                queue.pop_front();
            }
            // The joiners of the dictionaries loaded now (a load may end while the worker waits).
            batch.append({request.Id, Check(m_speller, request.Text, m_speller.Joiners(), request.Skip)});
            // For example, 300 queued paragraphs give a batch of 256, then one of 44, unless 20 ms
            // pass first.
            if (batch.size() >= BatchParagraphs || std::chrono::steady_clock::now() - started > BatchTime)
                break;
        }
        if (!batch.isEmpty())
            m_deliver(std::move(batch));
    }
}
