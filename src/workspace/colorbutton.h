#pragma once
// The drop-down colour buttons of the editor toolbar. The main part applies the
// button's colour; the arrow drops down a palette: "Automatic", forty named
// colours and "Other colors..." (the colour dialog). The palette can be torn off.
#include <QColor>
#include <QList>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>
#include <optional>

struct TNamedColor {
    const char *Name; // English; shown through _()
    QRgb Rgb;
};
// The palette's colours in their order, Black first and White last.
const QList<TNamedColor> &PaletteColors();

// One palette widget for every place the palette is shown (the drop-down and a
// torn-off copy of it).
class TColorPaletteAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit TColorPaletteAction(QObject *parent = nullptr);
    // nullopt is "Automatic".
    void SetCurrent(const std::optional<QColor> &color);
    // Sets the names and hints anew in the interface language.
    void Retranslate();
    // The palette widgets shown now (the drop-down's and those of torn-off copies).
    QList<QWidget *> Palettes() const { return createdWidgets(); }

signals:
    void AutomaticChosen();
    void ColorChosen(const QColor &color);
    void OtherColorsChosen();

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    void UpdateWidget(QWidget *palette) const;
    std::optional<QColor> m_current;
};

// The palette's menu: tear-off enabled, with a hint on the drag bar.
class TPaletteMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPaletteMenu(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

class TColorButton : public QToolButton {
    Q_OBJECT
public:
    enum Kind { TextColor, BackgroundColor };
    explicit TColorButton(Kind kind, QWidget *parent = nullptr);

    Kind ColorKind() const { return m_kind; }
    // The selected colour; nullopt is "Automatic" (the initial choice).
    std::optional<QColor> SelectedColor() const { return m_color; }
    // Selects a colour without announcing it as a change.
    void SetSelectedColor(const std::optional<QColor> &color);
    // The action of the button's main part; it shows the colour as its icon.
    void SetButtonAction(QAction *action);
    QMenu *Palette() const { return m_menu; }
    TColorPaletteAction *PaletteAction() const { return m_palette; }
    void Retranslate();

    // The palette's entries, as a click on them does.
    void ChooseAutomatic();
    void ChooseColor(const QColor &color);
    void ChooseOtherColor();

    // "Other colors...": returns the chosen colour, nullopt when cancelled. Tests
    // answer it without a dialog; an empty function restores the colour dialog.
    using ColorDialogAnswerer = std::function<std::optional<QColor>(const QColor &initial)>;
    static void SetColorDialogAnswerer(ColorDialogAnswerer answerer);

    // The button's picture for a colour (a letter or a marker over a colour bar).
    static QIcon ColorIcon(Kind kind, const std::optional<QColor> &color);

signals:
    // The user chose a colour in the palette (also when it is the one selected before).
    void ColorChanged();

protected:
    // A new palette (a dark theme) redraws the picture in its text colour.
    void changeEvent(QEvent *event) override;

private:
    void UpdateIcon();

    Kind m_kind;
    std::optional<QColor> m_color;
    TPaletteMenu *m_menu = nullptr;
    TColorPaletteAction *m_palette = nullptr;
};
