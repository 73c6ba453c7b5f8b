#include "editor/rtfwriter.h"

#include "editor/codepage.h"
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

namespace {

struct FontKey {
    QString name;
    int charSet = 0;
    int pitch = 0;
    bool operator==(const FontKey &) const = default;
};

size_t qHash(const FontKey &k, size_t seed = 0) { return qHashMulti(seed, k.name, k.charSet, k.pitch); }

// Character attributes as RTF sees them; colour fields are colour-table indexes (0 automatic).
struct CharProps {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int underline = 0;
    int position = 0;
    int foreground = 0;
    int background = 0;
    bool shading = false; // background written as \chcbpat rather than \highlight
    bool operator==(const CharProps &) const = default;
};

// The colours Word can show as a highlight; others are written as character shading.
bool isWordHighlightColour(QRgb rgb)
{
    static const QRgb colours[] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
                                   0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};
    const QRgb v = rgb & 0xFFFFFF;
    return std::find(std::begin(colours), std::end(colours), v) != std::end(colours);
}

bool hasRightToLeft(QStringView s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

int levelNfcFor(int kind)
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

QString alphaNumber(int n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    QString s;
    while (n > 0) {
        --n;
        s.prepend(QChar(char16_t((upper ? 'A' : 'a') + n % 26)));
        n /= 26;
    }
    return s;
}

QString romanNumber(int n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    static const struct {
        int value;
        const char *text;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},   {5, "v"},    {4, "iv"},  {1, "i"}};
    QString s;
    for (const auto &t : table) {
        while (n >= t.value) {
            s += QLatin1String(t.text);
            n -= t.value;
        }
    }
    return upper ? s.toUpper() : s;
}

QString numberText(int kind, int number)
{
    switch (kind) {
    case 1:
        return QString(QChar(0x2022));
    case 3:
        return alphaNumber(number, false) + u'.';
    case 4:
        return alphaNumber(number, true) + u'.';
    case 5:
        return romanNumber(number, false) + u'.';
    case 6:
        return romanNumber(number, true) + u'.';
    default:
        return QString::number(number) + u'.';
    }
}

class Writer {
public:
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

    void word(const char *w) { m_out += '\\'; m_out += w; m_space = true; }
    void word(const char *w, int n)
    {
        m_out += '\\';
        m_out += w;
        m_out += QByteArray::number(n);
        m_space = true;
    }
    void text(QStringView s);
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
    bool m_headings[10] = {};
    QList<const QTextList *> m_lists;
    QHash<const QTextList *, int> m_listIndex;
};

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

CharProps Writer::props(const QTextCharFormat &f)
{
    CharProps p;
    FontKey key;
    const QStringList families = f.fontFamilies().toStringList();
    for (const QString &family : families) {
        if (!family.isEmpty()) {
            key.name = family;
            break;
        }
    }
    if (key.name.isEmpty())
        key.name = m_defaultFont.family();
    key.charSet = std::clamp(f.intProperty(TextFormat::CharSet), 0, 255);
    key.pitch = std::clamp(f.intProperty(TextFormat::Pitch), 0, 2);
    p.font = fontIndex(key);

    double points = f.fontPointSize();
    if (points <= 0 && f.hasProperty(QTextFormat::FontPixelSize))
        points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    if (points <= 0)
        points = m_defaultFont.pointSizeF() > 0 ? m_defaultFont.pointSizeF() : m_defaultFont.pixelSize() * 0.75;
    if (f.hasProperty(QTextFormat::FontSizeAdjustment) && !f.hasProperty(QTextFormat::FontPointSize)) {
        // Qt's HTML sizes (<h1>, <small>): each step is a factor of 1.2.
        points *= std::pow(1.2, std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment), -2, 4));
    }
    p.halfPoints = std::clamp(int(std::lround(points * 2)), 2, 3276);

    p.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
    p.italic = f.fontItalic();
    p.strike = f.fontStrikeOut();
    p.underline = TextFormat::underlineType(f);
    p.position = TextFormat::verticalPosition(f);
    if (const auto fg = TextFormat::textColor(f); fg && fg->alpha() > 0)
        p.foreground = colourIndex(*fg);
    if (const auto bg = TextFormat::highlightColor(f); bg && bg->alpha() > 0) {
        p.background = colourIndex(*bg);
        p.shading = !isWordHighlightColour(bg->rgb());
    }
    return p;
}

void Writer::collect()
{
    // Font 0 is the document's default font (\deff0).
    fontIndex(FontKey{m_defaultFont.family(), 0, 0});
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const int heading = block.blockFormat().headingLevel();
        if (heading >= 1 && heading <= 9)
            m_headings[heading] = true;
        if (const QTextList *list = block.textList(); list && !m_listIndex.contains(list)) {
            m_lists.append(list);
            m_listIndex.insert(list, int(m_lists.size()));
        }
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
        m_space = false;
    }
}

void Writer::switchTo(const CharProps &want)
{
    // Shading is switched off by starting from plain text again: LibreOffice takes
    // \chcbpat0 for an explicit "no shading" that later shows as black text.
    if (m_cur.shading && m_cur.background != 0 && (want.background != m_cur.background || !want.shading)) {
        endSuperscript();
        word("plain");
        m_cur = CharProps();
        m_rtlWritten = false;
    }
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
    if (want.foreground != m_cur.foreground)
        word("cf", want.foreground);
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
    if (m_rtlWritten && m_curRtl.font == want.font && m_curRtl.halfPoints == want.halfPoints
        && m_curRtl.bold == want.bold && m_curRtl.italic == want.italic)
        return;
    word("rtlch");
    word("af", want.font);
    word("afs", want.halfPoints);
    want.bold ? word("ab") : word("ab", 0);
    want.italic ? word("ai") : word("ai", 0);
    word("ltrch");
    m_curRtl = want;
    m_rtlWritten = true;
}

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
    m_out += "}";
    lineEnd();
    writeListTables();
}

