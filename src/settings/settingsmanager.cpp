/*
 * Holds the program's settings as cached fields mirrored into an IniStorage, split into
 * program-wide keys under TMainForm and keys scoped to the current project under
 * TMainForm\Projects\<name>, or under TMainForm when no project is set. LoadGlobalSettings reads
 * the global keys, then the paragraph defaults, then the project keys; LoadProjectSettings also
 * pushes image settings to the view, points the auto-replacement store at the scope's database and
 * converts the stored timer notation. Most setters write only when the value differs from the
 * cached field, while several getters read the storage on every call. The image view, editor and
 * store may each be null, and every use checks first; no method here flushes the storage to disk.
 */
#include "settings/settingsmanager.h"

#include "common/translator.h"
#include "settings/inistorage.h"
#include "settings/timespan.h"

#include <QFileInfo>

namespace {
const QString kMain = QStringLiteral("TMainForm");
const QString kProjects = QStringLiteral("TMainForm\\Projects");
const QString kParagraphDefaults = QStringLiteral("TMainForm\\ParagraphDefaults");

// The translated name of an unnamed text, compared against in SetLastEditFile.
QString NewTextName()
{
    return _("(new)");
}
}

TSettingsManager::TSettingsManager(IniStorage &storage, ImageViewSettingsTarget *imageView,
                                   EditorSettingsTarget *editor, const StoreFactory &storeFactory)
    : m_storage(storage)
    , m_imageView(imageView)
    , m_editor(editor)
{
    // With an empty factory m_store stays null and every auto-replacement step below is skipped.
    if (storeFactory)
        m_store = storeFactory();
}

TSettingsManager::~TSettingsManager() = default;

QString TSettingsManager::GlobalPath(const QString &key) const
{
    return kMain + QLatin1Char('\\') + key;
}

QString TSettingsManager::ProjectSection(const QString &project) const
{
    return kProjects + QLatin1Char('\\') + project;
}

QString TSettingsManager::ScopedPath(const QString &key) const
{
    // Project "Book" and key "Sharpen" give "TMainForm\Projects\Book\Sharpen"; with no project the
    // same key is "TMainForm\Sharpen".
    if (m_projectName.isEmpty())
        return GlobalPath(key);
    return ProjectSection(m_projectName) + QLatin1Char('\\') + key;
}

void TSettingsManager::WriteFlagIfChanged(const QString &path, bool &field, bool on)
{
    // The field doubles as the cache of the stored value: when it already equals the new value
    // nothing is written, so a key absent from the file stays absent while the field holds its
    // default.
    if (field == on)
        return;
    field = on;
    m_storage.writeInteger(path, on ? 1 : 0);
}

void TSettingsManager::WriteIntIfChanged(const QString &path, int &field, int value)
{
    if (field == value)
        return;
    field = value;
    m_storage.writeInteger(path, value);
}

// ---- loading and saving -------------------------------------------------------

