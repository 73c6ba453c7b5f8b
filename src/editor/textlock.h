#pragma once
// TextLock: marks a text as open in this process, so that a second window of the
// program on the same file can tell (two windows saving one file overwrite each
// other's work). One lock file per text, named after the text's path, in
// $XDG_STATE_HOME/Quillora/open; a lock left by a process that has ended is taken over.
#include <QString>

#include <memory>

class QLockFile;

class TextLock {
public:
    TextLock();
    ~TextLock();
    TextLock(const TextLock &) = delete;
    TextLock &operator=(const TextLock &) = delete;

    // Takes the lock of path, giving up the one held before. False when another running
    // copy of the program holds it; *ownerPid then names it (0 when not known).
    bool Take(const QString &path, qint64 *ownerPid = nullptr);
    void Release();
    bool Held() const { return m_lock != nullptr; }
    QString Path() const { return m_path; }

    static QString Folder();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};
