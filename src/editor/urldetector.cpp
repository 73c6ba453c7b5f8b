/*
 * Finds link ranges in plain text with one case-insensitive pattern, then trims closing
 * punctuation from each match and drops bare schemes. UrlFromText then turns the text of a found
 * range into the address to open.
 */
#include "editor/urldetector.h"

#include <QRegularExpression>

QList<TUrlRange> FindUrls(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w@.])(?:(?:https?|ftp|file|mailto|news|nntp|telnet|gopher|wais|prospero)"
                       ":|www\\.)[^\\s<>\"\\x{FFFC}\\x{2028}\\x{2029}]+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QList<TUrlRange> ranges;
    if (!text.contains(QLatin1Char(':')) && !text.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return ranges;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        int start = int(m.capturedStart());
        int end = int(m.capturedEnd());
        // Punctuation that closes a sentence or a bracket is not part of the address,
        // unless the bracket was opened inside it.
        while (end > start) {
            const QChar c = text[end - 1];
            if (QStringLiteral(".,;:!?'").contains(c)) {
                --end;
            } else if (c == QLatin1Char(')') && text.mid(start, end - start).count(QLatin1Char('(')) <
                                                     text.mid(start, end - start).count(QLatin1Char(')'))) {
                --end;
            } else {
                break;
            }
        }
        const QString candidate = text.mid(start, end - start);
        // A scheme alone ("http:") or "www." alone is no address.
        const int colon = int(candidate.indexOf(QLatin1Char(':')));
        const bool www = candidate.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        // Trimming can strip the colon itself, so the match "http:." becomes "http", which has no
        // colon and is dropped.
        if ((www && candidate.size() > 4) || (!www && colon >= 0 && colon + 1 < candidate.size()))
            ranges.append({start, end - start});
    }
    return ranges;
}

QUrl UrlFromText(const QString &text)
{
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    return QUrl(text, QUrl::TolerantMode);
}
