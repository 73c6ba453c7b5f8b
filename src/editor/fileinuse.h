#pragma once
#include <QString>

// True when the file cannot be opened for reading and writing (missing, a
// folder, not accessible, read-only) or when another program holds it: a
// record lock (fcntl, including open-file-description locks), a whole-file
// lock (flock), or the lock file ".~lock.NAME#" that LibreOffice keeps beside
// a document it has open. The file is not changed.
bool IsFileInUse(const QString &fileName);
