// The scaled picture of the image view, resampled only where it is seen and kept for reuse.
//
// The cache holds one rectangle of the scaled image (scaled-image coordinates), keyed by the
// bitmap's generation, the scale and the filter. A request inside it is a copy; a request that
// leaves it resamples only the strips that are new and keeps the overlap, so scrolling at a
// fixed zoom costs the exposed strip, not the viewport.
#pragma once

#include "imageview/pixelops.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class TScaledPictureCache
{
public:
    struct Key {
        quint64 Generation = 0;
        float Scale = 0;
        TStretchFilter Filter = TStretchFilter::sfNearest;
        bool operator==(const Key &) const = default;
    };

    // Writes the part `target` of `source` scaled by key.Scale into `dest` at `destPos`, as raw
    // words (the picture is drawn opaque). `scaledSize` bounds the scaled image.
    // Returns true when the pixels came from the cache without resampling.
    bool Draw(QImage &dest, QPoint destPos, const QImage &source, const Key &key, const QRect &target,
              QSize scaledSize);

    // Resamples `wanted` (clipped to the scaled image) into the cache ahead of need, keeping
    // what is already there. Does nothing when the key is not the cached one.
    void Extend(const QImage &source, const Key &key, const QRect &wanted, QSize scaledSize);

    // Extra scaled pixels kept on every side when a request leaves the cached rectangle.
    int Margin() const { return m_margin; }
    void SetMargin(int margin) { m_margin = margin; }

    void Clear();
    const Key &CachedKey() const { return m_key; }
    QRect CachedRect() const { return m_rect; }
    // Scaled pixels resampled since the last Clear (for measurements).
    qint64 ResampledPixels() const { return m_resampled; }

private:
    void Rebuild(const QImage &source, const Key &key, const QRect &wanted);
    void ShiftInPlace(const QRect &wanted);

    Key m_key;
    QRect m_rect;
    QImage m_image;
    int m_margin = 256;
    qint64 m_resampled = 0;
};

// Copies `rect` of `source` (same coordinates) into `dest` at `destPos`, word for word.
void CopyPixels(QImage &dest, QPoint destPos, const QImage &source, const QRect &rect);
