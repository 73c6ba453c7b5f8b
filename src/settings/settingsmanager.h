/*
 * Declares the settings object's interface, with most scoped and some program-wide keys generated
 * by the macros below as a getter and a setter that reach the storage on every call. Other values
 * live in fields, filled by LoadGlobalSettings and LoadProjectSettings and handed out without
 * touching the storage. GlobalPath and ScopedPath turn a bare key into a full path, and ScopedPath
 * follows m_projectName, so every scoped accessor reads and writes another section once the
 * project changes. The image view and editor targets receive values pushed to them, and the
 * auto-replacement store is reached through m_store.
 */
#pragma once
#include "settings/settingstargets.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "settings/inistorage.h"

// Keys read by their table rule at every call and written at every call
// ("as stored" / "always"): one getter and one setter each.
#define QUILLORA_SCOPED_FLAG(Name)                                                                           \
    bool Name() const { return m_storage.readInteger(ScopedPath(QStringLiteral(#Name)), 0) != 0; }           \
    void Set##Name(bool on) { m_storage.writeInteger(ScopedPath(QStringLiteral(#Name)), on ? 1 : 0); }
// The stored key is the accessor's own spelling, so renaming the accessor also renames the key in
// the file; Default is passed to readInteger as the fallback.
#define QUILLORA_SCOPED_INT(Name, Default)                                                                    \
    int Name() const { return m_storage.readInteger(ScopedPath(QStringLiteral(#Name)), Default); }            \
    void Set##Name(int value) { m_storage.writeInteger(ScopedPath(QStringLiteral(#Name)), value); }
// No fallback is passed to readString here, unlike the integer form.
#define QUILLORA_SCOPED_TEXT(Name)                                                                            \
    QString Name() const { return m_storage.readString(ScopedPath(QStringLiteral(#Name))); }                  \
    void Set##Name(const QString &value) { m_storage.writeString(ScopedPath(QStringLiteral(#Name)), value); }
// Reads under GlobalPath, so the value stays the same whichever project is selected; any non-zero
// stored integer reads as true.
#define QUILLORA_GLOBAL_FLAG(Name, Default)                                                                   \
    bool Name() const { return m_storage.readInteger(GlobalPath(QStringLiteral(#Name)), Default) != 0; }     \
    void Set##Name(bool on) { m_storage.writeInteger(GlobalPath(QStringLiteral(#Name)), on ? 1 : 0); }

// The program's one settings object. Keeps the frequently used values in fields,
// reads and writes the configuration file through the storage, keeps the list of
// projects and decides for each key whether it is program-wide (section
// TMainForm) or belongs to the selected project (TMainForm\Projects\<name>).
class TSettingsManager {
public:
    using StoreFactory = std::function<std::unique_ptr<AutoReplaceStoreHandle>()>;

    // The factory may be empty; AutoReplaceStore can then return null, and SetAutoReplaceFile and
    // CreateProject both check m_store before using it.
    TSettingsManager(IniStorage &storage, ImageViewSettingsTarget *imageView, EditorSettingsTarget *editor,
                     const StoreFactory &storeFactory = {});
    ~TSettingsManager();

    void SetImageView(ImageViewSettingsTarget *imageView) { m_imageView = imageView; }
    void SetEditor(EditorSettingsTarget *editor) { m_editor = editor; }
    AutoReplaceStoreHandle *AutoReplaceStore() const { return m_store.get(); }
    IniStorage &Storage() const { return m_storage; }
    // The clock of the project timer (tests set their own).
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QString GlobalPath(const QString &key) const;
    // Depends on m_projectName, so a value written through this path after SwitchProject,
    // SelectStartupProject or CreateProject lands in the newly selected project's section.
    QString ScopedPath(const QString &key) const;
    // Used where a project other than the current one must be reached: ReadProjectText,
    // WriteProjectText, DeleteProject and RenameProject.
    QString ProjectSection(const QString &project) const;

    // Loading and saving
    void LoadGlobalSettings();
    void LoadProjectSettings();
    // SwitchProject calls this with true before m_projectName changes, so the work state goes to
    // the old project; CreateProject calls it after, so the state goes to the new one.
    void SaveWorkState(bool full);
    void PushImageSettingsToView();
    void LoadParagraphDefaults();
    void StoreParagraphDefaults();
    void ApplyParagraphDefaults();
    // Returns a reference to the field, so the caller sees later changes made by
    // LoadParagraphDefaults.
    const ParagraphDefaults &ParagraphDefaultValues() const { return m_paragraphDefaults; }

    // Program-wide keys
    QString ProjectName() const { return m_projectName; }
    // Not cached; AddProjectName and RenameProject read it each time they change the list to
    // decide whether to sort it.
    bool SortProjects() const;
    void SetSortProjects(bool on);
    bool LoadFilesOnStartup() const { return m_loadFilesOnStartup; }
    void SetLoadFilesOnStartup(bool on);
    bool HorScrollEntirePict() const { return m_horScrollEntirePict; }
    void SetHorScrollEntirePict(bool on);
    bool RememberTextZoom() const { return m_rememberTextZoom; }
    void SetRememberTextZoom(bool on);
    int TextZoom() const { return m_textZoom; }
    void SetTextZoom(int percent);
    int ZoomStep() const { return m_zoomStep; }
    void SetZoomStep(int percent);
    bool GoBackToEditor() const { return m_goBackToEditor; }
    void SetGoBackToEditor(bool on);
    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool on);
    int AutoSaveInterval() const { return m_autoSaveInterval; }
    void SetAutoSaveInterval(int minutes);
    bool MakeBackup() const { return m_makeBackup; }
    void SetMakeBackup(bool on);
    bool ShowHints() const;
    void SetShowHints(bool on);
    int HintHidePause() const;
    void SetHintHidePause(int milliseconds);
    // UnitsToPoints treats 0 as inches and any other value as centimetres; PointsToUnits returns 0
    // for values other than 0 and 1.
    int MeasurementType() const { return m_measurementType; }
    void SetMeasurementType(int type);
    int DefaultNameOfFile() const { return m_defaultNameOfFile; }
    void SetDefaultNameOfFile(int value);
    bool WarnOnCorrection() const { return m_warnOnCorrection; }
    void SetWarnOnCorrection(bool on);
    bool CorrectTwoCaps() const { return m_correctTwoCaps; }
    void SetCorrectTwoCaps(bool on);
    bool ExceptionIJ() const { return m_exceptionIJ; }
    void SetExceptionIJ(bool on);
    bool CorrectsEcondCap() const { return m_correctsEcondCap; }
    void SetCorrectsEcondCap(bool on);
    bool IgnoreSecondSpace() const { return m_ignoreSecondSpace; }
    void SetIgnoreSecondSpace(bool on);
    QString WarningSound() const { return m_warningSound; }
    void SetWarningSound(const QString &path);
    bool AutoReplace() const { return m_autoReplace; }
    void SetAutoReplace(bool on);
    int Panel1Height() const;
    void SetPanel1Height(int pixels);
    int Panel1HeightMaximized() const;
    void SetPanel1HeightMaximized(int pixels);
    int LeftPanelWidth() const;
    void SetLeftPanelWidth(int pixels);
    int RightPanelWidth() const;
    void SetRightPanelWidth(int pixels);
    int LeftPanelWidthMaximized() const;
    void SetLeftPanelWidthMaximized(int pixels);
    int RightPanelWidthMaximized() const;
    void SetRightPanelWidthMaximized(int pixels);
    // Program-wide and off when the key is missing.
    QUILLORA_GLOBAL_FLAG(ShowSideBySide, 0)
    int sbsImgPanelWidth() const;
    void SetsbsImgPanelWidth(int pixels);
    int sbsImgPanelWidthMaximized() const;
    void SetsbsImgPanelWidthMaximized(int pixels);
    void SetsbsLeftPanelWidth(int pixels);
    void SetsbsRightPanelWidth(int pixels);
    QUILLORA_GLOBAL_FLAG(ShowImageProgress, 0)
    int StretchFilterZoomedIn() const;
    void SetStretchFilterZoomedIn(int filter);
    int StretchFilterZoomedOut() const;
    void SetStretchFilterZoomedOut(int filter);
    QString Language() const;
    void SetLanguage(const QString &code);
    int IndentAmount() const;
    void SetIndentAmount(int points);
    QUILLORA_GLOBAL_FLAG(EditorRulerVisible, 0)

    // Project-scoped keys
    QString LastEditFile() const { return m_lastEditFile; }
    void SetLastEditFile(const QString &path);
    int LastEditPos() const;
    void SetLastEditPos(int position);
    QString LastPictFile() const { return m_lastPictFile; }
    void SetLastPictFile(const QString &path);
    // Scoped, and 1 when the key is missing.
    QUILLORA_SCOPED_INT(CurrentImagePage, 1)
    // Spell checking: on or off, the dictionaries ("nl;en_GB"), the fonts not checked.
    QUILLORA_SCOPED_FLAG(CheckSpelling)
    QUILLORA_SCOPED_TEXT(SpellingLanguages)
    QUILLORA_SCOPED_TEXT(SpellingSkipFonts)
    int VertPictPos() const;
    void SetVertPictPos(int position);
    QUILLORA_SCOPED_INT(HorPictPos, 0)
    QUILLORA_SCOPED_INT(Zoom, 100)
    // 0: the zoom as set; 1: the picture as wide as the pane; 2: the whole page in the pane.
    QUILLORA_SCOPED_INT(ZoomFit, 0)
    QUILLORA_SCOPED_INT(Brightness, 100)
    bool PictInverted() const { return m_pictInverted; }
    void SetPictInverted(bool on);
    bool GreyScale() const { return m_greyScale; }
    void SetGreyScale(bool on);
    bool Sharpen() const { return m_sharpen; }
    void SetSharpen(bool on);
    bool AutoContrast() const { return m_autoContrast; }
    void SetAutoContrast(bool on);
    int ImageRotation() const { return m_imageRotation; }
    void SetImageRotation(int quarterTurns);
    bool RememberPictSettings() const { return m_rememberPictSettings; }
    void SetRememberPictSettings(bool on);
    int DefVertPictPos() const { return m_defVertPictPos; }
    void SetDefVertPictPos(int position);
    int HorizontalPositioningType() const { return m_horizontalPositioningType; }
    void SetHorizontalPositioningType(int type);
    bool IsLeftPage() const { return m_isLeftPage; }
    void SetIsLeftPage(bool on);
    int HorStartPosLeft() const { return m_horStartPosLeft; }
    void SetHorStartPosLeft(int offset);
    int HorStartPosRight() const { return m_horStartPosRight; }
    void SetHorStartPosRight(int offset);
    // Not cached; CreateProject copies it to a new project only when it is on.
    bool AlternateLeftRightRotation() const;
    void SetAlternateLeftRightRotation(bool on);
    bool TwoPageImage() const { return m_twoPageImage; }
    void SetTwoPageImage(bool on);
    bool MoveOnEnter() const { return m_moveOnEnter; }
    void SetMoveOnEnter(bool on);
    bool MoveOnWrap() const { return m_moveOnWrap; }
    void SetMoveOnWrap(bool on);
    int NumPixels2Move() const { return m_numPixels2Move; }
    void SetNumPixels2Move(int pixels);
    // Enter and wraps move the image to the next text line found on the page.
    QUILLORA_SCOPED_FLAG(FollowTextLines)
    // The recognised text of the band's line offered after the caret; the recognition
    // languages as Tesseract names them ("deu+frk"; empty: English).
    QUILLORA_SCOPED_FLAG(SuggestRecognisedText)
    QUILLORA_SCOPED_TEXT(RecognitionLanguages)
    // The extra image window's image, kept with its placement in section ImageViewer.
    QString ViewerCurrentImage() const { return m_storage.readString(QStringLiteral("ImageViewer\\CurrentImage")); }
    void SetViewerCurrentImage(const QString &path)
    {
        m_storage.writeString(QStringLiteral("ImageViewer\\CurrentImage"), path);
    }
    QUILLORA_SCOPED_FLAG(ImageHighlighterVisible)
    QUILLORA_SCOPED_INT(ImageHighlighterOffset, 0)
    QUILLORA_SCOPED_INT(ImageHighlighterStartOffset, 0)
    QUILLORA_SCOPED_INT(ImageHighlighterHeight, 100)
    QUILLORA_SCOPED_INT(ImageHighlighterZoom, 100)
    QUILLORA_SCOPED_INT(ImageHighlighterBrightness, 110)
    QUILLORA_SCOPED_FLAG(EachPhotoApart)
    QUILLORA_SCOPED_FLAG(SaveDontAsk)
    QUILLORA_SCOPED_FLAG(SeparateDir)
    QUILLORA_SCOPED_TEXT(RtfSaveDir)
    QString InsertFileDefinition() const { return m_insertFileDefinition; }
    void SetInsertFileDefinition(const QString &templateText);
    bool InsertFileOnNextImage() const { return m_insertFileOnNextImage; }
    void SetInsertFileOnNextImage(bool on);
    int CounterType() const { return m_counterType; }
    void SetCounterType(int type);
    // NextCounterText formats this value and then advances it by one.
    int CounterValue() const { return m_counterValue; }
    void SetCounterValue(int value);
    // CreateProject copies a non-empty value into a new project, through the store when there is
    // one.
    QString AutoReplaceFile() const;
    QUILLORA_SCOPED_FLAG(DeleteUnusedARItems)
    QUILLORA_SCOPED_INT(UnusedARItemsInterval, 4)
    QUILLORA_SCOPED_FLAG(DeleteNeverusedARItems)
    QUILLORA_SCOPED_INT(NeverusedARItemsInterval, 2)
    QUILLORA_SCOPED_FLAG(ResetUsageCount)
    int PdfResolution() const;
    void SetPdfResolution(int dpi);
    int JpegQuality() const;
    void SetJpegQuality(int quality);
    QUILLORA_SCOPED_FLAG(DeleteAfterLastImage)
    QUILLORA_SCOPED_FLAG(DeleteAfterDirectoryChange)
    QUILLORA_SCOPED_TEXT(Description)
    bool TimerEnabled() const;
    bool TimerPaused() const;
    QUILLORA_SCOPED_FLAG(TimerResumeWhenTyping)
    // Days worked on the project as stored; 0 when missing or unreadable.
    double TimeSpent() const;
    // Given in days; AccumulateTime and SetTimerEnabled write through it.
    void SetTimeSpent(double days);

    // Projects
    const QStringList &ProjectNames() const { return m_projectNames; }
    // Trims the name and ignores an empty one; the new project becomes current and starts from a
    // copy of the current settings.
    void CreateProject(const QString &name);
    // Ignores an unknown name and the current project.
    void DeleteProject(const QString &name);
    // Ignores an unknown old name, an empty new name, or a new name already used by another
    // project.
    void RenameProject(const QString &oldName, const QString &newName);
    // Saves the work state first, then loads the settings of the named project.
    void SwitchProject(const QString &name);
    void SelectStartupProject(const QString &name);
    // The key is joined under the given project's section, so these reach any project without
    // switching.
    QString ReadProjectText(const QString &project, const QString &key) const;
    void WriteProjectText(const QString &project, const QString &key, const QString &text);

    // Project timer
    void SetTimerEnabled(bool on);
    void SetTimerPaused(bool on);
    // Adds the interval since m_timerStart to the stored time and restarts the interval at now.
    void AccumulateTime();
    double ElapsedTime() const;
    QString FormatElapsedTime() const;
    // Static, so callers can format any number of days without a manager.
    static QString FormatElapsedDays(double days);

    // Other services
    int UnitsToPoints(double length) const;
    double PointsToUnits(double points) const;
    // Not const because each call advances the counter.
    QString NextCounterText();
    QString AutoText(int index) const;
    void SetAutoText(int index, const QString &text);
    void SetAutoReplaceFile(const QString &path);
    QString HelpFilePath();
    void SetHelpFilePath(const QString &path);
    // Produces "description (patterns)|patterns", the pair form used by the filter lists below.
    static QString FilterEntry(const QString &description, const QString &patterns);
    static QString ImageFilesFilter(bool withPdf);
    static QString ImageFilterList(bool withPdf, bool allFormats);
    static QString TextOpenFilter();

private:
    // Ignores blanks around names and letter case; returns -1 when no name matches.
    int ProjectIndex(const QString &name) const;
    void WriteProjectList();
    void AddProjectName(const QString &name);
    void ConvertTimeNotation();
    void WriteFlagIfChanged(const QString &path, bool &field, bool on);
    void WriteIntIfChanged(const QString &path, int &field, int value);
    // Uses the local current time when no clock has been set.
    QDateTime Now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // A reference, so the storage must outlive the manager.
    IniStorage &m_storage;
    ImageViewSettingsTarget *m_imageView;
    EditorSettingsTarget *m_editor;
    // Empty until SetClock; Now then falls back to the current time.
    std::function<QDateTime()> m_clock;

    // CreateProject writes an empty path instead of the translated "(new)" text held here.
    QString m_lastEditFile;
    QString m_lastPictFile;
    int m_defVertPictPos = 0;
    int m_horizontalPositioningType = 0;
    int m_horStartPosLeft = 0;
    int m_horStartPosRight = 0;
    bool m_isLeftPage = false;
    bool m_loadFilesOnStartup = true;
    bool m_horScrollEntirePict = false;
    bool m_rememberPictSettings = false;
    bool m_rememberTextZoom = false;
    int m_textZoom = 0;
    int m_zoomStep = 10;
    bool m_autoSave = false;
    int m_autoSaveInterval = 0;
    bool m_makeBackup = false;
    bool m_moveOnEnter = false;
    bool m_moveOnWrap = false;
    int m_numPixels2Move = 0;
    bool m_twoPageImage = false;
    bool m_pictInverted = false;
    bool m_greyScale = false;
    bool m_sharpen = false;
    bool m_autoContrast = false;
    int m_imageRotation = 0;
    bool m_goBackToEditor = true;
    int m_defaultNameOfFile = 0;
    bool m_warnOnCorrection = false;
    QString m_warningSound;
    bool m_correctTwoCaps = true;
    bool m_exceptionIJ = true;
    bool m_correctsEcondCap = false;
    bool m_autoReplace = false;
    bool m_ignoreSecondSpace = false;
    ParagraphDefaults m_paragraphDefaults;
    QString m_helpFile;
    // Starts as 1, which UnitsToPoints and PointsToUnits handle as centimetres.
    int m_measurementType = 1;
    QString m_insertFileDefinition;
    bool m_insertFileOnNextImage = false;
    int m_counterType = 0;
    int m_counterValue = 0;
    // Selects the section used by ScopedPath; each change here moves all scoped accessors to
    // another project.
    QString m_projectName;
    // AddProjectName keeps names unique ignoring case and blanks; WriteProjectList stores the
    // whole list after each change.
    QStringList m_projectNames;
    // Start of the current running interval; while it is invalid DaysBetween yields 0, so no time
    // is counted.
    QDateTime m_timerStart;
    std::unique_ptr<AutoReplaceStoreHandle> m_store;
};
