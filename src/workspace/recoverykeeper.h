#pragma once
// RecoveryKeeper: keeps a recovery copy of the text while it is modified, so
// that a crash, a power cut or a killed session loses at most a few seconds of
// typing. The copy is written a few seconds after typing pauses, and at least
// every half minute while typing goes on, on a worker thread (the text is
// copied on this thread, encoded and written on the worker). It goes when the
// text is saved or deliberately discarded. At start the window asks it to offer
// the copies left by an earlier run that are newer than their documents.
#include <QObject>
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

private:
    void Changed();
    void WriteInBackground();
    void Remove(const QString &file);
    void ForgetCurrent();
    void CurrentFileChanged();

    QTextDocument *m_document;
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
};
