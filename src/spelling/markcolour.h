#pragma once
// The colour of the wavy line under a misspelled word: red where red reads well
// on the editor's background, else the first of a lighter red, orange and yellow
// that stands out from it (a dark or a red background).
#include <QColor>

namespace SpellingMarks {

// The contrast ratio of two colours by their relative luminance (1 to 21).
double Contrast(const QColor &a, const QColor &b);
QColor MarkColour(const QColor &background);

}
