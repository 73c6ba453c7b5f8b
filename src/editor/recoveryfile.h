#pragma once
// The recovery copy of a text being typed: what the program keeps beside the
// user's file, so that a crash, a power cut or a killed session loses at most
// a few seconds of typing. One file per text in the recovery folder, written
// whole and atomically:
//
//   Quillora recovery 1
//   document=<the text's file, percent-encoded; empty for a new text>
//   saved=<UTC time, ISO 8601 with milliseconds>
//   pid=<the process that wrote it>
//   document-size=<bytes of the document the text was loaded from or saved as>
//   document-time=<its modification time, UTC>
//   document-sha256=<its hash>
//   check=<sha256 of the RTF below>
//   <empty line>
//   <the text as RTF>
//
// The document lines tell the next start whether the document changed since the
// copy was made; the check tells a damaged copy from a good one. Copies written
// before these lines existed have none of them.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Which version of a document a text came from: enough to tell at the next start
// whether the file was changed since (the time alone is not: clocks and sync tools
// change it without changing the text).
struct DocumentVersion {
    qint64 size = -1; // -1: not known (no file, or unreadable)
    QDateTime modified;
    QByteArray sha256; // hex
    bool Known() const { return size >= 0; }
    bool SameContent(const DocumentVersion &other) const
    {
        return Known() && other.Known() && size == other.size && sha256 == other.sha256;
    }
};

struct RecoveryRecord {
    QString documentPath; // empty for a text that has no file yet
    QDateTime savedAt;    // UTC
    qint64 pid = 0;       // the writing process (0: not known)
    DocumentVersion basis; // the document's version the text came from
    QByteArray rtf;
};

namespace Recovery {

// $XDG_STATE_HOME/Quillora/recovery (~/.local/state when the variable is unset).
QString Folder();
// The recovery file of a text in this process: named after its document's path (or
// "new" for a new text) and the process, so that two running windows on one text
// keep their own copies.
QString FileFor(const QString &documentPath);

// The version of the file now on the disk (size -1 when it cannot be read).
DocumentVersion VersionOf(const QString &documentPath);

QByteArray Encode(const RecoveryRecord &record);
// Nullopt (and *error) for bytes that are not a good recovery file of this program.
// *damaged tells a copy of ours that is broken (cut off, changed, failing its check)
// from a file of a later version of the format.
std::optional<RecoveryRecord> Decode(const QByteArray &bytes, QString *error = nullptr, bool *damaged = nullptr);

// Written through a temporary file, synced and renamed; false with *error.
bool Write(const QString &fileName, const RecoveryRecord &record, QString *error = nullptr);
// *damaged as for Decode; a file that cannot be read at all is not called damaged.
std::optional<RecoveryRecord> Read(const QString &fileName, QString *error = nullptr, bool *damaged = nullptr);
// Moves a damaged copy aside (NAME.qrec.damaged, never offered again); the new name.
QString SetAside(const QString &fileName);

}
