/*
 * Tests the services TSettingsManager offers beyond plain keys: projects, the elapsed-time timer,
 * page counters, auto-text slots, unit conversion, the help file path, file dialog filters and the
 * auto-replace store. The Fixture builds the manager with no view or editor. It can inject a
 * FakeStore through the store factory and replaces the clock with a settable time, so timer tests
 * move time forward by editing now. Both the factory and the clock are in place before
 * LoadGlobalSettings, so the load already uses them.
 */
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "common/appinfo.h"
#include "testenv.h"

namespace {
// Records every call the manager makes on the auto-replace store as text, in order, so a test can
// compare the whole sequence. IsOpen reports true once a file name has been set.
struct FakeStore : AutoReplaceStoreHandle {
    QString file;
    QString redirect; // the store settles on this file instead, when set
    QStringList calls;
    void SetFileName(const QString &f) override
    {
        // With redirect set, the store ignores the requested name, so a test can see whether the
        // manager records the name it asked for or the name the store reports.
        file = redirect.isEmpty() ? f : redirect;
        calls << "SetFileName:" + f;
    }
    QString FileName() const override { return file; }
    bool IsOpen() const override { return !file.isEmpty(); }
    void SetActive(bool a) override { calls << QStringLiteral("SetActive:%1").arg(a); }
    void DeleteUnused(int w) override { calls << QStringLiteral("DeleteUnused:%1").arg(w); }
    void DeleteNeverUsed(int w) override { calls << QStringLiteral("DeleteNeverUsed:%1").arg(w); }
    void SetResetUsageCount(bool r) override { calls << QStringLiteral("Reset:%1").arg(r); }
};

struct Fixture {
    IniStorage storage;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    // Set by the factory lambda when the manager calls it and not owned here, because the
    // unique_ptr goes to the manager. It stays null when withStore is false.
    FakeStore *store = nullptr;
    // Held by pointer because the manager has to be built inside the constructor body, after the
    // ini data is loaded and the factory is chosen.
    std::unique_ptr<TSettingsManager> settings;
    explicit Fixture(const QByteArray &ini = QByteArray(), bool withStore = false)
    {
        storage.file().loadFromData(ini);
        TSettingsManager::StoreFactory factory;
        // When withStore is false, an empty factory is passed, which leaves the manager without an
        // auto-replace store.
        if (withStore)
            factory = [this] {
                auto s = std::make_unique<FakeStore>();
                store = s.get();
                return s;
            };
        settings = std::make_unique<TSettingsManager>(storage, nullptr, nullptr, factory);
        // Set before LoadGlobalSettings so any time the load reads comes from now.
        settings->SetClock([this] { return now; });
        settings->LoadGlobalSettings();
    }
    QString raw(const QString &section, const QString &key) const
    {
        return storage.file().value(section, key).value_or(QStringLiteral("<missing>"));
    }
};
}

class TestSettingsServices : public QObject {
    Q_OBJECT
private slots:
    // CreateProject copies a chosen set of working keys from TMainForm into the new project
    // section, selects the project and runs a full state save there. Keys outside that set, like
    // EachPhotoApart and JpegQuality here, are absent and read as defaults.
    void createProjectCopiesTheWorkingSettings()
    {
        Fixture f("[TMainForm]\nEachPhotoApart=1\nLastPictFile=/scans/a.jpg\nNumPixels2Move=40\nText3=hello\n"
                  "PdfResolution=150\nJpegQuality=80\nAlternateLeftRightRotation=1\nZoom=200\n");
        f.settings->CreateProject("Book");
        const QString sec = "TMainForm\\Projects\\Book";
        QCOMPARE(f.settings->ProjectName(), QStringLiteral("Book"));
        QCOMPARE(f.raw("TMainForm", "ProjectName"), QStringLiteral("Book"));
        QCOMPARE(f.raw("TMainForm\\Projects", "Item0"), QStringLiteral("Book"));
        QCOMPARE(f.raw(sec, "LastPictFile"), QStringLiteral("/scans/a.jpg"));
        QCOMPARE(f.raw(sec, "NumPixels2Move"), QStringLiteral("40"));
        QCOMPARE(f.raw(sec, "Text3"), QStringLiteral("hello"));
        QCOMPARE(f.raw(sec, "PdfResolution"), QStringLiteral("150"));
        QCOMPARE(f.raw(sec, "JpegQuality"), QStringLiteral("<missing>"));
        QCOMPARE(f.raw(sec, "AlternateLeftRightRotation"), QStringLiteral("1"));
        // keys not copied start with their defaults
        QCOMPARE(f.raw(sec, "EachPhotoApart"), QStringLiteral("<missing>"));
        QCOMPARE(f.settings->EachPhotoApart(), false);
        // the full state save ran into the new project
        QVERIFY(f.storage.file().valueExists(sec, "Zoom"));
        // With no view attached, the save still writes Zoom but leaves CurrentImagePage absent.
        QCOMPARE(f.raw(sec, "CurrentImagePage"), QStringLiteral("<missing>"));
    }

