/*
 * Turns the token stream of an RTF document into a QTextDocument, writing through a cursor. run
 * pulls tokens and dispatches on their type; each group start saves the current State
 * (destination, character and paragraph state) on a stack and each group end restores it, closing
 * a destination when the group that opened it ends. Text is routed by the current destination:
 * body and footnote bytes are buffered per code page, decoded and gathered into runs of equal
 * character state, which are inserted with cached character formats, while table destinations
 * (fonts, styles, colours, lists) fill maps that later format building reads. A paragraph end
 * applies the block format and list membership to the current block and only marks a break as
 * pending; the next block is inserted when content arrives, so no empty paragraph is left at the
 * end. In fragment mode new blocks take the host paragraph's formats and list.
 */
#include "editor/rtfparser.h"

#include "editor/editorialmark.h"
#include "editor/expansion.h"
#include "editor/rtfreader.h"
#include "common/translator.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <atomic>

namespace RtfParsing {

// ---- driver -------------------------------------------------------------------

bool Parser::run()
{
    // Until \colortbl entries arrive, every colour index resolves to no colour.
    m_colors.clear();
    unsigned tokens = 0;
    while (!m_stop) {
        // A check every few thousand tokens costs nothing measurable and answers within
        // a few milliseconds.
        if (m_progress && (++tokens & 0x1FFF) == 0 && !(*m_progress)(m_tokens.position(), m_tokens.size())) {
            // Marks the failure as a cancellation beside the message fail records.
            m_cancelled = true;
            fail(_("Reading was cancelled."));
            break;
        }
        const RtfTokenizer::Token t = m_tokens.next();
        // Read and reset before dispatch, so only the token right after '{' (or after '{\*') is
        // treated as a group's first word.
        const bool justOpened = m_groupJustOpened;
        m_groupJustOpened = false;
        // Also lasts exactly one token: it is set by a \'0d and is only seen by the hex byte
        // directly after it.
        const bool afterCR = m_hexCR;
        m_hexCR = false;
        // Buffered bytes are decoded before any control token, so a font or code-page change
        // affects only later text; text and hex bytes keep collecting so that the two bytes of a
        // double-byte character decode together.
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
                // A character style of the style sheet ({\*\csN ...}) is an entry like the others.
                const bool charStyle = info && info->id == Kw::cs && m_cur.dest == Dest::StyleSheet;
                if ((!info || !info->destination) && !charStyle) {
                    skipGroup();
                    break;
                }
            }
            handleControlWord(t, justOpened);
            break;
        case RtfTokenizer::ControlSymbol:
            // The star keeps the group marked as just opened, so the control word after it is
            // still seen as the group's first.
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
            // A carriage return or line feed written as hex ends the paragraph, as in
            // other readers; \'0d\'0a is one break.
            if ((t.byte == 0x0d || t.byte == 0x0a) && m_cur.dest == Dest::Body) {
                // HexByte tokens were not flushed above, so the bytes before this break are
                // decoded now and land in the paragraph it ends.
                flushBytes();
                // \'0d\'0a ends one paragraph: the \'0d ends it and sets m_hexCR, and the \'0a
                // right after sees afterCR; a lone \'0a, or \'0d\'0d, ends one paragraph per byte.
                if (!(t.byte == 0x0a && afterCR))
                    endParagraph();
                m_hexCR = t.byte == 0x0d;
                break;
            }
            handleHexByte(t.byte);
            break;
        case RtfTokenizer::Binary:
            if (consumeFallback())
                break;
            handleBinary(t.data);
            break;
        }
        // Tokens after the root group's closing brace are not read.
        if (m_rootClosed)
            break;
    }
    flushBytes();
    flushRun();
    // Inserted into a document, a pending break becomes a real block so that the host text after
    // the caret stays in its own paragraph.
    if (m_fragment) {
        if (m_pendingBreak)
            insertBlock();
    } else if (!m_pendingBreak) {
        applyParagraphFormat();
    }
    // Success means no error message was recorded, cancellation included.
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
    // Once the root group has closed, a further group is not pushed.
    if (m_stack.empty() && m_rootClosed)
        return;
    // Deeper nesting stops with an error instead of growing the state stack.
    if (int(m_stack.size()) >= RtfReader::MaxGroupDepth) {
        fail(_("The RTF groups are nested too deeply (more than %1 levels); reading stopped there.")
                 .arg(RtfReader::MaxGroupDepth));
        return;
    }
    // In {\fonttbl{\f0 ...;}{\f1 ...;}} each inner group opens a fresh font entry, because the
    // group it opens in owns the destination.
    const bool opensEntry = m_cur.ownsDest; // a group right inside a table is one entry of it
    m_stack.push_back(m_cur);
    // The child inherits the destination and all state but not its ownership, so the child's end
    // does not close the destination.
    m_cur.ownsDest = false;
    m_groupJustOpened = true;
    m_starred = false;
    if (!opensEntry)
        return;
    switch (m_cur.dest) {
    case Dest::FontTable:
        // A font number of -1 means no \fN was seen yet; commitFontEntry drops such an entry.
        m_fontNumber = -1;
        m_fontEntry = FontInfo();
        m_fontBytes.clear();
        m_fontName.clear();
        break;
    case Dest::StyleSheet:
        // A new style entry counts as a paragraph style with no outline level until its words say
        // otherwise.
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
    // Popping the last saved state closes the root; m_cur is not restored, so the final paragraph
    // keeps the state it was written in for run's last applyParagraphFormat.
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
    // Likewise for styles: commitStyleEntry returns early when the entry was already committed and
    // cleared.
    if (m_cur.ownsDest && m_cur.dest == Dest::StyleSheet && !closed.ownsDest)
        commitStyleEntry();
    // Only the group that opened the destination finishes it; groups inside it did not take
    // ownership.
    if (closed.ownsDest)
        closeDestination(closed);
}

