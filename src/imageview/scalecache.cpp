#include "imageview/scalecache.h"

#include "imageview/resampler.h"

#include <QRegion>

#include <cstring>

void CopyPixels(QImage &dest, QPoint destPos, const QImage &source, const QRect &rect)
{
    // Clip against both images so that a stray rectangle never writes out of bounds.
    QRect src = rect.intersected(source.rect());
    QRect dst = src.translated(destPos - rect.topLeft()).intersected(dest.rect());
    if (dst.isEmpty())
        return;
    src = dst.translated(rect.topLeft() - destPos);
    const size_t rowBytes = static_cast<size_t>(dst.width()) * 4;
    for (int y = 0; y < dst.height(); ++y)
        std::memcpy(dest.scanLine(dst.top() + y) + static_cast<size_t>(dst.left()) * 4,
                    source.constScanLine(src.top() + y) + static_cast<size_t>(src.left()) * 4, rowBytes);
}

void TScaledPictureCache::Clear()
{
    m_key = Key();
    m_rect = QRect();
    m_image = QImage();
    m_resampled = 0;
}

void TScaledPictureCache::ShiftInPlace(const QRect &wanted)
{
    // The kept pixels move by (dx, dy) inside the same buffer; rows are walked away from
    // the direction of the move so that no row is overwritten before it is read.
    const QRect overlap = m_rect.intersected(wanted);
    const QPoint from = overlap.topLeft() - m_rect.topLeft();
    const QPoint to = overlap.topLeft() - wanted.topLeft();
    const size_t rowBytes = static_cast<size_t>(overlap.width()) * 4;
    const int rows = overlap.height();
    const bool downwards = to.y() > from.y();
    for (int i = 0; i < rows; ++i) {
        const int r = downwards ? rows - 1 - i : i;
        std::memmove(m_image.scanLine(to.y() + r) + static_cast<size_t>(to.x()) * 4,
                     m_image.constScanLine(from.y() + r) + static_cast<size_t>(from.x()) * 4, rowBytes);
    }
}

void TScaledPictureCache::Rebuild(const QImage &source, const Key &key, const QRect &wanted)
{
    const bool reuse = key == m_key && !m_image.isNull() && m_rect.intersects(wanted);
    if (reuse && m_image.size() == wanted.size()) {
        // Scrolling at a fixed zoom: same-sized window, so keep the memory and shift.
        ShiftInPlace(wanted);
        QRegion missing(wanted);
        missing -= m_rect.intersected(wanted);
        m_rect = wanted;
        for (const QRect &part : missing) {
            const QImage scaled = Resampler::ScaleRegion(source, key.Scale, key.Filter, part);
            m_resampled += static_cast<qint64>(part.width()) * part.height();
            CopyPixels(m_image, part.topLeft() - wanted.topLeft(), scaled, scaled.rect());
        }
        return;
    }
    QImage image(wanted.size(), QImage::Format_ARGB32);
    if (image.isNull())
        return;
    QRegion missing(wanted);
    if (reuse) {
        const QRect overlap = m_rect.intersected(wanted);
        // Both images hold scaled-image pixels; shift from cache coordinates to the new ones.
        CopyPixels(image, overlap.topLeft() - wanted.topLeft(), m_image, overlap.translated(-m_rect.topLeft()));
        missing -= overlap;
    }
    for (const QRect &part : missing) {
        const QImage scaled = Resampler::ScaleRegion(source, key.Scale, key.Filter, part);
        m_resampled += static_cast<qint64>(part.width()) * part.height();
        CopyPixels(image, part.topLeft() - wanted.topLeft(), scaled, scaled.rect());
    }
    m_image = std::move(image);
    m_rect = wanted;
    m_key = key;
}

bool TScaledPictureCache::Draw(QImage &dest, QPoint destPos, const QImage &source, const Key &key,
                               const QRect &target, QSize scaledSize)
{
    const QRect bounds(QPoint(0, 0), scaledSize);
    const QRect clipped = target.intersected(bounds);
    if (clipped.isEmpty() || source.isNull())
        return true;
    const QPoint pos = destPos + (clipped.topLeft() - target.topLeft());

    // At scale 1 every filter is an exact copy: read the bitmap itself, keep no cache.
    if (key.Scale == 1.0f && scaledSize == source.size()) {
        CopyPixels(dest, pos, source, clipped);
        return true;
    }

    bool hit = key == m_key && !m_image.isNull() && m_rect.contains(clipped);
    if (!hit) {
        QRect wanted = clipped;
        // A scroll at a fixed zoom: keep a margin, so the next few steps are copies. A new
        // zoom, filter or picture resamples only what is seen; the margin follows via Extend.
        if (key == m_key && !m_image.isNull() && m_rect.intersects(clipped))
            wanted = clipped.adjusted(-m_margin, -m_margin, m_margin, m_margin).intersected(bounds);
        Rebuild(source, key, wanted);
        if (!(key == m_key) || !m_rect.contains(clipped))
            return false;
    }
    CopyPixels(dest, pos, m_image, clipped.translated(-m_rect.topLeft()));
    return hit;
}

void TScaledPictureCache::Extend(const QImage &source, const Key &key, const QRect &wanted, QSize scaledSize)
{
    if (!(key == m_key) || m_image.isNull() || source.isNull())
        return;
    const QRect bounds(QPoint(0, 0), scaledSize);
    if (!wanted.intersects(m_rect))
        return;
    const QRect target = wanted.intersected(bounds).united(m_rect);
    if (m_rect.contains(target))
        return;
    Rebuild(source, key, target);
}
