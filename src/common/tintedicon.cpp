/*
 * Gives symbolic icons an engine that repaints the source's shape in a palette colour picked by
 * icon mode, and caches the pixmaps it makes. Also computes the WCAG contrast ratio of two colours
 * from their relative luminance.
 */
#include "common/tintedicon.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace {
// Normal and Active share the window text colour; only Disabled and Selected get colours of their
// own.
QColor TintFor(QIcon::Mode mode)
{
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

class TintedIconEngine : public QIconEngine {
public:
    explicit TintedIconEngine(QIcon source) : m_source(std::move(source)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Painting at the device's pixel ratio, or at 1 without a device, keeps the picture sharp
        // on high-density screens.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = scaledPixmap(rect.size(), mode, state, ratio);
        painter->drawPixmap(rect, picture);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QColor colour = TintFor(mode);
        // The size in device pixels: 16x16 at scale 2 gives 32x32.
        const QSize pixels = (QSizeF(size) * scale).toSize();
        // The colour stands in for the mode in the key. Normal and Active therefore share entries,
        // and a palette change makes new keys instead of stale hits.
        const QString key = QStringLiteral("%1x%2/%3/%4")
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(int(state))
                                .arg(colour.rgba());
        if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
            return found.value();
        // The source's normal picture is the shape; its alpha is kept, its colour replaced.
        QImage image = m_source.pixmap(pixels, QIcon::Normal, state).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            // SourceIn multiplies the fill by the image's alpha, so each pixel becomes the tint at
            // the shape's coverage.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), colour);
        }
        QPixmap result = QPixmap::fromImage(image);
        // The pixmap is marked with its scale so that it draws at the logical size.
        result.setDevicePixelRatio(scale);
        // A palette change gives new keys; a handful of sizes and colours are ever asked for.
        if (m_cache.size() > 64)
            m_cache.clear();
        m_cache.insert(key, result);
        return result;
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.availableSizes(mode, state);
    }

    // A clone copies only the source and starts with an empty cache.
    QIconEngine *clone() const override { return new TintedIconEngine(m_source); }
    QString key() const override { return QStringLiteral("QuilloraTinted"); }
    bool isNull() override { return m_source.isNull(); }

private:
    QIcon m_source;
    QHash<QString, QPixmap> m_cache;
};

double Luminance(const QColor &c)
{
    // Converts an sRGB channel to linear light; the sum below then weights red, green and blue by
    // the eye's sensitivity to each.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}

QIcon TintedIcon(const QIcon &symbolic)
{
    if (symbolic.isNull())
        return QIcon();
    return QIcon(new TintedIconEngine(symbolic));
}

QIcon TintedIcon(const QString &fileName)
{
    return TintedIcon(QIcon(fileName));
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    double la = Luminance(a);
    double lb = Luminance(b);
    // The lighter colour goes on top, so the ratio is at least 1: white at 1.0 over black at 0.0
    // gives 1.05 / 0.05 = 21.
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}
