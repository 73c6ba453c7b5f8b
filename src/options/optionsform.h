#pragma once
// TOptionsForm: every user preference on six pages (General, Image, Advanced,
// Language, Autocorrection, Pdf). The form is filled from the settings store
// when it is made and only enables controls, converts the indent unit and the
// counter's form, previews a language and tidies names; the window that shows
// it writes the controls back after OK (see the options commands). Cancel,
// Escape and the close box leave everything as it was, the language too.
#include "common/vylform.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TSettingsManager;

class TOptionsForm : public TVylDialog {
    Q_OBJECT
public:
    // The store of the main window, the stored HelpFile name and the folder of the
    // current image (shown as the text folder when no folder of its own is set).
    TOptionsForm(TSettingsManager &settings, const QString &helpFileName, const QString &currentImageFolder,
                 bool databaseAvailable, QWidget *parent = nullptr);
    ~TOptionsForm() override;

    void Retranslate() override;

    // The chosen language (code), the language active when the form opened, and the
    // help file name to store with the chosen language.
    QString ChosenLanguage() const { return m_chosenLanguage; }
    QString OpeningLanguage() const { return m_openingLanguage; }
    QString HelpFileToStore() const { return m_helpFileToStore; }
    // The indent field in whole points, in the unit chosen now.
    int IndentPoints() const;
    // The counter field as the value to store, read with the type chosen now.
    int CounterValueToStore() const;
    // The text folder shown in the label.
    QString TextFolder() const;
    // The measurement unit chosen now (0 inches, 1 centimetres).
    int ChosenMeasurementType() const;

    // Tests choose folders and files without a modal loop.
    using FolderAnswerer = std::function<QString(const QString &startFolder)>;
    static void SetFolderAnswerer(FolderAnswerer answerer);
    // The language switch the Language page previews with; by default the
    // translation layer's alone (this form is retranslated afterwards).
    using LanguagePreview = std::function<void(const QString &code)>;
    static void SetLanguagePreview(LanguagePreview preview);

    // General page
    QCheckBox *AutoLoadFiles = nullptr;
    QCheckBox *RememberTextZoomCheck = nullptr;
    QCheckBox *AutoSaveCheck = nullptr;
    QSpinBox *MinutesEdit = nullptr;
    QCheckBox *MakeBackups = nullptr;
    QCheckBox *ShowHintsCheck = nullptr;
    QSpinBox *HintHideEdit = nullptr;
    QGroupBox *MeasureGroup = nullptr;
    QRadioButton *MeasureInches = nullptr;
    QRadioButton *MeasureCentimeters = nullptr;
    QDoubleSpinBox *IndentEdit = nullptr;
    QGroupBox *rgrpDefaultFilename = nullptr;
    QRadioButton *FirstLineName = nullptr;
    QRadioButton *ImageName = nullptr;
    QCheckBox *cbShowProgress = nullptr;
    // Image page
    QSpinBox *DefaultPictTop = nullptr;
    QCheckBox *MoveOnEnterCheck = nullptr;
    QCheckBox *MoveOnWrapCheck = nullptr;
    QSpinBox *NumPixels2Move = nullptr;
    QSpinBox *PictStepEdit = nullptr;
    QCheckBox *RememberZoomCheck = nullptr;
    QCheckBox *HorScrollCheck = nullptr;
    QCheckBox *AlternateRotateCheck = nullptr;
    QCheckBox *TwoPageCheck = nullptr;
    QCheckBox *GoBackToEditorCheck = nullptr;
    // Advanced page
    QCheckBox *EachPhotoApartCheck = nullptr;
    QCheckBox *SaveWithoutAskingCheck = nullptr;
    QCheckBox *SeparateTextDirCheck = nullptr;
    QPushButton *BrowseFolderBtn = nullptr;
    QLabel *TextDirLabel = nullptr;
    QCheckBox *AutoInsertFilenameCheck = nullptr;
    QLineEdit *EditInsertFormat = nullptr;
    QPushButton *btnResetDefaultSpec = nullptr;
    QComboBox *NumberingTypeCombo = nullptr;
    QLineEdit *NumberingValueEdit = nullptr;
    QLabel *ExplanationLabel = nullptr;
    // Language page
    QListWidget *AvailableLanguagesList = nullptr;
    QLabel *LabProgVersion = nullptr;
    QLabel *LabTranslator = nullptr;
    QLabel *LabDate = nullptr;
    // Autocorrection page
    QCheckBox *WarnOnCorrectionCheck = nullptr;
    QLabel *SoundLabel = nullptr;
    QLineEdit *SoundEdit = nullptr;
    QPushButton *SoundBrowseBtn = nullptr;
    QCheckBox *TWoCapitalsCheck = nullptr;
    QCheckBox *IJExceptionCheck = nullptr;
    QCheckBox *sEcondCapCheck = nullptr;
    QCheckBox *cbIgnore2ndSpace = nullptr;
    QCheckBox *AutoReplaceCheck = nullptr;
    QLineEdit *ReplaceFileEdit = nullptr;
    QPushButton *ReplaceBrowseBtn = nullptr;
    QCheckBox *cbDeleteUnusedItems = nullptr;
    QSpinBox *seDeleteUnused = nullptr;
    QCheckBox *cbDeleteNeverUsedItems = nullptr;
    QSpinBox *seDeleteNeverUsed = nullptr;
    QCheckBox *cbResetUsageCount = nullptr;
    // Pdf page
    QComboBox *cbResolution = nullptr;
    QSlider *TrackBar = nullptr;
    QLabel *lblPercentage = nullptr;
    QCheckBox *ckbDelAfterLastImage = nullptr;
    QCheckBox *ckbDelAfterChangeDir = nullptr;

