/*
 * Converts lengths between the document's points and the units the paragraph and tab dialogs show,
 * formats and parses the tab positions the user types, and keeps the tab dialog's sorted stop
 * list. The paragraph dialog's conversions truncate, while the tab dialog's round halves to even.
 * So 1.999 in (143.928 pt) becomes 143 pt in one dialog and 144 pt in the other.
 * WriteChangedParagraph runs after the paragraph dialog: it compares the record loaded into the
 * dialog with the one read back.
 */
#include "editor/paraunits.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace ParaUnits {

namespace {
constexpr double PointsPerUnit[TabUnitCount] = {72.0, 28.3464567, 2.83464567, 1.0, 12.0};
const char *const UnitNames[TabUnitCount] = {"in", "cm", "mm", "pt", "pi"};
}

int RoundHalfEven(double value)
{
    // The default rounding mode of the floating-point environment rounds halves to even.
    return int(std::nearbyint(value));
}

QString UnitSuffix(int measurementType)
{
    // Only 1 selects centimetres; every other value shows inches.
    return measurementType == 1 ? QStringLiteral(" cm") : QStringLiteral(" in");
}

double PointsToDisplay(int points, int measurementType)
{
    switch (measurementType) {
    case 0:
        // 108 pt shows as 1.5 in; 100 pt shows as 100 / 72 * 2.54, about 3.528 cm.
        return points / 72.0;
    case 1:
        return points / 72.0 * 2.54;
    default:
        return 0.0;
    }
}

int DisplayToPoints(double value, int measurementType)
{
    switch (measurementType) {
    case 0:
        return int(std::trunc(value * 72.0));
    case 1:
        // A small allowance keeps 2.54 cm at 72 pt although 2.54 / 2.54 * 72 falls just short.
        return int(std::trunc(value / 2.54 * 72.0 + (value >= 0 ? 1e-9 : -1e-9)));
    default:
        return 0;
    }
}

QString TabUnitName(int unit)
{
    return unit >= 0 && unit < TabUnitCount ? QString::fromLatin1(UnitNames[unit]) : QString();
}

int TabUnitToPoints(double value, int unit)
{
    // An out-of-range unit is clamped rather than refused: -1 counts as inches and 7 as picas.
    return RoundHalfEven(value * PointsPerUnit[std::clamp(unit, 0, TabUnitCount - 1)]);
}

double PointsToTabUnit(int points, int unit)
{
    return points / PointsPerUnit[std::clamp(unit, 0, TabUnitCount - 1)];
}

int TabUnitFor(int measurementType)
{
    return measurementType == 1 ? tuCentimetre : tuInch;
}

QString FormatTabPosition(int points, int measurementType, const QLocale &locale)
{
    const int unit = TabUnitFor(measurementType);
    const double value = PointsToTabUnit(points, unit);
    int decimals = 2;
    // The number of decimals follows how close the value lies to a whole number or a tenth. 108 pt
    // is 1.5 in: 0.5 off a whole number but exactly 15 tenths, so it shows as "1.5 in". 110 pt is
    // 1.5278 in and shows as "1.53 in".
    if (std::abs(value - std::round(value)) < 0.005)
        decimals = 0;
    else if (std::abs(value * 10 - std::round(value * 10)) < 0.05)
        decimals = 1;
    return locale.toString(value, 'f', decimals) + QLatin1Char(' ') + TabUnitName(unit);
}

std::optional<int> ParseTabPosition(const QString &text, int measurementType, const QLocale &locale)
{
    QString number = text.trimmed();
    int unit = TabUnitFor(measurementType);
    // Only the last two characters are tried as a unit name, case-insensitively, so "12 PT" is 12
    // points. A text that is nothing but a unit name leaves an empty number, which fails below.
    if (number.size() >= 2) {
        const QString tail = number.right(2).toLower();
        for (int u = 0; u < TabUnitCount; ++u) {
            if (tail == QLatin1String(UnitNames[u])) {
                unit = u;
                number = number.left(number.size() - 2).trimmed();
                break;
            }
        }
    }
    bool ok = false;
    const double value = locale.toDouble(number, &ok);
    // The limit keeps the value times the unit's points well inside int before rounding.
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return std::nullopt;
    return TabUnitToPoints(value, unit);
}

TTabStopList::TTabStopList(QList<TextFormat::TabStop> stops)
{
    // The first stops by position are kept when there are too many.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TextFormat::TabStop &a, const TextFormat::TabStop &b) { return a.positionPt < b.positionPt; });
    // Stops arrive in ascending position, so a repeated position only updates the earlier stop's
    // alignment and leader. Once MaxTabStops are held, each further stop returns -1 and is
    // dropped.
    for (const TextFormat::TabStop &stop : stops) {
        const qsizetype before = m_stops.size();
        const int index = Set(stop.positionPt, stop.alignment, stop.leader);
        // A stop read at an exact position (1296 twips) keeps it until it is moved.
        if (index >= 0 && m_stops.size() > before)
            m_stops[index].positionTwips = stop.positionTwips;
    }
}

int TTabStopList::Set(int positionPt, int alignment, int leader)
{
    const auto at = std::lower_bound(m_stops.begin(), m_stops.end(), positionPt,
                                     [](const TextFormat::TabStop &s, int p) { return s.positionPt < p; });
    const int index = int(at - m_stops.begin());
    if (at != m_stops.end() && at->positionPt == positionPt) {
        at->alignment = alignment;
        at->leader = leader;
        return index;
    }
    if (Count() >= MaxTabStops)
        return -1;
    m_stops.insert(index, TextFormat::TabStop{positionPt, alignment, leader});
    return index;
}

int TTabStopList::Clear(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    m_stops.removeAt(index);
    if (m_stops.isEmpty())
        return -1;
    // The selection moves to the stop that slid into the removed one's place, or else to the new
    // last stop: removing index 2 of three stops leaves two and returns min(2, 1) = 1.
    return std::min(index, Count() - 1);
}

void WriteChangedParagraph(TParaAttributes &paragraph, const TParaAttributeRecord &before,
                           const TParaAttributeRecord &after)
{
    // Fields left equal are not written, so only what the dialog changed reaches the paragraphs.
    if (after.Alignment != before.Alignment)
        paragraph.SetAlignment(after.Alignment);
    if (after.FirstIndent != before.FirstIndent)
        paragraph.SetFirstIndent(after.FirstIndent);
    if (after.LeftIndent != before.LeftIndent)
        paragraph.SetLeftIndent(after.LeftIndent);
    if (after.RightIndent != before.RightIndent)
        paragraph.SetRightIndent(after.RightIndent);
    if (after.SpaceBefore != before.SpaceBefore)
        paragraph.SetSpaceBefore(after.SpaceBefore);
    if (after.SpaceAfter != before.SpaceAfter)
        paragraph.SetSpaceAfter(after.SpaceAfter);
    if (after.LineSpacingRule != before.LineSpacingRule)
        paragraph.SetLineSpacingRule(after.LineSpacingRule);
    if (after.LineSpacing != before.LineSpacing)
        paragraph.SetLineSpacing(after.LineSpacing);
    if (after.HeadingStyle != before.HeadingStyle)
        paragraph.SetHeadingStyle(after.HeadingStyle);
}

}
