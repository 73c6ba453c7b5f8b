#pragma once
// "Keyboard shortcuts": every named command with its caption, its keys now and
// its default keys. A key-capture field gives the chosen command a new key; a
// key that another command has is moved only when the user agrees, a key that
// would type text is refused. Commands go back to their defaults one by one or
// all at once. Nothing changes in the window until OK.
#include "common/vylform.h"
#include "shortcuts/keybindings.h"

#include <QList>

class QAction;
class QDialogButtonBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TShortcutsForm : public TVylDialog {
    Q_OBJECT
public:
    TShortcutsForm(const QList<QAction *> &actions, QWidget *parent = nullptr);

    // Gives the command this one key (replacing its keys). A key of another command
    // is moved after a question; false when refused or declined.
    bool AssignKey(const QString &name, const QKeySequence &key);
    void RemoveKeys(const QString &name);
    void ResetKeys(const QString &name);
    void ResetAllKeys();
    // The keys the command has in the dialog now.
    QList<QKeySequence> Keys(const QString &name) const;
    // The commands whose keys differ from their defaults, as they would be stored.
    KeyBindings::Changes Changes() const;
    // Gives the commands the dialog's keys (called for OK).
    void ApplyToActions() const;
    // Selects the command's row (for the key field and the buttons).
    void SelectCommand(const QString &name);

    QTreeWidget *List() const { return m_list; }
    QKeySequenceEdit *KeyEdit() const { return m_keyEdit; }

    void Retranslate() override;

private:
    struct Entry {
        QAction *action = nullptr;
        QString name;
        QList<QKeySequence> defaults;
        QList<QKeySequence> keys;
    };
    int IndexOf(const QString &name) const;
    QString SelectedName() const;
    void Fill();
    void UpdateRow(int index);
    void UpdateButtons();
    void ApplyFilter();
    void AssignCaptured();

    QList<Entry> m_entries;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_keyLabel = nullptr;
    QKeySequenceEdit *m_keyEdit = nullptr;
    QPushButton *m_assign = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_resetAll = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
