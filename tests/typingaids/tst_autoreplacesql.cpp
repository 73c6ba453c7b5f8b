// The auto-replacement list on real SQLite files: the schema and Info rows of a new file,
// the extension rule, the import of an old ".qac" list, the version upgrade, look-up with
// counting, escaping, the order of the walk, pruning by date, and files that are broken,
// read-only or locked by another connection.
#include "typingaids/autoreplacesql.h"

#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "soundrecorder.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include "immutablefile.h"
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const QDate Today(2024, 3, 29);

// A connection of the test's own, to look at or prepare files behind the store's back.
class TRawDb {
public:
    explicit TRawDb(const QString &path, int (*collation)(void *, int, const void *, int, const void *) = nullptr)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        if (collation)
            sqlite3_create_collation(m_db, "AnsiNoCase", SQLITE_UTF8, nullptr, collation);
    }
    ~TRawDb() { sqlite3_close(m_db); }
    bool Exec(const QString &sql) { return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The rows of a query, columns joined by "|".
    QStringList Rows(const QString &sql)
    {
        QStringList rows;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return {QStringLiteral("error")};
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                 sqlite3_column_bytes(st, c)));
            rows.append(columns.join(QLatin1Char('|')));
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

int Collation(void *, int na, const void *a, int nb, const void *b)
{
    return AutoReplaceText::AnsiNoCaseCompare(QByteArrayView(static_cast<const char *>(a), na),
                                              QByteArrayView(static_cast<const char *>(b), nb));
}

int ReversedCollation(void *, int na, const void *a, int nb, const void *b)
{
    return -AutoReplaceText::AnsiNoCaseCompare(QByteArrayView(static_cast<const char *>(a), na),
                                               QByteArrayView(static_cast<const char *>(b), nb));
}

// What the store told the user, in order.
QStringList *g_problems = nullptr;

std::unique_ptr<TVylAutoReplaceSql> MakeStore(const QString &fileName = QString())
{
    auto store = std::make_unique<TVylAutoReplaceSql>();
    store->SetToday([] { return Today; });
    store->SetProblemHandler([](const QString &text, bool duringTyping) {
        if (g_problems)
            g_problems->append((duringTyping ? QStringLiteral("typing: ") : QStringLiteral("opening: ")) + text);
    });
    if (!fileName.isEmpty())
        store->SetFileName(fileName);
    return store;
}

QStringList Walk(TVylAutoReplaceBase &store)
{
    QStringList sources;
    TAutoReplaceInfo entry;
    for (bool ok = store.First(entry); ok; ok = store.Next(entry))
        sources.append(entry.Source);
    return sources;
}

} // namespace

class TestAutoReplaceSql : public QObject
{
    Q_OBJECT

private slots:
    void newFileHasSchemaAndInfo();
    void extensionRule_data();
    void extensionRule();
    void settingsRewriteTheName_data();
    void settingsRewriteTheName();
    void oldListIsImported();
    void versionUpgradeRebuildsSourceIndex();
    void lookupIsExactAndCountsTheUse();
    void escaping_data();
    void escaping();
    void addChangeDelete();
    void walkOrder();
    void pruning_data();
    void pruning();
    void brokenFiles_data();
    void brokenFiles();
    void readOnlyFile();
    void lockedFile();
    void refusedListIsToldAndOpensOnceMended_data();
    void refusedListIsToldAndOpensOnceMended();
    void unwritableListSuppressesReplacementsAndIsToldOnce();
    void twoWindowsOnOneListBothReplaceAndCount();
    void importThatCannotBeStoredSaysWhy();
    void listOnAReadOnlyMediumIsTold();
    void changesSinceAStamp();
    void ansiNoCaseCompare_data();
    void ansiNoCaseCompare();
};

