/*
 * Routes each RTF control word and control symbol from the tokenizer into the parser state of the
 * destination the current group is in. handleControlWord looks the word up and first handles the
 * words that act the same everywhere: Unicode characters, code pages and the default font. It then
 * either opens a new destination or hands the word to a per-destination helper: bodyWord,
 * fontWord, listWord, pictWord, pnWord or footnoteWord, with colour and style tables handled
 * inline. The helpers set fields in m_cur and in per-entry members such as m_fontEntry,
 * m_listEntry and m_pict, and emit text through appendChar, endParagraph and breakIfContent.
 * handleControlSymbol makes the same split for escaped symbols.
 */
#include "editor/rtfparser.h"

#include "editor/rtfreader.h"
#include "common/translator.h"

namespace RtfParsing {

// ---- control words --------------------------------------------------------------

void Parser::handleControlWord(const RtfTokenizer::Token &t, bool groupStart)
{
    // The keyword entry gives the word's id, whether it is a destination word, and, for symbol
    // words, the character it stands for.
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
        if (m_cur.dest == Dest::Body || m_cur.dest == Dest::FontTable || m_cur.dest == Dest::StyleSheet
            || m_cur.dest == Dest::Footnote || m_cur.dest == Dest::LevelText || m_cur.dest == Dest::PnText) {
            int code = param;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                appendChar(char32_t(code));
        }
        m_ucSkip = m_cur.uc;
        return;
    case Kw::ansi:
        // The character-set words fix the document code page: \ansi 1252, \mac 10000, \pc 437,
        // \pca 850.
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
        // An unsupported \ansicpg value leaves the earlier code page in place.
        if (CodePage::isSupported(param))
            m_docCodePage = param;
        return;
    case Kw::deff:
        // \deff records the font that \plain restores; at the outermost level, with at most one
        // state on the stack, it also becomes the current font.
        m_defaultFont = param;
        if (m_stack.size() <= 1)
            m_cur.ch.font = param;
        return;
    default:
        break;
    }

    // Destination words start a new destination for their group; all other words fall through to
    // the per-destination handling below.
    if (info->destination) {
        // A destination word anywhere but at the start of its group is a writer's slip;
        // taking it as one would drop the rest of the group.
        if (!groupStart)
            return;
        // Nested destinations open only under their expected parent, for example \listlevel inside
        // \list or \lfolevel. Anywhere else the group becomes Dest::Skip, which the word handling
        // below ignores.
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
        case Kw::pntxtb:
        case Kw::pntxta:
            // Before-text and after-text share the PnText destination; m_pnTextBefore tells which
            // of the two the collected text belongs to.
            m_pnTextBefore = kw == Kw::pntxtb;
            openDestination(now == Dest::Pn ? Dest::PnText : Dest::Skip);
            return;
        case Kw::leveltext:
            openDestination(now == Dest::ListLevel ? Dest::LevelText : Dest::Skip);
            return;
        case Kw::footnote:
            openDestination(now == Dest::Body ? Dest::Footnote : Dest::Skip);
            return;
        case Kw::quilloraanchor:
            openDestination(now == Dest::Body ? Dest::Anchor : Dest::Skip);
            return;
        case Kw::quilloraexpan:
            openDestination(now == Dest::Body ? Dest::Expansion : Dest::Skip);
            return;
        // No destination is opened for these, so a \pict inside \shppict still sees Dest::Body and
        // opens Dest::Pict.
        case Kw::shppict:
        case Kw::fldrslt:
        case Kw::field:
        case Kw::object:
        case Kw::result:
            return; // their content is read as it comes
        default:
            // Any other destination word that is known but not handled skips its group.
            openDestination(Dest::Skip);
            return;
        }
    }

    // Non-destination words act according to the destination of the current group.
    switch (m_cur.dest) {
    case Dest::Body:
        bodyWord(kw, has, param, info->character);
        break;
    case Dest::FontTable:
        fontWord(kw, param);
        break;
    case Dest::ColorTable:
        // Colour components build the current colour table entry and are clamped to 0..255, so
        // \red300 gives 255.
        if (kw == Kw::red)
            m_red = clampInt(param, 0, 255);
        else if (kw == Kw::green)
            m_green = clampInt(param, 0, 255);
        else if (kw == Kw::blue)
            m_blue = clampInt(param, 0, 255);
        break;
    case Dest::StyleSheet:
        // Style-sheet words fill the entry being read. \s gives a paragraph style's number; \cs,
        // \ds and \ts mark the entry as not a paragraph style, and \cs also gives its number.
        if (kw == Kw::s)
            m_styleNumber = param;
        else if (kw == Kw::outlinelevel)
            m_styleOutline = param;
        else if (kw == Kw::cs || kw == Kw::ds || kw == Kw::ts)
            m_styleIsParagraph = false;
        if (kw == Kw::cs)
            m_styleNumber = param;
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
    case Dest::Footnote:
        footnoteWord(kw, has, param, info->character);
        break;
    case Dest::LevelText:
    case Dest::PnText:
        // List level text and paragraph-number text keep only symbol characters; every other word
        // is ignored there.
        if (kw == Kw::character)
            appendChar(info->character);
        break;
    default:
        break;
    }
}

