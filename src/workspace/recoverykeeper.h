#pragma once
// RecoveryKeeper: keeps a recovery copy of the text while it is modified, so
// that a crash, a power cut or a killed session loses at most a few seconds of
// typing. The copy is written a few seconds after typing pauses, and at least
// every half minute while typing goes on, on a worker thread (the text is
// copied on this thread, encoded and written on the worker). It goes when the
// text is saved or deliberately discarded. At start the window asks it to offer
// the copies left by an earlier run; none is ever deleted without asking, unless
// its document holds exactly its text. Each copy records the version of the
// document the text came from, so the question can say when the document changed
// since. A copy that cannot be written is told once and tried again at the next
// pause; a damaged one is kept aside, never restored.
#include "editor/recoveryfile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

class QTextDocument;
class QWidget;
class TextDocuments;

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Typing pauses this long before the copy is written...
    static constexpr int PauseMs = 3000;
    // ...and while it goes on, a copy is at most this old.
    static constexpr int DeadlineMs = 30000;

    RecoveryKeeper(QTextDocument *document, TextDocuments &texts, QWidget *dialogParent, QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    // Another text took the document's place (a text was opened): the copies follow
    // that one, and the copy of the one before has done its work.
    void SetDocument(QTextDocument *document);

    // The recovery file of the text now in the editor.
    QString CurrentFile() const;
    // Writes the copy now, on this thread, when the text is modified (before the
    // program ends on a termination signal). False when it could not be written.
    bool WriteNow();
    // At the end of the program: a copy still there belongs to a text the user
    // chose not to save, and goes, unless the program ends on a signal
    // (keep = true), when it is what the next start offers.
    void Finish(bool keep);
    // Offers each recovery copy left by another run that is newer than its
    // document: restore, discard, or keep it for later. True when a text was restored.
    bool OfferRecovery();
    // Waits until the writes handed to the worker are done (tests, the end).
    void WaitForWriter();

signals:
    // After a copy reached the disk (file) or failed (file empty).
    void Written(const QString &file);
    // The first copy that could not be written after one that could (or since the
    // start): the typing is not protected until a later one is written.
    void CopyFailed(const QString &reason);

private:
    void Watch();
    void Changed();
    void WriteInBackground();
    void Remove(const QString &file);
    void ForgetCurrent();
    void CurrentFileChanged();
    void AfterWrite(const QString &file, bool ok, const QString &error);
    // The document's version the text came from (worker thread, or this one when
    // the worker is idle): taken from the disk at the first copy after a load or save.
    DocumentVersion BasisFor(const QString &documentPath);
    void ForgetBasis();

    QPointer<QTextDocument> m_document;
    TextDocuments &m_texts;
    QWidget *m_dialogParent;
    QTimer m_pause;
    QTimer m_deadline;
    // Writes and removals run on one worker thread, one after the other, so a
    // removal after a save can never be overtaken by an older write.
    QThreadPool m_worker;
    // The file the last copy went to (or is going to); empty when there is none.
    QString m_written;
    bool m_finished = false;
    bool m_failureTold = false;
    bool m_haveBasis = false;
    QString m_basisPath;
    DocumentVersion m_basis;
};