void Parser::openDestination(Dest dest)
{
    // Ownership makes the end of this group call closeDestination.
    m_cur.dest = dest;
    m_cur.ownsDest = true;
    switch (dest) {
    case Dest::Skip:
        // Reads to the end of this group at once, so nothing of it is parsed.
        skipGroup();
        break;
    case Dest::ColorTable:
        m_colors.clear();
        // -1 means the component was not given; the ';' that ends the entry turns three -1 values
        // into an empty entry.
        m_red = m_green = m_blue = -1;
        break;
    case Dest::List:
        m_listEntry = ListInfo();
        // The list id stays 0 until \listid sets it.
        m_listId = 0;
        break;
    case Dest::ListLevel:
        // A \listlevel inside an override's \lfolevel does not add a level to the list being read.
        if (m_stack.empty() || m_stack.back().dest != Dest::ListOverrideLevel)
            m_listEntry.levels.push_back(ListLevelInfo());
        break;
    case Dest::ListOverride:
        m_overrideEntry = OverrideInfo();
        // 0 means no \ls was given; closeDestination does not store such an override.
        m_overrideLs = 0;
        // Starts at -1 so that the first \lfolevel, incremented on opening, is level 0.
        m_lfoLevel = -1;
        break;
    case Dest::ListOverrideLevel:
        ++m_lfoLevel;
        m_lfoStartAt = false;
        break;
    case Dest::Pict:
        m_pict = RtfPicture::Data();
        // -1 means no half byte is waiting.
        m_pictNibble = -1;
        break;
    case Dest::Pn:
        m_pnKind = 0;
        // Old-style numbering starts at 1 unless \pnstart says otherwise.
        m_pnStart = 1;
        m_pnLevel = 0;
        m_pnNumbered = false;
        m_pnBefore.clear();
        m_pnAfter.clear();
        break;
    case Dest::PnText:
        m_pnText.clear();
        m_labelBytes.clear();
        break;
    case Dest::LevelText:
        m_levelText.clear();
        m_labelBytes.clear();
        break;
    case Dest::Anchor:
        m_anchorText.clear();
        break;
    case Dest::Expansion:
        m_expansionText.clear();
        break;
    case Dest::Footnote:
        // Pending body text is inserted first, so it stands before the note mark; the note's own
        // text collects in m_noteText.
        flushRun();
        m_noteText.clear();
        m_noteKind = 0;
        break;
    default:
        break;
    }
}

