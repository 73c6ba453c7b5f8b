/*
 * Turns a QTextDocument into RTF bytes in two passes over its blocks. collect() first sends every
 * fragment through props(), which fills the font, colour, list-group, style-name and
 * editorial-mark tables as a side effect, so writeHeader() can write complete tables before any
 * text. writeBlock() then writes each paragraph, and switchTo() compares each run's wanted
 * CharProps with m_cur so that only the control words that differ are written. The m_space flag is
 * shared by all output helpers and decides whether a space must separate the last control word
 * from the text that follows. Each public RtfWriter call builds a fresh Writer and runs it once.
 */
#include "editor/rtfwriter.h"

#include "editor/codepage.h"
#include "editor/expansion.h"
#include "editor/lineanchor.h"
#include "editor/editorattributes.h"
#include "editor/editorialmark.h"
#include "editor/rtfpicture.h"
#include "editor/textformat.h"
#include "common/translator.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QImageWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Fonts are told apart by family, charset and pitch; runs that agree on all three share one
// \fonttbl entry.
struct FontKey {
    QString name;
    int charSet = 0;
    int pitch = 0;
    bool operator==(const FontKey &) const = default;
};

// Hashes the same three fields that operator== compares, so FontKey can key m_fontIndex.
size_t qHash(const FontKey &k, size_t seed = 0) { return qHashMulti(seed, k.name, k.charSet, k.pitch); }

// Character attributes as RTF sees them; colour fields are colour-table indexes (0 automatic).
struct CharProps {
    // Index into m_fonts, written after \f.
    int font = 0;
    // RTF's \fs unit: 24 half points are 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    // 0 is none and 3 is double; switchTo() writes any other nonzero value as a single underline.
    int underline = 0;
    // 1 is subscript and 2 superscript; switchTo() treats any other value as normal.
    int position = 0;
    int foreground = 0;
    int background = 0;
    bool shading = false; // background written as \chcbpat rather than \highlight
    bool hidden = false;
    int mark = 0; // editorial mark: the character style \cs(MarkStyleBase + mark)
    QString abbreviation; // an expansion's: {\*\quilloraexpan ...} before the characters
    bool operator==(const CharProps &) const = default;
};

// Character styles of the editorial marks are numbered from here (paragraph styles from 10).
constexpr int MarkStyleBase = 200;

// The colours Word can show as a highlight; others are written as character shading.
bool isWordHighlightColour(QRgb rgb)
{
    static const QRgb colours[] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
                                   0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};
    // Alpha is masked off, so a translucent colour still matches its opaque entry.
    const QRgb v = rgb & 0xFFFFFF;
    return std::find(std::begin(colours), std::end(colours), v) != std::end(colours);
}

