/*
 * Splits a paragraph into the ranges of the words to spell-check. Find walks code points, joins
 * letters across an apostrophe or hyphen only when a word character follows, and drops words with
 * digits, all-capital words, words in the skip ranges, and words inside e-mail addresses or URLs.
 * JoinersOf derives the joining characters from a dictionary's word characters.
 */
#include "spelling/spellingwords.h"

#include "editor/urldetector.h"

namespace SpellingWords {
namespace {

constexpr char16_t Apostrophe = u'\'';
constexpr char16_t RightQuote = u'\u2019';

bool IsJoinerCandidate(char16_t c)
{
    // Apostrophes and the hyphens: hyphen-minus, hyphen, non-breaking hyphen.
    return c == Apostrophe || c == RightQuote || c == u'-' || c == u'\u2010' || c == u'\u2011';
}

// The code point at i and its length in UTF-16 units.
char32_t CodePointAt(const QString &text, int i, int *length)
{
    const QChar c = text[i];
    // An unpaired surrogate is returned as its own unit with length 1, so scanning always
    // advances.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

bool IsWordPoint(char32_t c)
{
    if (QChar::isLetterOrNumber(c))
        return true;
    const QChar::Category cat = QChar::category(c);
    // Combining marks count as word points, so a letter followed by a separate accent stays one
    // word.
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

bool IsWordAt(const QString &text, int i)
{
    if (i >= text.size())
        return false;
    int length = 0;
    return IsWordPoint(CodePointAt(text, i, &length));
}

bool Overlaps(const TWordRange &word, const QList<TWordRange> &ranges)
{
    for (const TWordRange &r : ranges) {
        // Ranges are half-open, so {0,5} and {5,3} touch without overlapping.
        if (r.Start < word.End() && word.Start < r.End())
            return true;
    }
    return false;
}

bool IsBlank(QChar c)
{
    // U+FFFC, the object replacement character, ends an address like a space.
    return c.isSpace() || c == QChar::ObjectReplacementCharacter;
}

// The runs of non-blank text that hold an e-mail address (a word, '@', a word).
QList<TWordRange> MailAddresses(const QString &text)
{
    QList<TWordRange> found;
    for (int at = text.indexOf(QLatin1Char('@')); at >= 0; at = text.indexOf(QLatin1Char('@'), at + 1)) {
        if (!IsWordAt(text, at + 1) || at == 0)
            continue;
        int start = at;
        while (start > 0 && !IsBlank(text[start - 1]))
            --start;
        int end = at + 1;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        if (start < at)
            found.append({start, end - start});
    }
    return found;
}

}

QString JoinersOf(QStringView wordChars)
{
    QString joiners;
    for (const QChar c : wordChars) {
        if (IsJoinerCandidate(c.unicode()) && !joiners.contains(c))
            joiners.append(c);
    }
    // Having only one of ' and ’ adds the other, so "'-" becomes "'-’" and both apostrophes join
    // words alike.
    if (joiners.contains(QChar(Apostrophe)) != joiners.contains(QChar(RightQuote)))
        joiners.append(joiners.contains(QChar(Apostrophe)) ? QChar(RightQuote) : QChar(Apostrophe));
    return joiners;
}

QList<TWordRange> Find(const QString &text, QStringView joiners, const QList<TWordRange> &skip)
{
    QList<TWordRange> words;
    QList<TWordRange> addresses;
    bool addressesFound = false;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        int length = 0;
        if (!IsWordPoint(CodePointAt(text, i, &length))) {
            i += length;
            continue;
        }
        const int start = i;
        bool digit = false;
        int letters = 0;
        int lower = 0;
        while (i < n) {
            const char32_t c = CodePointAt(text, i, &length);
            if (IsWordPoint(c)) {
                if (QChar::isDigit(c))
                    digit = true;
                else if (QChar::isLetter(c)) {
                    ++letters;
                    if (!QChar::isUpper(c))
                        ++lower;
                }
                i += length;
            } else if (joiners.contains(text[i]) && IsWordAt(text, i + 1)) {
                i += 1;
            } else {
                break;
            }
        }
        const TWordRange word{start, i - start};
        // Digits skip "2nd". Two or more letters with none lowercase skip "NATO", but "I" is kept.
        // Uncased letters count as lowercase, so scripts without case are still checked.
        if (digit || (letters >= 2 && lower == 0) || Overlaps(word, skip))
            continue;
        // Addresses are looked for once, in paragraphs that may hold one.
        if (!addressesFound) {
            addressesFound = true;
            if (text.contains(QLatin1Char('@')))
                addresses = MailAddresses(text);
            // The URL search runs only when the text could hold a URL at all.
            if (text.contains(QLatin1Char(':')) || text.contains(QLatin1String("www."), Qt::CaseInsensitive)) {
                for (const TUrlRange &u : FindUrls(text))
                    addresses.append({u.Start, u.Length});
            }
        }
        if (!addresses.isEmpty() && Overlaps(word, addresses))
            continue;
        words.append(word);
    }
    return words;
}

}
