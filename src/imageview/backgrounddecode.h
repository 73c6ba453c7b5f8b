// The whole of one JPEG file decoded on a worker thread while the view shows a first frame
// made from the part the user sees. The result comes turned and inverted as the view showed
// the picture when the decode started; the view makes up for changes since then.
#pragma once

#include "imageview/imageformats.h"
#include "imageview/pixelops.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TBackgroundDecode
{
public:
    struct Result {
        ImageLoadResult Load;
        TVylRotation Rotation = TVylRotation::rot0;
        bool Inverted = false;
    };

    // Starts at once. `finished` runs on the worker thread after a decode that was not
    // cancelled (successful or not); `hold` is released there too, before `finished`.
    TBackgroundDecode(const QString &file, TVylRotation rotation, bool inverted, std::shared_ptr<void> hold,
                      std::function<void()> finished);
    // Cancels and waits for the worker (a cancelled decode stops within a few rows).
    ~TBackgroundDecode();
    TBackgroundDecode(const TBackgroundDecode &) = delete;
    TBackgroundDecode &operator=(const TBackgroundDecode &) = delete;

    const QString &File() const { return m_file; }
    bool Finished() const;
    // Waits for the end of the decode and hands over its result (once).
    Result Take();

private:
    void Run();

    QString m_file;
    Result m_result;
    std::shared_ptr<void> m_hold;
    std::function<void()> m_finished;
    std::atomic<bool> m_cancel{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finishedFlag = false;
    std::thread m_worker;
};
