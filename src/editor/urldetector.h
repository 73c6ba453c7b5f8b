#pragma once
// Finds the addresses the editor shows and opens as links: text that starts
// with a known scheme (http:, https:, ftp:, file:, mailto:, news: ...) or with
// "www.", up to the next blank, with closing punctuation left outside.
#include <QList>
#include <QString>
#include <QUrl>

struct TUrlRange {
    int Start = 0;
    int Length = 0;
    bool operator==(const TUrlRange &) const = default;
};

QList<TUrlRange> FindUrls(const QString &text);
// The address to open for the text of a found range ("www." gets "http://").
QUrl UrlFromText(const QString &text);
