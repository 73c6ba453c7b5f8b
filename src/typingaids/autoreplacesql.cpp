#include "typingaids/autoreplacesql.h"

#include "common/translator.h"
#include "editor/codepage.h"
#include "typingaids/sounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>

namespace {

const char *const SchemaStatements[] = {
    "CREATE TABLE Info (iname varchar(255) primary key, ivalue varchar(255))",
    "CREATE TABLE AutoReplace (source varchar(255) primary key, replace_with varchar(255), can_remove int, "
    "date_added int, last_used int, usage_count int)",
    "CREATE INDEX CollatedSourceIdx on AutoReplace (source COLLATE AnsiNoCase)",
    "CREATE INDEX UsageCountIdx on AutoReplace (usage_count DESC)",
    "CREATE INDEX LastUsedIdx on AutoReplace (last_used)",
    "CREATE INDEX DateAddedIdx on AutoReplace (date_added)",
};
const char *const CollatedSourceIndex = SchemaStatements[2];

const char *const LookupSql = "select * from AutoReplace where source=?";
// Added to what the file holds, so that two windows counting on one list both count.
const char *const CountUseSql = "update AutoReplace set last_used=max(last_used, ?), usage_count=usage_count+? "
                                "where source=?";
const char *const WalkSql = "select * from AutoReplace order by source COLLATE AnsiNoCase";
const char *const InsertSql = "insert into AutoReplace(source, replace_with, can_remove, date_added, last_used, "
                              "usage_count) values(?, ?, ?, ?, ?, ?)";

const QString CurrentVersion = QStringLiteral("1.0");

int AnsiNoCaseCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return AutoReplaceText::AnsiNoCaseCompare(QByteArrayView(static_cast<const char *>(a), lengthA),
                                              QByteArrayView(static_cast<const char *>(b), lengthB));
}

qint32 ToInt(const QString &text)
{
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    return ok ? value : 0;
}

// The old list's bytes: UTF-8 where they are valid UTF-8, else the Windows code page such
// lists were written in.
QString DecodeOldList(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return CodePageDecoder(1252).decode(bytes);
}

} // namespace

// ---- text rules ---------------------------------------------------------------------------

QString AutoReplaceText::Escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'\'' || u == u'"' || u == 0x14) {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == 0) {
            out += QLatin1String("\\0");
        } else {
            out += c;
        }
    }
    return out;
}

QString AutoReplaceText::Unescape(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            c = text.at(++i);
            if (c == QLatin1Char('0'))
                c = QChar(0);
        }
        out += c;
    }
    return out;
}

int AutoReplaceText::AnsiNoCaseCompare(QByteArrayView a, QByteArrayView b)
{
    const auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < n; ++i) {
            unsigned x = static_cast<unsigned char>(a[i]);
            unsigned y = static_cast<unsigned char>(b[i]);
            if (pass == 0) {
                x = fold(x);
                y = fold(y);
            }
            if (x != y)
                return x < y ? -1 : 1;
        }
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
    }
    return 0;
}

// ---- store --------------------------------------------------------------------------------

TVylAutoReplaceSql::TVylAutoReplaceSql(const QString &fileName)
{
    Init(fileName);
    m_count = -1;
    m_cursor = -1;
}

TVylAutoReplaceSql::~TVylAutoReplaceSql()
{
    CloseConnection();
}

bool TVylAutoReplaceSql::OpenConnection(const QString &fileName)
{
    CloseConnection();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The ordering index and the list's walk use it: registered before any statement runs.
    sqlite3_create_collation(db, "AnsiNoCase", SQLITE_UTF8, nullptr, AnsiNoCaseCollation);
    // Every word typed counts a use of its entry. With the rollback journal each count waits
    // for the disk to sync twice (about 17 ms on these machines); the write-ahead log with
    // normal syncing commits at once and still never leaves a damaged file behind. A file
    // that cannot switch (read-only, held by another program, no database) keeps its mode.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // A list of 100,000 entries is some 10 MB: read through the memory map and kept in
    // the page cache, a look-up or the list's walk costs no system call per page.
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    // Counted uses are committed at pauses in the typing (Checkpoint) and every other
    // commit is a deliberate edit, so each commit is copied from the log into the file
    // at once (a sync of the disk): the ".qad" alone always holds the list.
    sqlite3_wal_autocheckpoint(db, 1);
    // Another program (or window) writing the list holds its lock for a moment only:
    // wait that long rather than fail.
    sqlite3_busy_timeout(db, 250);
    m_db = db;
    return true;
}