// Reads past the rest of the current group without looking at it, then closes it.
void Parser::skipGroup()
{
    // Counts groups nested inside the skipped one; the group end met at depth 0 is the skipped
    // group's own.
    int depth = 0;
    while (true) {
        const RtfTokenizer::Token t = m_tokens.next();
        // At the end of input there is no group end to pop, so the stack is left as it is.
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
    // Clearing ownership keeps handleGroupEnd from finishing a destination that was never read.
    m_cur.ownsDest = false; // nothing to finish
    // Pops the state the skipped group pushed, as its closing brace would have.
    handleGroupEnd();
}

void Parser::flushLabelBytes()
{
    if (m_labelBytes.isEmpty())
        return;
    // The label being written is chosen by the destination in effect: list level text or old-style
    // number text.
    QString &out = m_cur.dest == Dest::PnText ? m_pnText : m_levelText;
    // Decoded as body text is: in the code page of the font in effect.
    out += decoder(activeCodePage()).decode(m_labelBytes);
    m_labelBytes.clear();
}

void Parser::closeDestination(const State &closed)
{
    // m_cur is switched to the closed group's state so that the code page and the label target
    // seen by flushLabelBytes are the label's own, then switched back.
    if (closed.dest == Dest::LevelText || closed.dest == Dest::PnText) {
        // The label's last bytes, in the state they were written in.
        const State outer = m_cur;
        m_cur = closed;
        flushLabelBytes();
        m_cur = outer;
    }
    switch (closed.dest) {
    case Dest::FontTable:
        commitFontEntry(); // a last entry without its semicolon
        break;
    case Dest::List:
        // Lists are keyed by \listid; a later list with the same id replaces the earlier one.
        m_lists[m_listId] = m_listEntry;
        break;
    case Dest::ListOverride:
        // Overrides are keyed by their \ls number, which paragraphs name.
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
        m_cur.para.pnLevel = m_pnLevel;
        m_cur.para.pnBefore = m_pnBefore;
        m_cur.para.pnAfter = m_pnAfter;
        break;
    case Dest::PnText:
        (m_pnTextBefore ? m_pnBefore : m_pnAfter) = m_pnText;
        break;
    case Dest::LevelText:
        // The first character is the length of the label; the rest up to it is the label.
        if (m_cur.dest == Dest::ListLevel && !m_levelText.isEmpty() && !m_listEntry.levels.empty()
            && !(!m_stack.empty() && m_stack.back().dest == Dest::ListOverrideLevel)) {
            ListLevelInfo &level = m_listEntry.levels.back();
            level.hasText = true;
            // E.g. level text "\x02\x00." has length 2, so the label is "\x00." (level 0's number
            // followed by '.'); the length is capped at 64.
            level.text = m_levelText.mid(1, std::min<int>(m_levelText[0].unicode(), 64));
        }
        break;
    case Dest::Footnote:
        attachNote();
        break;
    case Dest::Anchor:
        // It describes the paragraph it stands in; a damaged one is left out.
        if (std::optional<TLineAnchor> anchor = LineAnchors::Decode(m_anchorText);
            anchor && m_cur.dest == Dest::Body && m_cur.para.anchors.size() < 10000)
            m_cur.para.anchors.append(*anchor);
        break;
    case Dest::Expansion:
        // It sets the abbreviation of the characters that follow in its group.
        if (m_cur.dest == Dest::Body)
            m_cur.ch.abbreviation = Expansions::Decode(m_expansionText);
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
        // Blank text before the first content of the body is dropped; any other text ends that
        // header phase.
        if (m_inHeader && std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }))
            break;
        m_inHeader = false;
        appendBytes(text);
        break;
    case Dest::Footnote:
        appendBytes(text);
        break;
    case Dest::Anchor:
        // The encoded text is capped near 64 KiB; bytes beyond it are dropped.
        if (m_anchorText.size() < 64 * 1024)
            m_anchorText.append(text.data(), text.size());
        break;
    case Dest::Expansion:
        if (m_expansionText.size() < 64 * 1024)
            m_expansionText.append(text.data(), text.size());
        break;
    case Dest::PnText:
    case Dest::LevelText:
        // Label bytes stay raw until a character written another way, or the end of the label,
        // decodes them, keeping the order of the label's parts.
        m_labelBytes.append(text.data(), text.size());
        break;
    case Dest::FontTable:
        for (char c : text) {
            // ';' ends a font entry; all other bytes belong to the font name.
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
            // Cached formats resolve colour indexes against this table, and a new entry changes
            // what an index means.
            m_formatCache.clear();
            // An entry without components, like the leading ';' of
            // {\colortbl;\red255\green0\blue0;}, is an empty slot; that example yields [none,
            // (255,0,0)].
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.push_back(std::nullopt);
            else
                m_colors.push_back(QColor(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue)));
            m_red = m_green = m_blue = -1;
        }
        break;
    case Dest::Pict:
        // Hex data of a picture kind that cannot be shown is not stored.
        if (m_pict.kind == RtfPicture::Kind::Unsupported)
            break;
        // Hex digits pair up into bytes ("4a" gives 0x4A); whitespace and other characters are
        // skipped, and a last odd digit is never stored.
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
    // Body and footnote bytes join the code-page buffer, so a double-byte character written as two
    // hex bytes decodes as one.
    if (m_cur.dest == Dest::Body || m_cur.dest == Dest::Footnote) {
        appendBytes(QByteArrayView(&c, 1));
    } else if (m_cur.dest == Dest::LevelText || m_cur.dest == Dest::PnText) {
        // Lead and trail bytes of double-byte code pages are 0x40 and above, so a
        // byte below 0x20 is always a level number's place.
        if (byte < 0x20) {
            flushLabelBytes();
            (m_cur.dest == Dest::LevelText ? m_levelText : m_pnText).append(QChar(byte));
        } else {
            m_labelBytes.append(c);
        }
    } else if (m_cur.dest == Dest::FontTable) {
        m_fontBytes.append(c);
    } else if (m_cur.dest == Dest::StyleSheet) {
        m_styleBytes.append(c);
    }
}

