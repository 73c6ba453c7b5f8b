/*
 * Reads and writes recovery copies of unsaved text. Each copy is a magic line, key=value header
 * lines, an empty line, then the RTF. Encode builds the header from a RecoveryRecord, and Decode
 * parses it back and checks the RTF against the check hash. Write makes the folder owner-only and
 * stores the bytes; Read loads a copy, and SetAside moves a broken one out of the way. FileFor
 * names one copy per document and process, and VersionOf fingerprints the document on disk for
 * comparison with a record's basis.
 */
#include "editor/recoveryfile.h"

#include "common/fileutil.h"
#include "common/translator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

#include <algorithm>

namespace {

const QByteArray Magic = "Quillora recovery 1";
const QByteArray DocumentKey = "document=";
const QByteArray SavedKey = "saved=";
const QByteArray PidKey = "pid=";
const QByteArray SizeKey = "document-size=";
const QByteArray TimeKey = "document-time=";
const QByteArray HashKey = "document-sha256=";
const QByteArray CheckKey = "check=";
// A first line that starts with this stem but is not Magic marks a later format, which Decode does
// not call damaged.
const QByteArray MagicStem = "Quillora recovery ";
// A header longer than this is not one this program wrote.
constexpr qsizetype MaxHeader = 64 * 1024;

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

}

namespace Recovery {

QString Folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Quillora/recovery");
}

QString FileFor(const QString &documentPath)
{
    // The process id and its start keep runs apart (a process id comes back).
    static const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QString name;
    if (documentPath.isEmpty()) {
        name = QStringLiteral("new");
    } else {
        // The first 20 hex digits of the SHA-1 of the cleaned path name the document, so "/a/./b"
        // and "/a/b" share a name.
        name = QString::fromLatin1(
            QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(documentPath)), QCryptographicHash::Sha1)
                .toHex()
                .left(20));
    }
    // The start time is taken on the first call, so every file of one process carries the same pid
    // and time.
    return Folder() + QLatin1Char('/') + name + QStringLiteral("-%1-%2.qrec").arg(::getpid()).arg(started);
}

DocumentVersion VersionOf(const QString &documentPath)
{
    DocumentVersion version;
    if (documentPath.isEmpty())
        return version;
    QFile file(documentPath);
    if (!file.open(QIODevice::ReadOnly))
        return version;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Any failure leaves size at -1, so the version counts as not known.
    if (!hash.addData(&file))
        return version;
    version.size = file.size();
    version.modified = QFileInfo(file).lastModified().toUTC();
    version.sha256 = hash.result().toHex();
    return version;
}

QByteArray Encode(const RecoveryRecord &record)
{
    QByteArray out = Magic + '\n';
    // Slashes stay readable, and anything else outside the unreserved characters, newlines
    // included, is percent-encoded, so a path cannot break the line structure.
    out += DocumentKey + QUrl::toPercentEncoding(record.documentPath, "/") + '\n';
    out += SavedKey + record.savedAt.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    out += PidKey + QByteArray::number(record.pid) + '\n';
    // The three document lines are written together, and only for a known basis.
    if (record.basis.Known()) {
        out += SizeKey + QByteArray::number(record.basis.size) + '\n';
        out += TimeKey + record.basis.modified.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
        out += HashKey + record.basis.sha256 + '\n';
    }
    out += CheckKey + QCryptographicHash::hash(record.rtf, QCryptographicHash::Sha256).toHex() + '\n';
    out += '\n';
    out += record.rtf;
    return out;
}

