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

RecoveryRecord RecordOf(const QString &documentPath, const DocumentVersion &basis, QByteArray rtf)
{
    RecoveryRecord record;
    record.documentPath = documentPath;
    record.basis = basis;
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
    Watch();
    connect(&m_texts, &TextDocuments::CurrentFileChanged, this, &RecoveryKeeper::CurrentFileChanged);
}

void RecoveryKeeper::SetDocument(QTextDocument *document)
{
    if (m_document)
        m_document->disconnect(this);
    ForgetCurrent();
    ForgetBasis();
    m_document = document;
    Watch();
}

void RecoveryKeeper::Watch()
{
    connect(m_document, &QTextDocument::contentsChanged, this, &RecoveryKeeper::Changed);
    // Saved, or replaced by another text: the copy has done its work.
    connect(m_document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified) {
            ForgetCurrent();
            ForgetBasis();
        }
    });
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
        const RecoveryRecord record = RecordOf(documentPath, BasisFor(documentPath), rtf);
        QString error;
        const bool ok = Recovery::Write(file, record, &error);
        QMetaObject::invokeMethod(this, [this, file, ok, error] { AfterWrite(file, ok, error); },
                                  Qt::QueuedConnection);
    });
}

void RecoveryKeeper::AfterWrite(const QString &file, bool ok, const QString &error)
{
    emit Written(ok ? file : QString());
    if (ok) {
        m_failureTold = false;
        return;
    }
    if (!m_failureTold) {
        m_failureTold = true;
        emit CopyFailed(error);
    }
    // Tried again at the next pause, typed or not.
    if (!m_finished && m_document->isModified())
        m_pause.start();
}

DocumentVersion RecoveryKeeper::BasisFor(const QString &documentPath)
{
    if (!m_haveBasis || m_basisPath != documentPath) {
        m_basis = Recovery::VersionOf(documentPath);
        m_basisPath = documentPath;
        m_haveBasis = true;
    }
    return m_basis;
}

void RecoveryKeeper::ForgetBasis()
{
    // In the worker's order: a write queued before the save or load keeps the old one.
    m_worker.start([this] { m_haveBasis = false; });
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
    const bool ok =
        Recovery::Write(file, RecordOf(documentPath, BasisFor(documentPath), RtfWriter().toRtf(m_document)));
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
    ForgetBasis();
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
        QString error;
        bool damaged = false;
        const std::optional<RecoveryRecord> record = Recovery::Read(file, &error, &damaged);
        if (!record) {
            // A damaged copy is never restored (it would put a broken text under the
            // document's name); it goes aside for inspection. A file that cannot be
            // read at all is left alone: it may hold the only copy.
            if (damaged) {
                const QString aside = Recovery::SetAside(file);
                ShowMessage(_("A recovery copy is damaged and cannot be restored:\n%1\n\nIt was kept as %2 for "
                              "inspection.")
                                .arg(error, QDir::toNativeSeparators(aside.isEmpty() ? file : aside)),
                            _("Recover unsaved changes"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
            }
            continue;
        }
        if (WrittenByAnotherRunningCopy(*record))
            continue;
        const QString &documentPath = record->documentPath;
        const DocumentVersion now = Recovery::VersionOf(documentPath);
        if (now.Known() && now.size == record->rtf.size()) {
            // The document holds exactly this text (saved right after the copy): nothing to recover.
            QFile document(documentPath);
            if (document.open(QIODevice::ReadOnly) && document.readAll() == record->rtf) {
                QFile::remove(file);
                continue;
            }
        }
        const QString name = documentPath.isEmpty() ? _("a new text") : QDir::toNativeSeparators(documentPath);
        const QString time = QLocale().toString(record->savedAt.toLocalTime(), QLocale::ShortFormat);
        QString note;
        if (!documentPath.isEmpty()) {
            const QFileInfo document(documentPath);
            // Without a recorded version (older copies) only the time can tell.
            const bool changed = record->basis.Known() ? !record->basis.SameContent(now)
                                                       : document.lastModified() >= record->savedAt;
            if (!document.exists())
                note = _("The document no longer exists; Yes restores the text under its name.");
            else if (changed)
                note = _("The document was changed after the text of this copy was taken from it (last changed %1). "
                         "Yes shows the copy in its place; the document is only overwritten when you save.")
                           .arg(QLocale().toString(document.lastModified(), QLocale::ShortFormat));
        }
        QString question = _("Recover unsaved changes to %1 from %2?").arg(name, time);
        if (!note.isEmpty())
            question += QStringLiteral("\n\n") + note;
        const QMessageBox::StandardButton answer = ShowMessage(
            question + QStringLiteral("\n\n") +
                _("Yes restores the text, Discard deletes the copy, No keeps it for later."),
            _("Recover unsaved changes"), QMessageBox::Yes | QMessageBox::Discard | QMessageBox::No,
            QMessageBox::Question, m_dialogParent);
        if (answer == QMessageBox::Discard) {
            QFile::remove(file);
            continue;
        }
        if (answer != QMessageBox::Yes || !m_texts.SaveQuestion())
            continue;
        m_texts.RestoreRecoveredText(documentPath, record->rtf);
        // The restored text keeps the version it came from, so a later copy still
        // tells when the document changed since.
        WaitForWriter();
        if (record->basis.Known()) {
            m_basis = record->basis;
            m_basisPath = documentPath;
            m_haveBasis = true;
        }
        // The restored text is written at once under this run's name for it;
        // the old copy goes only once the new one is on the disk.
        if (WriteNow() && m_written != file)
            QFile::remove(file);
        // One text at a time: the others are offered at the next start.
        return true;
    }
    return false;
}
