#pragma once
// The character and paragraph attribute model that every formatting command,
// the ruler, the dialogs and the typing aids read and write. It works on a
// QTextDocument and a caret (QTextCursor) through TAttributeHost, so the model
// is the same with or without an editor window.
#include "editor/textformat.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

#include <functional>
#include <optional>

class QTextDocument;

// Where character attributes are read from and written to.
enum class TAttributeTarget {
    Default,   // the document's default attributes
    Selection, // the selection; with nothing selected the insertion point
    Word,      // the selection; with nothing selected the word around the caret,
               // or the insertion point when the caret is not inside a word
};

// Character set and pitch values carried by the record.
constexpr int DefaultCharSet = 1;
constexpr int MaxFontNameLength = 31;

// Character attribute record.
struct TCharAttributeRecord {
    QString Name;
    int Size = 12; // whole points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int UnderlineType = 0;    // 0 none, 1 single, 3 double; 0 whenever Underline is off
    int VerticalPosition = 0; // 0 normal, 1 subscript, 2 superscript
    std::optional<QColor> Color;     // nullopt: automatic
    std::optional<QColor> BackColor; // nullopt: automatic (no highlight)
    int CharSet = DefaultCharSet;
    int Pitch = 0; // 0 default, 1 fixed, 2 variable
    bool operator==(const TCharAttributeRecord &) const = default;
};

// Numbering styles (how the number is framed); only Period is offered to the user.
enum TNumberingStyle { nsParenthesis = 0, nsEnclosed = 1, nsPeriod = 2, nsSimple = 3, nsNoNumber = 4 };

constexpr int MaxTabStops = 32;
constexpr int MaxHeadingStyle = 9;

// Paragraph attribute record (lengths in whole points).
struct TParaAttributeRecord {
    int Alignment = 0; // 0 left, 1 right, 2 centre, 3 justify
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int Numbering = 0; // 0 none, 1 bullet, 2 arabic, 3 a b c, 4 A B C, 5 i ii iii, 6 I II III
    int NumberingStart = 1;
    int NumberingStyle = nsPeriod;
    int HeadingStyle = 0; // 0 plain text, 1..9
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacingRule = 0; // 0..5, see TextFormat::setLineSpacing
    int LineSpacing = 0;
    QList<TextFormat::TabStop> Tabs;
    bool operator==(const TParaAttributeRecord &) const = default;
};

// The visible look that heading style 1..9 gives its paragraph's text.
struct THeadingLook {
    int Size = 12;
    bool Bold = false;
    bool Italic = false;
};
THeadingLook HeadingLook(int level);

// The record read from one character format, with the document's default font
// filling what the format leaves open.
TCharAttributeRecord CharRecordFromFormat(const QTextCharFormat &format, const QFont &defaultFont);
// Writes every attribute of the record into the format.
void ApplyCharRecord(QTextCharFormat &format, const TCharAttributeRecord &record);

TParaAttributeRecord ParaRecordFromBlock(const QTextBlock &block);

// The number shown before a list item: number in the list's kind (arabic,
// letters a..z, aa.., roman up to 3999) framed by its prefix and suffix; empty for bullets.
QString ListItemText(const QTextListFormat &format, int number);
// The number of a paragraph in its list, counted from the list's start.
int ListItemNumber(const QTextBlock &block);
// The label of a list paragraph as the editor shows it: the bullet, the number with
// its text before and after, or the numbers of every level ("1.1.1") where the
// list's label shows them; empty outside lists.
QString ListLabel(const QTextBlock &block);

// Applies change to the character formats of [start, end) of the document, one
// undo step. Paragraph marks inside the range (and empty paragraphs) change too,
// so text typed there later carries the new attributes.
void ChangeCharFormats(QTextDocument *document, int start, int end,
                       const std::function<void(QTextCharFormat &)> &change);

// What the attribute model needs of an editor.
class TAttributeHost {
public:
    virtual ~TAttributeHost() = default;
    virtual QTextDocument *Document() const = 0;
    // The caret with the current selection.
    virtual QTextCursor Caret() const = 0;
    // The format of the text typed next at the caret (nothing is selected).
    virtual void SetInsertionFormat(const QTextCharFormat &format) = 0;
    // Default attributes beyond the document's default font: colours, underline
    // type, vertical position, character set and pitch.
    virtual QTextCharFormat DefaultFormat() const = 0;
    virtual void SetDefaultFormat(const QTextCharFormat &format) = 0;
};

// A host with a caret of its own, for work on a document without a window.
class TCursorAttributeHost : public TAttributeHost {
public:
    explicit TCursorAttributeHost(QTextDocument *document);
    QTextCursor &Cursor() { return m_cursor; }

