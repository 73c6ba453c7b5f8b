#include "editor/rtfreader.h"

#include "editor/codepage.h"
#include "editor/rtfkeywords.h"
#include "editor/rtfpicture.h"
#include "editor/rtftokenizer.h"
#include "editor/textformat.h"
#include "options/translator.h"

#include <QHash>
#include <QIODevice>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Kw = RtfKeyword::Id;

// Largest lengths accepted, in twips (22 inches: the largest page Word knows).
constexpr int MaxTwips = 31680;
constexpr int DefaultHalfPoints = 24;

enum class Dest {
    Body,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    ListOverrideLevel,
    Pict,
    Pn,
};

struct CharState {
    int font = -1;
    int halfPoints = DefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int underline = 0; // 0, 1 single, 3 double
    int position = 0;  // 0 normal, 1 subscript, 2 superscript
    int foreground = 0; // colour table index; 0 and undefined entries are automatic
    int background = 0;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int alignment = 0;
    int firstIndent = 0, leftIndent = 0, rightIndent = 0; // twips
    int spaceBefore = 0, spaceAfter = 0;                  // twips
    int lineSpacing = 0;                                  // \sl twips
    bool lineMultiple = false;                            // \slmult1
    QList<TextFormat::TabStop> tabs;
    int tabAlignment = 0, tabLeader = 0; // for the next \tx
    int style = 0;
    int outlineLevel = -1;
    int listOverride = 0; // \ls
    int listLevel = 0;    // \ilvl
    int pnKind = 0;       // old numbering: 0 none, -1 continuation, 1..6 kinds
    int pnStart = 1;
};

// Right-to-left scripts take the associated properties that follow \rtlch (\af, \afs, \ab,
// \ai): Word and LibreOffice keep the font and style of Hebrew and Arabic text there.
struct RtlProps {
    bool context = false; // after \rtlch, until \ltrch
    bool defined = false;
    int font = -1;
    int halfPoints = 0;
    bool bold = false;
    bool italic = false;
};

bool isRightToLeft(char32_t ch)
{
    return (ch >= 0x0590 && ch <= 0x08FF) || (ch >= 0xFB1D && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF);
}

struct State {
    Dest dest = Dest::Body;
    bool ownsDest = false; // this group opened the destination
    int uc = 1;
    CharState ch;
    RtlProps rtl;
    ParaState para;
};

struct FontInfo {
    QString name;
    int charSet = 0;
    int codePage = 0;
    int pitch = 0;
};

struct ListLevelInfo {
    int kind = 2;
    int start = 1;
};

struct ListInfo {
    std::vector<ListLevelInfo> levels;
};

struct OverrideInfo {
    int listId = 0;
    std::map<int, int> startAt; // level -> start
};

int clampInt(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
int twipsToPoints(int twips) { return int(std::lround(twips / 20.0)); }

// \levelnfc to the numbering kinds of the model.
int kindForLevelNfc(int nfc)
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
        return 2;
    }
}

class Parser {
public:
    Parser(const QByteArray &input, QTextCursor &cursor, bool fragment)
        : m_tokens(QByteArrayView(input)), m_cursor(cursor), m_doc(cursor.document()), m_fragment(fragment)
    {
        if (fragment) {
            m_hostBlockFormat = cursor.blockFormat();
            m_hostBlockFormat.clearProperty(QTextFormat::ObjectIndex);
            m_hostCharFormat = cursor.blockCharFormat();
            m_hostList = cursor.currentList();
            if (m_hostList)
                m_hostListFormat = m_hostList->format();
        }
    }

    bool run();
    QString error() const { return m_error; }

private:
    // tokens
    void handleGroupStart();
    void handleGroupEnd();
    void handleControlWord(const RtfTokenizer::Token &t, bool groupStart);
    void handleControlSymbol(char symbol);
    void handleText(QByteArrayView text);
    void handleHexByte(unsigned char byte);
    void handleBinary(QByteArrayView data);
    bool consumeFallback(); // true while characters after \uN are being skipped

    // destinations
    void openDestination(Dest dest);
    void skipGroup();
    void closeDestination(const State &closed);
    void bodyWord(Kw kw, bool has, int param);
    void fontWord(Kw kw, int param);
    void listWord(Kw kw, bool has, int param);
    void pictWord(Kw kw, int param);
    void pnWord(Kw kw, int param);

    // text
    void appendBytes(QByteArrayView bytes);
    void flushBytes();
    void appendChar(char32_t ch);
    void appendText(const QString &text);
    void flushRun();
    void beginContent();
    void insertBlock();
    void endParagraph();
    void breakIfContent();
    void applyParagraphFormat();
    void insertPicture();