void Parser::handleBinary(QByteArrayView data)
{
    // Raw bytes of \bin are kept only as picture data.
    if (m_cur.dest == Dest::Pict && m_pict.kind != RtfPicture::Kind::Unsupported)
        m_pict.bytes.append(data.data(), data.size());
}

int Parser::activeCodePage() const
{
    // The current font's code page when it has one, otherwise the document's.
    const auto font = m_fonts.constFind(m_cur.ch.font);
    return font != m_fonts.constEnd() && font->codePage != 0 ? font->codePage : m_docCodePage;
}

CodePageDecoder &Parser::decoder(int codePage)
{
    // One decoder per code page, made on first use and reused afterwards.
    auto &d = m_decoders[codePage];
    if (!d)
        d = std::make_unique<CodePageDecoder>(codePage);
    return *d;
}

void Parser::appendBytes(QByteArrayView bytes)
{
    const int cp = activeCodePage();
    // Each buffer holds bytes of one code page only, so a change of font decodes what came before
    // under the old page.
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    // Plain ASCII goes straight into the run; anything else waits for the decoder, so
    // that the two bytes of a double-byte character are decoded together.
    if (m_bytes.isEmpty() && !m_afterRtl && m_cur.dest == Dest::Body) {
        bool ascii = true;
        for (char c : bytes) {
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            // A new run starts where the character state changes, since one run is inserted with
            // one format.
            if (!(m_runState == m_cur.ch))
                flushRun();
            beginContent();
            m_runState = m_cur.ch;
            for (char c : bytes) {
                // Control bytes other than tab are dropped, as appendChar drops them.
                if (uchar(c) >= 0x20 || c == '\t')
                    m_run.append(QLatin1Char(c));
            }
            return;
        }
    }
    // Bytes of the fast path's rejects, and all footnote bytes, wait here for flushBytes.
    m_bytesCodePage = cp;
    m_bytes.append(bytes.data(), bytes.size());
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString text;
    // The decoded characters then go one by one through appendChar, which routes them by
    // destination.
    decoder(m_bytesCodePage).decode(m_bytes, text);
    m_bytes.clear();
    appendText(text);
}

void Parser::appendText(const QString &text)
{
    // Goes by UTF-16 unit, so each half of a surrogate pair is appended separately.
    for (QChar ch : text)
        appendChar(ch.unicode());
}

void Parser::appendChar(char32_t ch)
{
    // Outside the body a character is written straight to the name, label or note it belongs to.
    switch (m_cur.dest) {
    case Dest::Body:
        break;
    case Dest::FontTable:
        flushFontBytes();
        m_fontName.append(QChar(char16_t(ch)));
        return;
    case Dest::LevelText:
        flushLabelBytes();
        m_levelText.append(QChar(char16_t(ch)));
        return;
    case Dest::PnText:
        flushLabelBytes();
        m_pnText.append(QChar(char16_t(ch)));
        return;
    case Dest::Footnote:
        // Note text keeps tabs and line feeds but no other control characters.
        if (ch >= 0x20 || ch == U'\t' || ch == U'\n')
            m_noteText.append(QChar(char16_t(ch)));
        return;
    default:
        return;
    }
    // Characters that would break the document's structure or mean nothing in text.
    if (ch < 0x20 && ch != U'\t')
        return;
    // Qt's document uses U+FDD0 and U+FDD1 for frames, U+FFFC for objects and U+2029 between
    // paragraphs; the first three are dropped and U+2029 becomes the line separator U+2028, so
    // text cannot add structure.
    if (ch == 0xFDD0 || ch == 0xFDD1 || ch == 0xFFFC || ch == 0x2029)
        ch = ch == 0x2029 ? 0x2028 : 0;
    if (ch == 0)
        return;
    // The noncharacters U+FFFE and U+FFFF become U+FFFD.
    if (ch == 0xFFFE || ch == 0xFFFF)
        ch = 0xFFFD;
    m_inHeader = false;
    CharState state = m_cur.ch;
    // Blanks and punctuation belong to the script of the text before them.
    const QChar::Script script = QChar::script(ch);
    const bool neutral = script == QChar::Script_Common || script == QChar::Script_Inherited;
    // A right-to-left character sets m_afterRtl and neutral characters keep it, so in Hebrew text
    // followed by ", " the comma and blank still count as right-to-left; a left-to-right character
    // clears it.
    m_afterRtl = isRightToLeft(ch) || (neutral && m_afterRtl);
    // In right-to-left text the right-to-left properties win: font and size where they are set,
    // bold and italic in every case.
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
    // The whole run is inserted with one cached format.
    m_cursor.insertText(m_run, charFormat(m_runState));
    m_run.clear();
}