    QTextDocument *Document() const override { return m_document; }
    QTextCursor Caret() const override { return m_cursor; }
    void SetInsertionFormat(const QTextCharFormat &format) override { m_cursor.setCharFormat(format); }
    QTextCharFormat DefaultFormat() const override { return m_defaultFormat; }
    void SetDefaultFormat(const QTextCharFormat &format) override { m_defaultFormat = format; }

private:
    QTextDocument *m_document;
    QTextCursor m_cursor;
    QTextCharFormat m_defaultFormat;
};

// Character attributes of one target. Reading gives the attributes of the first
// selected character (of the insertion point when nothing is selected; of the
// document defaults for the default target). Each setter writes only its own
// attribute, leaving the others of every character as they were.
class TTextAttributes {
public:
    TTextAttributes(TAttributeHost &host, TAttributeTarget target) : m_host(&host), m_target(target) {}

    TAttributeTarget Target() const { return m_target; }
    QTextDocument *Document() const { return m_host->Document(); }
    TCharAttributeRecord Record() const;
    // Writes every attribute of the record.
    void Assign(const TCharAttributeRecord &record);

    QString Name() const { return Record().Name; }
    void SetName(const QString &name);
    int Size() const { return Record().Size; }
    void SetSize(int points);
    bool Bold() const { return Record().Bold; }
    void SetBold(bool on);
    bool Italic() const { return Record().Italic; }
    void SetItalic(bool on);
    bool Underline() const { return Record().Underline; }
    void SetUnderline(bool on);
    bool StrikeOut() const { return Record().StrikeOut; }
    void SetStrikeOut(bool on);
    int UnderlineType() const { return Record().UnderlineType; }
    void SetUnderlineType(int type);
    int VerticalPosition() const { return Record().VerticalPosition; }
    void SetVerticalPosition(int position);
    std::optional<QColor> Color() const { return Record().Color; }
    void SetColor(std::optional<QColor> color);
    std::optional<QColor> BackColor() const { return Record().BackColor; }
    void SetBackColor(std::optional<QColor> color);
    int CharSet() const { return Record().CharSet; }
    void SetCharSet(int charSet);
    int Pitch() const { return Record().Pitch; }
    void SetPitch(int pitch);

    // Applies change to every character format of the target.
    void Change(const std::function<void(QTextCharFormat &)> &change);

private:
    QTextCharFormat DefaultTargetFormat() const;

    TAttributeHost *m_host;
    TAttributeTarget m_target;
};

// Paragraph attributes of the paragraphs touched by the selection. Reading gives
// the first touched paragraph's attributes; each setter writes its attribute to
// every touched paragraph.
class TParaAttributes {
public:
    explicit TParaAttributes(TAttributeHost &host) : m_host(&host) {}

    QTextDocument *Document() const { return m_host->Document(); }

    TParaAttributeRecord Record() const;

    int Alignment() const { return Record().Alignment; }
    void SetAlignment(int alignment);
    int FirstIndent() const { return Record().FirstIndent; }
    void SetFirstIndent(int points);
    int LeftIndent() const { return Record().LeftIndent; }
    void SetLeftIndent(int points);
    int RightIndent() const { return Record().RightIndent; }
    void SetRightIndent(int points);
    int SpaceBefore() const { return Record().SpaceBefore; }
    void SetSpaceBefore(int points);
    int SpaceAfter() const { return Record().SpaceAfter; }
    void SetSpaceAfter(int points);
    int LineSpacingRule() const { return Record().LineSpacingRule; }
    void SetLineSpacingRule(int rule);
    int LineSpacing() const { return Record().LineSpacing; }
    void SetLineSpacing(int value);

    // Numbering none also sets the left indent to 0; any other numbering raises
    // a left indent below 10 pt to 10 pt.
    int Numbering() const { return Record().Numbering; }
    void SetNumbering(int kind);
    int NumberingStart() const { return Record().NumberingStart; }
    void SetNumberingStart(int start);
    int NumberingStyle() const { return Record().NumberingStyle; }
    void SetNumberingStyle(int style);

    // Heading style 1..9 sets the paragraph's heading level and gives its text
    // the heading's look; 0 returns it to plain text.
    int HeadingStyle() const { return Record().HeadingStyle; }
    void SetHeadingStyle(int level);

    // Up to MaxTabStops stops, kept sorted by position.
    QList<TextFormat::TabStop> TabStops() const { return Record().Tabs; }
    void SetTabStops(const QList<TextFormat::TabStop> &stops);
    int TabCount() const { return int(Record().Tabs.size()); }
    TextFormat::TabStop Tab(int index) const;

    // Applies change to the block format of every touched paragraph.
    void Change(const std::function<void(QTextBlockFormat &)> &change);

private:
    QList<QTextBlock> TouchedBlocks() const;

    TAttributeHost *m_host;
};
