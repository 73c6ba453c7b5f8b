/*
 * Exercises TSettingsManager against an in-memory IniStorage, with fake view and editor targets in
 * place of the image view and the text editor. Each test builds a Fixture from ini text, which
 * loads that text and runs LoadGlobalSettings once. The test then checks either the getters or the
 * raw strings left in the store. The fakes return whatever state a test puts in them and record
 * what the manager pushes back, so reads and writes can be traced in both directions. The
 * table-driven test names a getter per row and looks it up in a map of lambdas to compare one int
 * result.
 */
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "testenv.h"

namespace {
// Hands the preset state to the manager when asked for the current image state, and keeps the last
// settings pushed plus a push count; defaultsOfAnEmptyFile expects that count to be 1 right after
// loading.
struct FakeView : ImageViewSettingsTarget {
    ImageViewState state;
    ImageViewSettings pushed;
    int pushes = 0;
    ImageViewState CurrentImageState() const override { return state; }
    void ApplyImageViewSettings(const ImageViewSettings &s) override
    {
        pushed = s;
        ++pushes;
    }
};

// Supplies a fixed selection start and paragraph to the manager and keeps the last paragraph the
// manager applies, so saving and restoring paragraph defaults can be checked without a real
// editor.
struct FakeEditor : EditorSettingsTarget {
    int selStart = 0;
    ParagraphDefaults paragraph;
    ParagraphDefaults applied;
    int SelectionStart() const override { return selStart; }
    ParagraphDefaults CurrentParagraph() const override { return paragraph; }
    void ApplyParagraph(const ParagraphDefaults &p) override { applied = p; }
};

// Loads the given ini text into a store and a manager over it.
struct Fixture {
    IniStorage storage;
    FakeView view;
    FakeEditor editor;
    // Declared after storage, view and editor because members are constructed in declaration
    // order, and the manager receives references to all three.
    TSettingsManager settings{storage, &view, &editor};
    explicit Fixture(const QByteArray &ini = QByteArray())
    {
        // The data is loaded before LoadGlobalSettings so the manager's first read sees it; the
        // default empty array gives an empty file and therefore every default.
        storage.file().loadFromData(ini);
        settings.LoadGlobalSettings();
    }
    QString raw(const QString &section, const QString &key) const
    {
        // Returns "<missing>" for an absent key so tests can tell a key that was never written
        // from one written as an empty string, as the LastEditFile check needs.
        return storage.file().value(section, key).value_or(QStringLiteral("<missing>"));
    }
};
}

class TestSettingsManager : public QObject {
    Q_OBJECT
private slots:
    // With nothing in the file, each getter yields its default, so the numbers below are the
    // manager's defaults.
    void defaultsOfAnEmptyFile()
    {
        Fixture f;
        TSettingsManager &s = f.settings;
        QCOMPARE(s.LoadFilesOnStartup(), true);
        QCOMPARE(s.RememberTextZoom(), true);
        QCOMPARE(s.TextZoom(), 100);
        QCOMPARE(s.ZoomStep(), 10);
        QCOMPARE(s.AutoSaveInterval(), 15);
        QCOMPARE(s.GoBackToEditor(), true);
        QCOMPARE(s.CorrectTwoCaps(), true);
        QCOMPARE(s.ExceptionIJ(), true);
        QCOMPARE(s.MeasurementType(), 1);
        QCOMPARE(s.HintHidePause(), 4000);
        QCOMPARE(s.ShowHints(), true);
        QCOMPARE(s.StretchFilterZoomedIn(), 5);
        QCOMPARE(s.StretchFilterZoomedOut(), 6);
        QCOMPARE(s.IndentAmount(), 36);
        QCOMPARE(s.Panel1Height(), 29);
        QCOMPARE(s.Panel1HeightMaximized(), 29);
        QCOMPARE(s.RememberPictSettings(), true);
        QCOMPARE(s.MoveOnEnter(), true);
        QCOMPARE(s.NumPixels2Move(), 25);
        QCOMPARE(s.InsertFileDefinition(), QStringLiteral("%n[%f]%n%n"));
        QCOMPARE(s.CounterValue(), 1);
        QCOMPARE(s.CurrentImagePage(), 1);
        QCOMPARE(s.ImageHighlighterHeight(), 100);
        QCOMPARE(s.ImageHighlighterBrightness(), 110);
        QCOMPARE(s.PdfResolution(), 75);
        QCOMPARE(s.JpegQuality(), 80);
        QCOMPARE(s.UnusedARItemsInterval(), 4);
        QCOMPARE(s.NeverusedARItemsInterval(), 2);
        // a fresh scope receives the new time notation at its first load
        QCOMPARE(f.raw("TMainForm", "TimeSpent"), QStringLiteral("00000000000000000000"));
        QCOMPARE(f.raw("TMainForm", "TimerNotation"), QStringLiteral("1"));
        // Loading pushes the image settings to the view exactly once.
        QCOMPARE(f.view.pushes, 1);
    }