    // After two of three projects are deleted, the list is renumbered from Item0 and the stale
    // Item keys are removed, leaving just Count and Item0.
    void projectListShrinks()
    {
        Fixture f;
        f.settings->CreateProject("A");
        f.settings->CreateProject("B");
        f.settings->CreateProject("C");
        QCOMPARE(f.raw("TMainForm\\Projects", "Count"), QStringLiteral("3"));
        f.settings->DeleteProject("A");
        f.settings->DeleteProject("B");
        QCOMPARE(f.storage.file().keys("TMainForm\\Projects"), (QStringList{"Count", "Item0"}));
        QCOMPARE(f.raw("TMainForm\\Projects", "Count"), QStringLiteral("1"));
        QCOMPARE(f.raw("TMainForm\\Projects", "Item0"), QStringLiteral("C"));
    }

    // DeleteProject matches names regardless of case. It refuses the selected project (sEL matches
    // Sel, and nothing changes) and ignores unknown names. Deleting "a" removes the A section and
    // the sections nested under it, but not AB, whose name merely starts with A.
    void deleteRules()
    {
        Fixture f("[TMainForm]\nProjectName=Sel\n[TMainForm\\Projects]\nCount=3\nItem0=A\nItem1=AB\nItem2=Sel\n"
                  "[TMainForm\\Projects\\A]\nX=1\n[TMainForm\\Projects\\A\\Sub]\nY=1\n[TMainForm\\Projects\\AB]\nZ=1\n"
                  "[TMainForm\\Projects\\Sel]\nW=1\n");
        f.settings->DeleteProject("sEL");
        QCOMPARE(f.settings->ProjectNames().size(), 3);
        QVERIFY(f.storage.file().sectionExists("TMainForm\\Projects\\Sel"));
        f.settings->DeleteProject("nothere");
        QCOMPARE(f.settings->ProjectNames().size(), 3);
        f.settings->DeleteProject("a");
        QCOMPARE(f.settings->ProjectNames(), (QStringList{"AB", "Sel"}));
        QVERIFY(!f.storage.file().sectionExists("TMainForm\\Projects\\A"));
        QVERIFY(!f.storage.file().sectionExists("TMainForm\\Projects\\A\\Sub"));
        QCOMPARE(f.raw("TMainForm\\Projects\\AB", "Z"), QStringLiteral("1"));
    }

    // Renaming moves a project's section to the new name, and with SortProjects=1 the list stays
    // sorted. Renaming the selected project also updates ProjectName and keeps its settings
    // readable.
    void renameRules()
    {
        Fixture f("[TMainForm]\nProjectName=Sel\nSortProjects=1\n[TMainForm\\Projects]\nCount=2\nItem0=Other\nItem1=Sel\n"
                  "[TMainForm\\Projects\\Other]\nDescription=o\n[TMainForm\\Projects\\Sel]\nDescription=s\n");
        // "other" matches Other regardless of case; the list comes back sorted with Alpha first.
        f.settings->RenameProject("other", "Alpha");
        QCOMPARE(f.settings->ProjectName(), QStringLiteral("Sel"));
        QCOMPARE(f.settings->ProjectNames(), (QStringList{"Alpha", "Sel"}));
        QCOMPARE(f.raw("TMainForm\\Projects\\Alpha", "Description"), QStringLiteral("o"));
        QVERIFY(!f.storage.file().sectionExists("TMainForm\\Projects\\Other"));
        f.settings->RenameProject("Sel", "Zed");
        QCOMPARE(f.settings->ProjectName(), QStringLiteral("Zed"));
        QCOMPARE(f.raw("TMainForm", "ProjectName"), QStringLiteral("Zed"));
        QCOMPARE(f.settings->Description(), QStringLiteral("s"));
        // a name in another case than the selected one's spelling leaves ProjectName alone
        Fixture g("[TMainForm]\nProjectName=book\n[TMainForm\\Projects]\nCount=1\nItem0=Book\n");
        g.settings->RenameProject("Book", "Novel");
        QCOMPARE(g.settings->ProjectName(), QStringLiteral("book"));
    }