void Parser::beginContent()
{
    // The break left by the last paragraph end becomes a block only now that content follows it.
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
        // With the mark format of the text so far: the paragraph's end sets it anyway,
        // and mostly finds nothing then to change.
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(m_cur.ch));
        return;
    }
    // Blocks inserted into a document take the host paragraph's block and character formats.
    m_cursor.insertBlock(m_hostBlockFormat, m_hostCharFormat);
    // The first new block creates the host list, later ones join it, so all of them form one list.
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
    // When the break before is still pending, the paragraph being ended is empty; its block is
    // inserted now, so \par\par gives an empty paragraph between the two.
    if (m_pendingBreak)
        beginContent();
    applyParagraphFormat();
    // The next block is only inserted when content arrives.
    m_pendingBreak = true;
    m_afterRtl = false;
    m_paragraphHasContent = false;
}

void Parser::breakIfContent()
{
    // Ends the paragraph only if it has content or unflushed run text, so no empty paragraph is
    // produced.
    if (m_paragraphHasContent || !m_run.isEmpty())
        endParagraph();
}

QTextCharFormat Parser::charFormat(const CharState &c) const
{
    // A linear cache of formats by character state; equal states share one format object.
    for (const auto &entry : m_formatCache) {
        if (entry.first == c)
            return entry.second;
    }
    // At 64 entries the cache is emptied as a whole rather than evicting one entry.
    if (m_formatCache.size() >= 64)
        m_formatCache.clear();
    m_formatCache.emplace_back(c, makeCharFormat(c));
    return m_formatCache.back().second;
}

