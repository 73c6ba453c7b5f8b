#pragma once
// The auto-replacement list in an SQLite database (".qad"), reached through the SQLite C
// API. The text is stored as UTF-8 with the backslash escaping of older files kept, values
// are always bound, never spliced into SQL. The look-up and the count of a use are prepared
// once per connection and reused, since they run at every word typed. An older list in INI
// form (".qac") is imported into a new ".qad" of the same name the first time it is named.
// Failed writes sound the default beep and make the cached count unknown.
//
// The uses counted while typing are kept here and written at the pause in one short
// transaction, so nothing holds the list's lock while the user types (a second window or
// another program on the same list keeps working). A list that refuses them (read-only,
// full disk) is told once; its uses stay here and are tried again at the next pause, and
// meanwhile no replacement is made, since its use could not be counted. A file that cannot
// be opened, or fails its check, keeps its name (the user can mend it) and is told once.
#include "typingaids/autoreplacebase.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace AutoReplaceText {
// A backslash before every backslash, single quote, double quote, 0x14 and NUL; NUL
// itself written as "0".
QString Escape(const QString &text);
// Undoes Escape: each backslash is dropped and the character after it kept, a backslash
// and "0" giving NUL.
QString Unescape(const QString &text);
// The AnsiNoCase order: ASCII letters compared without case, byte by byte, a prefix first;
// when equal so, the exact bytes decide. -1, 0 or 1.
int AnsiNoCaseCompare(QByteArrayView a, QByteArrayView b);
inline int AnsiNoCaseCompare(const QString &a, const QString &b)
{
    return AnsiNoCaseCompare(QByteArrayView(a.toUtf8()), QByteArrayView(b.toUtf8()));
}
} // namespace AutoReplaceText

class TVylAutoReplaceSql : public TVylAutoReplaceBase {
public:
    explicit TVylAutoReplaceSql(const QString &fileName = QString());
    ~TVylAutoReplaceSql() override;
    TVylAutoReplaceSql(const TVylAutoReplaceSql &) = delete;
    TVylAutoReplaceSql &operator=(const TVylAutoReplaceSql &) = delete;

    int EntryCount() override;
    void SetFileName(const QString &fileName) override;
    void CreateNewFile() override;
    void Open() override;
    void ResetCache() override;
    QString Lookup(const QString &source, bool countUse) override;
    bool Exists(const QString &source) override;
    bool First(TAutoReplaceInfo &entry) override;
    bool Next(TAutoReplaceInfo &entry) override;
    bool Get(const QString &source, TAutoReplaceInfo &entry) override;
    void Delete(const QString &source) override;
    void Add(const QString &source, const QString &replacement) override;
    void Change(const QString &source, const QString &replacement) override;
    void DeleteUnused(int weeks) override;
    void DeleteNeverUsed(int weeks) override;
    bool IsOpen() const override { return Active() && m_db; }
    // Writes the uses counted while typing into the file (a sync of the disk); called at pauses.
    void Checkpoint() override;
    bool HasPendingWrites() const override { return !m_pendingUses.empty() || m_cannotWrite; }
    // Why the file named last was refused (empty when it opened or none was named).
    QString RefusalReason() const { return m_refusal; }

    // Adds many entries in one transaction (date added today, never used); sources that
    // exist already or are empty are refused. Returns the number stored; `refused` gets the
    // index of each refused entry. When the list cannot take them at all (full disk, locked,
    // read-only), nothing is stored, 0 is returned and `failure` says why. One beep when any
    // was refused.
    int AddMany(const QList<std::pair<QString, QString>> &entries, QList<int> *refused = nullptr,
                QString *failure = nullptr);

    // What changed in the list since a stamp of ChangeStamp(): the stored sources written
    // through this store (uses counted, entries added, changed or deleted), or everything:
    // another program or window wrote the file, a change of many rows, another file. The
    // list editor reloads only those rows when it is activated again.
    struct TChanges {
        bool everything = false;
        QStringList sources;
        quint64 stamp = 0;
    };
    quint64 ChangeStamp();
    TChanges ChangesSince(quint64 stamp);
    // The whole list in the walk's order in one call (what First and Next give), for the
    // list editor: no entry is copied on the way.
    QList<TAutoReplaceInfo> ReadAll();
    // The walk through a connection of its own, read-only, so that it can run on another
    // thread while this store serves the window: false when the file cannot be read.
    static bool ReadFile(const QString &fileName, QList<TAutoReplaceInfo> &entries);
    // An entry by its source as stored (as the walk and the changes give it).
    bool GetStored(const QString &storedSource, TAutoReplaceInfo &entry);

    // The value of an Info row, empty when there is none or it cannot be read.
    QString InfoValue(const QString &name);
    bool Connected() const { return m_db != nullptr; }

private:
    using Row = QStringList;
    struct Param {
        QByteArray text;
        qint64 number = 0;
        bool isText = true;
    };
    static Param Text(const QString &s) { return Param{s.toUtf8(), 0, true}; }
    static Param Number(qint64 n) { return Param{QByteArray(), n, false}; }

    bool OpenConnection(const QString &fileName);
    void CloseConnection();
    // Writes the counted uses (none pending: true); false when the file refused them (they
    // stay for the next try).
    bool FlushUses();
    // Why an existing file cannot serve as the list (empty when it can).
    QString FileProblem();
    // The last error of the connection, as SQLite says it.
    QString LastError() const;
    // Runs one statement; rows (when asked for) get every column as text. False on any error.
    bool Exec(const char *sql, std::initializer_list<Param> params = {}, std::vector<Row> *rows = nullptr);
    bool RunPrepared(sqlite3_stmt *&statement, const char *sql, std::initializer_list<Param> params,
                     std::vector<Row> *rows);
    // The rows of the look-up statement (reused).
    bool LookupRows(const QString &source, std::vector<Row> &rows);
    bool WriteInfo(const QString &name, const QString &value);
    bool VersionCheck();
    void ImportOldList();
    void WriteFailed();
    static TAutoReplaceInfo EntryFrom(const Row &row);
    bool WalkRows(QList<TAutoReplaceInfo> &entries);
    // The change log behind ChangesSince.
    void NoteChange(const QString &storedSource);
    void NoteEverythingChanged();
    void NoteOtherWriters();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_lookup = nullptr;
    // The look-up of a word typed: only the two columns it needs.
    sqlite3_stmt *m_replacementOf = nullptr;
    sqlite3_stmt *m_countUse = nullptr;
    QString m_importName;
    int m_count = -1;
    int m_cursor = -1;
    QList<TAutoReplaceInfo> m_walk;
    // Uses counted while typing, by stored source, until the next pause.
    struct PendingUse {
        qint32 uses = 0;
        qint32 lastUsed = 0;
    };
    std::map<QString, PendingUse> m_pendingUses;
    // The last write of the counts failed for a reason of the file (not a passing lock).
    bool m_cannotWrite = false;
    bool m_cannotWriteTold = false;
    // The file named last could not be opened (its name is kept) and why; the problem told last.
    QString m_refusal;
    QString m_refusalTold;
    QString m_lastError;
    // Each change made through this store gets the next number; the log keeps the last
    // few thousand with their sources. Older stamps, and those before a change of
    // everything, can only be answered with everything.
    quint64 m_generation = 1;
    quint64 m_everythingAt = 1;
    std::vector<std::pair<quint64, QString>> m_changeLog;
    // SQLite's count of commits by other connections, as last seen (-1: not yet read).
    qint64 m_dataVersion = -1;
};
