#pragma once
// How the editor's character and paragraph attributes live in a QTextDocument.
// The RTF reader and writer, the editor control and the formatting commands all
// go through these helpers, so a document means the same thing to each of them.
//
// Units: the document's layout unit is the screen pixel at 96 dpi, so points are
// stored as points * 4 / 3 in Qt's own margin, indent and tab properties (that is
// what makes the layout right), and the exact whole-point values are kept beside
// them in user properties so that reading them back never suffers rounding.
#include <QBrush>
#include <QColor>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextListFormat>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>

namespace TextFormat {

enum Property {
    // character
    UnderlineType = QTextFormat::UserProperty + 1, // int: 0 none, 1 single, 3 double
    CharSet,                                       // int, carried only
    Pitch,                                         // int: 0 default, 1 fixed, 2 variable; carried only
    // paragraph (exact whole points, see above)
    FirstIndentPt,
    LeftIndentPt,
    RightIndentPt,
    SpaceBeforePt,
    SpaceAfterPt,
    LineSpacingRule,  // int 0..5: single, one and a half, double, at least, exactly, multiple
    LineSpacingValue, // int: points for rules 3 and 4, whole lines for rule 5
    TabStops,         // QList<QVariant> of QVariantList{positionPt, alignment, leader}
    // list (QTextListFormat)
    NumberingKind,  // int: 0 none, 1 bullet, 2 arabic, 3 lower letters, 4 upper letters, 5 lower roman, 6 upper roman
    NumberingStart, // int, first number of the list
};

// Heading styles 1..9 use QTextBlockFormat::headingLevel(); 0 is plain text.

inline double PointsToPixels(double points) { return points * 96.0 / 72.0; }
inline double PixelsToPoints(double pixels) { return pixels * 72.0 / 96.0; }

// ---- character --------------------------------------------------------------

inline int underlineType(const QTextCharFormat &f)
{
    if (!f.fontUnderline())
        return 0;
    return f.intProperty(UnderlineType) == 3 ? 3 : 1;
}

inline void setUnderlineType(QTextCharFormat &f, int type)
{
    f.setFontUnderline(type != 0);
    if (type == 0)
        f.clearProperty(UnderlineType);
    else
        f.setProperty(UnderlineType, type == 3 ? 3 : 1);
}

// 0 normal, 1 subscript, 2 superscript
inline int verticalPosition(const QTextCharFormat &f)
{
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignSubScript:
        return 1;
    case QTextCharFormat::AlignSuperScript:
        return 2;
    default:
        return 0;
    }
}

inline void setVerticalPosition(QTextCharFormat &f, int position)
{
    f.setVerticalAlignment(position == 1   ? QTextCharFormat::AlignSubScript
                           : position == 2 ? QTextCharFormat::AlignSuperScript
                                           : QTextCharFormat::AlignNormal);
}

// Text colour: nullopt is "automatic" (no foreground set).
inline std::optional<QColor> textColor(const QTextCharFormat &f)
{
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return std::nullopt;
    return f.foreground().color();
}

inline void setTextColor(QTextCharFormat &f, std::optional<QColor> color)
{
    if (color)
        f.setForeground(*color);
    else
        f.clearForeground();
}

// Highlight colour: nullopt is "automatic" (none).
inline std::optional<QColor> highlightColor(const QTextCharFormat &f)
{
    if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush)
        return std::nullopt;
    return f.background().color();
}

inline void setHighlightColor(QTextCharFormat &f, std::optional<QColor> color)
{
    if (color)
        f.setBackground(*color);
    else
        f.clearBackground();
}

// ---- paragraph ---------------------------------------------------------------

// 0 left, 1 right, 2 centre, 3 justify
inline int alignment(const QTextBlockFormat &f)
{
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    if (a & Qt::AlignJustify)
        return 3;
    return 0;
}

inline void setAlignment(QTextBlockFormat &f, int value)
{
    f.setAlignment(value == 1   ? Qt::AlignRight | Qt::AlignAbsolute
                   : value == 2 ? Qt::AlignHCenter
                   : value == 3 ? Qt::AlignJustify
                                : Qt::AlignLeft | Qt::AlignAbsolute);
}

inline int pointProperty(const QTextBlockFormat &f, int exact, double pixels)
{
    return f.hasProperty(exact) ? f.intProperty(exact) : int(std::lround(PixelsToPoints(pixels)));
}

