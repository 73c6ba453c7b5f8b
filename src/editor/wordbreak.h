#pragma once
// The editor's word-break rules, free of any widget so that the typing aids and
// the find dialogs see the same words as the caret movement does.
//
// Characters fall into classes: blanks (space, tab, no-break space), breaks
// (paragraph and line breaks, embedded objects: each one a word of its own),
// word characters (letters, digits and combining marks) and other characters
// (punctuation and symbols, whose runs are words too, as in "..." or "--").
#include <QChar>
#include <QStringView>

#include <utility>

namespace WordBreak {

enum class CharClass { Blank, Break, Word, Other };

CharClass ClassOf(QChar c);
bool IsWordChar(QChar c);

// Start of the word left of position: blanks just left of it are passed over,
// then the run of characters of one class that precedes them (a break alone).
// So the word left of the end of "one two " starts at "two", blanks included.
int WordLeft(QStringView text, int position);

// End of the word that starts at position (its run of one class, a break alone).
int WordEnd(QStringView text, int position);

// True when the character at position is one at which the editor breaks words:
// a blank, or a character after which a line may break (such as a hyphen).
bool IsBreakChar(QStringView text, int position);

// The word for the find and replace dialogs around the caret, as [start, end)
// with blanks trimmed at both ends: the word that ends at the caret when the
// character after the caret is a break character, otherwise the word that
// contains the caret.
std::pair<int, int> WordAtCaret(QStringView text, int caret);

// The word around position for formatting: [start, end) of the run of word
// characters when position lies strictly inside it (word characters on both
// sides), otherwise the empty range {position, position}.
std::pair<int, int> WordAround(QStringView text, int position);

}
