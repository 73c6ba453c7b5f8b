// Finds the text lines of pages on a worker thread and keeps the latest results, so that
// the shown page's lines are ready soon after it loads and a prefetched neighbour's are
// ready when it is shown. Requests and results are keyed by the page and by how it is
// turned and inverted, since the lines are in the coordinates of the picture analysed.
#pragma once

#include "imageview/textlines.h"

#include <QImage>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct TTextLineKey {
    QString File;            // empty for a picture without a file (a scan)
    int Page = 1;
    int Rotation = 0;        // quarter turns clockwise
    bool Inverted = false;
    qint64 Stamp = 0;        // the file's modification time, or the view's bitmap generation
    bool operator==(const TTextLineKey &) const = default;
};

class TTextLineFinder
{
public:
    // Pages whose lines are kept, and pages waiting at most.
    static constexpr int Capacity = 6;
    static constexpr int MaxWaiting = 3;

    TTextLineFinder();
    ~TTextLineFinder();
    TTextLineFinder(const TTextLineFinder &) = delete;
    TTextLineFinder &operator=(const TTextLineFinder &) = delete;

    // Asks for the lines of a picture (any thread). Known and waiting pages are not asked
    // twice; an urgent request goes before the others (the page shown now), and the
    // oldest waiting request gives way when too many wait.
    void Request(const TTextLineKey &key, const QImage &image, bool urgent);
    // The lines when they are known.
    std::optional<QList<TTextLine>> Lines(const TTextLineKey &key) const;
    bool Pending(const TTextLineKey &key) const;
    // Runs on the worker thread after each page's lines are known.
    void SetOnReady(std::function<void(const TTextLineKey &)> f);
    // Lines known from elsewhere (an earlier analysis, a test) for a page.
    void Put(const TTextLineKey &key, QList<TTextLine> lines);
    // Forgets every result and waiting request.
    void Clear();

    // For tests and measurements. While paused, requests wait and none is started.
    void SetPaused(bool paused);
    bool WaitUntilIdle(int msecs) const;
    int DetectionsRun() const;

private:
    struct Job {
        TTextLineKey Key;
        QImage Image;
    };
    struct Result {
        TTextLineKey Key;
        QList<TTextLine> Lines;
    };
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_done;
    std::thread m_worker;
    bool m_stop = false;
    bool m_paused = false;
    std::deque<Job> m_waiting;
    std::optional<TTextLineKey> m_running;
    std::vector<Result> m_results;  // oldest first
    std::function<void(const TTextLineKey &)> m_onReady;
    int m_detections = 0;
};
