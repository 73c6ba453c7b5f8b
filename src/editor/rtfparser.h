#pragma once
// Internals of RtfReader: the state of one parse and the parser that fills a document
// through a cursor. Only rtfreader.cpp and the rtfparser*.cpp files use this.
#include "editor/codepage.h"
#include "editor/lineanchor.h"
#include "editor/rtfkeywords.h"
#include "editor/rtfpicture.h"
#include "editor/rtftokenizer.h"
#include "editor/textformat.h"

#include <QHash>
#include <QPointer>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace RtfParsing {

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
    PnText,    // \pntxtb, \pntxta: the text before and after an old-style number
    LevelText, // \leveltext of a list level
    Footnote,  // a footnote's or endnote's text
    Anchor,    // {\*\quilloraanchor ...}: where a line of the paragraph was read
    Expansion, // {\*\quilloraexpan ...}: the abbreviation the characters after it replaced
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
    bool hidden = false;
    int mark = 0; // editorial mark, from a character style of that name
    QString abbreviation; // what an auto-replacement put these characters in for
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int alignment = 0;
    int firstIndent = 0, leftIndent = 0, rightIndent = 0; // twips
    bool firstSet = false, leftSet = false; // else a list paragraph takes its level's
    int spaceBefore = 0, spaceAfter = 0;                  // twips
    int lineSpacing = 0;                                  // \sl twips
    bool lineMultiple = false;                            // \slmult1
    QList<TextFormat::TabStop> tabs;
    int tabAlignment = 0, tabLeader = 0; // for the next \tx
    int style = 0;
    int outlineLevel = -1;
    int listOverride = 0; // \ls
    int listLevel = 0;    // \ilvl
    bool listLevelSet = false;
    int pnKind = 0;       // old numbering: 0 none, -1 continuation, 1..6 kinds
    int pnStart = 1;
    int pnLevel = 0;
    QString pnBefore, pnAfter;
    bool pageBreakBefore = false; // \pagebb
    QList<TLineAnchor> anchors;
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

inline bool isRightToLeft(char32_t ch)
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
    int nfc = 0;
    int start = 1;
    bool hasText = false;
    QString text; // \leveltext without its length: characters 0..8 stand for the level numbers
    int firstIndent = 0, leftIndent = 0; // twips
    bool firstSet = false, leftSet = false;
};

struct ListInfo {
    std::vector<ListLevelInfo> levels;
};

struct OverrideInfo {
    int listId = 0;
    std::map<int, int> startAt; // level -> start
};

inline int clampInt(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
inline int twipsToPoints(int twips) { return int(std::lround(twips / 20.0)); }

class Parser {
public:
    Parser(const QByteArray &input, QTextCursor &cursor, bool fragment)
        : m_input(input), m_tokens(QByteArrayView(m_input)), m_cursor(cursor), m_doc(cursor.document()),
          m_fragment(fragment)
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
    // Asked now and then with the bytes read so far; false stops the parse.
    void setProgress(const std::function<bool(qint64, qint64)> *progress) { m_progress = progress; }
    bool cancelled() const { return m_cancelled; }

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
    void bodyWord(Kw kw, bool has, int param, char16_t character);
    void fontWord(Kw kw, int param);
    void listWord(Kw kw, bool has, int param);
    void pictWord(Kw kw, int param);
    void pnWord(Kw kw, int param);
    void footnoteWord(Kw kw, bool has, int param, char16_t character);
    void insertNoteMark();
    void attachNote();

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
    QTextCharFormat makeCharFormat(const CharState &c) const;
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

    const QByteArray m_input; // the tokens point into it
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
    const std::function<bool(qint64, qint64)> *m_progress = nullptr;
    bool m_cancelled = false;
    bool m_rootClosed = false;
    bool m_inHeader = true; // blanks between the header's groups are not text
    QString m_error;

    int m_docCodePage = 1252;
    int m_defaultFont = -1;
    std::map<int, std::unique_ptr<CodePageDecoder>> m_decoders;
    QHash<int, FontInfo> m_fonts;
    // The formats made for the character states met so far (a text uses a handful):
    // one shared format per state also spares the document hashing a new one each time.
    // Cleared when the font or colour table changes.
    mutable std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;
    std::vector<std::optional<QColor>> m_colors;
    QHash<int, int> m_styleHeadings; // style number -> heading level
    QHash<int, QString> m_styleNames; // style number -> name, other paragraph styles
    QHash<int, int> m_charStyleMarks; // character style number -> editorial mark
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
    int m_pnKind = 0, m_pnStart = 1, m_pnLevel = 0;
    bool m_pnNumbered = false;
    QString m_pnBefore, m_pnAfter, m_pnText;
    bool m_pnTextBefore = false;
    QString m_levelText;
    // Bytes of \leveltext or \pntext not decoded yet: a double-byte character's two
    // bytes may come as \'hh and a plain character, so they are decoded together.
    QByteArray m_labelBytes;
    void flushLabelBytes();
    QByteArray m_anchorText;
    QByteArray m_expansionText;
    QString m_noteText;
    int m_noteKind = 0;
    int m_noteCount = 0;
    int m_noteMarkStart = -1, m_noteMarkEnd = -1; // the last \chftn mark in the text

    // text output
    int m_ucSkip = 0;
    QByteArray m_bytes;
    int m_bytesCodePage = 0;
    QString m_run;
    CharState m_runState;
    bool m_paragraphHasContent = false;
    bool m_afterRtl = false; // the last character was right-to-left text or followed it
    bool m_pendingBreak = false;
    bool m_pageBreakNext = false; // a \page was read: the next paragraph starts a page
    bool m_hexCR = false;         // the last token was \'0d
    QHash<int, QPointer<QTextList>> m_textLists; // \ls x 16 + level -> the list of that level's run
    std::map<int, int> m_lsGroups; // \ls -> list group
    // Old-style numbering: the lists of the levels of the current run of numbered paragraphs.
    QPointer<QTextList> m_pnLists[9];
    int m_pnKinds[9] = {};
    QString m_pnLabels[9];
    int m_pnGroup = 0;
};

}
