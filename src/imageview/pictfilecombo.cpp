/*
 * Paints a combo box whose closed field and dropped-down rows are drawn here rather than by the
 * style. The style still draws the frame and arrow. paintEvent then fills the field with the item
 * text and, when progress is on, a two-gradient bar. The bar's geometry comes from
 * ProgressBarLength and ProgressFieldLayout, which need no widget; CurrentFieldLayout feeds them
 * the field rect, index, count and text width. TPictFileItemDelegate paints the popup rows at the
 * combo's ItemHeight, and a proxy style forces the popup to be a plain list.
 */
#include "imageview/pictfilecombo.h"

#include <cmath>
#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// Text placement shared by the field and the dropped-down items. Qt only turns '&' into a
// mnemonic when asked to, so the text shows exactly as it is.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

void DrawItemText(QPainter &painter, const QRect &rect, const QString &text, const QColor &color)
{
    // save and restore keep the caller's clip and pen unchanged for whatever it draws next.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(color);
    painter.drawText(rect.adjusted(1, 0, 0, 0), TextFlags, text);
    painter.restore();
}

void DrawFocusRect(QPainter &painter, const QWidget *widget, const QRect &rect, const QColor &background)
{
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = rect;
    focus.backgroundColor = background;
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}

// Two vertical gradients that meet in the middle of the bar.
void DrawProgressBar(QPainter &painter, const QRect &bar)
{
    if (bar.isEmpty())
        return;
    // Example: a bar 7 pixels high gets a 3-pixel top half and a 4-pixel bottom half; a bar 1
    // pixel high has an empty top, so only the bottom gradient is drawn.
    const int upper = bar.height() / 2;
    const QRect top(bar.left(), bar.top(), bar.width(), upper);
    const QRect bottom(bar.left(), bar.top() + upper, bar.width(), bar.height() - upper);
    if (!top.isEmpty()) {
        QLinearGradient g(0, top.top(), 0, top.top() + top.height());
        g.setColorAt(0, ProgressBarEdgeColor());
        g.setColorAt(1, ProgressBarMiddleColor());
        painter.fillRect(top, g);
    }
    QLinearGradient g(0, bottom.top(), 0, bottom.top() + bottom.height());
    g.setColorAt(0, ProgressBarMiddleColor());
    g.setColorAt(1, ProgressBarEdgeColor());
    painter.fillRect(bottom, g);
}

