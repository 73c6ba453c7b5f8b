/*
 * Keeps the recent file names and one integer per entry in two parallel lists; Load fills both
 * from storage, Add and Remove change them in memory, and only Save writes them back.
 */
#include "settings/recentfiles.h"

#include "settings/inistorage.h"

RecentFilesList::RecentFilesList(IniStorage &storage, QString section)
    : m_storage(storage)
    , m_section(std::move(section))
{
}

void RecentFilesList::Load()
{
    m_items.clear();
    m_userData.clear();
    // Empty and repeated names are skipped, so entries close up: with Item_0 empty and Item_1
    // "a.txt", "a.txt" becomes entry 0 and brings User_1 along.
    for (int i = 0; i < Capacity; ++i) {
        const QString item = m_storage.readString(m_section + QStringLiteral("\\Item_") + QString::number(i));
        if (item.isEmpty())
            continue;
        if (m_items.contains(item))
            continue;
        m_items << item;
        m_userData << m_storage.readInteger(m_section + QStringLiteral("\\User_") + QString::number(i), 0);
    }
}

void RecentFilesList::Save()
{
    for (int i = 0; i < Capacity; ++i) {
        const QString itemPath = m_section + QStringLiteral("\\Item_") + QString::number(i);
        const QString userPath = m_section + QStringLiteral("\\User_") + QString::number(i);
        // Slots past the list's size are deleted, so a shorter list leaves no old Item_N or User_N
        // behind.
        if (i < m_items.size()) {
            m_storage.writeString(itemPath, m_items[i]);
            if (m_userData[i] != 0)
                m_storage.writeInteger(userPath, m_userData[i]);
            else
                m_storage.deleteValue(userPath);
        } else {
            m_storage.deleteValue(itemPath);
            m_storage.deleteValue(userPath);
        }
    }
}

void RecentFilesList::Add(const QString &fileName, int userData)
{
    if (fileName.isEmpty())
        return;
    // The match is exact and case-sensitive; for a name already listed only its integer is
    // replaced.
    const qsizetype existing = m_items.indexOf(fileName);
    if (existing >= 0) {
        m_userData[existing] = userData;
        return;
    }
    m_items.prepend(fileName);
    m_userData.prepend(userData);
    while (m_items.size() > Capacity) {
        m_items.removeLast();
        m_userData.removeLast();
    }
}

void RecentFilesList::Remove(const QString &fileName)
{
    const qsizetype index = m_items.indexOf(fileName);
    if (index < 0)
        return;
    m_items.removeAt(index);
    m_userData.removeAt(index);
}
