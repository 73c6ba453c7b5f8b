/*
 * Converts a day count to and from two stored text notations. Encode and Decode pack a double into
 * the ten bytes of the 80-bit extended format and back using integer arithmetic only.
 * DecodeDateTimeText reads the older clock-time notation, optionally preceded by a date.
 */
#include "settings/timespan.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>

namespace TimeSpan {

QString Encode(double days)
{
    std::uint8_t bytes[10] = {};
    // Zero, negative zero, infinity and NaN all leave the bytes at zero, so they are written as
    // twenty zeros and decode as 0.0.
    if (days != 0.0 && std::isfinite(days)) {
        const bool negative = std::signbit(days);
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(days), &exponent); // [0.5, 1)
        // The extended format keeps the integer bit explicitly: 1.xxx * 2^(e-1).
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        // For 1.5 days frexp gives 0.75 with exponent 1, so the mantissa is 0xC000000000000000 and
        // biased is 16383, giving the text 00000000000000C0FF3F.
        const int biased = exponent - 1 + 16383;
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
        // Bit 15 holds the sign and the lower 15 bits the biased exponent; like the mantissa, it
        // is stored low byte first.
        const auto signExp = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (biased & 0x7FFF));
        bytes[8] = static_cast<std::uint8_t>(signExp & 0xFF);
        bytes[9] = static_cast<std::uint8_t>(signExp >> 8);
    }
    QString text;
    for (std::uint8_t b : bytes)
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

std::optional<double> Decode(const QString &text)
{
    if (text.size() != 20)
        return std::nullopt;
    std::uint8_t bytes[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        bytes[i] = static_cast<std::uint8_t>(text.mid(2 * i, 2).toUInt(&ok, 16));
        if (!ok)
            return std::nullopt;
    }
    // Bytes 7 down to 0 are shifted in, so byte 0 ends as the lowest mantissa byte, matching
    // Encode.
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[i];
    const int signExp = bytes[8] | (bytes[9] << 8);
    const int exponent = signExp & 0x7FFF;
    // An all-ones exponent marks infinity or NaN in this format.
    if (exponent == 0x7FFF)
        return std::nullopt;
    if (mantissa == 0)
        return 0.0;
    // An exponent field of zero is scaled like one, as the format's denormals are. The top
    // mantissa bit is worth 2^63, hence the -63: 00000000000000C0FF3F gives 0xC000000000000000
    // times 2^-63, which is 1.5.
    const int unbiased = (exponent == 0 ? 1 : exponent) - 16383;
    const double value = std::ldexp(static_cast<double>(mantissa), unbiased - 63);
    return (signExp & 0x8000) ? -value : value;
}

std::optional<double> DecodeDateTimeText(const QString &text)
{
    // The time must make up the whole trimmed text. An optional first token before whitespace is
    // the date, and the marker may be a, p, am, a.m. and so on, in any case.
    static const QRegularExpression timeRe(
        QStringLiteral("^(?:(\\S+)\\s+)?(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch m = timeRe.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hours = m.captured(2).toInt();
    const int minutes = m.captured(3).toInt();
    const int seconds = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    if (!m.captured(5).isEmpty()) {
        const bool pm = m.captured(5).toLower() == QLatin1String("p");
        // With a marker the hour must be 1 to 12. 12 AM becomes 0 and 12 PM stays 12, so "01:02:03
        // PM" is 13:02:03, or 46923/86400 of a day.
        if (hours < 1 || hours > 12)
            return std::nullopt;
        hours = (hours % 12) + (pm ? 12 : 0);
    }
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    double days = (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    if (!m.captured(1).isEmpty()) {
        const QString dateText = m.captured(1);
        QDate date;
        // The formats are tried in order and the first valid one wins, so "3/4/2020" reads as 4
        // March.
        for (const char *format : {"yyyy-MM-dd", "d-M-yyyy", "d.M.yyyy", "M/d/yyyy", "d/M/yyyy"}) {
            date = QDate::fromString(dateText, QString::fromLatin1(format));
            if (date.isValid())
                break;
        }
        if (!date.isValid())
            return std::nullopt;
        // Days count from 30 December 1899, so "1900-01-01 12:00" gives 2.5.
        days += double(QDate(1899, 12, 30).daysTo(date));
    }
    return days;
}

}
