/*
 * Reads an INI file into a vector of sections, each a list of lines, and writes it back in the
 * same order. Key lines are decoded; comments and lines that cannot be parsed keep their raw
 * bytes, so toData gives them back. m_index maps lower-cased section names to positions in
 * m_sections, and each section's keys map case-folded key names to positions in its lines. Both
 * hold positions, so an erase must be followed by rebuildIndex or reindexKeys.
 */
#include "settings/inifile.h"

#include "common/fileutil.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Lines are UTF-8; a line that is not (a file from a Windows code page) is read
// as Latin-1 so that its bytes survive as characters.
QString decodeLine(const QByteArray &bytes)
{
    // ConvertInitialBom keeps a leading byte-order mark as the character U+FEFF instead of
    // dropping it, which the key loop then strips; Stateless lets each fragment be decoded on its
    // own.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps each byte to one character, so this fallback cannot fail: byte 0xE9 becomes é.
    return QString::fromLatin1(bytes);
}

bool isJunk(const QByteArray &line)
{
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is the only control byte let through; trimming has already taken blanks off the
        // ends, so this catches bytes inside the line.
        if (u < 32 && u != '\t')
            return true;
    }
    return false;
}

}

bool IniFile::load(const QString &path)
{
    m_error.clear();
    QFile file(path);
    // A missing file is no error: the result is an empty file with no sections.
    if (!file.exists()) {
        loadFromData(QByteArray());
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    loadFromData(file.readAll());
    return true;
}

void IniFile::loadFromData(const QByteArray &data)
{
    m_sections.clear();
    m_index.clear();
    m_brokenLines = 0;
    m_modified = false;
    // One CRLF anywhere makes every line be written back with CRLF.
    m_crlf = data.contains("\r\n");

    // The headerless section collects lines before the first header; it is never in m_index.
    Section leading;
    leading.hasHeader = false;
    m_sections.push_back(leading);
    Section *current = &m_sections.back();

    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArray raw = data.mid(start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // A byte-order mark only means something at the start of the file; one
        // that starts any other line (files glued together) is dropped too.
        while (raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        const QByteArray trimmed = raw.trimmed();
        // Blank lines are dropped and not written back.
        if (trimmed.isEmpty())
            continue;
        if (isJunk(trimmed)) {
            ++m_brokenLines;
            current->lines.push_back({QString(), QString(), raw});
            continue;
        }
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            if (close > 0) {
                const QString name = decodeLine(trimmed.mid(1, close - 1)).trimmed();
                // A repeated header, matched without case, continues the section of that name, so
                // its keys join that section.
                if (Section *existing = findSection(name)) {
                    current = existing;
                } else {
                    m_sections.push_back({name, true, {}, {}});
                    current = &m_sections.back();
                    m_index.insert(name.toLower(), int(m_sections.size() - 1));
                }
                continue;
            }
            ++m_brokenLines;
            // Broken lines are counted and kept raw, so a save writes them back unchanged.
            current->lines.push_back({QString(), QString(), raw});
            continue;
        }
        if (trimmed.startsWith(';') || trimmed.startsWith('#')) {
            current->lines.push_back({QString(), QString(), raw});
            continue;
        }
        const qsizetype eq = trimmed.indexOf('=');
        // eq <= 0 covers a line without '=' and one starting with it, which would have an empty
        // key.
        if (eq <= 0) {
            ++m_brokenLines;
            current->lines.push_back({QString(), QString(), raw});
            continue;
        }
        QString key = decodeLine(trimmed.left(eq)).trimmed();
        while (key.startsWith(QChar(0xFEFF)))
            key = key.mid(1).trimmed();
        const QString value = decodeLine(trimmed.mid(eq + 1)).trimmed();
        // A key that would read back as a header or a comment is not a key.
        if (key.isEmpty() || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
            key.startsWith(QLatin1Char('#'))) {
            ++m_brokenLines;
            current->lines.push_back({QString(), QString(), raw});
            continue;
        }
        // The later of two equal keys is neither stored nor kept raw, so a save leaves it out.
        if (findKey(*current, key) >= 0)
            continue; // the first of two equal keys is the one read
        addKey(*current, key, value);
    }
    rebuildIndex();
}

QByteArray IniFile::toData() const
{
    const QByteArray eol = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray out;
    bool first = true;
    for (const Section &section : m_sections) {
        if (section.hasHeader) {
            // A blank line goes before each header except one at the very start; an empty leading
            // section does not count as output.
            if (!first)
                out += eol;
            out += '[' + section.name.toUtf8() + ']' + eol;
        }
        for (const Line &line : section.lines) {
            // Keyless lines are the raw ones and go out byte for byte; key lines are written as
            // key=value without blanks, whatever spacing the file had.
            if (line.key.isEmpty())
                out += line.raw + eol;
            else
                out += line.key.toUtf8() + '=' + line.value.toUtf8() + eol;
        }
        if (section.hasHeader || !section.lines.empty())
            first = false;
    }
    return out;
}

bool IniFile::save(const QString &path)
{
    m_error.clear();
    // A write the system cuts short (a full disk) is reported in its words.
    if (!SaveBytesAtomically(path, toData(), &m_error))
        return false;
    // m_modified is cleared only when the write succeeded.
    m_modified = false;
    return true;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // The index holds lower-cased names, so section names match without case.
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

int IniFile::findKey(const Section &section, const QString &key)
{
    // Keys compare case-folded, so Name and NAME are one key; -1 when absent.
    return section.keys.value(key.toCaseFolded(), -1);
}

void IniFile::addKey(Section &section, const QString &key, const QString &value)
{
    section.keys.insert(key.toCaseFolded(), int(section.lines.size()));
    section.lines.push_back({key, value, QByteArray()});
}

void IniFile::reindexKeys(Section &section)
{
    // Erasing a line shifts the positions after it, so the whole map is rebuilt.
    section.keys.clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
        const Line &line = section.lines[i];
        if (!line.key.isEmpty())
            section.keys.insert(line.key.toCaseFolded(), int(i));
    }
}

void IniFile::rebuildIndex()
{
    m_index.clear();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].hasHeader)
            m_index.insert(m_sections[i].name.toLower(), int(i));
    }
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const int i = findKey(*s, key);
    if (i < 0)
        return std::nullopt;
    return s->lines[size_t(i)].value;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // The format keeps neither line breaks nor edge blanks.
    QString clean = value;
    // A value "a", CR, LF, "b", blank becomes "a  b": each break turns into one blank, then the
    // ends are trimmed.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean = clean.trimmed();
    const QString cleanKey = key.trimmed();
    if (cleanKey.isEmpty())
        return;
    Section *s = findSection(section);
    if (!s) {
        // An unknown section is appended with a header at the end of the file.
        m_sections.push_back({section, true, {}, {}});
        m_index.insert(section.toLower(), int(m_sections.size() - 1));
        s = &m_sections.back();
    }
    const int i = findKey(*s, cleanKey);
    if (i >= 0) {
        // Setting the same value again leaves m_modified as it was.
        if (s->lines[size_t(i)].value == clean)
            return;
        s->lines[size_t(i)].value = clean;
    } else {
        addKey(*s, cleanKey, clean);
    }
    m_modified = true;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const int i = findKey(*s, key);
    if (i < 0)
        return;
    s->lines.erase(s->lines.begin() + i);
    reindexKeys(*s);
    m_modified = true;
}

void IniFile::eraseSection(const QString &section)
{
    const auto it = m_index.constFind(section.toLower());
    if (it == m_index.constEnd())
        return;
    // Erasing shifts later sections down one place, so m_index is rebuilt; the headerless leading
    // section is not in the index and cannot be erased here.
    m_sections.erase(m_sections.begin() + *it);
    rebuildIndex();
    m_modified = true;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections) {
        // The headerless leading section is left out.
        if (s.hasHeader)
            names << s.name;
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Line &line : s->lines) {
            // Keys come in file order, spelled as first read or added.
            if (!line.key.isEmpty())
                names << line.key;
        }
    }
    return names;
}
