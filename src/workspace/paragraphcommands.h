#pragma once
// TParagraphCommands: the editor ruler and the paragraph and tab dialogs in the
// main window. Owns the commands "Paragraph..." (F8), "Tabs..." (Shift+F8) and
// "Show/Hide Ruler" (Ctrl+Alt+R), places the ruler above the editor and keeps
// its unit and visibility with the settings; the dialogs store the paragraph
// defaults of new documents.
#include <QObject>

#include <functional>

class QAction;
class QDialog;
class QVBoxLayout;
class TActionManager;
class TSettingsManager;
class TVylRichEdit;
class TVylRichEditRuler;

class TParagraphCommands : public QObject {
    Q_OBJECT
public:
    // The ruler goes at the top of the editor column's layout.
    TParagraphCommands(TVylRichEdit *editor, QVBoxLayout *editorColumn, TSettingsManager &settings,
                       TActionManager &actions, QObject *parent);

    QAction *ParaOptionsActn() const { return m_paraOptions; }
    QAction *TabSettingsActn() const { return m_tabSettings; }
    QAction *actShowEditorRuler() const { return m_showRuler; }
    TVylRichEditRuler *Ruler() const { return m_ruler; }

    // After a paragraph change: the toolbar brought in line, the caption updated.
    void SetAfterParagraphChange(std::function<void()> after) { m_after = std::move(after); }
    // Gives the keyboard back to the editor after a dialog (the window's one way of doing it).
    void SetFocusEditor(std::function<void()> focus) { m_focusEditor = std::move(focus); }
    // At the first showing and after the options: the ruler's unit and visibility.
    void ApplySettings();

    // Tests answer the dialogs: the answerer gets the dialog, filled, instead of the
    // user and returns its result (QDialog::Accepted or Rejected).
    using DialogAnswerer = std::function<int(QDialog &)>;
    static void SetDialogAnswerer(DialogAnswerer answerer);

    void ParaOptionsActnExecute();
    void TabSettingsActnExecute();
    void actShowEditorRulerExecute();

private:
    int Run(QDialog &dialog);
    void RefreshRuler();
    void FocusEditor();

    TVylRichEdit *m_editor;
    TSettingsManager &m_settings;
    TVylRichEditRuler *m_ruler = nullptr;
    QAction *m_paraOptions = nullptr;
    QAction *m_tabSettings = nullptr;
    QAction *m_showRuler = nullptr;
    std::function<void()> m_after;
    std::function<void()> m_focusEditor;
};
