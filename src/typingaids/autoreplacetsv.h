#pragma once
// The auto-replacement list as a tab-separated text file (UTF-8, one entry a line: source,
// a tab, replacement), so that a team can share and version its list. A tab, a line break
// or a backslash inside a replacement is written as \t, \n, \r or \\.
#include "typingaids/autoreplacebase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace AutoReplaceTsv {

struct TParsed {
    QList<std::pair<QString, QString>> Entries;
    QList<int> EntryLines;  // the 1-based line of each entry
    QList<std::pair<int, QString>> Refused; // the 1-based line and why, in line order
};

// Reads the lines of a file's text; lines that cannot be entries are refused with the reason.
TParsed Parse(const QByteArray &data);
// The store's whole list, in its order.
QByteArray Write(TVylAutoReplaceBase &store);

} // namespace AutoReplaceTsv
