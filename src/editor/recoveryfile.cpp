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
    QString name;
    if (documentPath.isEmpty()) {
        // One new text at a time per run: the process id and its start keep
        // runs apart.
        static const qint64 started = QDateTime::currentMSecsSinceEpoch();
        name = QStringLiteral("new-%1-%2").arg(::getpid()).arg(started);
    } else {
        name = QString::fromLatin1(
            QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(documentPath)), QCryptographicHash::Sha1)
                .toHex()
                .left(20));
    }
    return Folder() + QLatin1Char('/') + name + QStringLiteral(".qrec");
}

QByteArray Encode(const RecoveryRecord &record)
{
    QByteArray out = Magic + '\n';
    out += DocumentKey + QUrl::toPercentEncoding(record.documentPath, "/") + '\n';
    out += SavedKey + record.savedAt.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    out += PidKey + QByteArray::number(record.pid) + '\n';
    out += '\n';
    out += record.rtf;
    return out;
}

std::optional<RecoveryRecord> Decode(const QByteArray &bytes, QString *error)
{
    const auto fail = [error]() -> std::optional<RecoveryRecord> {
        SetError(error, _("This is not a recovery file of this program."));
        return std::nullopt;
    };
    if (!bytes.startsWith(Magic + '\n'))
        return fail();
    const qsizetype end = bytes.indexOf("\n\n", Magic.size());
    if (end < 0 || end > MaxHeader)
        return fail();
    RecoveryRecord record;
    bool haveDocument = false;
    bool haveSaved = false;
    const QList<QByteArray> lines = bytes.mid(Magic.size() + 1, end - Magic.size() - 1).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(DocumentKey) && !haveDocument) {
            record.documentPath = QUrl::fromPercentEncoding(line.mid(DocumentKey.size()));
            haveDocument = true;
        } else if (line.startsWith(SavedKey) && !haveSaved) {
            record.savedAt = QDateTime::fromString(QString::fromLatin1(line.mid(SavedKey.size())), Qt::ISODateWithMs);
            haveSaved = record.savedAt.isValid();
        } else if (line.startsWith(PidKey)) {
            record.pid = std::max<qint64>(0, line.mid(PidKey.size()).toLongLong());
        }
        // Other lines are left for later versions.
    }
    if (!haveDocument || !haveSaved)
        return fail();
    if (!record.documentPath.isEmpty() && !QDir::isAbsolutePath(record.documentPath))
        return fail();
    record.savedAt = record.savedAt.toUTC();
    record.rtf = bytes.mid(end + 2);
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

std::optional<RecoveryRecord> Read(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, file.errorString());
        return std::nullopt;
    }
    return Decode(file.readAll(), error);
}

}