QTextCharFormat Parser::makeCharFormat(const CharState &c) const
{
    QTextCharFormat f;
    const auto font = m_fonts.constFind(c.font);
    if (font != m_fonts.constEnd()) {
        // Only properties that differ from a plain format are set.
        if (!font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        if (font->charSet != 0)
            f.setProperty(TextFormat::CharSet, font->charSet);
        if (font->pitch != 0)
            f.setProperty(TextFormat::Pitch, font->pitch);
    }
    // Sizes are half-points: \fs24 gives 12 pt.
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
    if (c.hidden)
        TextFormat::setHidden(f, true);
    if (c.mark != 0)
        EditorialMarks::Set(f, c.mark);
    if (!c.abbreviation.isEmpty())
        Expansions::Set(f, c.abbreviation);
    // Index 0 gives table entry 0 when the table has one; negative indexes and those past the end
    // give no colour, e.g. index 5 in a table of 3.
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
    if (p.pageBreakBefore)
        TextFormat::setPageBreakBefore(f, true);
    if (p.rightIndent)
        TextFormat::setRightIndent(f, twipsToPoints(p.rightIndent));
    if (p.spaceBefore)
        TextFormat::setSpaceBefore(f, twipsToPoints(p.spaceBefore));
    if (p.spaceAfter)
        TextFormat::setSpaceAfter(f, twipsToPoints(p.spaceAfter));

    // \sl: 0 single; with \slmult1 a multiple of 240 twips (one line), kept exactly;
    // otherwise at least (positive) or exactly (negative) so many twips.
    const int sl = p.lineSpacing;
    // \sl360\slmult1 and \sl480\slmult1 use setLineSpacing's two presets, \sl240\slmult1 sets
    // nothing, other multiples go to setExactLineSpacing with the twips; without \slmult1, \sl-300
    // gives setExactLineSpacing(f, 4, 300).
    if (sl != 0) {
        if (p.lineMultiple && sl > 0) {
            if (sl == 360)
                TextFormat::setLineSpacing(f, 1, 0);
            else if (sl == 480)
                TextFormat::setLineSpacing(f, 2, 0);
            else if (sl != 240)
                TextFormat::setExactLineSpacing(f, 5, sl);
        } else {
            TextFormat::setExactLineSpacing(f, sl > 0 ? 3 : 4, std::abs(sl));
        }
    }
    if (!p.tabs.isEmpty())
        TextFormat::setTabStops(f, p.tabs);
    if (!p.anchors.isEmpty())
        LineAnchors::Set(f, p.anchors);

    // An outline level of 0 to 8 gives heading 1 to 9 and wins over the style; otherwise a heading
    // style's level is used, and a non-heading style keeps only its name, e.g. \outlinelevel1
    // gives heading 2.
    int heading = 0;
    if (p.outlineLevel >= 0 && p.outlineLevel <= 8)
        heading = p.outlineLevel + 1;
    else if (p.style != 0)
        heading = m_styleHeadings.value(p.style, 0);
    if (heading > 0)
        f.setHeadingLevel(heading);
    else if (p.style != 0)
        TextFormat::setStyleName(f, m_styleNames.value(p.style));
    return f;
}

namespace {

// Group numbers are unique in the process, so that a list pasted into a document
// never joins a list already there.
int newListGroup()
{
    // Atomic, so parsers on several threads still get distinct numbers; the first call returns 1,
    // leaving 0 free to mean no group.
    static std::atomic<int> next{0};
    return ++next;
}

// Bullets of symbol fonts (Symbol, Wingdings) as the characters they show.
QString bulletText(QString text)
{
    // Symbol fonts place their glyphs in the private-use range U+F020 to U+F0FF; known ones are
    // mapped, the rest of that range reads as U+2022.
    text = text.trimmed();
    if (text.isEmpty())
        return QString(QChar(0x2022));
    const char16_t c = text[0].unicode();
    if (c == 0xF0B7 || c == 0x00B7)
        return QString(QChar(0x2022));
    if (c == 0xF0A7)
        return QString(QChar(0x25AA));
    if (c == 0xF0D8)
        return QString(QChar(0x27A2));
    if (c == 0xF0FC)
        return QString(QChar(0x2713));
    if (c >= 0xF020 && c <= 0xF0FF)
        return QString(QChar(0x2022));
    // Otherwise the label's first character, taking two units when it is a surrogate pair.
    return text.left(text[0].isHighSurrogate() ? 2 : 1);
}

// The list format of one level: kind, start and the label around the number.
QTextListFormat levelFormat(int kind, int nfc, int start, int level, int group, const QString &label, bool hasLabel)
{
    QTextListFormat f = TextFormat::listFormat(kind, start);
    f.setProperty(TextFormat::ListLevel, level);
    f.setProperty(TextFormat::ListGroup, group);
    if (nfc >= 0)
        f.setProperty(TextFormat::ListNumberFormat, nfc);
    if (!hasLabel)
        return f;
    // Kind 1 takes a bullet; the default bullet U+2022 is not stored as a property.
    if (kind == 1) {
        const QString bullet = bulletText(label);
        if (bullet != QString(QChar(0x2022)))
            f.setProperty(TextFormat::ListBullet, bullet);
        return f;
    }
    qsizetype own = -1;
    bool others = false;
    // Characters below 9 in the label are level-number placeholders.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i].unicode() < 9) {
            if (label[i].unicode() == level && own < 0)
                own = i;
            else
                others = true;
        }
    }
    // A label holding just its own level's placeholder, once, splits into prefix and suffix: level
    // 1 with "(\x01)" gives "(" and ")".
    if (own >= 0 && !others) {
        f.setNumberPrefix(label.left(own));
        f.setNumberSuffix(label.mid(own + 1));
        return f;
    }
    // Otherwise a template numbers each placeholder from 1 and doubles a literal '%': level 1 with
    // "\x00.\x01." gives "%1.%2.".
    QString templ;
    for (const QChar c : label) {
        if (c.unicode() < 9)
            templ += u'%' + QString::number(c.unicode() + 1);
        else if (c == u'%')
            templ += QStringLiteral("%%");
        else
            templ += c;
    }
    f.setProperty(TextFormat::ListLabelTemplate, templ);
    return f;
}

}

