/*
 * Reads and changes character and paragraph attributes of a QTextDocument through flat records.
 * TTextAttributes and TParaAttributes act on a host's document and caret. Each setter wraps one
 * small format edit in a lambda and passes it to Change, which applies it to the selection, the
 * word at the caret, the default format or the format for the next typed text. ChangeCharFormats
 * does the fragment-level work for character and heading changes, first gathering the pieces that
 * differ and then writing them in one undo step. The list helpers turn a block's list format into
 * its visible label, including multi-level templates.
 */
#include "editor/editorattributes.h"
#include "editor/listnumbers.h"
#include "editor/wordbreak.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <cmath>

using namespace TextFormat;

// Levels 1..MaxHeadingStyle index the table at level - 1, so Heading 2 gives 14 pt, bold, italic;
// any other level, 0 included, gives a default-constructed look.
THeadingLook HeadingLook(int level)
{
    // The classic word-processor defaults for Heading 1 to 9.
    static const THeadingLook looks[MaxHeadingStyle] = {
        {16, true, false}, {14, true, true}, {13, true, false}, {14, true, false}, {13, true, true},
        {11, true, false}, {12, false, false}, {12, false, true}, {11, false, false},
    };
    if (level < 1 || level > MaxHeadingStyle)
        return {};
    return looks[level - 1];
}

// ---- character records ----------------------------------------------------------

TCharAttributeRecord CharRecordFromFormat(const QTextCharFormat &format, const QFont &defaultFont)
{
    // The default font is laid down first and format merged over it, so any property the text does
    // not set reads as the document default.
    QTextCharFormat f;
    f.setFont(defaultFont, QTextCharFormat::FontPropertiesAll);
    f.merge(format);

    TCharAttributeRecord r;
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    // The first font family wins, cut to MaxFontNameLength characters.
    r.Name = (families.isEmpty() ? defaultFont.family() : families.first()).left(MaxFontNameLength);
    // A point size is preferred and a pixel size is converted to points; with neither, Size keeps
    // the record's default. Both are truncated to whole points, so 10.5 pt gives 10.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        r.Size = int(f.fontPointSize());
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        r.Size = int(PixelsToPoints(f.intProperty(QTextFormat::FontPixelSize)));
    // Any weight above Medium counts as bold, so DemiBold (600) reads as bold.
    r.Bold = f.fontWeight() > QFont::Medium;
    r.Italic = f.fontItalic();
    r.StrikeOut = f.fontStrikeOut();
    r.UnderlineType = underlineType(f);
    r.Underline = r.UnderlineType != 0;
    r.VerticalPosition = verticalPosition(f);
    r.Color = textColor(f);
    r.BackColor = highlightColor(f);
    // A charset the format does not carry reads as DefaultCharSet.
    r.CharSet = f.hasProperty(CharSet) ? f.intProperty(CharSet) : DefaultCharSet;
    r.Pitch = f.intProperty(Pitch);
    return r;
}

namespace {

void SetName(QTextCharFormat &f, const QString &name)
{
    f.setFontFamilies({name.left(MaxFontNameLength)});
}

void SetSize(QTextCharFormat &f, int points)
{
    // The largest size a rich-edit control accepts is 1638 pt.
    f.setFontPointSize(std::clamp(points, 1, 1638));
    // Clearing the pixel size keeps an earlier pixel size from competing with the point size just
    // set.
    f.clearProperty(QTextFormat::FontPixelSize);
}

void SetBold(QTextCharFormat &f, bool on)
{
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
}

void SetUnderline(QTextCharFormat &f, bool on)
{
    // Turning underline off clears the type to 0; turning it on does nothing when some underline
    // is already set.
    if (!on)
        setUnderlineType(f, 0);
    else if (!f.fontUnderline())
        f.setFontUnderline(true); // keeps a double underline type that is already there
}

void SetUnderlineTypeOf(QTextCharFormat &f, int type)
{
    // Only types 1 and 3 survive; every other value, 2 included, removes the underline.
    setUnderlineType(f, type == 1 || type == 3 ? type : 0);
}

void SetCharSet(QTextCharFormat &f, int charSet)
{
    // The default charset is stored as no property at all and reads back through the fallback in
    // CharRecordFromFormat.
    if (charSet == DefaultCharSet)
        f.clearProperty(CharSet);
    else
        f.setProperty(CharSet, charSet);
}

void SetPitch(QTextCharFormat &f, int pitch)
{
    if (pitch == 0)
        f.clearProperty(Pitch);
    else
        f.setProperty(Pitch, pitch);
}

} // namespace

