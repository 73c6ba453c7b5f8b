#pragma once
#include <QByteArray>
#include <QString>

class QFileDevice;
class QIODevice;
class QSaveFile;

// A file name's extension without the full stop, lower-cased ("rtf", "pdf");
// empty when the name has none. Only the last component of the path counts.
QString FileExtension(const QString &fileName);

// Writes all of bytes; false when the device took fewer.
bool WriteAllBytes(QIODevice *device, const QByteArray &bytes);

// The system's reason a write to a file being saved failed ("No space left on
// device"). A write the system cut short (a full disk, a quota, the size
// limit) leaves Qt's error empty; the reason is then asked of the system by
// writing once more at the end of the file, which the same condition refuses.
// When the system has no complaint, the writer's own message is the reason,
// else Qt's. Meant for a temporary file that is thrown away after the failure.
QString WriteFailureReason(QFileDevice &file, const QString &writerMessage = QString());

// Flushes a file being saved and syncs its data to the disk; false with
// *reason set (the system's words) when either fails.
bool FlushToDisk(QFileDevice &file, QString *reason);

// Renames a saved file into place and syncs its folder, so that the new name
// survives a power cut as the data does; false with *reason set.
bool CommitToDisk(QSaveFile &file, QString *reason);

// Syncs the folder that holds path (after a rename or a new file in it).
bool SyncFolderOf(const QString &path);

// Saves bytes as the whole file without ever leaving a half-written one: a
// temporary file in the same folder, flushed, synced, renamed over path, the
// folder synced. On failure the old file stays and *reason has the system's words.
bool SaveBytesAtomically(const QString &path, const QByteArray &bytes, QString *reason);
