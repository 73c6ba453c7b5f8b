/*
 * Runs one worker thread that reads text lines with a single TTextRecogniser and keeps the results
 * for a few pages. Request queues one Job per page under m_mutex and wakes the worker. Run takes
 * one line at a time from the front job, reads it with the lock released, then stores it and calls
 * the ready callback. m_generation is raised by language changes and by Clear, so a line read
 * across such a change is dropped instead of stored. WaitUntilIdle watches m_waiting and m_busy
 * through m_done.
 */
#include "recognition/linerecogniser.h"

#include "diagnostics/workerguard.h"
#include "recognition/tessdata.h"

#include <algorithm>
#include <chrono>

TLineRecogniser::TLineRecogniser() = default;

TLineRecogniser::~TLineRecogniser()
{
    {
        // The stop flag and the emptied queue are set under the lock before the wake, so the
        // worker's wait predicate sees m_stop and Run returns; join then waits for a line still
        // being read.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

QString TLineRecogniser::SetLanguages(const QString &languages, const QString &folder)
{
    // The data check looks at files, so it runs before the lock is taken.
    const QString error = TessData::MissingDataMessage(TessData::MissingLanguages(languages, folder), folder);
    std::lock_guard lock(m_mutex);
    // Only a real change of languages or folder raises the generation and drops results and queue;
    // the error is replaced each time, and a non-empty error makes Request ignore new work.
    if (languages != m_languages || folder != m_folder) {
        m_languages = languages;
        m_folder = folder;
        ++m_generation;
        m_results.clear();
        m_waiting.clear();
    }
    m_error = error;
    return error;
}

QString TLineRecogniser::Languages() const
{
    std::lock_guard lock(m_mutex);
    return m_languages;
}

QString TLineRecogniser::LanguageError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

const TRecognisedLine *TLineRecogniser::Find(const TTextLineKey &key, const QRect &box) const
{
    // A linear search over at most PageCapacity pages and their lines; the box must equal the
    // stored one exactly.
    for (const PageResult &page : m_results) {
        if (!(page.Key == key))
            continue;
        for (const auto &[b, line] : page.Lines)
            if (b == box)
                return &line;
    }
    return nullptr;
}

void TLineRecogniser::Store(const TTextLineKey &key, const QRect &box, TRecognisedLine line)
{
    // Pages are kept in the order their first line was stored, not of last use: with PageCapacity
    // 4, the first line of a fifth page evicts the page stored first, even if lines were added to
    // it just now.
    auto page = std::find_if(m_results.begin(), m_results.end(), [&](const PageResult &p) { return p.Key == key; });
    if (page == m_results.end()) {
        m_results.push_back(PageResult{key, {}});
        if (static_cast<int>(m_results.size()) > PageCapacity)
            m_results.erase(m_results.begin());
        page = m_results.end() - 1;
    }
    page->Lines.emplace_back(box, std::move(line));
}

void TLineRecogniser::Request(const TTextLineKey &key, const QImage &image, const QList<TTextLine> &lines, int first,
                              bool urgent)
{
    if (image.isNull() || lines.isEmpty())
        return;
    // Rotates the lines to start at first: with five lines and first 3 the order is 3, 4, 0, 1, 2;
    // a first outside the list is clamped, so -2 starts at 0.
    first = std::clamp(first, 0, int(lines.size()) - 1);
    Job job{key, image, {}};
    {
        std::lock_guard lock(m_mutex);
        if (m_stop || !m_error.isEmpty() || m_languages.isEmpty())
            return;
        for (int i = 0; i < lines.size(); ++i) {
            const TTextLine &line = lines[(first + i) % lines.size()];
            if (!Find(key, line.Box))
                job.Lines.append(line);
        }
        if (job.Lines.isEmpty())
            return;
        // A non-urgent request for a page that is already waiting leaves the waiting job as it is;
        // an urgent one replaces it and goes to the front. The worker thread is started by the
        // first job that is queued.
        auto same = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Job &j) { return j.Key == key; });
        if (same != m_waiting.end()) {
            if (!urgent)
                return;
            m_waiting.erase(same);
        }
        if (urgent)
            m_waiting.push_front(std::move(job));
        else
            m_waiting.push_back(std::move(job));
        // An error on the worker goes to the error report; the worker ends, the program goes on.
        if (!m_worker.joinable())
            m_worker = std::thread([this] { Diagnostics::RunGuarded(QStringLiteral("Line recogniser"), [this] { Run(); }); });
    }
    m_wake.notify_one();
}

