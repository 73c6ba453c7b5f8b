/*
 * Carries out the options command: the dialog is built from the current settings and shown
 * modally, and on OK each control is compared with or copied into the settings manager in numbered
 * groups, with the matching window part updated right after its value is stored. Every window part
 * is reached through the Targets given to SetTargets and is skipped when its pointer is null, so
 * the groups run with any subset missing. Many values are written only when they differ from the
 * stored or live value, and others are written unconditionally. The configuration storage is
 * flushed once at the end, with a warning box if that fails.
 */
#include "workspace/optionscommands.h"

#include "common/actionmanager.h"
#include "common/appinfo.h"
#include "common/interfacelanguage.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "common/vylform.h"
#include "imageview/imagefollower.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"
#include "imageview/pictfilecombo.h"
#include "options/hintcontrol.h"
#include "options/optionrules.h"
#include "options/optionsform.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"
#include "workspace/paragraphcommands.h"
#include "workspace/pdfextraction.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {
// A function-local static, so one handler is shared by every OptionsCommands; it is empty until
// SetLanguageSwitch sets it.
OptionsCommands::LanguageSwitch &languageSwitch()
{
    static OptionsCommands::LanguageSwitch handler;
    return handler;
}

// Gives the folder of a picture entry for the dialog: for "/scans/book.pdf [p. 001]" the text is
// cut at " [p. ", leaving "/scans/book.pdf", whose folder "/scans" is returned. A suffix found at
// index 0, or a name not ending in "]", is kept whole, and an empty entry yields an empty string.
QString FolderOfImage(const QString &imageEntry)
{
    if (imageEntry.isEmpty())
        return QString();
    // A page of a multi-page file is named "<path> [p. 001]".
    QString path = imageEntry;
    const qsizetype page = path.lastIndexOf(QStringLiteral(" [p. "));
    if (page > 0 && path.endsWith(QLatin1Char(']')))
        path.truncate(page);
    return QFileInfo(path).absolutePath();
}
}

// Setting an empty handler sends later language changes back to InterfaceLanguage::Switch.
void OptionsCommands::SetLanguageSwitch(LanguageSwitch handler)
{
    languageSwitch() = std::move(handler);
}

// The window is the QObject parent, so these commands are destroyed with it; the F11 action is
// made through the action manager and wired to OptionsActnExecute.
OptionsCommands::OptionsCommands(TSettingsManager &settings, IniStorage &storage, TActionManager &actions,
                                 QWidget *window)
    : QObject(window), m_settings(settings), m_storage(storage), m_window(window)
{
    m_options = actions.Create(QStringLiteral("OptionsActn"), "&Options...", "Options", QKeySequence(Qt::Key_F11),
                               QStringLiteral("preferences-system|configure|preferences-other"));
    connect(m_options, &QAction::triggered, this, &OptionsCommands::OptionsActnExecute);
}

// Without a callback this does nothing, and the keyboard focus stays wherever the dialog left it.
void OptionsCommands::FocusEditor()
{
    if (m_focusEditor)
        m_focusEditor();
}

void OptionsCommands::ApplyStoredHints()
{
    HintControl::Apply(m_settings.ShowHints(), m_settings.HintHidePause());
}

void OptionsCommands::OptionsActnExecute()
{
    {
        // The form gets only the help file's name without its folder, the folder of the last
        // picture, and whether a replacement store exists. The inner block destroys the form
        // before focus is handed back.
        TOptionsForm form(m_settings, QFileInfo(m_settings.HelpFilePath()).fileName(),
                          FolderOfImage(m_settings.LastPictFile()), m_settings.AutoReplaceStore() != nullptr,
                          m_window);
        if (form.exec() == QDialog::Accepted)
            ApplyOptions(form);
    }
    // Whatever the dialog's end, the next key typed goes into the text.
    FocusEditor();
}