void ApplyCharRecord(QTextCharFormat &f, const TCharAttributeRecord &r)
{
    SetName(f, r.Name);
    SetSize(f, r.Size);
    SetBold(f, r.Bold);
    f.setFontItalic(r.Italic);
    f.setFontStrikeOut(r.StrikeOut);
    // The Underline flag decides: off gives type 0 whatever UnderlineType holds, on gives 3 when
    // the type is 3 and 1 otherwise.
    SetUnderlineTypeOf(f, r.Underline ? (r.UnderlineType == 3 ? 3 : 1) : 0);
    setVerticalPosition(f, r.VerticalPosition);
    setTextColor(f, r.Color);
    setHighlightColor(f, r.BackColor);
    SetCharSet(f, r.CharSet);
    SetPitch(f, r.Pitch);
}

void ChangeCharFormats(QTextDocument *document, int start, int end,
                       const std::function<void(QTextCharFormat &)> &change)
{
    if (!document || start > end)
        return;
    struct Piece {
        int from;
        int to;
        QTextCharFormat format;
    };
    QList<Piece> pieces;
    QList<std::pair<int, QTextCharFormat>> blockFormats;

    const QTextBlock first = document->findBlock(start);
    // The block holding start is always visited. With start == end no fragment qualifies, but an
    // empty paragraph at start still gets its block format changed, which Change uses for an empty
    // document.
    for (QTextBlock b = first; b.isValid() && (b.position() < end || b == first); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Each fragment is clipped to the range, so one that straddles start or end changes
            // only its inside part.
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to)
                continue;
            const QTextCharFormat old = fragment.charFormat();
            QTextCharFormat changed = old;
            change(changed);
            // Only pieces whose format actually changes are kept, so a change that alters nothing
            // opens no edit block and makes no undo step.
            if (changed != old)
                pieces.append({from, to, changed});
        }
        // A paragraph whose whole text lies in the range also gets the new format
        // for text typed into it later (its block character format).
        if (b.position() >= start && b.position() + b.length() - 1 <= end) {
            const QTextCharFormat old = b.charFormat();
            QTextCharFormat changed = old;
            change(changed);
            if (changed != old)
                blockFormats.append({b.position(), changed});
        }
    }
    if (pieces.isEmpty() && blockFormats.isEmpty())
        return;

    // Changes are applied only after the walk, because setCharFormat splits and merges fragments;
    // the edit block makes the whole change one undo step.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Piece &p : pieces) {
        cursor.setPosition(p.from);
        cursor.setPosition(p.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
    for (const auto &[position, format] : blockFormats) {
        cursor.setPosition(position);
        cursor.setBlockCharFormat(format);
    }
    cursor.endEditBlock();
}

TCursorAttributeHost::TCursorAttributeHost(QTextDocument *document) : m_document(document), m_cursor(document)
{
}

// ---- TTextAttributes ------------------------------------------------------------------

QTextCharFormat TTextAttributes::DefaultTargetFormat() const
{
    // The document default font with the host's stored default format merged over it; Change keeps
    // font properties out of the stored part.
    QTextCharFormat f;
    f.setFont(m_host->Document()->defaultFont(), QTextCharFormat::FontPropertiesAll);
    f.merge(m_host->DefaultFormat());
    return f;
}

TCharAttributeRecord TTextAttributes::Record() const
{
    QTextDocument *doc = m_host->Document();
    if (m_target == TAttributeTarget::Default)
        return CharRecordFromFormat(DefaultTargetFormat(), doc->defaultFont());
    const QTextCursor caret = m_host->Caret();
    QTextCharFormat format;
    if (caret.hasSelection()) {
        QTextCursor first(doc);
        // A cursor's char format is that of the character before its position, so selectionStart()
        // + 1 reads the first selected character.
        first.setPosition(caret.selectionStart() + 1);
        format = first.charFormat();
    } else {
        format = caret.charFormat();
    }
    return CharRecordFromFormat(format, doc->defaultFont());
}

