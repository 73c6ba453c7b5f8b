/*
 * Builds ten pairs of quick-text actions (insert on Alt+digit, store on Alt+Shift+digit), the
 * autotext and special-characters actions, and two submenus that hold the slot actions. The
 * editor's context menu takes the submenus through FillContextMenu and calls UpdateContextMenu as
 * it opens to set their captions. Inserting reads a slot from the settings and unescapes it before
 * it goes in at the caret. Storing escapes the selection back into the slot. Each path that
 * changes the text sets m_inserting for the length of the edit, and a scope guard clears it on
 * every way out, so other code can tell these edits from typing.
 */
#include "workspace/quicktextcommands.h"

#include "common/actionmanager.h"
#include "common/messagebox.h"
#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "typingaids/autotext.h"
#include "typingaids/specialcharsform.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTextCursor>

QuickTextCommands::QuickTextCommands(TVylRichEdit &editor, TSettingsManager &settings, TActionManager &actions,
                                     QWidget *parent)
    : QObject(parent), m_editor(editor), m_settings(settings), m_parent(parent)
{
    // The slot number names each action and is the digit of its shortcut. For example, slot 3
    // gives InsertText3Actn on Alt+3 and SetText3Actn on Alt+Shift+3. The lambdas capture slot by
    // value, so each action keeps its own number.
    for (int slot = 0; slot < 10; ++slot) {
        m_insert[slot] = actions.Create(QStringLiteral("InsertText%1Actn").arg(slot), nullptr, nullptr,
                                        QKeySequence(QStringLiteral("Alt+%1").arg(slot)));
        m_set[slot] = actions.Create(QStringLiteral("SetText%1Actn").arg(slot), nullptr, nullptr,
                                     QKeySequence(QStringLiteral("Alt+Shift+%1").arg(slot)));
        connect(m_insert[slot], &QAction::triggered, this, [this, slot] { InsertQuickText(slot); });
        connect(m_set[slot], &QAction::triggered, this, [this, slot] { SetQuickText(slot); });
    }
    // The slot actions get no text here because UpdateContextMenu gives them captions from the
    // stored texts. This action gets its text and tooltip now.
    m_insertFileName = actions.Create(QStringLiteral("InsertFilenamActn"), "&Insert autotext",
                                      "Insert the autotext (the file definition) at the caret",
                                      QKeySequence(QStringLiteral("Ctrl+Alt+F")));
    connect(m_insertFileName, &QAction::triggered, this, &QuickTextCommands::InsertFilenamActnExecute);
    m_specialChars = actions.Create(QStringLiteral("actSpecialCharsDlg"), "Special characters...",
                                    "Insert a character that is not on the keyboard",
                                    QKeySequence(), QStringLiteral("accessories-character-map"));
    connect(m_specialChars, &QAction::triggered, this, &QuickTextCommands::actSpecialCharsDlgExecute);

    // Both menus are parented to the window, not to this object, and get their titles only in
    // Retranslate.
    m_insertMenu = new QMenu(parent);
    m_insertMenu->setObjectName(QStringLiteral("InsertQuickTextMenu"));
    m_setMenu = new QMenu(parent);
    m_setMenu->setObjectName(QStringLiteral("SetQuickTextMenu"));
    for (int slot = 0; slot < 10; ++slot) {
        m_insertMenu->addAction(m_insert[slot]);
        m_setMenu->addAction(m_set[slot]);
    }
}

QuickTextCommands::~QuickTextCommands()
{
    // The form is created with no parent, so no Qt parent deletes it. The QPointer is null if the
    // window is already gone, and deleting null does nothing.
    delete m_specialCharsForm;
}

void QuickTextCommands::Retranslate()
{
    m_insertMenu->setTitle(_("&Insert quick text"));
    m_setMenu->setTitle(_("S&et quick text"));
    if (m_specialCharsForm)
        m_specialCharsForm->Retranslate();
}

void QuickTextCommands::FillContextMenu(QMenu *popup)
{
    popup->addSeparator();
    popup->addMenu(m_insertMenu);
    popup->addMenu(m_setMenu);
}

