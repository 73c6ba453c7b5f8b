/*
 * Builds the Format commands and editor toolbar controls and ties them to the rich editor.
 * CreateActions registers the actions with the action manager, and CreateControls builds the font,
 * size, zoom, numbering and colour widgets, some of which reuse those actions and the numbering
 * menu. Character commands go through WithTarget, and paragraph commands change the editor's
 * paragraph attributes and emit ParagraphChanged. Each command then calls EditorSelectionChange,
 * which reads the caret's character and paragraph records back into the controls under the shared
 * ToolbarUpdating flag. Zoom runs from the combo (a choice, or Enter via the event filter) through
 * EditorZoomComboApply to SetEditorZoom.
 */
#include "workspace/editorformatting.h"

#include "editor/formatcommands.h"
#include "editor/richedit.h"
#include "common/textmark.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "common/actionmanager.h"
#include "workspace/colorbutton.h"
#include "workspace/workspaceflags.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

namespace {
// A function-local static, so a single answerer is shared by every TEditorFormatting and exists
// from its first use. SetFontDialogAnswerer replaces it and ChooseFont reads it.
TEditorFormatting::FontDialogAnswerer &fontAnswerer()
{
    static TEditorFormatting::FontDialogAnswerer answerer;
    return answerer;
}

// Joins the changes made while it lives into one undo step.
class TEditBlock {
public:
    // Works on a copy of the editor's cursor. The edit block opened here is closed in the
    // destructor, so every change made in the object's scope is undone in one step.
    explicit TEditBlock(TVylRichEdit *editor) : m_cursor(editor->textCursor()) { m_cursor.beginEditBlock(); }
    ~TEditBlock() { m_cursor.endEditBlock(); }

private:
    QTextCursor m_cursor;
};

// One numbering style entry: the action name, a caption marked with N_ for translation, and the
// kind handed to NumberingExecute.
struct NumberingCommand {
    const char *name;
    const char *caption;
    int kind;
};
// Kinds 0 and 2 to 6 only. EditorSelectionChange reads paragraph numbering 1 as bullets, which the
// Bullets action sets, and 2 or more as one of these numbered kinds.
const NumberingCommand NumberingCommands[] = {
    {"NoNumberingActn", N_("None"), 0},          {"ArabicActn", N_("1, 2, 3, ..."), 2},
    {"LowerCaseActn", N_("a, b, c, ..."), 3},    {"UpCaseActn", N_("A, B, C, ..."), 4},
    {"LoRomanActn", N_("i, ii, ii, ..."), 5},    {"UpRomanActn", N_("I, II, III, ..."), 6},
};
}

// ShowEditorZoom looks the editor's zoom up in this list as text. A zoom not in it, such as 135,
// selects no item, but its number still shows in the edit field.
const QStringList &TEditorFormatting::ZoomItems()
{
    static const QStringList items = {"25",  "50",  "60",  "70",  "80",  "90",  "100", "110", "120",
                                      "130", "140", "150", "175", "200", "250", "300", "400", "500"};
    return items;
}

TEditorFormatting::TEditorFormatting(TVylRichEdit *editor, TSettingsManager &settings, TWorkspaceFlags &flags,
                                     TActionManager &actions, QWidget *window)
    : QObject(window), m_editor(editor), m_settings(settings), m_flags(flags), m_actions(actions), m_window(window)
{
    // Actions come first: CreateControls gives the numbering button m_numStyleMenu and looks up
    // the two colour actions by name, and all of these are made here.
    CreateActions();
    CreateControls();

    // Caret moves, selection changes and format changes all lead to the same toolbar resync.
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TEditorFormatting::EditorSelectionChange);
    connect(editor, &QTextEdit::selectionChanged, this, &TEditorFormatting::EditorSelectionChange);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &TEditorFormatting::EditorSelectionChange);
    // The combo follows zoom changes the editor reports itself, not only those made through the
    // combo.
    connect(editor, &TVylRichEdit::ZoomChanged, this, &TEditorFormatting::ShowEditorZoom);
    // Runs last because it sets texts on the controls created above.
    Retranslate();
}

