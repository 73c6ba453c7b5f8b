#pragma once
// The words of a paragraph that the spelling checker looks at. A word is a run of
// letters, digits and combining marks; an apostrophe or a hyphen inside one (with
// word characters on both sides) joins it only when the dictionaries count it as a
// word character (their WORDCHARS; the straight and the curly apostrophe count as
// one, since dictionaries map one onto the other). Left out: words with a digit,
// words of capitals only (two letters or more: abbreviations, headings), addresses
// (links and e-mail addresses) and words that touch a range the caller skips
// (text in a font of another script).
#include <QList>
#include <QString>
#include <QStringView>

struct TWordRange {
    int Start = 0;
    int Length = 0;
    int End() const { return Start + Length; }
    bool operator==(const TWordRange &) const = default;
};

namespace SpellingWords {

// The joining characters among a dictionary's word characters.
QString JoinersOf(QStringView wordChars);

QList<TWordRange> Find(const QString &text, QStringView joiners, const QList<TWordRange> &skip = {});

}
