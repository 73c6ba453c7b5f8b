#pragma once
// The rules of the correction while typing, free of any window: which typed character
// ends a word, which word is examined, the two capital rules and the second space.
// Letters, digits and letter case follow Unicode, so accented and non-Latin words are
// treated like ASCII ones; the trigger characters are the ASCII ones listed below.
#include <QString>
#include <QStringView>

#include <optional>

namespace AutoCorrectRules {

struct TOptions {
    bool CorrectTwoCaps = true;
    bool ExceptionIJ = true;
    bool CorrectsEcondCap = false;
    bool IgnoreSecondSpace = false;
};

// Tab, Enter and the printable ASCII characters that are neither letters nor digits.
bool IsTrigger(char16_t k);
// Letters and digits (combining marks count with the letter they follow).
bool IsAlphanumeric(QChar c);
// The word examined in the text t that runs from the start of the word left of the word
// end to the word end: all of t when it is alphanumeric, else its last character when that
// is not alphanumeric, else the run of alphanumeric characters at its end.
QString ExaminedWord(QStringView t);
// The word with the capital rules applied, or nothing when neither rule applies.
std::optional<QString> CorrectCapitals(const QString &w, const TOptions &options);
// A space typed right after a space is dropped when the option is on.
bool DropsSecondSpace(char16_t k, QStringView w, const TOptions &options);

} // namespace AutoCorrectRules