TEditorFormatting::~TEditorFormatting() = default;

// DefaultFontActnExecute does nothing until both functions are set.
void TEditorFormatting::SetDefaultFontAccess(std::function<QFont()> get, std::function<void(const QFont &)> set)
{
    m_getDefaultFont = std::move(get);
    m_setDefaultFont = std::move(set);
}

void TEditorFormatting::CreateActions()
{
    TActionManager &a = m_actions;
    // Connects an action's triggered signal to a member handler and returns the action so it can
    // be kept in a field.
    auto on = [this](QAction *action, void (TEditorFormatting::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    on(a.Create("CurFontActn", "&Font...", nullptr, Qt::Key_F7, "preferences-desktop-font|font-select"),
       &TEditorFormatting::CurFontActnExecute);
    on(a.Create("DefaultFontActn", "Default &font...", nullptr, Qt::CTRL | Qt::Key_F7),
       &TEditorFormatting::DefaultFontActnExecute);
    m_bold = on(a.Create("ToggleBoldActn", "&Bold", nullptr, Qt::CTRL | Qt::Key_B, "format-text-bold"),
                &TEditorFormatting::ToggleBoldActnExecute);
    m_italic = on(a.Create("ToggleItalicActn", "&Italic", nullptr, Qt::CTRL | Qt::Key_I, "format-text-italic"),
                  &TEditorFormatting::ToggleItalicActnExecute);
    m_underline = on(a.Create("ToggleUnderlineActn", "&Underline", nullptr, Qt::CTRL | Qt::Key_U,
                              "format-text-underline"),
                     &TEditorFormatting::ToggleUnderlineActnExecute);
    on(a.Create("actDoubleUnderline", "Double Underline", nullptr, Qt::CTRL | Qt::ALT | Qt::Key_U),
       &TEditorFormatting::actDoubleUnderlineExecute);
    m_strikeout = on(a.Create("ToggleStrikeoutActn", "&Strikeout", nullptr, Qt::CTRL | Qt::Key_T,
                              "format-text-strikethrough"),
                     &TEditorFormatting::ToggleStrikeoutActnExecute);
    m_superscript = on(a.Create("SuperScriptActn", "Superscript", nullptr, QKeySequence(), "format-text-superscript"),
                       &TEditorFormatting::SuperScriptActnExecute);
    m_subscript = on(a.Create("SubscriptActn", "Subscript", nullptr, QKeySequence(), "format-text-subscript"),
                     &TEditorFormatting::SubscriptActnExecute);
    // Checkable so that EditorSelectionChange can show the state of the selection on them.
    for (QAction *toggle : {m_bold, m_italic, m_underline, m_strikeout, m_superscript, m_subscript})
        toggle->setCheckable(true);

    // Indexed by the paragraph's alignment value: left 0, right 1, centre 2, justify 3.
    m_alignGroup = new QActionGroup(this);
    m_alignGroup->setExclusive(true);
    // Created in menu order (left, centre, right, justify) but stored under their alignment value.
    m_align[0] = a.Create("AlignLeftActn", "Align &Left", nullptr, QKeySequence(), "format-justify-left");
    m_align[2] = a.Create("AlignCenterActn", "&Center", nullptr, QKeySequence(), "format-justify-center");
    m_align[1] = a.Create("AlignRightActn", "Align &Right", nullptr, QKeySequence(), "format-justify-right");
    m_align[3] = a.Create("AlignJustifyActn", "&Justify", nullptr, QKeySequence(), "format-justify-fill");
    // Each action captures its own index, so one handler serves all four.
    for (int alignment = 0; alignment < 4; ++alignment) {
        QAction *action = m_align[alignment];
        action->setCheckable(true);
        m_alignGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, alignment] { AlignmentExecute(alignment); });
    }
    // Left is checked until the first resync shows the real alignment.
    m_align[0]->setChecked(true);

    m_bullets = on(a.Create("ToggleBulletsActn", "Bullets", nullptr, QKeySequence(),
                            "format-list-unordered|view-list-bullet"),
                   &TEditorFormatting::ToggleBulletsActnExecute);
    m_bullets->setCheckable(true);
    // Parented to the window because a menu needs a widget parent. The numbering button shows it
    // as its drop-down.
    m_numStyleMenu = new QMenu(m_window);
    m_numStyleMenu->setObjectName(QStringLiteral("NumStyleMenu"));
    for (const NumberingCommand &command : NumberingCommands) {
        QAction *action = a.Create(command.name, command.caption);
        const int kind = command.kind;
        // The kind is captured by value, since command is a loop reference.
        connect(action, &QAction::triggered, this, [this, kind] { NumberingExecute(kind); });
        m_numStyleMenu->addAction(action);
    }

    on(a.Create("ToggleHeadingStylesActn", nullptr, nullptr, Qt::SHIFT | Qt::Key_F11),
       &TEditorFormatting::ToggleHeadingStylesActnExecute);
    on(a.Create("actIncreaseIndent", "Increase indentation", nullptr, Qt::CTRL | Qt::Key_D, "format-indent-more"),
       &TEditorFormatting::actIncreaseIndentExecute);
    on(a.Create("actDecreaseIndent", "Decrease indentation", nullptr, Qt::CTRL | Qt::ALT | Qt::Key_D,
                "format-indent-less"),
       &TEditorFormatting::actDecreaseIndentExecute);
    // Triggering a colour action applies the colour its button currently holds. CreateControls
    // also gives each button its action.
    on(a.Create("actBackgroundColorBtn", nullptr, "Select backgroundcolor", Qt::CTRL | Qt::ALT | Qt::Key_B),
       &TEditorFormatting::actBackgroundColorBtnExecute);
    on(a.Create("actTextColorBtn", nullptr, "Select textcolor", Qt::CTRL | Qt::ALT | Qt::Key_T),
       &TEditorFormatting::actTextColorBtnExecute);
}