    QTextCharFormat charFormat(const CharState &c) const;
    QTextBlockFormat blockFormat(const ParaState &p) const;
    CodePageDecoder &decoder(int codePage);
    int activeCodePage() const;
    void flushFontBytes();
    void commitFontEntry();
    void commitStyleEntry();
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        m_stop = true;
    }

    RtfTokenizer m_tokens;
    QTextCursor &m_cursor;
    QTextDocument *m_doc;
    bool m_fragment;
    QTextBlockFormat m_hostBlockFormat;
    QTextCharFormat m_hostCharFormat;
    QPointer<QTextList> m_hostList;
    QTextListFormat m_hostListFormat;

    std::vector<State> m_stack;
    State m_cur;
    bool m_groupJustOpened = false;
    bool m_starred = false;
    bool m_stop = false;
    bool m_rootClosed = false;
    bool m_inHeader = true; // blanks between the header's groups are not text
    QString m_error;

    int m_docCodePage = 1252;
    int m_defaultFont = -1;
    std::map<int, std::unique_ptr<CodePageDecoder>> m_decoders;
    QHash<int, FontInfo> m_fonts;
    std::vector<std::optional<QColor>> m_colors;
    QHash<int, int> m_styleHeadings; // style number -> heading level
    std::map<int, ListInfo> m_lists;
    std::map<int, OverrideInfo> m_overrides;

    // destination accumulators
    int m_fontNumber = -1;
    FontInfo m_fontEntry;
    QByteArray m_fontBytes; // not yet decoded
    QString m_fontName;
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_styleNumber = 0;
    int m_styleOutline = -1;
    bool m_styleIsParagraph = true;
    QByteArray m_styleBytes;
    ListInfo m_listEntry;
    int m_listId = 0;
    OverrideInfo m_overrideEntry;
    int m_overrideLs = 0;
    int m_lfoLevel = -1;
    bool m_lfoStartAt = false;
    RtfPicture::Data m_pict;
    int m_pictNibble = -1;
    int m_pnKind = 0, m_pnStart = 1;
    bool m_pnNumbered = false;

    // text output
    int m_ucSkip = 0;
    QByteArray m_bytes;
    int m_bytesCodePage = 0;
    QString m_run;
    CharState m_runState;
    bool m_paragraphHasContent = false;
    bool m_afterRtl = false; // the last character was right-to-left text or followed it
    bool m_pendingBreak = false;
    QHash<QString, QPointer<QTextList>> m_textLists;
    QPointer<QTextList> m_lastPnList;
    int m_lastPnKind = 0;
};

// ---- driver -------------------------------------------------------------------

bool Parser::run()
{
    m_colors.clear();
    while (!m_stop) {
        const RtfTokenizer::Token t = m_tokens.next();
        const bool justOpened = m_groupJustOpened;
        m_groupJustOpened = false;
        if (t.type != RtfTokenizer::Text && t.type != RtfTokenizer::HexByte)
            flushBytes();
        switch (t.type) {
        case RtfTokenizer::End:
            fail(_("The RTF document ends before its last group is closed; the file may be truncated."));
            break;
        case RtfTokenizer::GroupStart:
            m_ucSkip = 0;
            handleGroupStart();
            break;
        case RtfTokenizer::GroupEnd:
            m_ucSkip = 0;
            handleGroupEnd();
            break;
        case RtfTokenizer::ControlWord:
            if (consumeFallback())
                break;
            if (justOpened && m_starred) {
                // {\*\word: an optional destination; skipped unless it is one the reader knows.
                m_starred = false;
                const RtfKeyword::Info *info = RtfKeyword::find(t.name);
                if (!info || !info->destination) {
                    skipGroup();
                    break;
                }
            }
            handleControlWord(t, justOpened);
            break;
        case RtfTokenizer::ControlSymbol:
            if (t.symbol == '*' && justOpened) {
                m_starred = true;
                m_groupJustOpened = true;
                break;
            }
            if (consumeFallback())
                break;
            handleControlSymbol(t.symbol);
            break;
        case RtfTokenizer::Text:
            handleText(t.data);
            break;
        case RtfTokenizer::HexByte:
            if (consumeFallback())
                break;
            handleHexByte(t.byte);
            break;
        case RtfTokenizer::Binary:
            if (consumeFallback())
                break;
            handleBinary(t.data);
            break;
        }
        if (m_rootClosed)
            break;
    }
    flushBytes();
    flushRun();
    if (m_fragment) {
        if (m_pendingBreak)
            insertBlock();
    } else if (!m_pendingBreak) {
        applyParagraphFormat();
    }
    return m_error.isEmpty();
}

bool Parser::consumeFallback()
{
    if (m_ucSkip <= 0)
        return false;
    --m_ucSkip;
    return true;
}

void Parser::handleGroupStart()
{
    if (m_stack.empty() && m_rootClosed)
        return;
    if (int(m_stack.size()) >= RtfReader::MaxGroupDepth) {
        fail(_("The RTF groups are nested too deeply (more than %1 levels); reading stopped there.")
                 .arg(RtfReader::MaxGroupDepth));
        return;
    }
    const bool opensEntry = m_cur.ownsDest; // a group right inside a table is one entry of it
    m_stack.push_back(m_cur);
    m_cur.ownsDest = false;
    m_groupJustOpened = true;
    m_starred = false;
    if (!opensEntry)
        return;
    switch (m_cur.dest) {
    case Dest::FontTable:
        m_fontNumber = -1;
        m_fontEntry = FontInfo();
        m_fontBytes.clear();
        m_fontName.clear();
        break;
    case Dest::StyleSheet:
        m_styleNumber = 0;
        m_styleOutline = -1;
        m_styleIsParagraph = true;
        m_styleBytes.clear();
        break;
    default:
        break;
    }
}

void Parser::handleGroupEnd()
{
    if (m_stack.size() <= 1) {
        // The root group ends the document; its state stays for the last paragraph.
        m_stack.clear();
        m_rootClosed = true;
        return;
    }
    const State closed = m_cur;
    m_cur = m_stack.back();
    m_stack.pop_back();
    // The end of an entry group of a table (one whose semicolon may be missing).
    if (m_cur.ownsDest && m_cur.dest == Dest::FontTable && !closed.ownsDest)
        commitFontEntry();
    if (m_cur.ownsDest && m_cur.dest == Dest::StyleSheet && !closed.ownsDest)
        commitStyleEntry();
    if (closed.ownsDest)
        closeDestination(closed);
}