void TestAutoReplaceSql::newFileHasSchemaAndInfo()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto store = MakeStore(path);
    QCOMPARE(store->FileName(), path);
    QVERIFY(QFile::exists(path));
    QVERIFY(store->Active());
    QVERIFY(store->IsOpen());
    QCOMPARE(store->EntryCount(), 0);
    TAutoReplaceInfo entry;
    QVERIFY(!store->First(entry));

    TRawDb db(path);
    QCOMPARE(db.Rows("select type, name from sqlite_master order by type, name"),
             QStringList({"index|CollatedSourceIdx", "index|DateAddedIdx", "index|LastUsedIdx",
                          "index|UsageCountIdx", "index|sqlite_autoindex_AutoReplace_1",
                          "index|sqlite_autoindex_Info_1", "table|AutoReplace", "table|Info"}));
    QCOMPARE(db.Rows("select iname, ivalue from Info order by iname"), QStringList({"Created|20240329", "Version|1.0"}));
    QCOMPARE(db.Rows("select sql from sqlite_master where name='AutoReplace'"),
             QStringList("CREATE TABLE AutoReplace (source varchar(255) primary key, replace_with varchar(255), "
                         "can_remove int, date_added int, last_used int, usage_count int)"));
}

void TestAutoReplaceSql::extensionRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("qad") << "words.qad" << true;
    QTest::newRow("upper case QAD") << "WORDS.QAD" << false;
    QTest::newRow("mixed case Qad") << "words.Qad" << false;
    QTest::newRow("txt") << "words.txt" << false;
    QTest::newRow("no extension") << "words" << false;
    QTest::newRow("dot in folder only") << "my.lists/words" << false;
}

void TestAutoReplaceSql::extensionRule()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QString folder = TestEnv::FreshFolder();
    QDir().mkpath(QFileInfo(folder + "/" + name).path());
    auto store = MakeStore();
    store->SetActive(true);
    store->SetFileName(folder + "/" + name);
    QCOMPARE(store->FileName(), accepted ? folder + "/" + name : QString());
    QCOMPARE(store->Active(), accepted);
    QCOMPARE(QFile::exists(folder + "/" + name), accepted);
}

void TestAutoReplaceSql::settingsRewriteTheName_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("qad kept") << "words.qad" << "words.qad";
    QTest::newRow("qac becomes qad") << "words.qac" << "words.qad";
    QTest::newRow("txt emptied") << "words.txt" << "";
}

// At settings load the manager gives the store the recorded name and writes back the one
// the store settled on.
void TestAutoReplaceSql::settingsRewriteTheName()
{
    QFETCH(QString, named);
    QFETCH(QString, recorded);
    const QString folder = TestEnv::FreshFolder();
    const QString ini = folder + "/Quillora.ini";
    TestEnv::WriteFile(ini, "[TMainForm]\nAutoReplace=1\nAutoReplaceFile=" + (folder + "/" + named).toUtf8() + "\n");
    IniStorage storage(ini);
    QVERIFY(storage.load());
    TSettingsManager settings(storage, nullptr, nullptr, [] { return std::make_unique<TVylAutoReplaceSql>(); });
    settings.LoadGlobalSettings();
    QCOMPARE(settings.AutoReplaceFile(), recorded.isEmpty() ? QString() : folder + "/" + recorded);
    QCOMPARE(settings.AutoReplaceStore()->FileName(), settings.AutoReplaceFile());
}

void TestAutoReplaceSql::oldListIsImported()
{
    const QString folder = TestEnv::FreshFolder();
    // Latin-1 bytes, as older lists were written; the section name is case-sensitive.
    TestEnv::WriteFile(folder + "/words.qac", "[autoreplace]\nno=never\n"
                                              "[AutoReplace]\nteh=the\nabt=about\ndont=don't\ncaf=caf\xe9\n"
                                              "=no source\nabt=twice\n"
                                              "[Other]\nxx=yy\n");
    TSoundRecorder sounds;
    auto store = MakeStore(folder + "/words.qac");
    QCOMPARE(store->FileName(), folder + "/words.qad");
    QVERIFY(QFile::exists(folder + "/words.qad"));
    // The line without a source and the second "abt" fail: one beep for the whole import.
    QCOMPARE(sounds.Count("beep"), 1);
    QCOMPARE(store->EntryCount(), 4);
    QCOMPARE(Walk(*store), QStringList({"abt", "caf", "dont", "teh"}));
    TAutoReplaceInfo entry;
    QVERIFY(store->Get("caf", entry));
    QCOMPARE(entry.Replacement, QString::fromUtf8("café"));
    QVERIFY(store->Get("abt", entry));
    QCOMPARE(entry.Replacement, "about");
    QCOMPARE(entry.DateAdded, 20240329);
    QCOMPARE(entry.UsageCount, 0);
    QCOMPARE(entry.LastUsed, 0);

    // A list named later is not filled from the old list again.
    auto other = MakeStore(folder + "/other.qad");
    QCOMPARE(other->EntryCount(), 0);
    store->SetFileName(folder + "/second.qad");
    QCOMPARE(store->EntryCount(), 0);
}

