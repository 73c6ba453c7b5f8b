// The list editor window over a real list file: the sorted grid, finding a row while the
// source is typed, the keys of the edits, adding, changing and deleting, the alphanumeric
// rule, a selection offered as an entry, the no-file message, and the tab-separated import
// and export.
#include "typingaids/editautocorrectionsform.h"

#include "common/filedialogs.h"
#include "common/helprequest.h"
#include "common/messagebox.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "soundrecorder.h"
#include "testenv.h"
#include "typingaids/autoreplacelistmodel.h"
#include "typingaids/autoreplacesql.h"
#include "typingaids/autoreplacetsv.h"

#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QScrollBar>
#include <QTest>

#include <sqlite3.h>

namespace {

// A settings manager with a real store on a list file, and the window over it.
struct TFixture {
    // Builds a fresh folder with its own list file and settings file. With withFile false, no list
    // file is made and no file name is written to the settings, which the no-file cases rely on;
    // active sets the AutoReplace switch.
    explicit TFixture(const QStringList &sources, bool withFile = true, bool active = true)
    {
        folder = TestEnv::FreshFolder();
        list = folder + "/words.qad";
        if (withFile) {
            // The list is filled through a store of its own before the settings manager opens it;
            // each source gets its own text plus " replaced" as replacement, so tests can predict
            // every replacement.
            TVylAutoReplaceSql prepare(list);
            for (const QString &source : sources)
                prepare.Add(source, source + " replaced");
        }
        const QString ini = folder + "/Quillora.ini";
        TestEnv::WriteFile(ini, "[TMainForm]\nAutoReplace=" + QByteArray(active ? "1" : "0") +
                                    "\nAutoReplaceFile=" + (withFile ? list.toUtf8() : QByteArray()) + "\n");
        storage = std::make_unique<IniStorage>(ini);
        storage->load();
        // The last argument is a factory for the SQL store the manager uses; the resulting store
        // is taken back through AutoReplaceStore once the settings are loaded.
        settings = std::make_unique<TSettingsManager>(*storage, nullptr, nullptr,
                                                      [] { return std::make_unique<TVylAutoReplaceSql>(); });
        settings->LoadGlobalSettings();
        store = dynamic_cast<TVylAutoReplaceBase *>(settings->AutoReplaceStore());
        // Every message box is recorded instead of shown and answered with Ok, so no test blocks
        // on a dialog and each can count and read the messages.
        SetMessageAnswerer([this](const ShownMessage &m) {
            messages.append(m);
            return QMessageBox::Ok;
        });
        // The form asks for the selection through this lambda, which reads the field when it is
        // called, so a test can set selection after construction and before Show.
        form = std::make_unique<TEditAutoCorrectionsForm>(store, *settings, [this] { return selection; });
    }
    ~TFixture()
    {
        // The form goes first, while the message answerer still records into this fixture, and
        // then the answerers are cleared so later tests start without them.
        form.reset();
        SetMessageAnswerer({});
        SetFileDialogAnswerer({});
    }
    void Show()
    {
        form->show();
        // The form reacts to being activated, so Show waits until the window is really active
        // before a test goes on.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QStringList GridSources() const
    {
        QStringList sources;
        for (int r = 0; r < form->Model()->rowCount(); ++r)
            sources.append(form->Model()->Entry(r).Source);
        return sources;
    }

    QString folder;
    QString list;
    QString selection;
    std::unique_ptr<IniStorage> storage;
    std::unique_ptr<TSettingsManager> settings;
    // Taken from the settings manager and never deleted here.
    TVylAutoReplaceBase *store = nullptr;
    std::unique_ptr<TEditAutoCorrectionsForm> form;
    QList<ShownMessage> messages;
};

// Runs sql on the list file through a connection of its own, as another program would
// (with the ordering the list's index needs).
bool WriteAsAnotherProgram(const QString &list, const char *sql)
{
    sqlite3 *db = nullptr;
    const bool opened = sqlite3_open(list.toUtf8().constData(), &db) == SQLITE_OK;
    // SQLite refuses to write through an index whose collation it does not know, so this
    // connection registers the same case-insensitive comparison, under the name the list's schema
    // uses, before running sql.
    if (opened)
        sqlite3_create_collation(db, "AnsiNoCase", SQLITE_UTF8, nullptr,
                                 [](void *, int lengthA, const void *a, int lengthB, const void *b) {
                                     return AutoReplaceText::AnsiNoCaseCompare(
                                         QByteArrayView(static_cast<const char *>(a), lengthA),
                                         QByteArrayView(static_cast<const char *>(b), lengthB));
                                 });
    // sql may hold several statements separated by semicolons; sqlite3_exec runs them in turn, and
    // the result is true only when the file opened and every statement succeeded.
    const bool written = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed whether or not the open succeeded, since sqlite3_open can hand back a connection even
    // when it fails.
    sqlite3_close(db);
    return written;
}

} // namespace

class TestEditAutoCorrections : public QObject
{
    Q_OBJECT

private slots:
    void showsTheListInOrder();
    void typingFindsTheRow_data();
    void typingFindsTheRow();
    void rowSelectionFillsTheEdits();
    void keysMoveTheSelection();
    void addInsertsAtItsPlace();
    void addExistingChangesIt_data();
    void addExistingChangesIt();
    void addRefusesNonAlphanumeric_data();
    void addRefusesNonAlphanumeric();
    void deleteTheOnlyEntry();
    void selectionIsOffered();
    void noFileMessageOnce();
    void inactiveStoreShowsNothing();
    void tsvImportReportsRefusedLines();
    void tsvExportRoundTrip();
    void deleteKeepsTheEdits();
    void countColumnIsInSightWithAScrollBar();
    void importAndExportNeedAList();
    void importTheListCannotStoreSaysWhy();
    void exportEscapesControlCharacters();
    void reactivationShowsWhatChanged_data();
    void reactivationShowsWhatChanged();
    void entryAddedWhileTheListIsReadAgainStays();
};

void TestEditAutoCorrections::showsTheListInOrder()
{
    TFixture f({"ba", "abc", "Abd"});
    f.Show();
    // The grid orders sources without regard to case: "abc" and "Abd" come before "ba", whatever
    // order they were added in.
    QCOMPARE(f.GridSources(), QStringList({"abc", "Abd", "ba"}));
    QCOMPARE(f.form->lblCount()->text(), "3");
    QCOMPARE(f.form->Model()->data(f.form->Model()->index(0, 1)).toString(), "abc replaced");
    // Column 1 holds the replacement and column 2 the usage count, which is 0 for entries that
    // were only added.
    QCOMPARE(f.form->Model()->data(f.form->Model()->index(0, 2)).toString(), "0");
    QCOMPARE(f.form->windowTitle(), "Edit autoreplacements list");
    QVERIFY(f.form->edAutoText()->hasFocus());
    QVERIFY(f.store->EditorOpen());
    QVERIFY(f.form->minimumSize() == QSize(495, 330));
    // Help opens the page on the typing aids (F1 finds the same topic by the property).
    int topic = -1;
    // The handler takes the place of the help viewer and records the topic asked for; it is
    // cleared before the checks so later tests are not affected.
    HelpRequest::SetHandler([&topic](int t) { topic = t; });
    QTest::mouseClick(f.form->findChild<QPushButton *>(QStringLiteral("HelpBtn")), Qt::LeftButton);
    HelpRequest::SetHandler({});
    QCOMPARE(topic, 600);
    QCOMPARE(f.form->property("helpContext").toInt(), 600);
}

void TestEditAutoCorrections::typingFindsTheRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("deleteEnabled");
    // Typing selects the first row whose source sorts at or after the typed text: "ab" lands on
    // "abc", and "b" lands on "ba".
    QTest::newRow("ab selects abc") << "ab" << 0 << false;
    QTest::newRow("b selects ba") << "b" << 2 << false;
    // No source sorts after "zz", so the last row is chosen.
    QTest::newRow("zz selects the last row") << "zz" << 2 << false;
    // Delete is enabled only when the typed text matches a source exactly, case included.
    QTest::newRow("exact Abd") << "Abd" << 1 << true;
    // "abd" differs from "Abd" only in case and sorts after it, so the next row, "ba", is chosen
    // and Delete stays off.
    QTest::newRow("abd sorts after Abd") << "abd" << 2 << false;
}