// Some groups depend on earlier ones. For example, group 13 reads SeparateDir after it has been
// stored, and the pairing check runs only after all three text-folder settings are written.
void OptionsCommands::ApplyOptions(const TOptionsForm &form)
{
    TSettingsManager &s = m_settings;
    const Targets &t = m_targets;

    // 1.
    s.SetLoadFilesOnStartup(form.AutoLoadFiles->isChecked());
    s.SetRememberTextZoom(form.RememberTextZoomCheck->isChecked());
    s.SetAutoSave(form.AutoSaveCheck->isChecked());
    // 2. The interval is set before the timer starts, so a first tick waits the new time.
    if (form.MinutesEdit->value() != s.AutoSaveInterval())
        s.SetAutoSaveInterval(form.MinutesEdit->value());
    if (t.autoSaveTimer) {
        // Minutes become milliseconds with a floor of one minute: 5 gives 300000 ms, and 0 gives
        // 60000 ms rather than a zero interval. The timer is then started or stopped to match
        // AutoSave.
        t.autoSaveTimer->setInterval(std::max(1, s.AutoSaveInterval()) * 60000);
        if (s.AutoSave())
            t.autoSaveTimer->start();
        else
            t.autoSaveTimer->stop();
    }
    // 3.
    s.SetMakeBackup(form.MakeBackups->isChecked());
    // Stored as 1 when the image-name choice is checked, and as 0 otherwise.
    s.SetDefaultNameOfFile(form.ImageName->isChecked() ? 1 : 0);
    // 4. Hints: stored only when they differ from what the application does now.
    const bool showHints = form.ShowHintsCheck->isChecked();
    // The spin box is in seconds, so 3 becomes 3000 ms.
    const int hidePause = form.HintHideEdit->value() * 1000;
    // Compared with the live HintControl state rather than the stored settings; Apply runs every
    // time regardless.
    if (showHints != HintControl::Enabled())
        s.SetShowHints(showHints);
    if (hidePause != HintControl::HidePause())
        s.SetHintHidePause(hidePause);
    HintControl::Apply(showHints, hidePause);
    // 5.
    const int unit = form.ChosenMeasurementType();
    // The paragraph commands re-read the unit only when it actually changed.
    if (unit != s.MeasurementType()) {
        s.SetMeasurementType(unit);
        if (t.paragraphs)
            t.paragraphs->ApplySettings();
    }
    // 6.
    const int indent = form.IndentPoints();
    if (indent != s.IndentAmount())
        s.SetIndentAmount(indent);
    // 7.
    const bool progress = form.cbShowProgress->isChecked();
    TPictFileCombo *list = t.images ? t.images->PictFileCombo() : nullptr;
    // When a picture list exists, its live flag is the reference; otherwise the stored setting is.
    // The setting is written only on a difference, and the list follows it.
    if (list ? progress != list->ShowProgress() : progress != s.ShowImageProgress()) {
        s.SetShowImageProgress(progress);
        if (list)
            list->SetShowProgress(progress);
    }
    // 8.
    s.SetDefVertPictPos(form.DefaultPictTop->value());
    if (t.imgView)
        t.imgView->SetStartVertImagePos(s.DefVertPictPos());
    s.SetZoomStep(form.PictStepEdit->value());
    // 9.
    if (form.HorScrollCheck->isChecked() != s.HorScrollEntirePict()) {
        s.SetHorScrollEntirePict(form.HorScrollCheck->isChecked());
        // Turning whole-picture horizontal scrolling off clears the horizontal overhang, and the
        // view is laid out again only when a bitmap is loaded.
        if (t.imgView && !s.HorScrollEntirePict())
            t.imgView->SetHorOverSize(0);
        if (t.viewCommands && t.imgView && !t.imgView->BitmapEmpty())
            t.viewCommands->AfterImageChange(false);
    }
    // 10.
    if (form.AlternateRotateCheck->isChecked() != s.AlternateLeftRightRotation()) {
        s.SetAlternateLeftRightRotation(form.AlternateRotateCheck->isChecked());
        if (t.imgView)
            t.imgView->SetAlternateLeftRightRotation(s.AlternateLeftRightRotation());
    }
    // 11.
    s.SetRememberPictSettings(form.RememberZoomCheck->isChecked());
    if (t.imgView)
        t.imgView->SetRememberImageSettings(s.RememberPictSettings());
    // 12.
    s.SetMoveOnEnter(form.MoveOnEnterCheck->isChecked());
    s.SetMoveOnWrap(form.MoveOnWrapCheck->isChecked());
    // With move-on-wrap on, the follower records the caret line at once.
    if (s.MoveOnWrap() && t.follower)
        t.follower->RecordCaretLine();
    if (form.NumPixels2Move->value() != s.NumPixels2Move())
        s.SetNumPixels2Move(form.NumPixels2Move->value());
    s.SetTwoPageImage(form.TwoPageCheck->isChecked());
    s.SetGoBackToEditor(form.GoBackToEditorCheck->isChecked());
    // 13.
    if (form.SaveWithoutAskingCheck->isChecked() != s.SaveDontAsk())
        s.SetSaveDontAsk(form.SaveWithoutAskingCheck->isChecked());
    if (form.SeparateTextDirCheck->isChecked() != s.SeparateDir())
        s.SetSeparateDir(form.SeparateTextDirCheck->isChecked());
    // When the separate folder is off, the stored folder becomes empty, so a path typed in the
    // dialog is dropped.
    const QString textFolder = s.SeparateDir() ? form.TextFolder() : QString();
    if (textFolder != s.RtfSaveDir())
        s.SetRtfSaveDir(textFolder);
    if (form.EachPhotoApartCheck->isChecked() != s.EachPhotoApart())
        s.SetEachPhotoApart(form.EachPhotoApartCheck->isChecked());
    if (t.texts)
        t.texts->CheckPairing();
    // 14.
    s.SetInsertFileOnNextImage(form.AutoInsertFilenameCheck->isChecked());
    s.SetInsertFileDefinition(form.EditInsertFormat->text());
    // An empty combo reports -1, which leaves the stored counter type as it was.
    if (form.NumberingTypeCombo->currentIndex() >= 0)
        s.SetCounterType(form.NumberingTypeCombo->currentIndex());
    s.SetCounterValue(form.CounterValueToStore());
    // 15.
    const QString chosen = form.ChosenLanguage();
    // Compared with the language the dialog opened with, not with the stored one. With a handler
    // set, the language and the help path (program folder, '/', help file) are stored here and the
    // handler does the switch. Without one, InterfaceLanguage::Switch gets the language and the
    // help file.
    if (chosen != form.OpeningLanguage()) {
        if (languageSwitch()) {
            s.SetLanguage(chosen);
            languageSwitch()(chosen);
            s.SetHelpFilePath(AppInfo::ProgramFolder() + QLatin1Char('/') + form.HelpFileToStore());
        } else {
            InterfaceLanguage::Switch(chosen, form.HelpFileToStore());
        }
    }
    // 16.
    s.SetWarnOnCorrection(form.WarnOnCorrectionCheck->isChecked());
    // The sound is stored only while warnings are on, so turning them off keeps the earlier sound.
    if (s.WarnOnCorrection())
        s.SetWarningSound(form.SoundEdit->text());
    s.SetCorrectTwoCaps(form.TWoCapitalsCheck->isChecked());
    s.SetExceptionIJ(form.IJExceptionCheck->isChecked());
    s.SetCorrectsEcondCap(form.sEcondCapCheck->isChecked());
    s.SetIgnoreSecondSpace(form.cbIgnore2ndSpace->isChecked());
    // 17. A bare name goes into the data folder, which is made when it is missing.
    const QString dataFolder = OptionRules::ReplacementDataFolder();
    const QString replacementFile =
        OptionRules::TidyReplacementFileName(form.ReplaceFileEdit->text(), dataFolder, s.AutoReplaceStore() != nullptr);
    // A new file name is taken only when it is non-empty, differs from the current one, and a
    // replacement store exists; its folder is created before it is stored.
    if (!replacementFile.isEmpty() && replacementFile != s.AutoReplaceFile() && s.AutoReplaceStore()) {
        QDir().mkpath(QFileInfo(replacementFile).absolutePath());
        s.SetAutoReplaceFile(replacementFile);
    }
    // 18.
    s.SetAutoReplace(form.AutoReplaceCheck->isChecked());
    if (form.cbDeleteUnusedItems->isChecked() != s.DeleteUnusedARItems())
        s.SetDeleteUnusedARItems(form.cbDeleteUnusedItems->isChecked());
    // Each interval is stored only while its deletion option is on; otherwise the old interval
    // stays.
    if (s.DeleteUnusedARItems() && form.seDeleteUnused->value() != s.UnusedARItemsInterval())
        s.SetUnusedARItemsInterval(form.seDeleteUnused->value());
    if (form.cbDeleteNeverUsedItems->isChecked() != s.DeleteNeverusedARItems())
        s.SetDeleteNeverusedARItems(form.cbDeleteNeverUsedItems->isChecked());
    if (s.DeleteNeverusedARItems() && form.seDeleteNeverUsed->value() != s.NeverusedARItemsInterval())
        s.SetNeverusedARItemsInterval(form.seDeleteNeverUsed->value());
    if (form.cbResetUsageCount->isChecked() != s.ResetUsageCount())
        s.SetResetUsageCount(form.cbResetUsageCount->isChecked());
    // The store is told the reset flag on every OK, whether it changed or not.
    if (AutoReplaceStoreHandle *store = s.AutoReplaceStore())
        store->SetResetUsageCount(s.ResetUsageCount());
    // 19.
    const int resolution = OptionRules::ResolutionValue(form.cbResolution->currentText());
    if (resolution > 0 && resolution != s.PdfResolution())
        s.SetPdfResolution(resolution);
    if (t.pdf)
        t.pdf->UpdateResolutionChecks();
    // A quality of 0 is not stored.
    if (form.TrackBar->value() > 0 && form.TrackBar->value() != s.JpegQuality())
        s.SetJpegQuality(form.TrackBar->value());
    if (form.ckbDelAfterLastImage->isChecked() != s.DeleteAfterLastImage())
        s.SetDeleteAfterLastImage(form.ckbDelAfterLastImage->isChecked());
    if (form.ckbDelAfterChangeDir->isChecked() != s.DeleteAfterDirectoryChange())
        s.SetDeleteAfterDirectoryChange(form.ckbDelAfterChangeDir->isChecked());
    // 20.
    if (!m_storage.flush())
        ShowMessage(_("The settings could not be written to %1:").arg(m_storage.fileName()) + QLatin1Char('\n') +
                        m_storage.errorString(),
                    QString(), QMessageBox::Ok, QMessageBox::Warning, m_window);
}
