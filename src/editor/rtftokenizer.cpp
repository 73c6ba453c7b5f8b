/*
 * Splits RTF bytes into tokens one at a time: group braces, text runs, control words with an
 * optional numeric parameter, control symbols, \'hh hex bytes and \bin data. next() advances m_pos
 * through the buffer. Text, name and binary tokens are views into that buffer, so it must outlive
 * them. At the end of input, next() returns a default Token.
 */
#include "editor/rtftokenizer.h"

#include <climits>

namespace {
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

RtfTokenizer::Token RtfTokenizer::next()
{
    Token t;
    // Line ends carry no meaning in RTF.
    while (m_pos < m_size && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    if (m_pos >= m_size)
        return t;

    const char c = m_data[m_pos];
    if (c == '{') {
        ++m_pos;
        t.type = GroupStart;
        return t;
    }
    if (c == '}') {
        ++m_pos;
        t.type = GroupEnd;
        return t;
    }
    // A text run stops at any backslash, brace or line end, so Text data never contains a line
    // break.
    if (c != '\\') {
        const qsizetype start = m_pos;
        while (m_pos < m_size) {
            const char d = m_data[m_pos];
            if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n')
                break;
            ++m_pos;
        }
        t.type = Text;
        t.data = QByteArrayView(m_data + start, m_pos - start);
        return t;
    }

    // A backslash.
    ++m_pos;
    if (m_pos >= m_size)
        return t; // a lone backslash at the end: nothing more
    const char s = m_data[m_pos];
    if (!isLetter(s)) {
        ++m_pos;
        if (s == '\'') {
            const int hi = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
            const int lo = m_pos + 1 < m_size ? hexValue(m_data[m_pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                // Not a whole hex byte: the reader ignores the symbol and its one digit.
                if (hi >= 0)
                    ++m_pos;
                t.type = ControlSymbol;
                t.symbol = '\'';
                return t;
            }
            m_pos += 2;
            t.type = HexByte;
            t.byte = (unsigned char)(hi * 16 + lo);
            return t;
        }
        t.type = ControlSymbol;
        // A backslash before a line end is a paragraph mark (\par).
        t.symbol = (s == '\r' || s == '\n') ? '\n' : s;
        return t;
    }

    const qsizetype nameStart = m_pos;
    while (m_pos < m_size && isLetter(m_data[m_pos]))
        ++m_pos;
    t.type = ControlWord;
    t.name = QByteArrayView(m_data + nameStart, m_pos - nameStart);

    // A parameter starts with a digit, or with a minus directly followed by a digit; in \li-x the
    // '-' stays for the next Text token.
    if (m_pos < m_size && (isDigit(m_data[m_pos]) || (m_data[m_pos] == '-' && m_pos + 1 < m_size && isDigit(m_data[m_pos + 1])))) {
        bool negative = false;
        if (m_data[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        long long value = 0;
        while (m_pos < m_size && isDigit(m_data[m_pos])) {
            // Digits past INT_MAX are still consumed, but the value is capped, so \fs99999999999
            // gives INT_MAX and a negative one gives -INT_MAX.
            if (value <= INT_MAX)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        if (value > INT_MAX)
            value = INT_MAX;
        t.hasParameter = true;
        t.parameter = int(negative ? -value : value);
    }
    // One space delimits the control word and belongs to it.
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;

    // \bin takes its parameter as a count of raw bytes that follow. A count past the end is cut to
    // what is left and recorded in m_binaryTruncated; a missing or negative count gives an empty
    // Binary token.
    if (t.name == "bin") {
        long long length = t.hasParameter ? t.parameter : 0;
        if (length < 0)
            length = 0;
        const qsizetype left = m_size - m_pos;
        if (length > left) {
            m_binaryTruncated = true;
            length = left;
        }
        t.type = Binary;
        t.data = QByteArrayView(m_data + m_pos, qsizetype(length));
        m_pos += qsizetype(length);
    }
    return t;
}