void TSettingsManager::LoadGlobalSettings()
{
    auto readInt = [this](const char *key, int def) { return m_storage.readInteger(GlobalPath(QLatin1String(key)), def); };

    // Read first because every ScopedPath call in LoadProjectSettings, run at the end, depends on
    // it.
    m_projectName = m_storage.readString(GlobalPath(QStringLiteral("ProjectName")));
    m_projectNames = m_storage.readList(kProjects);
    // Sorting here changes only the in-memory order; the stored list is left as it was.
    if (SortProjects())
        m_projectNames.sort(Qt::CaseInsensitive);

    // Flags read with "== 1" and flags read with "!= 0" differ on odd values: a stored 2 reads as
    // false here but as true for AutoSave.
    m_loadFilesOnStartup = readInt("LoadFilesOnStartup", 1) == 1;
    m_horScrollEntirePict = readInt("HorScrollEntirePict", 0) == 1;
    m_rememberTextZoom = readInt("RememberTextZoom", 1) == 1;
    m_textZoom = 100;
    // TextZoom is read only when it is remembered; a stored 5 or 600 falls back to 100.
    if (m_rememberTextZoom) {
        const int zoom = readInt("TextZoom", 100);
        m_textZoom = (zoom >= 10 && zoom <= 500) ? zoom : 100;
    }
    m_zoomStep = readInt("ZoomStep", 10);
    m_goBackToEditor = readInt("GoBackToEditor", 1) == 1;
    m_autoSave = readInt("AutoSave", 0) != 0;
    m_autoSaveInterval = readInt("AutoSaveInterval", 15);
    m_makeBackup = readInt("MakeBackup", 0) != 0;
    m_measurementType = readInt("MeasurementType", 1);
    m_defaultNameOfFile = readInt("DefaultNameOfFile", 0);
    m_warnOnCorrection = readInt("WarnOnCorrection", 0) != 0;
    m_correctTwoCaps = readInt("CorrectTwoCaps", 1) != 0;
    m_exceptionIJ = readInt("ExceptionIJ", 1) != 0;
    m_correctsEcondCap = readInt("CorrectsEcondCap", 0) != 0;
    m_ignoreSecondSpace = readInt("IgnoreSecondSpace", 0) != 0;
    m_warningSound = m_storage.readString(GlobalPath(QStringLiteral("WarningSound")));
    // Only the cached path is cleared when its file is gone; the key stays in the storage.
    if (!m_warningSound.isEmpty() && !QFileInfo::exists(m_warningSound))
        m_warningSound.clear();
    m_autoReplace = readInt("AutoReplace", 0) != 0;
    // The store's active state follows the AutoReplace flag, here and in SetAutoReplace.
    if (m_store)
        m_store->SetActive(m_autoReplace);

    // Paragraph defaults are global; the project keys come last so they are read under the scope
    // set above.
    LoadParagraphDefaults();
    LoadProjectSettings();
}

void TSettingsManager::LoadProjectSettings()
{
    auto readInt = [this](const char *key, int def) { return m_storage.readInteger(ScopedPath(QLatin1String(key)), def); };

    // 1. Positioning; keys not read keep their values in memory.
    m_defVertPictPos = readInt("DefVertPictPos", 0);
    m_horizontalPositioningType = readInt("HorizontalPositioningType", 0);
    // Type 0 reads neither page side nor start offsets, type 1 reads the side and the left offset,
    // type 2 also the right offset.
    if (m_horizontalPositioningType != 0) {
        m_isLeftPage = readInt("IsLeftPage", 1) == 1;
        m_horStartPosLeft = readInt("HorStartPosLeft", 0);
        if (m_horizontalPositioningType == 2)
            m_horStartPosRight = readInt("HorStartPosRight", 0);
    }
    // 2.
    m_rememberPictSettings = readInt("RememberPictSettings", 1) == 1;
    m_moveOnEnter = readInt("MoveOnEnter", 1) == 1;
    m_moveOnWrap = readInt("MoveOnWrap", 0) != 0;
    m_numPixels2Move = readInt("NumPixels2Move", 25);
    m_pictInverted = readInt("PictInverted", 0) != 0;
    m_greyScale = readInt("GreyScale", 0) != 0;
    m_sharpen = readInt("Sharpen", 0) != 0;
    m_autoContrast = readInt("AutoContrast", 0) != 0;
    const int rotation = readInt("ImageRotation", 0);
    // Rotation counts quarter turns 0 to 3; a stored 4 or -1 becomes 0.
    m_imageRotation = (rotation >= 0 && rotation <= 3) ? rotation : 0;
    m_twoPageImage = readInt("TwoPageImage", 0) != 0;
    // 3.
    PushImageSettingsToView();
    // 4.
    m_insertFileDefinition = m_storage.readString(ScopedPath(QStringLiteral("InsertFileDefinition")),
                                                  QStringLiteral("%n[%f]%n%n"));
    m_insertFileOnNextImage = readInt("InsertFileOnNextImage", 0) != 0;
    m_counterType = readInt("CounterType", 0);
    m_counterValue = readInt("CounterValue", 1);
    m_lastEditFile = m_storage.readString(ScopedPath(QStringLiteral("LastEditFile")));
    m_lastPictFile = m_storage.readString(ScopedPath(QStringLiteral("LastPictFile")));
    // 5. The auto-replacement store follows the scope's database file.
    if (m_store) {
        // When the store reports a different name than the one recorded for the scope, that name
        // is written back so the next load finds it.
        const QString recorded = AutoReplaceFile();
        m_store->SetFileName(recorded);
        if (m_store->FileName() != recorded)
            m_storage.writeString(ScopedPath(QStringLiteral("AutoReplaceFile")), m_store->FileName());
        if (m_store->IsOpen()) {
            // Pruning of unused and never-used entries runs only on an open store, each with its
            // own interval.
            if (DeleteUnusedARItems())
                m_store->DeleteUnused(UnusedARItemsInterval());
            if (DeleteNeverusedARItems())
                m_store->DeleteNeverUsed(NeverusedARItemsInterval());
        }
        m_store->SetResetUsageCount(ResetUsageCount());
    }
    // 6.
    ConvertTimeNotation();
    // 7.
    if (TimerEnabled() && !TimerPaused())
        m_timerStart = Now();
}

