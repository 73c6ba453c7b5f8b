#pragma once
// The typing aids of the editor's context menu and the Tools and Format menus: the
// ten quick-text slots (Alt+0..9 insert, Alt+Shift+0..9 store the selection), the
// autotext with its page or folio counter (Ctrl+Alt+F, and after each next image when
// so set), and the special-characters window.
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include "typingaids/specialcharsform.h"

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TActionManager;
class TSettingsManager;
class TVylRichEdit;

class QuickTextCommands : public QObject {
    Q_OBJECT
public:
    QuickTextCommands(TVylRichEdit &editor, TSettingsManager &settings, TActionManager &actions, QWidget *parent);
    ~QuickTextCommands() override;

    // After an inserted autotext: the image-follow logic takes the caret's line as it is.
    void SetRecordCaretLine(std::function<void()> f) { m_recordCaretLine = std::move(f); }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }

    QAction *InsertTextActn(int slot) const { return m_insert[slot]; }
    QAction *SetTextActn(int slot) const { return m_set[slot]; }
    QAction *InsertFilenamActn() const { return m_insertFileName; }
    QAction *actSpecialCharsDlg() const { return m_specialChars; }
    QMenu *InsertQuickTextMenu() const { return m_insertMenu; }
    QMenu *SetQuickTextMenu() const { return m_setMenu; }
    TSpecialCharsForm *SpecialCharsForm() const { return m_specialCharsForm; }
    // True while a typing aid rewrites the text.
    bool Inserting() const { return m_inserting; }

    // Adds the two submenus to the editor's context menu.
    void FillContextMenu(QMenu *popup);
    // Captions and visibility of the submenus' items; called when the context menu opens.
    void UpdateContextMenu();

    void InsertQuickText(int slot);
    void SetQuickText(int slot);
    // Ctrl+Alt+F: the expanded autotext at the caret.
    void InsertFilenamActnExecute();
    // After the next image was shown (the image list decides when).
    void InsertAutotextForNextImage();
    void actSpecialCharsDlgExecute();
    // The special-characters window asks to insert a character (an RTF fragment).
    void InsertRtfFragment(const QByteArray &rtf);

    void Retranslate();

private:
    void InsertAutotext();

    TVylRichEdit &m_editor;
    TSettingsManager &m_settings;
    QWidget *m_parent;
    QAction *m_insert[10] = {};
    QAction *m_set[10] = {};
    QAction *m_insertFileName = nullptr;
    QAction *m_specialChars = nullptr;
    QMenu *m_insertMenu = nullptr;
    QMenu *m_setMenu = nullptr;
    QPointer<TSpecialCharsForm> m_specialCharsForm;
    bool m_inserting = false;
    std::function<void()> m_recordCaretLine;
    std::function<void()> m_focusEditor;
};