// A single UTF-16 unit in one of the listed ranges is enough for the whole run to get associated
// right-to-left properties.
bool hasRightToLeft(QStringView s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

// Two list formats label alike when every property that shapes the label matches. collect() uses
// this to decide whether two lists at the same level may share one \ls.
bool sameLabel(const QTextListFormat &a, const QTextListFormat &b)
{
    using namespace TextFormat;
    return numberingKind(a) == numberingKind(b) && numberFormat(a) == numberFormat(b)
           && numberingStart(a) == numberingStart(b) && listBullet(a) == listBullet(b)
           && a.numberPrefix() == b.numberPrefix() && a.numberSuffix() == b.numberSuffix()
           && a.stringProperty(ListLabelTemplate) == b.stringProperty(ListLabelTemplate);
}

class Writer {
public:
    // The default font is captured here; it supplies font 0 and the size for runs that have none.
    Writer(const QTextDocument *document, const QTextDocument *resources, bool fragment)
        : m_doc(document), m_resources(resources), m_fragment(fragment), m_defaultFont(document->defaultFont())
    {
    }

    QByteArray run();

private:
    void collect();
    void writeHeader();
    void writeBlock(const QTextBlock &block, bool last);
    void writeListTables();
    void writePicture(const QTextImageFormat &format);
    void writeNote(const QTextCharFormat &format);
    void writeLevelText(const QTextListFormat &format, int level);

    CharProps props(const QTextCharFormat &format);
    int fontIndex(const FontKey &key);
    int colourIndex(const QColor &colour);
    void switchTo(const CharProps &want);
    void switchRightToLeft(const CharProps &want);
    // LibreOffice holds back the text after \super until \nosupersub or the end of the group
    // and drops it at \plain or across \par: so superscript is always ended explicitly.
    void endSuperscript()
    {
        if (m_cur.position == 2) {
            word("nosupersub");
            m_cur.position = 0;
        }
    }

    // Only sets m_space. text() writes the delimiting space lazily, and only before printable
    // ASCII, because a backslash, brace or line break already ends a control word.
    void word(const char *w) { m_out += '\\'; m_out += w; m_space = true; }
    void word(const char *w, int n)
    {
        m_out += '\\';
        m_out += w;
        m_out += QByteArray::number(n);
        m_space = true;
    }
    void text(QStringView s);
    // Readers ignore CR LF, so the break only shapes the output; it also ends the control word
    // before it, so no space is owed afterwards.
    void lineEnd() { m_out += "\r\n"; m_space = false; }

    const QTextDocument *m_doc;
    const QTextDocument *m_resources;
    bool m_fragment;
    QFont m_defaultFont;

    QByteArray m_out;
    bool m_space = false; // the last control word still needs its delimiter before text
    CharProps m_cur;
    // The associated (right-to-left) properties last written in this paragraph.
    CharProps m_curRtl;
    bool m_rtlWritten = false;

    QList<FontKey> m_fonts;
    QHash<FontKey, int> m_fontIndex;
    QList<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndex;
    // Indexed by heading level 1..9; entry 0 is unused.
    bool m_headings[10] = {};
    // Lists by group (one \ls each): the lists of each level of the group.
    QList<QList<const QTextList *>> m_groups;
    QHash<const QTextList *, int> m_listIndex; // list -> its group's \ls
    QHash<int, int> m_groupIndex;              // ListGroup -> \ls
    QStringList m_styleNames;                  // named styles, \s10 onwards
    // Indexed by mark number from 1 to Count, hence the extra slot.
    bool m_marksUsed[EditorialMarks::Count + 1] = {};
};

// Returns the index of an equal key or appends the key. Indexes start at 0 and never change
// afterwards, so a key met in collect() and again in writeBlock() gets the same \f number.
int Writer::fontIndex(const FontKey &key)
{
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int index = int(m_fonts.size());
    m_fonts.append(key);
    m_fontIndex.insert(key, index);
    return index;
}

// Colours are keyed on RGB alone. Indexes start at 1 because entry 0 of \colortbl means automatic:
// the first colour added gets 1, the second 2.
int Writer::colourIndex(const QColor &colour)
{
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    const auto it = m_colourIndex.constFind(rgb);
    if (it != m_colourIndex.constEnd())
        return *it;
    m_colours.append(rgb);
    const int index = int(m_colours.size()); // entry 0 is "automatic"
    m_colourIndex.insert(rgb, index);
    return index;
}

// Maps a Qt character format to CharProps. As a side effect it registers the format's font,
// colours and mark in the writer's tables.
CharProps Writer::props(const QTextCharFormat &f)
{
    CharProps p;
    FontKey key;
    // The first non-empty family wins. Without one, the document's default family is used, which
    // collect() put at index 0.
    const QStringList families = f.fontFamilies().toStringList();
    for (const QString &family : families) {
        if (!family.isEmpty()) {
            key.name = family;
            break;
        }
    }
    if (key.name.isEmpty())
        key.name = m_defaultFont.family();
    // Clamped to the ranges RTF gives these words: \fcharset takes a byte and \fprq takes 0 to 2.
    key.charSet = std::clamp(f.intProperty(TextFormat::CharSet), 0, 255);
    key.pitch = std::clamp(f.intProperty(TextFormat::Pitch), 0, 2);
    p.font = fontIndex(key);

    // Size falls back from the format's points to its pixels (0.75 points per pixel at 96 dpi),
    // then to the default font. For example, a 16 px format gives 12 pt.
    double points = f.fontPointSize();
    if (points <= 0 && f.hasProperty(QTextFormat::FontPixelSize))
        points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    if (points <= 0)
        points = m_defaultFont.pointSizeF() > 0 ? m_defaultFont.pointSizeF() : m_defaultFont.pixelSize() * 0.75;
    // Applies only when no explicit point size is set. For example, adjustment 1 on 12 pt gives
    // 14.4 pt, which is 28.8 half points, rounded to 29.
    if (f.hasProperty(QTextFormat::FontSizeAdjustment) && !f.hasProperty(QTextFormat::FontPointSize)) {
        // Qt's HTML sizes (<h1>, <small>): each step is a factor of 1.2.
        points *= std::pow(1.2, std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment), -2, 4));
    }
    // Keeps \fs between 1 and 1638 points.
    p.halfPoints = std::clamp(int(std::lround(points * 2)), 2, 3276);

    // A weight must be set and be at least DemiBold; an unset weight counts as normal.
    p.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
    p.italic = f.fontItalic();
    p.strike = f.fontStrikeOut();
    p.underline = TextFormat::underlineType(f);
    p.hidden = TextFormat::isHidden(f);
    p.position = TextFormat::verticalPosition(f);
    p.mark = EditorialMarks::Of(f);
    p.abbreviation = Expansions::Of(f);
    if (p.mark != 0)
        m_marksUsed[p.mark] = true;
    // Fully transparent colours count as unset, and hidden text gets no foreground colour.
    if (const auto fg = TextFormat::textColor(f); fg && fg->alpha() > 0 && !p.hidden)
        p.foreground = colourIndex(*fg);
    // A background in Word's highlight set is written as \highlight, any other colour as \chcbpat
    // shading; see switchTo().
    if (const auto bg = TextFormat::highlightColor(f); bg && bg->alpha() > 0) {
        p.background = colourIndex(*bg);
        p.shading = !isWordHighlightColour(bg->rgb());
    }
    return p;
}

