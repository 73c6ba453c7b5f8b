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
//   <empty line>
//   <the text as RTF>
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct RecoveryRecord {
    QString documentPath; // empty for a text that has no file yet
    QDateTime savedAt;    // UTC
    qint64 pid = 0;       // the writing process (0: not known)
    QByteArray rtf;
};

namespace Recovery {

// $XDG_STATE_HOME/Quillora/recovery (~/.local/state when the variable is unset).
QString Folder();
// The recovery file of a text: named after its document's path, or after this
// run for a new text (a new text of another run keeps its own file).
QString FileFor(const QString &documentPath);

QByteArray Encode(const RecoveryRecord &record);
// Nullopt (and *error) for bytes that are not a recovery file of this program.
std::optional<RecoveryRecord> Decode(const QByteArray &bytes, QString *error = nullptr);

// Written through a temporary file, synced and renamed; false with *error.
bool Write(const QString &fileName, const RecoveryRecord &record, QString *error = nullptr);
std::optional<RecoveryRecord> Read(const QString &fileName, QString *error = nullptr);

}