void TestAutoReplaceSql::versionUpgradeRebuildsSourceIndex()
{
    const QString path = TestEnv::FreshFolder() + "/old.qad";
    {
        // A file of version 0.0: its source index was built with another collation of that name.
        TRawDb db(path, ReversedCollation);
        QVERIFY(db.Exec("CREATE TABLE Info (iname varchar(255) primary key, ivalue varchar(255))"));
        QVERIFY(db.Exec("CREATE TABLE AutoReplace (source varchar(255) primary key, replace_with varchar(255), "
                        "can_remove int, date_added int, last_used int, usage_count int)"));
        QVERIFY(db.Exec("CREATE INDEX CollatedSourceIdx on AutoReplace (source COLLATE AnsiNoCase)"));
        QVERIFY(db.Exec("insert into Info values('Created', '20010101')"));
        for (const char *source : {"b", "abc", "Abc", "a", "ABD"})
            QVERIFY(db.Exec(QString("insert into AutoReplace values('%1', 'x', 0, 20010101, 0, 0)").arg(source)));
    }
    auto store = MakeStore(path);
    QCOMPARE(store->FileName(), path);
    QVERIFY(store->Active());
    QCOMPARE(store->InfoValue("Version"), "1.0");
    QCOMPARE(Walk(*store), QStringList({"a", "Abc", "abc", "ABD", "b"}));
    TRawDb db(path);
    QCOMPARE(db.Rows("select ivalue from Info where iname='Version'"), QStringList("1.0"));
}

void TestAutoReplaceSql::lookupIsExactAndCountsTheUse()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto store = MakeStore(path);
    store->Add("teh", "the");
    store->Add(QString::fromUtf8("für"), QString::fromUtf8("für die"));
    QCOMPARE(store->Lookup("teh", true), "the");
    QCOMPARE(store->Lookup("Teh", true), QString());
    QCOMPARE(store->Lookup("te", true), QString());
    QCOMPARE(store->Lookup(QString::fromUtf8("für"), false), QString::fromUtf8("für die"));
    QCOMPARE(store->Lookup("teh", true), "the");
    // The counts reach the file at the pause in typing.
    store->Checkpoint();
    TRawDb db(path);
    QCOMPARE(db.Rows("select usage_count, last_used from AutoReplace where source='teh'"), QStringList("2|20240329"));
    QCOMPARE(db.Rows(QString::fromUtf8("select usage_count, last_used from AutoReplace where source='für'")),
             QStringList("0|0"));

    // An inactive store finds nothing while typing, but the list can still be read.
    store->SetActive(false);
    QCOMPARE(store->Lookup("teh", true), QString());
    QVERIFY(store->Exists("teh"));
    QCOMPARE(Walk(*store), QStringList({"für", "teh"}));
}

void TestAutoReplaceSql::escaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("single quote") << "don't" << "don\\'t";
    QTest::newRow("double quote") << "say \"hi\"" << "say \\\"hi\\\"";
    QTest::newRow("backslash") << "a\\b" << "a\\\\b";
    QTest::newRow("0x14") << QString("a") + QChar(0x14) << QString("a\\") + QChar(0x14);
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << "a\\0b";
    QTest::newRow("SQL text") << "x'); drop table Info; --" << "x\\'); drop table Info; --";
}

void TestAutoReplaceSql::escaping()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto store = MakeStore(path);
    store->Add("src", value);
    QCOMPARE(store->Lookup("src", false), value);
    TAutoReplaceInfo entry;
    QVERIFY(store->Get("src", entry));
    QCOMPARE(entry.Replacement, value);
    TRawDb db(path);
    QCOMPARE(db.Rows("select replace_with from AutoReplace"), QStringList(stored));
    QCOMPARE(db.Rows("select count(*) from Info"), QStringList("2"));
    QCOMPARE(AutoReplaceText::Unescape(AutoReplaceText::Escape(value)), value);
}