void TTextAttributes::Change(const std::function<void(QTextCharFormat &)> &change)
{
    QTextDocument *doc = m_host->Document();
    const QTextCursor caret = m_host->Caret();

    if (m_target == TAttributeTarget::Default) {
        // For the default target the changed format sets the document default font, and what is
        // left once every font property is removed becomes the host's default format.
        QTextCharFormat f = DefaultTargetFormat();
        change(f);
        doc->setDefaultFont(f.font());
        // What the default font holds is not kept twice.
        for (int id = QTextFormat::FirstFontProperty; id <= QTextFormat::LastFontProperty; ++id)
            f.clearProperty(id);
        m_host->SetDefaultFormat(f);
        // An empty document takes the defaults at once, so the first text typed
        // carries every default attribute, colours included.
        if (doc->isEmpty()) {
            // The range 0..0 reaches only the empty paragraph's block format; the caret's format
            // is changed too so the next keystroke carries it.
            ChangeCharFormats(doc, 0, 0, change);
            QTextCharFormat insertion = caret.charFormat();
            change(insertion);
            m_host->SetInsertionFormat(insertion);
        }
        return;
    }
    // With a selection, any target but Default changes exactly the selected range.
    if (caret.hasSelection()) {
        ChangeCharFormats(doc, caret.selectionStart(), caret.selectionEnd(), change);
        return;
    }
    if (m_target == TAttributeTarget::Word) {
        const QTextBlock block = caret.block();
        // With no selection the Word target takes the word around the caret, measured inside its
        // paragraph; when that gives an empty span it falls through to the insertion format.
        const auto [start, end] = WordBreak::WordAround(block.text(), caret.position() - block.position());
        if (start < end) {
            ChangeCharFormats(doc, block.position() + start, block.position() + end, change);
            return;
        }
    }
    // The text is left alone; only the format for the next typed text changes.
    QTextCharFormat insertion = caret.charFormat();
    change(insertion);
    m_host->SetInsertionFormat(insertion);
}

void TTextAttributes::Assign(const TCharAttributeRecord &record)
{
    // Every setter below wraps its one edit in a lambda for Change, so each works the same for all
    // targets.
    Change([&](QTextCharFormat &f) { ApplyCharRecord(f, record); });
}

void TTextAttributes::SetName(const QString &name)
{
    Change([&](QTextCharFormat &f) { ::SetName(f, name); });
}

void TTextAttributes::SetSize(int points)
{
    Change([&](QTextCharFormat &f) { ::SetSize(f, points); });
}

void TTextAttributes::SetBold(bool on)
{
    Change([&](QTextCharFormat &f) { ::SetBold(f, on); });
}

void TTextAttributes::SetItalic(bool on)
{
    Change([&](QTextCharFormat &f) { f.setFontItalic(on); });
}

void TTextAttributes::SetUnderline(bool on)
{
    Change([&](QTextCharFormat &f) { ::SetUnderline(f, on); });
}

void TTextAttributes::SetStrikeOut(bool on)
{
    Change([&](QTextCharFormat &f) { f.setFontStrikeOut(on); });
}

void TTextAttributes::SetUnderlineType(int type)
{
    Change([&](QTextCharFormat &f) { SetUnderlineTypeOf(f, type); });
}

void TTextAttributes::SetVerticalPosition(int position)
{
    Change([&](QTextCharFormat &f) { setVerticalPosition(f, position); });
}

void TTextAttributes::SetColor(std::optional<QColor> color)
{
    Change([&](QTextCharFormat &f) { setTextColor(f, color); });
}

void TTextAttributes::SetBackColor(std::optional<QColor> color)
{
    Change([&](QTextCharFormat &f) { setHighlightColor(f, color); });
}

void TTextAttributes::SetCharSet(int charSet)
{
    Change([&](QTextCharFormat &f) { ::SetCharSet(f, charSet); });
}

void TTextAttributes::SetPitch(int pitch)
{
    Change([&](QTextCharFormat &f) { ::SetPitch(f, pitch); });
}

// ---- paragraph records ------------------------------------------------------------