QString TVylAutoReplaceSql::LastError() const
{
    return m_lastError.isEmpty() && m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_lastError;
}

bool TVylAutoReplaceSql::FlushUses()
{
    if (!m_db) {
        m_pendingUses.clear();
        return true;
    }
    // Inside a transaction of the store's own (an import, an upgrade) they wait for its end.
    if ((m_pendingUses.empty() && !m_cannotWrite) || !sqlite3_get_autocommit(m_db))
        return true;
    // One short transaction: the lock is held only while these few rows are written.
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = m_pendingUses.begin(); rc == SQLITE_OK && it != m_pendingUses.end(); ++it) {
        if (!RunPrepared(m_countUse, CountUseSql,
                         {Number(it->second.lastUsed), Number(it->second.uses), Text(it->first)}, nullptr))
            rc = sqlite3_extended_errcode(m_db);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        for (const auto &use : m_pendingUses)
            NoteChange(use.first);
        m_pendingUses.clear();
        // The counts are safe in the log; the file itself must take them too, or a list on a
        // medium that refuses writes would look written while it is not.
        const int checkpoint = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (checkpoint != SQLITE_BUSY && checkpoint != SQLITE_LOCKED)
            rc = checkpoint;
    } else {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        m_cannotWrite = false;
        return true;
    }
    // Held by another program for longer than the wait: tried again at the next pause.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return false;
    m_cannotWrite = true;
    WriteFailed();
    if (!m_cannotWriteTold) {
        m_cannotWriteTold = true;
        ReportProblem(_("The replacement list %1 cannot be written: %2.\n\nThe uses of its entries cannot be "
                        "counted, so no replacement is made until it can be written again; this is tried at each "
                        "pause in the typing.")
                          .arg(QDir::toNativeSeparators(FileName()), QString::fromUtf8(sqlite3_errstr(rc))),
                      true);
    }
    return false;
}

void TVylAutoReplaceSql::Checkpoint()
{
    FlushUses();
}

void TVylAutoReplaceSql::CloseConnection()
{
    FlushUses();
    m_pendingUses.clear();
    m_cannotWrite = false;
    sqlite3_finalize(m_lookup);
    sqlite3_finalize(m_replacementOf);
    sqlite3_finalize(m_countUse);
    m_lookup = nullptr;
    m_replacementOf = nullptr;
    m_countUse = nullptr;
    m_walk.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_dataVersion = -1;
    NoteEverythingChanged();
}

bool TVylAutoReplaceSql::RunPrepared(sqlite3_stmt *&statement, const char *sql, std::initializer_list<Param> params,
                                     std::vector<Row> *rows)
{
    m_walk.clear();
    m_lastError.clear();
    if (!m_db)
        return false;
    if (!statement && sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        statement = nullptr;
        return false;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    int index = 1;
    for (const Param &p : params) {
        if (p.isText)
            sqlite3_bind_text(statement, index, p.text.constData(), int(p.text.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(statement, index, p.number);
        ++index;
    }
    bool ok = true;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
            ok = false;
            break;
        }
        if (rows) {
            Row row;
            const int columns = sqlite3_column_count(statement);
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                row.append(QString::fromUtf8(text, sqlite3_column_bytes(statement, c)));
            }
            rows->push_back(std::move(row));
        }
    }
    // Resetting ends the statement's read, so no lock outlives the call.
    sqlite3_reset(statement);
    return ok;
}

bool TVylAutoReplaceSql::Exec(const char *sql, std::initializer_list<Param> params, std::vector<Row> *rows)
{
    // Every other statement sees the counted uses in the file.
    FlushUses();
    sqlite3_stmt *statement = nullptr;
    const bool ok = RunPrepared(statement, sql, params, rows);
    sqlite3_finalize(statement);
    return ok;
}

bool TVylAutoReplaceSql::LookupRows(const QString &source, std::vector<Row> &rows)
{
    return RunPrepared(m_lookup, LookupSql, {Text(AutoReplaceText::Escape(source))}, &rows);
}

// ---- what changed -------------------------------------------------------------------------

namespace {
// Enough for the words of a long stretch of typing and the editor's own edits.
constexpr size_t ChangeLogLimit = 4096;
}