void TestAutoReplaceSql::addChangeDelete()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    TSoundRecorder sounds;
    auto store = MakeStore(path);
    store->Add("abt", "about");
    QCOMPARE(store->EntryCount(), 1);
    // A source that exists already: a beep, the table unchanged.
    store->Add("abt", "other");
    QCOMPARE(sounds.Count("beep"), 1);
    QCOMPARE(store->EntryCount(), 1);
    QCOMPARE(store->Lookup("abt", false), "about");

    TRawDb db(path);
    QVERIFY(db.Exec("update AutoReplace set date_added=20240101, last_used=20240201, usage_count=7"));
    store->Change("abt", "about it");
    QCOMPARE(db.Rows("select replace_with, date_added, last_used, usage_count from AutoReplace"),
             QStringList("about it|20240101|20240201|7"));
    store->SetResetUsageCount(true);
    store->Change("abt", "around");
    QCOMPARE(db.Rows("select replace_with, date_added, last_used, usage_count from AutoReplace"),
             QStringList("around|20240329|20240201|0"));

    store->Add("b", "be");
    QCOMPARE(store->EntryCount(), 2);
    store->Delete("abt");
    QCOMPARE(store->EntryCount(), 1);
    QVERIFY(!store->Exists("abt"));
    QCOMPARE(sounds.Count("beep"), 1);

    // Many at once: empty and existing sources are refused, the rest added.
    QList<int> refused;
    QCOMPARE(store->AddMany({{"c", "see"}, {"", "x"}, {"b", "again"}, {"d", "dee"}}, &refused), 2);
    QCOMPARE(refused, QList<int>({1, 2}));
    QCOMPARE(store->EntryCount(), 3);
}

void TestAutoReplaceSql::walkOrder()
{
    auto store = MakeStore(TestEnv::FreshFolder() + "/words.qad");
    for (const char *source : {"b", "abc", "Abc", "ABD", "a", "B1", "_x", "zz", "Zz"})
        store->Add(source, "r");
    // ASCII letters without case first; sources equal so come in byte order (Abc before abc).
    QCOMPARE(Walk(*store), QStringList({"_x", "a", "Abc", "abc", "ABD", "b", "B1", "Zz", "zz"}));
    TAutoReplaceInfo entry;
    QVERIFY(store->First(entry));
    for (int i = 1; i < 9; ++i)
        QVERIFY(store->Next(entry));
    QVERIFY(!store->Next(entry));
    QVERIFY(!store->Next(entry));
}

void TestAutoReplaceSql::pruning_data()
{
    QTest::addColumn<bool>("unused");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QStringList>("rows"); // source|date_added|last_used|usage_count
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("unused 4 weeks")
        << true << 4 << QStringList({"old|20240101|20240229|3", "edge|20240101|20240301|3", "never|20230101|0|0"})
        << QStringList({"edge", "never"});
    QTest::newRow("never used 2 weeks")
        << false << 2 << QStringList({"early|20240314|0|0", "edge|20240315|0|0", "used|20240101|20240102|1"})
        << QStringList({"edge", "used"});
}

void TestAutoReplaceSql::pruning()
{
    QFETCH(bool, unused);
    QFETCH(int, weeks);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, kept);
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto store = MakeStore(path);
    QCOMPARE(store->EntryCount(), 0);
    {
        TRawDb db(path, Collation);
        for (const QString &row : rows) {
            const QStringList f = row.split('|');
            QVERIFY(db.Exec(QString("insert into AutoReplace values('%1', 'r', 0, %2, %3, %4)")
                                .arg(f[0], f[1], f[2], f[3])));
        }
        // Entries marked as not removable always stay.
        QVERIFY(db.Exec("insert into AutoReplace values('fixed', 'r', 1, 20000101, 20000101, 0)"));
    }
    QCOMPARE(store->EntryCount(), 0); // the count is cached until the pruning
    unused ? store->DeleteUnused(weeks) : store->DeleteNeverUsed(weeks);
    kept.append("fixed");
    kept.sort();
    QCOMPARE(Walk(*store), kept);
    QCOMPARE(store->EntryCount(), int(kept.size()));
}