std::optional<RecoveryRecord> Decode(const QByteArray &bytes, QString *error, bool *damaged)
{
    // Only a file of a later format is left as it is; anything else in the folder
    // was written by this program and broke.
    const bool laterFormat = bytes.startsWith(MagicStem) && !bytes.startsWith(Magic + '\n');
    // *damaged is set before any check and cleared only on success. Every failure below therefore
    // reports a broken copy, unless the file is of a later format.
    if (damaged)
        *damaged = !laterFormat;
    const auto fail = [error]() -> std::optional<RecoveryRecord> {
        SetError(error, _("This is not a recovery file of this program."));
        return std::nullopt;
    };
    if (!bytes.startsWith(Magic + '\n'))
        return fail();
    // The header ends at the first empty line. The search starts at the magic line's own line end,
    // so a header with no lines is found too.
    const qsizetype end = bytes.indexOf("\n\n", Magic.size());
    if (end < 0 || end > MaxHeader)
        return fail();
    RecoveryRecord record;
    bool haveDocument = false;
    bool haveSaved = false;
    QByteArray check;
    const QList<QByteArray> lines = bytes.mid(Magic.size() + 1, end - Magic.size() - 1).split('\n');
    for (const QByteArray &line : lines) {
        // Only the first document line counts. A saved line counts once it parses, so an
        // unparsable one lets a later one be tried. Later pid, size, time, hash and check lines
        // overwrite earlier ones.
        if (line.startsWith(DocumentKey) && !haveDocument) {
            record.documentPath = QUrl::fromPercentEncoding(line.mid(DocumentKey.size()));
            haveDocument = true;
        } else if (line.startsWith(SavedKey) && !haveSaved) {
            record.savedAt = QDateTime::fromString(QString::fromLatin1(line.mid(SavedKey.size())), Qt::ISODateWithMs);
            haveSaved = record.savedAt.isValid();
        } else if (line.startsWith(PidKey)) {
            record.pid = std::max<qint64>(0, line.mid(PidKey.size()).toLongLong());
        } else if (line.startsWith(SizeKey)) {
            bool ok = false;
            const qint64 size = line.mid(SizeKey.size()).toLongLong(&ok);
            record.basis.size = ok && size >= 0 ? size : -1;
        } else if (line.startsWith(TimeKey)) {
            record.basis.modified =
                QDateTime::fromString(QString::fromLatin1(line.mid(TimeKey.size())), Qt::ISODateWithMs).toUTC();
        } else if (line.startsWith(HashKey)) {
            record.basis.sha256 = line.mid(HashKey.size());
        } else if (line.startsWith(CheckKey)) {
            check = line.mid(CheckKey.size());
        }
        // Other lines are left for later versions.
    }
    if (!haveDocument || !haveSaved)
        return fail();
    // A stored path must be absolute; an empty one stands for a new text.
    if (!record.documentPath.isEmpty() && !QDir::isAbsolutePath(record.documentPath))
        return fail();
    record.savedAt = record.savedAt.toUTC();
    record.rtf = bytes.mid(end + 2);
    // A missing check is accepted, since copies made before the check line have none.
    if (!check.isEmpty() && QCryptographicHash::hash(record.rtf, QCryptographicHash::Sha256).toHex() != check) {
        SetError(error, _("The recovery copy is damaged: its text is not the one that was written."));
        return std::nullopt;
    }
    // A basis missing its hash or time is dropped entirely, leaving size at -1.
    if (record.basis.sha256.isEmpty() || !record.basis.modified.isValid())
        record.basis = DocumentVersion();
    if (damaged)
        *damaged = false;
    return record;
}

bool Write(const QString &fileName, const RecoveryRecord &record, QString *error)
{
    QString reason;
    // Private: the folder and the copies hold the user's unsaved text.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        SetError(error, _("Cannot make the folder of \"%1\".").arg(QDir::toNativeSeparators(fileName)));
        return false;
    }
    QFile::setPermissions(QFileInfo(fileName).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!SaveBytesAtomically(fileName, Encode(record), &reason)) {
        SetError(error, _("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason));
        return false;
    }
    return true;
}

std::optional<RecoveryRecord> Read(const QString &fileName, QString *error, bool *damaged)
{
    // Cleared first, so that a file that cannot be opened returns before Decode and is not
    // reported as damaged.
    if (damaged)
        *damaged = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, file.errorString());
        return std::nullopt;
    }
    return Decode(file.readAll(), error, damaged);
}

QString SetAside(const QString &fileName)
{
    QString target = fileName + QStringLiteral(".damaged");
    // Names are tried as .damaged, then .damaged-2, .damaged-3 and so on until one is free. The
    // symlink test catches a dangling link, which exists() reports as missing.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = fileName + QStringLiteral(".damaged-%1").arg(n);
    // An empty string tells the caller the rename failed.
    return QFile::rename(fileName, target) ? target : QString();
}

}