void TSettingsManager::ConvertTimeNotation()
{
    // A TimerNotation of 1 marks the scope as converted, so the conversion runs once per scope.
    // The older TimeSpent text is decoded as a date-time value in days, undecodable text counts as
    // 0, and the result is rewritten in the current encoding, or as 0 when the timer is off,
    // before the marker is set.
    if (m_storage.readInteger(ScopedPath(QStringLiteral("TimerNotation")), -1) == 1)
        return;
    double days = 0;
    if (const auto old = TimeSpan::DecodeDateTimeText(m_storage.readString(ScopedPath(QStringLiteral("TimeSpent")))))
        days = *old;
    SetTimeSpent(TimerEnabled() ? days : 0.0);
    m_storage.writeInteger(ScopedPath(QStringLiteral("TimerNotation")), 1);
}

void TSettingsManager::SaveWorkState(bool full)
{
    // Elapsed time is added before anything else is stored, and only while the timer runs.
    if (TimerEnabled() && !TimerPaused())
        AccumulateTime();
    if (m_editor)
        SetLastEditPos(m_editor->SelectionStart());
    if (m_imageView) {
        const ImageViewState state = m_imageView->CurrentImageState();
        SetCurrentImagePage(state.CurrentPage);
        SetVertPictPos(state.VertPos);
        SetHorPictPos(state.HorPos);
    }
    // A partial save ends after the timer, caret position, page and picture positions; a full one
    // also stores the picture settings.
    if (!full)
        return;
    // When picture settings are not remembered, kept stays default-constructed and its values
    // replace the stored ones.
    ImageViewState kept;
    if (m_rememberPictSettings && m_imageView)
        kept = m_imageView->CurrentImageState();
    else if (m_rememberPictSettings) {
        // Without a view the cached values are taken, so a remembered state is written back
        // unchanged.
        kept.Zoom = Zoom();
        kept.Brightness = Brightness();
        kept.Inverted = m_pictInverted;
        kept.GreyScale = m_greyScale;
        kept.Sharpen = m_sharpen;
        kept.AutoContrast = m_autoContrast;
        kept.Rotation = m_imageRotation;
    }
    SetZoom(kept.Zoom);
    SetBrightness(kept.Brightness);
    // At a state save the values are written whether or not they changed.
    auto writeFlag = [this](const char *key, bool &field, bool on) {
        field = on;
        m_storage.writeInteger(ScopedPath(QLatin1String(key)), on ? 1 : 0);
    };
    writeFlag("PictInverted", m_pictInverted, kept.Inverted);
    writeFlag("GreyScale", m_greyScale, kept.GreyScale);
    writeFlag("Sharpen", m_sharpen, kept.Sharpen);
    writeFlag("AutoContrast", m_autoContrast, kept.AutoContrast);
    // Rotation is clamped to 0 to 3 as at load.
    m_imageRotation = (kept.Rotation >= 0 && kept.Rotation <= 3) ? kept.Rotation : 0;
    m_storage.writeInteger(ScopedPath(QStringLiteral("ImageRotation")), m_imageRotation);
}

