/*
 * A dialog that edits the keys of a list of commands on a working copy. The constructor keeps one
 * Entry per command, sorted by caption. Fill makes one list row per entry in the same order, so
 * row index and entry index stay the same throughout. Assign, remove and reset change only the
 * entries and redraw rows; the actions change only when the caller uses ApplyToActions. Changes
 * gives what differs from the defaults.
 */
#include "shortcuts/shortcutsform.h"

#include "common/actionmanager.h"
#include "common/messagebox.h"
#include "common/translator.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// NameRole keeps the command's object name on the caption cell; this is how a row is mapped back
// to its entry.
enum Column { CaptionColumn, KeysColumn, DefaultColumn };
const int NameRole = Qt::UserRole;
}

TShortcutsForm::TShortcutsForm(const QList<QAction *> &actions, QWidget *parent) : TVylDialog(parent)
{
    setObjectName(QStringLiteral("ShortcutsForm"));
    for (QAction *action : actions) {
        // Submenus' titles and captionless helpers are not commands of their own.
        if (!action || action->menu() || action->objectName().isEmpty() || action->isSeparator() ||
            TActionManager::PlainCaption(action).isEmpty())
            continue;
        // Each entry holds the action, its object name, the keys recorded as defaults and its
        // current keys. Entries with an empty name are never added, so IndexOf of an empty name
        // gives -1.
        m_entries.append({action, action->objectName(), TActionManager::DefaultKeys(action), action->shortcuts()});
    }
    // A stable sort keeps commands with equal captions in the order they were given.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return TActionManager::PlainCaption(a.action).compare(TActionManager::PlainCaption(b.action),
                                                              Qt::CaseInsensitive) < 0;
    });

    // Top to bottom, left to right: search, list, key field and its buttons, then OK.
    m_searchLabel = new QLabel(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edSearch"));
    m_search->setClearButtonEnabled(true);
    m_searchLabel->setBuddy(m_search);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvCommands"));
    m_list->setColumnCount(3);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(CaptionColumn, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(KeysColumn, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(DefaultColumn, QHeaderView::ResizeToContents);
    m_keyLabel = new QLabel(this);
    m_keyEdit = new QKeySequenceEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("edKey"));
    m_keyLabel->setBuddy(m_keyEdit);
    m_assign = new QPushButton(this);
    m_assign->setObjectName(QStringLiteral("btnAssign"));
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("btnRemove"));
    m_reset = new QPushButton(this);
    m_reset->setObjectName(QStringLiteral("btnReset"));
    m_resetAll = new QPushButton(this);
    m_resetAll->setObjectName(QStringLiteral("btnResetAll"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With autoDefault off, these buttons do not become the default button when they get focus, so
    // Enter goes to OK instead.
    for (QPushButton *button : {m_assign, m_remove, m_reset, m_resetAll})
        button->setAutoDefault(false);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_search, 1);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_keyLabel);
    keyRow->addWidget(m_keyEdit, 1);
    keyRow->addWidget(m_assign);
    keyRow->addWidget(m_remove);
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(m_reset);
    resetRow->addWidget(m_resetAll);
    resetRow->addStretch(1);
    resetRow->addWidget(m_buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(keyRow);
    layout->addLayout(resetRow);
    setTabOrder(m_search, m_list);
    setTabOrder(m_list, m_keyEdit);
    setTabOrder(m_keyEdit, m_assign);
    setTabOrder(m_assign, m_remove);
    setTabOrder(m_remove, m_reset);
    setTabOrder(m_reset, m_resetAll);
    setTabOrder(m_resetAll, m_buttons);

    // Fill runs before the signals are connected; Retranslate later redraws every row with
    // translated captions.
    Fill();
    connect(m_search, &QLineEdit::textChanged, this, &TShortcutsForm::ApplyFilter);
    // On a new selection the key field shows the command's first key, or is cleared when it has
    // none.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        const int index = IndexOf(SelectedName());
        m_keyEdit->setKeySequence(index >= 0 && !m_entries[index].keys.isEmpty() ? m_entries[index].keys.first()
                                                                                  : QKeySequence());
        UpdateButtons();
    });
    // Both the end of capture and the Assign button go through AssignCaptured. Its check for an
    // unchanged key keeps the second call from asking again.
    connect(m_keyEdit, &QKeySequenceEdit::editingFinished, this, &TShortcutsForm::AssignCaptured);
    connect(m_assign, &QPushButton::clicked, this, &TShortcutsForm::AssignCaptured);
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveKeys(SelectedName()); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetKeys(SelectedName()); });
    connect(m_resetAll, &QPushButton::clicked, this, &TShortcutsForm::ResetAllKeys);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Retranslate();
    resize(640, 520);
    // Selecting the first row fires the selection handler above, which fills the key field.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    UpdateButtons();
}