inline int firstIndent(const QTextBlockFormat &f) { return pointProperty(f, FirstIndentPt, f.textIndent()); }
inline int leftIndent(const QTextBlockFormat &f) { return pointProperty(f, LeftIndentPt, f.leftMargin()); }
inline int rightIndent(const QTextBlockFormat &f) { return pointProperty(f, RightIndentPt, f.rightMargin()); }
inline int spaceBefore(const QTextBlockFormat &f) { return pointProperty(f, SpaceBeforePt, f.topMargin()); }
inline int spaceAfter(const QTextBlockFormat &f) { return pointProperty(f, SpaceAfterPt, f.bottomMargin()); }

inline void placeFirstLine(QTextBlockFormat &f);

inline void setFirstIndent(QTextBlockFormat &f, int points)
{
    f.setProperty(FirstIndentPt, points);
    f.setTextIndent(PointsToPixels(points));
    placeFirstLine(f);
}
inline void setLeftIndent(QTextBlockFormat &f, int points)
{
    f.setProperty(LeftIndentPt, points);
    f.setLeftMargin(PointsToPixels(points));
    placeFirstLine(f);
}
inline void setRightIndent(QTextBlockFormat &f, int points)
{
    f.setProperty(RightIndentPt, points);
    f.setRightMargin(PointsToPixels(points));
}
inline void setSpaceBefore(QTextBlockFormat &f, int points)
{
    f.setProperty(SpaceBeforePt, points);
    f.setTopMargin(PointsToPixels(points));
}
inline void setSpaceAfter(QTextBlockFormat &f, int points)
{
    f.setProperty(SpaceAfterPt, points);
    f.setBottomMargin(PointsToPixels(points));
}

inline int lineSpacingRule(const QTextBlockFormat &f) { return f.intProperty(LineSpacingRule); }
inline int lineSpacingValue(const QTextBlockFormat &f) { return f.intProperty(LineSpacingValue); }

// Sets the rule and value and the matching Qt line height used for layout.
inline void setLineSpacing(QTextBlockFormat &f, int rule, int value)
{
    if (rule < 0 || rule > 5)
        rule = 0;
    f.setProperty(LineSpacingRule, rule);
    f.setProperty(LineSpacingValue, value);
    switch (rule) {
    case 1:
        f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        break;
    case 2:
        f.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        break;
    case 3:
        f.setLineHeight(PointsToPixels(value), QTextBlockFormat::MinimumHeight);
        break;
    case 4:
        f.setLineHeight(PointsToPixels(value), QTextBlockFormat::FixedHeight);
        break;
    case 5:
        f.setLineHeight(100.0 * std::max(1, value), QTextBlockFormat::ProportionalHeight);
        break;
    default:
        f.setLineHeight(0, QTextBlockFormat::SingleHeight);
        break;
    }
}

// One tab stop: position in points; alignment 0 left, 1 centre, 2 right, 3 decimal, 4 bar;
// leader 0 none, 1 dots, 2 dashes, 3 underline.
struct TabStop {
    int positionPt = 0;
    int alignment = 0;
    int leader = 0;
    bool operator==(const TabStop &) const = default;
};

inline QList<TabStop> tabStops(const QTextBlockFormat &f)
{
    QList<TabStop> stops;
    const QList<QVariant> list = f.property(TabStops).toList();
    for (const QVariant &v : list) {
        const QVariantList t = v.toList();
        if (t.size() == 3)
            stops.append({t[0].toInt(), t[1].toInt(), t[2].toInt()});
    }
    return stops;
}

// At most 32 stops are kept, sorted by position.
inline void setTabStops(QTextBlockFormat &f, QList<TabStop> stops)
{
    std::sort(stops.begin(), stops.end(), [](const TabStop &a, const TabStop &b) { return a.positionPt < b.positionPt; });
    if (stops.size() > 32)
        stops.resize(32);
    QList<QVariant> stored;
    QList<QTextOption::Tab> tabs;
    for (const TabStop &s : stops) {
        stored.append(QVariant(QVariantList{s.positionPt, s.alignment, s.leader}));
        QTextOption::TabType type = QTextOption::LeftTab;
        if (s.alignment == 1)
            type = QTextOption::CenterTab;
        else if (s.alignment == 2)
            type = QTextOption::RightTab;
        else if (s.alignment == 3)
            type = QTextOption::DelimiterTab;
        tabs.append(QTextOption::Tab(PointsToPixels(s.positionPt), type, QLatin1Char('.')));
    }
    if (stops.isEmpty()) {
        f.clearProperty(TabStops);
        f.clearProperty(QTextFormat::TabPositions);
    } else {
        f.setProperty(TabStops, stored);
        f.setTabPositions(tabs);
    }
}