void TestEditAutoCorrections::typingFindsTheRow()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(bool, deleteEnabled);
    TFixture f({"abc", "Abd", "ba"});
    f.Show();
    f.form->edAutoText()->clear();
    QTest::keyClicks(f.form->edAutoText(), typed);
    QCOMPARE(f.form->CurrentRow(), row);
    // Moving the selection while typing does not overwrite what is typed.
    QCOMPARE(f.form->edAutoText()->text(), typed);
    QCOMPARE(f.form->btnDelete()->isEnabled(), deleteEnabled);
    // Here Add depends only on whether the replacement edit holds text.
    QCOMPARE(f.form->btnAdd()->isEnabled(), !f.form->edReplaceText()->text().isEmpty());
}

void TestEditAutoCorrections::rowSelectionFillsTheEdits()
{
    TFixture f({"abc", "Abd", "ba"});
    f.Show();
    // Picking a row directly loads both its source and its replacement into the edits.
    f.form->sgAutoCorrect()->selectRow(2);
    QCOMPARE(f.form->edAutoText()->text(), "ba");
    QCOMPARE(f.form->edReplaceText()->text(), "ba replaced");
    QVERIFY(f.form->btnDelete()->isEnabled());
}

void TestEditAutoCorrections::keysMoveTheSelection()
{
    QStringList sources;
    // Zero-padded names keep text order equal to number order, so w000 is row 0 and w199 is row
    // 199.
    for (int i = 0; i < 200; ++i)
        sources.append(QString("w%1").arg(i, 3, 10, QLatin1Char('0')));
    TFixture f(sources);
    f.Show();
    QLineEdit *edit = f.form->edAutoText();
    QCOMPARE(f.form->CurrentRow(), 0);
    // Down moves one row and, unlike typing, copies the new row's source into the edit with the
    // whole text selected.
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(f.form->CurrentRow(), 1);
    QCOMPARE(edit->text(), "w001");
    QCOMPARE(edit->selectedText(), "w001");
    // Two presses from row 1: the second finds row 0 already current and stays there.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(f.form->CurrentRow(), 0);
    // PageSize depends on the grid's height, so the test checks only that it is a real page of
    // fewer than 200 rows.
    const int page = f.form->PageSize();
    QVERIFY(page > 1 && page < 200);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QCOMPARE(f.form->CurrentRow(), page);
    QTest::keyClick(edit, Qt::Key_PageUp);
    QCOMPARE(f.form->CurrentRow(), 0);
    // Ctrl+End and Ctrl+Home jump to the last row and the first row.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.form->CurrentRow(), 199);
    QCOMPARE(edit->text(), "w199");
    // Down on the last row keeps it, and the key goes no further.
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(f.form->CurrentRow(), 199);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(f.form->CurrentRow(), 0);
    // Home alone moves the edit's caret only.
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Home);
    QCOMPARE(edit->cursorPosition(), 0);
    QCOMPARE(f.form->CurrentRow(), 0);
}

