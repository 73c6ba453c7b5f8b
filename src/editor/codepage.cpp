/*
 * Turns bytes of Windows and Mac code pages into UTF-16. A decoder starts from a Windows-1252
 * table. For a single-byte code page, ICU fills the upper half of that table once and is then
 * closed. A double-byte code page keeps its ICU converter for every decode call. The CodePage
 * helpers map RTF \fcharset numbers to code pages and characters back to Windows-1252 bytes.
 */
#include "editor/codepage.h"

#include <unicode/ucnv.h>

namespace {

// ICU names of the code pages RTF files use.
const char *icuName(int codePage)
{
    switch (codePage) {
    case 437:
        return "cp437";
    case 850:
        return "cp850";
    case 852:
        return "cp852";
    case 866:
        return "cp866";
    case 874:
        return "windows-874";
    case 932:
        return "windows-932";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1252:
        return "windows-1252";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurroman";
    default:
        return nullptr;
    }
}

// Returns a converter the caller must close, or null when the code page has no ICU name or ICU
// cannot open it.
UConverter *openConverter(int codePage)
{
    const char *name = icuName(codePage);
    if (!name)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter *conv = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
        if (conv)
            ucnv_close(conv);
        return nullptr;
    }
    return conv;
}

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones keep their C1 value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}

CodePageDecoder::CodePageDecoder(int codePage)
    : m_codePage(codePage)
{
    // Bytes 0x00..0xFF start as the same code points, then 0x80..0x9F take the Windows-1252
    // values; this table is what an unknown code page decodes with.
    for (int b = 0; b < 256; ++b)
        m_table[b] = char16_t(b);
    for (int b = 0x80; b < 0xA0; ++b)
        m_table[b] = kWindows1252High[b - 0x80];
    if (codePage == 1252) {
        m_known = true;
        return;
    }
    UConverter *conv = openConverter(codePage);
    if (!conv)
        return; // unknown: Windows-1252 table
    m_known = true;
    // A maximum above one byte per character means a lead and a trail byte can form one character,
    // so the converter is kept for decode and the table stays as built, for its fallback.
    if (ucnv_getMaxCharSize(conv) > 1) {
        m_converter = conv;
        return;
    }
    // Single byte: decode every byte once into the table.
    for (int b = 0x80; b < 256; ++b) {
        const char in = char(b);
        UChar out[4];
        UErrorCode status = U_ZERO_ERROR;
        // Reset before each byte so nothing of the previous byte carries into this one.
        ucnv_reset(conv);
        const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &status);
        // A result of U+FFFD or U+001A, or more than one unit, counts as no mapping: the byte
        // keeps its Windows-1252 value.
        if (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A)
            m_table[b] = out[0];
    }
    ucnv_close(conv);
}

CodePageDecoder::~CodePageDecoder()
{
    if (m_converter)
        ucnv_close(m_converter);
}

void CodePageDecoder::decode(QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty())
        return;
    // Table path: every byte becomes exactly one UTF-16 unit, written straight into the grown
    // string.
    if (!m_converter) {
        const qsizetype start = out.size();
        out.resize(start + bytes.size());
        char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            dst[i] = m_table[uchar(bytes[i])];
        return;
    }
    const qsizetype start = out.size();
    // A double-byte code page never yields more UTF-16 units than bytes, plus a lone
    // trailing lead byte that turns into one replacement character.
    out.resize(start + bytes.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    // Each call starts from a fresh state, so a lead byte ending one call is never joined to the
    // next call's first byte.
    ucnv_reset(m_converter);
    const int32_t n = ucnv_toUChars(m_converter, reinterpret_cast<UChar *>(out.data() + start),
                                    int32_t(bytes.size() + 1), bytes.data(), int32_t(bytes.size()), &status);
    // If ICU fails, whatever it wrote is dropped and the bytes go through the table one by one.
    if (U_FAILURE(status) || n < 0) {
        out.resize(start);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out.append(QChar(m_table[uchar(bytes[i])]));
        return;
    }
    out.resize(start + n);
}

namespace CodePage {

// For example \fcharset128 gives 932 and \fcharset204 gives 1251; 0 and any value not listed give
// 0.
int forCharSet(int charSet)
{
    switch (charSet) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

bool isSupported(int codePage)
{
    // Only checks that an ICU name is known; whether ICU actually opens it shows in
    // CodePageDecoder::isKnown.
    return codePage == 1252 || icuName(codePage) != nullptr;
}

int toWindows1252(char16_t ch)
{
    // ASCII and 0xA0..0xFF are the same in Windows-1252 and Unicode, so U+00E9 gives 0xE9.
    // Otherwise the 32-entry table is searched, skipping its five C1 entries, so U+0081 gives -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == ch && ch >= 0x100)
            return 0x80 + i;
    }
    return -1;
}

}