// Runs before writeHeader(). Every format the body will need goes through props() here, so every
// font, colour and mark index that writeBlock() uses is already in the header's tables.
void Writer::collect()
{
    // Font 0 is the document's default font (\deff0).
    fontIndex(FontKey{m_defaultFont.family(), 0, 0});
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const int heading = block.blockFormat().headingLevel();
        if (heading >= 1 && heading <= 9)
            m_headings[heading] = true;
        if (const QTextList *list = block.textList(); list && !m_listIndex.contains(list)) {
            // The levels of a multi-level list share one \ls; a list of its own has one alone.
            const QTextListFormat format = list->format();
            const int group = TextFormat::listGroup(format);
            // A list with a nonzero ListGroup joins the \ls already recorded for that group; group
            // 0 always starts a new \ls.
            int ls = group != 0 ? m_groupIndex.value(group) : 0;
            // A level labelled differently from the same level before it starts a list of its own.
            if (ls != 0) {
                // For example, a group whose first level-1 list is numbered "1." meets a later
                // level-1 list that is bulleted. The second list gets a new \ls, and m_groupIndex
                // then points the group at that new \ls for the lists after it.
                for (const QTextList *other : std::as_const(m_groups[ls - 1])) {
                    if (TextFormat::listLevel(other->format()) == TextFormat::listLevel(format)
                        && !sameLabel(other->format(), format)) {
                        ls = 0;
                        break;
                    }
                }
            }
            if (ls == 0) {
                m_groups.append(QList<const QTextList *>());
                // \ls numbers start at 1, so ls - 1 indexes m_groups.
                ls = int(m_groups.size());
                if (group != 0)
                    m_groupIndex.insert(group, ls);
            }
            m_groups[ls - 1].append(list);
            m_listIndex.insert(list, ls);
        }
        // Headings use their own \s1..\s9 and are left out. Each other name is kept once, in the
        // order first seen, for \s10 onwards.
        if (const QString style = TextFormat::styleName(block.blockFormat());
            !style.isEmpty() && heading == 0 && !m_styleNames.contains(style))
            m_styleNames.append(style);
        // A block of length 1 holds only its paragraph separator. Its char format still goes
        // through props() because writeBlock() writes it for an empty paragraph.
        if (block.length() == 1)
            props(block.charFormat()); // the mark of an empty paragraph is written
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            props(it.fragment().charFormat());
    }
}

void Writer::text(QStringView s)
{
    for (const QChar qc : s) {
        const char16_t u = qc.unicode();
        if (u >= 0x20 && u < 0x80) {
            // The pending space only ends the previous control word; readers do not take it as
            // text.
            if (m_space) {
                m_out += ' ';
                m_space = false;
            }
            if (u == '\\' || u == '{' || u == '}')
                m_out += '\\';
            m_out += char(u);
            continue;
        }
        switch (u) {
        case '\t':
            word("tab");
            continue;
        // U+2028 is Qt's line separator; it becomes a line break inside the paragraph.
        case 0x2028:
            word("line");
            continue;
        case 0x00A0:
            m_out += "\\~";
            m_space = false;
            continue;
        case 0x00AD:
            m_out += "\\-";
            m_space = false;
            continue;
        case 0x2011:
            m_out += "\\_";
            m_space = false;
            continue;
        default:
            break;
        }
        // The remaining C0 controls, such as CR and LF, are dropped.
        if (u < 0x20)
            continue;
        // \uN takes a signed 16-bit number; one fallback character follows (\uc1).
        m_out += "\\u";
        m_out += QByteArray::number(int(qint16(u)));
        const int fallback = CodePage::toWindows1252(u);
        if (fallback >= 0x80) {
            static const char hex[] = "0123456789abcdef";
            m_out += "\\'";
            m_out += hex[fallback >> 4];
            m_out += hex[fallback & 15];
        } else {
            m_out += '?';
        }
        // \'hh and '?' end in non-letters, so no space is owed.
        m_space = false;
    }
}

