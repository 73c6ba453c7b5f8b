#pragma once
// The auto-replacement list as a table for a view: source, replacement and usage count,
// one row per entry in the store's order (AnsiNoCase), read with one walk through the
// store. Row search is a binary search in the same order.
#include "typingaids/autoreplacebase.h"

#include <QAbstractTableModel>
#include <QList>

class TAutoReplaceListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the whole list from the store; an empty table for none.
    void Reload(TVylAutoReplaceBase *store);
    void Clear();
    // Takes a list read elsewhere (in the store's order).
    void SetRows(QList<TAutoReplaceInfo> rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const TAutoReplaceInfo &Entry(int row) const { return m_rows.at(row); }
    // The row of the source: on an exact match that row; otherwise, in insertion mode, the
    // first row that sorts after it, or the last row when none does (0 when empty); in
    // exact mode -1.
    int FindRow(const QString &source, bool insertionMode) const;
    // Where an entry with that source belongs (the row count when it sorts after all).
    int InsertionRow(const QString &source) const;
    void InsertEntry(int row, const TAutoReplaceInfo &entry);
    void SetEntry(int row, const TAutoReplaceInfo &entry);
    void RemoveEntry(int row);

private:
    QList<TAutoReplaceInfo> m_rows;
};
