/*
 * Turns autotext templates and quick texts into the text that gets inserted, without any window.
 * Expand walks a template once, copying plain characters and filling each %-specifier from the
 * image path or the counter callback. EscapeQuickText and UnescapeQuickText convert a quick text
 * to and from its stored form; the unescaper also accepts octal and bare escapes that a
 * hand-edited file may hold. QuickTextCaption and ToEditorText prepare the text for a menu item
 * and for the editor.
 */
#include "typingaids/autotext.h"

#include <QFileInfo>

namespace Autotext {

QString Expand(const QString &templ, const QString &imagePath, const std::function<QString()> &nextCounter)
{
    const QFileInfo image(imagePath);
    // With an empty imagePath every file specifier gives nothing, while %n, %t, %c and the rest
    // still expand.
    const bool hasImage = !imagePath.isEmpty();
    QString result;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar ch = templ.at(i);
        if (ch != QLatin1Char('%')) {
            result += ch;
            continue;
        }
        if (i + 1 >= templ.size())
            break; // a lone % at the end is dropped
        // "%n[%f]%n%n" with "/img/a.png" gives a line feed, "[a]" and two line feeds; "%%" gives a
        // single %.
        const QChar spec = templ.at(++i);
        switch (spec.unicode()) {
        case 'f':
            // completeBaseName drops only the last suffix: "a.tar.gz" gives "a.tar" here and "gz"
            // for %e.
            if (hasImage)
                result += image.completeBaseName();
            break;
        case 'e':
            if (hasImage && !image.suffix().isEmpty())
                result += QLatin1Char('.') + image.suffix();
            break;
        case 'p':
            // For a bare file name path() is ".", so %p gives "./".
            if (hasImage)
                result += image.path() + QLatin1Char('/');
            break;
        case 'F':
            if (hasImage)
                result += imagePath;
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'c':
            // Each %c calls the callback once, so two in one template get successive counter
            // values; an empty function gives nothing.
            if (nextCounter)
                result += nextCounter();
            break;
        default:
            result += spec;
            break;
        }
    }
    return result;
}

QString EscapeQuickText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case 7: out += QLatin1String("\\a"); break;
        case 8: out += QLatin1String("\\b"); break;
        case 9: out += QLatin1String("\\t"); break;
        case 10: out += QLatin1String("\\n"); break;
        case 11: out += QLatin1String("\\v"); break;
        case 12: out += QLatin1String("\\f"); break;
        case 13: out += QLatin1String("\\r"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default:
            // Other control characters get two hex digits; DEL and every character from the space
            // up are kept unchanged.
            if (ch.unicode() < 32)
                out += QString::asprintf("\\x%02x", ch.unicode());
            else
                out += ch;
        }
    }
    // Spaces at either end would be lost by the configuration file.
    qsizetype lead = 0;
    while (lead < out.size() && out.at(lead) == QLatin1Char(' '))
        ++lead;
    // Text made only of spaces has no middle to keep, so each space becomes \x20; empty text comes
    // back empty.
    if (lead == out.size())
        return QString(QLatin1String("\\x20")).repeated(lead);
    qsizetype trail = 0;
    while (trail < out.size() && out.at(out.size() - 1 - trail) == QLatin1Char(' '))
        ++trail;
    // "  hi " becomes "\x20\x20hi\x20"; spaces inside the text stay as they are.
    return QString(QLatin1String("\\x20")).repeated(lead) + out.mid(lead, out.size() - lead - trail) +
           QString(QLatin1String("\\x20")).repeated(trail);
}

namespace {
int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
bool IsOctal(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '7';
}
} // namespace

bool UnescapeQuickText(const QString &stored, QString *text, QString *error)
{
    QString out;
    const qsizetype n = stored.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = stored.at(i);
        // The ++i in each case, together with the loop's own ++i, skips the escape's second
        // character.
        if (ch != QLatin1Char('\\') || i + 1 >= n) {
            out += ch; // also a backslash as the last character
            continue;
        }
        const QChar next = stored.at(i + 1);
        switch (next.unicode()) {
        case '"': case '\'': case '?': case '\\': out += next; ++i; break;
        case 'a': out += QChar(7); ++i; break;
        case 'b': out += QChar(8); ++i; break;
        case 'f': out += QChar(12); ++i; break;
        case 'n': out += QChar(10); ++i; break;
        case 'r': out += QChar(13); ++i; break;
        case 't': out += QChar(9); ++i; break;
        case 'v': out += QChar(11); ++i; break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // At most two hex digits are read, so "\x414" gives the character 0x41 followed by
            // "4".
            while (digits < 2 && i + 2 + digits < n && HexValue(stored.at(i + 2 + digits)) >= 0) {
                value = value * 16 + HexValue(stored.at(i + 2 + digits));
                ++digits;
            }
            // A \x with no hex digit after it is copied literally, and both of its characters are
            // skipped.
            if (digits == 0) {
                out += QLatin1String("\\x");
                ++i;
            } else {
                out += QChar(value);
                i += 1 + digits;
            }
            break;
        }
        default:
            if (IsOctal(next)) {
                int value = 0;
                int digits = 0;
                // Reads up to three octal digits, C style, so "\0" alone gives NUL.
                while (digits < 3 && i + 1 + digits < n && IsOctal(stored.at(i + 1 + digits))) {
                    value = value * 8 + (stored.at(i + 1 + digits).unicode() - '0');
                    ++digits;
                }
                // Three octal digits can reach 511, so "\777" fails here. The reported position is
                // the backslash's index plus one, and *text is left untouched.
                if (value > 255) {
                    if (error)
                        *error = QStringLiteral("Numeric constant too large (%1) at position %2.")
                                     .arg(value)
                                     .arg(i + 1);
                    return false;
                }
                out += QChar(value);
                i += digits;
            } else {
                // Only the backslash is copied here; the character after it is copied on the next
                // pass.
                out += ch; // an unknown escape stays as it is
            }
        }
    }
    if (text)
        *text = out;
    return true;
}

QString QuickTextCaption(int slot, const QString &text)
{
    // The threshold and the cut differ: a 38-character text is shown whole with " (...)" after it,
    // while a 50-character one shows its first 40.
    QString shown = text.size() > 35 ? text.left(40) + QStringLiteral(" (...)") : text;
    // Doubling makes the menu show an ampersand instead of taking it as a shortcut marker; the
    // single & before the slot number makes that number the shortcut.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('&') + QString::number(slot) + QLatin1Char(' ') + shown;
}

QString ToEditorText(const QString &text)
{
    QString out = text;
    // CR LF must be replaced before a lone CR, or each CR LF would become two line feeds.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace Autotext