void TShortcutsForm::Retranslate()
{
    setWindowTitle(_("Keyboard shortcuts"));
    m_searchLabel->setText(_("&Search:"));
    m_list->setHeaderLabels({_("Command"), _("Keys"), _("Default")});
    m_list->setAccessibleName(_("Commands"));
    m_keyLabel->setText(_("&Key:"));
    m_keyEdit->setToolTip(_("Press the new key combination here"));
    m_assign->setText(_("&Assign"));
    m_remove->setText(_("&No key"));
    m_reset->setText(_("Reset to &default"));
    m_resetAll->setText(_("Reset a&ll"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(_("&OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(_("&Cancel"));
    // Rows are redrawn so that captions and key texts follow the language.
    for (int i = 0; i < m_entries.size(); ++i)
        UpdateRow(i);
}

void TShortcutsForm::Fill()
{
    m_list->clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_list);
        // Only the name is stored here; UpdateRow sets the texts.
        item->setData(CaptionColumn, NameRole, m_entries[i].name);
        UpdateRow(i);
    }
}

void TShortcutsForm::UpdateRow(int index)
{
    // Rows map to entries by position, so an index outside the list is ignored.
    if (index < 0 || index >= m_list->topLevelItemCount())
        return;
    const Entry &entry = m_entries[index];
    QTreeWidgetItem *item = m_list->topLevelItem(index);
    item->setText(CaptionColumn, TActionManager::PlainCaption(entry.action));
    item->setText(KeysColumn, KeyBindings::ToNativeText(entry.keys));
    item->setText(DefaultColumn, KeyBindings::ToNativeText(entry.defaults));
    // A changed key stands out.
    QFont font = item->font(KeysColumn);
    // Bold marks a command whose keys differ from its defaults, including one whose keys were all
    // removed.
    font.setBold(entry.keys != entry.defaults);
    item->setFont(KeysColumn, font);
}

int TShortcutsForm::IndexOf(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // Names are compared regardless of case; -1 is returned when no entry matches, as for the
        // empty name when nothing is selected.
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TShortcutsForm::SelectedName() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(CaptionColumn, NameRole).toString() : QString();
}

void TShortcutsForm::SelectCommand(const QString &name)
{
    const int index = IndexOf(name);
    if (index >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(index));
}

void TShortcutsForm::UpdateButtons()
{
    const int index = IndexOf(SelectedName());
    const bool any = index >= 0;
    m_keyEdit->setEnabled(any);
    m_assign->setEnabled(any);
    // The && keeps m_entries from being indexed with -1 when nothing is selected. No key needs a
    // key to remove, and Reset needs a change to undo.
    m_remove->setEnabled(any && !m_entries[index].keys.isEmpty());
    m_reset->setEnabled(any && m_entries[index].keys != m_entries[index].defaults);
    bool changed = false;
    for (const Entry &entry : m_entries)
        changed = changed || entry.keys != entry.defaults;
    // Reset all stays enabled while any command differs from its defaults, even when nothing is
    // selected.
    m_resetAll->setEnabled(changed);
}

void TShortcutsForm::ApplyFilter()
{
    const QString text = m_search->text().trimmed();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        // An empty search shows every row. Otherwise the text is matched against the caption or
        // the displayed keys, so "ctrl+f" finds a command shown with Ctrl+F.
        const bool shown = text.isEmpty() || item->text(CaptionColumn).contains(text, Qt::CaseInsensitive) ||
                           item->text(KeysColumn).contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
}

void TShortcutsForm::AssignCaptured()
{
    const QKeySequence captured = m_keyEdit->keySequence();
    const QString name = SelectedName();
    const int index = IndexOf(name);
    if (captured.isEmpty() || index < 0)
        return;
    // The field takes a single key combination; a second one typed after it starts anew.
    const QKeySequence key(captured[0]);
    // Capturing the key the command already has as its only key does nothing: no question is asked
    // and no row is redrawn.
    if (m_entries[index].keys.size() == 1 && m_entries[index].keys.first() == key)
        return;
    // When the key is refused, the field goes back to the command's first key, or is cleared.
    if (!AssignKey(name, key))
        m_keyEdit->setKeySequence(m_entries[index].keys.isEmpty() ? QKeySequence() : m_entries[index].keys.first());
}

bool TShortcutsForm::AssignKey(const QString &name, const QKeySequence &key)
{
    const int index = IndexOf(name);
    if (index < 0 || key.isEmpty())
        return false;
    const QString keyText = key.toString(QKeySequence::NativeText);
    // A key that types text is refused before any conflict check, so nothing changes.
    if (KeyBindings::TypesText(key)) {
        ShowMessage(_("%1 types text into the transcription and cannot start a command.\nChoose a key with Ctrl "
                      "or Alt, or a function key.")
                        .arg(keyText),
                    _("Keyboard shortcuts"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // Every other command holding the key is asked about in turn. Answering No returns false
    // before this command's keys are changed.
    for (int other = 0; other < m_entries.size(); ++other) {
        if (other == index || !m_entries[other].keys.contains(key))
            continue;
        const QString owner = TActionManager::PlainCaption(m_entries[other].action);
        const QString wanted = TActionManager::PlainCaption(m_entries[index].action);
        const QMessageBox::StandardButton answer =
            ShowMessage(_("%1 is already the key of \"%2\".\nTake it from \"%2\" and give it to \"%3\"?")
                            .arg(keyText, owner, wanted),
                        _("Keyboard shortcuts"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this);
        if (answer != QMessageBox::Yes)
            return false;
        m_entries[other].keys.removeAll(key);
        UpdateRow(other);
    }
    // The command ends with this one key only and drops any others, so a command with Ctrl+F and
    // F3 that is given F4 has only F4.
    m_entries[index].keys = {key};
    UpdateRow(index);
    UpdateButtons();
    return true;
}

void TShortcutsForm::RemoveKeys(const QString &name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return;
    m_entries[index].keys.clear();
    // The key field is cleared to match the now empty key list.
    m_keyEdit->clear();
    UpdateRow(index);
    UpdateButtons();
}

void TShortcutsForm::ResetKeys(const QString &name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return;
    // A default key that another command took over goes back here only when agreed.
    QList<QKeySequence> restored;
    // A default key that no other command holds comes back at once; one held elsewhere goes
    // through AssignKey, which asks before taking it. With defaults Ctrl+F and F3 and F3 now on
    // another command, answering No restores only Ctrl+F.
    for (const QKeySequence &key : m_entries[index].defaults) {
        bool takenElsewhere = false;
        for (int other = 0; other < m_entries.size(); ++other)
            takenElsewhere = takenElsewhere || (other != index && m_entries[other].keys.contains(key));
        if (!takenElsewhere) {
            restored.append(key);
            continue;
        }
        if (AssignKey(name, key))
            restored.append(key);
    }
    // AssignKey leaves only the last key it gave, so the whole restored list is set afterwards.
    m_entries[index].keys = restored;
    // The key field is updated only when this command is the one selected.
    if (SelectedName().compare(name, Qt::CaseInsensitive) == 0)
        m_keyEdit->setKeySequence(restored.isEmpty() ? QKeySequence() : restored.first());
    UpdateRow(index);
    UpdateButtons();
}

void TShortcutsForm::ResetAllKeys()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // All entries go back at the same time, so no conflict questions are asked.
        m_entries[i].keys = m_entries[i].defaults;
        UpdateRow(i);
    }
    const int index = IndexOf(SelectedName());
    m_keyEdit->setKeySequence(index >= 0 && !m_entries[index].keys.isEmpty() ? m_entries[index].keys.first()
                                                                              : QKeySequence());
    UpdateButtons();
}

QList<QKeySequence> TShortcutsForm::Keys(const QString &name) const
{
    const int index = IndexOf(name);
    // An unknown name gives an empty list.
    return index >= 0 ? m_entries[index].keys : QList<QKeySequence>();
}

KeyBindings::Changes TShortcutsForm::Changes() const
{
    KeyBindings::Changes changes;
    for (const Entry &entry : m_entries) {
        // A command whose keys were all removed is kept with an empty list, which the file stores
        // as an empty value.
        if (entry.keys != entry.defaults)
            changes.insert(entry.name, entry.keys);
    }
    return changes;
}

void TShortcutsForm::ApplyToActions() const
{
    for (const Entry &entry : m_entries) {
        // Only actions whose keys differ are changed.
        if (entry.action->shortcuts() != entry.keys)
            entry.action->setShortcuts(entry.keys);
    }
}
