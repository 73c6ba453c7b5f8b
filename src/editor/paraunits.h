#pragma once
// Lengths of the paragraph and tab dialogs: points in the document, inches or
// centimetres (and for tab stops also millimetres, points and picas) for the user.
// The paragraph dialog truncates to whole points; the tab dialog rounds halves to even.
#include "editor/editorattributes.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace ParaUnits {

// The paragraph dialog's unit by MeasurementType: 0 inches, 1 centimetres; any
// other value converts everything to 0.
QString UnitSuffix(int measurementType); // " in", " cm"
double PointsToDisplay(int points, int measurementType);
int DisplayToPoints(double value, int measurementType);

// The tab dialog's five units, by index.
enum TabUnit { tuInch = 0, tuCentimetre, tuMillimetre, tuPoint, tuPica, TabUnitCount };
QString TabUnitName(int unit); // "in", "cm", "mm", "pt", "pi"
int TabUnitToPoints(double value, int unit);
double PointsToTabUnit(int points, int unit);
// The tab dialog's own unit for a MeasurementType (centimetres for 1, else inches).
int TabUnitFor(int measurementType);

// A stop's position as the list shows it: "3 in", "0.6 in", "1.52 cm" (0, 1 or 2 decimals).
QString FormatTabPosition(int points, int measurementType, const QLocale &locale = QLocale());
// The position typed by the user, with or without a unit name at its end ("1.5cm",
// "12 pt", "3"); nullopt when it is not a number.
std::optional<int> ParseTabPosition(const QString &text, int measurementType, const QLocale &locale = QLocale());

int RoundHalfEven(double value);

// The tab dialog's stops: sorted by position, no two at the same position, at most
// MaxTabStops of them.
class TTabStopList {
public:
    TTabStopList() = default;
    explicit TTabStopList(QList<TextFormat::TabStop> stops);
    const QList<TextFormat::TabStop> &Stops() const { return m_stops; }
    int Count() const { return int(m_stops.size()); }
    // Replaces alignment and leader of the stop at the position, or inserts a new stop
    // in its place. Returns its index, or -1 when the list is full.
    int Set(int positionPt, int alignment, int leader);
    // Removes the stop at index; returns the index to select then (-1 when none is left).
    int Clear(int index);
    void ClearAll() { m_stops.clear(); }

private:
    QList<TextFormat::TabStop> m_stops;
};

// Writes the paragraph dialog's values to the paragraphs, each only when it differs
// from what the paragraph had when the dialog opened, in the dialog's order:
// alignment, first-line, left and right indents, spacing, line spacing, heading style.
void WriteChangedParagraph(TParaAttributes &paragraph, const TParaAttributeRecord &before,
                           const TParaAttributeRecord &after);

}
