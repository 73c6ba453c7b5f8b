#pragma once
// The editor ruler's geometry without a widget: where the ticks and the markers
// stand for a paragraph, which marker a mouse position picks, and where a dragged
// marker lands (snapped to the ruler's small ticks, clamped to the text area,
// rounded to whole points with halves to even).
//
// Coordinates: x in ruler pixels. The paragraph's zero (the text area's left edge)
// stands at Origin; one point is PixelsPerPoint pixels (96 dpi times the zoom), and
// the text area is TextWidthPt points wide.
#include "editor/textformat.h"

#include <QList>

#include <optional>

namespace RulerGeometry {

struct Scale {
    double Origin = 0;
    double PixelsPerPoint = 4.0 / 3.0;
    double TextWidthPt = 0;
    // unit: 0 inches, 1 centimetres (the user's MeasurementType)
    int Unit = 0;

    double ToPixels(double points) const { return Origin + points * PixelsPerPoint; }
    double ToPoints(double x) const { return (x - Origin) / PixelsPerPoint; }
};
// Points per pixel at a zoom of percent: one point is 4/3 pixels at 100 %.
Scale MakeScale(double origin, int zoomPercent, double textWidthPt, int unit);

// A tick of the scale: a labelled one at each whole unit, a middle one at each half,
// small ones between.
struct Tick {
    double X = 0;
    enum Kind { Small, Half, Whole } Type = Small;
    int Number = 0; // the whole units counted from the text's left edge (Whole only)
};
// The ticks whose x lies in [fromX, toX].
QList<Tick> Ticks(const Scale &scale, double fromX, double toX);
// The small tick's step in points: 1/8 inch, 1/4 centimetre.
double SnapStepPt(int unit);

// The paragraph as the ruler shows it (whole points, as the paragraph record holds them).
struct Indents {
    int FirstIndent = 0; // relative to the left indent
    int LeftIndent = 0;
    int RightIndent = 0;
    bool operator==(const Indents &) const = default;
};

enum class Marker { None, FirstIndent, HangingIndent, LeftIndent, RightIndent, Tab };

struct Hit {
    Marker Kind = Marker::None;
    int TabIndex = -1;
    bool operator==(const Hit &) const = default;
};

// Marker x positions.
double FirstIndentX(const Scale &scale, const Indents &indents);
double LeftIndentX(const Scale &scale, const Indents &indents);
double RightIndentX(const Scale &scale, const Indents &indents);

// Half the width of a marker's grip, in pixels.
constexpr int MarkerHalfWidth = 5;

// Which marker the point (x, y) of a ruler height pixels high picks: the first-line
// triangle in the upper half, the hanging triangle and the left box below it (box at
// the bottom), the right triangle, a tab stop on the scale; None elsewhere.
Hit HitTest(const Scale &scale, const Indents &indents, const QList<TextFormat::TabStop> &tabs, double x, double y,
            int height);

// The whole points a marker dropped at x stands for: snapped to the small ticks
// unless snap is off, halves to even.
int PointsAt(const Scale &scale, double x, bool snap);

// The paragraph after moving a marker to x, clamped so the first line and the left
// indent stay inside [0, text width - right indent - MinTextWidthPt] and the right
// indent inside [0, text width - the larger of left and first line - MinTextWidthPt].
constexpr int MinTextWidthPt = 18;
Indents DragIndent(const Scale &scale, const Indents &start, Marker marker, double x, bool snap);

// A tab stop's new position when dragged to x: inside (0, text width].
int DragTab(const Scale &scale, double x, bool snap);
// A tab dragged further than this many pixels above or below the ruler is taken off.
constexpr int TabRemoveDistance = 12;
bool TabDraggedOff(double y, int height);

}