void TEditorFormatting::CreateControls()
{
    m_fontCombo = new QFontComboBox(m_window);
    m_fontCombo->setObjectName(QStringLiteral("FontCombo"));
    m_fontCombo->setMaxVisibleItems(16);
    // Typed names are not added to the list. Only activated, which fires on a user choice and not
    // on setCurrentFont, applies a font, so EditorSelectionChange can set the combo without
    // writing.
    m_fontCombo->setInsertPolicy(QComboBox::NoInsert);
    m_fontCombo->setMinimumContentsLength(14);
    m_fontCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_fontCombo, &QComboBox::activated, this, &TEditorFormatting::FontComboChange);

    m_fontSize = new QSpinBox(m_window);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    // The range is 6 to 72 points. A selection of 80 points shows as 72, and the valueChanged that
    // setValue emits then is stopped in WithTarget by the updating flag.
    m_fontSize->setRange(6, 72);
    m_fontSize->setSingleStep(2);
    m_fontSize->setValue(12);
    // A typed size counts when it is complete (Enter or leaving the box), not at every digit.
    m_fontSize->setKeyboardTracking(false);
    connect(m_fontSize, &QSpinBox::valueChanged, this, &TEditorFormatting::FontSizeChange);

    m_zoomCombo = new QComboBox(m_window);
    m_zoomCombo->setObjectName(QStringLiteral("EditorZoomCombo"));
    m_zoomCombo->setEditable(true);
    // Without a completer, typing "1" is not turned into "100" before it is applied.
    m_zoomCombo->setCompleter(nullptr);
    m_zoomCombo->setInsertPolicy(QComboBox::NoInsert);
    m_zoomCombo->setMaxVisibleItems(10);
    m_zoomCombo->addItems(ZoomItems());
    // Index 6, so the box starts at 100.
    m_zoomCombo->setCurrentIndex(ZoomItems().indexOf(QStringLiteral("100")));
    m_zoomCombo->setMinimumContentsLength(4);
    m_zoomCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_zoomCombo, &QComboBox::activated, this, [this](int index) {
        // A chosen item counts with its own number, whatever the box shows.
        if (index >= 0 && index < m_zoomCombo->count())
            m_zoomCombo->setEditText(m_zoomCombo->itemText(index));
        EditorZoomComboApply();
    });
    // Enter in the box is swallowed and acts as a choice.
    m_zoomCombo->lineEdit()->installEventFilter(this);
    // Enter can reach either the line edit or the combo itself, and eventFilter checks both.
    m_zoomCombo->installEventFilter(this);

    m_numberingButton = new QToolButton(m_window);
    m_numberingButton->setObjectName(QStringLiteral("NumberingButton"));
    m_numberingButton->setCheckable(true);
    // The arrow opens the style menu. The button is checkable so EditorSelectionChange can show
    // that the paragraph is numbered.
    m_numberingButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_numberingButton->setMenu(m_numStyleMenu);
    m_numberingButton->setIcon(TActionManager::ThemeIcon(QStringLiteral("format-list-ordered|view-list-ordered")));
    // A click on the button itself means "None".
    connect(m_numberingButton, &QToolButton::clicked, this, [this] { NumberingExecute(0); });

    m_backgroundColorButton = new TColorButton(TColorButton::BackgroundColor, m_window);
    m_backgroundColorButton->setObjectName(QStringLiteral("BackgroundColorButton"));
    m_backgroundColorButton->SetButtonAction(m_actions.Action(QStringLiteral("actBackgroundColorBtn")));
    // A colour picked on the button is applied at once through the same handler as its action.
    connect(m_backgroundColorButton, &TColorButton::ColorChanged, this,
            &TEditorFormatting::actBackgroundColorBtnExecute);
    m_textColorButton = new TColorButton(TColorButton::TextColor, m_window);
    m_textColorButton->setObjectName(QStringLiteral("TextColorButton"));
    m_textColorButton->SetButtonAction(m_actions.Action(QStringLiteral("actTextColorBtn")));
    connect(m_textColorButton, &TColorButton::ColorChanged, this, &TEditorFormatting::actTextColorBtnExecute);
}