    // Switching to Book reads its NumPixels2Move of 60. Switching to an empty name returns to the
    // TMainForm scope with its default 25 and stores an empty ProjectName. SelectStartupProject
    // matches regardless of case and takes the list's spelling, and it leaves the selection
    // unchanged for unknown or empty names.
    void switchAndStartupSelection()
    {
        Fixture f("[TMainForm\\Projects]\nCount=1\nItem0=Book\n[TMainForm\\Projects\\Book]\nZoomStep=1\nNumPixels2Move=60\n");
        f.settings->SwitchProject("Book");
        QCOMPARE(f.settings->NumPixels2Move(), 60);
        // leaving saved the old scope's full state
        QCOMPARE(f.raw("TMainForm", "Zoom"), QStringLiteral("100"));
        f.settings->SwitchProject("");
        QCOMPARE(f.settings->NumPixels2Move(), 25);
        QCOMPARE(f.raw("TMainForm", "ProjectName"), QString());

        f.settings->SelectStartupProject("BOOK");
        QCOMPARE(f.settings->ProjectName(), QStringLiteral("Book"));
        f.settings->SelectStartupProject("unknown");
        QCOMPARE(f.settings->ProjectName(), QStringLiteral("Book"));
        f.settings->SelectStartupProject("");
        QCOMPARE(f.settings->ProjectName(), QStringLiteral("Book"));
    }

    // Time runs on the fixture clock. An hour of running shows 1:00:00, ten paused minutes add
    // nothing, and 90 more running seconds make AccumulateTime store 3690 seconds, which TimeSpent
    // returns as a fraction of a day.
    void timer()
    {
        Fixture f;
        QCOMPARE(f.settings->ElapsedTime(), 0.0);
        f.settings->SetTimerEnabled(true);
        f.now = f.now.addSecs(3600);
        QCOMPARE(f.settings->FormatElapsedTime(), QStringLiteral(" 1:00:00 "));
        f.settings->SetTimerPaused(true);
        f.now = f.now.addSecs(600);
        QCOMPARE(f.settings->FormatElapsedTime(), QStringLiteral(" 1:00:00 "));
        f.settings->SetTimerPaused(false);
        f.now = f.now.addSecs(90);
        // AccumulateTime folds the running interval into TimeSpent, so the next 10 seconds count
        // from here: 3690 + 10 = 3700 after the save.
        f.settings->AccumulateTime();
        QCOMPARE(qRound(f.settings->TimeSpent() * 86400), 3690);
        // a full state save adds the running time too
        f.now = f.now.addSecs(10);
        f.settings->SaveWorkState(true);
        QCOMPARE(qRound(f.settings->TimeSpent() * 86400), 3700);
        // an unreadable stored time counts as 0 inside the accumulation
        f.storage.writeString("TMainForm\\TimeSpent", "garbage");
        f.now = f.now.addSecs(5);
        f.settings->AccumulateTime();
        // Just the 5 seconds since the last accumulation remain, so the garbage was counted as 0.
        QCOMPARE(qRound(f.settings->TimeSpent() * 86400), 5);
    }