void Parser::openDestination(Dest dest)
{
    m_cur.dest = dest;
    m_cur.ownsDest = true;
    switch (dest) {
    case Dest::Skip:
        skipGroup();
        break;
    case Dest::ColorTable:
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        break;
    case Dest::List:
        m_listEntry = ListInfo();
        m_listId = 0;
        break;
    case Dest::ListLevel:
        if (m_stack.empty() || m_stack.back().dest != Dest::ListOverrideLevel)
            m_listEntry.levels.push_back(ListLevelInfo());
        break;
    case Dest::ListOverride:
        m_overrideEntry = OverrideInfo();
        m_overrideLs = 0;
        m_lfoLevel = -1;
        break;
    case Dest::ListOverrideLevel:
        ++m_lfoLevel;
        m_lfoStartAt = false;
        break;
    case Dest::Pict:
        m_pict = RtfPicture::Data();
        m_pictNibble = -1;
        break;
    case Dest::Pn:
        m_pnKind = 0;
        m_pnStart = 1;
        m_pnNumbered = false;
        break;
    default:
        break;
    }
}

// Reads past the rest of the current group without looking at it, then closes it.
void Parser::skipGroup()
{
    int depth = 0;
    while (true) {
        const RtfTokenizer::Token t = m_tokens.next();
        if (t.type == RtfTokenizer::End) {
            fail(_("The RTF document ends before its last group is closed; the file may be truncated."));
            return;
        }
        if (t.type == RtfTokenizer::GroupStart) {
            ++depth;
        } else if (t.type == RtfTokenizer::GroupEnd) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    m_cur.ownsDest = false; // nothing to finish
    handleGroupEnd();
}

void Parser::closeDestination(const State &closed)
{
    switch (closed.dest) {
    case Dest::FontTable:
        commitFontEntry(); // a last entry without its semicolon
        break;
    case Dest::List:
        m_lists[m_listId] = m_listEntry;
        break;
    case Dest::ListOverride:
        if (m_overrideLs > 0)
            m_overrides[m_overrideLs] = m_overrideEntry;
        break;
    case Dest::Pict:
        insertPicture();
        break;
    case Dest::Pn:
        // The \pn group describes the paragraph it stands in.
        m_cur.para.pnKind = m_pnKind == 0 && m_pnNumbered ? 2 : m_pnKind;
        m_cur.para.pnStart = m_pnStart;
        break;
    default:
        break;
    }
}

// ---- control words --------------------------------------------------------------

void Parser::handleControlWord(const RtfTokenizer::Token &t, bool groupStart)
{
    const RtfKeyword::Info *info = RtfKeyword::find(t.name);
    if (!info)
        return; // unknown control words are ignored
    const Kw kw = info->id;
    const bool has = t.hasParameter;
    const int param = t.parameter;

    // Words that mean the same in every destination.
    switch (kw) {
    case Kw::uc:
        m_cur.uc = clampInt(param, 0, 16);
        return;
    case Kw::u:
        if (m_cur.dest == Dest::Body || m_cur.dest == Dest::FontTable || m_cur.dest == Dest::StyleSheet) {
            int code = param;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                appendChar(char32_t(code));
        }
        m_ucSkip = m_cur.uc;
        return;
    case Kw::ansi:
        m_docCodePage = 1252;
        return;
    case Kw::mac:
        m_docCodePage = 10000;
        return;
    case Kw::pc:
        m_docCodePage = 437;
        return;
    case Kw::pca:
        m_docCodePage = 850;
        return;
    case Kw::ansicpg:
        if (CodePage::isSupported(param))
            m_docCodePage = param;
        return;
    case Kw::deff:
        m_defaultFont = param;
        if (m_stack.size() <= 1)
            m_cur.ch.font = param;
        return;
    default:
        break;
    }

    if (info->destination) {
        // A destination word anywhere but at the start of its group is a writer's slip;
        // taking it as one would drop the rest of the group.
        if (!groupStart)
            return;
        const Dest now = m_cur.dest;
        switch (kw) {
        case Kw::fonttbl:
            openDestination(Dest::FontTable);
            return;
        case Kw::colortbl:
            openDestination(Dest::ColorTable);
            return;
        case Kw::stylesheet:
            openDestination(Dest::StyleSheet);
            return;
        case Kw::listtable:
            openDestination(Dest::ListTable);
            return;
        case Kw::listoverridetable:
            openDestination(Dest::ListOverrideTable);
            return;
        case Kw::list:
            if (now == Dest::ListTable)
                openDestination(Dest::List);
            else
                openDestination(Dest::Skip);
            return;
        case Kw::listlevel:
            if (now == Dest::List || now == Dest::ListOverrideLevel)
                openDestination(Dest::ListLevel);
            else
                openDestination(Dest::Skip);
            return;
        case Kw::listoverride:
            if (now == Dest::ListOverrideTable)
                openDestination(Dest::ListOverride);
            else
                openDestination(Dest::Skip);
            return;
        case Kw::lfolevel:
            if (now == Dest::ListOverride)
                openDestination(Dest::ListOverrideLevel);
            else
                openDestination(Dest::Skip);
            return;
        case Kw::pict:
            if (now == Dest::Body)
                openDestination(Dest::Pict);
            else
                openDestination(Dest::Skip);
            return;
        case Kw::pn:
            if (now == Dest::Body)
                openDestination(Dest::Pn);
            else
                openDestination(Dest::Skip);
            return;
        case Kw::shppict:
        case Kw::fldrslt:
        case Kw::field:
        case Kw::object:
        case Kw::result:
            return; // their content is read as it comes
        default:
            openDestination(Dest::Skip);
            return;
        }
    }

    switch (m_cur.dest) {
    case Dest::Body:
        bodyWord(kw, has, param);
        break;
    case Dest::FontTable:
        fontWord(kw, param);
        break;
    case Dest::ColorTable:
        if (kw == Kw::red)
            m_red = clampInt(param, 0, 255);
        else if (kw == Kw::green)
            m_green = clampInt(param, 0, 255);
        else if (kw == Kw::blue)
            m_blue = clampInt(param, 0, 255);
        break;
    case Dest::StyleSheet:
        if (kw == Kw::s)
            m_styleNumber = param;
        else if (kw == Kw::outlinelevel)
            m_styleOutline = param;
        else if (kw == Kw::cs || kw == Kw::ds || kw == Kw::ts)
            m_styleIsParagraph = false;
        break;
    case Dest::List:
    case Dest::ListLevel:
    case Dest::ListOverride:
    case Dest::ListOverrideLevel:
        listWord(kw, has, param);
        break;
    case Dest::Pict:
        pictWord(kw, param);
        break;
    case Dest::Pn:
        pnWord(kw, param);
        break;
    default:
        break;
    }
}

void Parser::bodyWord(Kw kw, bool has, int param)
{
    CharState &c = m_cur.ch;
    ParaState &p = m_cur.para;
    const bool on = !has || param != 0;
    m_inHeader = false;
    switch (kw) {
    // character
    case Kw::plain: {
        const int uc = m_cur.uc;
        c = CharState();
        c.font = m_defaultFont;
        m_cur.rtl = RtlProps();
        m_cur.uc = uc;
        break;
    }
    case Kw::rtlch:
        m_cur.rtl.context = true;
        break;
    case Kw::ltrch:
        m_cur.rtl.context = false;
        break;
    case Kw::af:
    case Kw::afs:
    case Kw::ab:
    case Kw::ai:
        if (m_cur.rtl.context) {
            RtlProps &r = m_cur.rtl;
            r.defined = true;
            if (kw == Kw::af)
                r.font = param;
            else if (kw == Kw::afs)
                r.halfPoints = param <= 0 ? 0 : clampInt(param, 2, 3276);
            else if (kw == Kw::ab)
                r.bold = on;
            else
                r.italic = on;
        }
        break;
    case Kw::f:
        c.font = param;
        break;
    case Kw::fs:
        c.halfPoints = param <= 0 ? DefaultHalfPoints : clampInt(param, 2, 3276);
        break;
    case Kw::b:
        c.bold = on;
        break;
    case Kw::i:
        c.italic = on;
        break;
    case Kw::strike:
    case Kw::striked:
        c.strike = on;
        break;
    case Kw::ul:
        c.underline = on ? 1 : 0;
        break;
    case Kw::uldb:
        c.underline = on ? 3 : 0;
        break;
    case Kw::ulother:
        c.underline = on ? 1 : 0;
        break;
    case Kw::ulnone:
        c.underline = 0;
        break;
    case Kw::sub:
        c.position = on ? 1 : 0;
        break;
    case Kw::super:
        c.position = on ? 2 : 0;
        break;
    case Kw::nosupersub:
        c.position = 0;
        break;
    case Kw::up:
        c.position = has && param == 0 ? 0 : 2;
        break;
    case Kw::dn:
        c.position = has && param == 0 ? 0 : 1;
        break;
    case Kw::cf:
        c.foreground = std::max(0, param);
        break;
    case Kw::highlight:
    case Kw::cb:
    case Kw::chcbpat:
        c.background = std::max(0, param);
        break;
    // paragraph
    case Kw::pard: {
        p = ParaState();
        break;
    }
    case Kw::par:
        endParagraph();
        break;
    case Kw::ql:
        p.alignment = 0;
        break;
    case Kw::qr:
        p.alignment = 1;
        break;
    case Kw::qc:
        p.alignment = 2;
        break;
    case Kw::qj:
        p.alignment = 3;
        break;
    case Kw::fi:
        p.firstIndent = clampInt(param, -MaxTwips, MaxTwips);
        break;
    case Kw::li:
        p.leftIndent = clampInt(param, -MaxTwips, MaxTwips);
        break;
    case Kw::ri:
        p.rightIndent = clampInt(param, -MaxTwips, MaxTwips);
        break;
    case Kw::sb:
        p.spaceBefore = clampInt(param, 0, MaxTwips);
        break;
    case Kw::sa:
        p.spaceAfter = clampInt(param, 0, MaxTwips);
        break;
    case Kw::sl:
        p.lineSpacing = clampInt(param, -MaxTwips, MaxTwips);
        break;
    case Kw::slmult:
        p.lineMultiple = on;
        break;
    case Kw::tqr:
        p.tabAlignment = 2;
        break;
    case Kw::tqc:
        p.tabAlignment = 1;
        break;
    case Kw::tqdec:
        p.tabAlignment = 3;
        break;
    case Kw::tldot:
    case Kw::tlmdot:
        p.tabLeader = 1;
        break;
    case Kw::tlhyph:
    case Kw::tleq:
    case Kw::tlth: // LibreOffice writes its dash leader as \tlth
        p.tabLeader = 2;
        break;
    case Kw::tlul:
        p.tabLeader = 3;
        break;
    case Kw::tx:
    case Kw::tb: {
        TextFormat::TabStop stop;
        stop.positionPt = twipsToPoints(clampInt(param, 0, MaxTwips));
        stop.alignment = kw == Kw::tb ? 4 : p.tabAlignment;
        stop.leader = kw == Kw::tb ? 0 : p.tabLeader;
        p.tabAlignment = p.tabLeader = 0;
        auto same = std::find_if(p.tabs.begin(), p.tabs.end(),
                                 [&](const TextFormat::TabStop &s) { return s.positionPt == stop.positionPt; });
        if (same != p.tabs.end())
            *same = stop;
        else if (p.tabs.size() < 32)
            p.tabs.append(stop);
        break;
    }
    case Kw::s:
        p.style = param;
        break;
    case Kw::outlinelevel:
        p.outlineLevel = param;
        break;
    case Kw::ls:
        p.listOverride = std::max(0, param);
        break;
    case Kw::ilvl:
        p.listLevel = clampInt(param, 0, 8);
        break;
    // special characters
    case Kw::tab:
        appendChar(U'\t');
        break;
    case Kw::line:
        appendChar(0x2028);
        break;
    case Kw::emdash:
        appendChar(0x2014);
        break;
    case Kw::endash:
        appendChar(0x2013);
        break;
    case Kw::emspace:
        appendChar(0x2003);
        break;
    case Kw::enspace:
        appendChar(0x2002);
        break;
    case Kw::qmspace:
        appendChar(0x2005);
        break;
    case Kw::bullet:
        appendChar(0x2022);
        break;
    case Kw::lquote:
        appendChar(0x2018);
        break;
    case Kw::rquote:
        appendChar(0x2019);
        break;
    case Kw::ldblquote:
        appendChar(0x201C);
        break;
    case Kw::rdblquote:
        appendChar(0x201D);
        break;
    case Kw::zwj:
        appendChar(0x200D);
        break;
    case Kw::zwnj:
        appendChar(0x200C);
        break;
    case Kw::zwbo:
        appendChar(0x200B);
        break;
    case Kw::zwnbo:
        appendChar(0xFEFF);
        break;
    case Kw::ltrmark:
        appendChar(0x200E);
        break;
    case Kw::rtlmark:
        appendChar(0x200F);
        break;
    case Kw::page:
    case Kw::sect:
        breakIfContent();
        break;
    case Kw::cell:
        endParagraph();
        break;
    default:
        break;
    }
}

void Parser::fontWord(Kw kw, int param)
{
    switch (kw) {
    case Kw::f:
        // Tables without a group per font separate the entries by semicolons only.
        m_fontNumber = param;
        break;
    case Kw::fcharset:
        m_fontEntry.charSet = param;
        if (m_fontEntry.codePage == 0 || m_fontEntry.codePage == CodePage::forCharSet(m_fontEntry.charSet))
            m_fontEntry.codePage = CodePage::forCharSet(param);
        break;
    case Kw::cpg:
        if (CodePage::isSupported(param))
            m_fontEntry.codePage = param;
        break;
    case Kw::fprq:
        m_fontEntry.pitch = clampInt(param, 0, 2);
        break;
    default:
        break;
    }
}

void Parser::listWord(Kw kw, bool has, int param)
{
    switch (kw) {
    case Kw::listid:
        if (m_cur.dest == Dest::ListOverride)
            m_overrideEntry.listId = param;
        else if (m_cur.dest == Dest::List)
            m_listId = param;
        break;
    case Kw::ls:
        if (m_cur.dest == Dest::ListOverride)
            m_overrideLs = param;
        break;
    case Kw::levelnfc:
    case Kw::levelnfcn:
        if (m_cur.dest == Dest::ListLevel && !m_listEntry.levels.empty()
            && !(m_stack.size() > 0 && m_stack.back().dest == Dest::ListOverrideLevel))
            m_listEntry.levels.back().kind = kindForLevelNfc(param);
        break;
    case Kw::levelstartat:
        if (m_cur.dest == Dest::ListLevel && !(m_stack.back().dest == Dest::ListOverrideLevel)) {
            if (!m_listEntry.levels.empty())
                m_listEntry.levels.back().start = clampInt(param, 0, 32767);
        } else if (m_lfoStartAt && m_lfoLevel >= 0 && m_lfoLevel < 9) {
            m_overrideEntry.startAt[m_lfoLevel] = clampInt(param, 0, 32767);
        }
        break;
    case Kw::listoverridestartat:
        m_lfoStartAt = !has || param != 0;
        break;
    default:
        break;
    }
}

void Parser::pictWord(Kw kw, int param)
{
    using RtfPicture::Kind;
    switch (kw) {
    case Kw::pngblip:
        m_pict.kind = Kind::Png;
        break;
    case Kw::jpegblip:
        m_pict.kind = Kind::Jpeg;
        break;
    case Kw::dibitmap:
        m_pict.kind = Kind::Dib;
        break;
    case Kw::wbitmap:
        m_pict.kind = Kind::Wbitmap;
        break;
    case Kw::metafile:
        m_pict.kind = Kind::Unsupported;
        break;
    case Kw::picw:
        m_pict.picw = clampInt(param, 0, 65535);
        break;
    case Kw::pich:
        m_pict.pich = clampInt(param, 0, 65535);
        break;
    case Kw::picwgoal:
        m_pict.goalWidth = clampInt(param, 0, 10 * MaxTwips);
        break;
    case Kw::pichgoal:
        m_pict.goalHeight = clampInt(param, 0, 10 * MaxTwips);
        break;
    case Kw::picscalex:
        m_pict.scaleX = clampInt(param, 1, 1000);
        break;
    case Kw::picscaley:
        m_pict.scaleY = clampInt(param, 1, 1000);
        break;
    case Kw::wbmbitspixel:
        m_pict.bitsPerPixel = clampInt(param, 1, 32);
        break;
    case Kw::wbmwidthbytes:
        m_pict.widthBytes = clampInt(param, 0, 1 << 20);
        break;
    default:
        break;
    }
}

void Parser::pnWord(Kw kw, int param)
{
    switch (kw) {
    case Kw::pnlvlblt:
        m_pnKind = 1;
        break;
    case Kw::pnlvlbody:
    case Kw::pnlvl:
        m_pnNumbered = true;
        break;
    case Kw::pnlvlcont:
        m_pnKind = -1;
        break;
    case Kw::pndec:
        m_pnKind = 2;
        break;
    case Kw::pnlcltr:
        m_pnKind = 3;
        break;
    case Kw::pnucltr:
        m_pnKind = 4;
        break;
    case Kw::pnlcrm:
        m_pnKind = 5;
        break;
    case Kw::pnucrm:
        m_pnKind = 6;
        break;
    case Kw::pnstart:
        m_pnStart = clampInt(param, 0, 32767);
        break;
    default:
        break;
    }
}

void Parser::handleControlSymbol(char symbol)
{
    if (m_cur.dest != Dest::Body) {
        if (m_cur.dest == Dest::FontTable || m_cur.dest == Dest::StyleSheet) {
            if (symbol == '\\' || symbol == '{' || symbol == '}')
                handleText(QByteArrayView(&symbol, 1));
        }
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        appendChar(char32_t(symbol));
        break;
    case '~':
        appendChar(0x00A0);
        break;
    case '-':
        appendChar(0x00AD);
        break;
    case '_':
        appendChar(0x2011);
        break;
    case '\n':
        endParagraph();
        break;
    case '\t':
        appendChar(U'\t');
        break;
    default:
        break;
    }
}

// ---- text ---------------------------------------------------------------------

void Parser::handleText(QByteArrayView text)
{
    if (m_ucSkip > 0) {
        const qsizetype n = std::min<qsizetype>(m_ucSkip, text.size());
        m_ucSkip -= int(n);
        text = text.sliced(n);
        if (text.isEmpty())
            return;
    }
    switch (m_cur.dest) {
    case Dest::Body:
        if (m_inHeader && std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }))
            break;
        m_inHeader = false;
        appendBytes(text);
        break;
    case Dest::FontTable:
        for (char c : text) {
            if (c == ';')
                commitFontEntry();
            else
                m_fontBytes.append(c);
        }
        break;
    case Dest::StyleSheet:
        for (char c : text) {
            if (c == ';')
                commitStyleEntry();
            else
                m_styleBytes.append(c);
        }
        break;
    case Dest::ColorTable:
        for (char c : text) {
            if (c != ';')
                continue;
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.push_back(std::nullopt);
            else
                m_colors.push_back(QColor(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue)));
            m_red = m_green = m_blue = -1;
        }
        break;
    case Dest::Pict:
        if (m_pict.kind == RtfPicture::Kind::Unsupported)
            break;
        for (char c : text) {
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                continue;
            if (m_pictNibble < 0) {
                m_pictNibble = v;
            } else {
                m_pict.bytes.append(char(m_pictNibble * 16 + v));
                m_pictNibble = -1;
            }
        }
        break;
    default:
        break;
    }
}