// Emits only the words that differ between m_cur and want, then makes want current. \plain and \cs
// come first, because they reset or set what the later words refine.
void Writer::switchTo(const CharProps &want)
{
    // Shading is switched off by starting from plain text again: LibreOffice takes
    // \chcbpat0 for an explicit "no shading" that later shows as black text.
    // A character style ends only with \plain as well.
    if ((m_cur.shading && m_cur.background != 0 && (want.background != m_cur.background || !want.shading)) ||
        (m_cur.mark != 0 && want.mark != m_cur.mark)) {
        endSuperscript();
        word("plain");
        // \plain resets every character attribute, so all of want's differing fields are written
        // below. m_rtlWritten is cleared so the next right-to-left run writes its associated
        // properties again.
        m_cur = CharProps();
        m_rtlWritten = false;
    }
    // Going back to no mark needs no word here: the \plain above has already ended the style.
    if (want.mark != m_cur.mark && want.mark != 0)
        word("cs", MarkStyleBase + want.mark);
    if (want.font != m_cur.font)
        word("f", want.font);
    if (want.halfPoints != m_cur.halfPoints)
        word("fs", want.halfPoints);
    if (want.bold != m_cur.bold)
        want.bold ? word("b") : word("b", 0);
    if (want.italic != m_cur.italic)
        want.italic ? word("i") : word("i", 0);
    if (want.strike != m_cur.strike)
        want.strike ? word("strike") : word("strike", 0);
    if (want.underline != m_cur.underline)
        word(want.underline == 3 ? "uldb" : want.underline ? "ul" : "ulnone");
    if (want.position != m_cur.position)
        word(want.position == 1 ? "sub" : want.position == 2 ? "super" : "nosupersub");
    if (want.hidden != m_cur.hidden)
        want.hidden ? word("v") : word("v", 0);
    // The group is written only when the expansion changes, so neighbouring fragments of one
    // expansion share a single group.
    if (want.abbreviation != m_cur.abbreviation) {
        // Skipped by other readers; an empty one ends the expansion.
        m_out += "{\\*\\quilloraexpan";
        if (!want.abbreviation.isEmpty()) {
            m_out += ' ';
            m_out += Expansions::Encode(want.abbreviation);
        }
        m_out += '}';
        m_space = false;
    }
    if (want.foreground != m_cur.foreground)
        word("cf", want.foreground);
    // The old background is cleared with its own word before the new one is set: going from
    // highlight 3 to shading 5 writes \highlight0 then \chcbpat5. A shading background never
    // reaches the clear, because the \plain above has already removed it.
    if (want.background != m_cur.background || want.shading != m_cur.shading) {
        if (m_cur.background != 0)
            word(m_cur.shading ? "chcbpat" : "highlight", 0);
        if (want.background != 0)
            word(want.shading ? "chcbpat" : "highlight", want.background);
    }
    m_cur = want;
}

// Hebrew and Arabic text takes its font, size and style from the associated properties in
// Word and LibreOffice; they are written for runs that hold such text.
void Writer::switchRightToLeft(const CharProps &want)
{
    // Only font, size, bold and italic are compared; when they match the values last written,
    // nothing is written.
    if (m_rtlWritten && m_curRtl.font == want.font && m_curRtl.halfPoints == want.halfPoints
        && m_curRtl.bold == want.bold && m_curRtl.italic == want.italic)
        return;
    // The associated words sit between \rtlch and \ltrch, so the run's own direction stays
    // left-to-right.
    word("rtlch");
    word("af", want.font);
    word("afs", want.halfPoints);
    want.bold ? word("ab") : word("ab", 0);
    want.italic ? word("ai") : word("ai", 0);
    word("ltrch");
    m_curRtl = want;
    m_rtlWritten = true;
}

