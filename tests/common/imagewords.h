/*
 * Px reads the raw 32-bit word at (x, y) straight from the scan line, so callers pass 32-bit
 * formats and in-range coordinates. SameWords first compares sizes, then every word in row order,
 * and writes the first mismatch into *where. COMPARE_WORDS wraps this in QVERIFY2 so that text
 * becomes the failure message.
 */
#pragma once
// Pixel words of 32-bit images in tests: reading one, and comparing two images word by
// word with the first difference named in the failure message.
#include <QImage>
#include <QString>
#include <QtTest>

namespace ImageWords {

inline quint32 Px(const QImage &image, int x, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
}

inline bool SameWords(const QImage &a, const QImage &b, QString *where)
{
    if (a.size() != b.size()) {
        *where = QStringLiteral("sizes differ: %1x%2 vs %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        return false;
    }
    // Rows go outermost, so the difference reported is the topmost one, and the leftmost within
    // that row. Both words print as eight hex digits, zero-padded.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Px(a, x, y) != Px(b, x, y)) {
                *where = QStringLiteral("(%1, %2): %3 vs %4")
                             .arg(x)
                             .arg(y)
                             .arg(Px(a, x, y), 8, 16, QLatin1Char('0'))
                             .arg(Px(b, x, y), 8, 16, QLatin1Char('0'));
                return false;
            }
    return true;
}

} // namespace ImageWords

// The do/while(0) makes the macro a single statement, so it works after an unbraced if.
#define COMPARE_WORDS(a, b)                                                                                  \
    do {                                                                                                     \
        QString where_;                                                                                      \
        QVERIFY2(ImageWords::SameWords(a, b, &where_), qPrintable(where_));                                  \
    } while (0)
