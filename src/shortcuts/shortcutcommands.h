#pragma once
// Tools > "Keyboard shortcuts...": gives the named commands the keys stored in
// the configuration file at start, and opens the shortcut editor, whose changes
// take effect at once and are stored (only those that differ from the defaults).
#include <QObject>

#include <functional>

class IniStorage;
class QAction;
class QWidget;
class TActionManager;

class TShortcutCommands : public QObject {
    Q_OBJECT
public:
    TShortcutCommands(TActionManager &actions, IniStorage &storage, QWidget *parent);

    QAction *actKeyboardShortcuts() const { return m_open; }
    // Once every command exists: keeps their keys as the defaults, then applies the stored ones.
    void ApplyStoredKeys();
    // Writes the configuration file after a change (the window's flush).
    void SetFlush(std::function<bool()> flush) { m_flush = std::move(flush); }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }

    void actKeyboardShortcutsExecute();

private:
    TActionManager &m_actions;
    IniStorage &m_storage;
    QWidget *m_parent;
    QAction *m_open = nullptr;
    std::function<bool()> m_flush;
    std::function<void()> m_focusEditor;
};