void TSettingsManager::PushImageSettingsToView()
{
    if (!m_imageView)
        return;
    // When picture settings are not remembered, zoom, brightness, filters and rotation stay as a
    // default-constructed ImageViewSettings has them.
    ImageViewSettings s;
    s.RememberPictSettings = m_rememberPictSettings;
    s.DefVertPictPos = m_defVertPictPos;
    s.IsLeftPage = m_isLeftPage;
    s.HorizontalPositioningType = m_horizontalPositioningType;
    s.HorStartPosLeft = m_horStartPosLeft;
    s.HorStartPosRight = m_horStartPosRight;
    s.AlternateLeftRightRotation = AlternateLeftRightRotation();
    if (m_rememberPictSettings) {
        s.Zoom = Zoom();
        s.Brightness = Brightness();
        s.PictInverted = m_pictInverted;
        s.GreyScale = m_greyScale;
        s.Sharpen = m_sharpen;
        s.AutoContrast = m_autoContrast;
        s.ImageRotation = m_imageRotation;
    }
    m_imageView->ApplyImageViewSettings(s);
}

void TSettingsManager::LoadParagraphDefaults()
{
    auto read = [this](const char *key) {
        // Every paragraph value defaults to 0 when missing.
        return m_storage.readInteger(kParagraphDefaults + QLatin1Char('\\') + QLatin1String(key), 0);
    };
    m_paragraphDefaults.Alignment = read("Alignment");
    m_paragraphDefaults.LeftMargin = read("LeftMargin");
    m_paragraphDefaults.RightMargin = read("RightMargin");
    m_paragraphDefaults.FirstLine = read("FirstLine");
    m_paragraphDefaults.SpaceBefore = read("SpaceBefore");
    m_paragraphDefaults.SpaceAfter = read("SpaceAfter");
    m_paragraphDefaults.LineSpacingRule = read("LineSpacingRule");
    m_paragraphDefaults.LineSpacing = read("LineSpacing");
}

void TSettingsManager::StoreParagraphDefaults()
{
    // The editor's current paragraph replaces the cached defaults first; without an editor the
    // cached values are written as they are.
    if (m_editor)
        m_paragraphDefaults = m_editor->CurrentParagraph();
    auto write = [this](const char *key, int value) {
        m_storage.writeInteger(kParagraphDefaults + QLatin1Char('\\') + QLatin1String(key), value);
    };
    const ParagraphDefaults &p = m_paragraphDefaults;
    write("Alignment", p.Alignment);
    write("LeftMargin", p.LeftMargin);
    write("RightMargin", p.RightMargin);
    write("FirstLine", p.FirstLine);
    write("SpaceBefore", p.SpaceBefore);
    write("SpaceAfter", p.SpaceAfter);
    write("LineSpacingRule", p.LineSpacingRule);
    write("LineSpacing", p.LineSpacing);
}

void TSettingsManager::ApplyParagraphDefaults()
{
    // Only the cached defaults are applied; nothing is read from storage.
    if (m_editor)
        m_editor->ApplyParagraph(m_paragraphDefaults);
}

// ---- program-wide keys ----------------------------------------------------------

bool TSettingsManager::SortProjects() const
{
    // Not cached: the storage is read on every call.
    return m_storage.readInteger(GlobalPath(QStringLiteral("SortProjects")), 0) != 0;
}

void TSettingsManager::SetSortProjects(bool on)
{
    // The old value comes from storage. Turning sorting on sorts and rewrites the project list;
    // turning it off keeps the present order.
    if (on == SortProjects())
        return;
    m_storage.writeInteger(GlobalPath(QStringLiteral("SortProjects")), on ? 1 : 0);
    if (on) {
        m_projectNames.sort(Qt::CaseInsensitive);
        WriteProjectList();
    }
}

void TSettingsManager::SetLoadFilesOnStartup(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("LoadFilesOnStartup")), m_loadFilesOnStartup, on);
}

