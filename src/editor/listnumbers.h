#pragma once
// List numbers in the East Asian number formats of RTF's \levelnfc: Iroha and
// Aiueo kana, Chinese counting, circled numbers, full-width digits, the heavenly
// stems and earthly branches, Korean ganada. Formats not covered here stay digits.
#include <QString>

namespace ListNumbers {
// The number written as RTF number format nfc says; false (text untouched) when the
// format is not one of those covered, or the number is beyond what it can show.
bool Format(int nfc, int number, QString *text);
}