// Writes the parts in the order RTF expects: font table, colour table, stylesheet, then the list
// tables.
void Writer::writeHeader()
{
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    lineEnd();
    m_out += "{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        const FontKey &font = m_fonts[i];
        m_out += "{";
        word("f", i);
        word("fnil");
        word("fcharset", font.charSet);
        if (font.pitch)
            word("fprq", font.pitch);
        text(font.name);
        m_out += ";}";
        m_space = false;
    }
    m_out += "}";
    lineEnd();
    // The ';' right after \colortbl is the empty entry 0, the automatic colour; this is why
    // colourIndex() starts at 1.
    m_out += "{\\colortbl;";
    for (QRgb rgb : m_colours) {
        word("red", qRed(rgb));
        word("green", qGreen(rgb));
        word("blue", qBlue(rgb));
        m_out += ';';
        m_space = false;
    }
    m_out += "}";
    lineEnd();
    // Heading styles carry no formatting of their own: the paragraphs say it all.
    m_out += "{\\stylesheet{\\ql\\f0\\fs24 Normal;}";
    // Only levels that collect() saw get a style. Each paragraph writes its own \s and
    // \outlinelevel, so these entries only name the level.
    for (int level = 1; level <= 9; ++level) {
        if (!m_headings[level])
            continue;
        m_out += "{";
        word("s", level);
        word("outlinelevel", level - 1);
        m_out += "\\ql\\li0\\ri0\\sb0\\sa0\\f0\\fs24\\b0\\i0\\sbasedon0\\snext0 heading ";
        m_out += QByteArray::number(level);
        m_out += ";}";
        m_space = false;
    }
    // Other named styles keep their names; their formatting is in the paragraphs.
    for (int i = 0; i < m_styleNames.size(); ++i) {
        m_out += "{";
        // The i-th distinct name is \s(10+i), the same number writeBlock() derives from
        // m_styleNames.indexOf().
        word("s", 10 + i);
        word("ql");
        word("sbasedon", 0);
        text(m_styleNames[i]);
        m_out += ";}";
        m_space = false;
    }
    // The editorial marks as named character styles: their look is the editor's own.
    for (int mark = 1; mark <= EditorialMarks::Count; ++mark) {
        if (!m_marksUsed[mark])
            continue;
        // The \* lets readers that do not know the style skip it. Mark n becomes \cs(200+n).
        m_out += "{\\*";
        word("cs", MarkStyleBase + mark);
        word("additive");
        text(EditorialMarks::Name(mark));
        m_out += ";}";
        m_space = false;
    }
    m_out += "}";
    lineEnd();
    writeListTables();
}

// The label of a level as \leveltext: its length, then its characters, the level
// numbers as \'00..\'08; \levelnumbers gives their places.
void Writer::writeLevelText(const QTextListFormat &format, int level)
{
    // Builds the label, with each level-number placeholder stored as a character from 0 to 8.
    QString label;
    // Kinds 0 and 1 are bullets: the bullet string is the whole label.
    if (TextFormat::numberingKind(format) <= 1) {
        label = TextFormat::listBullet(format);
    } else if (const QString templ = format.stringProperty(TextFormat::ListLabelTemplate); !templ.isEmpty()) {
        for (qsizetype i = 0; i < templ.size(); ++i) {
            // "%n" with n from 1 to 9 becomes placeholder n-1. After any other character the % is
            // dropped and the character kept, and a lone % at the end stays. For example, "%1.%2"
            // becomes placeholder 0, '.', placeholder 1.
            if (templ[i] == u'%' && i + 1 < templ.size()) {
                const QChar n = templ[++i];
                label += n >= u'1' && n <= u'9' ? QChar(char16_t(n.unicode() - u'1')) : n;
            } else {
                label += templ[i];
            }
        }
    } else {
        // Without a template the label is prefix, this level's number, then suffix, where the
        // suffix defaults to ".". For example, level 2 with prefix "(" and suffix ")" gives "(",
        // placeholder 2, ")".
        const QString suffix =
            format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
        label = format.numberPrefix() + QChar(char16_t(level)) + suffix;
    }
    label.remove(u';'); // it would end the label
    static const char hex[] = "0123456789abcdef";
    auto hexByte = [this](int v) {
        m_out += "\\'";
        m_out += hex[(v >> 4) & 15];
        m_out += hex[v & 15];
        m_space = false;
    };
    m_out += "{\\leveltext";
    // The length byte counts label characters, capped at 255 because it is a single byte.
    hexByte(int(std::min<qsizetype>(label.size(), 255)));
    QByteArray numbers;
    for (qsizetype i = 0; i < label.size() && i < 255; ++i) {
        const char16_t c = label[i].unicode();
        // Placeholder offsets count from 1 because offset 0 of \leveltext holds the length. For
        // "%1.%2" the text is \'03\'00.\'01 and \levelnumbers is \'01\'03.
        if (c < 9) {
            hexByte(c);
            numbers += "\\'";
            numbers += hex[((i + 1) >> 4) & 15];
            numbers += hex[(i + 1) & 15];
        } else {
            text(QStringView(label).mid(i, 1));
        }
    }
    m_out += ";}{\\levelnumbers" + numbers + ";}";
    m_space = false;
}