void TestAutoReplaceSql::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("not a database") << QByteArray("text");
    QTest::newRow("tables missing") << QByteArray("empty");
    QTest::newRow("Info only, version 1.0") << QByteArray("info");
}

void TestAutoReplaceSql::brokenFiles()
{
    QFETCH(QByteArray, kind);
    const QString path = TestEnv::FreshFolder() + "/broken.qad";
    if (kind == "text") {
        TestEnv::WriteFile(path, QByteArray("This is not a database at all, just some text.\n").repeated(50));
    } else {
        TRawDb db(path);
        QVERIFY(db.Exec("create table Unrelated (x int)"));
        if (kind == "info") {
            QVERIFY(db.Exec("CREATE TABLE Info (iname varchar(255) primary key, ivalue varchar(255))"));
            QVERIFY(db.Exec("insert into Info values('Version', '1.0')"));
        }
    }
    const QByteArray before = TestEnv::ReadFile(path);
    TSoundRecorder sounds;
    QStringList problems;
    g_problems = &problems;
    const auto forget = qScopeGuard([] { g_problems = nullptr; });
    auto store = MakeStore();
    store->SetActive(true);
    store->SetFileName(path);
    // Whatever the store makes of it: nothing is found, nothing crashes, writes beep.
    QCOMPARE(store->Lookup("teh", true), QString());
    QCOMPARE(store->EntryCount(), 0);
    TAutoReplaceInfo entry;
    QVERIFY(!store->First(entry));
    QVERIFY(!store->Exists("teh"));
    if (kind == "info") {
        QCOMPARE(store->FileName(), path);
        store->Add("teh", "the");
        QCOMPARE(sounds.Count("beep"), 1);
    } else {
        // Refused: not used, but its name stays so that the user can mend the file.
        QCOMPARE(store->FileName(), path);
        QVERIFY(!store->Active());
        QVERIFY(!store->RefusalReason().isEmpty());
    }
    if (kind == "text")
        QCOMPARE(TestEnv::ReadFile(path), before);
}

void TestAutoReplaceSql::readOnlyFile()
{
    if (geteuid() == 0)
        QSKIP("file permissions do not bind the superuser, so the file cannot be made read-only here");
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    MakeStore(path)->Add("teh", "the");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    TSoundRecorder sounds;
    auto store = MakeStore(path);
    QCOMPARE(store->FileName(), path);
    QVERIFY(store->Exists("teh"));
    QCOMPARE(store->EntryCount(), 1);
    // The use cannot be counted: a beep, and the word stays as typed.
    QCOMPARE(store->Lookup("teh", true), QString());
    QCOMPARE(sounds.Count("beep"), 1);
    store->Add("abt", "about");
    QCOMPARE(sounds.Count("beep"), 2);
    QCOMPARE(store->EntryCount(), 1);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestAutoReplaceSql::lockedFile()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    TSoundRecorder sounds;
    auto store = MakeStore(path);
    store->Add("teh", "the");
    {
        // Another program holds the file for writing. The replacement does not wait for it:
        // the use is counted in memory and written once the lock is gone. Adding fails
        // with a beep.
        TRawDb other(path);
        QVERIFY(other.Exec("BEGIN EXCLUSIVE"));
        QCOMPARE(store->Lookup("teh", true), "the");
        store->Checkpoint();
        QVERIFY(store->HasPendingWrites());
        QCOMPARE(sounds.Count("beep"), 0);
        store->Add("abt", "about");
        QCOMPARE(sounds.Count("beep"), 1);
        QVERIFY(!store->Exists("abt"));
        other.Exec("ROLLBACK");
    }
    // Once the lock is gone, everything works again and the count is there.
    store->Checkpoint();
    QVERIFY(!store->HasPendingWrites());
    QCOMPARE(TRawDb(path).Rows("select usage_count from AutoReplace where source='teh'"), QStringList("1"));
    QCOMPARE(store->Lookup("teh", true), "the");
    store->Add("abt", "about");
    QCOMPARE(store->EntryCount(), 2);
}