void Parser::applyParagraphFormat()
{
    const ParaState &p = m_cur.para;

    // The list the paragraph belongs to: an existing one, a new one, or none.
    QTextList *want = nullptr;
    int kind = 0;
    QTextListFormat newFormat;
    int key = -1;
    const ListLevelInfo *levelInfo = nullptr;
    if (p.listOverride > 0) {
        kind = 1; // a \ls without its table still shows a list
        int start = 1, nfc = -1;
        int level = p.listLevel;
        QString label;
        bool hasLabel = false;
        const auto o = m_overrides.find(p.listOverride);
        if (o != m_overrides.end()) {
            const auto l = m_lists.find(o->second.listId);
            if (l != m_lists.end() && !l->second.levels.empty()) {
                const std::vector<ListLevelInfo> &levels = l->second.levels;
                // LibreOffice leaves out \ilvl for the deeper levels of some lists; the
                // paragraph's indent then tells the level.
                if (!p.listLevelSet && p.leftSet
                    && !(levels[0].leftSet && levels[0].leftIndent == p.leftIndent)) {
                    for (size_t i = 1; i < levels.size(); ++i) {
                        if (levels[i].leftSet && levels[i].leftIndent == p.leftIndent) {
                            level = int(i);
                            break;
                        }
                    }
                }
                // A level beyond those defined uses the last one.
                levelInfo = &levels[std::min<size_t>(size_t(level), levels.size() - 1)];
                kind = levelInfo->kind;
                nfc = levelInfo->nfc;
                start = levelInfo->start;
                label = levelInfo->text;
                hasLabel = levelInfo->hasText;
            }
            // The override's \listoverridestartat for this level replaces the level's start.
            const auto s = o->second.startAt.find(level);
            if (s != o->second.startAt.end())
                start = s->second;
        }
        // An item restarts the numbering of the levels below it.
        for (int deeper = level + 1; deeper < 9; ++deeper)
            m_textLists.remove(p.listOverride * 16 + deeper);
        key = p.listOverride * 16 + level;
        want = m_textLists.value(key);
        if (!want && kind > 0) {
            // One group per \ls number, shared by all its levels.
            int &group = m_lsGroups[p.listOverride];
            if (group == 0)
                group = newListGroup();
            newFormat = levelFormat(kind, nfc, start, level, group, label, hasLabel);
        }
    } else if (p.pnKind > 0) {
        // Old-style numbering: consecutive numbered paragraphs form one list, a
        // level of it for each \pnlvl.
        kind = p.pnKind;
        const int level = p.pnLevel;
        if (m_pnGroup == 0)
            m_pnGroup = newListGroup();
        for (int deeper = level + 1; deeper < 9; ++deeper)
            m_pnLists[deeper] = nullptr;
        // A level's list is reused only if kind and label match; the \x01 between before and after
        // keeps "a"+"b" apart from "ab"+"".
        if (m_pnKinds[level] == kind && m_pnLabels[level] == p.pnBefore + u'\x01' + p.pnAfter)
            want = m_pnLists[level];
        if (!want) {
            const bool hasLabel = !p.pnBefore.isEmpty() || !p.pnAfter.isEmpty();
            // The level number goes between the before and after texts, which levelFormat then
            // turns into prefix and suffix.
            const QString label = kind == 1 ? p.pnBefore + p.pnAfter : p.pnBefore + QChar(char16_t(level)) + p.pnAfter;
            newFormat = levelFormat(kind, -1, p.pnStart, level, m_pnGroup, label, hasLabel);
        }
    }

    // Block membership in a list is the list's object index in the block format.
    QTextBlockFormat format = blockFormat(p);
    if (levelInfo) {
        // A list paragraph without indents of its own takes its level's.
        if (!p.leftSet && levelInfo->leftSet)
            TextFormat::setLeftIndent(format, twipsToPoints(levelInfo->leftIndent));
        if (!p.firstSet && levelInfo->firstSet)
            TextFormat::setFirstIndent(format, twipsToPoints(levelInfo->firstIndent));
    }
    // A pending page break goes on this paragraph only, then is cleared.
    if (m_pageBreakNext) {
        TextFormat::setPageBreakBefore(format, true);
        m_pageBreakNext = false;
    }
    // Joining an existing list is done by its object index in the block format.
    if (kind > 0 && want)
        format.setObjectIndex(want->objectIndex());
    // Most paragraphs repeat the one before; a change that changes nothing still
    // costs the document a split and an edit record.
    if (!(m_cursor.blockFormat() == format))
        m_cursor.setBlockFormat(format);
    const QTextCharFormat markFormat = charFormat(m_cur.ch);
    // The block character format is the paragraph mark's format.
    if (!(m_cursor.blockCharFormat() == markFormat))
        m_cursor.setBlockCharFormat(markFormat);
    if (kind > 0 && !want) {
        // createList makes the current block the first item; only \ls lists are kept by key,
        // old-style ones are recorded below.
        want = m_cursor.createList(newFormat);
        if (key >= 0)
            m_textLists.insert(key, want);
    }
    if (kind > 0) {
        // In its list now: the first line and the marker go where a list puts them.
        QTextBlockFormat placed = m_cursor.blockFormat();
        TextFormat::placeFirstLine(placed);
        m_cursor.setBlockFormat(placed);
    }
    // Old-style lists are recorded per level for the next numbered paragraph.
    if (p.listOverride <= 0 && p.pnKind > 0) {
        m_pnLists[p.pnLevel] = want;
        m_pnKinds[p.pnLevel] = kind;
        m_pnLabels[p.pnLevel] = p.pnBefore + u'\x01' + p.pnAfter;
    } else if (p.pnKind == 0) {
        // A paragraph without old-style numbering ends the chain, so the next numbered paragraph
        // starts a new list in a new group.
        for (int level = 0; level < 9; ++level) {
            m_pnLists[level] = nullptr;
            m_pnKinds[level] = 0;
        }
        m_pnGroup = 0;
    }
}