// Applies a body word to the current group's character or paragraph state, or emits text and
// breaks. A toggle with no parameter or a non-zero one turns on, so \b and \b1 set bold and \b0
// clears it.
void Parser::bodyWord(Kw kw, bool has, int param, char16_t character)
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
        // The associated words \af, \afs, \ab and \ai count only after \rtlch; otherwise they are
        // dropped.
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
        // \fs0 or a negative size falls back to DefaultHalfPoints; other values clamp to 2..3276
        // half-points, so \fs5000 gives 3276.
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
    case Kw::v:
        c.hidden = on;
        break;
    case Kw::cs:
        // \cs maps a character-style number to a mark through m_charStyleMarks; an unknown number
        // gives 0.
        c.mark = m_charStyleMarks.value(param, 0);
        break;
    case Kw::chftn:
        insertNoteMark();
        break;
    case Kw::sub:
        // position holds 0 for normal, 1 for subscript and 2 for superscript.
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
        // Colour indices below zero become 0.
        c.foreground = std::max(0, param);
        break;
    case Kw::highlight:
    case Kw::cb:
    case Kw::chcbpat:
        // \highlight, \cb and \chcbpat all set the same background index.
        c.background = std::max(0, param);
        break;
    // paragraph
    case Kw::pard: {
        // Only \pard resets the paragraph format; \par below just calls endParagraph and leaves p
        // as it is.
        p = ParaState();
        break;
    }
    case Kw::par:
        endParagraph();
        break;
    case Kw::ql:
        // alignment holds 0 for left, 1 for right, 2 for centre and 3 for justified.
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
        // Indents and line spacing clamp to ±MaxTwips and may be negative; the Set flags mark
        // values given explicitly.
        p.firstIndent = clampInt(param, -MaxTwips, MaxTwips);
        p.firstSet = true;
        break;
    case Kw::li:
        p.leftIndent = clampInt(param, -MaxTwips, MaxTwips);
        p.leftSet = true;
        break;
    case Kw::pagebb:
        p.pageBreakBefore = on;
        break;
    case Kw::ri:
        p.rightIndent = clampInt(param, -MaxTwips, MaxTwips);
        break;
    case Kw::sb:
        // Space before and after cannot be negative.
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
        // Tab alignment uses 1 for centre, 2 for right and 3 for decimal, with 0 for left; \tb
        // writes 4. The pending alignment and leader apply only to the next \tx or \tb.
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
        // tabLeader holds 1 for dots, 2 for dashes and 3 for underline.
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
        // A bar tab (\tb) ignores the pending alignment and leader but still clears them.
        const TextFormat::TabStop stop = TextFormat::TabStop::fromTwips(
            clampInt(param, 0, MaxTwips), kw == Kw::tb ? 4 : p.tabAlignment, kw == Kw::tb ? 0 : p.tabLeader);
        p.tabAlignment = p.tabLeader = 0;
        // A stop at a position already in the list replaces it, so \tx720 given twice keeps one
        // entry. New positions are appended up to 32 stops; further ones are dropped.
        auto same = std::find_if(p.tabs.begin(), p.tabs.end(),
                                 [&](const TextFormat::TabStop &s) { return s.twips() == stop.twips(); });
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
        // \ls is clamped to 0..2^24, and \ilvl to levels 0..8 with listLevelSet marking it as
        // given.
        p.listOverride = clampInt(param, 0, 1 << 24);
        break;
    case Kw::ilvl:
        p.listLevel = clampInt(param, 0, 8);
        p.listLevelSet = true;
        break;
    // special characters
    case Kw::character:
        appendChar(character);
        break;
    case Kw::page:
        // The paragraph after the break starts the new page.
        breakIfContent();
        m_pageBreakNext = true;
        break;
    case Kw::sect:
        breakIfContent();
        break;
    // \cell ends a paragraph the same way \par does.
    case Kw::cell:
        endParagraph();
        break;
    default:
        break;
    }
}