// Writes one \list with nine levels for each group, then a \listoverridetable that maps \ls n to
// list id 1000+n, the \ls numbers writeBlock() uses.
void Writer::writeListTables()
{
    if (m_groups.isEmpty())
        return;
    m_out += "{\\*\\listtable";
    lineEnd();
    for (int n = 1; n <= m_groups.size(); ++n) {
        const QList<const QTextList *> &lists = m_groups[n - 1];
        // Each level's format from the first list at that level; levels nobody uses
        // number as the lowest level used does.
        std::optional<QTextListFormat> formats[9];
        // The first list seen at a level supplies that level's format; listLevel is used directly
        // as the slot index.
        for (const QTextList *list : lists) {
            const int level = TextFormat::listLevel(list->format());
            if (!formats[level])
                formats[level] = list->format();
        }
        // The fallback is the format of the lowest level in use.
        QTextListFormat fallback = lists.first()->format();
        for (const auto &f : formats) {
            if (f) {
                fallback = *f;
                break;
            }
        }
        // A group holding a single list is marked \listhybrid. The id 1000+n ties this \list to
        // its \listoverride below.
        m_out += "{\\list\\listtemplateid" + QByteArray::number(1000 + n) + (lists.size() == 1 ? "\\listhybrid" : "");
        for (int level = 0; level < 9; ++level) {
            const bool used = formats[level].has_value();
            QTextListFormat format = used ? *formats[level] : fallback;
            // Unused levels lose the template and the prefix. If the fallback numbers, their label
            // is just their own number and the fallback's suffix.
            if (!used) {
                format.clearProperty(TextFormat::ListLabelTemplate);
                format.clearProperty(QTextFormat::ListNumberPrefix);
            }
            const int nfc = TextFormat::numberFormat(format);
            m_out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc)
                     + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat"
                     + QByteArray::number(TextFormat::numberingStart(format));
            writeLevelText(format, level);
            m_out += "}";
        }
        m_out += "{\\listname ;}\\listid" + QByteArray::number(1000 + n) + "}";
        lineEnd();
    }
    m_out += "}";
    lineEnd();
    m_out += "{\\*\\listoverridetable";
    for (int n = 1; n <= m_groups.size(); ++n)
        m_out += "{\\listoverride\\listid" + QByteArray::number(1000 + n) + "\\listoverridecount0\\ls"
                 + QByteArray::number(n) + "}";
    m_out += "}";
    lineEnd();
}