void TSettingsManager::SetHorScrollEntirePict(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("HorScrollEntirePict")), m_horScrollEntirePict, on);
}

void TSettingsManager::SetRememberTextZoom(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("RememberTextZoom")), m_rememberTextZoom, on);
}

void TSettingsManager::SetTextZoom(int percent)
{
    // A zoom outside 10 to 500 is ignored, not clamped.
    if (percent < 10 || percent > 500)
        return;
    WriteIntIfChanged(GlobalPath(QStringLiteral("TextZoom")), m_textZoom, percent);
}

void TSettingsManager::SetZoomStep(int percent)
{
    WriteIntIfChanged(GlobalPath(QStringLiteral("ZoomStep")), m_zoomStep, percent);
}

void TSettingsManager::SetGoBackToEditor(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("GoBackToEditor")), m_goBackToEditor, on);
}

void TSettingsManager::SetAutoSave(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("AutoSave")), m_autoSave, on);
}

void TSettingsManager::SetAutoSaveInterval(int minutes)
{
    // The comparison comes before clamping: from 15, passing 0 or 200 clamps to 15 and writes 15
    // again; an out-of-range value becomes 15.
    if (minutes == m_autoSaveInterval)
        return;
    m_autoSaveInterval = (minutes <= 0 || minutes > 120) ? 15 : minutes;
    m_storage.writeInteger(GlobalPath(QStringLiteral("AutoSaveInterval")), m_autoSaveInterval);
}

void TSettingsManager::SetMakeBackup(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("MakeBackup")), m_makeBackup, on);
}

bool TSettingsManager::ShowHints() const
{
    return m_storage.readInteger(GlobalPath(QStringLiteral("ShowHints")), 1) != 0;
}

void TSettingsManager::SetShowHints(bool on)
{
    // Written on every call, with no change check.
    m_storage.writeInteger(GlobalPath(QStringLiteral("ShowHints")), on ? 1 : 0);
}

int TSettingsManager::HintHidePause() const
{
    return m_storage.readInteger(GlobalPath(QStringLiteral("HintHidePause")), 4000);
}

void TSettingsManager::SetHintHidePause(int milliseconds)
{
    // Out-of-range pauses become 4000 rather than being ignored.
    if (milliseconds < 100 || milliseconds > 20000)
        milliseconds = 4000;
    m_storage.writeInteger(GlobalPath(QStringLiteral("HintHidePause")), milliseconds);
}

void TSettingsManager::SetMeasurementType(int type)
{
    WriteIntIfChanged(GlobalPath(QStringLiteral("MeasurementType")), m_measurementType, type);
}

void TSettingsManager::SetDefaultNameOfFile(int value)
{
    // Only 0 and 1 are accepted; other values are ignored.
    if (value != 0 && value != 1)
        return;
    WriteIntIfChanged(GlobalPath(QStringLiteral("DefaultNameOfFile")), m_defaultNameOfFile, value);
}

void TSettingsManager::SetWarnOnCorrection(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("WarnOnCorrection")), m_warnOnCorrection, on);
}

void TSettingsManager::SetCorrectTwoCaps(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("CorrectTwoCaps")), m_correctTwoCaps, on);
}

void TSettingsManager::SetExceptionIJ(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("ExceptionIJ")), m_exceptionIJ, on);
}

void TSettingsManager::SetCorrectsEcondCap(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("CorrectsEcondCap")), m_correctsEcondCap, on);
}

void TSettingsManager::SetIgnoreSecondSpace(bool on)
{
    WriteFlagIfChanged(GlobalPath(QStringLiteral("IgnoreSecondSpace")), m_ignoreSecondSpace, on);
}

void TSettingsManager::SetWarningSound(const QString &path)
{
    // Empty goes back to the default sound; a path is taken only when its file exists.
    if (path == m_warningSound || (!path.isEmpty() && !QFileInfo(path).isFile()))
        return;
    m_warningSound = path;
    m_storage.writeString(GlobalPath(QStringLiteral("WarningSound")), path);
}