// A list that cannot be used is told once, naming the file and why, keeps its name and
// is used as soon as it is named again after the user mended it.
void TestAutoReplaceSql::refusedListIsToldAndOpensOnceMended_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << QByteArray("text") << "file is not a database";
    QTest::newRow("empty file") << QByteArray("empty") << "it holds no replacement list";
    QTest::newRow("damaged") << QByteArray("damaged") << "malformed";
    QTest::newRow("locked by another program") << QByteArray("locked") << "locked";
}

void TestAutoReplaceSql::refusedListIsToldAndOpensOnceMended()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, reason);
    const QString folder = TestEnv::FreshFolder();
    const QString path = folder + "/words.qad";
    // A good list of 2003 entries, in the rollback journal a hand-made list has.
    const QString good = folder + "/good.qad";
    {
        auto maker = MakeStore(good);
        QList<std::pair<QString, QString>> entries{{QStringLiteral("teh"), QStringLiteral("the")}};
        for (int i = 0; i < 2002; ++i)
            entries.append({QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("word number %1").arg(i)});
        QCOMPARE(maker->AddMany(entries), 2003);
    }
    QVERIFY(TRawDb(good).Exec("PRAGMA journal_mode=DELETE"));
    const QByteArray goodBytes = TestEnv::ReadFile(good);
    std::unique_ptr<TRawDb> locker;
    if (kind == "text") {
        TestEnv::WriteFile(path, QByteArray("This is not a database at all, just some text.\n").repeated(50));
    } else if (kind == "empty") {
        TestEnv::WriteFile(path, QByteArray());
    } else if (kind == "damaged") {
        // Pages in the middle overwritten, as a bad sector or a broken copy leaves them.
        QByteArray bytes = goodBytes;
        QVERIFY(bytes.size() > 8 * 4096);
        for (int i = 3 * 4096; i < 6 * 4096; ++i)
            bytes[i] = char(0x5a);
        TestEnv::WriteFile(path, bytes);
    } else {
        TestEnv::WriteFile(path, goodBytes);
        locker = std::make_unique<TRawDb>(path);
        QVERIFY(locker->Exec("BEGIN EXCLUSIVE"));
        QVERIFY(locker->Exec("update AutoReplace set usage_count=1"));
    }
    QStringList problems;
    g_problems = &problems;
    const auto forget = qScopeGuard([] { g_problems = nullptr; });
    auto store = MakeStore();
    store->SetActive(true);
    store->SetFileName(path);
    QVERIFY(!store->Active());
    QCOMPARE(store->FileName(), path);
    QCOMPARE(store->Lookup("teh", true), QString());
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].startsWith("opening: ") && problems[0].contains(path) && problems[0].contains(reason),
             qPrintable(problems[0]));
    // The settings keep the name (no write-back of an empty one).
    {
        const QString ini = folder + "/Quillora.ini";
        TestEnv::WriteFile(ini, QStringLiteral("[TMainForm]\nAutoReplace=1\nAutoReplaceFile=%1\n").arg(path).toUtf8());
        IniStorage storage(ini);
        QVERIFY(storage.load());
        TSettingsManager settings(storage, nullptr, nullptr, [] { return std::make_unique<TVylAutoReplaceSql>(); });
        settings.LoadGlobalSettings();
        QCOMPARE(settings.AutoReplaceFile(), path);
    }
    // Named again unchanged: tried again, not told again.
    store->SetFileName(path);
    QVERIFY(!store->Active());
    QCOMPARE(problems.size(), 1);

    // Mended: the next time it is named it opens, with all its entries.
    locker.reset();
    TestEnv::WriteFile(path, goodBytes);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    store->SetFileName(path);
    QVERIFY(store->Active());
    QVERIFY(store->RefusalReason().isEmpty());
    QCOMPARE(store->EntryCount(), 2003);
    QCOMPARE(store->Lookup("teh", true), "the");
    QCOMPARE(problems.size(), 1);
}

