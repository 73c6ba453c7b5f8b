/*
 * Reads and writes the auto-replacement list as tab-separated UTF-8 text. Write walks the store
 * with First and Next and escapes both fields of each entry into one line. Parse splits the text
 * into lines, keeps everything before the first tab as the source as it stands, and unescapes the
 * rest as the replacement. It collects each refused line with its 1-based number and reason.
 * UnescapeField undoes every escape that EscapeField produces.
 */
#include "typingaids/autoreplacetsv.h"

#include "common/translator.h"
#include "typingaids/autocorrectrules.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Produces text with no tab or line break of its own, so each entry stays on one line: a, tab, b,
// backslash, c becomes "a\tb\\c".
QString EscapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case 0: out += QLatin1String("\\0"); break;
        default:
            // Other control characters (0x14 among them) would be invisible or break the
            // file for other programs: written as \xHH.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString UnescapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash as the last character has nothing to escape, so it is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case u't': out += QLatin1Char('\t'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        case u'0': out += QChar(0); break;
        // \x takes exactly two hex digits: "\x14" gives the character 0x14 and skips both digits,
        // while "\x4" or "\xzz" is kept as written, backslash included.
        case u'x': {
            const QString digits = text.mid(i + 1, 2);
            const auto hex = [](QChar d) { return d.isDigit() || (d.toLower() >= u'a' && d.toLower() <= u'f'); };
            bool ok = digits.size() == 2 && hex(digits.at(0)) && hex(digits.at(1));
            const uint code = ok ? digits.toUInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(char16_t(code));
                i += 2;
            } else {
                out += c;
                out += next;
            }
            break;
        }
        // An unknown escape keeps both of its characters, so "\q" stays "\q".
        default: out += c; out += next; break;
        }
    }
    return out;
}

} // namespace

AutoReplaceTsv::TParsed AutoReplaceTsv::Parse(const QByteArray &data)
{
    TParsed parsed;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    // A byte order mark left by an editor would otherwise become part of the first source.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The number is counted before blank lines are skipped, so it matches the line shown in a
        // text editor.
        const int number = int(i + 1);
        if (line.trimmed().isEmpty())
            continue;
        const auto refuse = [&](const QString &why) { parsed.Refused.append({number, why}); };
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            refuse(_("no tab between source and replacement"));
            continue;
        }
        const QString source = line.left(tab);
        // Only the text after the first tab is unescaped, so any further literal tab stays inside
        // the replacement; "teh<TAB>the\nend" gives source "teh" and a replacement holding a line
        // break.
        const QString replacement = UnescapeField(line.mid(tab + 1));
        if (source.isEmpty()) {
            refuse(_("the source is empty"));
        } else if (!std::all_of(source.begin(), source.end(), AutoCorrectRules::IsAlphanumeric)) {
            refuse(_("the source should only contain alphanumeric characters"));
        } else if (replacement.isEmpty()) {
            refuse(_("the replacement is empty"));
        } else {
            parsed.Entries.append({source, replacement});
            // EntryLines grows in step with Entries, so index k of one belongs to index k of the
            // other.
            parsed.EntryLines.append(number);
        }
    }
    return parsed;
}

QByteArray AutoReplaceTsv::Write(TVylAutoReplaceBase &store)
{
    QString text;
    TAutoReplaceInfo entry;
    // Writes one line per entry, each ending in a line feed, with no byte order mark.
    for (bool ok = store.First(entry); ok; ok = store.Next(entry))
        text += EscapeField(entry.Source) + QLatin1Char('\t') + EscapeField(entry.Replacement) + QLatin1Char('\n');
    return text.toUtf8();
}