void TestEditAutoCorrections::addInsertsAtItsPlace()
{
    TFixture f({"abc", "Abd", "ba"});
    f.Show();
    // "ab2" sorts before "abc" because the digit 2 comes before the letter c.
    f.form->edAutoText()->setText("ab2");
    f.form->edReplaceText()->setText("second");
    QVERIFY(f.form->btnAdd()->isEnabled());
    // Return in the replacement edit adds the entry, as the Add button does.
    QTest::keyClick(f.form->edReplaceText(), Qt::Key_Return);
    QCOMPARE(f.GridSources(), QStringList({"ab2", "abc", "Abd", "ba"}));
    QCOMPARE(f.form->lblCount()->text(), "4");
    // The new row becomes the current row.
    QCOMPARE(f.form->CurrentRow(), 0);
    QCOMPARE(f.store->Lookup("ab2", false), "second");
    // At the end of the list as well.
    f.form->edAutoText()->setText("zz");
    f.form->btnAddClick();
    QCOMPARE(f.GridSources().last(), "zz");
    QCOMPARE(f.form->lblCount()->text(), "5");
    // The source edit now matches an entry, so Delete turns on.
    QVERIFY(f.form->btnDelete()->isEnabled());
    // The list file alone, copied now without its log, already holds both entries.
    const QString copy = f.folder + "/copy.qad";
    QVERIFY(QFile::copy(f.list, copy));
    TVylAutoReplaceSql copied(copy);
    QVERIFY(copied.Exists("ab2"));
    QVERIFY(copied.Exists("zz"));
}

