/*
 * A split tool button for picking a text or background colour, or "automatic" meaning none.
 * TColorButton owns a tear-off TPaletteMenu holding one TColorPaletteAction, which builds a
 * separate palette widget for each place it is shown. The palette's three signals come back to the
 * button, which stores the choice, passes it to every palette through SetCurrent, redraws its icon
 * and emits ColorChanged. "Other colors" opens the colour dialog, unless an answerer set through
 * SetColorDialogAnswerer stands in for it; one answerer is shared by every button.
 */
#include "workspace/colorbutton.h"

#include "common/translator.h"

#include <QAction>
#include <QColorDialog>
#include <QGridLayout>
#include <QHelpEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Swatches per grid row: with 40 colours the grid has five rows, and colour 13 lands in row 1,
// column 5.
constexpr int PaletteColumns = 8;
constexpr int SwatchSize = 14;
// Each swatch carries its colour under this property name.
const char *const ColorProperty = "quilloraRgb";

// A function-local static, built on first use and shared by all buttons; while it is empty the
// real colour dialog is shown.
TColorButton::ColorDialogAnswerer &dialogAnswerer()
{
    static TColorButton::ColorDialogAnswerer answerer;
    return answerer;
}

// The square is filled with the colour and outlined in translucent black; the outline is drawn at
// size - 1 so it stays inside the 14-pixel pixmap.
QIcon SwatchIcon(const QColor &color)
{
    QPixmap pixmap(SwatchSize, SwatchSize);
    pixmap.fill(color);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawRect(0, 0, SwatchSize - 1, SwatchSize - 1);
    return QIcon(pixmap);
}

// A palette entry that spans the width ("Automatic", "Other colors...").
QToolButton *WideButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Closes the drop-down after a choice; a torn-off palette stays open.
void ClosePopup(QWidget *palette)
{
    // Walks up the parents to the first menu and stops there; only a popup-type menu is hidden, so
    // a torn-off copy of the palette stays open.
    for (QWidget *w = palette->parentWidget(); w; w = w->parentWidget()) {
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            if (menu->windowType() == Qt::Popup)
                menu->hide();
            return;
        }
    }
}
}

// Rgb values are 0xRRGGBB for QColor::fromRgb, and each Name goes through _() when it is shown as
// a tooltip.
const QList<TNamedColor> &PaletteColors()
{
    // Eight to a row, as the palette shows them: the left column of the table first,
    // then the right column.
    static const QList<TNamedColor> colors = {
        {"Black", 0x000000},        {"Brown", 0x993300},      {"Olive Green", 0x333300},
        {"Dark Green", 0x003300},   {"Dark Teal", 0x003366},  {"Dark Blue", 0x000080},
        {"Indigo", 0x333399},       {"Gray 80%", 0x333333},   {"Dark Red", 0x800000},
        {"Orange", 0xFF6600},       {"Dark Yellow", 0x808000}, {"Green", 0x008000},
        {"Teal", 0x008080},         {"Blue", 0x0000FF},       {"Blue Gray", 0x666699},
        {"Gray 50%", 0x808080},     {"Red", 0xFF0000},        {"Light Orange", 0xFF9900},
        {"Lime", 0x99CC00},         {"Sea Green", 0x339966},  {"Aqua", 0x339999},
        {"Light Blue", 0x3366FF},   {"Violet", 0x800080},     {"Gray 40%", 0x999999},
        {"Pink", 0xFF00FF},         {"Gold", 0xFFCC00},       {"Yellow", 0xFFFF00},
        {"Bright Green", 0x00FF00}, {"Turquoise", 0x00FFFF}, {"Sky blue", 0xA6CAF0},
        {"Plum", 0x993366},         {"Gray 25%", 0xC0C0C0},   {"Rose", 0xFF99CC},
        {"Tan", 0xFFCC99},          {"Light Yellow", 0xFFFF99}, {"Light Green", 0xCCFFCC},
        {"Light Turquoise", 0xCCFFFF}, {"Pale Blue", 0x99CCFF}, {"Lavender", 0xCC99FF},
        {"White", 0xFFFFFF},
    };
    return colors;
}

// ---- palette ------------------------------------------------------------------------

TColorPaletteAction::TColorPaletteAction(QObject *parent) : QWidgetAction(parent) {}