// A list that refuses the counts (made immutable while the program runs): told once,
// while typing; from then on no replacement is made (its use could not be counted), each
// with a beep; the counts are tried again at each pause and written once the file can be.
void TestAutoReplaceSql::unwritableListSuppressesReplacementsAndIsToldOnce()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    QStringList problems;
    g_problems = &problems;
    const auto forget = qScopeGuard([] { g_problems = nullptr; });
    auto store = MakeStore(path);
    store->SetActive(true);
    store->Add("teh", "the");
    if (!TestEnv::SetImmutable(path, true))
        QSKIP("the immutable flag cannot be set here (needs root on ext4 or the like)");
    const auto mutableAgain = qScopeGuard([&] { TestEnv::SetImmutable(path, false); });
    TSoundRecorder sounds;
    QCOMPARE(store->Lookup("teh", true), "the");
    store->Checkpoint();
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].startsWith("typing: ") && problems[0].contains(path), qPrintable(problems[0]));
    QCOMPARE(sounds.Count("beep"), 1);
    QVERIFY(store->HasPendingWrites());
    // Suppressed, with a beep each; told no more.
    QCOMPARE(store->Lookup("teh", true), QString());
    QCOMPARE(store->Lookup("teh", true), QString());
    QCOMPARE(sounds.Count("beep"), 3);
    store->Checkpoint();
    QCOMPARE(problems.size(), 1);

    QVERIFY(TestEnv::SetImmutable(path, false));
    store->Checkpoint();
    QVERIFY(!store->HasPendingWrites());
    QCOMPARE(store->Lookup("teh", true), "the");
    store->Checkpoint();
    store.reset();
    QCOMPARE(TRawDb(path).Rows("select usage_count from AutoReplace where source='teh'"), QStringList("2"));
    QCOMPARE(problems.size(), 1);
}

// Two windows on one list: neither holds its lock while the user types, so both replace
// every word, and both windows' uses are counted.
void TestAutoReplaceSql::twoWindowsOnOneListBothReplaceAndCount()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto first = MakeStore(path);
    first->SetActive(true);
    first->Add("teh", "the");
    auto second = MakeStore(path);
    second->SetActive(true);
    TSoundRecorder sounds;
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(first->Lookup("teh", true), "the");
        QCOMPARE(second->Lookup("teh", true), "the");
    }
    // And the other program can write meanwhile.
    second->Add("abt", "about");
    QVERIFY(first->Exists("abt"));
    first->Checkpoint();
    second->Checkpoint();
    QCOMPARE(sounds.Count("beep"), 0);
    QCOMPARE(TRawDb(path).Rows("select usage_count from AutoReplace where source='teh'"), QStringList("20"));
}

// An import that the list cannot take stores nothing and says why, instead of counting
// entries it did not keep or blaming the entries.
void TestAutoReplaceSql::importThatCannotBeStoredSaysWhy()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto store = MakeStore(path);
    store->Add("b", "be");
    QList<std::pair<QString, QString>> entries;
    for (int i = 0; i < 301; ++i)
        entries.append({QStringLiteral("s%1").arg(i), QStringLiteral("replacement %1").arg(i)});
    entries.append({QStringLiteral("b"), QStringLiteral("again")});
    QList<int> refused;
    QString failure;
    {
        TRawDb other(path);
        QVERIFY(other.Exec("BEGIN EXCLUSIVE"));
        QCOMPARE(store->AddMany(entries, &refused, &failure), 0);
        QVERIFY2(failure.contains("locked"), qPrintable(failure));
        QVERIFY(refused.isEmpty());
        other.Exec("ROLLBACK");
    }
    QCOMPARE(store->EntryCount(), 1);
    QCOMPARE(store->AddMany(entries, &refused, &failure), 301);
    QVERIFY(failure.isEmpty());
    QCOMPARE(refused, QList<int>({301}));
    QCOMPARE(store->EntryCount(), 302);
}

void TestAutoReplaceSql::ansiNoCaseCompare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("equal") << "abc" << "abc" << 0;
    QTest::newRow("case only: bytes decide") << "Abc" << "abc" << -1;
    QTest::newRow("case ignored first") << "abc" << "ABD" << -1;
    QTest::newRow("prefix first") << "ab" << "ABC" << -1;
    QTest::newRow("underscore before letters") << "_" << "a" << -1;
    QTest::newRow("underscore after upper case when folded") << "Z" << "_" << 1;
    QTest::newRow("non-ASCII after ASCII") << QString::fromUtf8("é") << "z" << 1;
}