// Writes one paragraph: an optional \listtext, then \pard\plain and the paragraph properties, then
// its runs. It ends with \par, except for a fragment's last block.
void Writer::writeBlock(const QTextBlock &block, bool last)
{
    const QTextBlockFormat bf = block.blockFormat();
    const QTextList *list = block.textList();
    m_space = false;

    // The list number as text, for readers that do not know lists.
    if (list) {
        // A separate group whose own \pard\plain resets the state inside it, so m_cur is left as
        // it is.
        m_out += "{\\listtext\\pard\\plain";
        m_space = true;
        text(ListLabel(block));
        word("tab");
        m_out += "}";
        m_space = false;
    }

    m_out += "\\pard\\plain";
    m_space = true;
    // \plain has just been written, so both current states go back to defaults and the first run
    // writes everything it differs in.
    m_cur = CharProps();
    m_rtlWritten = false;
    const int heading = bf.headingLevel();
    if (heading >= 1 && heading <= 9) {
        word("s", heading);
        word("outlinelevel", heading - 1);
    } else if (const QString style = TextFormat::styleName(bf); !style.isEmpty()) {
        // indexOf finds the name, because collect() listed every style name of a non-heading
        // paragraph.
        word("s", 10 + int(m_styleNames.indexOf(style)));
    }
    if (TextFormat::pageBreakBefore(bf))
        word("pagebb");
    if (list) {
        word("ls", m_listIndex.value(list));
        word("ilvl", TextFormat::listLevel(list->format()));
    }
    switch (TextFormat::alignment(bf)) {
    case 1:
        word("qr");
        break;
    case 2:
        word("qc");
        break;
    case 3:
        word("qj");
        break;
    default:
        break;
    }
    // Indents and spacing are in points and RTF wants twips, 20 to a point. For example, a 36 pt
    // left indent becomes \li720.
    if (const int v = TextFormat::firstIndent(bf))
        word("fi", v * 20);
    if (const int v = TextFormat::leftIndent(bf))
        word("li", v * 20);
    if (const int v = TextFormat::rightIndent(bf))
        word("ri", v * 20);
    if (const int v = TextFormat::spaceBefore(bf))
        word("sb", v * 20);
    if (const int v = TextFormat::spaceAfter(bf))
        word("sa", v * 20);
    const int spacing = TextFormat::lineSpacingTwips(bf);
    // Rules 1, 2 and 5 are proportional: \slmult1, where readers take \sl in 240ths of a line, so
    // 360 is one and a half lines; the cap is 100 lines. Rule 3 is a minimum and rule 4 is exact,
    // written as a negative \sl; both are capped at 1584 points.
    switch (TextFormat::lineSpacingRule(bf)) {
    case 1:
    case 2:
    case 5:
        word("sl", std::clamp(spacing, 1, 100 * 240)), word("slmult", 1);
        break;
    case 3:
        word("sl", std::clamp(spacing, 0, 1584 * 20)), word("slmult", 0);
        break;
    case 4:
        word("sl", -std::clamp(spacing, 0, 1584 * 20)), word("slmult", 0);
        break;
    default:
        break;
    }
    for (const TextFormat::TabStop &tab : TextFormat::tabStops(bf)) {
        // Alignment 4 is a bar tab, written as \tb with no alignment or leader word. For the other
        // tabs, 0 means left and 0 means no leader, so neither writes a word.
        if (tab.alignment == 4) {
            word("tb", tab.twips());
            continue;
        }
        static const char *const alignments[] = {nullptr, "tqc", "tqr", "tqdec"};
        static const char *const leaders[] = {nullptr, "tldot", "tlhyph", "tlul"};
        if (tab.alignment >= 1 && tab.alignment <= 3)
            word(alignments[tab.alignment]);
        if (tab.leader >= 1 && tab.leader <= 3)
            word(leaders[tab.leader]);
        word("tx", tab.twips());
    }
    // Where the paragraph's lines were read: skipped by other readers.
    for (const TLineAnchor &anchor : LineAnchors::Of(bf)) {
        m_out += "{\\*\\quilloraanchor ";
        m_out += LineAnchors::Encode(anchor);
        m_out += '}';
        m_space = false;
    }

    bool empty = true;
    // Fragments without text are skipped, so empty stays true only for a block that writes no run.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString s = fragment.text();
        if (s.isEmpty())
            continue;
        empty = false;
        const CharProps want = props(format);
        // Only runs that hold right-to-left characters get associated properties.
        if (hasRightToLeft(s))
            switchRightToLeft(want);
        switchTo(want);
        // Each image character in the fragment stands for one picture, so n such characters write
        // the picture n times.
        if (format.isImageFormat()) {
            for (int i = 0; i < s.size(); ++i)
                writePicture(format.toImageFormat());
            continue;
        }
        // A footnote fragment writes its mark and note instead of its own characters.
        if (format.hasProperty(TextFormat::FootnoteText)) {
            writeNote(format);
            continue;
        }
        text(s);
    }
    // An empty paragraph keeps the formatting of its mark (its line height).
    if (empty)
        switchTo(props(block.charFormat()));
    endSuperscript();
    // A fragment's last block gets no \par, so pasting it joins the paragraph at the caret; a
    // whole document ends every block with \par.
    if (!last || !m_fragment) {
        word("par");
        lineEnd();
    }
}

// A note's mark is numbered by the reader (\chftn); its text follows in a group.
void Writer::writeNote(const QTextCharFormat &format)
{
    // The \chftn before the group is the reference mark in the text; the superscript one inside
    // the group starts the note's own text.
    m_out += "{\\chftn}{\\footnote";
    // Kind 1 writes \ftnalt, which RTF uses to mark an endnote.
    if (format.intProperty(TextFormat::FootnoteKind) == 1)
        m_out += "\\ftnalt";
    m_out += "\\pard\\plain{\\super\\chftn}";
    m_space = false;
    // Each '\n' in the stored note text starts a new note paragraph with \par.
    const QStringList paragraphs = format.stringProperty(TextFormat::FootnoteText).split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            word("par");
        text(paragraphs[i]);
    }
    m_out += "}";
    m_space = false;
}

