// How a recognised line and the text typed so far meet: the part of the line the user has
// already typed, matched loosely (letter case, punctuation, doubled blanks and a slip now
// and then do not count), and the pieces an accept key takes from the rest.
#pragma once

#include <QString>

namespace GhostMatch {
// The number of characters of suggestion that typed covers, or -1 when typed does not
// follow the suggestion (more than one slip in four characters).
int Consumed(const QString &suggestion, const QString &typed);
// What is left of suggestion after typed; empty when typed went another way.
QString Remainder(const QString &suggestion, const QString &typed);
// The next word of a remainder with the blank before it (" brown" of " brown fox", "ick"
// of "ick brown"); the whole remainder when it has one word.
QString NextWord(const QString &remainder);
}
