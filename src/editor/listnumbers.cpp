/*
 * Turns a list number into text for the RTF \levelnfc codes in Nfc. Letter tables are cycled,
 * digits are moved into other Unicode runs, and the counting codes go to ICU's Chinese spell-out
 * rules. Format answers false for codes it does not handle, for numbers below 1, and whenever the
 * chosen style produced no text.
 */
#include "editor/listnumbers.h"

#include <unicode/unum.h>

#include <array>
#include <memory>

namespace ListNumbers {

namespace {
// RTF \levelnfc values.
enum Nfc {
    ChineseCountingJa = 10, // *dbnum1
    AiueoHalfWidth = 12,
    IrohaHalfWidth = 13,
    FullWidthDigits = 14,
    Circled = 18,
    FullWidthArabic = 19,
    AiueoFullWidth = 20,
    IrohaFullWidth = 21,
    LeadingZero = 22,
    Ganada = 24,
    HeavenlyStems = 30,
    EarthlyBranches = 31,
    Sexagenary = 32,
    TaiwaneseCounting = 33,
    ChineseCounting = 37,
};

// Aiueo: the 46 kana of the syllable table; iroha: the 47 of the poem. Half-width
// kana have no ヰ and ヱ: イ and エ stand for them there.
const char16_t AiueoFull[] = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
const char16_t IrohaFull[] = u"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス";
const char16_t AiueoHalf[] = u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ";
const char16_t IrohaHalf[] = u"ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳｲﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼｴﾋﾓｾｽ";
const char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t GanadaLetters[] = u"가나다라마바사아자차카타파하";

// This is the number of characters in a table, not counting the literal's terminating null.
template <std::size_t N>
constexpr int Count(const char16_t (&)[N])
{
    return int(N) - 1;
}

// A letter sequence: past its end it starts again, doubled (as Word counts).
template <std::size_t N>
QString Cycle(const char16_t (&letters)[N], int number)
{
    const int n = Count(letters);
    const QChar letter(letters[(number - 1) % n]);
    return QString((number - 1) / n + 1, letter);
}

QString FullWidth(const QString &digits)
{
    QString out;
    // Each decimal digit is shifted by its value into the run starting at U+FF10.
    for (const QChar c : digits)
        out += c.isDigit() ? QChar(char16_t(0xFF10 + c.digitValue())) : c;
    return out;
}

QString Circle(int number)
{
    // Three consecutive code point runs cover 1–20, 21–35 and 36–50. Above 50 the empty result
    // makes Format answer false.
    if (number <= 20)
        return QChar(char16_t(0x2460 + number - 1));
    if (number <= 35)
        return QChar(char16_t(0x3251 + number - 21));
    if (number <= 50)
        return QChar(char16_t(0x32B1 + number - 36));
    return QString();
}

// Chinese counting (一, 十一, 二十, 一百零五) through ICU's rule-based spell-out.
QString Counting(int number)
{
    UErrorCode status = U_ZERO_ERROR;
    // The formatter is closed by unum_close on every return path.
    std::unique_ptr<UNumberFormat, void (*)(UNumberFormat *)> format(
        unum_open(UNUM_SPELLOUT, nullptr, 0, "zh", nullptr, &status), unum_close);
    if (U_FAILURE(status) || !format)
        return QString();
    std::array<UChar, 64> buffer{};
    const int32_t n = unum_format(format.get(), number, buffer.data(), int32_t(buffer.size()), nullptr, &status);
    // A result too long for the 64-unit buffer shows up as a failure status or a length past the
    // buffer, and either way no text is returned.
    if (U_FAILURE(status) || n <= 0 || n > int32_t(buffer.size()))
        return QString();
    return QString(reinterpret_cast<const QChar *>(buffer.data()), n);
}
} // namespace

bool Format(int nfc, int number, QString *text)
{
    if (number < 1 || !text)
        return false;
    QString out;
    switch (nfc) {
    case AiueoHalfWidth:
        out = Cycle(AiueoHalf, number);
        break;
    case IrohaHalfWidth:
        out = Cycle(IrohaHalf, number);
        break;
    case AiueoFullWidth:
        out = Cycle(AiueoFull, number);
        break;
    case IrohaFullWidth:
        out = Cycle(IrohaFull, number);
        break;
    case FullWidthDigits:
    case FullWidthArabic:
        out = FullWidth(QString::number(number));
        break;
    case Circled:
        out = Circle(number);
        break;
    case LeadingZero:
        // Pads to at least two digits: 5 gives 05, and 123 stays 123.
        out = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
        break;
    case Ganada:
        out = Cycle(GanadaLetters, number);
        break;
    case HeavenlyStems:
        out = Cycle(Stems, number);
        break;
    case EarthlyBranches:
        out = Cycle(Branches, number);
        break;
    case Sexagenary:
        // Stems repeat every 10 and branches every 12, so the pair repeats every 60. 1 gives the
        // first of each; 11 gives the first stem with the eleventh branch.
        out = QString(QChar(Stems[(number - 1) % 10])) + QChar(Branches[(number - 1) % 12]);
        break;
    case ChineseCountingJa:
    case TaiwaneseCounting:
    case ChineseCounting:
        out = Counting(number);
        break;
    default:
        return false;
    }
    if (out.isEmpty())
        return false;
    *text = out;
    return true;
}

}