// Called once for each container that shows the action, so several palettes can exist at once;
// state reaches all of them through UpdateWidget over createdWidgets.
QWidget *TColorPaletteAction::createWidget(QWidget *parent)
{
    auto *palette = new QWidget(parent);
    palette->setObjectName(QStringLiteral("ColorPalette"));
    auto *layout = new QVBoxLayout(palette);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    auto *automatic = WideButton(palette);
    automatic->setObjectName(QStringLiteral("AutomaticColor"));
    automatic->setCheckable(true);
    connect(automatic, &QToolButton::clicked, this, [this, palette] {
        // The signal runs back through TColorButton::SetSelectedColor, which re-marks every
        // palette, so a toggle the click made on a checkable button is replaced by the real state.
        emit AutomaticChosen();
        ClosePopup(palette);
    });
    layout->addWidget(automatic);

    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    const QList<TNamedColor> &colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto *swatch = new QToolButton(palette);
        const QColor color = QColor::fromRgb(colors[i].Rgb);
        swatch->setObjectName(QStringLiteral("Swatch%1").arg(i));
        swatch->setProperty(ColorProperty, color);
        swatch->setAutoRaise(true);
        swatch->setCheckable(true);
        swatch->setIcon(SwatchIcon(color));
        swatch->setIconSize(QSize(SwatchSize, SwatchSize));
        connect(swatch, &QToolButton::clicked, this, [this, palette, color] {
            emit ColorChosen(color);
            ClosePopup(palette);
        });
        grid->addWidget(swatch, i / PaletteColumns, i % PaletteColumns);
    }
    layout->addLayout(grid);

    auto *other = WideButton(palette);
    other->setObjectName(QStringLiteral("OtherColors"));
    connect(other, &QToolButton::clicked, this, [this, palette] {
        // The drop-down is closed before the signal, so it is already gone when the modal colour
        // dialog opens.
        ClosePopup(palette);
        emit OtherColorsChosen();
    });
    layout->addWidget(other);

    // Texts and check marks are set here first; the same function runs again on SetCurrent and
    // Retranslate.
    UpdateWidget(palette);
    return palette;
}

void TColorPaletteAction::UpdateWidget(QWidget *palette) const
{
    // The children are found by object name, so these names must match the ones given when the
    // palette is built.
    if (auto *automatic = palette->findChild<QToolButton *>(QStringLiteral("AutomaticColor"))) {
        automatic->setText(_("Automatic"));
        automatic->setToolTip(_("Automatic color"));
        automatic->setChecked(!m_current);
    }
    if (auto *other = palette->findChild<QToolButton *>(QStringLiteral("OtherColors"))) {
        other->setText(_("Other colors..."));
        other->setToolTip(_("Other colors"));
    }
    const QList<TNamedColor> &colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto *swatch = palette->findChild<QToolButton *>(QStringLiteral("Swatch%1").arg(i));
        if (!swatch)
            continue;
        swatch->setToolTip(_(colors[i].Name));
        // Only rgb() values are compared: a colour from the dialog that is not in the table leaves
        // every swatch unchecked, and no colour leaves them all unchecked with Automatic checked.
        swatch->setChecked(m_current && m_current->rgb() == QColor::fromRgb(colors[i].Rgb).rgb());
    }
}

void TColorPaletteAction::SetCurrent(const std::optional<QColor> &color)
{
    m_current = color;
    for (QWidget *palette : createdWidgets())
        UpdateWidget(palette);
}

void TColorPaletteAction::Retranslate()
{
    for (QWidget *palette : createdWidgets())
        UpdateWidget(palette);
}

// ---- the palette's menu ---------------------------------------------------------------

TPaletteMenu::TPaletteMenu(QWidget *parent) : QMenu(parent)
{
    setTearOffEnabled(true);
}

// Over the tear-off strip at the top (panel frame plus tear-off height plus vertical margin) a
// tooltip explains the strip; every other tooltip event goes to QMenu as usual.
bool TPaletteMenu::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && isTearOffEnabled()) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
        const int bar = style()->pixelMetric(QStyle::PM_MenuTearoffHeight, nullptr, this);
        if (help->pos().y() < frame + bar + style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this)) {
            QToolTip::showText(help->globalPos(), _("Drag to make this menu floating"), this);
            return true;
        }
    }
    return QMenu::event(event);
}

// ---- the button -------------------------------------------------------------------------

TColorButton::TColorButton(Kind kind, QWidget *parent) : QToolButton(parent), m_kind(kind)
{
    // The main part of the button triggers its default action, and the arrow opens the palette
    // menu.
    setPopupMode(QToolButton::MenuButtonPopup);
    // The menu belongs to the button and the palette action to the menu, so both go when the
    // button does.
    m_menu = new TPaletteMenu(this);
    m_palette = new TColorPaletteAction(m_menu);
    m_menu->addAction(m_palette);
    setMenu(m_menu);
    connect(m_palette, &TColorPaletteAction::AutomaticChosen, this, &TColorButton::ChooseAutomatic);
    connect(m_palette, &TColorPaletteAction::ColorChosen, this, &TColorButton::ChooseColor);
    connect(m_palette, &TColorPaletteAction::OtherColorsChosen, this, &TColorButton::ChooseOtherColor);
    UpdateIcon();
}

