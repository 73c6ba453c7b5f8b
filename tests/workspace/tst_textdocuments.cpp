// The text documents controller driven with a real editor, real files and the
// settings store; message boxes and file dialogs are answered by the test.
#include "editor/documentio.h"
#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "common/translator.h"
#include "settings/inistorage.h"
#include "settings/recentfiles.h"
#include "settings/settingsmanager.h"
#include "common/messagebox.h"
#include "testenv.h"
#include "common/filedialogs.h"
#include "workspace/textconverters.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <memory>

namespace {

// Stands in for the main window: each callback only counts its calls or records its argument, so a
// test can check that the controller reached the host without any real window behind it.
class FakeHost : public TextDocumentsHost {
public:
    void UpdateTitle() override { ++titleUpdates; }
    bool IsStarting() const override { return starting; }
    void UpdateFormattingControls() override { ++formattingUpdates; }
    void UpdateEditorZoomCombo() override { ++zoomComboUpdates; }
    // missingFileGivesErrorAndNewText compares the editor's default font family with this value
    // after a new text is made, so the family here is exactly what that check expects.
    QFont DefaultTextFont() const override { return QFont(QStringLiteral("DejaVu Serif"), 14); }
    // Records every image path handed over, in order, and always reports success, so
    // openDialogHandsImagesToTheImageSide can count the hand-overs.
    bool OpenImageFile(const QString &path) override
    {
        openedImages << path;
        return true;
    }

    // The counters only grow; tests read a count before a call and compare after it rather than
    // relying on absolute values.
    int titleUpdates = 0;
    int formattingUpdates = 0;
    int zoomComboUpdates = 0;
    // Read through IsStarting; pairedTextFollowsTheImage sets it to true to act as a window that
    // is still starting, then sets it back.
    bool starting = false;
    QStringList openedImages;
};

// Writes a single run of text, optionally bold, through the program's own RTF writer, so the files
// the controller opens are ones it can read. A failing QVERIFY here returns only from this helper;
// the calling test records the failure but goes on.
void WriteRtf(const QString &path, const QString &text, bool bold = false)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    if (bold)
        format.setFontWeight(QFont::Bold);
    cursor.insertText(text, format);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(RtfWriter().write(&file, &document));
}

// Writes the bytes as they are, with no encoding, truncating any existing file; used for lock
// files, plain text and binary content.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file
// compare the same.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a file as this program reads it back.
QString TextOf(const QString &path)
{
    // Goes through the same loader the controller uses, so a check sees what the program itself
    // would read back from the file.
    QTextDocument document;
    QString error;
    if (!DocumentIO::load(path, &document, &error))
        return QStringLiteral("<unreadable: %1>").arg(error);
    return document.toPlainText();
}

// A child process that holds an fcntl write lock on the file until released.
class LockHolder {
public:
    // Two pipes: ready carries the child's one-byte report back to the parent, m_release carries
    // the parent's signal to let go. The parent blocks until the report arrives, so the lock is in
    // place before the constructor returns. The lock must sit in another process because POSIX
    // record locks belong to a process and never conflict with that process's own locks.
    explicit LockHolder(const QString &path)
    {
        int ready[2];
        // If a pipe cannot be made, no child is forked, m_child stays -1 and Locked() reports
        // false, which the test then checks.
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        m_child = ::fork();
        // Child side: open, lock, report, then wait until the parent writes the release byte.
        if (m_child == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            // Zero-initialised, so l_start and l_len are 0, which locks the whole file however
            // long it grows.
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // F_SETLK does not wait: a lock that cannot be taken at once is reported as '0'
            // instead of hanging the test.
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        // Starts at '0' so a child that dies before writing counts as not locked.
        char c = '0';
        (void)!::read(ready[0], &c, 1);
        m_locked = c == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Writes the release byte only when a child exists, then waits for it, so the lock is gone and
    // the child reaped before the next check runs.
    ~LockHolder()
    {
        if (m_child > 0) {
            (void)!::write(m_release[1], "x", 1);
            ::waitpid(m_child, nullptr, 0);
        }
        ::close(m_release[0]);
        ::close(m_release[1]);
    }
    bool Locked() const { return m_locked; }

private:
    // -1 means no child; a failed fork also returns -1, so the destructor then skips the release.
    pid_t m_child = -1;
    // Both ends start at -1; closing -1 only returns an error, which the destructor ignores.
    int m_release[2] = {-1, -1};
    bool m_locked = false;
};

// Permission bits do not stop root: while this lives, a root test process
// works with the effective ids of "nobody", so a read-only folder is one.
class AsUnprivilegedUser {
public:
    // The group id is changed first because once the effective user id is no longer 0 the process
    // may not change its group id. For a process that is not root nothing changes and Ok() is
    // true.
    AsUnprivilegedUser()
    {
        m_root = ::geteuid() == 0;
        m_ok = !m_root || (::setegid(65534) == 0 && ::seteuid(65534) == 0);
    }
    ~AsUnprivilegedUser()
    {
        // Undone in reverse order: the user id goes back to 0 first, since only then may the group
        // id be set back. This works because the real and saved user ids stay root.
        if (m_root) {
            (void)!::seteuid(0);
            (void)!::setegid(0);
        }
    }
    bool Ok() const { return m_ok; }

private:
    bool m_root = false;
    bool m_ok = false;
};

// LibreOffice processes started with this program's private profile.
int SofficeProcessesOfThisRun()
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("quillora-soffice-"))
            ++count;
    }
    return count;
}

// A folder every user can reach (the test home is private to root).
QString SharedFolder(QTemporaryDir &dir)
{
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup | QFile::WriteGroup |
                                          QFile::ExeGroup);
    return dir.path();
}

// Search and read for all, write for none: once the process has left root, no entry may be
// created, renamed or removed in such a folder.
const QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::ExeOther;
// Read and write for all, put on a file, so the unprivileged ids may rewrite the file itself while
// its folder refuses new entries.
const QFile::Permissions kWritableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                          QFile::ReadOther | QFile::WriteOther;

} // namespace

// Target for QDesktopServices::setUrlHandler, which calls the handler's slot by its name, so the
// slot must be called open and take a const QUrl reference.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Each test builds its own Fixture; init sends every message box and file dialog to queues this
// class fills in advance, and cleanup unhooks them again.
class TestTextDocuments : public QObject {
    Q_OBJECT

private:
    // One controller with its own configuration file in a fresh folder.
    struct Fixture {
        QString folder;
        IniStorage storage;
        std::unique_ptr<TVylRichEdit> editor;
        std::unique_ptr<TSettingsManager> settings;
        std::unique_ptr<RecentFilesList> recent;
        FakeHost host;
        std::unique_ptr<TextDocuments> docs;

        // Ends by opening an empty name the way start-up does, so each test starts from an empty,
        // unmodified new text.
        explicit Fixture(const QString &name)
            : folder(TestEnv::FreshFolder(name))
            , storage(folder + QStringLiteral("/Quillora.ini"))
        {
            editor = std::make_unique<TVylRichEdit>();
            editor->resize(500, 300);
            settings = std::make_unique<TSettingsManager>(storage, nullptr, editor.get());
            recent = std::make_unique<RecentFilesList>(storage);
            docs = std::make_unique<TextDocuments>(editor.get(), *settings, *recent, host, nullptr);
            docs->OpenText(QString(), true, false, false);
        }
        // Joins with '/', so a name may hold a sub-path such as "plain/t.rtf".
        QString File(const QString &name) const { return folder + QLatin1Char('/') + name; }
        // Inserts at the caret, which stays at the start after a load: typing "typed " into a
        // loaded "current" gives "typed current".
        void Type(const QString &text) { editor->insertPlainText(text); }
        QString Text() const { return editor->toPlainText(); }
        bool Modified() const { return editor->document()->isModified(); }
    };

    // Message boxes: recorded, answered from a queue (OK when it is empty).
    QList<ShownMessage> m_messages;
    // Answers are taken from the front, so Answer calls must come in the order the questions will
    // be asked.
    std::deque<QMessageBox::StandardButton> m_answers;
    // File dialogs: recorded, answered from a queue (cancelled when it is empty).
    QList<FileDialogOptions> m_dialogs;
    // An empty default FileDialogResult stands for a cancelled dialog, which the answerer returns
    // once the queue is empty.
    std::deque<FileDialogResult> m_dialogAnswers;