void TestEditAutoCorrections::addExistingChangesIt_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("counters kept") << false;
    QTest::newRow("counters reset") << true;
}

void TestEditAutoCorrections::addExistingChangesIt()
{
    QFETCH(bool, reset);
    TFixture f({"abc", "Abd", "ba"});
    // With reset on, changing an entry sets its usage count back to 0; with reset off, the count
    // survives the change.
    f.store->SetResetUsageCount(reset);
    // Each lookup with true counts one use, so Abd reaches 2 before the window opens.
    f.store->Lookup("Abd", true);
    f.store->Lookup("Abd", true);
    f.Show();
    QCOMPARE(f.form->Model()->data(f.form->Model()->index(1, 2)).toString(), "2");
    f.form->edAutoText()->setText("Abd");
    f.form->edReplaceText()->setText("changed");
    // Adding a source that already exists changes its replacement in place instead of adding a
    // row, so the count stays at 3.
    f.form->btnAddClick();
    QCOMPARE(f.GridSources(), QStringList({"abc", "Abd", "ba"}));
    QCOMPARE(f.form->lblCount()->text(), "3");
    QCOMPARE(f.form->Model()->data(f.form->Model()->index(1, 1)).toString(), "changed");
    QCOMPARE(f.form->Model()->data(f.form->Model()->index(1, 2)).toString(), reset ? "0" : "2");
}

void TestEditAutoCorrections::addRefusesNonAlphanumeric_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("blank") << "a b";
    QTest::newRow("hyphen") << "a-b";
    QTest::newRow("apostrophe") << "don't";
}

void TestEditAutoCorrections::addRefusesNonAlphanumeric()
{
    QFETCH(QString, source);
    TFixture f({"abc"});
    f.Show();
    f.form->edAutoText()->setText(source);
    f.form->edReplaceText()->setText("x");
    f.form->btnAddClick();
    // Exactly one message is shown, and nothing is stored.
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.messages.first().caption, "Autoreplacement");
    QCOMPARE(f.messages.first().text, "The replacement source should only contain alphanumeric characters!");
    QCOMPARE(f.GridSources(), QStringList("abc"));
    QCOMPARE(f.store->EntryCount(), 1);
    // Accented letters and digits are alphanumeric.
    f.form->edAutoText()->setText(QString::fromUtf8("déjà2"));
    f.form->btnAddClick();
    // The replacement edit still holds "x"; the message count staying at 1 shows that no second
    // refusal came.
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.store->EntryCount(), 2);
}

void TestEditAutoCorrections::deleteTheOnlyEntry()
{
    TFixture f({"abc"});
    f.Show();
    f.form->edAutoText()->setText("abc");
    QVERIFY(f.form->btnDelete()->isEnabled());
    // Deleting the last entry leaves an empty grid, and Delete turns off because no row is left to
    // match.
    f.form->btnDeleteClick();
    QCOMPARE(f.form->Model()->rowCount(), 0);
    QCOMPARE(f.form->lblCount()->text(), "0");
    QVERIFY(!f.form->btnDelete()->isEnabled());
    QCOMPARE(f.store->EntryCount(), 0);
}

