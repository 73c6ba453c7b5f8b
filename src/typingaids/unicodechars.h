#pragma once
// Unicode facts for the special-characters window, all from ICU: the blocks the
// window offers, the block of a character, character names, search by name, and the
// character as an RTF fragment in a given font.
#include <QByteArray>
#include <QList>
#include <QString>

namespace UnicodeChars {

struct Block {
    int code = 0;      // ICU's UBlockCode
    QString name;      // "Greek and Coptic"
    char32_t first = 0;
    char32_t last = 0;
};

// The blocks offered in the window's list, in their order.
const QList<Block> &OfferedBlocks();
// Index in OfferedBlocks() of the block holding c, or -1.
int OfferedBlockOf(char32_t c);
// The display name of ICU's block code (underscores as blanks: "Latin Extended A").
QString BlockName(int blockCode);
// The block's name for c, also for blocks not offered ("Cyrillic Supplement").
QString BlockNameOf(char32_t c);

// The character's Unicode name ("LATIN SMALL LETTER E WITH ACUTE"), empty when it has none.
QString CharName(char32_t c);

// Characters whose names hold every word of the query as a whole word ("e acute",
// "long s", "thorn"); when none does, words may also be the start of a name's word.
// Shorter names come first; at most limit results.
QList<char32_t> FindByName(const QString &query, int limit = 200);

// "U+00E9"
QString CodePointText(char32_t c);
// The key sequence GTK and IBus users type: "Ctrl+Shift+U e9".
QString KeySequenceText(char32_t c);

// The character as an RTF fragment in the font: "{\rtf1 {\fonttbl{\f0 Name;}}\uc1\f0 x}".
// Characters from 128 up are written "\uN?" with N as RTF's signed 16-bit number;
// those above U+FFFF as their UTF-16 pair.
QByteArray CharacterRtf(const QString &fontName, char32_t c);

} // namespace UnicodeChars
