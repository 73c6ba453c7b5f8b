#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// An ini-style file held in memory: sections in square brackets and key=value
// lines. Section and key names compare without regard to case; values are kept
// as written (trimmed, as the format keeps no edge blanks). Lines that are not
// understood (comments, a header without "]", a line without "=", binary junk)
// are kept in place and written back, so nothing the program does not know is lost.
class IniFile {
public:
    // Reads the file; a missing file gives an empty store and true. False only
    // when the file exists and cannot be read (errorString() says why).
    bool load(const QString &path);
    void loadFromData(const QByteArray &data);
    // Writes the whole store through a temporary file in the same folder that is
    // synced and renamed over the target; the old file stays intact on failure.
    bool save(const QString &path);
    QByteArray toData() const;
    QString errorString() const { return m_error; }
    // Lines kept as they were because they could not be read as ini syntax.
    int brokenLineCount() const { return m_brokenLines; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    struct Line {
        QString key;     // empty for a kept raw line
        QString value;
        QByteArray raw;  // the original bytes of a line that was not a key=value pair
    };
    struct Section {
        QString name;
        bool hasHeader = true;
        std::vector<Line> lines;
        // Case-folded key name -> position in lines, so that a lookup does not
        // walk the section (a section of 40,000 keys loads in linear time).
        QHash<QString, int> keys;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static int findKey(const Section &section, const QString &key);
    static void addKey(Section &section, const QString &key, const QString &value);
    static void reindexKeys(Section &section);
    void rebuildIndex();

    std::vector<Section> m_sections;
    QHash<QString, int> m_index; // lower-cased section name -> position
    QString m_error;
    int m_brokenLines = 0;
    bool m_modified = false;
    bool m_crlf = false;
};
