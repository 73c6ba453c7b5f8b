#pragma once
// TVylRichEdit: the transcription editor. A QTextEdit on a QTextDocument with
// the character and paragraph attribute model (editorattributes.h), a zoom that
// scales the whole rendering, find and replace, embedded pictures, link
// detection and the operations the typing aids need.
//
// Zoom: the document is laid out at 100 % with a text width of the viewport
// width divided by the zoom, and painted through a scaled painter. Everything
// that QTextEdit maps between the viewport and the document (mouse, scrolling,
// repaints, making the caret visible) is routed through the zoom here, so the
// scroll bar works in viewport pixels and the layout never depends on the zoom.
// So: the control keeps its line wrap mode (FixedPixelWidth) to itself, and
// viewport positions go through CaretRect/PositionAt, not QTextEdit's
// cursorRect/cursorForPosition, which know nothing of the zoom.
// Ctrl with the mouse wheel zooms by 10 (up below 500, down from 20) and emits
// ZoomChanged; copy and paste carry RTF beside plain text and HTML.
#include "editor/editorattributes.h"
#include "editor/textconverter.h"
#include "settings/settingstargets.h"

#include <QBasicTimer>
#include <QImage>
#include <QList>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <memory>

class QPainter;

struct TFindOptions {
    bool MatchCase = false;
    bool WholeWord = false;
    bool Down = true;
};

class TVylRichEdit : public QTextEdit, public EditorSettingsTarget, private TAttributeHost {
    Q_OBJECT
public:
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 500;

    explicit TVylRichEdit(QWidget *parent = nullptr);
    ~TVylRichEdit() override;

    // ---- attributes
    TTextAttributes DefAttributes() { return TTextAttributes(*this, TAttributeTarget::Default); }
    TTextAttributes SelAttributes() { return TTextAttributes(*this, TAttributeTarget::Selection); }
    TTextAttributes WordAttributes() { return TTextAttributes(*this, TAttributeTarget::Word); }
    TTextAttributes Attributes(TAttributeTarget target) { return TTextAttributes(*this, target); }
    // The target of the formatting commands: the selection when at least one
    // character is selected, otherwise the word attributes.
    TTextAttributes TargetAttributes();
    TParaAttributes Paragraph() { return TParaAttributes(*this); }

    // ---- zoom (percent)
    int Zoom() const { return m_zoom; }
    // 0 means 100; other values are kept within MinZoom..MaxZoom.
    void SetZoom(int percent);

    // ---- geometry, in viewport coordinates
    QRect CaretRect() const;
    QRect CaretRect(int position) const;
    // The text position nearest to a viewport point.
    int PositionAt(const QPoint &viewportPoint) const;
    QPointF ViewportToDocument(const QPointF &viewportPoint) const;
    QRectF DocumentToViewport(const QRectF &documentRect) const;

    // ---- text and selection; positions count a paragraph break and a picture as one character
    int TextLength() const;
    int SelStart() const;
    int SelLength() const;
    void SetSelection(int start, int length, bool scrollIntoView = true);
    QString SelText() const;
    // Replaces the selection (or inserts at the caret) in the caret's format.
    void SetSelText(const QString &text);
    // Text of [start, end): paragraph breaks read as '\r', pictures as U+FFFC.
    QString TextRange(int start, int end) const;
    // Start of the word left of position (see WordBreak::WordLeft).
    int FindWordLeft(int position) const;
    // The word the find and replace dialogs start with.
    QString WordAtCaret() const;

    // ---- find and replace
    // Position of the first match from `from` in the options' direction, or -1.
    int FindText(const QString &text, int from, const TFindOptions &options, int *matchLength = nullptr) const;
    // Searches from the caret and selects the match; without one, emits
    // TextNotFound and leaves caret and selection as they were.
    bool FindNext(const QString &text, const TFindOptions &options);
    // Replaces the selection when it is a match, then finds the next match.
    bool ReplaceNext(const QString &text, const QString &replacement, const TFindOptions &options);
    // Replaces every match in the document as one undo step; returns the count.
    int ReplaceAll(const QString &text, const QString &replacement, const TFindOptions &options);