    void Answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    // filterIndex counts from 1, which is why tests add 1 to a QStringList::indexOf result;
    // readOnly stands for the dialog's read-only box.
    void Choose(const QString &fileName, int filterIndex = 1, bool readOnly = false)
    {
        FileDialogResult r;
        r.accepted = true;
        r.fileName = fileName;
        r.filterIndex = filterIndex;
        r.readOnly = readOnly;
        m_dialogAnswers.push_back(r);
    }
    // Captions in the order they were shown; comparing the whole list checks both which messages
    // appeared and how many.
    QStringList Captions() const
    {
        QStringList captions;
        for (const ShownMessage &m : m_messages)
            captions << m.caption;
        return captions;
    }

private slots:
    // Runs before every test function and every data row, so answers left over from an earlier
    // test cannot answer a later one.
    void init()
    {
        m_messages.clear();
        m_answers.clear();
        m_dialogs.clear();
        m_dialogAnswers.clear();
        // Every message is recorded before it is answered; with no answer queued, OK is returned.
        SetMessageAnswerer([this](const ShownMessage &m) {
            m_messages << m;
            if (m_answers.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton b = m_answers.front();
            m_answers.pop_front();
            return b;
        });
        SetFileDialogAnswerer([this](const FileDialogOptions &o) {
            m_dialogs << o;
            if (m_dialogAnswers.empty())
                return FileDialogResult();
            const FileDialogResult r = m_dialogAnswers.front();
            m_dialogAnswers.pop_front();
            return r;
        });
    }
    // Empty answerers are installed so nothing later calls the lambdas that hold this object.
    void cleanup()
    {
        SetMessageAnswerer({});
        SetFileDialogAnswerer({});
    }

    void actionsHaveTheirNamesCaptionsAndShortcuts()
    {
        Fixture f(QStringLiteral("actions"));
        const TextDocuments &d = *f.docs;
        QCOMPARE(d.FileNewActn()->objectName(), QStringLiteral("FileNewActn"));
        QCOMPARE(d.FileNewActn()->text(), QStringLiteral("&New rtf textfile"));
        QCOMPARE(d.FileNewActn()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // Closing the text has the desktop's Ctrl+W; Ctrl+N stays the new text's alone.
        QCOMPARE(d.FileCloseTextFileActn()->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QCOMPARE(d.FileOpenActn()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(d.FileSaveActn()->statusTip(), QStringLiteral("Save a textfile in rich text format"));
        // The shortcuts are compared as a list, so their order matters as well as their number.
        QCOMPARE(d.FileSaveAsActn()->shortcuts(),
                 QList<QKeySequence>({QKeySequence(QStringLiteral("F2")), QKeySequence(QStringLiteral("Ctrl+Shift+S"))}));
        QCOMPARE(d.ImportFileActn()->objectName(), QStringLiteral("ImportFileActn"));
        QCOMPARE(d.ExportFileActn()->text(), QStringLiteral("Export textfile..."));
        QCOMPARE(d.actToggleReadOnly()->text(), QStringLiteral("Read Only"));
        QVERIFY(d.actToggleReadOnly()->isCheckable());
        QCOMPARE(d.ReopenMenu()->title(), QStringLiteral("&Reopen"));
        // The fixture's configuration file is new, so the recent-files list is empty and the menu
        // starts disabled.
        QVERIFY(!d.ReopenMenu()->isEnabled());
    }

    // Start-up with a remembered file that is gone.
    void missingFileGivesErrorAndNewText()
    {
        // Passing true as the second argument is how the tests act out a start-up open.
        Fixture f(QStringLiteral("missing"));
        f.Type(QStringLiteral("old text"));
        const QString gone = f.File(QStringLiteral("gone.rtf"));
        QVERIFY(f.docs->OpenText(gone, true, false, false));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QStringLiteral("Error loading textfile"));
        QCOMPARE(m_messages[0].text, QStringLiteral("Cannot load textfile %1.\nIt doesn't exist or the filename "
                                                    "contains multibyte unicode characters!")
                                         .arg(gone));
        QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
        QVERIFY(f.docs->IsNew());
        QCOMPARE(f.settings->LastEditFile(), QStringLiteral("(new)"));
        // Were the key absent, the default "x" would come back; getting an empty string shows an
        // empty value was written to the storage while the settings object reports "(new)".
        QCOMPARE(f.storage.readString(QStringLiteral("LastEditFile"), QStringLiteral("x")), QString());
        QCOMPARE(f.Text(), QString());
        QVERIFY(!f.Modified());
        QCOMPARE(f.editor->document()->defaultFont().family(), QStringLiteral("DejaVu Serif"));

        // Quietly: no message, an empty text already carrying the name, modified.
        m_messages.clear();
        // Third argument true: the same missing file now gives no message, only an empty text
        // already named after the file and marked modified, so a later save creates it.
        QVERIFY(f.docs->OpenText(gone, false, true, false));
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!f.docs->IsNew());
        QCOMPARE(f.settings->LastEditFile(), gone);
        QVERIFY(f.Modified());
    }

    void openRestoresCaretAndFillsReopenMenu()
    {
        Fixture f(QStringLiteral("open"));
        // The '&' and "%s" in the name check that the menu entry escapes the ampersand and leaves
        // the rest as it is.
        const QString path = f.File(QStringLiteral("a & b %s.rtf"));
        WriteRtf(path, QStringLiteral("Hello world"), true);
        // Position 6 of "Hello world" is just before "world"; the open must place the caret there.
        f.settings->SetLastEditPos(6);
        const int titles = f.host.titleUpdates;
        QVERIFY(f.docs->OpenText(path, true, false, false));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(f.Text(), QStringLiteral("Hello world"));
        QCOMPARE(f.editor->SelStart(), 6);
        QVERIFY(!f.docs->IsNew());
        QVERIFY(!f.Modified());
        QCOMPARE(f.settings->LastEditFile(), path);
        QVERIFY(f.host.titleUpdates > titles);
        // At least Bold, so heavier weights count too; checks that the first fragment kept the RTF
        // formatting.
        QVERIFY(f.editor->document()->firstBlock().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
        // Loading is not an editing step.
        QVERIFY(!f.editor->document()->isUndoAvailable());

        QVERIFY(f.docs->ReopenMenu()->isEnabled());
        const QList<QAction *> entries = f.docs->ReopenMenu()->actions();
        QCOMPARE(entries.size(), 1);
        // The menu prefix "&1 " gives the entry its accelerator, and each '&' in the path is
        // doubled to show as itself: "a & b %s.rtf" appears as "a && b %s.rtf".
        QCOMPARE(entries[0]->text(), QStringLiteral("&1 ") + QString(path).replace(QStringLiteral("&"), QStringLiteral("&&")));

        // Reopening from the menu: the new text first, then the entry.
        f.docs->OpenText(QString(), false, false, false);
        QCOMPARE(f.Text(), QString());
        // Reopening the same path leaves exactly one entry in the list, not two.
        f.docs->ReopenMenu()->actions()[0]->trigger();
        QCOMPARE(f.Text(), QStringLiteral("Hello world"));
        QCOMPARE(f.recent->Items(), QStringList{path});
    }

    void fileInUseKeepsTheOldText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("fcntl lock held by another process") << QStringLiteral("fcntl");
        QTest::newRow("LibreOffice lock file") << QStringLiteral("office");
    }
    // Two ways another program holds a file: a real fcntl lock from a child process, or the lock
    // file LibreOffice puts next to it.
    void fileInUseKeepsTheOldText()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("inuse"));
        const QString current = f.File(QStringLiteral("current.rtf"));
        WriteRtf(current, QStringLiteral("current"));
        QVERIFY(f.docs->OpenText(current, false, false, false));
        f.Type(QStringLiteral("typed "));

        const QString locked = f.File(QStringLiteral("locked.rtf"));
        WriteRtf(locked, QStringLiteral("other"));
        std::unique_ptr<LockHolder> holder;
        if (how == QLatin1String("fcntl")) {
            holder = std::make_unique<LockHolder>(locked);
            QVERIFY(holder->Locked());
        } else {
            // Only the presence of the lock file matters here; its content is arbitrary.
            WriteBytes(f.File(QStringLiteral(".~lock.locked.rtf#")), "user,host,path,date;");
        }
        // The refused open returns false and leaves the typed text, its name and its modified
        // state in the editor.
        QVERIFY(!f.docs->OpenText(locked, false, false, false));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QStringLiteral("Error loading textfile"));
        QCOMPARE(m_messages[0].text,
                 QStringLiteral("Cannot load textfile %1.\nIt is in use by another program!").arg(locked));
        QCOMPARE(f.Text(), QStringLiteral("typed current"));
        QCOMPARE(f.settings->LastEditFile(), current);
        QVERIFY(f.Modified());

