#include "spelling/markcolour.h"

#include <algorithm>
#include <cmath>

namespace SpellingMarks {
namespace {

double Channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &c)
{
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MarkColour(const QColor &background)
{
    // A thin line needs more contrast than a large area: 3:1, as for graphics.
    static const QColor candidates[] = {QColor(0xd0, 0x00, 0x00), QColor(0x80, 0x00, 0x00), QColor(0xff, 0x70, 0x70),
                                        QColor(0xff, 0xa0, 0x00), QColor(0xff, 0xff, 0x00), QColor(0x00, 0x00, 0xff)};
    const QColor opaque = background.isValid() ? background.toRgb() : QColor(Qt::white);
    for (const QColor &c : candidates) {
        if (Contrast(c, opaque) >= 3.0)
            return c;
    }
    // Mid grey and the like: black or white, whichever stands out more.
    return Contrast(Qt::black, opaque) >= Contrast(Qt::white, opaque) ? QColor(Qt::black) : QColor(Qt::white);
}

}