void TSettingsManager::SetAutoReplace(bool on)
{
    if (on == m_autoReplace)
        return;
    m_autoReplace = on;
    // The store is switched whenever the flag changes.
    m_storage.writeInteger(GlobalPath(QStringLiteral("AutoReplace")), on ? 1 : 0);
    if (m_store)
        m_store->SetActive(on);
}

namespace {
// Panel sizes of 28 or less come back as 29; widths of 0 or less come back as 1.
int AtLeast29(int value) { return value <= 28 ? 29 : value; }
int AtLeast1(int value) { return value <= 0 ? 1 : value; }
}

int TSettingsManager::Panel1Height() const
{
    return AtLeast29(m_storage.readInteger(GlobalPath(QStringLiteral("Panel1Height")), 29));
}

void TSettingsManager::SetPanel1Height(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("Panel1Height")), pixels);
}

int TSettingsManager::Panel1HeightMaximized() const
{
    const int value = m_storage.readInteger(GlobalPath(QStringLiteral("Panel1HeightMaximized")), -1);
    // The -1 default marks an unset value; any value of 28 or less, such as 20, falls back to the
    // non-maximized height.
    return value <= 28 ? Panel1Height() : value;
}

void TSettingsManager::SetPanel1HeightMaximized(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("Panel1HeightMaximized")), pixels);
}

int TSettingsManager::LeftPanelWidth() const
{
    return AtLeast1(m_storage.readInteger(GlobalPath(QStringLiteral("LeftPanelWidth")), 1));
}

void TSettingsManager::SetLeftPanelWidth(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("LeftPanelWidth")), pixels);
}

int TSettingsManager::RightPanelWidth() const
{
    return AtLeast1(m_storage.readInteger(GlobalPath(QStringLiteral("RightPanelWidth")), 1));
}

void TSettingsManager::SetRightPanelWidth(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("RightPanelWidth")), pixels);
}

int TSettingsManager::LeftPanelWidthMaximized() const
{
    return AtLeast1(m_storage.readInteger(GlobalPath(QStringLiteral("LeftPanelWidthMaximized")), 1));
}

void TSettingsManager::SetLeftPanelWidthMaximized(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("LeftPanelWidthMaximized")), pixels);
}

int TSettingsManager::RightPanelWidthMaximized() const
{
    return AtLeast1(m_storage.readInteger(GlobalPath(QStringLiteral("RightPanelWidthMaximized")), 1));
}

void TSettingsManager::SetRightPanelWidthMaximized(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("RightPanelWidthMaximized")), pixels);
}

int TSettingsManager::sbsImgPanelWidth() const
{
    return AtLeast29(m_storage.readInteger(GlobalPath(QStringLiteral("sbsImgPanelWidth")), 29));
}

void TSettingsManager::SetsbsImgPanelWidth(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("sbsImgPanelWidth")), pixels);
}

int TSettingsManager::sbsImgPanelWidthMaximized() const
{
    const int value = m_storage.readInteger(GlobalPath(QStringLiteral("sbsImgPanelWidthMaximized")), -1);
    // Same fallback as Panel1HeightMaximized, to the non-maximized width.
    return value <= 28 ? sbsImgPanelWidth() : value;
}

void TSettingsManager::SetsbsImgPanelWidthMaximized(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("sbsImgPanelWidthMaximized")), pixels);
}

void TSettingsManager::SetsbsLeftPanelWidth(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("sbsLeftPanelWidth")), pixels);
}

void TSettingsManager::SetsbsRightPanelWidth(int pixels)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("sbsRightPanelWidth")), pixels);
}

int TSettingsManager::StretchFilterZoomedIn() const
{
    const int filter = m_storage.readInteger(GlobalPath(QStringLiteral("StretchFilterZoomedIn")), 5);
    // Filter indexes outside 0 to 6 give the default, 5 here and 6 for zoomed out.
    return (filter >= 0 && filter <= 6) ? filter : 5;
}

void TSettingsManager::SetStretchFilterZoomedIn(int filter)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("StretchFilterZoomedIn")), filter);
}

