/*
 * Shows the replacement list as a three-column table (source, replacement, usage count), held in
 * memory as rows in the store's AnsiNoCase order. Reload fills all rows at once, taking the SQL
 * store's full read directly and walking any other store with First and Next. Later edits go
 * through InsertEntry, SetEntry and RemoveEntry, which tell the view about single rows. The row
 * searches are binary searches, so they only work while the rows stay in that order: callers
 * insert at InsertionRow.
 */
#include "typingaids/autoreplacelistmodel.h"

#include "typingaids/autoreplacesql.h"

void TAutoReplaceListModel::Reload(TVylAutoReplaceBase *store)
{
    beginResetModel();
    m_rows.clear();
    // The SQL store hands over its whole list in one read instead of copying each entry out
    // through First and Next.
    if (auto *sql = dynamic_cast<TVylAutoReplaceSql *>(store)) {
        m_rows = sql->ReadAll();
    } else if (store) {
        m_rows.reserve(store->EntryCount());
        TAutoReplaceInfo entry;
        for (bool ok = store->First(entry); ok; ok = store->Next(entry))
            m_rows.append(entry);
    }
    endResetModel();
}

void TAutoReplaceListModel::SetRows(QList<TAutoReplaceInfo> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TAutoReplaceListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TAutoReplaceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TAutoReplaceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TAutoReplaceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TAutoReplaceInfo &entry = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return entry.Source;
        case 1: return entry.Replacement;
        case 2: return QString::number(entry.UsageCount);
        default: return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

int TAutoReplaceListModel::InsertionRow(const QString &source) const
{
    const QByteArray key = source.toUtf8();
    int low = 0;
    int high = int(m_rows.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        // A lower bound: the first row not sorting before the key. Rows "a","c" with key "b": mid
        // 1 ("c") sets high to 1, mid 0 ("a") sets low to 1, giving row 1.
        if (AutoReplaceText::AnsiNoCaseCompare(QByteArrayView(m_rows.at(mid).Source.toUtf8()), QByteArrayView(key)) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int TAutoReplaceListModel::FindRow(const QString &source, bool insertionMode) const
{
    const int row = InsertionRow(source);
    // Case-only variants sort together, upper case first ("Abc" before "abc"), so only this row
    // can match exactly.
    if (row < m_rows.size() && m_rows.at(row).Source == source)
        return row;
    if (!insertionMode)
        return -1;
    if (m_rows.isEmpty())
        return 0;
    // Rows "a","b" with source "z": row 2 becomes 1, the last row.
    return std::min(row, int(m_rows.size()) - 1);
}

void TAutoReplaceListModel::InsertEntry(int row, const TAutoReplaceInfo &entry)
{
    row = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, entry);
    endInsertRows();
}

void TAutoReplaceListModel::SetEntry(int row, const TAutoReplaceInfo &entry)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = entry;
    emit dataChanged(index(row, 0), index(row, 2));
}

void TAutoReplaceListModel::RemoveEntry(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}