void TestEditAutoCorrections::selectionIsOffered()
{
    TFixture f({"abc"});
    // Set before Show; the form reads it through the fixture's lambda.
    f.selection = "teh";
    f.Show();
    // The selection fills both edits, with the source selected so that typing over it replaces it.
    QCOMPARE(f.form->edAutoText()->text(), "teh");
    QCOMPARE(f.form->edReplaceText()->text(), "teh");
    QCOMPARE(f.form->edAutoText()->selectedText(), "teh");
}

void TestEditAutoCorrections::noFileMessageOnce()
{
    // No list file and no file name in the settings.
    TFixture f({}, false);
    f.Show();
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.messages.first().caption, "Autoreplacement");
    QCOMPARE(f.messages.first().text, "Before you can use autoreplacements you first need to set a filename in options!");
    QCOMPARE(f.form->Model()->rowCount(), 0);
    QVERIFY(!f.form->btnAdd()->isEnabled());
    f.form->edAutoText()->setText("abc");
    f.form->edReplaceText()->setText("x");
    // Without a list, Add stays off even with both edits filled.
    QVERIFY(!f.form->btnAdd()->isEnabled());
    // Activated again: no second message.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(f.form.get());
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QCOMPARE(f.messages.size(), 1);
}

void TestEditAutoCorrections::inactiveStoreShowsNothing()
{
    TFixture f({"abc"}, true, false);
    // Opening the existing file made the store active; the options switch it off again.
    f.store->SetActive(false);
    f.Show();
    QCOMPARE(f.form->Model()->rowCount(), 0);
    f.form->edAutoText()->setText("abc");
    f.form->edReplaceText()->setText("x");
    // An inactive store shows no rows and offers neither Add nor Delete, though both edits hold
    // text.
    QVERIFY(!f.form->btnAdd()->isEnabled());
    QVERIFY(!f.form->btnDelete()->isEnabled());
}

void TestEditAutoCorrections::tsvImportReportsRefusedLines()
{
    TFixture f({"abc"});
    f.Show();
    const QString tsv = f.folder + "/team.tsv";
    TestEnv::WriteFile(tsv, QString::fromUtf8("teh\tthe\n"
                                              "no tab here\n"
                                              "\n"
                                              "abc\tdouble\n"
                                              "a b\tblank in source\n"
                                              "\tno source\n"
                                              "nl\tline one\\nline two\n"
                                              "für\tfür die\r\n")
                                 .toUtf8());
    // Every file dialog is answered with the prepared file, so the import reads it without showing
    // a dialog.
    SetFileDialogAnswerer([&](const FileDialogOptions &) { return FileDialogResult{true, tsv, 1, false}; });
    TSoundRecorder sounds;
    f.form->btnImportClick();
    // One entry was there before, so 4 means 3 lines were added: teh, nl and für, whose CR LF line
    // ending still yields the source "für".
    QCOMPARE(f.store->EntryCount(), 4);
    QCOMPARE(f.GridSources(), QStringList({"abc", "für", "nl", "teh"}));
    // The escape \n in a replacement becomes a real line break.
    QCOMPARE(f.store->Lookup("nl", false), "line one\nline two");
    QCOMPARE(f.messages.size(), 1);
    const QString report = f.messages.first().text;
    // The report opens with the counts and then lists each refused line with its reason.
    QVERIFY2(report.startsWith("3 entries added.\n4 lines refused:\n"), qPrintable(report));
    QVERIFY2(report.contains("Line 2: no tab between source and replacement\n"
                             "Line 4: the source is in the list already\n"
                             "Line 5: the source should only contain alphanumeric characters\n"
                             "Line 6: the source is empty"),
             qPrintable(report));
}

