/*
 * Reads, writes and converts the user's key changes in the configuration file's Shortcuts section,
 * working directly on the IniFile behind the storage. Key lists are kept as portable text in the
 * file and shown as native text on screen. TypesText tells which keys would type into the text.
 */
#include "shortcuts/keybindings.h"

#include "settings/inifile.h"
#include "settings/inistorage.h"

namespace KeyBindings {

QString Section()
{
    return QStringLiteral("Shortcuts");
}

Changes Read(const IniStorage &storage)
{
    Changes changes;
    const IniFile &file = storage.file();
    // Names whose value cannot be read are skipped; an empty value becomes an empty list, meaning
    // no key.
    for (const QString &name : file.keys(Section())) {
        const std::optional<QString> value = file.value(Section(), name);
        if (value)
            changes.insert(name, FromText(*value));
    }
    return changes;
}

void Write(IniStorage &storage, const Changes &changes)
{
    IniFile &file = storage.file();
    // Erasing first drops commands that have gone back to their defaults.
    file.eraseSection(Section());
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        file.setValue(Section(), it.key(), ToText(it.value()));
}

QString ToText(const QList<QKeySequence> &keys)
{
    return QKeySequence::listToString(keys, QKeySequence::PortableText);
}

QList<QKeySequence> FromText(const QString &text)
{
    QList<QKeySequence> keys;
    // Input is trimmed before parsing.
    for (const QKeySequence &key : QKeySequence::listFromString(text.trimmed(), QKeySequence::PortableText)) {
        // A key Qt cannot read ("Ctrl+Nonsense") is left out rather than binding nothing useful.
        if (!key.isEmpty() && key[0].key() != Qt::Key_unknown)
            keys.append(key);
    }
    return keys;
}

QString ToNativeText(const QList<QKeySequence> &keys)
{
    return QKeySequence::listToString(keys, QKeySequence::NativeText);
}

bool TypesText(const QKeySequence &key)
{
    if (key.isEmpty())
        return false;
    const QKeyCombination first = key[0];
    // Only the first combination of a sequence is checked. Shift is not among these modifiers, so
    // Shift+A types text while Ctrl+A and F2 do not.
    if (first.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int code = first.key();
    // Printable keys lie below Escape in Qt's numbering; Space types a blank.
    return code < Qt::Key_Escape;
}
}
