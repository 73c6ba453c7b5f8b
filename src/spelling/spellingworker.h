#pragma once
// The checking of paragraphs off the window's thread. The window hands over the
// text of each paragraph to check (with the ranges to leave out) under a number of
// its own; one worker thread checks them, urgent ones (the paragraph just edited,
// the visible part) before the rest, and hands back the misspelled words of each
// in batches through the delivery function, which runs on the worker thread.
#include "spelling/spellingwords.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TSpeller;

struct TSpellingRequest {
    quint64 Id = 0;
    QString Text;
    QList<TWordRange> Skip;
};

struct TSpellingResult {
    quint64 Id = 0;
    QList<TWordRange> Misses;
};

class TSpellingWorker {
public:
    using Delivery = std::function<void(QList<TSpellingResult>)>;

    TSpellingWorker(TSpeller &speller, Delivery deliver);
    ~TSpellingWorker();
    TSpellingWorker(const TSpellingWorker &) = delete;
    TSpellingWorker &operator=(const TSpellingWorker &) = delete;

    void Submit(QList<TSpellingRequest> requests, bool urgent);
    // Drops every request not yet begun.
    void Cancel();

    // The misspelled words of one paragraph (what the worker does for each request).
    static QList<TWordRange> Check(TSpeller &speller, const QString &text, const QString &joiners,
                                   const QList<TWordRange> &skip = {});

private:
    void Run();

    TSpeller &m_speller;
    Delivery m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TSpellingRequest> m_urgent;
    std::deque<TSpellingRequest> m_background;
    bool m_stop = false;
    std::thread m_thread;
};