    // ---- undo
    bool CanUndo() const;
    bool CanRedo() const;

    // ---- pictures
    // Inserts the image at the caret, shown at displaySize points (the image's
    // pixels at 96 dpi when the size is empty).
    void InsertImage(const QImage &image, const QSizeF &displaySize = QSizeF());

    // ---- text converters
    void SetConverters(const QList<TTextConverterFactory> &converters);
    int ConverterCount() const { return int(m_converters.size()); }
    // Index of the converter for the next export, -1 for none: negative indexes,
    // indexes past the list and converters that cannot be created store -1.
    int ExportExtension() const { return m_exportExtension; }
    void SetExportExtension(int index);
    // The converter to use for a file, or null for the editor's own RTF conversion.
    std::unique_ptr<TTextConverter> ConversionFor(const QString &fileName, TConversionDirection direction);

    static bool IsFileInUse(const QString &fileName);

    // ---- links
    // The address at a text position, empty when there is none.
    QUrl UrlAt(int position) const;
    // Opens clicked addresses (the system's default handler unless replaced).
    void SetUrlOpener(std::function<void(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

    // ---- marks drawn over the text (no part of the document: not saved, not undone)
    // Called at every paint with the painter in document coordinates and the blocks in view.
    using TDecorationPainter = std::function<void(QPainter &, const QList<QTextBlock> &)>;
    void SetDecorationPainter(TDecorationPainter painter) { m_decorationPainter = std::move(painter); }
    // The part of the document in view, in document coordinates.
    QRectF VisibleDocumentRect() const;

    // ---- EditorSettingsTarget
    int SelectionStart() const override;
    ParagraphDefaults CurrentParagraph() const override;
    void ApplyParagraph(const ParagraphDefaults &paragraph) override;

signals:
    void ZoomChanged(int percent);
    void TextNotFound(const QString &text);
    void UrlClicked(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void ControlUpdateRequest(const QRectF &documentRect);
    void ControlVisibilityRequest(const QRectF &documentRect);

private:
    // TAttributeHost
    QTextDocument *Document() const override { return document(); }
    QTextCursor Caret() const override { return textCursor(); }
    void SetInsertionFormat(const QTextCharFormat &format) override;
    QTextCharFormat DefaultFormat() const override { return m_defaultFormat; }
    void SetDefaultFormat(const QTextCharFormat &format) override { m_defaultFormat = format; }

    double ZoomFactor() const { return m_zoom / 100.0; }
    QRectF DocumentCaretRect(int position) const;
    // The point to hand to QTextEdit, which adds its scroll offsets itself.
    QPointF ToBasePoint(const QPointF &viewportPoint) const;
    void UpdateWrapWidth();
    void AdjustScrollBars();
    void VerticalRangeChanged();
    void FixVerticalRange();
    void PageUpDown(bool down, bool select);
    void RestartCaretBlink();
    // A paragraph the last key took out of its list gets a plain first line again.
    void PlaceParagraphLeftList();
    // Enter: a new paragraph in the format of the one it breaks.
    void InsertParagraphSeparator();
    void UpdateCaret();

    QObject *m_control = nullptr;
    int m_zoom = 100;
    int m_wheelDelta = 0;
    bool m_fixingRange = false;
    int m_baseMaximum = 0; // the scroll range as QTextEdit sets it, in document units
    int m_baseViewportHeight = 0;
    bool m_noScroll = false;
    QBasicTimer m_caretTimer;
    bool m_caretOn = false;
    QRectF m_lastCaretRect; // document coordinates
    QBasicTimer m_autoScrollTimer;
    int m_pressPosition = -1;
    QPoint m_pressPoint;
    QTextCharFormat m_defaultFormat;
    QList<TTextConverterFactory> m_converters;
    int m_exportExtension = -1;
    std::function<void(const QUrl &)> m_urlOpener;
    TDecorationPainter m_decorationPainter;
};
