#pragma once
#include <QString>
#include <QStringList>

class IniStorage;

// The recent-files list behind the Reopen menu, kept in section
// TMainForm\TMainForm.FileHistory as Item_0 (top entry) ... Item_9 and, per
// entry, an integer User_N that is deleted when it is 0.
class RecentFilesList {
public:
    static constexpr int Capacity = 10;
    explicit RecentFilesList(IniStorage &storage,
                             QString section = QStringLiteral("TMainForm\\TMainForm.FileHistory"));

    void Load();
    void Save();
    const QStringList &Items() const { return m_items; }
    // A new file goes to the top; a file already listed keeps its place. The
    // oldest entry drops off when the list is full.
    void Add(const QString &fileName, int userData = 0);
    void Remove(const QString &fileName);
    int UserData(int index) const { return m_userData.value(index); }

private:
    IniStorage &m_storage;
    QString m_section;
    QStringList m_items;
    QList<int> m_userData;
};