void TestEditAutoCorrections::tsvExportRoundTrip()
{
    // Added as "b" and then "a"; the export writes them in list order.
    TFixture f({"b", "a"});
    // A replacement with both a tab and a backslash, so that both escapes are seen.
    f.store->Add("tab", "one\ttwo \\ three");
    f.Show();
    const QString tsv = f.folder + "/out.tsv";
    SetFileDialogAnswerer([&](const FileDialogOptions &) { return FileDialogResult{true, tsv, 1, false}; });
    f.form->btnExportClick();
    // Each entry is one line of source, tab and replacement, with the tab in the replacement
    // written as \t and the backslash doubled.
    QCOMPARE(TestEnv::ReadFile(tsv), QByteArray("a\ta replaced\nb\tb replaced\ntab\tone\\ttwo \\\\ three\n"));

    // A second window, over an empty list of its own, imports the file written above.
    TFixture g({});
    g.Show();
    SetFileDialogAnswerer([&](const FileDialogOptions &) { return FileDialogResult{true, tsv, 1, false}; });
    g.form->btnImportClick();
    // The import turns the escapes back into the tab and the single backslash.
    QCOMPARE(g.store->Lookup("tab", false), "one\ttwo \\ three");
    QCOMPARE(g.store->EntryCount(), 3);
}

QUILLORA_TEST_MAIN(TestEditAutoCorrections)
#include "tst_editautocorrections.moc"

// After Delete the edits keep what the user typed (the next row is not loaded into
// them), so Enter right after cannot change another entry.
void TestEditAutoCorrections::deleteKeepsTheEdits()
{
    TFixture f({"abc", "abd", "abe"});
    f.Show();
    f.form->edAutoText()->setText("abd");
    f.form->edReplaceText()->setText("typed anew");
    // Delete acts on the source typed into the edit, "abd", which matches exactly.
    f.form->btnDeleteClick();
    QCOMPARE(f.GridSources(), QStringList({"abc", "abe"}));
    QCOMPARE(f.form->edAutoText()->text(), "abd");
    QCOMPARE(f.form->edReplaceText()->text(), "typed anew");
    QVERIFY(f.form->edAutoText()->hasFocus());
    // Enter adds the deleted source back; the neighbour is untouched.
    QTest::keyClick(f.form->edAutoText(), Qt::Key_Return);
    QCOMPARE(f.GridSources(), QStringList({"abc", "abd", "abe"}));
    QCOMPARE(f.store->Lookup("abe", false), "abe replaced");
    QCOMPARE(f.store->Lookup("abd", false), "typed anew");
}

// With more rows than fit, the scroll bar takes room and the columns still fit the view:
// the usage count is never under the scroll bar or off to the side.
void TestEditAutoCorrections::countColumnIsInSightWithAScrollBar()
{
    QStringList sources;
    for (int i = 0; i < 200; ++i)
        sources.append(QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0')));
    TFixture f(sources);
    f.Show();
    QTableView *grid = f.form->sgAutoCorrect();
    // The scroll bar may appear only after layout has run, so QTRY waits for it.
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    // The last size is the form's minimum size.
    for (const QSize size : {QSize(560, 420), QSize(900, 600), QSize(495, 330)}) {
        f.form->resize(size);
        QApplication::processEvents();
        // The right edge of the count column, in viewport coordinates, must not pass the
        // viewport's width.
        const int right = grid->columnViewportPosition(2) + grid->columnWidth(2);
        QVERIFY2(right <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(grid->viewport()->width())));
        // The replacement column keeps a usable width at each size.
        QVERIFY(grid->columnWidth(1) > 20);
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
    }
}

void TestEditAutoCorrections::importAndExportNeedAList()
{
    {
        // The inner scope ends this fixture, and with it the message answerer it set, before the
        // second fixture sets its own.
        TFixture f({}, false);
        f.Show();
        QVERIFY(!f.form->findChild<QPushButton *>("btnImport")->isEnabled());
        QVERIFY(!f.form->findChild<QPushButton *>("btnExport")->isEnabled());
        f.form->edAutoText()->setText("abc");
        // Typing does not turn Import on while there is no list.
        QVERIFY(!f.form->findChild<QPushButton *>("btnImport")->isEnabled());
    }
    TFixture f({"abc"});
    f.Show();
    QVERIFY(f.form->findChild<QPushButton *>("btnImport")->isEnabled());
    QVERIFY(f.form->findChild<QPushButton *>("btnExport")->isEnabled());
}