std::optional<TRecognisedLine> TLineRecogniser::Line(const TTextLineKey &key, const QRect &box) const
{
    std::lock_guard lock(m_mutex);
    if (const TRecognisedLine *line = Find(key, box))
        return *line;
    return std::nullopt;
}

void TLineRecogniser::SetOnReady(std::function<void(const TTextLineKey &, const QRect &)> f)
{
    std::lock_guard lock(m_mutex);
    m_onReady = std::move(f);
}

void TLineRecogniser::Clear()
{
    std::lock_guard lock(m_mutex);
    m_waiting.clear();
    m_results.clear();
    ++m_generation;
}

bool TLineRecogniser::WaitUntilIdle(int msecs) const
{
    std::unique_lock lock(m_mutex);
    // False when msecs pass first; true once the queue is empty and no line is being read.
    return m_done.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return m_waiting.empty() && !m_busy; });
}

int TLineRecogniser::LinesRecognised() const
{
    std::lock_guard lock(m_mutex);
    return m_recognised;
}

void TLineRecogniser::Run()
{
    // The recogniser lives only on this thread; loadedGeneration starts at -1 so the first line
    // loads the languages.
    TTextRecogniser recogniser;
    int loadedGeneration = -1;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        if (m_stop)
            return;
        // The job stays at the front while its lines are taken one by one, so an urgent job pushed
        // to the front between two lines is served next.
        Job &job = m_waiting.front();
        if (job.Lines.isEmpty()) {
            m_waiting.pop_front();
            if (m_waiting.empty())
                m_done.notify_all();
            continue;
        }
        const TTextLineKey key = job.Key;
        const QImage image = job.Image;
        const TTextLine textLine = job.Lines.takeFirst();
        const QRect box = textLine.Box;
        // A line stored since it was queued is skipped without reading.
        if (Find(key, box))
            continue;
        // What the read needs is copied before the unlock, because SetLanguages or Clear may
        // change these members meanwhile.
        const int generation = m_generation;
        const QString languages = m_languages, folder = m_folder;
        m_busy = true;
        lock.unlock();

        TRecognisedLine line;
        bool ok = true;
        // The languages are loaded again whenever the generation changed, which Clear also causes.
        if (loadedGeneration != generation) {
            QString error;
            ok = recogniser.Init(languages, folder, &error);
            loadedGeneration = generation;
        }
        if (ok && recogniser.Ready()) {
            recogniser.SetPage(image, key.Inverted);
            line = recogniser.RecogniseLine(textLine);
        }

        lock.lock();
        m_busy = false;
        if (!recogniser.Ready() && generation == m_generation) {
            // The languages cannot be loaded: nothing more is read until they change.
            m_waiting.clear();
            m_done.notify_all();
            continue;
        }
        // A result read before a language change or a Clear is dropped, and the line stays
        // unknown.
        if (generation != m_generation)
            continue;
        // An empty result is stored too, so a line that gives no text is not read again.
        Store(key, box, std::move(line));
        ++m_recognised;
        // The callback is copied and called with the lock released, so it can call Line or Request
        // without blocking on m_mutex.
        const auto onReady = m_onReady;
        lock.unlock();
        if (onReady)
            onReady(key, box);
        lock.lock();
        if (m_waiting.empty())
            m_done.notify_all();
    }
}