// ---- numbering ---------------------------------------------------------------
//
// Lists are placed as word processors place them: the text of a list paragraph
// starts at its left indent and the marker (bullet or number) at left indent +
// first indent. Qt would add the list's own indent (indent level x indentWidth)
// on top of the block's left margin and draw the marker just before the first
// line's text, so:
// - every list format has indent 0, the block's left margin alone is the left indent;
// - a paragraph in a list carries QTextFormat::ListStyle = ListStyleUndefined in
//   its block format, which keeps Qt from drawing the marker; the editor draws it
//   at left indent + first indent (TextDecorations::PaintListMarkers). The list
//   format keeps its real style.
// - Qt's first-line indent (textIndent) of a list paragraph is where the text after
//   the marker starts, relative to the left indent: 0 for a hanging first line
//   (first indent below 0), otherwise the next default tab stop past the marker
//   (stops every ListTabPt from the text's left edge), as a tab after the marker
//   goes there. FirstIndentPt always holds the paragraph's own first indent, which
//   is what the attribute records, the ruler and the RTF writer use.
// placeFirstLine() brings textIndent and the ListStyle mark in line with the list
// membership; it runs whenever an indent is set and whenever a paragraph joins or
// leaves a list.

// Distance of the default tab stops used after a list marker (half an inch).
constexpr int ListTabPt = 36;

// Qt's textIndent, in pixels, of a list paragraph with these indents (see above).
inline double listTextIndent(int leftPt, int firstPt)
{
    if (firstPt < 0)
        return 0;
    const int marker = std::max(0, leftPt + firstPt);
    const int next = (marker / ListTabPt + 1) * ListTabPt;
    return PointsToPixels(next - leftPt);
}

// True when the editor draws the marker of this list paragraph itself.
inline bool markerDrawnByEditor(const QTextBlockFormat &f)
{
    return f.objectIndex() >= 0 && f.hasProperty(QTextFormat::ListStyle) &&
           f.intProperty(QTextFormat::ListStyle) == QTextListFormat::ListStyleUndefined;
}

inline void placeFirstLine(QTextBlockFormat &f)
{
    const bool inList = f.objectIndex() >= 0;
    if (!inList) {
        f.clearProperty(QTextFormat::ListStyle);
        if (f.hasProperty(FirstIndentPt))
            f.setTextIndent(PointsToPixels(f.intProperty(FirstIndentPt)));
        return;
    }
    // The exact values first: textIndent stops being the first indent here.
    const int first = firstIndent(f);
    f.setProperty(FirstIndentPt, first);
    f.setTextIndent(listTextIndent(leftIndent(f), first));
    f.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
}

inline QTextListFormat::Style listStyleFor(int kind)
{
    switch (kind) {
    case 2:
        return QTextListFormat::ListDecimal;
    case 3:
        return QTextListFormat::ListLowerAlpha;
    case 4:
        return QTextListFormat::ListUpperAlpha;
    case 5:
        return QTextListFormat::ListLowerRoman;
    case 6:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

inline int numberingKind(const QTextListFormat &f)
{
    if (f.hasProperty(NumberingKind))
        return f.intProperty(NumberingKind);
    switch (f.style()) {
    case QTextListFormat::ListDecimal:
        return 2;
    case QTextListFormat::ListLowerAlpha:
        return 3;
    case QTextListFormat::ListUpperAlpha:
        return 4;
    case QTextListFormat::ListLowerRoman:
        return 5;
    case QTextListFormat::ListUpperRoman:
        return 6;
    default:
        return 1;
    }
}

// A list format for numbering kind 1..6 starting at start; numbers get a period after them.
inline QTextListFormat listFormat(int kind, int start = 1)
{
    QTextListFormat f;
    f.setStyle(listStyleFor(kind));
    f.setIndent(0); // the block's left margin is the whole left indent
    f.setProperty(NumberingKind, kind);
    f.setProperty(NumberingStart, start);
    if (kind >= 2)
        f.setNumberSuffix(QStringLiteral("."));
    return f;
}

inline int numberingStart(const QTextListFormat &f)
{
    return f.hasProperty(NumberingStart) ? f.intProperty(NumberingStart) : 1;
}

}
