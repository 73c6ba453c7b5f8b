/*
 * Answers the special-characters window's Unicode questions with ICU. The offered block list is
 * built once from kOffered, each block with its display name and its code point range. All
 * character names are enumerated once, at the first search and under call_once, into a vector that
 * FindByName scans word by word, first for whole words and then for word starts. The remaining
 * functions format one character as a code point, a key sequence or an RTF fragment, and ask ICU
 * for a block name or a character name.
 */
#include "typingaids/unicodechars.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <vector>

namespace UnicodeChars {

namespace {
// The blocks a transcriber of European and Middle Eastern texts needs most, in the
// order the window lists them.
constexpr UBlockCode kOffered[] = {
    UBLOCK_BASIC_LATIN,
    UBLOCK_LATIN_1_SUPPLEMENT,
    UBLOCK_LATIN_EXTENDED_A,
    UBLOCK_LATIN_EXTENDED_B,
    UBLOCK_IPA_EXTENSIONS,
    UBLOCK_SPACING_MODIFIER_LETTERS,
    UBLOCK_COMBINING_DIACRITICAL_MARKS,
    UBLOCK_GREEK,
    UBLOCK_CYRILLIC,
    UBLOCK_HEBREW,
    UBLOCK_ARABIC,
    UBLOCK_LATIN_EXTENDED_ADDITIONAL,
    UBLOCK_GREEK_EXTENDED,
    UBLOCK_GENERAL_PUNCTUATION,
    UBLOCK_SUPERSCRIPTS_AND_SUBSCRIPTS,
    UBLOCK_CURRENCY_SYMBOLS,
    UBLOCK_LETTERLIKE_SYMBOLS,
    UBLOCK_NUMBER_FORMS,
    UBLOCK_ARROWS,
    UBLOCK_MATHEMATICAL_OPERATORS,
    UBLOCK_MISCELLANEOUS_TECHNICAL,
    UBLOCK_BOX_DRAWING,
    UBLOCK_BLOCK_ELEMENTS,
    UBLOCK_GEOMETRIC_SHAPES,
    UBLOCK_MISCELLANEOUS_SYMBOLS,
    UBLOCK_ALPHABETIC_PRESENTATION_FORMS,
    UBLOCK_ARABIC_PRESENTATION_FORMS_A,
    UBLOCK_COMBINING_HALF_MARKS,
    UBLOCK_ARABIC_PRESENTATION_FORMS_B,
    UBLOCK_SPECIALS,
};

// One named code point as collected from ICU.
struct NamedChar {
    char32_t code;
    QString name; // upper case, as ICU gives it
};

// Callback for u_enumCharNames. The name is not NUL-terminated, so its length is used, and
// returning true keeps the enumeration going.
UBool CollectName(void *context, UChar32 code, UCharNameChoice, const char *name, int32_t length)
{
    auto *names = static_cast<std::vector<NamedChar> *>(context);
    names->push_back({static_cast<char32_t>(code), QString::fromLatin1(name, length)});
    return true;
}

const std::vector<NamedChar> &AllNames()
{
    static std::vector<NamedChar> names;
    static std::once_flag once;
    // The first caller fills the vector, once even across threads; later calls read it.
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        names.reserve(40000);
        // The range 0x20 up to 0x10FFFF; the end 0x110000 is exclusive.
        u_enumCharNames(0x20, 0x110000, CollectName, &names, U_UNICODE_CHAR_NAME, &status);
    });
    return names;
}
} // namespace

QString BlockName(int blockCode)
{
    const char *raw = u_getPropertyValueName(UCHAR_BLOCK, blockCode, U_LONG_PROPERTY_NAME);
    // An unknown block code has no name, and yields an empty string.
    if (!raw)
        return QString();
    QString name = QString::fromLatin1(raw).replace(QLatin1Char('_'), QLatin1Char(' '));
    // "Greek_And_Coptic": the Unicode standard writes the joining words in lower case.
    static const QRegularExpression joining(QStringLiteral(" (And|Of|For) "));
    QRegularExpressionMatch m;
    // Each pass lowers one joining word and searches again from the start; a lowered word no
    // longer matches, so the loop ends. "Greek_And_Coptic" becomes "Greek And Coptic" and then
    // "Greek and Coptic". The blanks required on both sides keep a leading or trailing word as it
    // is.
    while ((m = joining.match(name)).hasMatch())
        name.replace(m.capturedStart(1), m.capturedLength(1), m.captured(1).toLower());
    return name;
}