// Reads font table words into the entry being collected.
void Parser::fontWord(Kw kw, int param)
{
    switch (kw) {
    case Kw::f:
        // Tables without a group per font separate the entries by semicolons only.
        m_fontNumber = param;
        break;
    case Kw::fcharset:
        m_fontEntry.charSet = param;
        // The second test compares against the code page of the charset just stored, so a code
        // page is filled in only when none is set yet; a \cpg seen earlier keeps its value.
        if (m_fontEntry.codePage == 0 || m_fontEntry.codePage == CodePage::forCharSet(m_fontEntry.charSet))
            m_fontEntry.codePage = CodePage::forCharSet(param);
        break;
    case Kw::cpg:
        if (CodePage::isSupported(param))
            m_fontEntry.codePage = param;
        break;
    case Kw::fprq:
        // pitch is clamped to 0..2.
        m_fontEntry.pitch = clampInt(param, 0, 2);
        break;
    default:
        break;
    }
}

// List and override words are routed by the current destination: \listid goes to the override
// entry inside \listoverride and to m_listId inside \list, and \ls numbers an override.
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
        // Level words change the last level of the list entry only while reading a \listlevel of a
        // \list. A \listlevel nested in an \lfolevel, whose enclosing state on m_stack is
        // ListOverrideLevel, is left alone, and so is an empty level list.
        if (m_cur.dest == Dest::ListLevel && !m_listEntry.levels.empty()
            && !(m_stack.size() > 0 && m_stack.back().dest == Dest::ListOverrideLevel)) {
            m_listEntry.levels.back().kind = TextFormat::numberingKindForNfc(param);
            m_listEntry.levels.back().nfc = param;
        }
        break;
    case Kw::levelstartat:
        // Otherwise the start value goes to the override's m_lfoLevel slot, but only after
        // \listoverridestartat and only for levels 0..8.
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
    case Kw::fi:
    case Kw::li:
        if (m_cur.dest == Dest::ListLevel && !m_listEntry.levels.empty()
            && !(!m_stack.empty() && m_stack.back().dest == Dest::ListOverrideLevel)) {
            ListLevelInfo &level = m_listEntry.levels.back();
            const int twips = clampInt(param, -MaxTwips, MaxTwips);
            if (kw == Kw::fi)
                level.firstIndent = twips, level.firstSet = true;
            else
                level.leftIndent = twips, level.leftSet = true;
        }
        break;
    default:
        break;
    }
}

// Picture words fill m_pict for decode(). The blip words pick the format and \metafile marks it
// Unsupported. Sizes and scales are clamped to fixed ranges, so \picscalex0 becomes 1.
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
    // m_pnKind holds 1 for bullet, 2 for decimal, 3 and 4 for lower and upper letters, 5 and 6 for
    // lower and upper roman, and -1 for continuation.
    switch (kw) {
    case Kw::pnlvlblt:
        m_pnKind = 1;
        break;
    case Kw::pnlvlbody:
        m_pnNumbered = true;
        break;
    case Kw::pnlvl:
        m_pnNumbered = true;
        // \pnlvl counts from 1, so \pnlvl1 is level 0 and anything above 9 stays at level 8.
        m_pnLevel = clampInt(param - 1, 0, 8);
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

// Inside a note: its text, its paragraphs as line ends, and whether it is an endnote.
void Parser::footnoteWord(Kw kw, bool has, int param, char16_t character)
{
    switch (kw) {
    case Kw::ftnalt:
        // \ftnalt marks the note as an endnote by setting m_noteKind to 1.
        m_noteKind = 1;
        break;
    case Kw::f:
        m_cur.ch.font = param;
        break;
    case Kw::par:
    case Kw::page:
    case Kw::sect:
    case Kw::cell:
        // Paragraph, page, section and cell ends become one newline, never at the start of the
        // note and never two in a row.
        if (!m_noteText.isEmpty() && !m_noteText.endsWith(u'\n'))
            m_noteText.append(u'\n');
        break;
    case Kw::character:
        // The line separator U+2028 also becomes a newline.
        appendChar(character == 0x2028 ? U'\n' : char32_t(character));
        break;
    default:
        break;
    }
}

// In a note, only the escaped braces, the backslash and \~ count. In the font table and style
// sheet, the escaped braces and backslash are passed to handleText as one-byte text. All other
// non-body destinations ignore symbols.
void Parser::handleControlSymbol(char symbol)
{
    if (m_cur.dest == Dest::Footnote) {
        if (symbol == '\\' || symbol == '{' || symbol == '}')
            appendChar(char32_t(symbol));
        else if (symbol == '~')
            appendChar(0x00A0);
        return;
    }
    if (m_cur.dest != Dest::Body) {
        if (m_cur.dest == Dest::FontTable || m_cur.dest == Dest::StyleSheet) {
            if (symbol == '\\' || symbol == '{' || symbol == '}')
                handleText(QByteArrayView(&symbol, 1));
        }
        return;
    }
    // In the body, \~ is a non-breaking space, \- a soft hyphen and \_ a non-breaking hyphen. '\n'
    // is the tokenizer's form of a backslash before a line end and ends a paragraph.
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
    // A broken \' hex escape arrives here as the symbol '\'' and is ignored.
    default:
        break;
    }
}

}
