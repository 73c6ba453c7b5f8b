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
    // paragraph, added later (numbers above stay as they are)
    LineSpacingExact, // int: the RTF \sl as read, twips for rules 3 and 4, 240ths of a line for rule 5
    StyleName,        // QString: a named paragraph style other than the headings ("Text Body")
    // list (QTextListFormat), added later
    ListLevel,         // int 0..8: the level of a multi-level list this list is
    ListGroup,         // int: lists of one group are the levels of one multi-level list
    ListNumberFormat,  // int: the RTF number format (\levelnfc) as read, for formats beyond the kinds
    ListBullet,        // QString: the bullet of a bullet list ("\u2022" when not set)
    ListLabelTemplate, // QString: a label that shows the numbers of other levels, %1..%9 for them ("%1.%2.")
    // character, added later
    Hidden,       // bool: hidden text, kept in the document but not shown
    FootnoteText, // QString on the characters of a note's mark: the note's text
    FootnoteKind, // int on the mark: 0 footnote, 1 endnote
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

// Hidden text (RTF \v) stays in the document but takes next to no room and shows
// nothing: letter spacing 1 % (Qt takes 0 % for "not set") and no ink.
inline bool isHidden(const QTextCharFormat &f) { return f.boolProperty(Hidden); }

inline void setHidden(QTextCharFormat &f, bool on)
{
    if (on) {
        f.setProperty(Hidden, true);
        f.setFontLetterSpacingType(QFont::PercentageSpacing);
        f.setFontLetterSpacing(1);
        f.setForeground(Qt::transparent);
    } else if (isHidden(f)) {
        f.clearProperty(Hidden);
        f.clearProperty(QTextFormat::FontLetterSpacing);
        f.clearProperty(QTextFormat::FontLetterSpacingType);
        f.clearForeground();
    }
}

