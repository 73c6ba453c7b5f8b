#include "editor/rtfparser.h"

#include "editor/rtfreader.h"
#include "common/translator.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace RtfParsing {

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
    if (kind > 0) {
        // In its list now: the first line and the marker go where a list puts them.
        QTextBlockFormat placed = m_cursor.blockFormat();
        TextFormat::placeFirstLine(placed);
        m_cursor.setBlockFormat(placed);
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

}
