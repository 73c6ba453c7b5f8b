#pragma once
// The formatting commands of the editor toolbar and the Format menu, stated on
// the attribute model so that the main window's actions only pick the target.
#include "editor/editorattributes.h"

namespace FormatCommands {

// Bold, italic and strikeout: the flag of the target is inverted; the other
// style flags of each character stay as they are.
void ToggleBold(TTextAttributes &target);
void ToggleItalic(TTextAttributes &target);
void ToggleStrikeOut(TTextAttributes &target);

// Single (1) or double (3) underline: removed when the target already has that
// type, otherwise set (so single underline replaces a double one).
void ToggleUnderline(TTextAttributes &target, int type);

// Superscript or subscript, or normal when the target already is in that position.
void ToggleSuperscript(TTextAttributes &target);
void ToggleSubscript(TTextAttributes &target);

// Heading style advanced by one; 9 wraps to plain text.
void NextHeadingStyle(TParaAttributes &paragraph);

// Left indent of each touched paragraph plus or minus amount points. A decrease
// that would make a paragraph's indent negative leaves that paragraph alone.
void IncreaseIndent(TParaAttributes &paragraph, int amount);
void DecreaseIndent(TParaAttributes &paragraph, int amount);

// Bullets on, or off when the paragraph already has them.
void ToggleBullets(TParaAttributes &paragraph);
// Numbering of the given kind (0 none .. 6), starting at 1, with a period after the number.
void SetNumberingKind(TParaAttributes &paragraph, int kind);

}