// Text typed right after a note's mark or after hidden text is plain text: f becomes
// the format for it. False when f needs no change.
inline bool formatForTypedText(QTextCharFormat &f)
{
    const bool mark = f.hasProperty(FootnoteText);
    if (!mark && !isHidden(f))
        return false;
    if (mark) {
        f.clearProperty(FootnoteText);
        f.clearProperty(FootnoteKind);
        setVerticalPosition(f, 0);
    }
    setHidden(f, false);
    return true;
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

// The line spacing in RTF's own units, without rounding: twips for rules 3 and 4,
// 240ths of a line for the others (one and a half lines are 360). A spacing set
// exactly (1.15 lines, 13.6 pt) keeps that value as long as rule and value still
// agree with it; a later setLineSpacing() replaces it.
inline int lineSpacingTwips(const QTextBlockFormat &f)
{
    const int rule = lineSpacingRule(f), value = lineSpacingValue(f);
    const int exact = f.intProperty(LineSpacingExact);
    switch (rule) {
    case 1:
        return 360;
    case 2:
        return 480;
    case 3:
    case 4:
        return exact > 0 && std::lround(exact / 20.0) == value ? exact : value * 20;
    case 5:
        return exact > 0 && std::max(1L, std::lround(exact / 240.0)) == value ? exact : std::max(1, value) * 240;
    default:
        return 240;
    }
}

// Sets the rule and value and the matching Qt line height used for layout.
inline void setLineSpacing(QTextBlockFormat &f, int rule, int value)
{
    if (rule < 0 || rule > 5)
        rule = 0;
    f.setProperty(LineSpacingRule, rule);
    f.setProperty(LineSpacingValue, value);
    f.clearProperty(LineSpacingExact);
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

// Line spacing given exactly: rule 3 or 4 with twips, or rule 5 with 240ths of a
// line. The value becomes the nearest whole points or lines; the layout and the
// writer use the exact amount.
inline void setExactLineSpacing(QTextBlockFormat &f, int rule, int twips)
{
    if (rule == 5) {
        twips = std::clamp(twips, 1, 100 * 240);
        setLineSpacing(f, 5, std::max(1, int(std::lround(twips / 240.0))));
        f.setLineHeight(100.0 * twips / 240.0, QTextBlockFormat::ProportionalHeight);
    } else if (rule == 3 || rule == 4) {
        twips = std::clamp(twips, 0, 1584 * 20);
        setLineSpacing(f, rule, int(std::lround(twips / 20.0)));
        f.setLineHeight(twips / 15.0, rule == 3 ? QTextBlockFormat::MinimumHeight : QTextBlockFormat::FixedHeight);
    } else {
        setLineSpacing(f, rule, 0);
        return;
    }
    f.setProperty(LineSpacingExact, twips);
}

// A page break before the paragraph (Qt's own page-break policy).
inline bool pageBreakBefore(const QTextBlockFormat &f)
{
    return f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

inline void setPageBreakBefore(QTextBlockFormat &f, bool on)
{
    if (on)
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    else if (f.hasProperty(QTextFormat::PageBreakPolicy))
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
}

// The paragraph's named style other than Normal and the headings; empty for none.
inline QString styleName(const QTextBlockFormat &f) { return f.stringProperty(StyleName); }

inline void setStyleName(QTextBlockFormat &f, const QString &name)
{
    if (name.isEmpty())
        f.clearProperty(StyleName);
    else
        f.setProperty(StyleName, name);
}

// One tab stop: position in points; alignment 0 left, 1 centre, 2 right, 3 decimal, 4 bar;
// leader 0 none, 1 dots, 2 dashes, 3 underline.
// The position is held in twips: positionTwips is the exact position (a stop read
// from RTF at 1296 twips shows as 65 pt and is written back at 1296). A stop made
// or moved in points (positionTwips left at -1, or no longer rounding to
// positionPt) is at positionPt x 20 twips.
struct TabStop {
    int positionPt = 0;
    int alignment = 0;
    int leader = 0;
    int positionTwips = -1;

    int twips() const
    {
        return positionTwips >= 0 && std::lround(positionTwips / 20.0) == positionPt ? positionTwips : positionPt * 20;
    }
    static TabStop fromTwips(int twips, int alignment = 0, int leader = 0)
    {
        return {int(std::lround(twips / 20.0)), alignment, leader, twips};
    }
    bool operator==(const TabStop &o) const
    {
        return twips() == o.twips() && alignment == o.alignment && leader == o.leader;
    }
};

inline QList<TabStop> tabStops(const QTextBlockFormat &f)
{
    QList<TabStop> stops;
    const QList<QVariant> list = f.property(TabStops).toList();
    for (const QVariant &v : list) {
        const QVariantList t = v.toList();
        if (t.size() >= 3)
            stops.append({t[0].toInt(), t[1].toInt(), t[2].toInt(), t.size() > 3 ? t[3].toInt() : -1});
    }
    return stops;
}

// At most 32 stops are kept, sorted by position.
inline void setTabStops(QTextBlockFormat &f, QList<TabStop> stops)
{
    std::sort(stops.begin(), stops.end(), [](const TabStop &a, const TabStop &b) { return a.twips() < b.twips(); });
    if (stops.size() > 32)
        stops.resize(32);
    QList<QVariant> stored;
    QList<QTextOption::Tab> tabs;
    for (const TabStop &s : stops) {
        stored.append(QVariant(QVariantList{s.positionPt, s.alignment, s.leader, s.twips()}));
        QTextOption::TabType type = QTextOption::LeftTab;
        if (s.alignment == 1)
            type = QTextOption::CenterTab;
        else if (s.alignment == 2)
            type = QTextOption::RightTab;
        else if (s.alignment == 3)
            type = QTextOption::DelimiterTab;
        tabs.append(QTextOption::Tab(s.twips() / 15.0, type, QLatin1Char('.'))); // 15 twips a pixel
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

// ---- multi-level lists ----------------------------------------------------------
//
// A multi-level list is a group of QTextLists with one ListGroup number: one
// QTextList per run of items at a level (the items of level 2 under one item of
// level 1 are one QTextList, numbered from the level's start), with the level in
// ListLevel. A list without a group is a one-level list of its own. Each list
// format carries its level's label: the bullet (ListBullet), or the number kind
// with Qt's number prefix and suffix ("a)" is kind 3 with suffix ")"), or, when
// the label shows the numbers of the levels above ("1.1.1"), a template in
// ListLabelTemplate. Qt's own indent stays 0: indents are the paragraphs' own.

inline int listLevel(const QTextListFormat &f) { return std::clamp(f.intProperty(ListLevel), 0, 8); }
inline int listGroup(const QTextListFormat &f) { return f.intProperty(ListGroup); }

inline QString listBullet(const QTextListFormat &f)
{
    const QString bullet = f.stringProperty(ListBullet);
    return bullet.isEmpty() ? QString(QChar(0x2022)) : bullet;
}

// RTF number formats (\levelnfc) and the model's numbering kinds.
inline int numberingKindForNfc(int nfc)
{
    switch (nfc) {
    case 1:
        return 6;
    case 2:
        return 5;
    case 3:
        return 4;
    case 4:
        return 3;
    case 23:
    case 25:
        return 1;
    case 255:
        return 0;
    default:
        return 2; // arabic, and the numbers the model has no kind for
    }
}

inline int nfcForNumberingKind(int kind)
{
    switch (kind) {
    case 2:
        return 0;
    case 3:
        return 4;
    case 4:
        return 3;
    case 5:
        return 2;
    case 6:
        return 1;
    default:
        return 23;
    }
}

// The list's RTF number format: the one read, while it still fits the kind.
inline int numberFormat(const QTextListFormat &f)
{
    const int kind = std::clamp(numberingKind(f), 1, 6);
    if (f.hasProperty(ListNumberFormat) && numberingKindForNfc(f.intProperty(ListNumberFormat)) == kind)
        return f.intProperty(ListNumberFormat);
    return nfcForNumberingKind(kind);
}

}
