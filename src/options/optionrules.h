#pragma once
// The options dialog's arithmetic, without windows: the indent amount between
// points and the unit shown, the counter's text in its two forms, the tidying of
// a replacement-file name, and the help topic of each page.
#include <QString>

namespace OptionRules {
// MeasurementType 0 shows inches, 1 centimetres.
QString UnitSuffix(int measurementType);
// Points (1/72 inch) as a length in the unit.
double PointsToLength(int points, int measurementType);
// A length in the unit as whole points, an exact half going to the even neighbour.
int LengthToPoints(double length, int measurementType);
// The same length in the other unit when the unit is switched.
double ConvertLength(double length, int fromType, int toType);

// The stored counter as the field shows it: type 0 (Number/Page) in decimal, type 1
// (Folio) as the leaf number, with "v" for the back side (6 -> "3v", 5 -> "3").
QString CounterText(int counterType, int value);
// The field's text as the value to store (Folio: "3" -> 5, "3v" -> 6; 1 when unreadable).
int CounterValue(int counterType, const QString &text);

// A replacement-file name as the store gets it: a bare name goes into dataFolder,
// an extension other than ".qad" or ".qac" becomes ".qad" (".qac" without the
// database library). Empty stays empty.
QString TidyReplacementFileName(const QString &text, const QString &dataFolder, bool databaseAvailable);
// Where replacement lists named without a folder live: $XDG_DATA_HOME/Quillora
// (~/.local/share/Quillora).
QString ReplacementDataFolder();

// The pdf resolution field as a number; 0 when it is not one.
int ResolutionValue(const QString &text);

// The help topic of the page at index (General 310 ... Pdf 360; 300 otherwise).
int PageHelpContext(int pageIndex);
inline constexpr int DialogHelpContext = 300;
inline constexpr const char *DefaultAutotextSpec = "%n[%f]%n%n";
}
