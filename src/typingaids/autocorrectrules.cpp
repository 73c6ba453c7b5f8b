/*
 * These are pure functions over characters and words; the editor's state comes in only through
 * TOptions.
 */
#include "typingaids/autocorrectrules.h"

#include <algorithm>

namespace AutoCorrectRules {

bool IsTrigger(char16_t k)
{
    // Tab (9), CR (13), then space to '/', ':' to '@', '[' to '`', and '{' to '~'.
    return k == 9 || k == 13 || (k >= 32 && k <= 47) || (k >= 58 && k <= 64) || (k >= 91 && k <= 96) ||
           (k >= 123 && k <= 126);
}

bool IsAlphanumeric(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

QString ExaminedWord(QStringView t)
{
    if (t.isEmpty())
        return QString();
    if (std::all_of(t.begin(), t.end(), IsAlphanumeric))
        return t.toString();
    // For example, "cat," gives ",", while "the cat" gives "cat".
    if (!IsAlphanumeric(t.back()))
        return QString(t.back());
    qsizetype start = t.size();
    while (start > 0 && IsAlphanumeric(t.at(start - 1)))
        --start;
    return t.mid(start).toString();
}

std::optional<QString> CorrectCapitals(const QString &w, const TOptions &options)
{
    // Words of one or two characters, words ending in punctuation, and words whose second
    // character is lower case are left alone.
    if (w.size() <= 2 || !IsAlphanumeric(w.back()) || !w.at(1).isUpper())
        return std::nullopt;
    const bool ij = options.ExceptionIJ && w.startsWith(QLatin1String("IJ"));
    // A third capital means the word is probably all capitals ("THE"), and "IJssel" stays as it is
    // under ExceptionIJ.
    if (ij || w.at(2).isUpper())
        return std::nullopt;
    QString corrected = w;
    // "THe" becomes "The". With CorrectsEcondCap, "tHe" becomes "The" as well.
    if (options.CorrectTwoCaps && w.at(0).isUpper()) {
        corrected[1] = w.at(1).toLower();
        return corrected;
    }
    if (options.CorrectsEcondCap && w.at(0).isLower()) {
        corrected[0] = w.at(0).toUpper();
        corrected[1] = w.at(1).toLower();
        return corrected;
    }
    return std::nullopt;
}

bool DropsSecondSpace(char16_t k, QStringView w, const TOptions &options)
{
    return k == u' ' && options.IgnoreSecondSpace && !w.isEmpty() && w.back() == QLatin1Char(' ');
}

} // namespace AutoCorrectRules
