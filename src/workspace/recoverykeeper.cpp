#include "workspace/recoverykeeper.h"

#include "common/messagebox.h"
#include "editor/recoveryfile.h"
#include "editor/rtfwriter.h"
#include "common/translator.h"
#include "workspace/textdocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextDocument>

#include <unistd.h>

namespace {

RecoveryRecord RecordOf(const QString &documentPath, QByteArray rtf)
{
    RecoveryRecord record;
    record.documentPath = documentPath;
    record.savedAt = QDateTime::currentDateTimeUtc();
    record.pid = ::getpid();
    record.rtf = std::move(rtf);
    return record;
}

// Another running copy of this program wrote the file and may still be writing it.
bool WrittenByAnotherRunningCopy(const RecoveryRecord &record)
{
    if (record.pid <= 0 || record.pid == ::getpid())
        return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(record.pid)).symLinkTarget();
    return !exe.isEmpty() && exe == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

}

RecoveryKeeper::RecoveryKeeper(QTextDocument *document, TextDocuments &texts, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_document(document), m_texts(texts), m_dialogParent(dialogParent)
{
    m_worker.setMaxThreadCount(1);
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(DeadlineMs);
    connect(&m_pause, &QTimer::timeout, this, &RecoveryKeeper::WriteInBackground);
    connect(&m_deadline, &QTimer::timeout, this, &RecoveryKeeper::WriteInBackground);
    connect(m_document, &QTextDocument::contentsChanged, this, &RecoveryKeeper::Changed);
    // Saved, or replaced by another text: the copy has done its work.
    connect(m_document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified)
            ForgetCurrent();
    });
    connect(&m_texts, &TextDocuments::CurrentFileChanged, this, &RecoveryKeeper::CurrentFileChanged);
}

RecoveryKeeper::~RecoveryKeeper()
{
    m_worker.waitForDone();
}

QString RecoveryKeeper::CurrentFile() const
{
    return Recovery::FileFor(m_texts.IsNew() ? QString() : m_texts.FileName());
}

void RecoveryKeeper::Changed()
{
    if (m_finished)
        return;
    m_pause.start();
    if (!m_deadline.isActive())
        m_deadline.start();
}

void RecoveryKeeper::WriteInBackground()
{
    m_pause.stop();
    m_deadline.stop();
    if (m_finished || !m_document->isModified())
        return;
    const QString file = CurrentFile();
    if (!m_written.isEmpty() && m_written != file)
        Remove(m_written);
    m_written = file;
    // Encoding the text is the only work done here: it takes less than half the time
    // of a copy of the document (a QTextDocument belongs to this thread and cannot be
    // read by the worker). The worker builds the record and writes it.
    QByteArray rtf = RtfWriter().toRtf(m_document);
    const QString documentPath = m_texts.IsNew() ? QString() : m_texts.FileName();
    m_worker.start([this, rtf = std::move(rtf), file, documentPath] {
        const RecoveryRecord record = RecordOf(documentPath, rtf);
        const bool ok = Recovery::Write(file, record);
        QMetaObject::invokeMethod(this, [this, file, ok] { emit Written(ok ? file : QString()); },
                                  Qt::QueuedConnection);
    });
}

bool RecoveryKeeper::WriteNow()
{
    m_pause.stop();
    m_deadline.stop();
    WaitForWriter();
    if (!m_document->isModified())
        return true;
    const QString file = CurrentFile();
    if (!m_written.isEmpty() && m_written != file)
        QFile::remove(m_written);
    m_written = file;
    const QString documentPath = m_texts.IsNew() ? QString() : m_texts.FileName();
    const bool ok = Recovery::Write(file, RecordOf(documentPath, RtfWriter().toRtf(m_document)));
    emit Written(ok ? file : QString());
    return ok;
}

void RecoveryKeeper::Remove(const QString &file)
{
    if (!file.isEmpty())
        m_worker.start([file] { QFile::remove(file); });
}

void RecoveryKeeper::ForgetCurrent()
{
    m_pause.stop();
    m_deadline.stop();
    Remove(m_written);
    m_written.clear();
}

void RecoveryKeeper::CurrentFileChanged()
{
    // A text under a new name (save as) keeps its copy under the new name.
    if (m_written.isEmpty() || m_written == CurrentFile())
        return;
    Remove(m_written);
    m_written.clear();
    if (m_document->isModified())
        Changed();
}

void RecoveryKeeper::Finish(bool keep)
{
    m_pause.stop();
    m_deadline.stop();
    if (!keep)
        ForgetCurrent();
    m_finished = true;
    WaitForWriter();
}

void RecoveryKeeper::WaitForWriter()
{
    m_worker.waitForDone();
}

bool RecoveryKeeper::OfferRecovery()
{
    const QDir folder(Recovery::Folder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.qrec")}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        const QString file = info.absoluteFilePath();
        if (file == m_written)
            continue;
        const std::optional<RecoveryRecord> record = Recovery::Read(file);
        // A file that cannot be read is left alone: it may hold the only copy.
        if (!record || WrittenByAnotherRunningCopy(*record))
            continue;
        const QFileInfo document(record->documentPath);
        if (!record->documentPath.isEmpty() && document.exists() && document.lastModified() >= record->savedAt) {
            // Saved after the copy was made: nothing to recover.
            QFile::remove(file);
            continue;
        }
        const QString name = record->documentPath.isEmpty() ? _("a new text")
                                                             : QDir::toNativeSeparators(record->documentPath);
        const QString time = QLocale().toString(record->savedAt.toLocalTime(), QLocale::ShortFormat);
        const QMessageBox::StandardButton answer = ShowMessage(
            _("Recover unsaved changes to %1 from %2?").arg(name, time) + QStringLiteral("\n\n") +
                _("Yes restores the text, Discard deletes the copy, No keeps it for later."),
            _("Recover unsaved changes"), QMessageBox::Yes | QMessageBox::Discard | QMessageBox::No,
            QMessageBox::Question, m_dialogParent);
        if (answer == QMessageBox::Discard) {
            QFile::remove(file);
            continue;
        }
        if (answer != QMessageBox::Yes || !m_texts.SaveQuestion())
            continue;
        m_texts.RestoreRecoveredText(record->documentPath, record->rtf);
        // The restored text is written at once under this run's name for it;
        // the old copy goes only once the new one is on the disk.
        if (WriteNow() && m_written != file)
            QFile::remove(file);
        // One text at a time: the others are offered at the next start.
        return true;
    }
    return false;
}
