/*
 * Decodes a whole JPEG file on a thread that starts in the constructor, then rotates and inverts
 * the image as asked, and publishes the result under the mutex for Take. The cancel flag is polled
 * by the decoder and between the steps; the destructor sets it and joins, so the worker never
 * outlives the object.
 */
#include "imageview/backgrounddecode.h"

#include "diagnostics/workerguard.h"
#include "imageview/jpegdecoder.h"

#include <QFile>

TBackgroundDecode::TBackgroundDecode(const QString &file, TVylRotation rotation, bool inverted,
                                     std::shared_ptr<void> hold, std::function<void()> finished)
    : m_file(file), m_hold(std::move(hold)), m_finished(std::move(finished))
{
    // These must be stored before the thread starts: Run reads them from m_result before anything
    // writes it.
    m_result.Rotation = rotation;
    m_result.Inverted = inverted;
    m_worker = std::thread([this] { Diagnostics::RunGuarded(QStringLiteral("Image decoder"), [this] { Run(); }); });
}

TBackgroundDecode::~TBackgroundDecode()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void TBackgroundDecode::Run()
{
    // The result is built in a local and published in one step under the lock, so Take never sees
    // it half made.
    Result result;
    result.Rotation = m_result.Rotation;
    result.Inverted = m_result.Inverted;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        result.Load.error = ImageLoadError::ReadError;
    else
        result.Load = ReadJpeg(&file, &m_cancel);
    if (result.Load.ok() && !m_cancel) {
        // The image is turned from its unrotated orientation to the one the view showed.
        if (result.Rotation != TVylRotation::rot0)
            result.Load.image = PixelOps::Rotate(result.Load.image, TVylRotation::rot0, result.Rotation);
        if (result.Inverted && !m_cancel) {
            QImage flipped;
            PixelOps::Invert(flipped, result.Load.image);
            result.Load.image = std::move(flipped);
        }
    }
    // A cancel that arrives after this point no longer keeps `finished` from running.
    const bool cancelled = m_cancel;
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_finishedFlag = true;
    }
    m_done.notify_all();
    // The neighbours' decodes may start now.
    m_hold.reset();
    if (!cancelled && m_finished)
        m_finished();
}

bool TBackgroundDecode::Finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finishedFlag;
}

TBackgroundDecode::Result TBackgroundDecode::Take()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_finishedFlag; });
    // The result is moved out, so a later call gets only what is left after the move.
    return std::move(m_result);
}