// An import the list cannot take (held by another program) stores nothing and says so,
// with the reason, instead of reporting entries added or blaming the lines.
void TestEditAutoCorrections::importTheListCannotStoreSaysWhy()
{
    TFixture f({"abc"});
    f.Show();
    const QString tsv = f.folder + "/team.tsv";
    TestEnv::WriteFile(tsv, "teh\tthe\nabt\tabout\nabc\tagain\n");
    SetFileDialogAnswerer([&](const FileDialogOptions &) { return FileDialogResult{true, tsv, 1, false}; });
    // A second connection takes an exclusive lock on the list for the whole import and releases it
    // only after the import has returned.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(f.list).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    TSoundRecorder sounds;
    f.form->btnImportClick();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(f.messages.size(), 1);
    const QString report = f.messages.first().text;
    // The message says that nothing was added, mentions the lock and names the list file.
    QVERIFY2(report.startsWith("No entries were added") && report.contains("locked") && report.contains(f.list),
             qPrintable(report));
    QVERIFY(!report.contains("in the list already"));
    // Still just the one entry the fixture made; none of the three lines got in.
    QCOMPARE(f.store->EntryCount(), 1);
}

// NUL and 0x14 (kept by older lists) go into the export as visible escapes, and an import
// of that file gives them back.
void TestEditAutoCorrections::exportEscapesControlCharacters()
{
    TFixture f({"abc"});
    // The replacement holds NUL, the control 0x14 and, for contrast, the plain characters
    // backslash, x, 1 and 4.
    const QString odd = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0x14) + QStringLiteral("c\\x14");
    f.store->Add("ctl", odd);
    f.Show();
    const QString tsv = f.folder + "/out.tsv";
    SetFileDialogAnswerer([&](const FileDialogOptions &) { return FileDialogResult{true, tsv, 1, false}; });
    f.form->btnExportClick();
    const QByteArray bytes = TestEnv::ReadFile(tsv);
    // Neither raw control byte reaches the file.
    QVERIFY(!bytes.contains('\0') && !bytes.contains('\x14'));
    // NUL is written as \0 and the real 0x14 as \x14, and the literal backslash before x14 is
    // doubled, so an import can tell the real control character from text that only looks like its
    // escape.
    QVERIFY2(bytes.contains("ctl\ta\\0b\\x14c\\\\x14\n"), bytes.constData());
    const AutoReplaceTsv::TParsed parsed = AutoReplaceTsv::Parse(bytes);
    // Two entries, abc and ctl; ctl comes second in the file's order.
    QCOMPARE(parsed.Entries.size(), 2);
    QCOMPARE(parsed.Entries.at(1).second, odd);
}

// What changed in the list while another window was active shows when the editor is
// active again: only those rows are read again, unless another program wrote the file.
void TestEditAutoCorrections::reactivationShowsWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<bool>("wholeList");
    QTest::newRow("uses counted while typing") << "typed" << QStringList{"alpha", "beta", "gamma"} << "0 2 0" << false;
    QTest::newRow("entry added") << "added" << QStringList{"alpha", "beta", "delta", "gamma"} << "0 0 0 0" << false;
    QTest::newRow("entry deleted") << "deleted" << QStringList{"alpha", "gamma"} << "0 0" << false;
    QTest::newRow("replacement changed") << "changed" << QStringList{"alpha", "beta", "gamma"} << "0 0 0" << false;
    QTest::newRow("another program wrote the file")
        << "other program" << QStringList{"alpha", "beta", "epsilon", "gamma"} << "7 0 0 0" << true;
    QTest::newRow("nothing") << "nothing" << QStringList{"alpha", "beta", "gamma"} << "0 0 0" << false;
}