int TSettingsManager::StretchFilterZoomedOut() const
{
    const int filter = m_storage.readInteger(GlobalPath(QStringLiteral("StretchFilterZoomedOut")), 6);
    return (filter >= 0 && filter <= 6) ? filter : 6;
}

void TSettingsManager::SetStretchFilterZoomedOut(int filter)
{
    m_storage.writeInteger(GlobalPath(QStringLiteral("StretchFilterZoomedOut")), filter);
}

QString TSettingsManager::Language() const
{
    return m_storage.readString(GlobalPath(QStringLiteral("Language")));
}

void TSettingsManager::SetLanguage(const QString &code)
{
    m_storage.writeString(GlobalPath(QStringLiteral("Language")), code);
}

int TSettingsManager::IndentAmount() const
{
    return m_storage.readInteger(GlobalPath(QStringLiteral("IndentAmount")), 36);
}

void TSettingsManager::SetIndentAmount(int points)
{
    // Zero or negative amounts are ignored.
    if (points > 0)
        m_storage.writeInteger(GlobalPath(QStringLiteral("IndentAmount")), points);
}

// ---- project-scoped keys ----------------------------------------------------------

void TSettingsManager::SetLastEditFile(const QString &path)
{
    m_lastEditFile = path;
    // The name of an unnamed text is never written to the file.
    m_storage.writeString(ScopedPath(QStringLiteral("LastEditFile")), path == NewTextName() ? QString() : path);
}

int TSettingsManager::LastEditPos() const
{
    // A stored negative position reads as 0.
    return std::max(0, m_storage.readInteger(ScopedPath(QStringLiteral("LastEditPos")), 0));
}

void TSettingsManager::SetLastEditPos(int position)
{
    m_storage.writeInteger(ScopedPath(QStringLiteral("LastEditPos")), position);
}

void TSettingsManager::SetLastPictFile(const QString &path)
{
    m_lastPictFile = path;
    m_storage.writeString(ScopedPath(QStringLiteral("LastPictFile")), path);
}

int TSettingsManager::VertPictPos() const
{
    // A picture without a stored position falls back to the scope's default vertical position.
    return m_storage.readInteger(ScopedPath(QStringLiteral("VertPictPos")), m_defVertPictPos);
}

void TSettingsManager::SetVertPictPos(int position)
{
    m_storage.writeInteger(ScopedPath(QStringLiteral("VertPictPos")), position);
}

void TSettingsManager::SetPictInverted(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("PictInverted")), m_pictInverted, on);
}

void TSettingsManager::SetGreyScale(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("GreyScale")), m_greyScale, on);
}

void TSettingsManager::SetSharpen(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("Sharpen")), m_sharpen, on);
}

void TSettingsManager::SetAutoContrast(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("AutoContrast")), m_autoContrast, on);
}

void TSettingsManager::SetImageRotation(int quarterTurns)
{
    // Values outside 0 to 3 quarter turns are ignored.
    if (quarterTurns < 0 || quarterTurns > 3)
        return;
    WriteIntIfChanged(ScopedPath(QStringLiteral("ImageRotation")), m_imageRotation, quarterTurns);
}

void TSettingsManager::SetRememberPictSettings(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("RememberPictSettings")), m_rememberPictSettings, on);
}

void TSettingsManager::SetDefVertPictPos(int position)
{
    WriteIntIfChanged(ScopedPath(QStringLiteral("DefVertPictPos")), m_defVertPictPos, position);
}

void TSettingsManager::SetHorizontalPositioningType(int type)
{
    WriteIntIfChanged(ScopedPath(QStringLiteral("HorizontalPositioningType")), m_horizontalPositioningType, type);
}

void TSettingsManager::SetIsLeftPage(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("IsLeftPage")), m_isLeftPage, on);
}

void TSettingsManager::SetHorStartPosLeft(int offset)
{
    WriteIntIfChanged(ScopedPath(QStringLiteral("HorStartPosLeft")), m_horStartPosLeft, offset);
}

void TSettingsManager::SetHorStartPosRight(int offset)
{
    WriteIntIfChanged(ScopedPath(QStringLiteral("HorStartPosRight")), m_horStartPosRight, offset);
}