void TestAutoReplaceSql::ansiNoCaseCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    QCOMPARE(AutoReplaceText::AnsiNoCaseCompare(a, b), result);
    QCOMPARE(AutoReplaceText::AnsiNoCaseCompare(b, a), -result);
}

// A list on a read-only medium (a CD, a write-protected stick) is told with its name and
// why, at once when it is named; nothing is replaced from it, nothing crashes.
void TestAutoReplaceSql::listOnAReadOnlyMediumIsTold()
{
    TestEnv::ScratchMount medium(1 << 20);
    if (!medium.isMounted())
        QSKIP("a file system of its own cannot be mounted here (needs root)");
    const QString path = medium.path() + "/words.qad";
    MakeStore(path)->Add("teh", "the");
    QVERIFY(medium.makeReadOnly());
    QStringList problems;
    g_problems = &problems;
    const auto forget = qScopeGuard([] { g_problems = nullptr; });
    TSoundRecorder sounds;
    auto store = MakeStore();
    store->SetActive(true);
    store->SetFileName(path);
    QCOMPARE(store->FileName(), path);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].contains(path), qPrintable(problems[0]));
    QCOMPARE(store->Lookup("teh", true), QString());
    store->Checkpoint();
    QCOMPARE(problems.size(), 1);
}

QUILLORA_TEST_MAIN(TestAutoReplaceSql)
#include "tst_autoreplacesql.moc"

// What the list editor asks on re-activation: the sources written through the store since
// its stamp, or everything when it cannot say (another connection, many rows, a long gap).
void TestAutoReplaceSql::changesSinceAStamp()
{
    const QString path = TestEnv::FreshFolder() + "/words.qad";
    auto store = MakeStore(path);
    for (const char *source : {"alpha", "beta", "gamma"})
        store->Add(source, "x");
    const quint64 start = store->ChangeStamp();
    QCOMPARE(store->ChangesSince(start).sources, QStringList());
    QVERIFY(!store->ChangesSince(start).everything);

    // A use counted while typing is a change once it is in the file.
    QCOMPARE(store->Lookup("beta", true), "x");
    QCOMPARE(store->ChangesSince(start).sources, QStringList());
    store->Checkpoint();
    store->Add("delta", "y");
    store->Change("alpha", "z");
    store->Delete("gamma");
    QCOMPARE(store->Lookup("beta", true), "x");
    store->Checkpoint();
    TVylAutoReplaceSql::TChanges changes = store->ChangesSince(start);
    QVERIFY(!changes.everything);
    QCOMPARE(changes.sources, QStringList({"beta", "delta", "alpha", "gamma"}));
    TAutoReplaceInfo entry;
    QVERIFY(store->GetStored("beta", entry));
    QCOMPARE(entry.UsageCount, 2);
    QVERIFY(!store->GetStored("gamma", entry));
    // A later stamp sees only what came after it.
    QVERIFY(store->ChangesSince(changes.stamp).sources.isEmpty());

    // Another connection's commit: the store cannot say which rows.
    const quint64 beforeOther = store->ChangeStamp();
    {
        TRawDb db(path, Collation);
        QVERIFY(db.Exec("update AutoReplace set usage_count=9 where source='alpha'"));
    }
    QVERIFY(store->ChangesSince(beforeOther).everything);
    const quint64 afterOther = store->ChangesSince(beforeOther).stamp;
    QVERIFY(!store->ChangesSince(afterOther).everything);
    QCOMPARE(store->EntryCount(), 3);

    // Many rows at once, and more changes than the log keeps.
    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < 5000; ++i)
        many.append({QStringLiteral("w%1").arg(i), QStringLiteral("r")});
    QCOMPARE(store->AddMany(many), 5000);
    QVERIFY(store->ChangesSince(afterOther).everything);
    const quint64 beforeMany = store->ChangeStamp();
    QVERIFY(!store->ChangesSince(beforeMany).everything);
    for (int i = 0; i < 5000; ++i)
        QCOMPARE(store->Lookup(QStringLiteral("w%1").arg(i), true), "r");
    store->Checkpoint();
    QVERIFY(store->ChangesSince(beforeMany).everything);
    const quint64 recent = store->ChangeStamp();
    store->Change("beta", "b");
    QCOMPARE(store->ChangesSince(recent).sources, QStringList("beta"));
}
