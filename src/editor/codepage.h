#pragma once
// Decoding of Windows and Mac code pages, as RTF files and old plain-text files use them.
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>

struct UConverter;

// Decodes bytes of one code page (1252, 1251, 932, 10000 ...). Single-byte code pages go
// through a 256-entry table; double-byte ones (932, 936, 949, 950) through ICU, so a
// lead byte and its trail byte must be passed in the same call.
class CodePageDecoder {
public:
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    int codePage() const { return m_codePage; }
    // False when the code page is unknown; the decoder then falls back to Windows-1252.
    bool isKnown() const { return m_known; }
    bool isSingleByte() const { return !m_converter; }

    void decode(QByteArrayView bytes, QString &out);
    QString decode(QByteArrayView bytes)
    {
        QString s;
        decode(bytes, s);
        return s;
    }

private:
    int m_codePage;
    bool m_known = false;
    UConverter *m_converter = nullptr;
    std::array<char16_t, 256> m_table{};
};

namespace CodePage {
// The code page of an RTF \fcharset value; 0 when the charset has none of its own
// (ANSI, default): the document's code page applies then.
int forCharSet(int charSet);
// Whether bytes of this code page can be decoded here.
bool isSupported(int codePage);
// The byte that stands for ch in Windows-1252, or -1.
int toWindows1252(char16_t ch);
}