bool TSettingsManager::AlternateLeftRightRotation() const
{
    return m_storage.readInteger(ScopedPath(QStringLiteral("AlternateLeftRightRotation")), 0) != 0;
}

void TSettingsManager::SetAlternateLeftRightRotation(bool on)
{
    // The current value comes from storage, not a cached field.
    if (on != AlternateLeftRightRotation())
        m_storage.writeInteger(ScopedPath(QStringLiteral("AlternateLeftRightRotation")), on ? 1 : 0);
}

void TSettingsManager::SetTwoPageImage(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("TwoPageImage")), m_twoPageImage, on);
}

void TSettingsManager::SetMoveOnEnter(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("MoveOnEnter")), m_moveOnEnter, on);
}

void TSettingsManager::SetMoveOnWrap(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("MoveOnWrap")), m_moveOnWrap, on);
}

void TSettingsManager::SetNumPixels2Move(int pixels)
{
    // Counts outside 0 to 500 become 25, and the result is written on every call.
    m_numPixels2Move = (pixels < 0 || pixels > 500) ? 25 : pixels;
    m_storage.writeInteger(ScopedPath(QStringLiteral("NumPixels2Move")), m_numPixels2Move);
}

void TSettingsManager::SetInsertFileDefinition(const QString &templateText)
{
    // Unchanged text is not rewritten; an empty template is stored as empty.
    if (templateText == m_insertFileDefinition)
        return;
    m_insertFileDefinition = templateText;
    m_storage.writeString(ScopedPath(QStringLiteral("InsertFileDefinition")), templateText);
}

void TSettingsManager::SetInsertFileOnNextImage(bool on)
{
    WriteFlagIfChanged(ScopedPath(QStringLiteral("InsertFileOnNextImage")), m_insertFileOnNextImage, on);
}

void TSettingsManager::SetCounterType(int type)
{
    WriteIntIfChanged(ScopedPath(QStringLiteral("CounterType")), m_counterType, type);
}

void TSettingsManager::SetCounterValue(int value)
{
    WriteIntIfChanged(ScopedPath(QStringLiteral("CounterValue")), m_counterValue, value);
}

QString TSettingsManager::AutoReplaceFile() const
{
    // Read from the current scope each time; LoadProjectSettings hands it to the store.
    return m_storage.readString(ScopedPath(QStringLiteral("AutoReplaceFile")));
}

int TSettingsManager::PdfResolution() const
{
    return m_storage.readInteger(ScopedPath(QStringLiteral("PdfResolution")), 75);
}

void TSettingsManager::SetPdfResolution(int dpi)
{
    // Zero or negative resolutions are ignored, as are such JPEG qualities below.
    if (dpi > 0)
        m_storage.writeInteger(ScopedPath(QStringLiteral("PdfResolution")), dpi);
}

int TSettingsManager::JpegQuality() const
{
    return m_storage.readInteger(ScopedPath(QStringLiteral("JpegQuality")), 80);
}

void TSettingsManager::SetJpegQuality(int quality)
{
    if (quality > 0)
        m_storage.writeInteger(ScopedPath(QStringLiteral("JpegQuality")), quality);
}

bool TSettingsManager::TimerEnabled() const
{
    return m_storage.readInteger(ScopedPath(QStringLiteral("TimerEnabled")), 0) != 0;
}

bool TSettingsManager::TimerPaused() const
{
    return m_storage.readInteger(ScopedPath(QStringLiteral("TimerPaused")), 0) != 0;
}

double TSettingsManager::TimeSpent() const
{
    // A missing or undecodable value gives 0 days.
    return TimeSpan::Decode(m_storage.readString(ScopedPath(QStringLiteral("TimeSpent")))).value_or(0.0);
}

void TSettingsManager::SetTimeSpent(double days)
{
    // Written as text in TimeSpan's encoding, the form ConvertTimeNotation produces.
    m_storage.writeString(ScopedPath(QStringLiteral("TimeSpent")), TimeSpan::Encode(days));
}
