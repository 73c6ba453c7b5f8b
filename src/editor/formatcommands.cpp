/*
 * Each command reads the target's current value and writes back the opposite or next one.
 * SetNumberingKind groups its writes in one edit block so they undo together.
 */
#include "editor/formatcommands.h"

#include <QTextCursor>

namespace FormatCommands {

void ToggleBold(TTextAttributes &target)
{
    target.SetBold(!target.Bold());
}

void ToggleItalic(TTextAttributes &target)
{
    target.SetItalic(!target.Italic());
}

void ToggleStrikeOut(TTextAttributes &target)
{
    target.SetStrikeOut(!target.StrikeOut());
}

void ToggleUnderline(TTextAttributes &target, int type)
{
    const TCharAttributeRecord r = target.Record();
    // Only an underline of the same type is cleared. A different type, or none, sets the requested
    // one, so type 3 on text with type 1 gives type 3.
    if (r.Underline && r.UnderlineType == type)
        target.SetUnderlineType(0);
    else
        target.SetUnderlineType(type);
}

void ToggleSuperscript(TTextAttributes &target)
{
    target.SetVerticalPosition(target.VerticalPosition() == 2 ? 0 : 2);
}

void ToggleSubscript(TTextAttributes &target)
{
    target.SetVerticalPosition(target.VerticalPosition() == 1 ? 0 : 1);
}

void NextHeadingStyle(TParaAttributes &paragraph)
{
    const int h = paragraph.HeadingStyle();
    // Any value at or above MaxHeadingStyle goes back to 0, so the cycle runs 0, 1, …,
    // MaxHeadingStyle, 0.
    paragraph.SetHeadingStyle(h >= MaxHeadingStyle ? 0 : h + 1);
}

void IncreaseIndent(TParaAttributes &paragraph, int amount)
{
    paragraph.Change([amount](QTextBlockFormat &f) {
        TextFormat::setLeftIndent(f, TextFormat::leftIndent(f) + amount);
    });
}

void DecreaseIndent(TParaAttributes &paragraph, int amount)
{
    paragraph.Change([amount](QTextBlockFormat &f) {
        const int left = TextFormat::leftIndent(f) - amount;
        // The check runs per paragraph. With amount 10, a paragraph at 6 stays at 6 while one at
        // 20 goes to 10.
        if (left >= 0)
            TextFormat::setLeftIndent(f, left);
    });
}

void ToggleBullets(TParaAttributes &paragraph)
{
    paragraph.SetNumbering(paragraph.Numbering() == 1 ? 0 : 1);
}

void SetNumberingKind(TParaAttributes &paragraph, int kind)
{
    QTextCursor step(paragraph.Document()); // one undo step for all three changes
    step.beginEditBlock();
    paragraph.SetNumbering(kind);
    if (kind != 0) {
        paragraph.SetNumberingStart(1);
        paragraph.SetNumberingStyle(nsPeriod);
    }
    step.endEditBlock();
}

}
