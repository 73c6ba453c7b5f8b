/*
 * Builds freedesktop Desktop Entry launchers for a project and reads their Exec value back.
 * Writing works in two layers: QuoteExecArgument applies the Exec quoting to each argument, then
 * ExecValue and EntryText apply the key file's string escapes to whole values. ParseExecValue
 * undoes the two layers in the opposite order. Write puts the file name and text together, saves
 * the file and makes it executable.
 */
#include "workspace/desktopshortcut.h"

#include "common/fileutil.h"

#include <QDir>
#include <QFile>

namespace DesktopShortcut {

namespace {
// Characters that make the Desktop Entry rules ask for quoting.
bool IsReserved(QChar c)
{
    // Space, tab and line break are in the set, so any argument with a blank gets quoted;
    // ParseExecValue uses the same set to reject these characters when they stand outside quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// The key file's escapes of a string value.
QString EscapeKeyFileString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    // A leading blank would be trimmed by readers.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

// Reverses EscapeKeyFileString. A backslash at the very end makes it return false. An unknown pair
// such as \$ is kept whole, because ParseExecValue's quoting rules read it next.
bool UnescapeKeyFileString(const QString &text, QString *out)
{
    out->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            *out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text.at(i).unicode()) {
        case '\\': *out += QLatin1Char('\\'); break;
        case 's': *out += QLatin1Char(' '); break;
        case 'n': *out += QLatin1Char('\n'); break;
        case 't': *out += QLatin1Char('\t'); break;
        case 'r': *out += QLatin1Char('\r'); break;
        default: *out += QLatin1Char('\\'); *out += text.at(i); break; // left for the quoting rules
        }
    }
    return true;
}
} // namespace

// Quotes only when needed. An empty argument becomes "" so it is not lost, and My Project becomes
// "My Project". Percent signs are doubled either way, so 50% gives 50%%, which a launcher reads as
// a literal percent sign rather than a field code.
QString QuoteExecArgument(const QString &argument)
{
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || IsReserved(c);
    QString out;
    for (const QChar c : argument) {
        if (c == QLatin1Char('%')) {
            out += QLatin1String("%%");
        } else if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                                   c == QLatin1Char('\\'))) {
            // Backslash escapes are added only inside quotes: a$b becomes "a\$b", and ExecValue
            // then writes it as "a\\$b" in the file.
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return needsQuotes ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString ExecValue(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << QuoteExecArgument(argument);
    // The key-file escapes go over the joined line after the quoting, so each backslash that
    // QuoteExecArgument added is doubled once more.
    return EscapeKeyFileString(quoted.join(QLatin1Char(' ')));
}

// Fails on a trailing backslash, an unknown escape inside quotes, an unquoted reserved character,
// an unclosed quote or a % not followed by %. On failure, arguments may still hold the pieces
// split so far.
bool ParseExecValue(const QString &value, QStringList *arguments)
{
    QString line;
    if (!UnescapeKeyFileString(value, &line))
        return false;
    arguments->clear();
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // %% is checked before the quoting state, so it reads the same inside and outside quotes.
        if (c == QLatin1Char('%')) {
            // Only %% is a literal percent sign; anything else is a field code.
            if (i + 1 >= line.size() || line.at(i + 1) != QLatin1Char('%'))
                return false;
            current += QLatin1Char('%');
            inArgument = true;
            ++i;
            continue;
        }
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (++i >= line.size())
                    return false;
                const QChar e = line.at(i);
                if (e != QLatin1Char('"') && e != QLatin1Char('`') && e != QLatin1Char('$') && e != QLatin1Char('\\'))
                    return false;
                current += e;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ')) {
            // A run of blanks separates only once: inArgument stays false between them, so no
            // empty argument appears unless quotes made one.
            if (inArgument)
                arguments->append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // The opening quote alone marks an argument, which is how "" survives as an empty
            // string; a quoted part joins the unquoted text next to it, so ab"c d" gives abc d.
            quoted = true;
            inArgument = true;
        } else if (IsReserved(c)) {
            return false; // reserved characters must be quoted
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return false;
    if (inArgument)
        arguments->append(current);
    return true;
}

QString FileName(const QString &title, const QString &project)
{
    return title + QStringLiteral(" - ") + project + QStringLiteral(".desktop");
}

QString EntryText(const QString &title, const QString &project, const QString &executable,
                  const QString &description, const QString &icon)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + EscapeKeyFileString(title + QStringLiteral(" - ") + project) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + EscapeKeyFileString(description) + QLatin1Char('\n');
    // The project follows -p within one argument, so a name like My Project becomes "-pMy Project"
    // and cannot split into further arguments.
    text += QStringLiteral("Exec=") + ExecValue({executable, QStringLiteral("-p") + project}) + QLatin1Char('\n');
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + EscapeKeyFileString(icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n"
                           "Categories=Office;WordProcessor;\n");
    return text;
}

bool Write(const QString &folder, const QString &title, const QString &project, const QString &executable,
           const QString &description, const QString &icon, QString *writtenPath, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return false;
    }
    const QString path = QDir(folder).filePath(FileName(title, project));
    QString reason;
    // The text is saved as UTF-8; on failure, error receives the reason that SaveBytesAtomically
    // reports.
    if (!SaveBytesAtomically(path, EntryText(title, project, executable, description, icon).toUtf8(), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Desktops run a launcher from the desktop folder only when it is executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    if (writtenPath)
        *writtenPath = path;
    return true;
}

} // namespace DesktopShortcut
