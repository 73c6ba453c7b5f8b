// Recognises the text lines of pages on a worker thread, ahead of the eye: from the line
// the band is on to the end of the page, then the lines before it. Results are kept per
// page and line (the page keyed as the text lines are), so a line is read once however
// often the band comes back to it, and the next line's text is ready before Enter.
#pragma once

#include "imageview/textlinefinder.h"
#include "recognition/textrecogniser.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TLineRecogniser
{
public:
    // Pages whose lines are kept.
    static constexpr int PageCapacity = 4;

    TLineRecogniser();
    ~TLineRecogniser();
    TLineRecogniser(const TLineRecogniser &) = delete;
    TLineRecogniser &operator=(const TLineRecogniser &) = delete;

    // The languages to read ("deu+frk") and the data folder. A change forgets every
    // result. Returns the message for the user when data is missing (nothing is then
    // recognised), else an empty text.
    QString SetLanguages(const QString &languages, const QString &folder);
    QString Languages() const;
    QString LanguageError() const;

    // Asks for the lines of a page (any thread), in order from the line at first to the
    // end, then those before it. An urgent request (the page shown) goes before the
    // others and restarts its page's order from first; lines already known are skipped.
    void Request(const TTextLineKey &key, const QImage &image, const QList<TTextLine> &lines, int first, bool urgent);
    // A line's text when it is known.
    std::optional<TRecognisedLine> Line(const TTextLineKey &key, const QRect &box) const;
    // Runs on the worker thread after each line is read.
    void SetOnReady(std::function<void(const TTextLineKey &, const QRect &)> f);
    // Forgets every result and waiting request.
    void Clear();

    // For tests and measurements.
    bool WaitUntilIdle(int msecs) const;
    int LinesRecognised() const;

private:
    struct Job {
        TTextLineKey Key;
        QImage Image;
        QList<TTextLine> Lines;  // in the order to read them
    };
    struct PageResult {
        TTextLineKey Key;
        std::vector<std::pair<QRect, TRecognisedLine>> Lines;
    };
    void Run();
    const TRecognisedLine *Find(const TTextLineKey &key, const QRect &box) const;  // under the lock
    void Store(const TTextLineKey &key, const QRect &box, TRecognisedLine line);   // under the lock

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_done;
    std::thread m_worker;
    bool m_stop = false;
    bool m_busy = false;
    std::deque<Job> m_waiting;
    std::vector<PageResult> m_results;  // oldest first
    std::function<void(const TTextLineKey &, const QRect &)> m_onReady;
    QString m_languages;
    QString m_folder;
    QString m_error;
    int m_generation = 0;
    int m_recognised = 0;
};
