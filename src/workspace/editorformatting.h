#pragma once
// The editor's formatting side of the main window: the commands of the Format
// menu and the editor toolbar (font, size, zoom, styles, sub- and superscript,
// bullets and numbering, alignment, colours, indentation, heading styles), and
// the synchronisation of the toolbar with the caret.
//
// Every command that writes character attributes returns at once while the
// window's toolbar updating flag is set, so that showing a value in a control
// never writes it back. Character commands write to the attribute target: the
// selection when at least one character is selected, otherwise the word at the
// caret (or the insertion point between words).
#include <QFont>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMenu;
class QSpinBox;
class QToolBar;
class QToolButton;
class TActionManager;
class TColorButton;
class TSettingsManager;
class TTextAttributes;
class TVylRichEdit;
struct TWorkspaceFlags;

class TEditorFormatting : public QObject {
    Q_OBJECT
public:
    // The zoom items of the editor zoom combo.
    static const QStringList &ZoomItems();

    TEditorFormatting(TVylRichEdit *editor, TSettingsManager &settings, TWorkspaceFlags &flags,
                      TActionManager &actions, QWidget *window);
    ~TEditorFormatting() override;

    // The font of new texts, as the window keeps it.
    void SetDefaultFontAccess(std::function<QFont()> get, std::function<void(const QFont &)> set);
    // The window's one way of giving the editor the focus back.
    void SetFocusEditor(std::function<void()> focusEditor) { m_focusEditor = std::move(focusEditor); }

    // Puts the controls of the editor toolbar on the bar, in their order.
    void FillToolBar(QToolBar *bar);

    QFontComboBox *FontCombo() const { return m_fontCombo; }
    QSpinBox *FontSize() const { return m_fontSize; }
    QComboBox *EditorZoomCombo() const { return m_zoomCombo; }
    QToolButton *NumberingButton() const { return m_numberingButton; }
    QMenu *NumStyleMenu() const { return m_numStyleMenu; }
    TColorButton *BackgroundColorButton() const { return m_backgroundColorButton; }
    TColorButton *TextColorButton() const { return m_textColorButton; }

    // ---- operations other parts call
    // Brings the toolbar in line with the selection (EditorSelectionChange).
    void EditorSelectionChange();
    // Sets the editor's zoom (0 means 100) and shows it in the zoom combo.
    void SetEditorZoom(int percent);
    // Shows the editor's zoom in the zoom combo.
    void ShowEditorZoom();
    // The zoom combo's choice or Enter: the chosen item, or the typed number (100 when
    // it is not a number).
    void EditorZoomComboApply();
    void Retranslate();

    // ---- command handlers
    void CurFontActnExecute();
    void DefaultFontActnExecute();
    void ToggleBoldActnExecute();
    void ToggleItalicActnExecute();
    void ToggleUnderlineActnExecute();
    void actDoubleUnderlineExecute();
    void ToggleStrikeoutActnExecute();
    void SuperScriptActnExecute();
    void SubscriptActnExecute();
    void AlignmentExecute(int alignment);
    void ToggleBulletsActnExecute();
    void NumberingExecute(int kind);
    void ToggleHeadingStylesActnExecute();
    void actIncreaseIndentExecute();
    void actDecreaseIndentExecute();
    void actBackgroundColorBtnExecute();
    void actTextColorBtnExecute();
    void FontComboChange();
    void FontSizeChange();

    // The font dialog: returns the chosen font, nullopt when cancelled. Tests answer it
    // without a dialog; an empty function restores the dialog.
    using FontDialogAnswerer = std::function<std::optional<QFont>(const QFont &initial, const QString &title)>;
    static void SetFontDialogAnswerer(FontDialogAnswerer answerer);

signals:
    // A command changed paragraph attributes (indents, numbering, alignment).
    void ParagraphChanged();
    // The editor zoom was set; the caret's line is to be recorded anew.
    void EditorZoomSet(int percent);
    // The toolbar was brought in line with a new caret or selection.
    void SelectionSynchronised();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateControls();
    // Runs a character command on the target unless the toolbar is being updated.
    void WithTarget(const std::function<void(TTextAttributes &)> &change);
    bool CanWrite() const;
    void FocusEditor();
    std::optional<QFont> ChooseFont(const QFont &initial, const QString &title);

    QPointer<TVylRichEdit> m_editor;
    TSettingsManager &m_settings;
    TWorkspaceFlags &m_flags;
    TActionManager &m_actions;
    QWidget *m_window;
    std::function<QFont()> m_getDefaultFont;
    std::function<void(const QFont &)> m_setDefaultFont;
    std::function<void()> m_focusEditor;

    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_strikeout = nullptr;
    QAction *m_superscript = nullptr;
    QAction *m_subscript = nullptr;
    QAction *m_bullets = nullptr;
    QActionGroup *m_alignGroup = nullptr;
    QAction *m_align[4] = {};
    QFontComboBox *m_fontCombo = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QComboBox *m_zoomCombo = nullptr;
    QToolButton *m_numberingButton = nullptr;
    QMenu *m_numStyleMenu = nullptr;
    TColorButton *m_backgroundColorButton = nullptr;
    TColorButton *m_textColorButton = nullptr;
};