void TColorButton::SetSelectedColor(const std::optional<QColor> &color)
{
    m_color = color;
    m_palette->SetCurrent(color);
    UpdateIcon();
}

void TColorButton::SetButtonAction(QAction *action)
{
    setDefaultAction(action);
    UpdateIcon();
}

void TColorButton::Retranslate()
{
    m_palette->Retranslate();
    m_menu->setTitle(m_kind == TextColor ? _("Text color") : _("Background color"));
}

void TColorButton::ChooseAutomatic()
{
    SetSelectedColor(std::nullopt);
    emit ColorChanged();
}

void TColorButton::ChooseColor(const QColor &color)
{
    SetSelectedColor(color);
    emit ColorChanged();
}

void TColorButton::ChooseOtherColor()
{
    // The dialog starts from the current colour, or from black for text and white for a background
    // when none is set.
    const QColor initial = m_color.value_or(m_kind == TextColor ? QColor(Qt::black) : QColor(Qt::white));
    std::optional<QColor> chosen;
    if (dialogAnswerer()) {
        // The answerer returns nullopt for a cancelled choice, the same way an invalid colour from
        // the dialog counts as cancelled.
        chosen = dialogAnswerer()(initial);
    } else {
        const QColor c = QColorDialog::getColor(initial, window(), _("Other colors"));
        if (c.isValid())
            chosen = c;
    }
    // Only a valid choice goes on to ChooseColor, so a cancel neither changes the colour nor emits
    // ColorChanged.
    if (chosen && chosen->isValid())
        ChooseColor(*chosen);
}

void TColorButton::SetColorDialogAnswerer(ColorDialogAnswerer answerer)
{
    dialogAnswerer() = std::move(answerer);
}

void TColorButton::changeEvent(QEvent *event)
{
    // The base class handles the event first; the icon is then redrawn, since its ink and paper
    // come from the application palette.
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        UpdateIcon();
}

void TColorButton::UpdateIcon()
{
    const QIcon icon = ColorIcon(m_kind, m_color);
    // With a default action the button shows the action's icon, so the icon is set there;
    // SetButtonAction calls this again so a newly set action gets it too.
    if (QAction *action = defaultAction())
        action->setIcon(icon);
    else
        setIcon(icon);
}

// Draws the same 16-unit design at 16, 24 and 32 pixels, scaled by s; at 24, s is 1.5 and the
// colour bar runs from (1.5, 18.75) over 21 by 4.5 pixels.
QIcon TColorButton::ColorIcon(Kind kind, const std::optional<QColor> &color)
{
    QIcon icon;
    for (const int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 16.0;
        // Drawn in the palette's text colour, legible on a light and a dark palette.
        const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
        const QColor paper = QGuiApplication::palette().color(QPalette::Window);
        const QRectF bar(1 * s, 12.5 * s, 14 * s, 3 * s);
        if (kind == TextColor) {
            // A capital A over the colour bar.
            QPainterPath a;
            a.moveTo(3.5 * s, 11 * s);
            a.lineTo(8 * s, 1 * s);
            a.lineTo(12.5 * s, 11 * s);
            a.moveTo(5.3 * s, 7.2 * s);
            a.lineTo(10.7 * s, 7.2 * s);
            p.setPen(QPen(ink, 1.8 * s, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawPath(a);
        } else {
            // A highlighter pen over the colour bar.
            QPainterPath pen;
            pen.moveTo(4 * s, 11 * s);
            pen.lineTo(5 * s, 8 * s);
            pen.lineTo(11 * s, 2 * s);
            pen.lineTo(13.5 * s, 4.5 * s);
            pen.lineTo(7.5 * s, 10.5 * s);
            pen.closeSubpath();
            p.setPen(QPen(ink, 1.2 * s));
            p.setBrush(paper);
            p.drawPath(pen);
            p.setBrush(ink);
            QPainterPath tip;
            tip.moveTo(4 * s, 11 * s);
            tip.lineTo(5 * s, 8 * s);
            tip.lineTo(7.5 * s, 10.5 * s);
            tip.closeSubpath();
            p.drawPath(tip);
        }
        if (color) {
            p.setPen(Qt::NoPen);
            p.setBrush(*color);
            p.drawRect(bar);
            // A very light colour gets a faint outline so the bar still shows on a light
            // background: white has lightness 255 and Light Turquoise 229, both above 220.
            if (color->lightness() > 220) {
                p.setPen(QPen(QColor(0, 0, 0, 80), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
            }
        } else if (kind == TextColor) {
            // Automatic text is the window text colour.
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRect(bar);
        } else {
            // Automatic background is no highlight: an empty outline.
            p.setPen(QPen(QColor(0, 0, 0, 110), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // The painter is ended before the pixmap is handed to the icon, so every stroke is in it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