void TVylAutoReplaceSql::NoteChange(const QString &storedSource)
{
    ++m_generation;
    if (m_changeLog.size() >= ChangeLogLimit) {
        // The oldest half goes; stamps from before it get everything.
        m_everythingAt = std::max(m_everythingAt, m_changeLog[ChangeLogLimit / 2 - 1].first);
        m_changeLog.erase(m_changeLog.begin(), m_changeLog.begin() + ChangeLogLimit / 2);
    }
    m_changeLog.emplace_back(m_generation, storedSource);
}

void TVylAutoReplaceSql::NoteEverythingChanged()
{
    m_everythingAt = ++m_generation;
    m_changeLog.clear();
}

void TVylAutoReplaceSql::NoteOtherWriters()
{
    if (!m_db)
        return;
    // SQLite counts the commits of other connections (another window, another program)
    // to the file; this connection's own commits leave it as it is.
    sqlite3_stmt *statement = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (version != m_dataVersion) {
        if (m_dataVersion != -1 || version == -1) {
            NoteEverythingChanged();
            m_count = -1;
        }
        m_dataVersion = version;
    }
}

quint64 TVylAutoReplaceSql::ChangeStamp()
{
    NoteOtherWriters();
    return m_generation;
}

TVylAutoReplaceSql::TChanges TVylAutoReplaceSql::ChangesSince(quint64 stamp)
{
    TChanges changes;
    NoteOtherWriters();
    changes.stamp = m_generation;
    if (stamp < m_everythingAt || !m_db) {
        changes.everything = true;
        return changes;
    }
    const auto first = std::upper_bound(m_changeLog.begin(), m_changeLog.end(), stamp,
                                        [](quint64 s, const auto &change) { return s < change.first; });
    QSet<QString> seen;
    for (auto it = first; it != m_changeLog.end(); ++it)
        if (!seen.contains(it->second)) {
            seen.insert(it->second);
            changes.sources.append(it->second);
        }
    return changes;
}

bool TVylAutoReplaceSql::GetStored(const QString &storedSource, TAutoReplaceInfo &entry)
{
    std::vector<Row> rows;
    if (!RunPrepared(m_lookup, LookupSql, {Text(storedSource)}, &rows) || rows.size() != 1)
        return false;
    entry = EntryFrom(rows.front());
    return true;
}

void TVylAutoReplaceSql::WriteFailed()
{
    TypingSounds().DefaultBeep();
    m_count = -1;
}

TAutoReplaceInfo TVylAutoReplaceSql::EntryFrom(const Row &row)
{
    TAutoReplaceInfo entry;
    entry.Source = row.value(0);
    entry.Replacement = AutoReplaceText::Unescape(row.value(1));
    entry.Removable = ToInt(row.value(2));
    entry.DateAdded = ToInt(row.value(3));
    entry.LastUsed = ToInt(row.value(4));
    entry.UsageCount = ToInt(row.value(5));
    return entry;
}

QString TVylAutoReplaceSql::InfoValue(const QString &name)
{
    std::vector<Row> rows;
    if (!Exec("select * from Info where iname=?", {Text(AutoReplaceText::Escape(name))}, &rows) || rows.size() != 1)
        return QString();
    return AutoReplaceText::Unescape(rows.front().value(1));
}

bool TVylAutoReplaceSql::WriteInfo(const QString &name, const QString &value)
{
    return Exec("insert or replace into Info (iname, ivalue) values(?, ?)",
                {Text(AutoReplaceText::Escape(name)), Text(AutoReplaceText::Escape(value))});
}

bool TVylAutoReplaceSql::VersionCheck()
{
    QString version = InfoValue(QStringLiteral("Version"));
    if (version.isEmpty())
        version = QStringLiteral("0.0");
    if (QString::localeAwareCompare(version, CurrentVersion) >= 0)
        return true;
    // Files of version 0.0 built the source index with another collation of that name; a
    // list made by hand may have none at all.
    Exec("BEGIN");
    if (Exec("DROP INDEX IF EXISTS CollatedSourceIdx") && Exec(CollatedSourceIndex)) {
        Exec("COMMIT");
        NoteEverythingChanged();
        WriteInfo(QStringLiteral("Version"), CurrentVersion);
        return true;
    }
    const QString error = LastError();
    Exec("ROLLBACK");
    m_lastError = error;
    TypingSounds().DefaultBeep();
    return false;
}