void Parser::handleHexByte(unsigned char byte)
{
    const char c = char(byte);
    if (m_cur.dest == Dest::Body) {
        appendBytes(QByteArrayView(&c, 1));
    } else if (m_cur.dest == Dest::FontTable) {
        m_fontBytes.append(c);
    } else if (m_cur.dest == Dest::StyleSheet) {
        m_styleBytes.append(c);
    }
}

void Parser::handleBinary(QByteArrayView data)
{
    if (m_cur.dest == Dest::Pict && m_pict.kind != RtfPicture::Kind::Unsupported)
        m_pict.bytes.append(data.data(), data.size());
}

int Parser::activeCodePage() const
{
    const auto font = m_fonts.constFind(m_cur.ch.font);
    return font != m_fonts.constEnd() && font->codePage != 0 ? font->codePage : m_docCodePage;
}

CodePageDecoder &Parser::decoder(int codePage)
{
    auto &d = m_decoders[codePage];
    if (!d)
        d = std::make_unique<CodePageDecoder>(codePage);
    return *d;
}

void Parser::appendBytes(QByteArrayView bytes)
{
    const int cp = activeCodePage();
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    // Plain ASCII goes straight into the run; anything else waits for the decoder, so
    // that the two bytes of a double-byte character are decoded together.
    if (m_bytes.isEmpty() && !m_afterRtl) {
        bool ascii = true;
        for (char c : bytes) {
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            if (!(m_runState == m_cur.ch))
                flushRun();
            beginContent();
            m_runState = m_cur.ch;
            for (char c : bytes) {
                if (uchar(c) >= 0x20 || c == '\t')
                    m_run.append(QLatin1Char(c));
            }
            return;
        }
    }
    m_bytesCodePage = cp;
    m_bytes.append(bytes.data(), bytes.size());
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString text;
    decoder(m_bytesCodePage).decode(m_bytes, text);
    m_bytes.clear();
    appendText(text);
}

