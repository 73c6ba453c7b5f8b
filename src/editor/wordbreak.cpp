/*
 * Classifies characters and finds word boundaries in a string, with no state kept between calls.
 * Every boundary function goes through ClassOf: WordLeft and WordEnd walk runs of one class,
 * IsBreakChar adds the Unicode line-break rules for punctuation, and WordAtCaret and WordAround
 * build ranges from these.
 */
#include "editor/wordbreak.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace WordBreak {

CharClass ClassOf(QChar c)
{
    // The explicit cases come before the general Unicode tests because line feeds and the line and
    // paragraph separators also count as spaces there and would otherwise be blanks.
    switch (c.unicode()) {
    case '\t':
    case ' ':
    case 0x00A0:
        return CharClass::Blank;
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case QChar::ObjectReplacementCharacter:
        return CharClass::Break;
    default:
        break;
    }
    if (c.isLetterOrNumber() || c.isMark())
        return CharClass::Word;
    if (c.isSpace())
        return CharClass::Blank;
    return CharClass::Other;
}

bool IsWordChar(QChar c)
{
    return ClassOf(c) == CharClass::Word;
}

int WordLeft(QStringView text, int position)
{
    int i = std::clamp(position, 0, int(text.size()));
    while (i > 0 && ClassOf(text[i - 1]) == CharClass::Blank)
        --i;
    if (i == 0)
        return 0;
    const CharClass cls = ClassOf(text[i - 1]);
    // For "ab\n  " from the end, the blanks are passed and only the line feed at 2 is returned,
    // not the letters before it.
    if (cls == CharClass::Break)
        return i - 1;
    while (i > 0 && ClassOf(text[i - 1]) == cls)
        --i;
    return i;
}

int WordEnd(QStringView text, int position)
{
    const int n = int(text.size());
    int i = std::clamp(position, 0, n);
    // At a blank, the result is the end of the blank run: WordEnd does not skip blanks as WordLeft
    // does.
    if (i == n)
        return n;
    const CharClass cls = ClassOf(text[i]);
    if (cls == CharClass::Break)
        return i + 1;
    while (i < n && ClassOf(text[i]) == cls)
        ++i;
    return i;
}

bool IsBreakChar(QStringView text, int position)
{
    if (position < 0 || position >= text.size())
        return false;
    switch (ClassOf(text[position])) {
    case CharClass::Blank:
        return true;
    case CharClass::Other: {
        // A line may break after it only when something follows on the line.
        if (position + 1 >= text.size())
            return false;
        const QString s = text.toString();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, s);
        finder.setPosition(position + 1);
        return finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity);
    }
    default:
        return false;
    }
}

std::pair<int, int> WordAtCaret(QStringView text, int caret)
{
    const int n = int(text.size());
    caret = std::clamp(caret, 0, n);
    int start;
    int end;
    // With "one two": caret 3 (the space) gives WordLeft(3) = 0 and end 3, so "one"; caret 5 gives
    // WordLeft(6) = 4 and WordEnd(4) = 7, so "two". Searching left from caret + 1 puts the
    // character at the caret inside the word.
    if (IsBreakChar(text, caret)) {
        start = WordLeft(text, caret);
        end = caret;
    } else {
        start = WordLeft(text, std::min(caret + 1, n));
        end = WordEnd(text, start);
    }
    // WordLeft returns 0 without skipping when only blanks lie left of it, so the range can begin
    // with blanks; for "  ab" at caret 1 this trims [0,1) to empty.
    while (start < end && ClassOf(text[start]) == CharClass::Blank)
        ++start;
    while (end > start && ClassOf(text[end - 1]) == CharClass::Blank)
        --end;
    return {start, end};
}

std::pair<int, int> WordAround(QStringView text, int position)
{
    const int n = int(text.size());
    // For "bold", position 2 gives {0,4}, while 0 and 4 touch a word character on one side only
    // and give {0,0} and {4,4}.
    if (position <= 0 || position >= n || !IsWordChar(text[position - 1]) || !IsWordChar(text[position]))
        return {position, position};
    int start = position;
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    int end = position;
    while (end < n && IsWordChar(text[end]))
        ++end;
    return {start, end};
}

}