// \chftn in the text: the note's number, as its mark.
void Parser::insertNoteMark()
{
    flushRun();
    beginContent();
    // The mark's range is recorded so that attachNote can put the note's text on it.
    m_noteMarkStart = m_cursor.position();
    m_cursor.insertText(QString::number(++m_noteCount), charFormat(m_cur.ch));
    m_noteMarkEnd = m_cursor.position();
}

// The end of a note: its text goes to the mark just before it, or to a new mark.
void Parser::attachNote()
{
    flushRun();
    // Blanks around the note's text are dropped.
    QString text = m_noteText.trimmed();
    m_noteText.clear();
    // The last mark is used only while the caret is still right after it; otherwise a new mark is
    // inserted at the caret in the current character state with vertical position 2.
    if (m_noteMarkEnd < 0 || m_noteMarkEnd != m_cursor.position()) {
        CharState mark = m_cur.ch;
        mark.position = 2;
        const CharState saved = m_cur.ch;
        m_cur.ch = mark;
        insertNoteMark();
        m_cur.ch = saved;
    }
    // A separate cursor leaves the main cursor where it is, and merging keeps the mark's own
    // format beside the note.
    QTextCursor mark(m_doc);
    mark.setPosition(m_noteMarkStart);
    mark.setPosition(m_noteMarkEnd, QTextCursor::KeepAnchor);
    QTextCharFormat note;
    note.setProperty(TextFormat::FootnoteText, text);
    if (m_noteKind != 0)
        note.setProperty(TextFormat::FootnoteKind, m_noteKind);
    mark.mergeCharFormat(note);
    // Cleared so that a later note does not reuse this mark.
    m_noteMarkStart = m_noteMarkEnd = -1;
}

void Parser::insertPicture()
{
    const QImage image = RtfPicture::decode(m_pict);
    // A picture that cannot be decoded is dropped and its bytes are freed.
    if (image.isNull()) {
        m_pict.bytes.clear();
        return;
    }
    const QString name = RtfPicture::resourceName(image);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    // PNG and JPEG pictures also keep their original bytes, so clearing them must come after this.
    if (m_pict.kind == RtfPicture::Kind::Png || m_pict.kind == RtfPicture::Kind::Jpeg)
        RtfPicture::keepOriginal(m_doc, name, m_pict.bytes);
    m_pict.bytes.clear();
    const QSizeF size = RtfPicture::displaySize(m_pict, image.size());
    QTextImageFormat format;
    // The image takes the current character format, then its name and size.
    format.merge(charFormat(m_cur.ch));
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    // Run text before the picture is inserted first, keeping the order.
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
    // The entry's own code page when it has one, otherwise the document's.
    decoder(m_fontEntry.codePage ? m_fontEntry.codePage : m_docCodePage).decode(m_fontBytes, m_fontName);
    m_fontBytes.clear();
}

void Parser::commitFontEntry()
{
    flushFontBytes();
    // An entry without \fN is dropped; a repeated number replaces the earlier font.
    if (m_fontNumber >= 0) {
        m_fontEntry.name = m_fontName.trimmed();
        m_fonts.insert(m_fontNumber, m_fontEntry);
        // Cached formats were built from the old font table.
        m_formatCache.clear();
    }
    m_fontNumber = -1;
    m_fontEntry = FontInfo();
    m_fontName.clear();
}

void Parser::commitStyleEntry()
{
    // An empty entry without an outline level, as in ";;", stores nothing.
    if (m_styleBytes.isEmpty() && m_styleOutline < 0)
        return;
    if (m_styleIsParagraph) {
        int heading = 0;
        if (m_styleOutline >= 0 && m_styleOutline <= 8) {
            heading = m_styleOutline + 1;
        } else {
            const QString name = QString::fromLatin1(m_styleBytes).trimmed().toLower();
            // "Heading 3" gives 3, compared in lower case after trimming; only a single digit 1 to
            // 9 matches.
            if (name.startsWith(QLatin1String("heading ")) && name.size() == 9 && name[8] >= u'1' && name[8] <= u'9')
                heading = name[8].unicode() - u'0';
        }
        if (heading > 0) {
            m_styleHeadings.insert(m_styleNumber, heading);
        } else if (m_styleNumber != 0) {
            const QString name = decoder(m_docCodePage).decode(m_styleBytes).trimmed();
            if (!name.isEmpty())
                m_styleNames.insert(m_styleNumber, name);
        }
    } else if (const int mark = EditorialMarks::FromName(QString::fromLatin1(m_styleBytes)); mark != 0) {
        m_charStyleMarks.insert(m_styleNumber, mark);
    }
    m_styleBytes.clear();
    // The number and the style kind are reset when the next entry group opens, not here.
    m_styleOutline = -1;
}

}