void Parser::appendText(const QString &text)
{
    for (QChar ch : text)
        appendChar(ch.unicode());
}

void Parser::appendChar(char32_t ch)
{
    switch (m_cur.dest) {
    case Dest::Body:
        break;
    case Dest::FontTable:
        flushFontBytes();
        m_fontName.append(QChar(char16_t(ch)));
        return;
    default:
        return;
    }
    // Characters that would break the document's structure or mean nothing in text.
    if (ch < 0x20 && ch != U'\t')
        return;
    if (ch == 0xFDD0 || ch == 0xFDD1 || ch == 0xFFFC || ch == 0x2029)
        ch = ch == 0x2029 ? 0x2028 : 0;
    if (ch == 0)
        return;
    if (ch == 0xFFFE || ch == 0xFFFF)
        ch = 0xFFFD;
    m_inHeader = false;
    CharState state = m_cur.ch;
    // Blanks and punctuation belong to the script of the text before them.
    const QChar::Script script = QChar::script(ch);
    const bool neutral = script == QChar::Script_Common || script == QChar::Script_Inherited;
    m_afterRtl = isRightToLeft(ch) || (neutral && m_afterRtl);
    if (m_cur.rtl.defined && m_afterRtl) {
        const RtlProps &r = m_cur.rtl;
        if (r.font >= 0)
            state.font = r.font;
        if (r.halfPoints > 0)
            state.halfPoints = r.halfPoints;
        state.bold = r.bold;
        state.italic = r.italic;
    }
    if (!(m_runState == state))
        flushRun();
    beginContent();
    m_runState = state;
    m_run.append(QChar(char16_t(ch)));
}

