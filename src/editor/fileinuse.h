#pragma once
#include <QString>

// True when the file cannot be opened for reading and writing (missing, a
// folder, not accessible, read-only) or when another program holds it: a
// record lock (fcntl, including open-file-description locks), a whole-file
// lock (flock), or the lock file ".~lock.NAME#" that LibreOffice keeps beside
// a document it has open. The file is not changed.
bool IsFileInUse(const QString &fileName);

// Why a file may not be edited in place.
enum class FileUse {
    Free,        // may be read and written, nobody holds it
    InUse,       // another program holds it (a lock, see above)
    NotWritable, // may be read but not written: no permission, a read-only file system
    Unavailable, // missing, a folder, or not readable
};
// Tells a lock from a file that cannot be written; for NotWritable and
// Unavailable, *reason gets the system's words ("Permission denied",
// "Read-only file system").
FileUse CheckFileUse(const QString &fileName, QString *reason = nullptr);
