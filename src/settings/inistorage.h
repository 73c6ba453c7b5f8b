#pragma once
#include "settings/inifile.h"

#include <QString>
#include <QStringList>

// Path access to the configuration file: a path is names joined by backslashes;
// the section is everything before the last backslash, the key the rest, and a
// path without a backslash lands in section "TMainForm". Holds the file in
// memory from load() until it is flushed.
class IniStorage {
public:
    explicit IniStorage(QString fileName = QString());

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    bool load();
    // Writes the whole file to disk (temporary file, sync, rename). On failure the
    // old file stays and errorString() says why; the values stay in memory.
    bool flush();
    QString errorString() const { return m_file.errorString(); }
    IniFile &file() { return m_file; }
    const IniFile &file() const { return m_file; }

    static void splitPath(const QString &path, QString &section, QString &key);

    bool valueExists(const QString &path) const;
    QString readString(const QString &path, const QString &defaultValue = QString()) const;
    void writeString(const QString &path, const QString &value);
    // Missing key: the default; an empty value: 0; a value that is not an integer: the default.
    int readInteger(const QString &path, int defaultValue) const;
    void writeInteger(const QString &path, int value);
    void deleteValue(const QString &path);

    // List form: a section of its own with Count and Item0, Item1, ...
    QStringList readList(const QString &sectionPath) const;
    void writeList(const QString &sectionPath, const QStringList &items);

    // Erases the section and, with subsections, every section below it
    // (named sectionPath + "\" + ...), and no other.
    void eraseSection(const QString &sectionPath, bool withSubsections);

private:
    QString m_fileName;
    IniFile m_file;
};