QString TVylAutoReplaceSql::FileProblem()
{
    // The check reads every page's structure (not the rows): a damaged file would
    // otherwise show part of its list without a word.
    std::vector<Row> rows;
    if (!Exec("PRAGMA quick_check", {}, &rows))
        return LastError();
    if (rows.empty() || rows.front().value(0) != QLatin1String("ok"))
        return _("the file is damaged (%1)").arg(rows.empty() ? QString() : rows.front().value(0));
    rows.clear();
    if (!Exec("select count(*) from sqlite_master where type='table' and name='AutoReplace'", {}, &rows))
        return LastError();
    if (rows.size() != 1 || rows.front().value(0) != QLatin1String("1"))
        return _("it holds no replacement list");
    return QString();
}

void TVylAutoReplaceSql::SetFileName(const QString &fileName)
{
    // A file refused before is tried again each time it is named: the user may have mended it.
    if (fileName == FileName() && (m_refusal.isEmpty() || fileName.isEmpty())) {
        if (fileName.isEmpty())
            SetActive(false);
        return;
    }
    CloseConnection();
    m_count = -1;
    m_cursor = -1;
    m_refusal.clear();

    QString newName = fileName;
    const QString file = QFileInfo(fileName).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? file.mid(dot) : QString();
    if (extension == QLatin1String(".qad")) {
        // A list named later is never filled from an old list named before.
        m_importName.clear();
        if (QFileInfo::exists(fileName)) {
            QString problem;
            if (!OpenConnection(fileName))
                problem = _("it cannot be opened");
            else if (problem = FileProblem(); problem.isEmpty() && !VersionCheck())
                problem = LastError();
            if (problem.isEmpty()) {
                m_refusalTold.clear();
                SetActive(true);
            } else {
                // Not used, but its name stays (in the store and so in the settings): the
                // user can mend the file, and it is tried again when it is next named.
                CloseConnection();
                SetActive(false);
                m_refusal = problem;
                const QString told = fileName + QLatin1Char('\n') + problem;
                if (told != m_refusalTold) {
                    m_refusalTold = told;
                    ReportProblem(_("The replacement list %1 cannot be used: %2.\n\nIts name is kept in the options. "
                                    "Mend or replace the file; it is tried again when the list is next opened (the "
                                    "list editor, the options, another project or the next start).")
                                      .arg(QDir::toNativeSeparators(fileName), problem),
                                  false);
                }
            }
        }
    } else if (extension == QLatin1String(".qac")) {
        m_importName = fileName;
        newName = fileName.left(fileName.size() - 4) + QLatin1String(".qad");
    } else {
        newName.clear();
        SetActive(false);
    }
    TVylAutoReplaceBase::SetFileName(newName);
}

void TVylAutoReplaceSql::CreateNewFile()
{
    if (!OpenConnection(FileName()))
        return;
    for (const char *statement : SchemaStatements) {
        if (!Exec(statement)) {
            CloseConnection();
            return;
        }
    }
    SetActive(true);
    WriteInfo(QStringLiteral("Created"), QString::number(DateNumber(Today())));
    WriteInfo(QStringLiteral("Version"), CurrentVersion);
    ImportOldList();
}

void TVylAutoReplaceSql::Open()
{
    // An existing file named while its connection was closed (a ".qad" beside the ".qac"
    // named) opens here, with the same version check as when it is named.
    if (!Active() || m_db || FileName().isEmpty() || !QFileInfo::exists(FileName()) || !m_refusal.isEmpty())
        return;
    if (OpenConnection(FileName()) && (!FileProblem().isEmpty() || !VersionCheck()))
        CloseConnection();
}

void TVylAutoReplaceSql::ImportOldList()
{
    if (m_importName.isEmpty())
        return;
    QFile file(m_importName);
    m_importName.clear();
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = DecodeOldList(file.readAll()).split(QLatin1Char('\n'));
    QStringList section;
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1String("[AutoReplace]");
            continue;
        }
        if (inSection && !line.isEmpty() && !line.startsWith(QLatin1Char(';')))
            section.append(line);
    }
    section.sort();
    QList<std::pair<QString, QString>> entries;
    entries.reserve(section.size());
    for (const QString &line : section) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" has no source: it is refused like an empty one.
        if (eq < 0)
            entries.append({QString(), line});
        else
            entries.append({line.left(eq), line.mid(eq + 1)});
    }
    AddMany(entries);
}