void TestEditAutoCorrections::reactivationShowsWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(QStringList, sources);
    QFETCH(QString, counts);
    QFETCH(bool, wholeList);
    TFixture f({"alpha", "beta", "gamma"});
    f.Show();
    // "gam" selects gamma, at row 2, before the window loses activation.
    QTest::keyClicks(f.form->edAutoText(), "gam");
    QCOMPARE(f.form->CurrentRow(), 2);

    // Another window takes activation, as the main window would while the editor stays open.
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Each change is made through the store or the file while the editor is inactive, so only
    // reactivation can bring it to the grid.
    if (change == "typed") {
        QCOMPARE(f.store->Lookup("beta", true), "beta replaced");
        QCOMPARE(f.store->Lookup("beta", true), "beta replaced");
    } else if (change == "added") {
        f.store->Add("delta", "delta replaced");
    } else if (change == "deleted") {
        f.store->Delete("beta");
    } else if (change == "changed") {
        f.store->Change("beta", "beta anew");
    } else if (change == "other program") {
        // Another program on the list keeps its ordering index as this one does.
        QVERIFY(WriteAsAnotherProgram(f.list, "update AutoReplace set usage_count=7 where source='alpha'; "
                                              "insert into AutoReplace values('epsilon', 'e', 0, 20240101, 0, 0)"));
    }

    // The spy starts after the changes, so it counts only what reactivation does: a whole reset
    // for another program's write, and row updates for everything else.
    QSignalSpy resets(f.form->Model(), &QAbstractItemModel::modelReset);
    QApplication::setActiveWindow(f.form.get());
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // Another program's write is read on another thread; the grid takes it when it arrives.
    if (wholeList)
        QTRY_COMPARE(resets.size(), 1);
    // Counts follow grid order; in the typed case beta, the second row, shows its two uses.
    QCOMPARE(f.GridSources(), sources);
    QStringList shown;
    for (int r = 0; r < f.form->Model()->rowCount(); ++r)
        shown << f.form->Model()->data(f.form->Model()->index(r, 2)).toString();
    QCOMPARE(shown.join(' '), counts);
    QCOMPARE(f.form->lblCount()->text(), QString::number(sources.size()));
    QCOMPARE(resets.size(), wholeList ? 1 : 0);
    if (change == "changed")
        QCOMPARE(f.form->Model()->Entry(1).Replacement, "beta anew");
    // What was typed stays and its row is still found.
    QCOMPARE(f.form->edAutoText()->text(), "gam");
    // The current row follows gamma wherever it now is: row 3 after delta is added, and row 1
    // after beta is deleted.
    QCOMPARE(f.form->Model()->Entry(f.form->CurrentRow()).Source, "gamma");
    // The next key finds its row in the list as it is now.
    QTest::keyClick(f.form->edAutoText(), Qt::Key_End);
    // "gamma" now matches a source exactly, which is why Delete turns on.
    QTest::keyClicks(f.form->edAutoText(), "ma");
    QCOMPARE(f.form->Model()->Entry(f.form->CurrentRow()).Source, "gamma");
    QVERIFY(f.form->btnDelete()->isEnabled());
}

// While another program's write is read again in the background, the window goes on: an
// entry added meanwhile is in the grid once the read arrives, beside the other program's.
void TestEditAutoCorrections::entryAddedWhileTheListIsReadAgainStays()
{
    TFixture f({"alpha", "beta", "gamma"});
    f.Show();
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Written while the editor is inactive, so reactivation starts a read of the whole list in the
    // background.
    QVERIFY(WriteAsAnotherProgram(f.list, "insert into AutoReplace values('epsilon', 'e', 0, 20240101, 0, 0)"));
    QSignalSpy resets(f.form->Model(), &QAbstractItemModel::modelReset);
    QApplication::setActiveWindow(f.form.get());
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // This add happens before that read has arrived.
    f.form->edAutoText()->setText("zeta");
    f.form->edReplaceText()->setText("z");
    // Return in the source edit adds the entry.
    QTest::keyClick(f.form->edAutoText(), Qt::Key_Return);
    // Once the reset comes, the grid holds both the other program's epsilon and the entry added in
    // the meantime.
    QTRY_COMPARE(resets.size(), 1);
    QCOMPARE(f.GridSources(), QStringList({"alpha", "beta", "epsilon", "gamma", "zeta"}));
    QCOMPARE(f.form->lblCount()->text(), "5");
    // The new entry is still the current row after the reset.
    QCOMPARE(f.form->Model()->Entry(f.form->CurrentRow()).Source, "zeta");
}
