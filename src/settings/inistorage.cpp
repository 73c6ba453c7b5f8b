/*
 * Maps backslash paths onto IniFile sections and keys, and builds typed values, lists and section
 * erasure on that mapping. Every accessor first runs its path through splitPath, so where a value
 * lands is decided in one place. Writes between load() and flush() change memory only.
 */
#include "settings/inistorage.h"

#include "common/appinfo.h"

IniStorage::IniStorage(QString fileName)
    : m_fileName(std::move(fileName))
{
}

bool IniStorage::load()
{
    return m_file.load(m_fileName);
}

bool IniStorage::flush()
{
    return m_file.save(m_fileName);
}

void IniStorage::splitPath(const QString &path, QString &section, QString &key)
{
    // The last backslash splits, so sections can nest: "TMainForm\Projects\Book\Sharpen" gives
    // section "TMainForm\Projects\Book" and key "Sharpen". A trailing backslash, as in "A\", gives
    // an empty key.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0) {
        section = QString::fromLatin1(AppInfo::MainSection);
        key = path;
        return;
    }
    section = path.left(slash);
    key = path.mid(slash + 1);
}

bool IniStorage::valueExists(const QString &path) const
{
    QString section, key;
    splitPath(path, section, key);
    return m_file.valueExists(section, key);
}

QString IniStorage::readString(const QString &path, const QString &defaultValue) const
{
    QString section, key;
    splitPath(path, section, key);
    return m_file.value(section, key, defaultValue);
}

void IniStorage::writeString(const QString &path, const QString &value)
{
    QString section, key;
    splitPath(path, section, key);
    m_file.setValue(section, key, value);
}

int IniStorage::readInteger(const QString &path, int defaultValue) const
{
    QString section, key;
    splitPath(path, section, key);
    const std::optional<QString> text = m_file.value(section, key);
    if (!text)
        return defaultValue;
    if (text->isEmpty())
        return 0;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniStorage::writeInteger(const QString &path, int value)
{
    writeString(path, QString::number(value));
}

void IniStorage::deleteValue(const QString &path)
{
    QString section, key;
    splitPath(path, section, key);
    m_file.deleteKey(section, key);
}

QStringList IniStorage::readList(const QString &sectionPath) const
{
    QStringList items;
    // With Count=3 and only Item0 and Item2 present, the result holds Item0 alone; a missing or
    // non-numeric Count gives an empty list.
    const int count = readInteger(sectionPath + QStringLiteral("\\Count"), 0);
    for (int i = 0; i < count; ++i) {
        const QString itemPath = sectionPath + QStringLiteral("\\Item") + QString::number(i);
        if (!valueExists(itemPath))
            break; // a Count larger than the items written: stop at the first gap
        items << readString(itemPath);
    }
    return items;
}

void IniStorage::writeList(const QString &sectionPath, const QStringList &items)
{
    // The old Count is read before Count is overwritten, because the cleanup loop below needs it.
    const int oldCount = readInteger(sectionPath + QStringLiteral("\\Count"), 0);
    writeInteger(sectionPath + QStringLiteral("\\Count"), int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        writeString(sectionPath + QStringLiteral("\\Item") + QString::number(i), items[i]);
    // Surplus items of a longer earlier list go, also beyond a Count that was wrong.
    for (int i = int(items.size());; ++i) {
        const QString itemPath = sectionPath + QStringLiteral("\\Item") + QString::number(i);
        // Deletion runs through every index below the old Count, even across gaps, and past it
        // while ItemN exists. Old Count 5, new list of 2: Item2 to Item4 go, then Item5 and on
        // until the first index at or above 5 with no value.
        if (i >= oldCount && !valueExists(itemPath))
            break;
        deleteValue(itemPath);
    }
}

void IniStorage::eraseSection(const QString &sectionPath, bool withSubsections)
{
    if (withSubsections) {
        // Lower-casing matches IniFile's case-blind names; the trailing backslash keeps "A\BC"
        // from counting as a subsection of "A\B".
        const QString prefix = sectionPath.toLower() + QLatin1Char('\\');
        for (const QString &name : m_file.sections()) {
            if (name.toLower().startsWith(prefix))
                m_file.eraseSection(name);
        }
    }
    m_file.eraseSection(sectionPath);
}