void TEditorFormatting::FillToolBar(QToolBar *bar)
{
    bar->addWidget(m_fontCombo);
    bar->addWidget(m_fontSize);
    bar->addWidget(m_zoomCombo);
    bar->addSeparator();
    for (QAction *toggle : {m_bold, m_italic, m_underline, m_strikeout, m_superscript, m_subscript})
        bar->addAction(toggle);
    bar->addSeparator();
    bar->addAction(m_bullets);
    bar->addWidget(m_numberingButton);
    bar->addSeparator();
    // Shows left, centre, right, justify, although the array is indexed by alignment value (left
    // 0, right 1, centre 2, justify 3).
    for (int alignment : {0, 2, 1, 3})
        bar->addAction(m_align[alignment]);
    bar->addSeparator();
    bar->addWidget(m_backgroundColorButton);
    bar->addWidget(m_textColorButton);
    bar->addSeparator();
    bar->addAction(m_actions.Action(QStringLiteral("actIncreaseIndent")));
    bar->addAction(m_actions.Action(QStringLiteral("actDecreaseIndent")));
}

void TEditorFormatting::Retranslate()
{
    // Texts are fetched through the translator on each call, so calling Retranslate again shows
    // the current language.
    m_fontCombo->setToolTip(_("Choose font"));
    m_fontSize->setToolTip(_("Change fontsize"));
    m_zoomCombo->setToolTip(_("Zoom in or out on the text (default is 100)"));
    m_numberingButton->setText(_("None"));
    m_numberingButton->setToolTip(_("Choose numbering style"));
    m_backgroundColorButton->Retranslate();
    m_textColorButton->Retranslate();
}

// ---- helpers -------------------------------------------------------------------------

bool TEditorFormatting::CanWrite() const
{
    // A read-only text keeps its formatting as it is.
    return m_editor && !m_editor->isReadOnly();
}

void TEditorFormatting::FocusEditor()
{
    // Does nothing until the window has set a focus function.
    if (m_focusEditor)
        m_focusEditor();
}