        // The pairing reports the failure, so the image is not changed.
        holder.reset();
        // Pairing on and saving without asking: the modified current text is saved silently, so
        // the load error is the only message.
        f.settings->SetEachPhotoApart(true);
        f.settings->SetSaveDontAsk(true);
        WriteRtf(f.File(QStringLiteral("img.rtf")), QStringLiteral("image text"));
        WriteBytes(f.File(QStringLiteral(".~lock.img.rtf#")), "x");
        m_messages.clear();
        // img.jpg pairs with img.rtf beside it, the file that carries a lock file.
        QVERIFY(!f.docs->PrepareTextForImage(f.File(QStringLiteral("img.jpg"))));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error loading textfile")});
        QCOMPARE(f.settings->LastEditFile(), current);
        // The current text was written before the paired text failed to load, and the name did not
        // move.
        QCOMPARE(TextOf(current), QStringLiteral("typed current")); // saved without asking first
    }

    void unreadableFileKeepsTheOldText()
    {
        Fixture f(QStringLiteral("unreadable"));
        f.Type(QStringLiteral("keep me"));
        const QString junk = f.File(QStringLiteral("junk.docx"));
        // The length is given because the literal holds NUL bytes, at which the const char pointer
        // constructor would stop.
        WriteBytes(junk, QByteArray("PK\x03\x04\0\0binary", 12));
        // The open fails and the earlier text stays new, since the fixture started with a new
        // text.
        QVERIFY(!f.docs->OpenText(junk, false, false, true));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error loading textfile")});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("Cannot load textfile %1.\n").arg(junk)));
        QCOMPARE(f.Text(), QStringLiteral("keep me"));
        QVERIFY(f.docs->IsNew());

        // A damaged RTF file: what could be read is shown as a new text, so a
        // save cannot overwrite the file with the part that was read.
        m_messages.clear();
        const QString cut = f.File(QStringLiteral("cut.rtf"));
        // The outer group is never closed; the second paragraph is cut off before the end of the
        // file.
        WriteBytes(cut, "{\\rtf1\\ansi {\\b Part one}\\par Part two");
        QVERIFY(f.docs->OpenText(cut, false, false, false));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error loading textfile")});
        QVERIFY(f.Text().startsWith(QStringLiteral("Part one")));
        QVERIFY(f.docs->IsNew());
        // A damaged file read in part gives an unmodified new text, so a later save asks for a
        // name.
        QVERIFY(!f.Modified());
    }

    // A plain-text name holding RTF (a text saved as rich text under a .txt name) reads as RTF.
    void rtfContentIsReadAsRtfWhateverTheName()
    {
        Fixture f(QStringLiteral("sniff"));
        const QString path = f.File(QStringLiteral("notes.txt"));
        WriteRtf(path, QStringLiteral("Formatted"), true);
        QVERIFY(f.docs->OpenText(path, false, false, false));
        QCOMPARE(f.Text(), QStringLiteral("Formatted"));
    }

    void saveQuestionAnswers()
    {
        Fixture f(QStringLiteral("question"));
        const QString path = f.File(QStringLiteral("q.rtf"));
        WriteRtf(path, QStringLiteral("saved"));
        QVERIFY(f.docs->OpenText(path, false, false, false));
        // An unmodified text needs no question and lets the caller go on.
        QVERIFY(f.docs->SaveQuestion()); // not modified: no question
        QVERIFY(m_messages.isEmpty());

        f.Type(QStringLiteral("more "));
        // Cancel makes SaveQuestion return false and writes nothing.
        Answer(QMessageBox::Cancel);
        QVERIFY(!f.docs->SaveQuestion());
        QCOMPARE(m_messages.last().caption, QStringLiteral("Save file?"));
        QCOMPARE(m_messages.last().text, QStringLiteral("The text in the current file has changed.\nSave this file?"));
        QCOMPARE(m_messages.last().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(TextOf(path), QStringLiteral("saved"));

        // No lets the caller go on (true) but leaves the file as it was.
        Answer(QMessageBox::No);
        QVERIFY(f.docs->SaveQuestion());
        QCOMPARE(TextOf(path), QStringLiteral("saved"));

        // Yes saves; the file becomes "more saved" because the caret was at the start of the
        // loaded text.
        Answer(QMessageBox::Yes);
        QVERIFY(f.docs->SaveQuestion());
        QCOMPARE(TextOf(path), QStringLiteral("more saved"));
        QVERIFY(!f.Modified());

        // Yes on a new text asks for a name; cancelling it stops the caller.
        f.docs->OpenText(QString(), false, false, false);
        f.Type(QStringLiteral("new"));
        // Yes on a new text opens the Save dialog; no dialog answer is queued, so it is cancelled
        // and SaveQuestion returns false.
        Answer(QMessageBox::Yes);
        QVERIFY(!f.docs->SaveQuestion());
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].mode, FileDialogOptions::Save);
    }

    // The backup name replaces only the last extension: "book.chapter.rtf" backs up to
    // "book.chapter.~rtf". Traced: save one writes "first" with no earlier file, so no backup;
    // save two backs up "first" and writes "second"; save three backs up "second" and writes
    // "third".
    void secondSaveKeepsFirstTextInBackup()
    {
        Fixture f(QStringLiteral("backup"));
        f.settings->SetMakeBackup(true);
        const QString path = f.File(QStringLiteral("book.chapter.rtf"));
        const QString backup = f.File(QStringLiteral("book.chapter.~rtf"));
        f.Type(QStringLiteral("first"));
        // The text is new, so the first SaveText asks for a name and takes this one.
        Choose(path);
        QVERIFY(f.docs->SaveText());
        QVERIFY(!QFile::exists(backup));
        QCOMPARE(TextOf(path), QStringLiteral("first"));

        f.editor->selectAll();
        f.Type(QStringLiteral("second"));
        QVERIFY(f.docs->SaveText());
        f.editor->selectAll();
        f.Type(QStringLiteral("third"));
        QVERIFY(f.docs->SaveText());
        QCOMPARE(TextOf(path), QStringLiteral("third"));
        QCOMPARE(QFileInfo(backup).size() > 0, true);
        QTextDocument b;
        // The backup's bytes are read with the RTF reader directly.
        QVERIFY(RtfReader().read(ReadBytes(backup), &b));
        QCOMPARE(b.toPlainText(), QStringLiteral("second"));
        QVERIFY(m_messages.isEmpty());
        // No temporary files are left behind.
        QCOMPARE(QDir(f.folder).entryList({QStringLiteral("book*")}, QDir::Files | QDir::Hidden).size(), 2);
    }

    void backupThatCannotBeReplacedRefusesTheSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only backup") << QStringLiteral("readonly");
        QTest::newRow("backup name taken by a folder") << QStringLiteral("folder");
        QTest::newRow("read-only folder") << QStringLiteral("readonlyfolder");
    }
    // Each row makes the old backup impossible to replace in a different way; the save must then
    // be refused with the file left untouched.
    void backupThatCannotBeReplacedRefusesTheSave()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("badbackup"));
        f.settings->SetMakeBackup(true);
        // The fixture's folder lies in the private test home, so the row that switches to the
        // unprivileged user uses this shared folder instead.
        QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/quillora-backup-XXXXXX"));
        const QString folder = how == QLatin1String("readonlyfolder") ? SharedFolder(shared) : f.folder;
        const QString path = folder + QStringLiteral("/text.rtf");
        const QString backup = folder + QStringLiteral("/text.~rtf");
        WriteRtf(path, QStringLiteral("on disk"));
        QVERIFY(f.docs->OpenText(path, false, false, false));
        std::unique_ptr<AsUnprivilegedUser> user;
        if (how == QLatin1String("readonly")) {
            WriteBytes(backup, "old backup");
            QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (how == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(backup));
        } else {
            QVERIFY(QFile::setPermissions(path, kWritableByAll));
            QVERIFY(QFile::setPermissions(folder, kReadOnlyFolder));
            // The ids change after the open and before the save, so only the save runs as the
            // unprivileged user.
            user = std::make_unique<AsUnprivilegedUser>();
            if (!user->Ok())
                QSKIP("cannot take the ids of the user nobody, so a read-only folder does not stop this root process");
        }
        const QByteArray before = ReadBytes(path);
        f.Type(QStringLiteral("changed "));
        const bool saved = f.docs->SaveText();
        // Root ids come back right after the save, before the checks and before the folders are
        // cleaned up.
        user.reset();
        // Owner write is given back in every row so the folders can be removed afterwards.
        QFile::setPermissions(folder, kReadOnlyFolder | QFile::WriteOwner);
        QVERIFY(!saved);
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error making backup")});
        QCOMPARE(m_messages[0].text, QStringLiteral("Couldn't make a backup. Your file was not saved! Possibly the old "
                                                    "backup is in use by another program. Close it there and then try "
                                                    "to save again."));
        QCOMPARE(ReadBytes(path), before);
        QVERIFY(f.Modified());
        if (how == QLatin1String("readonly"))
            QCOMPARE(ReadBytes(backup), QByteArray("old backup"));
        // No temporary file is left: only the text (and the read-only backup).
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), how == QLatin1String("readonly") ? 2 : 1);
    }

    void saveThatCannotBeWrittenKeepsTheText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder vanished") << QStringLiteral("vanished");
        QTest::newRow("parent is a file") << QStringLiteral("parentfile");
        QTest::newRow("read-only file") << QStringLiteral("readonly");
        QTest::newRow("read-only folder, no backup") << QStringLiteral("readonlyfolder");
    }
    // Each row makes the file itself impossible to write; the text must stay in the editor,
    // modified and still carrying its name.
    void saveThatCannotBeWrittenKeepsTheText()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("cannotwrite"));
        QString path;
        QByteArray before;
        QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/quillora-save-XXXXXX"));
        std::unique_ptr<AsUnprivilegedUser> user;
        if (how == QLatin1String("vanished")) {
            const QString sub = f.File(QStringLiteral("sub"));
            QVERIFY(QDir().mkdir(sub));
            path = sub + QStringLiteral("/t.rtf");
            WriteRtf(path, QStringLiteral("x"));
            QVERIFY(f.docs->OpenText(path, false, false, false));
            // The folder is removed after the open, so the save's target folder no longer exists.
            QVERIFY(QDir(sub).removeRecursively());
        } else if (how == QLatin1String("parentfile")) {
            WriteBytes(f.File(QStringLiteral("plain")), "a file");
            // A quiet open names the text "plain/t.rtf" while "plain" is a regular file; the
            // resulting name is read back from the settings.
            f.docs->OpenText(f.File(QStringLiteral("plain/t.rtf")), false, true, false);
            path = f.settings->LastEditFile();
        } else if (how == QLatin1String("readonlyfolder")) {
            path = SharedFolder(shared) + QStringLiteral("/t.rtf");
            WriteRtf(path, QStringLiteral("x"));
            QVERIFY(f.docs->OpenText(path, false, false, false));
            QVERIFY(QFile::setPermissions(path, kWritableByAll));
            QVERIFY(QFile::setPermissions(shared.path(), kReadOnlyFolder));
            before = ReadBytes(path);
            user = std::make_unique<AsUnprivilegedUser>();
            if (!user->Ok())
                QSKIP("cannot take the ids of the user nobody, so a read-only folder does not stop this root process");
        } else {
            path = f.File(QStringLiteral("ro.rtf"));
            WriteRtf(path, QStringLiteral("x"));
            QVERIFY(f.docs->OpenText(path, false, false, false));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            before = ReadBytes(path);
        }
        // Backups stay off in the read-only folder row; there a backup would fail first with its
        // own message, and this test is about writing the file.
        f.settings->SetMakeBackup(how != QLatin1String("readonlyfolder"));
        f.Type(QStringLiteral("precious"));
        QVERIFY(!f.docs->SaveText());
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error saving file")});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral(
            "Couldn't Save file. Most likely it is in use by another program. Close it there and then try to save again.")));
        QVERIFY(f.Modified());
        QVERIFY(f.Text().contains(QStringLiteral("precious")));
        QCOMPARE(f.settings->LastEditFile(), path);
        // The vanished and parent-file rows leave no file to compare, so before stays empty there.
        if (!before.isEmpty())
            QCOMPARE(ReadBytes(path), before);

        // The auto-save meets the same wall and loses nothing either.
        m_messages.clear();
        // The text is named, so the auto-save writes at once, with no dialog, and reports the same
        // error.
        f.docs->AutoSaveTick();
        user.reset();
        QFile::setPermissions(shared.path(), kReadOnlyFolder | QFile::WriteOwner);
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error saving file")});
        QVERIFY(f.Modified());
    }

    // A named, modified text is saved by a tick with no message and no dialog, and the work state
    // reaches the configuration file.
    void autoSaveSavesAModifiedNamedText()
    {
        Fixture f(QStringLiteral("autosave"));
        const QString path = f.File(QStringLiteral("auto.rtf"));
        WriteRtf(path, QStringLiteral("start"));
        QVERIFY(f.docs->OpenText(path, false, false, false));
        // The caret is moved to the end so the typing lands after "start".
        f.editor->moveCursor(QTextCursor::End);
        f.Type(QStringLiteral(" more"));
        f.docs->AutoSaveTick();
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_dialogs.isEmpty());
        QCOMPARE(TextOf(path), QStringLiteral("start more"));
        QVERIFY(!f.Modified());
        // The configuration file was written with the work state.
        IniStorage onDisk(f.storage.fileName());
        QVERIFY(onDisk.load());
        QCOMPARE(onDisk.readString(QStringLiteral("LastEditFile")), path);
        // 10 is the caret after typing: "start" is 5 characters and " more" adds 5 more.
        QCOMPARE(onDisk.readInteger(QStringLiteral("LastEditPos"), -1), 10);

        // An unmodified text is not written; a modified new one asks for a name.
        const QDateTime stamp = QFileInfo(path).lastModified();
        f.docs->AutoSaveTick();
        QCOMPARE(QFileInfo(path).lastModified(), stamp);
        f.docs->OpenText(QString(), false, false, false);
        f.Type(QStringLiteral("unnamed"));
        // The new text has no name, so the tick opens the Save dialog; it is cancelled and the
        // text stays modified.
        f.docs->AutoSaveTick();
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY(f.Modified());
    }

    void proposedNameOfSaveAs_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("defaultName");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("punctuation dropped") << QStringLiteral("Chapter 1: The start?\nsecond") << 0
                                             << QStringLiteral("Chapter 1 The start.rtf");
        QTest::newRow("empty first line") << QStringLiteral("\nsecond line") << 0 << QStringLiteral(".rtf");
        QTest::newRow("every dropped character") << QStringLiteral("a\"b*c.d/e:f<g>h?i\\j|k") << 0
                                                 << QStringLiteral("abcdefghijk.rtf");
        QTest::newRow("control characters stay") << QStringLiteral("tab\there") << 0 << QStringLiteral("tab\there.rtf");
        QTest::newRow("255 characters at most") << QString(300, QLatin1Char('x')) << 0
                                                << QString(255, QLatin1Char('x')) + QStringLiteral(".rtf");
        QTest::newRow("cut before dropping") << QString(254, QLatin1Char('x')) + QStringLiteral("..yy") << 0
                                             << QString(254, QLatin1Char('x')) + QStringLiteral(".rtf");
        QTest::newRow("image name") << QStringLiteral("whatever") << 1 << QStringLiteral("p.001.rtf");
    }
    void proposedNameOfSaveAs()
    {
        QFETCH(QString, firstLine);
        QFETCH(int, defaultName);
        QFETCH(QString, proposed);
        Fixture f(QStringLiteral("proposed"));
        f.settings->SetDefaultNameOfFile(defaultName);
        f.settings->SetLastPictFile(f.File(QStringLiteral("p.001.jpg")));
        f.Type(firstLine);
        // No dialog answer is queued, so Save As is cancelled: false, and the text stays new and
        // modified.
        QVERIFY(!f.docs->SaveTextAs()); // cancelled
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].fileName, proposed);
        QCOMPARE(m_dialogs[0].defaultExtension, QStringLiteral("rtf"));
        // Filters are written as description|pattern pairs.
        QCOMPARE(m_dialogs[0].filter, QStringLiteral("Rich Text files (*.rtf)|*.rtf"));
        QVERIFY(m_dialogs[0].confirmOverwrite);
        QVERIFY(f.docs->IsNew());
        QVERIFY(f.Modified());
    }

    void saveAsNamesTheText()
    {
        Fixture f(QStringLiteral("saveas"));
        f.Type(QStringLiteral("Letter to Anna"));
        // Typed without an extension; the save adds the default one, giving anna.rtf.
        Choose(f.File(QStringLiteral("anna"))); // typed without extension
        QVERIFY(f.docs->SaveTextAs());
        const QString path = f.File(QStringLiteral("anna.rtf"));
        QCOMPARE(f.settings->LastEditFile(), path);
        QVERIFY(!f.docs->IsNew());
        QVERIFY(!f.Modified());
        QCOMPARE(TextOf(path), QStringLiteral("Letter to Anna"));
        QCOMPARE(f.recent->Items(), QStringList{path});
        // The next save-as proposes the file and starts in its folder.
        f.docs->SaveTextAs();
        QCOMPARE(m_dialogs.last().fileName, path);
        QCOMPARE(m_dialogs.last().directory, f.folder);
    }

    // A plain-text file opened on any path becomes a new text, as from the open
    // dialog: saving asks for a name instead of writing RTF into notes.txt. A
    // binary file is refused whatever its name, and the text in the editor stays.
    void plainAndBinaryFilesOnEveryPath_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"start-up", "reopen", "dropped", "dialog"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    // The same two files go through all four ways of opening a text: start-up, the recent-files
    // menu, dropping a name, and the Open dialog with its third filter.
    void plainAndBinaryFilesOnEveryPath()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("plain"));
        const auto open = [&](const QString &path) {
            if (how == QLatin1String("start-up"))
                f.docs->OpenText(path, true, false, false);
            else if (how == QLatin1String("reopen"))
                f.docs->FileHistoryClick(path);
            else if (how == QLatin1String("dropped"))
                f.docs->OpenTextByName(path);
            else {
                Choose(path, 3);
                f.docs->FileOpenActn()->trigger();
            }
        };
        const QString notes = f.File(QStringLiteral("notes.txt"));
        WriteBytes(notes, "line one\nline two\n");
        open(notes);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(f.Text(), QStringLiteral("line one\nline two"));
        QVERIFY(f.docs->IsNew());
        f.Type(QStringLiteral("x"));
        // The Open dialog row already recorded one dialog; clearing leaves only the dialog the
        // save brings up.
        m_dialogs.clear();
        f.docs->FileSaveActn()->trigger();
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].mode, FileDialogOptions::Save);
        // The plain file keeps its bytes: the save asked for a name instead of writing into it.
        QCOMPARE(ReadBytes(notes), QByteArray("line one\nline two\n"));

        // A copy of a program under a text name.
        f.docs->NewText();
        f.Type(QStringLiteral("keep me"));
        // Marked unmodified so opening the next file brings no save question and the load error is
        // the only message.
        f.editor->document()->setModified(false);
        const QString program = f.File(QStringLiteral("ls.txt"));
        // Up to the first 64 KiB of a real program; if it cannot be read, a built byte string with
        // NUL bytes, its length given explicitly, takes its place.
        QByteArray bytes = ReadBytes(QStringLiteral("/bin/ls")).left(65536);
        if (bytes.isEmpty())
            bytes = QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0", 12) + QByteArray(4000, 'a');
        WriteBytes(program, bytes);
        m_messages.clear();
        open(program);
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error loading textfile")});
        // QVERIFY2 prints the actual message when the word is missing.
        QVERIFY2(m_messages[0].text.contains(QLatin1String("binary")), qPrintable(m_messages[0].text));
        QCOMPARE(f.Text(), QStringLiteral("keep me"));
        QCOMPARE(ReadBytes(program), bytes);
    }

    // A full disk: the message gives the system's reason (a cut-short write
    // left Qt's error empty, "Unknown error"), the text stays modified and the file as it was.
    void saveOnFullDiskSaysWhy()
    {
        // A 64 KiB file system; without root no mount is made and the test is skipped.
        TestEnv::ScratchMount disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root; a full disk cannot be made here");
        Fixture f(QStringLiteral("fulldisk"));
        const QString path = disk.path() + QStringLiteral("/page.rtf");
        WriteRtf(path, QStringLiteral("on disk"));
        QVERIFY(f.docs->OpenText(path, false, false, false));
        QString typed;
        quint32 seed = 3;
        // 20000 pseudo-random numbers in base 36, each at most 7 digits plus a space: roughly
        // 160000 characters, far more than the mount can hold.
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1103515245u + 12345u;
            typed += QString::number(seed, 36) + QLatin1Char(' ');
        }
        f.Type(typed);
        m_messages.clear();
        QVERIFY(!f.docs->SaveText());
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error saving file")});
        // The message must end with the system's text for ENOSPC, decoded the same way from the
        // local 8-bit encoding.
        QVERIFY2(m_messages[0].text.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(m_messages[0].text));
        QVERIFY(f.Modified());
        // The file on the full disk still reads as its earlier content.
        QCOMPARE(TextOf(path), QStringLiteral("on disk"));
    }

    // A file that may be read but not written (a read-only medium, no write
    // permission) is no file "in use by another program": it opens read-only, and the message says why.
    void unwritableFileOpensReadOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only medium") << QStringLiteral("medium");
        QTest::newRow("no permission") << QStringLiteral("permission");
    }

    // Both rows open a file that can be read but not written: the text opens in read-only mode
    // with a message naming the system's reason.
    void unwritableFileOpensReadOnly()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("unwritable"));
        // 1 << 20 is 1 MiB; the mount is only used by the medium row.
        TestEnv::ScratchMount medium(1 << 20);
        QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/quillora-unwritable-XXXXXX"));
        std::unique_ptr<AsUnprivilegedUser> user;
        QString path;
        int reason = 0;
        if (how == QLatin1String("medium")) {
            if (!medium.isMounted())
                QSKIP("mounting a small file system needs root; a read-only medium cannot be made here");
            path = medium.path() + QStringLiteral("/page.rtf");
            WriteRtf(path, QStringLiteral("on the medium"));
            QVERIFY(medium.makeReadOnly());
            reason = EROFS;
        } else {
            path = SharedFolder(shared) + QStringLiteral("/page.rtf");
            WriteRtf(path, QStringLiteral("on the medium"));
            // Owner read and write, everyone else read only: the unprivileged ids may read the
            // root-owned file but not write it.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
            user = std::make_unique<AsUnprivilegedUser>();
            // After a successful switch the effective user id is no longer 0, so a 0 here means
            // the switch did not happen and permissions would not stop writing.
            if (::geteuid() == 0 || !user->Ok())
                QSKIP("running as root without the ids of the user nobody: permissions do not stop writing");
            reason = EACCES;
        }
        // The open runs as the unprivileged user; root ids come back right after it.
        QVERIFY(f.docs->OpenText(path, false, false, false));
        user.reset();
        QCOMPARE(f.Text(), QStringLiteral("on the medium"));
        QVERIFY(!f.docs->IsNew());
        QVERIFY(f.editor->isReadOnly());
        QVERIFY(f.docs->actToggleReadOnly()->isChecked());
        QCOMPARE(Captions(), QStringList{QStringLiteral("Read-only text")});
        QVERIFY2(m_messages[0].text.contains(QString::fromLocal8Bit(std::strerror(reason))),
                 qPrintable(m_messages[0].text));
        QVERIFY(!m_messages[0].text.contains(QLatin1String("in use")));

        // The next text opens as usual.
        const QString other = f.File(QStringLiteral("other.rtf"));
        WriteRtf(other, QStringLiteral("other"));
        // Opening another text clears the read-only mode that the unwritable file set.
        QVERIFY(f.docs->OpenText(other, false, false, false));
        QVERIFY(!f.editor->isReadOnly());
    }

    // Opening notes.TXT with "All files": read as plain text, and a new text.
    void openingANonRtfFileGivesANewText()
    {
        Fixture f(QStringLiteral("notes"));
        const QString notes = f.File(QStringLiteral("notes.TXT"));
        // CRLF line ends: the editor gets LF separators and no trailing empty line.
        WriteBytes(notes, "line one\r\nline two\r\n");
        // The third filter is the one used to open plain text in these tests.
        Choose(notes, 3);
        f.docs->FileOpenActn()->trigger();
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].filter, TSettingsManager::TextOpenFilter());
        QVERIFY(m_dialogs[0].showReadOnly);
        QVERIFY(m_dialogs[0].fileMustExist);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(f.Text(), QStringLiteral("line one\nline two"));
        QVERIFY(f.docs->IsNew());
        // A plain-text file becomes a new text with no name, and it is not added to the
        // recent-files list.
        QCOMPARE(f.settings->LastEditFile(), QStringLiteral("(new)"));
        QVERIFY(!f.Modified());
        QVERIFY(f.recent->Items().isEmpty());

        f.docs->FileSaveActn()->trigger();
        QCOMPARE(m_dialogs.size(), 2);
        QCOMPARE(m_dialogs[1].mode, FileDialogOptions::Save);
        // Saving asks for a name and leaves the CRLF file byte for byte as it was.
        QCOMPARE(ReadBytes(notes), QByteArray("line one\r\nline two\r\n"));
    }

    void openDialogHandsImagesToTheImageSide()
    {
        Fixture f(QStringLiteral("openimage"));
        const QString image = f.File(QStringLiteral("scan.PNG"));
        WriteBytes(image, "png");
        // With the first filter the upper-case .PNG extension still sends the file to the image
        // side.
        Choose(image, 1);
        f.docs->FileOpenActn()->trigger();
        QCOMPARE(f.host.openedImages, QStringList{image});
        // With the image filter even a text name goes to the image side.
        const QString odd = f.File(QStringLiteral("odd.rtf"));
        WriteRtf(odd, QStringLiteral("x"));
        // With the second filter the .rtf file goes to the image side as well, and the editor
        // stays empty.
        Choose(odd, 2);
        f.docs->FileOpenActn()->trigger();
        QCOMPARE(f.host.openedImages.size(), 2);
        QCOMPARE(f.Text(), QString());
    }

    void readOnlyFollowsTheDialogAndTheCommand()
    {
        Fixture f(QStringLiteral("readonly"));
        const QString path = f.File(QStringLiteral("ro.rtf"));
        WriteRtf(path, QStringLiteral("look only"));
        const QColor normal = f.editor->palette().color(QPalette::Base);
        // The dialog's read-only box opens the text read-only, checks the action and changes the
        // editor's base colour.
        Choose(path, 1, true);
        f.docs->FileOpenActn()->trigger();
        QVERIFY(f.editor->isReadOnly());
        QVERIFY(f.docs->actToggleReadOnly()->isChecked());
        QVERIFY(f.editor->palette().color(QPalette::Base) != normal);
        f.docs->actToggleReadOnly()->trigger();
        QVERIFY(!f.editor->isReadOnly());
        QVERIFY(!f.docs->actToggleReadOnly()->isChecked());
        // Toggling back restores exactly the earlier colour.
        QCOMPARE(f.editor->palette().color(QPalette::Base), normal);
        // Read-only is turned on again so the following open can show that opening a text clears
        // it.
        f.docs->actToggleReadOnly()->trigger();
        // Opening a text leaves read-only mode.
        QVERIFY(f.docs->OpenText(path, false, false, false));
        QVERIFY(!f.editor->isReadOnly());
        QVERIFY(!f.docs->actToggleReadOnly()->isChecked());
    }

    // The proposed name "letter" matches the last picture's base name, not the first line "Dear
    // Sir". An RTF export of a new text makes the exported file the current text.
    void exportOfANewTextBecomesCurrent()
    {
        Fixture f(QStringLiteral("export"));
        f.settings->SetLastPictFile(f.File(QStringLiteral("img/letter.jpg")));
        f.Type(QStringLiteral("Dear Sir"));
        const QString letter = f.File(QStringLiteral("letter.rtf"));
        Choose(f.File(QStringLiteral("letter")), 1);
        f.docs->ExportFileActn()->trigger();
        QCOMPARE(m_dialogs[0].fileName, QStringLiteral("letter"));
        QCOMPARE(m_dialogs[0].filterIndex, 1);
        QVERIFY(m_dialogs[0].filter.startsWith(QStringLiteral("Rich Text files (*.rtf)|*.rtf|Plain text files (*.txt)|*.txt")));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(TextOf(letter), QStringLiteral("Dear Sir"));
        QCOMPARE(f.settings->LastEditFile(), letter);
        QVERIFY(!f.docs->IsNew());
        QVERIFY(!f.Modified());
        QCOMPARE(f.recent->Items(), QStringList{letter});
        QCOMPARE(f.editor->ExportExtension(), -1);

        // It exists now: asked first; No leaves it alone.
        f.docs->OpenText(QString(), false, false, false);
        f.Type(QStringLiteral("Other"));
        Choose(f.File(QStringLiteral("letter")), 1);
        Answer(QMessageBox::No);
        f.docs->ExportFileActn()->trigger();
        QCOMPARE(Captions(), QStringList{QStringLiteral("Confirm export")});
        QCOMPARE(m_messages[0].text, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(letter));
        QCOMPARE(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(TextOf(letter), QStringLiteral("Dear Sir"));
        QVERIFY(f.docs->IsNew());

        // Yes replaces the file, and the exported file becomes the current text.
        Choose(f.File(QStringLiteral("letter")), 1);
        Answer(QMessageBox::Yes);
        f.docs->ExportFileActn()->trigger();
        QCOMPARE(TextOf(letter), QStringLiteral("Other"));
        QCOMPARE(f.settings->LastEditFile(), letter);
    }

    // Exporting a named text writes copies but keeps the original file current and modified. The
    // proposal "main" is the current file's base name.
    void exportOfANamedTextKeepsItCurrent()
    {
        Fixture f(QStringLiteral("exportnamed"));
        f.docs->SetConverters(InstalledTextConverters());
        const QString path = f.File(QStringLiteral("main.rtf"));
        WriteRtf(path, QStringLiteral("Body text"));
        QVERIFY(f.docs->OpenText(path, false, false, false));
        f.Type(QStringLiteral("More "));
        Choose(f.File(QStringLiteral("copy")), 2);
        f.docs->ExportFileActn()->trigger();
        QCOMPARE(m_dialogs[0].fileName, QStringLiteral("main"));
        // The second filter writes plain text; the extension is added and the file ends with a
        // line break.
        QCOMPARE(ReadBytes(f.File(QStringLiteral("copy.txt"))), QByteArray("More Body text\n"));
        Choose(f.File(QStringLiteral("other.rtf")), 1);
        f.docs->ExportFileActn()->trigger();
        QCOMPARE(TextOf(f.File(QStringLiteral("other.rtf"))), QStringLiteral("More Body text"));
        QCOMPARE(f.settings->LastEditFile(), path);
        QVERIFY(f.Modified());
        // HTML and Markdown through Qt's own writers, by their filter positions.
        const QStringList filters = QtNameFilters(m_dialogs[0].filter);
        // indexOf gives -1 for a missing filter, and the added 1 turns that into 0, so the check
        // that both are above 2 also proves both exist. Positions count from 1.
        const int html = int(filters.indexOf(QStringLiteral("HTML documents (*.html *.htm)"))) + 1;
        const int md = int(filters.indexOf(QStringLiteral("Markdown documents (*.md)"))) + 1;
        QVERIFY(html > 2 && md > 2);
        Choose(f.File(QStringLiteral("page")), html);
        Choose(f.File(QStringLiteral("notes")), md);
        // The two exports take the queued choices in order: HTML first, then Markdown.
        f.docs->ExportFileActn()->trigger();
        f.docs->ExportFileActn()->trigger();
        QVERIFY(ReadBytes(f.File(QStringLiteral("page.html"))).contains("More Body text"));
        QCOMPARE(ReadBytes(f.File(QStringLiteral("notes.md"))).trimmed(), QByteArray("More Body text"));

        // An export into a folder that is gone: the message, the text stays as it was.
        m_messages.clear();
        // The export goes to a folder that does not exist: the save error, with the text still
        // modified and still the current one.
        Choose(f.File(QStringLiteral("gone/x.rtf")), 1);
        f.docs->ExportFileActn()->trigger();
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error saving file")});
        QVERIFY(f.Modified());
        QCOMPARE(f.settings->LastEditFile(), path);
    }

    // Filters come as description|pattern pairs; the Qt form keeps each description with its ';'
    // changed to a space and "*.*" changed to "*". FilterExtension counts from 1 and takes the
    // first pattern's extension: "*.*" gives none, and an index past the end gives none.
    void filterHelpers()
    {
        const QString filter = QStringLiteral("Rich Text files (*.rtf)|*.rtf|Image files (*.jpg;*.png)|*.jpg;*.png|"
                                              "All files (*.*)|*.*");
        QCOMPARE(QtNameFilters(filter), (QStringList{QStringLiteral("Rich Text files (*.rtf)"),
                                                     QStringLiteral("Image files (*.jpg *.png)"),
                                                     QStringLiteral("All files (*)")}));
        QCOMPARE(FilterExtension(filter, 1), QStringLiteral("rtf"));
        QCOMPARE(FilterExtension(filter, 2), QStringLiteral("jpg"));
        QCOMPARE(FilterExtension(filter, 3), QString());
        QCOMPARE(FilterExtension(filter, 4), QString());
        QCOMPARE(FilterExtension(QStringLiteral("HTML (*.html;*.htm)|*.html;*.htm"), 1), QStringLiteral("html"));
    }

    // ---- pairing

    void pairedTextFollowsTheImage()
    {
        Fixture f(QStringLiteral("pairing"));
        const QString scans = f.File(QStringLiteral("scans"));
        QVERIFY(QDir().mkdir(scans));
        f.settings->SetEachPhotoApart(true);
        WriteRtf(scans + QStringLiteral("/p001.rtf"), QStringLiteral("page one"));

        // p001.jpg pairs with p001.rtf in the same folder; the existing text is loaded unmodified.
        QVERIFY(f.docs->PrepareTextForImage(scans + QStringLiteral("/p001.jpg")));
        QCOMPARE(f.Text(), QStringLiteral("page one"));
        QCOMPARE(f.settings->LastEditFile(), scans + QStringLiteral("/p001.rtf"));
        QVERIFY(!f.Modified());

        // Missing: an empty text carrying the paired name, marked modified; no message.
        QVERIFY(f.docs->PrepareTextForImage(scans + QStringLiteral("/p002.jpg")));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(f.Text(), QString());
        QCOMPARE(f.settings->LastEditFile(), scans + QStringLiteral("/p002.rtf"));
        QVERIFY(!f.docs->IsNew());
        QVERIFY(f.Modified());

        // Asked (SaveDontAsk off); Cancel keeps text and image as they were.
        f.Type(QStringLiteral("page two"));
        // The question comes because saving without asking is off; Cancel returns false and the
        // name stays p002.rtf.
        Answer(QMessageBox::Cancel);
        QVERIFY(!f.docs->PrepareTextForImage(scans + QStringLiteral("/p003.jpg")));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Save file?")});
        QCOMPARE(f.settings->LastEditFile(), scans + QStringLiteral("/p002.rtf"));

        // While the window is starting the pairing does nothing.
        f.host.starting = true;
        QVERIFY(f.docs->PrepareTextForImage(scans + QStringLiteral("/p003.jpg")));
        QCOMPARE(f.settings->LastEditFile(), scans + QStringLiteral("/p002.rtf"));
        f.host.starting = false;

        // Save without asking: a modified named text is saved silently.
        f.settings->SetSaveDontAsk(true);
        m_messages.clear();
        QVERIFY(f.docs->PrepareTextForImage(scans + QStringLiteral("/p003.jpg")));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(TextOf(scans + QStringLiteral("/p002.rtf")), QStringLiteral("page two"));
        QCOMPARE(f.settings->LastEditFile(), scans + QStringLiteral("/p003.rtf"));

        // ... but a modified new text gets the question.
        f.docs->OpenText(QString(), false, false, false);
        f.Type(QStringLiteral("unnamed"));
        Answer(QMessageBox::Cancel);
        QVERIFY(!f.docs->PrepareTextForImage(scans + QStringLiteral("/p004.jpg")));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Save file?")});
        QCOMPARE(f.Text(), QStringLiteral("unnamed"));

        // Off: nothing happens.
        f.settings->SetEachPhotoApart(false);
        QVERIFY(f.docs->PrepareTextForImage(scans + QStringLiteral("/p004.jpg")));
        QCOMPARE(f.Text(), QStringLiteral("unnamed"));
    }

    // The current text p001.rtf matches the last picture p001.jpg; asking for a new text then
    // brings the pairing question.
    void newTextCommandAsksAboutPairing()
    {
        Fixture f(QStringLiteral("pairnew"));
        f.settings->SetEachPhotoApart(true);
        const QString image = f.File(QStringLiteral("p001.jpg"));
        f.settings->SetLastPictFile(image);
        WriteRtf(f.File(QStringLiteral("p001.rtf")), QStringLiteral("paired"));
        QVERIFY(f.docs->OpenText(f.File(QStringLiteral("p001.rtf")), false, false, false));

        // Cancel: the new text is made anyway and the option stays on.
        Answer(QMessageBox::Cancel);
        f.docs->FileNewActn()->trigger();
        QCOMPARE(Captions(), QStringList{QStringLiteral("Filenames are different")});
        QCOMPARE(m_messages[0].icon, QMessageBox::Question);
        QCOMPARE(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("You have chosen the option \"Use the same name for each "
                                                             "image\nand its corresponding textfile\"")));
        QVERIFY(f.docs->IsNew());
        QVERIFY(f.settings->EachPhotoApart());

        // Yes opens the image's text.
        Answer(QMessageBox::Yes);
        f.docs->FileNewActn()->trigger();
        QCOMPARE(f.Text(), QStringLiteral("paired"));
        QCOMPARE(f.settings->LastEditFile(), f.File(QStringLiteral("p001.rtf")));

        // No switches the option off (written).
        m_messages.clear();
        Answer(QMessageBox::No);
        f.docs->FileNewActn()->trigger();
        QCOMPARE(Captions(), QStringList{QStringLiteral("Filenames are different")});
        QVERIFY(!f.settings->EachPhotoApart());
        // The default -1 would come back if the key were absent, so 0 shows the switched-off
        // option was written.
        QCOMPARE(f.storage.readInteger(QStringLiteral("EachPhotoApart"), -1), 0);
    }

    void pairingNeverDropsUnsavedText()
    {
        Fixture f(QStringLiteral("pairguard"));
        f.settings->SetEachPhotoApart(true);
        f.settings->SetLastPictFile(f.File(QStringLiteral("p001.jpg")));
        f.Type(QStringLiteral("typed before the option was set"));
        // Yes to the pairing question, then Cancel to the save question: the text stays.
        Answer(QMessageBox::Yes);
        Answer(QMessageBox::Cancel);
        // Yes to the pairing question then asks about saving the typed new text; Cancel there
        // keeps it in the editor.
        f.docs->CheckPairing();
        QCOMPARE(Captions(), (QStringList{QStringLiteral("Filenames are different"), QStringLiteral("Save file?")}));
        QCOMPARE(f.Text(), QStringLiteral("typed before the option was set"));
    }

    void separateFolderForTexts()
    {
        Fixture f(QStringLiteral("separate"));
        const QString images = f.File(QStringLiteral("images"));
        // The text folder carries a trailing '/', so names are formed by plain concatenation, as
        // texts + "p001.rtf".
        const QString texts = f.File(QStringLiteral("texts/"));
        QVERIFY(QDir().mkpath(images));
        QVERIFY(QDir().mkpath(texts));
        f.settings->SetEachPhotoApart(true);
        f.settings->SetSeparateDir(true);
        f.settings->SetRtfSaveDir(texts);
        WriteRtf(texts + QStringLiteral("p001.rtf"), QStringLiteral("in texts"));
        // With a separate text folder the picture's text is looked for in that folder, not beside
        // the image.
        QVERIFY(f.docs->PrepareTextForImage(images + QStringLiteral("/p001.jpg")));
        QCOMPARE(f.settings->LastEditFile(), texts + QStringLiteral("p001.rtf"));
        QCOMPARE(f.Text(), QStringLiteral("in texts"));

        // Same name in another folder: the path question.
        f.settings->SetLastPictFile(images + QStringLiteral("/p001.jpg"));
        WriteRtf(images + QStringLiteral("/p001.rtf"), QStringLiteral("beside the image"));
        Answer(QMessageBox::Yes);
        // Opening the same name from the image folder brings the path question; Yes leaves the
        // current text in the text folder.
        f.docs->OpenTextByName(images + QStringLiteral("/p001.rtf"));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Pathnames are different")});
        QCOMPARE(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.settings->LastEditFile(), texts + QStringLiteral("p001.rtf"));

        // The text folder was deleted: the next pairing takes the image's folder and writes it.
        QVERIFY(QDir(texts).removeRecursively());
        m_messages.clear();
        QVERIFY(f.docs->PrepareTextForImage(images + QStringLiteral("/p001.jpg")));
        QCOMPARE(f.settings->RtfSaveDir(), images + QLatin1Char('/'));
        QCOMPARE(f.storage.readString(QStringLiteral("RtfSaveDir")), images + QLatin1Char('/'));
        QCOMPARE(f.settings->LastEditFile(), images + QStringLiteral("/p001.rtf"));
        QCOMPARE(f.Text(), QStringLiteral("beside the image"));
        QVERIFY(m_messages.isEmpty());
    }

    void linkClickOpensTheLink()
    {
        Fixture f(QStringLiteral("links"));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        // The empty URL opens nothing; only the first link reaches the handler, which is removed
        // before the check.
        f.docs->EditorURLClick(QUrl(QStringLiteral("https://example.org/a")));
        f.docs->EditorURLClick(QUrl());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    }

    // A Word document written and read back through LibreOffice.
    void wordRoundTripThroughLibreOffice()
    {
        if (SofficeProgram().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the Word converters are not offered");
        Fixture f(QStringLiteral("soffice"));
        f.docs->SetConverters(InstalledTextConverters());
        QTextCursor cursor(f.editor->document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("Bold start"), bold);
        cursor.insertText(QStringLiteral(" and plain äöü"), QTextCharFormat());
        const QStringList exportFilters = QtNameFilters(ExportFilter(f.docs->Converters()));
        const int docx = int(exportFilters.indexOf(QStringLiteral("Word documents (*.docx)"))) + 1;
        QVERIFY(docx > 2);
        Choose(f.File(QStringLiteral("word")), docx);
        f.docs->ExportFileActn()->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        const QString word = f.File(QStringLiteral("word.docx"));
        // Only the first two bytes are checked, enough to show a file of that kind was written.
        QVERIFY(ReadBytes(word).startsWith("PK"));
        // An export to a format other than RTF leaves the text new.
        QVERIFY(f.docs->IsNew()); // not an rtf export

        f.docs->OpenText(QString(), false, false, false);
        Choose(word, 1);
        f.docs->ImportFileActn()->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        // Trimmed because the round trip may add line breaks at the ends.
        QCOMPARE(f.Text().trimmed(), QStringLiteral("Bold start and plain äöü"));
        QTextCursor check(f.editor->document());
        // Position 2 lies inside "Bold start"; the other position lies inside "plain".
        check.setPosition(2);
        QVERIFY(check.charFormat().fontWeight() >= QFont::Bold);
        check.setPosition(f.Text().indexOf(QStringLiteral("plain")) + 1);
        QVERIFY(check.charFormat().fontWeight() < QFont::Bold);
        QVERIFY(f.docs->IsNew()); // an imported non-rtf file is a new text
        QVERIFY(ImportFilter(f.docs->Converters()).contains(QStringLiteral("*.docx")));
        QVERIFY(!QFile::exists(f.File(QStringLiteral(".~lock.word.docx#"))));
    }

    // Cancelling the progress dialog stops LibreOffice with all its processes.
    void cancelledConversionStopsLibreOffice()
    {
        if (SofficeProgram().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the Word converters are not offered");
        Fixture f(QStringLiteral("cancel"));
        f.docs->SetConverters(InstalledTextConverters());
        f.Type(QStringLiteral("never written"));
        const int docx =
            int(QtNameFilters(ExportFilter(f.docs->Converters())).indexOf(QStringLiteral("Word documents (*.docx)"))) + 1;
        Choose(f.File(QStringLiteral("cancelled")), docx);
        bool sawDialog = false;
        QTimer poll;
        QElapsedTimer shown;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(w);
                if (!progress || !progress->isVisible())
                    continue;
                if (!sawDialog) {
                    sawDialog = true;
                    shown.start();
                } else if (shown.elapsed() > 1500) {
                    if (auto *button = progress->findChild<QPushButton *>())
                        button->click();
                }
            }
        });
        poll.start(100);
        f.docs->ExportFileActn()->trigger();
        poll.stop();
        QVERIFY(sawDialog);
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error saving file")});
        QVERIFY(m_messages[0].text.endsWith(QStringLiteral("The conversion was cancelled.")));
        QVERIFY(!QFile::exists(f.File(QStringLiteral("cancelled.docx"))));
        QVERIFY(f.Modified());
        // Waits up to 10000 ms for every process using this run's private profile to end.
        QTRY_VERIFY_WITH_TIMEOUT(SofficeProcessesOfThisRun() == 0, 10000);
    }

    // The environment variable is set only while the converter list is built and removed right
    // after, so later tests are not affected. Without LibreOffice, Word export and ODF import are
    // gone while ODF export is still offered.
    void missingLibreOfficeIsReportedClearly()
    {
        Fixture f(QStringLiteral("nosoffice"));
        qputenv("QUILLORA_SOFFICE", "none");
        const TextConverterList converters = InstalledTextConverters();
        f.docs->SetConverters(converters);
        qunsetenv("QUILLORA_SOFFICE");
        QVERIFY(!ExportFilter(converters).contains(QStringLiteral("*.docx")));
        QVERIFY(!ImportFilter(converters).contains(QStringLiteral("*.odt")));
        QVERIFY(ExportFilter(converters).contains(QStringLiteral("*.odt")));
        f.Type(QStringLiteral("text"));
        // A .doc without a converter is refused with the reason, the text stays.
        const QString doc = f.File(QStringLiteral("old.doc"));
        // The length is given because the literal holds NUL bytes.
        WriteBytes(doc, QByteArray("\xD0\xCF\x11\xE0\0\0\0\0", 8));
        // The .doc file has no converter, so the open fails with the load error and the typed text
        // stays.
        QVERIFY(!f.docs->OpenText(doc, false, false, true));
        QCOMPARE(Captions(), QStringList{QStringLiteral("Error loading textfile")});
        QCOMPARE(f.Text(), QStringLiteral("text"));
    }
};

QUILLORA_TEST_MAIN(TestTextDocuments)
#include "tst_textdocuments.moc"