void Parser::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runState));
    m_run.clear();
}

void Parser::beginContent()
{
    if (m_pendingBreak) {
        flushRun();
        insertBlock();
        m_pendingBreak = false;
    }
    m_paragraphHasContent = true;
}

// A new paragraph. Inserted into a document, the text after the caret keeps the format
// (and list) of the paragraph it came from.
void Parser::insertBlock()
{
    if (!m_fragment) {
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        return;
    }
    m_cursor.insertBlock(m_hostBlockFormat, m_hostCharFormat);
    if (m_hostListFormat.isValid()) {
        if (m_hostList)
            m_hostList->add(m_cursor.block());
        else
            m_hostList = m_cursor.createList(m_hostListFormat);
    }
}

void Parser::endParagraph()
{
    flushRun();
    if (m_pendingBreak)
        beginContent();
    applyParagraphFormat();
    m_pendingBreak = true;
    m_afterRtl = false;
    m_paragraphHasContent = false;
}

void Parser::breakIfContent()
{
    if (m_paragraphHasContent || !m_run.isEmpty())
        endParagraph();
}

QTextCharFormat Parser::charFormat(const CharState &c) const
{
    QTextCharFormat f;
    const auto font = m_fonts.constFind(c.font);
    if (font != m_fonts.constEnd()) {
        if (!font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        if (font->charSet != 0)
            f.setProperty(TextFormat::CharSet, font->charSet);
        if (font->pitch != 0)
            f.setProperty(TextFormat::Pitch, font->pitch);
    }
    f.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    if (c.underline)
        TextFormat::setUnderlineType(f, c.underline);
    if (c.position)
        TextFormat::setVerticalPosition(f, c.position);
    auto colour = [this](int index) -> std::optional<QColor> {
        if (index <= 0 || index >= int(m_colors.size()))
            return index == 0 && !m_colors.empty() ? m_colors[0] : std::nullopt;
        return m_colors[size_t(index)];
    };
    if (auto fg = colour(c.foreground))
        TextFormat::setTextColor(f, fg);
    // Background index 0 is "none" (\highlight0) even where entry 0 has a colour.
    if (c.background > 0) {
        if (auto bg = colour(c.background))
            TextFormat::setHighlightColor(f, bg);
    }
    return f;
}

QTextBlockFormat Parser::blockFormat(const ParaState &p) const
{
    QTextBlockFormat f;
    if (p.alignment != 0)
        TextFormat::setAlignment(f, p.alignment);
    if (p.firstIndent)
        TextFormat::setFirstIndent(f, twipsToPoints(p.firstIndent));
    if (p.leftIndent)
        TextFormat::setLeftIndent(f, twipsToPoints(p.leftIndent));
    if (p.rightIndent)
        TextFormat::setRightIndent(f, twipsToPoints(p.rightIndent));
    if (p.spaceBefore)
        TextFormat::setSpaceBefore(f, twipsToPoints(p.spaceBefore));
    if (p.spaceAfter)
        TextFormat::setSpaceAfter(f, twipsToPoints(p.spaceAfter));

    // \sl: 0 single; with \slmult1 a multiple of 240 twips (one line); otherwise at least
    // (positive) or exactly (negative) so many twips.
    int rule = 0, value = 0;
    const int sl = p.lineSpacing;
    if (sl != 0) {
        if (p.lineMultiple && sl > 0) {
            if (sl >= 330 && sl <= 390) {
                rule = 1;
            } else {
                const int lines = int(std::lround(sl / 240.0));
                if (lines == 2)
                    rule = 2;
                else if (lines > 2)
                    rule = 5, value = std::min(lines, 100);
            }
        } else if (sl > 0) {
            rule = 3, value = twipsToPoints(sl);
        } else {
            rule = 4, value = twipsToPoints(-sl);
        }
    }
    if (rule != 0)
        TextFormat::setLineSpacing(f, rule, value);
    if (!p.tabs.isEmpty())
        TextFormat::setTabStops(f, p.tabs);

    int heading = 0;
    if (p.outlineLevel >= 0 && p.outlineLevel <= 8)
        heading = p.outlineLevel + 1;
    else if (p.style != 0)
        heading = m_styleHeadings.value(p.style, 0);
    if (heading > 0)
        f.setHeadingLevel(heading);
    return f;
}

void Parser::applyParagraphFormat()
{
    const ParaState &p = m_cur.para;

    // The list the paragraph belongs to: an existing one, a new one, or none.
    QTextList *want = nullptr;
    int kind = 0, start = 1;
    QString key;
    if (p.listOverride > 0) {
        kind = 1; // a \ls without its table still shows a list
        const auto o = m_overrides.find(p.listOverride);
        if (o != m_overrides.end()) {
            const auto l = m_lists.find(o->second.listId);
            if (l != m_lists.end() && !l->second.levels.empty()) {
                const size_t level = std::min<size_t>(size_t(p.listLevel), l->second.levels.size() - 1);
                kind = l->second.levels[level].kind;
                start = l->second.levels[level].start;
            }
            const auto s = o->second.startAt.find(p.listLevel);
            if (s != o->second.startAt.end())
                start = s->second;
        }
        key = QStringLiteral("ls%1.%2").arg(p.listOverride).arg(p.listLevel);
        want = m_textLists.value(key);
    } else if (p.pnKind > 0) {
        // Old-style numbering: consecutive paragraphs of one kind form one list.
        kind = p.pnKind;
        start = p.pnStart;
        if (m_lastPnKind == kind)
            want = m_lastPnList;
    }

    // Block membership in a list is the list's object index in the block format.
    QTextBlockFormat format = blockFormat(p);
    if (kind > 0 && want)
        format.setObjectIndex(want->objectIndex());
    m_cursor.setBlockFormat(format);
    m_cursor.setBlockCharFormat(charFormat(m_cur.ch));
    if (kind > 0 && !want) {
        want = m_cursor.createList(TextFormat::listFormat(kind, start));
        if (!key.isEmpty())
            m_textLists.insert(key, want);
    }
    if (p.listOverride <= 0 && p.pnKind > 0) {
        m_lastPnList = want;
        m_lastPnKind = kind;
    } else if (p.pnKind == 0) {
        m_lastPnList = nullptr;
        m_lastPnKind = 0;
    }
}

void Parser::insertPicture()
{
    const QImage image = RtfPicture::decode(m_pict);
    m_pict.bytes.clear();
    if (image.isNull())
        return;
    const QString name = RtfPicture::resourceName(image);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    const QSizeF size = RtfPicture::displaySize(m_pict, image.size());
    QTextImageFormat format;
    format.merge(charFormat(m_cur.ch));
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    flushRun();
    beginContent();
    m_cursor.insertImage(format);
}

// ---- tables ---------------------------------------------------------------------

// Font names are bytes in the font's own code page, mixed with \uN characters.
void Parser::flushFontBytes()
{
    if (m_fontBytes.isEmpty())
        return;
    decoder(m_fontEntry.codePage ? m_fontEntry.codePage : m_docCodePage).decode(m_fontBytes, m_fontName);
    m_fontBytes.clear();
}

void Parser::commitFontEntry()
{
    flushFontBytes();
    if (m_fontNumber >= 0) {
        m_fontEntry.name = m_fontName.trimmed();
        m_fonts.insert(m_fontNumber, m_fontEntry);
    }
    m_fontNumber = -1;
    m_fontEntry = FontInfo();
    m_fontName.clear();
}

void Parser::commitStyleEntry()
{
    if (m_styleBytes.isEmpty() && m_styleOutline < 0)
        return;
    if (m_styleIsParagraph) {
        int heading = 0;
        if (m_styleOutline >= 0 && m_styleOutline <= 8) {
            heading = m_styleOutline + 1;
        } else {
            const QString name = QString::fromLatin1(m_styleBytes).trimmed().toLower();
            if (name.startsWith(QLatin1String("heading ")) && name.size() == 9 && name[8] >= u'1' && name[8] <= u'9')
                heading = name[8].unicode() - u'0';
        }
        if (heading > 0)
            m_styleHeadings.insert(m_styleNumber, heading);
    }
    m_styleBytes.clear();
    m_styleOutline = -1;
}

} // namespace