int TVylAutoReplaceSql::AddMany(const QList<std::pair<QString, QString>> &entries, QList<int> *refused,
                                QString *failure)
{
    const qint32 today = DateNumber(Today());
    int added = 0;
    bool failed = false;
    QList<int> duplicates;
    QString stopped;
    if (!Exec("BEGIN IMMEDIATE"))
        stopped = LastError();
    for (qsizetype i = 0; stopped.isEmpty() && i < entries.size(); ++i) {
        const auto &[source, replacement] = entries.at(i);
        const bool ok = !source.isEmpty() &&
                        Exec(InsertSql, {Text(AutoReplaceText::Escape(source)), Text(AutoReplaceText::Escape(replacement)),
                                         Number(0), Number(today), Number(0), Number(0)});
        if (ok) {
            ++added;
        } else if (source.isEmpty() || (sqlite3_extended_errcode(m_db) & 0xff) == SQLITE_CONSTRAINT) {
            failed = true;
            duplicates.append(int(i));
        } else {
            // The list itself refuses (full disk, read-only, locked): nothing of it is kept.
            stopped = LastError();
        }
    }
    if (stopped.isEmpty() && !Exec("COMMIT"))
        stopped = LastError();
    if (!stopped.isEmpty()) {
        if (m_db && !sqlite3_get_autocommit(m_db))
            Exec("ROLLBACK");
        added = 0;
        failed = true;
        duplicates.clear();
    }
    if (refused)
        *refused = duplicates;
    if (failure)
        *failure = stopped;
    m_count = -1;
    NoteEverythingChanged();
    if (failed)
        TypingSounds().DefaultBeep();
    return added;
}

int TVylAutoReplaceSql::EntryCount()
{
    if (m_count == -1) {
        std::vector<Row> rows;
        if (Exec("select count(*) from AutoReplace", {}, &rows) && rows.size() == 1)
            m_count = ToInt(rows.front().value(0));
    }
    return std::max(m_count, 0);
}

void TVylAutoReplaceSql::ResetCache()
{
    m_count = -1;
    m_cursor = -1;
}

QString TVylAutoReplaceSql::Lookup(const QString &source, bool countUse)
{
    if (!Active() || !m_db)
        return QString();
    // It runs at every word typed: the statement is kept, the key bound without a copy,
    // and only the stored source and the replacement are read.
    if (!m_replacementOf &&
        sqlite3_prepare_v3(m_db, "select source, replace_with from AutoReplace where source=?", -1,
                           SQLITE_PREPARE_PERSISTENT, &m_replacementOf, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_replacementOf);
        m_replacementOf = nullptr;
        return QString();
    }
    const QByteArray key = AutoReplaceText::Escape(source).toUtf8();
    sqlite3_bind_text(m_replacementOf, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    QString stored;
    QString replacement;
    if (sqlite3_step(m_replacementOf) == SQLITE_ROW) {
        const auto text = [this](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_replacementOf, column)),
                                     sqlite3_column_bytes(m_replacementOf, column));
        };
        stored = text(0);
        replacement = AutoReplaceText::Unescape(text(1));
    }
    // Resetting ends the statement's read, so no lock outlives the call.
    sqlite3_reset(m_replacementOf);
    sqlite3_clear_bindings(m_replacementOf);
    if (!replacement.isEmpty() && countUse) {
        // The list refused the last counts: this use cannot be counted either.
        if (m_cannotWrite) {
            WriteFailed();
            return QString();
        }
        // Counted here and written at the next pause (Checkpoint): a word boundary touches
        // neither the disk nor the list's lock. A crash loses only those counts.
        PendingUse &use = m_pendingUses[stored];
        ++use.uses;
        use.lastUsed = DateNumber(Today());
    }
    return replacement;
}

bool TVylAutoReplaceSql::Exists(const QString &source)
{
    std::vector<Row> rows;
    return LookupRows(source, rows) && rows.size() == 1;
}

bool TVylAutoReplaceSql::Get(const QString &source, TAutoReplaceInfo &entry)
{
    std::vector<Row> rows;
    if (!LookupRows(source, rows) || rows.size() != 1)
        return false;
    entry = EntryFrom(rows.front());
    return true;
}

// The ordered walk reads its rows straight into entries: it runs over the whole list when
// the list editor opens.
namespace {
// The ordered walk over one connection, straight into entries.
bool WalkConnection(sqlite3 *db, QList<TAutoReplaceInfo> &entries)
{
    sqlite3_stmt *statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, WalkSql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const auto text = [statement](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    };
    // Integer columns as numbers; anything else read as text, 0 when not a number.
    const auto number = [statement, &text](int column) {
        return sqlite3_column_type(statement, column) == SQLITE_INTEGER ? sqlite3_column_int(statement, column)
                                                                       : ToInt(text(column));
    };
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (sqlite3_column_count(statement) < 6)
            continue;
        TAutoReplaceInfo entry;
        entry.Source = text(0);
        entry.Replacement = AutoReplaceText::Unescape(text(1));
        entry.Removable = number(2);
        entry.DateAdded = number(3);
        entry.LastUsed = number(4);
        entry.UsageCount = number(5);
        entries.append(std::move(entry));
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}
} // namespace

