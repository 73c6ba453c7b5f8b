// The owner-drawn drop-down list of the image toolbar (and of the projects bar): fixed item
// height, 25 items visible when dropped down, every item's text one pixel in from the left
// on a single line, vertically centred, with '&' shown as it is.
//
// With progress shown, the closed box's field carries a bar whose length tells how far the
// current item is down the list: L = (field width + 1) x (index + 1) / count. The field is
// filled with the window colour inside an inset of 3 pixels left and right and 2 top and
// bottom; the bar lies inside that inset shrunk by one pixel and runs from the inset's left
// edge + 1 to its left edge + L - 1, as two vertical gradients (light green at the top and
// bottom, green where they meet in the middle). The field's text takes the highlight text
// colour once the bar reaches past it, the window text colour before.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QRect>
#include <QStyledItemDelegate>

// The field's layout for one state of the list, free of any widget.
struct TProgressFieldLayout
{
    int barLength = 0;      // L; 0 when progress is off or the list is empty
    QRect inset;            // filled with the window colour (empty without progress)
    QRect bar;              // the green bar, inside inset shrunk by 1 (may be empty)
    bool textOnBar = false; // true: highlight text colour, false: window text colour
};

// L, rounded to the nearest integer with halves to even; 0 for an empty list.
int ProgressBarLength(int fieldWidth, int index, int count);
// True once a bar of barLength reaches past a text textWidth pixels wide.
bool ProgressTextOnBar(int barLength, int textWidth);
// Everything the closed box's field needs; showProgress false gives the plain field.
TProgressFieldLayout ProgressFieldLayout(const QRect &field, int index, int count, int textWidth,
                                         bool showProgress);
// The two colours of the bar's gradients: at its top and bottom edges, and where they meet.
inline QColor ProgressBarEdgeColor() { return QColor(173, 239, 173); }
inline QColor ProgressBarMiddleColor() { return QColor(41, 211, 49); }
// The colour of text drawn over the bar: the highlight text colour where it stands out
// against the bar's green, otherwise the window text colour (white text, as most desktop
// styles give, is hard to read on light green).
QColor ProgressTextColor(const QColor &highlightedText, const QColor &windowText);

// The list's width for a main window this wide: 400 from 1600 pixels on, 350 from 900,
// otherwise it keeps its current width.
int PictFileComboWidthFor(int windowWidth, int currentWidth);
// The list's width as laid out on the toolbar before any resize.
inline constexpr int PictFileComboDesignWidth = 231;

class TPictFileCombo;

// Draws the items of the dropped-down list.
class TPictFileItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TPictFileItemDelegate(TPictFileCombo *combo);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TPictFileCombo *m_combo;
};

class TPictFileCombo : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
    explicit TPictFileCombo(QWidget *parent = nullptr);

    bool ShowProgress() const { return m_showProgress; }
    // Redraws the field at once when the value changes.
    void SetShowProgress(bool show);
    // Height of every item of the dropped-down list; by default the font's height + 2.
    int ItemHeight() const;
    void SetItemHeight(int height);

    // The closed box's field as the style lays it out (inside the frame, left of the arrow).
    QRect FieldRect() const;
    // The field's layout as it is drawn now.
    TProgressFieldLayout CurrentFieldLayout() const;
    // The text shown in the field: the current item's, or the placeholder text without one.
    QString FieldText() const;

    void hidePopup() override;

signals:
    // The dropped-down list closed, by a choice, by Escape or by a click elsewhere.
    void PopupHidden();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_showProgress = false;
    int m_itemHeight = 0; // 0: from the font
};