// ---- public -----------------------------------------------------------------------

bool RtfReader::looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool RtfReader::read(QIODevice *device, QTextDocument *document)
{
    m_error.clear();
    if (!device || !document) {
        m_error = _("Nothing to read from.");
        return false;
    }
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
        m_error = device->errorString();
        return false;
    }
    return read(device->readAll(), document);
}

bool RtfReader::read(const QByteArray &rtf, QTextDocument *document)
{
    m_error.clear();
    if (!looksLikeRtf(rtf)) {
        m_error = _("The file is not an RTF document.");
        return false;
    }
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    Parser parser(rtf.mid(rtf.indexOf('{')), cursor, false);
    const bool ok = parser.run();
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    if (!ok)
        m_error = parser.error();
    return ok;
}

bool RtfReader::insertFragment(const QByteArray &rtf, QTextCursor &cursor)
{
    m_error.clear();
    if (cursor.isNull()) {
        m_error = _("Nothing to insert into.");
        return false;
    }
    if (!looksLikeRtf(rtf)) {
        m_error = _("The clipboard does not hold RTF.");
        return false;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Parser parser(rtf.mid(rtf.indexOf('{')), cursor, true);
    const bool ok = parser.run();
    cursor.endEditBlock();
    if (!ok)
        m_error = parser.error();
    return ok;
}