    QTabWidget *JvPageControl = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    // The help topic of the page shown now.
    int CurrentHelpContext() const { return m_helpContext; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    QWidget *CreateGeneralPage();
    QWidget *CreateImagePage();
    QWidget *CreateAdvancedPage();
    QWidget *CreateLanguagePage();
    QWidget *CreateAutoCorrectPage();
    QWidget *CreatePdfPage();
    void FillFromSettings();
    void UpdateEnabling();
    void ComposeExplanation();
    void SetTextDirLabel(const QString &text);
    void ShowTextDirLabelState(bool enabled);
    void ShowIndentUnit();

    // Handlers, named after their controls.
    void AutoSaveCheckClick();
    void ShowHintsCheckClick();
    void MoveOnEnterCheckClick();
    void EachPhotoApartCheckClick();
    void SeparateTextDirCheckClick();
    void BrowseFolderBtnClick();
    void AdvancedTabShow();
    void MeasureGroupClick();
    void btnResetDefaultSpecClick();
    void WarnOnCorrectionCheckClick();
    void TWoCapitalsCheckClick();
    void SoundBrowseBtnClick();
    void ReplaceBrowseBtnClick();
    void TrackBarChange();
    void JvPageControlChange(int index);
    void HelpBtnClick();
    void LanguageTabShow();
    void AvailableLanguagesListClick();
    // The one place the Language page switches the interface language for its preview.
    void PreviewLanguage(const QString &code);

    TSettingsManager &m_settings;
    bool m_databaseAvailable;
    int m_shownUnit = 0;
    QString m_imageFolder;
    QString m_openingLanguage;
    QString m_openingLayerCode;
    QString m_chosenLanguage;
    QString m_languageHelpFile;
    QString m_helpFileToStore;
    int m_helpContext = 310;
    bool m_firstShow = true;

    QLabel *m_languageHeader = nullptr;
    QGroupBox *m_infoPanel = nullptr;
    QLabel *m_infoNote = nullptr;
    QLabel *m_mailLink = nullptr;
};