void Writer::writePicture(const QTextImageFormat &format)
{
    // The image is looked up in the document first, then in the resources document. Data that does
    // not give a QImage writes nothing.
    const QUrl url(format.name());
    QVariant data = m_doc->resource(QTextDocument::ImageResource, url);
    if (data.isNull() && m_resources)
        data = m_resources->resource(QTextDocument::ImageResource, url);
    QImage image;
    if (data.userType() == QMetaType::QImage)
        image = data.value<QImage>();
    else if (data.userType() == QMetaType::QPixmap)
        image = data.value<QPixmap>().toImage();
    else if (data.userType() == QMetaType::QByteArray)
        image = QImage::fromData(data.toByteArray());
    if (image.isNull())
        return;

    // A picture read from a file goes back in its own bytes and form; others are made PNG.
    QByteArray png = RtfPicture::originalBytes(m_doc, url);
    if (png.isEmpty() && m_resources)
        png = RtfPicture::originalBytes(m_resources, url);
    // Only bytes that begin like a JPEG are marked \jpegblip; all others are marked \pngblip.
    const bool jpeg = png.startsWith("\xff\xd8");
    if (png.isEmpty()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return;
    }

    // A missing dimension is derived from the other through the image's aspect ratio, and max(1,
    // ...) keeps an empty image from dividing by zero. For example, width 200 on a 400x300 image
    // gives height 150.
    double w = format.width(), h = format.height();
    if (w <= 0 && h <= 0) {
        w = image.width();
        h = image.height();
    } else if (w <= 0) {
        w = h * image.width() / std::max(1, image.height());
    } else if (h <= 0) {
        h = w * image.height() / std::max(1, image.width());
    }
    // 15 twips make a pixel at 96 dpi; \picw and \pich give the size in 0.01 mm, as Word writes them.
    const int goalW = int(std::lround(w * 15)), goalH = int(std::lround(h * 15));
    m_out += "{\\pict";
    // For example, 100 px gives 1500 twips for \picwgoal and 2646 for \picw.
    word("picw", int(std::lround(goalW * 2540.0 / 1440)));
    word("pich", int(std::lround(goalH * 2540.0 / 1440)));
    word("picwgoal", goalW);
    word("pichgoal", goalH);
    word(jpeg ? "jpegblip" : "pngblip");
    lineEnd();
    static const char hex[] = "0123456789abcdef";
    // Written as hex digits, with a line break after every 64 bytes, which is 128 characters.
    for (qsizetype i = 0; i < png.size(); ++i) {
        const uchar b = uchar(png[i]);
        m_out += hex[b >> 4];
        m_out += hex[b & 15];
        if (i % 64 == 63)
            m_out += "\r\n";
    }
    m_out += "}";
    m_space = false;
}

// collect() must come first, because writeHeader() writes the tables it fills.
QByteArray Writer::run()
{
    collect();
    m_out.reserve(1 << 16);
    writeHeader();
    // Each block is told whether it is the last one, so a fragment can leave out its final \par.
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next())
        writeBlock(block, !block.next().isValid());
    m_out += "}";
    lineEnd();
    return m_out;
}

}

// A closed device is opened write-only; an open device is written as it is. Any short write fails
// with the device's error string.
bool RtfWriter::write(QIODevice *device, const QTextDocument *document)
{
    m_error.clear();
    if (!device || !document) {
        m_error = _("Nothing to write.");
        return false;
    }
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly)) {
        m_error = device->errorString();
        return false;
    }
    // The whole RTF is built in memory and written in one call.
    const QByteArray rtf = toRtf(document);
    if (device->write(rtf) != rtf.size()) {
        m_error = device->errorString();
        return false;
    }
    return true;
}

QByteArray RtfWriter::toRtf(const QTextDocument *document)
{
    m_error.clear();
    return Writer(document, nullptr, false).run();
}

// Copies the fragment into a scratch document so the writer sees whole blocks. The scratch
// document takes the source's default font, so font 0 and default sizes match the source, and
// resources is passed on for picture lookup.
QByteArray RtfWriter::fragment(const QTextDocumentFragment &fragment, const QTextDocument *resources)
{
    m_error.clear();
    QTextDocument document;
    if (resources)
        document.setDefaultFont(resources->defaultFont());
    QTextCursor cursor(&document);
    cursor.insertFragment(fragment);
    return Writer(&document, resources, true).run();
}