// Styles that open a non-editable combo box as a menu over the current item ignore the
// number of visible items; this list always drops down with its 25 rows.
class TListPopupStyle : public QProxyStyle
{
public:
    explicit TListPopupStyle(QStyle *base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Answering 0 to SH_ComboBox_Popup makes the combo open its list view below the field
        // instead of a menu, so the maximum of 25 visible items applies.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

int ProgressBarLength(int fieldWidth, int index, int count)
{
    // An empty list, no current item or a negative width gives no bar.
    if (count <= 0 || index < 0 || fieldWidth + 1 <= 0)
        return 0;
    // The product is taken in 64 bits so a wide field times a large index cannot overflow.
    // Example: width 199, index 0, count 3 gives 200 / 3 = 66 rest 2; twice the rest, 4, exceeds
    // 3, so 67. Width 9, count 4: index 0 gives 10 / 4 = 2.5, which stays 2 (even); index 2 gives
    // 7.5, which becomes 8.
    const long long numerator = static_cast<long long>(fieldWidth + 1) * (index + 1);
    long long length = numerator / count;
    const long long twiceRest = 2 * (numerator % count);
    if (twiceRest > count || (twiceRest == count && (length & 1)))
        ++length;
    return static_cast<int>(length);
}

bool ProgressTextOnBar(int barLength, int textWidth)
{
    // Example: a text 40 pixels wide switches to the highlight colour once the bar is 43 long.
    return barLength >= textWidth + 3;
}

TProgressFieldLayout ProgressFieldLayout(const QRect &field, int index, int count, int textWidth,
                                         bool showProgress)
{
    TProgressFieldLayout layout;
    // Without progress the default layout is returned: no bar, an empty inset and textOnBar false.
    if (!showProgress)
        return layout;
    layout.barLength = ProgressBarLength(field.width(), index, count);
    // Example: a 200 x 20 field at the origin gives inset (3, 2, 194 x 16) and inner (4, 3, 192 x
    // 14); with L = 67 the bar is 65 pixels wide, starting at x 4.
    layout.inset = field.adjusted(3, 2, -3, -2);
    const QRect inner = layout.inset.adjusted(1, 1, -1, -1);
    // From inset left + 1 up to (not including) inset left + L - 1.
    const int left = layout.inset.left() + 1;
    const int width = layout.barLength - 2;
    // A length of 2 or less leaves the bar empty. intersected trims a bar near full length (L up
    // to width + 1) back inside inner.
    if (width > 0)
        layout.bar = QRect(left, inner.top(), width, inner.height()).intersected(inner);
    layout.textOnBar = ProgressTextOnBar(layout.barLength, textWidth);
    return layout;
}

int PictFileComboWidthFor(int windowWidth, int currentWidth)
{
    if (windowWidth >= 1600)
        return 400;
    if (windowWidth >= 900)
        return 350;
    return currentWidth;
}

TPictFileItemDelegate::TPictFileItemDelegate(TPictFileCombo *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

void TPictFileItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A disabled combo paints its rows from the disabled colour group.
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    // The same background colour is passed to the focus frame, so the frame is drawn to suit the
    // fill it sits on.
    painter->fillRect(option.rect, background);
    DrawItemText(*painter, option.rect, index.data(Qt::DisplayRole).toString(),
                 option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    if (option.state & QStyle::State_HasFocus)
        DrawFocusRect(*painter, option.widget ? option.widget : m_combo, option.rect, background);
}

QSize TPictFileItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The 2 extra pixels cover the text's one-pixel left inset. The height is taken from the
    // combo, not the font, so every row has the same height.
    return QSize(option.fontMetrics.horizontalAdvance(text) + 2, m_combo->ItemHeight());
}

TPictFileCombo::TPictFileCombo(QWidget *parent) : QComboBox(parent)
{
    // The proxy wraps a new instance of the application's style, made by name, because a
    // QProxyStyle takes ownership of its base. Parenting the proxy to the combo deletes it along
    // with the widget.
    auto *popupStyle = new TListPopupStyle(QStyleFactory::create(QApplication::style()->name()));
    popupStyle->setParent(this);
    setStyle(popupStyle);
    setItemDelegate(new TPictFileItemDelegate(this));
    // Every row reports the same height, so the list may skip measuring each row.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    setMaxVisibleItems(25);
}

void TPictFileCombo::SetShowProgress(bool show)
{
    // An unchanged value causes no repaint.
    if (show == m_showProgress)
        return;
    m_showProgress = show;
    update();
}

int TPictFileCombo::ItemHeight() const
{
    // While no height has been set (0), the font's height + 2 is used.
    return m_itemHeight > 0 ? m_itemHeight : fontMetrics().height() + 2;
}

void TPictFileCombo::SetItemHeight(int height)
{
    // Values below 1 are ignored, so the font-based default cannot be restored through this
    // setter.
    if (height < 1 || height == m_itemHeight)
        return;
    m_itemHeight = height;
    // Re-lays out the items so the rows ask sizeHint again and take the new height.
    view()->doItemsLayout();
}

QRect TPictFileCombo::FieldRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // This is the same sub-control rect that paintEvent draws into, so callers measure what is
    // painted.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString TPictFileCombo::FieldText() const
{
    // currentIndex is -1 when there is no current item.
    return currentIndex() >= 0 ? itemText(currentIndex()) : placeholderText();
}

TProgressFieldLayout TPictFileCombo::CurrentFieldLayout() const
{
    return ProgressFieldLayout(FieldRect(), currentIndex(), count(), fontMetrics().horizontalAdvance(FieldText()),
                               m_showProgress);
}

void TPictFileCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and the arrow come from the style; the field's contents are drawn here.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QString text = FieldText();
    const TProgressFieldLayout layout = CurrentFieldLayout();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    if (m_showProgress) {
        // Outside the inset the style's own field shows through.
        painter.fillRect(layout.inset, palette().color(group, QPalette::Base));
        DrawProgressBar(painter, layout.bar);
    }
    // The text is drawn last so it lies over the bar. Its colour switches only once the layout
    // says the bar reaches past it.
    DrawItemText(painter, field, text,
                 layout.textOnBar ? ProgressTextColor(palette().color(group, QPalette::HighlightedText),
                                                      palette().color(group, QPalette::Text))
                                  : palette().color(group, QPalette::Text));
    if (hasFocus())
        DrawFocusRect(painter, this, field, palette().color(group, QPalette::Base));
}

namespace {
// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double Luminance(const QColor &colour)
{
    // Linearises one sRGB channel before weighting. White has a luminance of 1 and black 0.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Adding 0.05 keeps the ratio finite for black; the result always lies between 1 and 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

QColor ProgressTextColor(const QColor &highlightedText, const QColor &windowText)
{
    // 4.5 is the guidelines' minimum for normal text.
    const QColor bar = ProgressBarMiddleColor();
    // Example: against the middle green (41, 211, 49), white reaches only about 2.0 and black
    // about 10.4. White highlight text therefore loses to black window text.
    if (Contrast(highlightedText, bar) >= 4.5 || Contrast(highlightedText, bar) >= Contrast(windowText, bar))
        return highlightedText;
    return windowText;
}

void TPictFileCombo::hidePopup()
{
    // PopupHidden is emitted after the base class has closed the list, so handlers already see it
    // hidden.
    QComboBox::hidePopup();
    emit PopupHidden();
}
