/*
 * Owns the "Keyboard shortcuts..." action. ApplyStoredKeys runs once the commands exist. Each time
 * the action fires, it opens the shortcut editor over the manager's actions and, on OK, applies
 * and stores the changes.
 */
#include "shortcuts/shortcutcommands.h"

#include "common/actionmanager.h"
#include "settings/inistorage.h"
#include "shortcuts/keybindings.h"
#include "shortcuts/shortcutsform.h"

#include <QAction>

TShortcutCommands::TShortcutCommands(TActionManager &actions, IniStorage &storage, QWidget *parent)
    : QObject(parent), m_actions(actions), m_storage(storage), m_parent(parent)
{
    m_open = actions.Create(QStringLiteral("actKeyboardShortcuts"), "&Keyboard shortcuts...",
                            "Change the keys of the commands", QKeySequence(), "preferences-desktop-keyboard-shortcuts");
    connect(m_open, &QAction::triggered, this, &TShortcutCommands::actKeyboardShortcutsExecute);
}

void TShortcutCommands::ApplyStoredKeys()
{
    // Defaults must be recorded before the stored keys are applied; otherwise the user's keys
    // would be kept as defaults and would no longer count as changes.
    m_actions.RecordDefaultKeys();
    const KeyBindings::Changes stored = KeyBindings::Read(m_storage);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // The first action whose name matches, regardless of case, takes the keys; stored names
        // without an action are ignored.
        for (QAction *action : m_actions.Actions()) {
            if (action->objectName().compare(it.key(), Qt::CaseInsensitive) == 0) {
                action->setShortcuts(it.value());
                break;
            }
        }
    }
}

void TShortcutCommands::actKeyboardShortcutsExecute()
{
    TShortcutsForm form(m_actions.Actions(), m_parent);
    if (form.exec() == QDialog::Accepted) {
        form.ApplyToActions();
        // Write replaces the whole section, so commands reset in the dialog disappear from the
        // file.
        KeyBindings::Write(m_storage, form.Changes());
        if (m_flush)
            m_flush();
    }
    // The editor gets focus back whether the dialog was accepted or cancelled.
    if (m_focusEditor)
        m_focusEditor();
}