    // Each row gives ini lines placed under [TMainForm], the getter to call and the int it should
    // return, with booleans compared as 0 or 1. The rows pin down clamping and fallbacks: TextZoom
    // 600 and 9 both read as 100 while 250 stays, and Panel1Height 28 reads 29 while 300 stays.
    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("getter");
        QTest::addColumn<int>("expected");
        QTest::newRow("TextZoom 600 reads 100") << QByteArray("TextZoom=600") << "TextZoom" << 100;
        QTest::newRow("TextZoom 9 reads 100") << QByteArray("TextZoom=9") << "TextZoom" << 100;
        QTest::newRow("TextZoom 250") << QByteArray("TextZoom=250") << "TextZoom" << 250;
        // With RememberTextZoom off, a stored zoom is ignored and the default 100 is returned.
        QTest::newRow("TextZoom not remembered") << QByteArray("TextZoom=250\nRememberTextZoom=0") << "TextZoom" << 100;
        // A value of 2 reads as off for RememberTextZoom and LoadFilesOnStartup but as on for
        // AutoSave, so boolean keys do not share one parsing rule.
        QTest::newRow("RememberTextZoom 2 is off") << QByteArray("RememberTextZoom=2") << "RememberTextZoom" << 0;
        QTest::newRow("AutoSave 2 is on") << QByteArray("AutoSave=2") << "AutoSave" << 1;
        QTest::newRow("LoadFilesOnStartup 2 is off") << QByteArray("LoadFilesOnStartup=2") << "LoadFilesOnStartup" << 0;
        QTest::newRow("Panel1Height 28 reads 29") << QByteArray("Panel1Height=28") << "Panel1Height" << 29;
        QTest::newRow("Panel1Height 300") << QByteArray("Panel1Height=300") << "Panel1Height" << 300;
        // A missing Panel1HeightMaximized takes Panel1Height's value, and the next row shows that
        // 28, below the minimum, also falls back to Panel1Height (300) rather than to 29.
        QTest::newRow("Panel1HeightMaximized missing") << QByteArray("Panel1Height=300") << "Panel1HeightMaximized" << 300;
        QTest::newRow("Panel1HeightMaximized 28") << QByteArray("Panel1Height=300\nPanel1HeightMaximized=28") << "Panel1HeightMaximized" << 300;
        QTest::newRow("LeftPanelWidth 0 reads 1") << QByteArray("LeftPanelWidth=0") << "LeftPanelWidth" << 1;
        QTest::newRow("sbsImgPanelWidthMaximized") << QByteArray("sbsImgPanelWidth=500") << "sbsImgPanelWidthMaximized" << 500;
        // A rotation of 7 is out of range and reads 0, while 3 is kept.
        QTest::newRow("ImageRotation 7 reads 0") << QByteArray("ImageRotation=7") << "ImageRotation" << 0;
        QTest::newRow("ImageRotation 3") << QByteArray("ImageRotation=3") << "ImageRotation" << 3;
        QTest::newRow("StretchFilterZoomedIn 7 reads 5") << QByteArray("StretchFilterZoomedIn=7") << "StretchFilterZoomedIn" << 5;
        QTest::newRow("StretchFilterZoomedOut -1 reads 6") << QByteArray("StretchFilterZoomedOut=-1") << "StretchFilterZoomedOut" << 6;
        // An empty value reads as 0 but letters give the default 10, so empty and unparsable text
        // are handled differently.
        QTest::newRow("empty integer reads 0") << QByteArray("ZoomStep=") << "ZoomStep" << 0;
        QTest::newRow("letters read the default") << QByteArray("ZoomStep=abc") << "ZoomStep" << 10;
        QTest::newRow("LastEditPos negative reads 0") << QByteArray("LastEditPos=-5") << "LastEditPos" << 0;
        // With no VertPictPos stored, the getter takes DefVertPictPos.
        QTest::newRow("VertPictPos defaults to DefVertPictPos") << QByteArray("DefVertPictPos=40") << "VertPictPos" << 40;
        // IsLeftPage is read with HorizontalPositioningType 1 but not with 0; HorStartPosRight is
        // read with 2 but not with 1. In the unread cases the getter stays 0.
        QTest::newRow("IsLeftPage unread with type 0") << QByteArray("IsLeftPage=1") << "IsLeftPage" << 0;
        QTest::newRow("IsLeftPage read with type 1") << QByteArray("IsLeftPage=1\nHorizontalPositioningType=1") << "IsLeftPage" << 1;
        QTest::newRow("HorStartPosRight unread with type 1") << QByteArray("HorStartPosRight=9\nHorizontalPositioningType=1") << "HorStartPosRight" << 0;
        QTest::newRow("HorStartPosRight read with type 2") << QByteArray("HorStartPosRight=9\nHorizontalPositioningType=2") << "HorStartPosRight" << 9;
    }
    void readingRules()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, getter);
        // The row's lines are wrapped in a [TMainForm] section header, so every row key lands in
        // the program-wide section.
        Fixture f("[TMainForm]\n" + ini + "\n");
        TSettingsManager &s = f.settings;
        // The lambdas let one table cover getters of different return types; bool results are cast
        // to int.
        const QHash<QString, std::function<int()>> getters{
            {"TextZoom", [&] { return s.TextZoom(); }},
            {"RememberTextZoom", [&] { return int(s.RememberTextZoom()); }},
            {"AutoSave", [&] { return int(s.AutoSave()); }},
            {"LoadFilesOnStartup", [&] { return int(s.LoadFilesOnStartup()); }},
            {"Panel1Height", [&] { return s.Panel1Height(); }},
            {"Panel1HeightMaximized", [&] { return s.Panel1HeightMaximized(); }},
            {"LeftPanelWidth", [&] { return s.LeftPanelWidth(); }},
            {"sbsImgPanelWidthMaximized", [&] { return s.sbsImgPanelWidthMaximized(); }},
            {"ImageRotation", [&] { return s.ImageRotation(); }},
            {"StretchFilterZoomedIn", [&] { return s.StretchFilterZoomedIn(); }},
            {"StretchFilterZoomedOut", [&] { return s.StretchFilterZoomedOut(); }},
            {"ZoomStep", [&] { return s.ZoomStep(); }},
            {"LastEditPos", [&] { return s.LastEditPos(); }},
            {"VertPictPos", [&] { return s.VertPictPos(); }},
            {"IsLeftPage", [&] { return int(s.IsLeftPage()); }},
            {"HorStartPosRight", [&] { return s.HorStartPosRight(); }},
        };
        // Guards against a row naming a getter with no entry, which would otherwise call an empty
        // std::function and throw.
        QVERIFY(getters.contains(getter));
        QTEST(getters[getter](), "expected");
    }

    // Setters check their value before writing. An out-of-range value is either replaced by a
    // default or dropped, some boundary values are stored as given, and a value equal to the
    // cached one is not rewritten.
    void writingRules()
    {
        Fixture f;
        TSettingsManager &s = f.settings;
        // AutoSaveInterval: 0 and 121 are stored as 15; the cached value writes nothing.
        s.SetAutoSaveInterval(30);
        QCOMPARE(f.raw("TMainForm", "AutoSaveInterval"), QStringLiteral("30"));
        s.SetAutoSaveInterval(0);
        QCOMPARE(f.raw("TMainForm", "AutoSaveInterval"), QStringLiteral("15"));
        s.SetAutoSaveInterval(121);
        QCOMPARE(f.raw("TMainForm", "AutoSaveInterval"), QStringLiteral("15"));
        // Removing the key first makes a skipped write visible as an absent key rather than an
        // unchanged one.
        f.storage.file().deleteKey("TMainForm", "AutoSaveInterval");
        s.SetAutoSaveInterval(15);
        QCOMPARE(f.raw("TMainForm", "AutoSaveInterval"), QStringLiteral("<missing>"));

        // ImageRotation 4 writes nothing.
        s.SetImageRotation(4);
        QCOMPARE(f.raw("TMainForm", "ImageRotation"), QStringLiteral("<missing>"));
        s.SetImageRotation(2);
        QCOMPARE(f.raw("TMainForm", "ImageRotation"), QStringLiteral("2"));

        // 501 is refused without writing anything, and reading 200 back afterwards shows that an
        // in-range zoom is taken.
        s.SetTextZoom(501);
        QCOMPARE(f.raw("TMainForm", "TextZoom"), QStringLiteral("<missing>"));
        s.SetTextZoom(200);
        QCOMPARE(s.TextZoom(), 200);

        // SetHintHidePause(50) leaves "4000" in the store, as AutoSaveInterval does with 0.
        // NumPixels2Move refuses 501 and keeps 25 but writes 0. DefaultNameOfFile 2, IndentAmount
        // 0 and PdfResolution -3 are all refused.
        s.SetHintHidePause(50);
        QCOMPARE(f.raw("TMainForm", "HintHidePause"), QStringLiteral("4000"));
        s.SetNumPixels2Move(501);
        QCOMPARE(s.NumPixels2Move(), 25);
        s.SetNumPixels2Move(0);
        QCOMPARE(f.raw("TMainForm", "NumPixels2Move"), QStringLiteral("0"));
        s.SetDefaultNameOfFile(2);
        QCOMPARE(f.raw("TMainForm", "DefaultNameOfFile"), QStringLiteral("<missing>"));
        s.SetIndentAmount(0);
        QCOMPARE(f.raw("TMainForm", "IndentAmount"), QStringLiteral("<missing>"));
        s.SetPdfResolution(-3);
        QCOMPARE(s.PdfResolution(), 75);

        // A warning sound must be an existing file.
        s.SetWarningSound("/no/such/sound.wav");
        QCOMPARE(s.WarningSound(), QString());
        // The unnamed text is never written by name.
        s.SetLastEditFile("(new)");
        // The stored LastEditFile is an empty string, not an absent key, while the getter still
        // returns "(new)".
        QCOMPARE(f.raw("TMainForm", "LastEditFile"), QString());
        QCOMPARE(s.LastEditFile(), QStringLiteral("(new)"));
    }

    // At load the getter reads empty because the file does not exist, yet the stored path stays as
    // it was, so loading writes nothing back for this key.
    void missingWarningSoundIsForgottenInMemoryOnly()
    {
        Fixture f("[TMainForm]\nWarningSound=/gone.wav\n");
        QCOMPARE(f.settings.WarningSound(), QString());
        QCOMPARE(f.raw("TMainForm", "WarningSound"), QStringLiteral("/gone.wav"));
    }

    // Per-project keys such as EachPhotoApart go to TMainForm while no project is selected, and to
    // TMainForm\Projects\<name> after SwitchProject. Switching also records the name in
    // ProjectName and rereads the settings from the new scope.
    void scopedKeysFollowTheProject()
    {
        Fixture f("[TMainForm]\nProjectName=\n[TMainForm\\Projects]\nCount=1\nItem0=Book\n");
        f.settings.SetEachPhotoApart(true);
        QCOMPARE(f.raw("TMainForm", "EachPhotoApart"), QStringLiteral("1"));
        f.settings.SwitchProject("Book");
        QCOMPARE(f.raw("TMainForm", "ProjectName"), QStringLiteral("Book"));
        // The project section holds no EachPhotoApart, so the value set before the switch does not
        // carry over and the default false is read.
        QCOMPARE(f.settings.EachPhotoApart(), false);
        f.settings.SetEachPhotoApart(true);
        QCOMPARE(f.raw("TMainForm\\Projects\\Book", "EachPhotoApart"), QStringLiteral("1"));
        // program-wide keys stay in TMainForm
        f.settings.SetZoomStep(25);
        QCOMPARE(f.raw("TMainForm", "ZoomStep"), QStringLiteral("25"));
    }

    // SaveWorkState(false) stores the editor position and the page positions. Passing true adds
    // the view's zoom, brightness, flags and rotation. These come from the view while
    // RememberPictSettings is on, and the defaults 100, 100, 0 and 0 are written once it is off.
    void fullStateSaveTakesTheViewOrDefaults()
    {
        Fixture f;
        f.editor.selStart = 17;
        // The brace list fills ImageViewState in declaration order. By the checks below, 3 is the
        // page, 120 and 45 are the picture positions, 250 is Zoom, 130 is Brightness and the last
        // 1 is ImageRotation.
        f.view.state = {3, 120, 45, 250, 130, true, true, false, true, 1};
        f.settings.SaveWorkState(false);
        QCOMPARE(f.raw("TMainForm", "LastEditPos"), QStringLiteral("17"));
        QCOMPARE(f.raw("TMainForm", "CurrentImagePage"), QStringLiteral("3"));
        QCOMPARE(f.raw("TMainForm", "VertPictPos"), QStringLiteral("120"));
        QCOMPARE(f.raw("TMainForm", "HorPictPos"), QStringLiteral("45"));
        // Zoom is absent after the partial save, so the false argument skips the image settings.
        QCOMPARE(f.raw("TMainForm", "Zoom"), QStringLiteral("<missing>"));

        f.settings.SaveWorkState(true);
        QCOMPARE(f.raw("TMainForm", "Zoom"), QStringLiteral("250"));
        QCOMPARE(f.raw("TMainForm", "Brightness"), QStringLiteral("130"));
        QCOMPARE(f.raw("TMainForm", "PictInverted"), QStringLiteral("1"));
        QCOMPARE(f.raw("TMainForm", "Sharpen"), QStringLiteral("0"));
        QCOMPARE(f.raw("TMainForm", "ImageRotation"), QStringLiteral("1"));

        f.settings.SetRememberPictSettings(false);
        f.settings.SaveWorkState(true);
        QCOMPARE(f.raw("TMainForm", "Zoom"), QStringLiteral("100"));
        QCOMPARE(f.raw("TMainForm", "Brightness"), QStringLiteral("100"));
        QCOMPARE(f.raw("TMainForm", "PictInverted"), QStringLiteral("0"));
        QCOMPARE(f.raw("TMainForm", "ImageRotation"), QStringLiteral("0"));
    }

    // The load pushes stored image settings to the view when RememberPictSettings is on. With it
    // off, the pushed Zoom is the default 100 and GreyScale is false despite the stored values.
    void pushOnlyRemembersWhatIsRemembered()
    {
        Fixture f("[TMainForm]\nZoom=300\nBrightness=120\nGreyScale=1\nImageRotation=2\nAlternateLeftRightRotation=1\n");
        QCOMPARE(f.view.pushed.Zoom, 300);
        QCOMPARE(f.view.pushed.GreyScale, true);
        QCOMPARE(f.view.pushed.ImageRotation, 2);
        QCOMPARE(f.view.pushed.AlternateLeftRightRotation, true);
        Fixture g("[TMainForm]\nRememberPictSettings=0\nZoom=300\nGreyScale=1\n");
        QCOMPARE(g.view.pushed.RememberPictSettings, false);
        QCOMPARE(g.view.pushed.Zoom, 100);
        QCOMPARE(g.view.pushed.GreyScale, false);
    }

    // Paragraph defaults live in their own TMainForm\ParagraphDefaults section.
    // ApplyParagraphDefaults reads that section into the editor, and StoreParagraphDefaults writes
    // the editor's current paragraph back.
    void paragraphDefaults()
    {
        Fixture f("[TMainForm\\ParagraphDefaults]\nAlignment=2\nLeftMargin=10\nLineSpacingRule=5\nLineSpacing=2\n");
        f.settings.ApplyParagraphDefaults();
        QCOMPARE(f.editor.applied.Alignment, 2);
        QCOMPARE(f.editor.applied.LeftMargin, 10);
        QCOMPARE(f.editor.applied.LineSpacing, 2);
        // By the checks that follow, the first 3 lands in Alignment, the 5 in SpaceAfter, and the
        // final 0 is written as LineSpacing.
        f.editor.paragraph = {3, 1, 2, 3, 4, 5, 1, 0};
        f.settings.StoreParagraphDefaults();
        QCOMPARE(f.raw("TMainForm\\ParagraphDefaults", "Alignment"), QStringLiteral("3"));
        QCOMPARE(f.raw("TMainForm\\ParagraphDefaults", "SpaceAfter"), QStringLiteral("5"));
        QCOMPARE(f.raw("TMainForm\\ParagraphDefaults", "LineSpacing"), QStringLiteral("0"));
    }

    // Time in the older clock notation is converted at load when the timer is enabled and paused.
    // Here 2:00:00 becomes 2/24 of a day, so TimeSpent times 24*60 rounds to 120 minutes, and
    // TimerNotation is set to 1.
    void olderTimeNotationIsConverted()
    {
        Fixture f("[TMainForm]\nTimerEnabled=1\nTimerPaused=1\nTimeSpent=2:00:00\n");
        QCOMPARE(f.raw("TMainForm", "TimerNotation"), QStringLiteral("1"));
        QCOMPARE(qRound(f.settings.TimeSpent() * 24 * 60), 120);
        // with the timer off the old value is dropped
        Fixture g("[TMainForm]\nTimeSpent=2:00:00\n");
        // The dropped value is replaced by the encoded zero that a fresh scope also gets.
        QCOMPARE(g.raw("TMainForm", "TimeSpent"), QStringLiteral("00000000000000000000"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file, so
// its moc output has to be compiled here.
QUILLORA_TEST_MAIN(TestSettingsManager)
#include "tst_settingsmanager.moc"