void TEditorFormatting::WithTarget(const std::function<void(TTextAttributes &)> &change)
{
    // Returns before the resync as well, so a value shown in a control during
    // EditorSelectionChange neither writes back nor starts another resync.
    if (m_flags.ToolbarUpdating)
        return;
    // On a read-only text the change is skipped, but the resync below still runs. It resets the
    // checked state that the click gave the toggle action.
    if (CanWrite()) {
        TTextAttributes target = m_editor->TargetAttributes();
        change(target);
    }
    EditorSelectionChange();
    FocusEditor();
}

void TEditorFormatting::SetFontDialogAnswerer(FontDialogAnswerer answerer)
{
    fontAnswerer() = std::move(answerer);
}

std::optional<QFont> TEditorFormatting::ChooseFont(const QFont &initial, const QString &title)
{
    // An answerer set by tests replaces the dialog entirely, including its cancel result.
    if (fontAnswerer())
        return fontAnswerer()(initial, title);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, m_window, title);
    // A cancelled dialog gives nullopt, and the callers then change nothing.
    if (!ok)
        return std::nullopt;
    return font;
}

// ---- toolbar synchronisation ---------------------------------------------------------------

void TEditorFormatting::EditorSelectionChange()
{
    // m_editor is a QPointer, so it is null once the editor has been destroyed.
    if (!m_editor)
        return;
    // The guard holds ToolbarUpdating for this call. Controls set below that emit signals, like
    // the size box's valueChanged, then reach handlers that return without writing.
    TFlagGuard updating(m_flags.ToolbarUpdating);
    const TCharAttributeRecord chars = m_editor->SelAttributes().Record();
    // 1. Styles
    m_bold->setChecked(chars.Bold);
    m_italic->setChecked(chars.Italic);
    m_underline->setChecked(chars.Underline);
    m_strikeout->setChecked(chars.StrikeOut);
    // 2. Font name and size; a font the system lacks is still shown by its name.
    if (m_fontCombo->currentText() != chars.Name) {
        m_fontCombo->setCurrentFont(QFont(chars.Name));
        m_fontCombo->setEditText(chars.Name);
    }
    m_fontSize->setValue(chars.Size);
    // 3. Vertical position
    m_superscript->setChecked(chars.VerticalPosition == 2);
    m_subscript->setChecked(chars.VerticalPosition == 1);
    // 4. Bullets and numbering
    const TParaAttributeRecord para = m_editor->Paragraph().Record();
    m_bullets->setChecked(para.Numbering == 1);
    // Numbering 0 checks neither the bullets action nor the button.
    m_numberingButton->setChecked(para.Numbering >= 2);
    // 5. Alignment
    if (para.Alignment >= 0 && para.Alignment < 4)
        m_align[para.Alignment]->setChecked(true);
    // 6. The image side follows the caret's line.
    emit SelectionSynchronised();
}

// ---- character commands ----------------------------------------------------------------------

namespace {
// The font dialog shows a font that is not installed under the name of the one that
// stands in for it, and hands that name back on OK. Unless the user picked another
// family, the text keeps the name it had.
QString ChosenFamily(const QFont &initial, const QFont &chosen)
{
    // The family actually used for the initial font. For a missing font, this is the substitute
    // the dialog shows.
    const QString shown = QFontInfo(initial).family();
    // For example, the text has family X, which resolves to Y. If the dialog returns y (case
    // ignored), X is kept; if the user picks Z, Z is taken. An empty initial family always takes
    // the chosen one.
    if (!initial.family().isEmpty() && chosen.family().compare(shown, Qt::CaseInsensitive) == 0)
        return initial.family();
    return chosen.family();
}
} // namespace

