#pragma once
// Editorial marks on characters: what the page does with a word ("Unclear", "Deleted",
// "Added", "Supplied"). A mark lives in the character format (Property) and shows as an
// underline of its own style and colour, drawn by the editor, never an underline of the
// text (the RTF writer writes only single and double underlines). In RTF a mark is the
// named character style of its name, so other word processors keep the name.
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

namespace EditorialMarks {

enum Mark { None = 0, Unclear = 1, Deleted = 2, Added = 3, Supplied = 4 };
constexpr int Count = 4;

// The character format's property (beyond the numbers of textformat.h and the anchors).
constexpr int Property = QTextFormat::UserProperty + 65;

// The style name in RTF (and the command's caption without its accelerator).
inline QString Name(int mark)
{
    switch (mark) {
    case Unclear: return QStringLiteral("Unclear");
    case Deleted: return QStringLiteral("Deleted");
    case Added: return QStringLiteral("Added");
    case Supplied: return QStringLiteral("Supplied");
    default: return QString();
    }
}

// The mark a style name stands for (letter case ignored), None for any other name.
inline int FromName(const QString &name)
{
    for (int m = 1; m <= Count; ++m)
        if (name.trimmed().compare(Name(m), Qt::CaseInsensitive) == 0)
            return m;
    return None;
}

inline int Of(const QTextCharFormat &f)
{
    const int m = f.intProperty(Property);
    return m >= 1 && m <= Count ? m : None;
}

// Sets (or with None clears) the mark and the look that goes with it.
inline void Set(QTextCharFormat &f, int mark)
{
    if (mark < 1 || mark > Count) {
        if (Of(f) != None) {
            f.clearProperty(Property);
            f.clearProperty(QTextFormat::TextUnderlineStyle);
            f.clearProperty(QTextFormat::TextUnderlineColor);
        }
        return;
    }
    static const QTextCharFormat::UnderlineStyle styles[] = {QTextCharFormat::DotLine, QTextCharFormat::DashUnderline,
                                                            QTextCharFormat::DashDotLine,
                                                            QTextCharFormat::DashDotDotLine};
    static const QRgb colours[] = {0x8a6d00, 0xc01c28, 0x1c71d8, 0x26a269};
    f.setProperty(Property, mark);
    f.setUnderlineStyle(styles[mark - 1]);
    f.setUnderlineColor(QColor(colours[mark - 1]));
}

}