namespace {

int NumberingStyleOf(const QTextListFormat &f)
{
    const QString prefix = f.numberPrefix();
    // A missing suffix counts as "."; ")" with prefix "(" is enclosed, ")" alone is parenthesis,
    // an empty suffix is simple, anything else is period.
    const QString suffix = f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix() : QStringLiteral(".");
    if (suffix == QLatin1String(")"))
        return prefix == QLatin1String("(") ? nsEnclosed : nsParenthesis;
    if (suffix.isEmpty())
        return nsSimple;
    return nsPeriod;
}

void SetNumberingStyleOf(QTextListFormat &f, int style)
{
    switch (style) {
    case nsParenthesis:
        f.clearProperty(QTextFormat::ListNumberPrefix);
        f.setNumberSuffix(QStringLiteral(")"));
        break;
    case nsEnclosed:
        f.setNumberPrefix(QStringLiteral("("));
        f.setNumberSuffix(QStringLiteral(")"));
        break;
    case nsSimple:
    // nsNoNumber is stored the same way as nsSimple, so it reads back as nsSimple.
    case nsNoNumber:
        f.clearProperty(QTextFormat::ListNumberPrefix);
        f.setNumberSuffix(QString());
        break;
    default:
        f.clearProperty(QTextFormat::ListNumberPrefix);
        f.setNumberSuffix(QStringLiteral("."));
        break;
    }
}

} // namespace

TParaAttributeRecord ParaRecordFromBlock(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    TParaAttributeRecord r;
    r.Alignment = alignment(f);
    r.FirstIndent = firstIndent(f);
    r.LeftIndent = leftIndent(f);
    r.RightIndent = rightIndent(f);
    r.SpaceBefore = spaceBefore(f);
    r.SpaceAfter = spaceAfter(f);
    r.LineSpacingRule = lineSpacingRule(f);
    r.LineSpacing = lineSpacingValue(f);
    // Heading levels are clamped to 0..MaxHeadingStyle; the numbering fields are filled only for a
    // paragraph in a list and keep the record's defaults otherwise.
    r.HeadingStyle = std::clamp(f.headingLevel(), 0, MaxHeadingStyle);
    r.Tabs = tabStops(f);
    if (const QTextList *list = block.textList()) {
        const QTextListFormat lf = list->format();
        r.Numbering = numberingKind(lf);
        r.NumberingStart = numberingStart(lf);
        r.NumberingStyle = NumberingStyleOf(lf);
    }
    return r;
}

