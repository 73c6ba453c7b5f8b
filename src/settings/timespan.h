#pragma once
#include <QString>

#include <optional>

// A number of days stored as the ten bytes of an 80-bit extended-precision float,
// lowest-addressed byte first, as 20 upper-case hex digits. Encoded and decoded
// bit by bit, so the result does not depend on the compiler's long double.
namespace TimeSpan {
QString Encode(double days);
// nullopt for text that is not 20 hex digits or holds infinity or NaN.
std::optional<double> Decode(const QString &text);
// The older notation: a time of day ("1:02:03", "01:02:03 PM") or a date and time
// counted from 30 December 1899. nullopt when it cannot be read.
std::optional<double> DecodeDateTimeText(const QString &text);
}