void QuickTextCommands::UpdateContextMenu()
{
    // A slot can only be stored from a selection, so the Set submenu is enabled only when one
    // exists.
    const bool selection = m_editor.SelLength() > 0;
    m_setMenu->setEnabled(selection);
    bool anyInsert = false;
    for (int slot = 0; slot < 10; ++slot) {
        QString text;
        // A slot whose stored text cannot be unescaped counts as empty, so its insert item is
        // hidden.
        if (!Autotext::UnescapeQuickText(m_settings.AutoText(slot), &text))
            text.clear();
        const QString caption = Autotext::QuickTextCaption(slot, text);
        m_insert[slot]->setText(caption);
        m_insert[slot]->setVisible(!text.isEmpty());
        m_insert[slot]->setEnabled(true);
        anyInsert = anyInsert || !text.isEmpty();
        // Set items are re-captioned only when there is a selection; without one their submenu is
        // disabled.
        if (selection) {
            m_set[slot]->setText(caption);
            m_set[slot]->setVisible(true);
        }
    }
    // With all ten slots empty, the insert submenu is disabled.
    m_insertMenu->setEnabled(anyInsert);
}

void QuickTextCommands::InsertQuickText(int slot)
{
    // A read-only editor is left alone. An unescape failure shows the reason UnescapeQuickText
    // gives and inserts nothing.
    if (m_editor.isReadOnly())
        return;
    QString text;
    QString error;
    if (!Autotext::UnescapeQuickText(m_settings.AutoText(slot), &text, &error)) {
        ShowMessage(error, QString(), QMessageBox::Ok, QMessageBox::Critical, m_parent);
        return;
    }
    m_inserting = true;
    const auto done = qScopeGuard([this] { m_inserting = false; });
    m_editor.SetSelText(Autotext::ToEditorText(text));
}

void QuickTextCommands::SetQuickText(int slot)
{
    // Whatever SelText returns, even for an empty selection, is escaped and stored, so
    // InsertQuickText can unescape it back.
    m_settings.SetAutoText(slot, Autotext::EscapeQuickText(m_editor.SelText()));
}

void QuickTextCommands::InsertAutotext()
{
    // The counter text comes through a callback, so it is fetched only when Expand calls for it.
    const QString text = Autotext::Expand(m_settings.InsertFileDefinition(), m_settings.LastPictFile(),
                                          [this] { return m_settings.NextCounterText(); });
    {
        // The inner block makes the guard clear m_inserting before the focus moves, while the
        // caret line is still recorded with the flag on.
        m_inserting = true;
        const auto done = qScopeGuard([this] { m_inserting = false; });
        m_editor.SetSelText(text);
        // The inserted lines do not move the picture.
        if (m_recordCaretLine)
            m_recordCaretLine();
    }
    if (m_focusEditor)
        m_focusEditor();
}

void QuickTextCommands::InsertFilenamActnExecute()
{
    if (!m_editor.isReadOnly())
        InsertAutotext();
}

void QuickTextCommands::InsertAutotextForNextImage()
{
    // Same read-only gate as the shortcut path: no autotext goes into a read-only editor, however
    // the image list calls this.
    if (!m_editor.isReadOnly())
        InsertAutotext();
}

void QuickTextCommands::actSpecialCharsDlgExecute()
{
    // The window is created on the first call and placed 10 px right and 50 px down from the main
    // window's top-left corner. Every call then sets its map font to the caret's font family and
    // shows, raises and activates it.
    if (!m_specialCharsForm) {
        // One window for the whole run; closing it only hides it.
        m_specialCharsForm = new TSpecialCharsForm(nullptr);
        connect(m_specialCharsForm, &TSpecialCharsForm::InsertRequested, this, &QuickTextCommands::InsertRtfFragment);
        if (m_parent)
            m_specialCharsForm->move(m_parent->window()->geometry().topLeft() + QPoint(10, 50));
    }
    m_specialCharsForm->SetMapFont(m_editor.textCursor().charFormat().font().family());
    m_specialCharsForm->show();
    m_specialCharsForm->raise();
    m_specialCharsForm->activateWindow();
}

void QuickTextCommands::InsertRtfFragment(const QByteArray &rtf)
{
    if (m_editor.isReadOnly())
        return;
    // The selection is removed and the fragment inserted inside one edit block, so the replacement
    // is a single undo step. The cursor is then set back on the editor so the caret follows the
    // reader's insertion.
    m_inserting = true;
    const auto done = qScopeGuard([this] { m_inserting = false; });
    QTextCursor cursor = m_editor.textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    RtfReader reader;
    reader.insertFragment(rtf, cursor);
    cursor.endEditBlock();
    m_editor.setTextCursor(cursor);
    // The window closed after inserting: typing goes on in the editor.
    if (m_specialCharsForm && !m_specialCharsForm->isVisible()) {
        if (m_parent)
            m_parent->window()->activateWindow();
        if (m_focusEditor)
            m_focusEditor();
    }
}