QString ListItemText(const QTextListFormat &format, int number)
{
    const int kind = numberingKind(format);
    // Kinds below 2, no numbering and bullets, have no number text.
    if (kind < 2)
        return QString();
    QString text;
    if ((kind == 3 || kind == 4) && number > 0) {
        const char base = kind == 4 ? 'A' : 'a';
        // Letters count in bijective base 26: 1 gives a, 26 gives z, 27 gives aa; for 28, (28 - 1)
        // % 26 = 1 gives b, then n = 1 gives a, so "ab".
        for (int n = number; n > 0; n = (n - 1) / 26)
            text.prepend(QLatin1Char(char(base + (n - 1) % 26)));
    } else if ((kind == 5 || kind == 6) && number > 0 && number < 4000) {
        // Greedy Roman numerals for 1..3999, for example 1994 takes m, cm, xc, iv to give
        // "mcmxciv"; kind 6 upper-cases it. Numbers outside that range go on to the branch below.
        static const struct {
            int value;
            const char *digits;
        } roman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                     {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
        for (int n = number, i = 0; n > 0;) {
            if (n >= roman[i].value) {
                text += QLatin1String(roman[i].digits);
                n -= roman[i].value;
            } else {
                ++i;
            }
        }
        if (kind == 6)
            text = text.toUpper();
    } else if (!format.hasProperty(ListNumberFormat) ||
               !ListNumbers::Format(format.intProperty(ListNumberFormat), number, &text)) {
        // Reached when the format has no ListNumberFormat or ListNumbers::Format declines, which
        // also covers letter kinds below 1 and Roman kinds outside 1..3999.
        text = QString::number(number);
    }
    const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                             : QStringLiteral(".");
    // A missing suffix defaults to "." here too; prefix "(", text "iv" and suffix ")" give "(iv)".
    return format.numberPrefix() + text + suffix;
}

int ListItemNumber(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return 0;
    // itemNumber counts from 0, so with a start of 1 the third item gets 3.
    return numberingStart(list->format()) + list->itemNumber(block);
}

QString ListLabel(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return QString();
    const QTextListFormat format = list->format();
    const int kind = numberingKind(format);
    if (kind == 1)
        return listBullet(format);
    if (kind < 1)
        return QString();
    // Without a label template the label is the item text with prefix and suffix; a template
    // instead builds it from the numbers of several levels.
    const QString labelTemplate = format.stringProperty(ListLabelTemplate);
    if (labelTemplate.isEmpty())
        return ListItemText(format, ListItemNumber(block));

    // The numbers of the levels above: those of the nearest items before this one
    // at each lower level of the same group.
    const int level = listLevel(format), group = listGroup(format);
    QString numbers[9];
    // Level numbers inside a template are bare: prefix and suffix are cleared before formatting,
    // and a bullet level gives an empty string.
    auto numberOf = [](const QTextListFormat &f, int number) {
        QTextListFormat bare = f;
        bare.setNumberPrefix(QString());
        bare.setNumberSuffix(QString());
        return numberingKind(f) < 2 ? QString() : ListItemText(bare, number);
    };
    numbers[level] = numberOf(format, ListItemNumber(block));
    int lowest = level;
    int steps = 0;
    // Walks back at most 10,000 paragraphs and stops once level 0 is filled. Only lists of the
    // same non-zero group at a level below the lowest found so far count, so each level takes the
    // nearest item before this one.
    for (QTextBlock b = block.previous(); b.isValid() && lowest > 0 && steps < 10000; b = b.previous(), ++steps) {
        const QTextList *other = b.textList();
        if (!other || other == list)
            continue;
        const QTextListFormat f = other->format();
        if (group == 0 || listGroup(f) != group || listLevel(f) >= lowest)
            continue;
        lowest = listLevel(f);
        numbers[lowest] = numberOf(f, ListItemNumber(b));
    }
    for (int l = 0; l < level; ++l) {
        if (numbers[l].isEmpty())
            numbers[l] = QStringLiteral("1"); // a level above that has no item yet counts as its first
    }
    QString label;
    // %1..%9 put in the numbers of levels 0..8, % followed by any other character gives that
    // character, and a final lone % stays. With level 1 and numbers "3" and "2", "%1.%2" gives
    // "3.2"; a %N deeper than this paragraph's level is empty.
    for (qsizetype i = 0; i < labelTemplate.size(); ++i) {
        const QChar c = labelTemplate[i];
        if (c == u'%' && i + 1 < labelTemplate.size()) {
            const QChar n = labelTemplate[++i];
            if (n >= u'1' && n <= u'9')
                label += numbers[n.unicode() - u'1'];
            else
                label += n;
        } else {
            label += c;
        }
    }
    return label;
}

// ---- TParaAttributes --------------------------------------------------------------

QList<QTextBlock> TParaAttributes::TouchedBlocks() const
{
    QTextDocument *doc = m_host->Document();
    const QTextCursor caret = m_host->Caret();
    QList<QTextBlock> blocks;
    // From the paragraph holding the selection start through the one holding its end; a bare caret
    // gives just its own paragraph.
    const QTextBlock last = doc->findBlock(caret.selectionEnd());
    for (QTextBlock b = doc->findBlock(caret.selectionStart()); b.isValid(); b = b.next()) {
        blocks.append(b);
        if (b == last)
            break;
    }
    return blocks;
}

TParaAttributeRecord TParaAttributes::Record() const
{
    const QTextCursor caret = m_host->Caret();
    // With several paragraphs selected the record describes only the first.
    return ParaRecordFromBlock(m_host->Document()->findBlock(caret.selectionStart()));
}

void TParaAttributes::Change(const std::function<void(QTextBlockFormat &)> &change)
{
    QTextCursor cursor(m_host->Document());
    // One edit block for all touched paragraphs; a paragraph whose format does not change is not
    // written.
    cursor.beginEditBlock();
    for (const QTextBlock &b : TouchedBlocks()) {
        const QTextBlockFormat old = b.blockFormat();
        QTextBlockFormat changed = old;
        change(changed);
        if (changed != old) {
            cursor.setPosition(b.position());
            cursor.setBlockFormat(changed);
        }
    }
    cursor.endEditBlock();
}

void TParaAttributes::SetAlignment(int value)
{
    Change([&](QTextBlockFormat &f) { setAlignment(f, std::clamp(value, 0, 3)); });
}

void TParaAttributes::SetFirstIndent(int points)
{
    Change([&](QTextBlockFormat &f) { setFirstIndent(f, points); });
}

void TParaAttributes::SetLeftIndent(int points)
{
    Change([&](QTextBlockFormat &f) { setLeftIndent(f, points); });
}

void TParaAttributes::SetRightIndent(int points)
{
    Change([&](QTextBlockFormat &f) { setRightIndent(f, points); });
}

void TParaAttributes::SetSpaceBefore(int points)
{
    // Negative spacing is raised to 0.
    Change([&](QTextBlockFormat &f) { setSpaceBefore(f, std::max(0, points)); });
}

void TParaAttributes::SetSpaceAfter(int points)
{
    Change([&](QTextBlockFormat &f) { setSpaceAfter(f, std::max(0, points)); });
}

void TParaAttributes::SetLineSpacingRule(int rule)
{
    // Changing the rule keeps each paragraph's own spacing value, and SetLineSpacing below keeps
    // each paragraph's rule.
    Change([&](QTextBlockFormat &f) { setLineSpacing(f, rule, lineSpacingValue(f)); });
}

void TParaAttributes::SetLineSpacing(int value)
{
    Change([&](QTextBlockFormat &f) { setLineSpacing(f, lineSpacingRule(f), value); });
}

void TParaAttributes::SetTabStops(const QList<TabStop> &stops)
{
    Change([&](QTextBlockFormat &f) { setTabStops(f, stops); });
}

TabStop TParaAttributes::Tab(int index) const
{
    const QList<TabStop> stops = TabStops();
    // An index outside the tab list gives a default TabStop.
    return index >= 0 && index < stops.size() ? stops[index] : TabStop{};
}

void TParaAttributes::SetNumbering(int kind)
{
    // Kind is clamped to 0..6; kind 0 takes the paragraphs out of their lists by clearing each
    // block's object index.
    kind = std::clamp(kind, 0, 6);
    QTextDocument *doc = m_host->Document();
    const QList<QTextBlock> blocks = TouchedBlocks();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();

    if (kind == 0) {
        for (const QTextBlock &b : blocks) {
            if (!b.textList())
                continue;
            QTextBlockFormat f = b.blockFormat();
            f.setObjectIndex(-1);
            cursor.setPosition(b.position());
            cursor.setBlockFormat(f);
        }
    } else {
        // One list, the touched paragraphs being all of it: it just changes kind.
        QTextList *whole = blocks.first().textList();
        // whole survives only when the first paragraph's list has exactly as many items as there
        // are touched paragraphs and every touched paragraph is in it.
        if (whole && whole->count() == blocks.size()) {
            for (const QTextBlock &b : blocks) {
                if (b.textList() != whole) {
                    whole = nullptr;
                    break;
                }
            }
        } else {
            whole = nullptr;
        }

        // A list of the same kind just before the touched paragraphs takes precedence over
        // reshaping whole, so the numbering continues instead of restarting.
        QTextList *target = nullptr;
        const QTextBlock previous = blocks.first().previous();
        if (previous.isValid() && previous.textList() && numberingKind(previous.textList()->format()) == kind)
            target = previous.textList(); // numbering goes on from the paragraph before
        if (whole && !target) {
            // Reshaping in place keeps the list's other properties, resets its indent to 0 and
            // gives numbered kinds a "." suffix only when none is set.
            QTextListFormat lf = whole->format();
            lf.setStyle(listStyleFor(kind));
            lf.setIndent(0);
            lf.setProperty(NumberingKind, kind);
            if (kind >= 2 && !lf.hasProperty(QTextFormat::ListNumberSuffix))
                lf.setNumberSuffix(QStringLiteral("."));
            whole->setFormat(lf);
            target = whole;
        } else {
            // Otherwise the first paragraph not already in target creates a new list and each
            // later one is added to it.
            for (const QTextBlock &b : blocks) {
                if (b.textList() == target && target)
                    continue;
                if (!target) {
                    cursor.setPosition(b.position());
                    target = cursor.createList(listFormat(kind, 1));
                } else {
                    target->add(b);
                }
            }
        }
        // A list of the same kind right after joins this one.
        const QTextBlock next = blocks.last().next();
        QTextList *following = next.isValid() ? next.textList() : nullptr;
        if (following && following != target && numberingKind(following->format()) == kind) {
            // The following list's items are copied out first, since each add takes a block out of
            // that list and shrinks the count the loop would read.
            QList<QTextBlock> moved;
            for (int i = 0; i < following->count(); ++i)
                moved.append(following->item(i));
            for (const QTextBlock &b : moved)
                target->add(b);
        }
    }

    for (const QTextBlock &b : blocks) {
        const QTextBlockFormat old = b.blockFormat();
        QTextBlockFormat f = old;
        // Leaving a list drops the left indent to 0; joining one raises it to at least 10, so 4
        // becomes 10 and 20 stays 20.
        const int left = leftIndent(f);
        if (kind == 0 && left != 0)
            setLeftIndent(f, 0);
        else if (kind != 0 && left < 10)
            setLeftIndent(f, 10);
        placeFirstLine(f); // joined or left a list
        if (f == old)
            continue;
        cursor.setPosition(b.position());
        cursor.setBlockFormat(f);
    }
    cursor.endEditBlock();
}

void TParaAttributes::SetNumberingStart(int start)
{
    // Start and style belong to the list format, so each distinct list among the touched
    // paragraphs is changed once and all its items follow, even those outside the selection.
    QList<QTextList *> lists;
    for (const QTextBlock &b : TouchedBlocks())
        if (QTextList *l = b.textList(); l && !lists.contains(l))
            lists.append(l);
    QTextCursor cursor(m_host->Document());
    cursor.beginEditBlock();
    for (QTextList *l : lists) {
        QTextListFormat f = l->format();
        f.setProperty(TextFormat::NumberingStart, start);
        l->setFormat(f);
    }
    cursor.endEditBlock();
}

void TParaAttributes::SetNumberingStyle(int style)
{
    // The same holds for the numbering style.
    QList<QTextList *> lists;
    for (const QTextBlock &b : TouchedBlocks())
        if (QTextList *l = b.textList(); l && !lists.contains(l))
            lists.append(l);
    QTextCursor cursor(m_host->Document());
    cursor.beginEditBlock();
    for (QTextList *l : lists) {
        QTextListFormat f = l->format();
        SetNumberingStyleOf(f, style);
        l->setFormat(f);
    }
    cursor.endEditBlock();
}

void TParaAttributes::SetHeadingStyle(int level)
{
    level = std::clamp(level, 0, MaxHeadingStyle);
    QTextDocument *doc = m_host->Document();
    const QList<QTextBlock> blocks = TouchedBlocks();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const QTextBlock &b : blocks) {
        // The old level is read per paragraph, so paragraphs of different levels each lose their
        // own heading look.
        const int old = std::clamp(b.blockFormat().headingLevel(), 0, MaxHeadingStyle);
        const THeadingLook was = HeadingLook(old);
        const THeadingLook look = HeadingLook(level);
        // The range stops before the paragraph separator.
        ChangeCharFormats(doc, b.position(), b.position() + b.length() - 1, [&](QTextCharFormat &f) {
            // A size, weight or italic is removed only where it still equals the old heading's, so
            // text set differently by hand keeps it. Going from Heading 2 to 0, text at 14 pt,
            // bold and italic loses all three.
            if (old > 0) {
                // Take away what the old heading gave, so plain text goes back to the defaults.
                if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() == was.Size)
                    f.clearProperty(QTextFormat::FontPointSize);
                if (f.hasProperty(QTextFormat::FontWeight) && (f.fontWeight() > QFont::Medium) == was.Bold)
                    f.clearProperty(QTextFormat::FontWeight);
                if (f.hasProperty(QTextFormat::FontItalic) && f.fontItalic() == was.Italic)
                    f.clearProperty(QTextFormat::FontItalic);
            }
            if (level > 0) {
                f.setFontPointSize(look.Size);
                f.setFontWeight(look.Bold ? QFont::Bold : QFont::Normal);
                f.setFontItalic(look.Italic);
            }
        });
        QTextBlockFormat f = b.blockFormat();
        // The block's heading level is set, or cleared for level 0, after its text has been
        // changed.
        if (level > 0)
            f.setHeadingLevel(level);
        else
            f.clearProperty(QTextFormat::HeadingLevel);
        cursor.setPosition(b.position());
        cursor.setBlockFormat(f);
    }
    cursor.endEditBlock();
}