void Writer::writeListTables()
{
    if (m_lists.isEmpty())
        return;
    m_out += "{\\*\\listtable";
    lineEnd();
    for (int n = 1; n <= m_lists.size(); ++n) {
        const QTextListFormat format = m_lists[n - 1]->format();
        const int kind = std::clamp(TextFormat::numberingKind(format), 1, 6);
        const int start = TextFormat::numberingStart(format);
        m_out += "{\\list\\listtemplateid" + QByteArray::number(1000 + n) + "\\listhybrid";
        for (int level = 0; level < 9; ++level) {
            const int nfc = levelNfcFor(kind);
            m_out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc)
                     + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + QByteArray::number(start);
            if (kind == 1)
                m_out += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
            else
                m_out += "{\\leveltext\\'02\\'0" + QByteArray::number(level) + ".;}{\\levelnumbers\\'01;}";
            m_out += "}";
        }
        m_out += "{\\listname ;}\\listid" + QByteArray::number(1000 + n) + "}";
        lineEnd();
    }
    m_out += "}";
    lineEnd();
    m_out += "{\\*\\listoverridetable";
    for (int n = 1; n <= m_lists.size(); ++n)
        m_out += "{\\listoverride\\listid" + QByteArray::number(1000 + n) + "\\listoverridecount0\\ls"
                 + QByteArray::number(n) + "}";
    m_out += "}";
    lineEnd();
}

void Writer::writeBlock(const QTextBlock &block, bool last)
{
    const QTextBlockFormat bf = block.blockFormat();
    const QTextList *list = block.textList();
    m_space = false;

    // The list number as text, for readers that do not know lists.
    if (list) {
        const QTextListFormat lf = list->format();
        const int kind = std::clamp(TextFormat::numberingKind(lf), 1, 6);
        m_out += "{\\listtext\\pard\\plain";
        m_space = true;
        text(numberText(kind, TextFormat::numberingStart(lf) + list->itemNumber(block)));
        word("tab");
        m_out += "}";
        m_space = false;
    }

    m_out += "\\pard\\plain";
    m_space = true;
    m_cur = CharProps();
    m_rtlWritten = false;
    const int heading = bf.headingLevel();
    if (heading >= 1 && heading <= 9) {
        word("s", heading);
        word("outlinelevel", heading - 1);
    }
    if (list) {
        word("ls", m_listIndex.value(list));
        word("ilvl", 0);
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
    const int value = TextFormat::lineSpacingValue(bf);
    switch (TextFormat::lineSpacingRule(bf)) {
    case 1:
        word("sl", 360), word("slmult", 1);
        break;
    case 2:
        word("sl", 480), word("slmult", 1);
        break;
    case 3:
        word("sl", std::clamp(value, 0, 1584) * 20), word("slmult", 0);
        break;
    case 4:
        word("sl", -std::clamp(value, 0, 1584) * 20), word("slmult", 0);
        break;
    case 5:
        word("sl", std::clamp(value, 1, 100) * 240), word("slmult", 1);
        break;
    default:
        break;
    }
    for (const TextFormat::TabStop &tab : TextFormat::tabStops(bf)) {
        if (tab.alignment == 4) {
            word("tb", tab.positionPt * 20);
            continue;
        }
        static const char *const alignments[] = {nullptr, "tqc", "tqr", "tqdec"};
        static const char *const leaders[] = {nullptr, "tldot", "tlhyph", "tlul"};
        if (tab.alignment >= 1 && tab.alignment <= 3)
            word(alignments[tab.alignment]);
        if (tab.leader >= 1 && tab.leader <= 3)
            word(leaders[tab.leader]);
        word("tx", tab.positionPt * 20);
    }

    bool empty = true;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString s = fragment.text();
        if (s.isEmpty())
            continue;
        empty = false;
        const CharProps want = props(format);
        if (hasRightToLeft(s))
            switchRightToLeft(want);
        switchTo(want);
        if (format.isImageFormat()) {
            for (int i = 0; i < s.size(); ++i)
                writePicture(format.toImageFormat());
            continue;
        }
        text(s);
    }
    // An empty paragraph keeps the formatting of its mark (its line height).
    if (empty)
        switchTo(props(block.charFormat()));
    endSuperscript();
    if (!last || !m_fragment) {
        word("par");
        lineEnd();
    }
}

void Writer::writePicture(const QTextImageFormat &format)
{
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

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return;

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
    word("picw", int(std::lround(goalW * 2540.0 / 1440)));
    word("pich", int(std::lround(goalH * 2540.0 / 1440)));
    word("picwgoal", goalW);
    word("pichgoal", goalH);
    word("pngblip");
    lineEnd();
    static const char hex[] = "0123456789abcdef";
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

QByteArray Writer::run()
{
    collect();
    m_out.reserve(1 << 16);
    writeHeader();
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next())
        writeBlock(block, !block.next().isValid());
    m_out += "}";
    lineEnd();
    return m_out;
}

}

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