void TEditorFormatting::CurFontActnExecute()
{
    if (m_flags.ToolbarUpdating || !m_editor)
        return;
    const TCharAttributeRecord current = m_editor->SelAttributes().Record();
    QFont initial(current.Name);
    // setPointSize needs a positive size, so a record size of 0 is raised to 1 for the dialog.
    initial.setPointSize(std::max(1, current.Size));
    initial.setBold(current.Bold);
    initial.setItalic(current.Italic);
    initial.setUnderline(current.Underline);
    initial.setStrikeOut(current.StrikeOut);
    const std::optional<QFont> chosen = ChooseFont(initial, _("Font"));
    // Cancel returns here, with no change and without giving the focus back.
    if (!chosen)
        return;
    WithTarget([&](TTextAttributes &target) {
        // The name, size and style setters below form a single undo step.
        TEditBlock block(m_editor);
        // With no current name, the dialog's family is taken as it is.
        target.SetName(current.Name.isEmpty() ? chosen->family() : ChosenFamily(initial, *chosen));
        // pointSize is -1 for a font sized in pixels, and the current size is then kept.
        target.SetSize(chosen->pointSize() > 0 ? chosen->pointSize() : current.Size);
        target.SetBold(chosen->bold());
        target.SetItalic(chosen->italic());
        // An underline the target already has keeps its type.
        if (!chosen->underline())
            target.SetUnderlineType(0);
        else if (!target.Underline())
            target.SetUnderlineType(1);
        target.SetStrikeOut(chosen->strikeOut());
    });
}

void TEditorFormatting::DefaultFontActnExecute()
{
    if (m_flags.ToolbarUpdating || !m_getDefaultFont || !m_setDefaultFont)
        return;
    const QFont initial = m_getDefaultFont();
    std::optional<QFont> chosen = ChooseFont(initial, _("Default font"));
    if (chosen) {
        // Keeps an uninstalled default family by its own name, as ChosenFamily does for the text.
        chosen->setFamily(ChosenFamily(initial, *chosen));
        m_setDefaultFont(*chosen);
    }
    // The focus returns even when the dialog was cancelled.
    FocusEditor();
}

void TEditorFormatting::ToggleBoldActnExecute()
{
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleBold(t); });
}

void TEditorFormatting::ToggleItalicActnExecute()
{
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleItalic(t); });
}

void TEditorFormatting::ToggleUnderlineActnExecute()
{
    // Type 1 here and 3 for the double underline. The same toggle decides on or off.
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleUnderline(t, 1); });
}

void TEditorFormatting::actDoubleUnderlineExecute()
{
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleUnderline(t, 3); });
}

void TEditorFormatting::ToggleStrikeoutActnExecute()
{
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleStrikeOut(t); });
}

void TEditorFormatting::SuperScriptActnExecute()
{
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleSuperscript(t); });
}

void TEditorFormatting::SubscriptActnExecute()
{
    WithTarget([](TTextAttributes &t) { FormatCommands::ToggleSubscript(t); });
}

void TEditorFormatting::FontComboChange()
{
    const QString name = m_fontCombo->currentText().trimmed();
    // An empty or blank name leaves the text unchanged.
    if (name.isEmpty())
        return;
    WithTarget([&](TTextAttributes &t) { t.SetName(name); });
}

void TEditorFormatting::FontSizeChange()
{
    // With keyboard tracking off, this runs once for a complete typed size, not once for each
    // digit.
    const int size = m_fontSize->value();
    WithTarget([&](TTextAttributes &t) { t.SetSize(size); });
}

void TEditorFormatting::actBackgroundColorBtnExecute()
{
    // The optional colour is passed to the target unchanged, an empty one included.
    const std::optional<QColor> color = m_backgroundColorButton->SelectedColor();
    WithTarget([&](TTextAttributes &t) { t.SetBackColor(color); });
}

void TEditorFormatting::actTextColorBtnExecute()
{
    const std::optional<QColor> color = m_textColorButton->SelectedColor();
    WithTarget([&](TTextAttributes &t) { t.SetColor(color); });
}

// ---- paragraph commands ----------------------------------------------------------------------

void TEditorFormatting::AlignmentExecute(int alignment)
{
    if (!m_editor)
        return;
    {
        // The flag is held while the paragraph is written, so signals the change sets off cannot
        // write character attributes.
        TFlagGuard updating(m_flags.ToolbarUpdating);
        TParaAttributes para = m_editor->Paragraph();
        // Setting the same alignment again changes nothing and emits nothing.
        if (CanWrite() && para.Alignment() != alignment) {
            para.SetAlignment(alignment);
            emit ParagraphChanged();
        }
    }
    // Runs after the guard's block has ended. On a read-only text it re-checks the old alignment
    // that the exclusive group's click had replaced.
    EditorSelectionChange();
    FocusEditor();
}

