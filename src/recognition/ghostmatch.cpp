#include "recognition/ghostmatch.h"

#include <algorithm>
#include <vector>

namespace GhostMatch {

namespace {

// Characters that cost nothing to leave out or put in: punctuation and marks the
// recogniser often misreads.
bool Optional(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

bool Same(QChar a, QChar b)
{
    if (a == b)
        return true;
    if (a.isSpace() && b.isSpace())
        return true;
    return a.toCaseFolded() == b.toCaseFolded();
}

}

int Consumed(const QString &suggestion, const QString &typed)
{
    const int n = int(typed.size()), m = int(suggestion.size());
    if (n == 0)
        return 0;
    // Edit distance of typed against every prefix of the suggestion; punctuation and
    // doubled blanks on either side are free, so "Mr Smith," matches "mr. smith".
    // Leaving out a character of the suggestion: free for punctuation and for a blank
    // after a blank.
    const auto dropS = [&](int j) {
        const QChar s = suggestion[j - 1];
        return (Optional(s) || (s.isSpace() && (j == 1 || suggestion[j - 2].isSpace()))) ? 0 : 1;
    };
    std::vector<int> prev(size_t(m) + 1), cur(size_t(m) + 1);
    prev[0] = 0;
    for (int j = 1; j <= m; ++j)
        prev[size_t(j)] = prev[size_t(j - 1)] + dropS(j);
    for (int i = 1; i <= n; ++i) {
        const QChar t = typed[i - 1];
        const int dropT = (Optional(t) || (t.isSpace() && (i == 1 || typed[i - 2].isSpace()))) ? 0 : 1;
        cur[0] = prev[0] + dropT;
        for (int j = 1; j <= m; ++j)
            cur[size_t(j)] = std::min({prev[size_t(j - 1)] + (Same(suggestion[j - 1], t) ? 0 : 1),
                                       prev[size_t(j)] + dropT, cur[size_t(j - 1)] + dropS(j)});
        std::swap(prev, cur);
    }
    // The prefix that fits best; of equal ones the longest, so that punctuation just
    // passed goes with it.
    int best = 0;
    for (int j = 1; j <= m; ++j)
        if (prev[size_t(j)] <= prev[size_t(best)])
            best = j;
    const int allowed = (n + 1) / 4;
    if (prev[size_t(best)] > allowed)
        return -1;
    // A prefix ending in a letter while the typed text ends in a blank does not end the word.
    if (typed.back().isSpace()) {
        while (best < m && !suggestion[best].isSpace() && Optional(suggestion[best]))
            ++best;
        if (best < m && suggestion[best].isSpace())
            ++best;
    }
    return best;
}

QString Remainder(const QString &suggestion, const QString &typed)
{
    const int consumed = Consumed(suggestion, typed);
    if (consumed < 0)
        return {};
    QString rest = suggestion.mid(consumed);
    // A blank the user typed already is not offered again.
    if (!typed.isEmpty() && typed.back().isSpace())
        while (!rest.isEmpty() && rest.front().isSpace())
            rest.remove(0, 1);
    return rest;
}

QString NextWord(const QString &remainder)
{
    int i = 0;
    while (i < remainder.size() && remainder[i].isSpace())
        ++i;
    while (i < remainder.size() && !remainder[i].isSpace())
        ++i;
    return remainder.left(i);
}

}
