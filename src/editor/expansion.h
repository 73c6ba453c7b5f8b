#pragma once
// Expansions: text an auto-replacement put in for an abbreviation, with the abbreviation
// it replaced, so an edition can give both. The abbreviation lives in the character
// format of the replacement's characters; the RTF codec keeps it in an ignorable
// destination {\*\quilloraexpan ...} that sets it for the characters after it (an empty
// one ends it, as \plain does), so other readers skip it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

namespace Expansions {

// The character format's property (beyond the anchors and the editorial marks).
constexpr int Property = QTextFormat::UserProperty + 66;

// Longer abbreviations are not kept (no replacement list has them).
constexpr int MaxLength = 1000;

inline QString Of(const QTextCharFormat &f)
{
    return f.stringProperty(Property);
}

// Sets the abbreviation the characters stand for; an empty one clears it.
inline void Set(QTextCharFormat &f, const QString &abbreviation)
{
    if (abbreviation.isEmpty() || abbreviation.size() > MaxLength)
        f.clearProperty(Property);
    else
        f.setProperty(Property, abbreviation);
}

// The destination's content: ASCII only, so it needs no RTF escapes.
inline QByteArray Encode(const QString &abbreviation)
{
    return abbreviation.toUtf8().toPercentEncoding();
}

inline QString Decode(QByteArrayView text)
{
    const QString s = QString::fromUtf8(QByteArray::fromPercentEncoding(text.trimmed().toByteArray()));
    return s.size() > MaxLength ? QString() : s;
}

}