const QList<Block> &OfferedBlocks()
{
    // Built at the first call and kept for the program's life.
    static const QList<Block> blocks = [] {
        QList<Block> list;
        for (const UBlockCode code : kOffered) {
            UErrorCode status = U_ZERO_ERROR;
            USet *set = uset_openEmpty();
            // A block is one range of code points, so the set's first item gives its first and
            // last code point. On failure, or with an empty set, both stay 0.
            uset_applyIntPropertyValue(set, UCHAR_BLOCK, code, &status);
            UChar32 first = 0;
            UChar32 last = 0;
            if (U_SUCCESS(status) && uset_getItemCount(set) > 0)
                uset_getItem(set, 0, &first, &last, nullptr, 0, &status);
            uset_close(set);
            list.append({code, BlockName(code), static_cast<char32_t>(first), static_cast<char32_t>(last)});
        }
        return list;
    }();
    return blocks;
}

int OfferedBlockOf(char32_t c)
{
    const int code = ublock_getCode(static_cast<UChar32>(c));
    const QList<Block> &blocks = OfferedBlocks();
    for (int i = 0; i < blocks.size(); ++i) {
        // A linear scan over the offered blocks; a block not offered gives -1.
        if (blocks[i].code == code)
            return i;
    }
    return -1;
}

QString BlockNameOf(char32_t c)
{
    return BlockName(ublock_getCode(static_cast<UChar32>(c)));
}

QString CharName(char32_t c)
{
    char buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
    // A failure, or a code point without a name, gives an empty string.
    if (U_FAILURE(status) || length <= 0)
        return QString();
    return QString::fromLatin1(buffer, length);
}

QList<char32_t> FindByName(const QString &query, int limit)
{
    // Upper-cased to match ICU's names and split on blanks and underscores: "e acute" becomes E
    // and ACUTE.
    QStringList words = query.toUpper().split(QRegularExpression(QStringLiteral("[\\s_]+")), Qt::SkipEmptyParts);
    QList<char32_t> result;
    // An empty query or a limit of 0 or less finds nothing, without building the name list.
    if (words.isEmpty() || limit <= 0)
        return result;
    const std::vector<NamedChar> &names = AllNames();

    // An entry is a hit when every query word equals one of its name's words, or with prefixes
    // when it starts one.
    const auto search = [&](bool prefixes) {
        std::vector<const NamedChar *> hits;
        for (const NamedChar &entry : names) {
            const QStringList nameWords = entry.name.split(QLatin1Char(' '));
            bool all = true;
            for (const QString &word : words) {
                const bool found = std::any_of(nameWords.begin(), nameWords.end(), [&](const QString &w) {
                    return prefixes ? w.startsWith(word) : w == word;
                });
                if (!found) {
                    all = false;
                    break;
                }
            }
            if (all)
                hits.push_back(&entry);
        }
        // The sort is stable, so names of equal length keep ICU's ascending code point order. For
        // "e acute", LATIN SMALL LETTER E WITH ACUTE (31 characters) comes before LATIN CAPITAL
        // LETTER E WITH ACUTE (33).
        std::stable_sort(hits.begin(), hits.end(),
                         [](const NamedChar *a, const NamedChar *b) { return a->name.size() < b->name.size(); });
        return hits;
    };
    std::vector<const NamedChar *> hits = search(false);
    // Word starts are tried only when whole words find nothing: "lon s" matches no whole word LON,
    // so the second pass finds names with LONG and S.
    if (hits.empty())
        hits = search(true);
    for (const NamedChar *hit : hits) {
        if (result.size() >= limit)
            break;
        result.append(hit->code);
    }
    return result;
}

QString CodePointText(char32_t c)
{
    // At least four hex digits, upper case: 0xE9 gives "U+00E9" and 0x1F600 gives "U+1F600".
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString KeySequenceText(char32_t c)
{
    // Lower-case hex without padding: 0xE9 gives "e9".
    return QStringLiteral("Ctrl+Shift+U %1").arg(static_cast<uint>(c), 0, 16);
}

QByteArray CharacterRtf(const QString &fontName, char32_t c)
{
    // A font name ending the table entry early would break the fragment: keep it plain.
    QString font = fontName;
    // Backslashes, braces and semicolons are removed from the font name.
    font.remove(QRegularExpression(QStringLiteral("[\\\\{};]")));
    QByteArray body;
    // ASCII is written as itself after a blank that ends the \f0 control word; backslash and
    // braces are escaped with a backslash.
    if (c < 128) {
        body = " ";
        const char ch = static_cast<char>(c);
        if (ch == '\\' || ch == '{' || ch == '}')
            body += '\\';
        body += ch;
    } else {
        const auto unit = [](char16_t u) {
            // RTF's \u takes a signed 16-bit number.
            return QByteArray("\\u") + QByteArray::number(static_cast<int16_t>(u)) + '?';
        };
        if (c > 0xFFFF) {
            const char32_t v = c - 0x10000;
            body = unit(static_cast<char16_t>(0xD800 + (v >> 10))) + unit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            body = unit(static_cast<char16_t>(c));
        }
    }
    return QByteArray("{\\rtf1 {\\fonttbl{\\f0 ") + font.toUtf8() + QByteArray(";}}\\uc1\\f0") + body + '}';
}

} // namespace UnicodeChars
