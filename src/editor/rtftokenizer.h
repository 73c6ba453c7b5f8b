#pragma once
// Splits RTF bytes into groups, control words, control symbols, text, \'hh bytes and \bin data.
#include <QByteArrayView>

class RtfTokenizer {
public:
    enum Type {
        End,
        GroupStart,
        GroupEnd,
        ControlWord,   // name, hasParameter, parameter
        ControlSymbol, // symbol
        Text,          // data (no CR or LF inside)
        HexByte,       // byte
        Binary,        // data, after \binN
    };

    struct Token {
        Type type = End;
        QByteArrayView name;  // ControlWord
        QByteArrayView data;  // Text, Binary
        int parameter = 0;    // ControlWord, clamped to the int range
        bool hasParameter = false;
        char symbol = 0;      // ControlSymbol
        unsigned char byte = 0; // HexByte
    };

    // Control word names longer than this are not RTF; they are read and returned
    // whole so that the reader can skip them as unknown.
    static constexpr int MaxNameLength = 32;

    explicit RtfTokenizer(QByteArrayView input)
        : m_data(input.data()), m_size(input.size())
    {
    }

    Token next();
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_size; }
    bool atEnd() const { return m_pos >= m_size; }
    // Set when \binN asked for more bytes than were left (the data then ends with the input).
    bool binaryTruncated() const { return m_binaryTruncated; }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_binaryTruncated = false;
};