    // Elapsed time prints as m:ss below an hour and h:mm:ss from an hour on, with one space on
    // each side. Fractions of a second are dropped (3599.9 shows 59:59), and hours do not wrap at
    // 24.
    void formatElapsed_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << " 0:00 ";
        QTest::newRow("59:59.9") << 3599.9 << " 59:59 ";
        QTest::newRow("1:02:03") << 3723.0 << " 1:02:03 ";
        QTest::newRow("26 hours") << 26 * 3600.0 << " 26:00:00 ";
    }
    void formatElapsed()
    {
        QFETCH(double, seconds);
        // The function takes days, so the seconds are divided by 86400.
        QTEST(TSettingsManager::FormatElapsedDays(seconds / 86400.0), "text");
    }

    // Type 0 counts in plain numbers. Type 1 alternates a number and its v form, so start 1 yields
    // 1, 1v, 2, 2v. Start 0 under type 1 yields an error text first, and an unknown type yields
    // only an error text.
    void counter_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("number") << 0 << 7 << QStringList{"7", "8"};
        QTest::newRow("folio") << 1 << 1 << QStringList{"1", "1v", "2", "2v"};
        QTest::newRow("folio zero") << 1 << 0 << QStringList{"Unsupported value!", "1"};
        QTest::newRow("unknown") << 5 << 1 << QStringList{"ERROR: unknown counter type"};
    }
    void counter()
    {
        QFETCH(int, type);
        QFETCH(int, start);
        QFETCH(QStringList, texts);
        Fixture f;
        f.settings->SetCounterType(type);
        f.settings->SetCounterValue(start);
        for (const QString &expected : texts)
            QCOMPARE(f.settings->NextCounterText(), expected);
        // Each call advances CounterValue by one, even a call that returned an error text, so the
        // stored value is start plus the number of calls: 0 + 2 = 2 for the folio zero row.
        QCOMPARE(f.raw("TMainForm", "CounterValue"), QString::number(start + texts.size()));
    }

    // Slots -1 and 10 are out of range and write no key containing "Text"; slot 9 is stored and
    // read back, and slot 10 reads empty.
    void autoTextSlots()
    {
        Fixture f;
        f.settings->SetAutoText(-1, "x");
        f.settings->SetAutoText(10, "x");
        QCOMPARE(f.storage.file().keys("TMainForm").filter("Text").size(), 0);
        f.settings->SetAutoText(9, "nine");
        QCOMPARE(f.settings->AutoText(9), QStringLiteral("nine"));
        QCOMPARE(f.settings->AutoText(10), QString());
    }

    // Under the default type 1, 2.54 units make 72 points, and 1.0 gives 72/2.54 ≈ 28.3, rounded
    // to 28. Type 0 maps one unit to 72 points, so 1.5 gives 108 and 36 points give 0.5. The
    // unknown type 7 converts to 0.
    void units()
    {
        Fixture f;
        QCOMPARE(f.settings->UnitsToPoints(2.54), 72);
        QCOMPARE(f.settings->UnitsToPoints(1.0), 28);
        QCOMPARE(f.settings->PointsToUnits(72), 2.54);
        f.settings->SetMeasurementType(0);
        QCOMPARE(f.settings->UnitsToPoints(1.5), 108);
        QCOMPARE(f.settings->PointsToUnits(36), 0.5);
        f.settings->SetMeasurementType(7);
        QCOMPARE(f.settings->PointsToUnits(36), 0.0);
    }

    // At load an .rtf help path is replaced by help.chm in the program folder, and just the file
    // name is written back. An empty value resolves to the same file. SetHelpFilePath also stores
    // the file name alone.
    void helpFile()
    {
        Fixture f("[TMainForm]\nHelpFile=C:\\Program Files\\Quillora\\help.rtf\n");
        QCOMPARE(f.settings->HelpFilePath(), AppInfo::ProgramFolder() + "/help.chm");
        QCOMPARE(f.raw("TMainForm", "HelpFile"), QStringLiteral("help.chm"));
        Fixture g("[TMainForm]\nHelpFile=\n");
        QCOMPARE(g.settings->HelpFilePath(), AppInfo::ProgramFolder() + "/help.chm");
        g.settings->SetHelpFilePath("/opt/q/helpnl.chm");
        QCOMPARE(g.raw("TMainForm", "HelpFile"), QStringLiteral("helpnl.chm"));
    }

    // FilterEntry builds a "description (pattern)|pattern" pair. The boolean arguments add further
    // formats, and with both set the list splits into 22 pieces ending in *.pdf.
    void filters()
    {
        QCOMPARE(TSettingsManager::FilterEntry("Png files", "*.png"), QStringLiteral("Png files (*.png)|*.png"));
        QVERIFY(TSettingsManager::ImageFilesFilter(true).endsWith(";*.pcd;*.pdf"));
        QCOMPARE(TSettingsManager::ImageFilterList(false, false),
                 QStringLiteral("Jp(e)g files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bmp files (*.bmp)|*.bmp|Png files (*.png)|*.png"));
        const QStringList all = TSettingsManager::ImageFilterList(true, true).split('|');
        QCOMPARE(all.size(), 22);
        QCOMPARE(all.last(), QStringLiteral("*.pdf"));
        QVERIFY(TSettingsManager::TextOpenFilter().startsWith("Rich Text files (*.rtf)|*.rtf|Image files ("));
        QVERIFY(TSettingsManager::TextOpenFilter().endsWith("|All files (*.*)|*.*"));
    }

    // At load with AutoReplace on, the manager activates the store, gives it the file, purges
    // unused items with the stored interval of 6 and applies ResetUsageCount, in that order. No
    // DeleteNeverUsed call appears here.
    void autoReplaceStoreFollowsTheScope()
    {
        Fixture f("[TMainForm]\nAutoReplace=1\nAutoReplaceFile=/x/list.qad\nDeleteUnusedARItems=1\nUnusedARItemsInterval=6\nResetUsageCount=1\n", true);
        QVERIFY(f.store);
        QCOMPARE(f.store->calls, (QStringList{"SetActive:1", "SetFileName:/x/list.qad", "DeleteUnused:6", "Reset:1"}));
        // the store settles on another file: that one is recorded
        f.store->redirect = "/y/other.qad";
        f.settings->SetAutoReplaceFile("/x/new.qad");
        QCOMPARE(f.raw("TMainForm", "AutoReplaceFile"), QStringLiteral("/y/other.qad"));
        // without a store nothing happens
        Fixture g;
        g.settings->SetAutoReplaceFile("/x/new.qad");
        QCOMPARE(g.raw("TMainForm", "AutoReplaceFile"), QStringLiteral("<missing>"));
    }
};

QUILLORA_TEST_MAIN(TestSettingsServices)
#include "tst_settingsservices.moc"