bool TVylAutoReplaceSql::WalkRows(QList<TAutoReplaceInfo> &entries)
{
    entries.clear();
    m_walk.clear();
    entries.reserve(std::max(m_count, 0));
    return WalkConnection(m_db, entries);
}

bool TVylAutoReplaceSql::ReadFile(const QString &fileName, QList<TAutoReplaceInfo> &entries)
{
    entries.clear();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_create_collation(db, "AnsiNoCase", SQLITE_UTF8, nullptr, AnsiNoCaseCollation);
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 250);
    const bool ok = WalkConnection(db, entries);
    sqlite3_close(db);
    return ok;
}

QList<TAutoReplaceInfo> TVylAutoReplaceSql::ReadAll()
{
    const int n = EntryCount();
    QList<TAutoReplaceInfo> entries;
    WalkRows(entries);
    if (int(entries.size()) != n) {
        // An index built under another collation of that name walks in the wrong order or
        // misses rows: rebuilding it under ours mends that.
        Exec("REINDEX AnsiNoCase");
        NoteEverythingChanged();
        WalkRows(entries);
    }
    m_cursor = -1;
    return entries;
}

bool TVylAutoReplaceSql::First(TAutoReplaceInfo &entry)
{
    m_walk = ReadAll();
    if (m_walk.empty()) {
        m_cursor = -1;
        return false;
    }
    entry = m_walk.front();
    m_cursor = 1;
    return true;
}

bool TVylAutoReplaceSql::Next(TAutoReplaceInfo &entry)
{
    if (m_cursor < 1 || m_cursor >= int(m_walk.size())) {
        m_cursor = -1;
        return false;
    }
    entry = m_walk.at(m_cursor);
    ++m_cursor;
    return true;
}

void TVylAutoReplaceSql::Add(const QString &source, const QString &replacement)
{
    const qint32 today = DateNumber(Today());
    if (Exec(InsertSql, {Text(AutoReplaceText::Escape(source)), Text(AutoReplaceText::Escape(replacement)), Number(0),
                         Number(today), Number(0), Number(0)})) {
        if (m_count >= 0)
            ++m_count;
        NoteChange(AutoReplaceText::Escape(source));
    } else {
        WriteFailed();
    }
}

void TVylAutoReplaceSql::Change(const QString &source, const QString &replacement)
{
    bool ok;
    if (ResetUsageOnChange())
        ok = Exec("update AutoReplace set replace_with=?, date_added=?, usage_count=? where source=?",
                  {Text(AutoReplaceText::Escape(replacement)), Number(DateNumber(Today())), Number(0),
                   Text(AutoReplaceText::Escape(source))});
    else
        ok = Exec("update AutoReplace set replace_with=? where source=?",
                  {Text(AutoReplaceText::Escape(replacement)), Text(AutoReplaceText::Escape(source))});
    if (ok)
        NoteChange(AutoReplaceText::Escape(source));
    else
        WriteFailed();
}

void TVylAutoReplaceSql::Delete(const QString &source)
{
    if (Exec("delete from AutoReplace where source=?", {Text(AutoReplaceText::Escape(source))})) {
        if (m_count >= 0)
            m_count = std::max(0, m_count - sqlite3_changes(m_db));
        NoteChange(AutoReplaceText::Escape(source));
    } else {
        WriteFailed();
    }
}

void TVylAutoReplaceSql::DeleteUnused(int weeks)
{
    const qint32 cutoff = DateNumber(Today().addDays(-7 * qint64(weeks)));
    if (!Exec("delete from AutoReplace where last_used > 0 and last_used < ? and can_remove=0", {Number(cutoff)}))
        TypingSounds().DefaultBeep();
    m_count = -1;
    NoteEverythingChanged();
}

void TVylAutoReplaceSql::DeleteNeverUsed(int weeks)
{
    const qint32 cutoff = DateNumber(Today().addDays(-7 * qint64(weeks)));
    if (!Exec("delete from AutoReplace where date_added < ? and usage_count=0 and can_remove=0", {Number(cutoff)}))
        TypingSounds().DefaultBeep();
    m_count = -1;
    NoteEverythingChanged();
}