void TEditorFormatting::ToggleBulletsActnExecute()
{
    if (!m_editor)
        return;
    {
        TFlagGuard updating(m_flags.ToolbarUpdating);
        if (CanWrite()) {
            TParaAttributes para = m_editor->Paragraph();
            FormatCommands::ToggleBullets(para);
            emit ParagraphChanged();
        }
    }
    EditorSelectionChange();
    FocusEditor();
}

void TEditorFormatting::NumberingExecute(int kind)
{
    if (!m_editor)
        return;
    {
        TFlagGuard updating(m_flags.ToolbarUpdating);
        if (CanWrite()) {
            TParaAttributes para = m_editor->Paragraph();
            FormatCommands::SetNumberingKind(para, kind);
            emit ParagraphChanged();
        }
        // Clicking the button toggles its checked state, so it is cleared here. The resync then
        // checks it again only for numbering 2 or more; for example, a click, which means kind 0,
        // leaves it unchecked.
        m_numberingButton->setChecked(false);
    }
    EditorSelectionChange();
    FocusEditor();
}

void TEditorFormatting::ToggleHeadingStylesActnExecute()
{
    if (!m_editor)
        return;
    if (CanWrite()) {
        TParaAttributes para = m_editor->Paragraph();
        FormatCommands::NextHeadingStyle(para);
        emit ParagraphChanged();
    }
    EditorSelectionChange();
    FocusEditor();
}

void TEditorFormatting::actIncreaseIndentExecute()
{
    if (!m_editor)
        return;
    if (CanWrite()) {
        TParaAttributes para = m_editor->Paragraph();
        // The indent step comes from the settings on each call. No toolbar resync follows, because
        // no control shows the indent.
        FormatCommands::IncreaseIndent(para, m_settings.IndentAmount());
        emit ParagraphChanged();
    }
    FocusEditor();
}

void TEditorFormatting::actDecreaseIndentExecute()
{
    if (!m_editor)
        return;
    if (CanWrite()) {
        TParaAttributes para = m_editor->Paragraph();
        FormatCommands::DecreaseIndent(para, m_settings.IndentAmount());
        emit ParagraphChanged();
    }
    FocusEditor();
}

// ---- zoom ----------------------------------------------------------------------------------------

void TEditorFormatting::SetEditorZoom(int percent)
{
    if (!m_editor)
        return;
    m_editor->SetZoom(percent);
    ShowEditorZoom();
    // Emits the zoom the editor reports after setting it, not the percent that was asked for.
    emit EditorZoomSet(m_editor->Zoom());
}

void TEditorFormatting::ShowEditorZoom()
{
    if (!m_editor)
        return;
    const QString text = QString::number(m_editor->Zoom());
    // findText gives -1 for a zoom missing from ZoomItems, which clears the selection. setEditText
    // then still shows the number, for example "135".
    const int index = m_zoomCombo->findText(text);
    m_zoomCombo->setCurrentIndex(index);
    m_zoomCombo->setEditText(text);
}

void TEditorFormatting::EditorZoomComboApply()
{
    bool ok = false;
    // For example, " 150 " gives 150, while text that is not a number, such as "abc", gives 100.
    const int typed = m_zoomCombo->currentText().trimmed().toInt(&ok);
    SetEditorZoom(ok ? typed : 100);
    FocusEditor();
}

bool TEditorFormatting::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_zoomCombo || watched == m_zoomCombo->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // While the list is open, Enter goes to its normal handling, so the highlighted item
            // is chosen through activated.
            if (m_zoomCombo->view() && m_zoomCombo->view()->isVisible())
                return QObject::eventFilter(watched, event);
            EditorZoomComboApply();
            // Swallowed so the combo does not also handle this Enter.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
