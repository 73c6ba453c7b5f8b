/*
 * Builds the modal six-page options dialog, fills it from the settings manager and offers the
 * values the caller stores once it is accepted (indent in points, counter value, text folder, help
 * file). Controls keep their English caption and hint in dynamic properties, and Retranslate
 * reapplies them through _() at construction and after every language preview, so the Language
 * page can switch the interface live while the dialog is open. Dependent controls are enabled by
 * UpdateEnabling from the current check states, called from each toggle slot. On accept the sound
 * file is checked and the previewed language's help file is kept; on any other close a previewed
 * language is undone. Two replaceable functions stand in for the folder dialog and the language
 * switch when they are set.
 */
#include "options/optionsform.h"

#include "common/appinfo.h"
#include "common/filedialogs.h"
#include "common/helprequest.h"
#include "common/interfacelanguage.h"
#include "common/messagebox.h"
#include "common/textmark.h"
#include "common/translator.h"
#include "options/hintcontrol.h"
#include "options/languagelist.h"
#include "options/optionrules.h"
#include "settings/settingsmanager.h"
#include "typingaids/sounds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {
// Where translators report errors and offer new languages; the address is itself
// translated, so a catalogue can name its own team.
const char *TranslationContact = N_("translations@quillora.org");

// The translation layer's language; "en" while the built-in English is used.
QString CurrentLanguage()
{
    // The layer reports an empty code while no catalogue is loaded.
    const QString code = Translator::language();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

// A two-letter code matches the current language's first two letters, a longer one only itself.
bool IsCurrentLanguage(const QString &code)
{
    const QString current = CurrentLanguage();
    // "nl" matches a current "nl_BE", but "nl_BE" does not match a current "nl"; "en" matches the
    // built-in English because CurrentLanguage reports it as "en".
    return code.size() == 2 ? current.left(2) == code : current == code;
}

// One answerer for every form, empty until SetFolderAnswerer; while empty, BrowseFolderBtnClick
// opens a real folder dialog.
TOptionsForm::FolderAnswerer &folderAnswerer()
{
    static TOptionsForm::FolderAnswerer answerer;
    return answerer;
}

// One preview function for every form, empty until SetLanguagePreview; while empty,
// PreviewLanguage switches the interface language itself.
TOptionsForm::LanguagePreview &languagePreview()
{
    static TOptionsForm::LanguagePreview preview;
    return preview;
}

// The texts of a control, kept in English and shown through _() at every Retranslate.
void SetTexts(QWidget *w, const char *caption, const char *hint = nullptr)
{
    // A null text leaves an earlier property untouched, so passing only a hint keeps a caption set
    // before.
    if (caption)
        w->setProperty("quilloraCaption", QByteArray(caption));
    if (hint)
        w->setProperty("quilloraHint", QByteArray(hint));
}

// Only buttons, labels and group boxes take a caption; any widget may take a hint. Widgets without
// the properties, such as the folder label or the info labels, keep whatever text was set on them
// directly.
void ApplyTexts(QWidget *w)
{
    const QByteArray caption = w->property("quilloraCaption").toByteArray();
    if (!caption.isEmpty()) {
        // QAbstractButton covers push buttons, check boxes and radio buttons alike.
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setText(_(caption.constData()));
        else if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(_(caption.constData()));
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            group->setTitle(_(caption.constData()));
    }
    const QByteArray hint = w->property("quilloraHint").toByteArray();
    if (!hint.isEmpty())
        w->setToolTip(_(hint.constData()));
}

// The object name matters for pages: JvPageControlChange chooses the page handler by the names
// "AdvancedTab" and "LanguageTab".
template <class T>
T *MakeControl(QWidget *parent, const char *name, const char *caption = nullptr, const char *hint = nullptr)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    SetTexts(w, caption, hint);
    return w;
}

// The buddy receives focus when the caption's & mnemonic is pressed.
QLabel *Label(QWidget *parent, const char *caption, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(parent);
    SetTexts(label, caption);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QSpinBox *Spin(QWidget *parent, const char *name, const char *hint, int min, int max, int step = 1)
{
    auto *spin = MakeControl<QSpinBox>(parent, name, nullptr, hint);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    return spin;
}

// The trailing stretch keeps the widgets at their natural width, packed to the left.
QHBoxLayout *Row(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *row = new QHBoxLayout;
    for (QWidget *w : widgets)
        row->addWidget(w);
    if (stretch)
        row->addStretch(1);
    return row;
}

QString FolderOf(const QString &fileName)
{
    // An empty name gives an empty folder so the file dialog picks its own start; a relative name
    // is resolved against the current directory.
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}
}

void TOptionsForm::SetFolderAnswerer(FolderAnswerer answerer)
{
    folderAnswerer() = std::move(answerer);
}

void TOptionsForm::SetLanguagePreview(LanguagePreview preview)
{
    languagePreview() = std::move(preview);
}

// Both help-file members start as the caller's file; m_languageHelpFile follows each previewed
// language, while m_helpFileToStore takes it over only when the dialog is accepted.
TOptionsForm::TOptionsForm(TSettingsManager &settings, const QString &helpFileName, const QString &currentImageFolder,
                           bool databaseAvailable, QWidget *parent)
    : TVylDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_settings(settings)
    , m_databaseAvailable(databaseAvailable)
    , m_imageFolder(currentImageFolder)
    , m_languageHelpFile(helpFileName)
    , m_helpFileToStore(helpFileName)
{
    setObjectName(QStringLiteral("OptionsForm"));
    // One point larger than the other windows: the pages are dense.
    QFont f = font();
    // pointSizeF is negative for a font sized in pixels; such a font is left as it is.
    if (f.pointSizeF() > 0) {
        f.setPointSizeF(f.pointSizeF() + 1);
        setFont(f);
    }
    setModal(true);
    // The opening language and the layer's raw code are kept apart: the first is compared with
    // IsCurrentLanguage, the second is handed back to the layer on cancel.
    m_openingLanguage = CurrentLanguage();
    m_openingLayerCode = Translator::language();
    m_chosenLanguage = m_openingLanguage;
    // Controls must exist before Retranslate gives them texts and before FillFromSettings gives
    // them values; no language is selected yet, so Retranslate leaves the translation info labels
    // empty.
    CreateControls();
    Retranslate();
    FillFromSettings();
}

TOptionsForm::~TOptionsForm() = default;

// ---- controls --------------------------------------------------------------------------------

void TOptionsForm::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    // The order of the tabs below is the page index: PageHelpContext maps index 0 to 5 to its
    // topics, Retranslate names the tabs by index, and done() jumps to index 4 for the
    // autocorrection page.
    JvPageControl = MakeControl<QTabWidget>(this, "JvPageControl");
    // Tab texts are empty here and set by Retranslate.
    JvPageControl->addTab(CreateGeneralPage(), QString());
    JvPageControl->addTab(CreateImagePage(), QString());
    JvPageControl->addTab(CreateAdvancedPage(), QString());
    JvPageControl->addTab(CreateLanguagePage(), QString());
    JvPageControl->addTab(CreateAutoCorrectPage(), QString());
    JvPageControl->addTab(CreatePdfPage(), QString());
    layout->addWidget(JvPageControl, 1);

    auto *buttons = new QHBoxLayout;
    OKBtn = MakeControl<QPushButton>(this, "OKBtn", N_("&OK"));
    // The default button also answers the Enter key.
    OKBtn->setDefault(true);
    CancelBtn = MakeControl<QPushButton>(this, "CancelBtn", N_("&Cancel"));
    HelpBtn = MakeControl<QPushButton>(this, "HelpBtn", N_("&Help"));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);

    // accept() and reject() both end in the overridden done(), which checks or undoes before
    // closing.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TOptionsForm::HelpBtnClick);
    // F1 opens the same topic as the Help button.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TOptionsForm::HelpBtnClick);
    connect(JvPageControl, &QTabWidget::currentChanged, this, &TOptionsForm::JvPageControlChange);
}

QWidget *TOptionsForm::CreateGeneralPage()
{
    // Pages are created without a parent; addTab reparents them to the tab widget.
    auto *page = MakeControl<QWidget>(nullptr, "GeneralTab");
    auto *v = new QVBoxLayout(page);

    AutoLoadFiles = MakeControl<QCheckBox>(page, "AutoLoadFiles", N_("Automatically &load files at startup"),
                                    N_("Option whether or not the previously used files are opened at startup."));
    RememberTextZoomCheck = MakeControl<QCheckBox>(page, "RememberTextZoomCheck", N_("&Remember text zoom settings"),
                                            N_("Set this option to restore previous text zoom value at program startup"));
    v->addWidget(AutoLoadFiles);
    v->addWidget(RememberTextZoomCheck);

    auto *grid = new QGridLayout;
    auto *save = MakeControl<QGroupBox>(page, "SaveGroup", N_("Save textfile"));
    {
        auto *g = new QVBoxLayout(save);
        AutoSaveCheck = MakeControl<QCheckBox>(save, "AutoSaveCheck", N_("&Automatic save"), N_("Option to save textfile automatically."));
        // Autosave interval between 1 and 60 minutes, the arrows moving by 5.
        MinutesEdit = Spin(save, "MinutesEdit", N_("State here how often the file should be saved in minutes."), 1, 60, 5);
        MakeBackups = MakeControl<QCheckBox>(save, "MakeBackups", N_("Make &backup copy"),
                                      N_("If you set this option a backup copy of the rtf textfile will be made when saving"));
        g->addWidget(AutoSaveCheck);
        g->addLayout(Row({Label(save, N_("Every"), MinutesEdit), MinutesEdit, Label(save, N_("minutes"))}));
        g->addWidget(MakeBackups);
    }
    auto *hints = MakeControl<QGroupBox>(page, "HintsGroup", N_("Hints"));
    {
        auto *g = new QVBoxLayout(hints);
        ShowHintsCheck = MakeControl<QCheckBox>(hints, "ShowHintsCheck", N_("&Show hints"), N_("Option whether you want to see hints."));
        // Hint pause between 1 and 15 seconds; FillFromSettings converts the live value from
        // milliseconds.
        HintHideEdit = Spin(hints, "HintHideEdit", N_("Number of seconds after which a hint should be hidden."), 1, 15);
        g->addWidget(ShowHintsCheck);
        g->addLayout(Row({Label(hints, N_("Hide after"), HintHideEdit), HintHideEdit, Label(hints, N_("seconds"))}));
        g->addStretch(1);
    }
    MeasureGroup = MakeControl<QGroupBox>(page, "MeasureGroup", N_("&Measurements"));
    {
        auto *g = new QVBoxLayout(MeasureGroup);
        MeasureInches = MakeControl<QRadioButton>(MeasureGroup, "MeasureInches", N_("inches"));
        MeasureCentimeters = MakeControl<QRadioButton>(MeasureGroup, "MeasureCentimeters", N_("centimeters"));
        g->addWidget(MeasureInches);
        g->addWidget(MeasureCentimeters);
    }
    auto *editor = MakeControl<QGroupBox>(page, "EditorGroup", N_("Editor settings"));
    {
        auto *g = new QVBoxLayout(editor);
        // No caption: the unit is shown as the suffix set by ShowIndentUnit, and the range 0 to
        // 999.99 applies in whichever unit is shown.
        IndentEdit = MakeControl<QDoubleSpinBox>(
            editor, "IndentEdit", nullptr,
            N_("Specify the amount with which the indentation should be changed when pressing then increase or decrease "
            "indent buttons"));
        IndentEdit->setDecimals(2);
        IndentEdit->setRange(0, 999.99);
        IndentEdit->setSingleStep(0.1);
        g->addLayout(Row({Label(editor, N_("Indent amount:"), IndentEdit), IndentEdit}));
        g->addStretch(1);
    }
    rgrpDefaultFilename = MakeControl<QGroupBox>(page, "rgrpDefaultFilename", N_("Default &Filename"),
                                          N_("Choose wether the default name for new text files should be based on the "
                                          "first line of text or on the name of the current image"));
    {
        auto *g = new QVBoxLayout(rgrpDefaultFilename);
        FirstLineName = MakeControl<QRadioButton>(rgrpDefaultFilename, "FirstLineName", N_("First line of text"));
        ImageName = MakeControl<QRadioButton>(rgrpDefaultFilename, "ImageName", N_("Same as image"));
        g->addWidget(FirstLineName);
        g->addWidget(ImageName);
    }
    auto *progress = MakeControl<QGroupBox>(page, "ProgressGroup", N_("Image File progress"));
    {
        auto *g = new QVBoxLayout(progress);
        cbShowProgress = MakeControl<QCheckBox>(progress, "cbShowProgress", N_("Show &progress (percentage images done)"),
                                         N_("When you check this the progress of the images you have done will be "
                                         "visible in the filename list on the image toolbar"));
        g->addWidget(cbShowProgress);
    }
    grid->addWidget(save, 0, 0);
    grid->addWidget(hints, 0, 1);
    grid->addWidget(MeasureGroup, 1, 0);
    grid->addWidget(editor, 1, 1);
    grid->addWidget(rgrpDefaultFilename, 2, 0);
    grid->addWidget(progress, 2, 1);
    v->addLayout(grid);
    v->addStretch(1);

    // The button ids equal the stored values, 0 for inches or first line and 1 for centimetres or
    // image name; the measurement choice itself is read back through the radio buttons' checked
    // states.
    auto *units = new QButtonGroup(MeasureGroup);
    units->addButton(MeasureInches, 0);
    units->addButton(MeasureCentimeters, 1);
    auto *names = new QButtonGroup(rgrpDefaultFilename);
    names->addButton(FirstLineName, 0);
    names->addButton(ImageName, 1);
    connect(AutoSaveCheck, &QCheckBox::toggled, this, &TOptionsForm::AutoSaveCheckClick);
    connect(ShowHintsCheck, &QCheckBox::toggled, this, &TOptionsForm::ShowHintsCheckClick);
    // idToggled fires for the button turned off and again for the one turned on; reacting only to
    // the one turned on runs MeasureGroupClick once per switch.
    connect(units, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            MeasureGroupClick();
    });
    return page;
}

QWidget *TOptionsForm::CreateImagePage()
{
    auto *page = MakeControl<QWidget>(nullptr, "PictureTab");
    auto *v = new QVBoxLayout(page);
    // Vertical start between 0 and 1600 pixels, in steps of 10.
    DefaultPictTop = Spin(page, "DefaultPictTop",
                          N_("How many pixels to scroll from the top of the image when showing a new image."), 0, 1600, 10);
    v->addLayout(Row({Label(page, N_("&Vertical starting position of image:"), DefaultPictTop), DefaultPictTop}));

    auto *move = MakeControl<QGroupBox>(page, "MoveGroup", N_("Move image"));
    {
        auto *g = new QVBoxLayout(move);
        MoveOnEnterCheck = MakeControl<QCheckBox>(move, "MoveOnEnterCheck", N_("Scroll image on every \"Enter\""),
                                           N_("State here whether the image should be scrolled down on every \"Enter\"."));
        MoveOnWrapCheck = MakeControl<QCheckBox>(move, "MoveOnWrapCheck", N_("Scroll image on wordwrap"),
                                          N_("Check this when you want the image to be scrolled down after every wordwrap."));
        // Between 0 and 500 pixels, in steps of 5.
        NumPixels2Move = Spin(move, "NumPixels2Move",
                              N_("State here how many pixels to move the image when pressing \"Enter\" (between 0 en 500)."),
                              0, 500, 5);
        g->addWidget(MoveOnEnterCheck);
        g->addWidget(MoveOnWrapCheck);
        g->addLayout(Row({Label(move, N_("Pixels to move:"), NumPixels2Move), NumPixels2Move}));
    }
    v->addWidget(move);
    PictStepEdit = Spin(page, "PictStepEdit", N_("Change here the zoom factor (between 1 and 50, default 10%)"), 1, 50);
    v->addLayout(Row({Label(page, N_("&Stepsize for zoom in/out:"), PictStepEdit), PictStepEdit}));
    RememberZoomCheck = MakeControl<QCheckBox>(page, "RememberZoomCheck", N_("&Remember image adjustments"),
                                        N_("If set all image adjustments like zoom, brightness, inverted, greyscale and "
                                        "rotation will be preserved when changing images"));
    HorScrollCheck = MakeControl<QCheckBox>(
        page, "HorScrollCheck", N_("Scroll image entirely to the left"),
        N_("When checked you can scroll the image entirely to the left until only the edge is visible."));
    AlternateRotateCheck = MakeControl<QCheckBox>(page, "AlternateRotateCheck", N_("Alternate between left and right rotation"),
                                           N_("If checked rotation alternates between left (270 degrees) and right (90 "
                                           "degrees) when loading an image"));
    TwoPageCheck = MakeControl<QCheckBox>(page, "TwoPageCheck", N_("Two pages visible on image"),
                                   N_("If checked this assumes that the image contains two pages. Going to the "
                                   "next/previous page will center it on the left/right part of the image."));
    GoBackToEditorCheck = MakeControl<QCheckBox>(
        page, "GoBackToEditorCheck", N_("Go automatically back to the editor after releasing mouse button"),
        N_("If checked you will go automatically back to the editor after releasing the mouse button."));
    for (QWidget *w : {RememberZoomCheck, HorScrollCheck, AlternateRotateCheck, TwoPageCheck, GoBackToEditorCheck})
        v->addWidget(w);
    v->addStretch(1);
    // Both scroll checks feed the same slot, because the pixel field is enabled when either is
    // checked.
    connect(MoveOnEnterCheck, &QCheckBox::toggled, this, &TOptionsForm::MoveOnEnterCheckClick);
    connect(MoveOnWrapCheck, &QCheckBox::toggled, this, &TOptionsForm::MoveOnEnterCheckClick);
    return page;
}

QWidget *TOptionsForm::CreateAdvancedPage()
{
    auto *page = MakeControl<QWidget>(nullptr, "AdvancedTab");
    auto *v = new QVBoxLayout(page);
    auto *same = MakeControl<QGroupBox>(page, "SameNameGroup", N_("Images and textfiles the same name"));
    {
        auto *g = new QVBoxLayout(same);
        EachPhotoApartCheck = MakeControl<QCheckBox>(
            same, "EachPhotoApartCheck", N_("Use the same name for &each image and its corresponding textfile"),
            N_("Whether or not to save the text for each image in their own file. When you select another image a new "
            "textfile is automatically opened or created."));
        SaveWithoutAskingCheck = MakeControl<QCheckBox>(same, "SaveWithoutAskingCheck", N_("&Save without asking"),
                                                 N_("Option to save the rtf text file without asking for confirmation."));
        SeparateTextDirCheck = MakeControl<QCheckBox>(same, "SeparateTextDirCheck", N_("Use a &different directory"),
                                               N_("Specify if you want to save the rtf text files in a different "
                                               "directory than the image files."));
        BrowseFolderBtn = MakeControl<QPushButton>(same, "BrowseFolderBtn", N_("&Browse..."),
                                            N_("Browse to the folder you want to use for saving rtf text files."));
        TextDirLabel = MakeControl<QLabel>(same, "TextDirLabel");
        // A placeholder, not translated, replaced by FillFromSettings; plain text format keeps a
        // folder name containing '<' from being read as markup.
        TextDirLabel->setText(QStringLiteral("<Directory where text file will be stored>"));
        TextDirLabel->setTextFormat(Qt::PlainText);
        TextDirLabel->setAutoFillBackground(true);
        TextDirLabel->setFrameShape(QFrame::StyledPanel);
        TextDirLabel->setMinimumWidth(260);
        g->addWidget(EachPhotoApartCheck);
        g->addWidget(SaveWithoutAskingCheck);
        g->addLayout(Row({SeparateTextDirCheck, BrowseFolderBtn}));
        g->addWidget(TextDirLabel);
    }
    v->addWidget(same);
    auto *insert = MakeControl<QGroupBox>(page, "InsertGroup", N_("Automatic text insertion"));
    {
        auto *g = new QGridLayout(insert);
        AutoInsertFilenameCheck = MakeControl<QCheckBox>(
            insert, "AutoInsertFilenameCheck", N_("Automatically insert autotext after showing next image"),
            N_("After opening the next image (F6) the program will automatically insert the autotext according to your "
            "specification if this option is set (can be temporarily disabled by setting scoll lock on)"));
        EditInsertFormat =
            MakeControl<QLineEdit>(insert, "EditInsertFormat", nullptr, N_("Specify here the text that should be inserted"));
        btnResetDefaultSpec =
            MakeControl<QPushButton>(insert, "btnResetDefaultSpec", N_("Reset"),
                              N_("Use this button to reset the image filename specification to its default value"));
        NumberingTypeCombo = MakeControl<QComboBox>(insert, "NumberingTypeCombo", nullptr,
                                             N_("Select the counter type you want to use in your autotext specification"));
        // Two items whose texts Retranslate sets: index 0 is number/page counting, index 1 folio,
        // matching the counter type the index is used as.
        NumberingTypeCombo->addItems({QString(), QString()});
        NumberingValueEdit = MakeControl<QLineEdit>(insert, "NumberingValueEdit", nullptr,
                                             N_("You can specify here the counter value that will be inserted next"));
        ExplanationLabel = MakeControl<QLabel>(insert, "ExplanationLabel");
        ExplanationLabel->setTextFormat(Qt::PlainText);
        ExplanationLabel->setWordWrap(true);
        ExplanationLabel->setAutoFillBackground(true);
        ExplanationLabel->setMargin(4);
        // Tooltip colours set the explanation apart from the editable fields.
        QPalette info = ExplanationLabel->palette();
        info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
        info.setColor(QPalette::WindowText, info.color(QPalette::ToolTipText));
        ExplanationLabel->setPalette(info);
        g->addWidget(AutoInsertFilenameCheck, 0, 0, 1, 3);
        g->addWidget(Label(insert, N_("Autotext specification:"), EditInsertFormat), 1, 0);
        g->addWidget(EditInsertFormat, 1, 1);
        g->addWidget(btnResetDefaultSpec, 1, 2);
        g->addWidget(Label(insert, N_("Counter type:"), NumberingTypeCombo), 2, 0);
        g->addWidget(NumberingTypeCombo, 2, 1);
        g->addWidget(Label(insert, N_("Counter next value:"), NumberingValueEdit), 3, 0);
        g->addWidget(NumberingValueEdit, 3, 1);
        g->addWidget(ExplanationLabel, 4, 0, 1, 3);
        g->setColumnStretch(1, 1);
    }
    v->addWidget(insert);
    v->addStretch(1);
    connect(EachPhotoApartCheck, &QCheckBox::toggled, this, &TOptionsForm::EachPhotoApartCheckClick);
    connect(SeparateTextDirCheck, &QCheckBox::toggled, this, &TOptionsForm::SeparateTextDirCheckClick);
    connect(BrowseFolderBtn, &QPushButton::clicked, this, &TOptionsForm::BrowseFolderBtnClick);
    connect(btnResetDefaultSpec, &QPushButton::clicked, this, &TOptionsForm::btnResetDefaultSpecClick);
    return page;
}

QWidget *TOptionsForm::CreateLanguagePage()
{
    auto *page = MakeControl<QWidget>(nullptr, "LanguageTab");
    auto *h = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    AvailableLanguagesList = MakeControl<QListWidget>(page, "AvailableLanguagesList");
    // Sorting shows the languages alphabetically by display name, so the appended English takes
    // its place among the catalogues rather than at the end.
    AvailableLanguagesList->setSortingEnabled(true);
    m_languageHeader = Label(page, N_("Select language:"), AvailableLanguagesList);
    left->addWidget(m_languageHeader);
    left->addWidget(AvailableLanguagesList, 1);
    h->addLayout(left, 1);

    m_infoPanel = MakeControl<QGroupBox>(page, "TranslationInfo", N_("Translation Info"));
    auto *form = new QFormLayout;
    LabProgVersion = MakeControl<QLabel>(m_infoPanel, "LabProgVersion");
    LabTranslator = MakeControl<QLabel>(m_infoPanel, "LabTranslator");
    LabDate = MakeControl<QLabel>(m_infoPanel, "LabDate");
    // Selectable so the catalogue's header values can be copied.
    for (QLabel *l : {LabProgVersion, LabTranslator, LabDate}) {
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    form->addRow(Label(m_infoPanel, N_("Program version:")), LabProgVersion);
    form->addRow(Label(m_infoPanel, N_("Translator:")), LabTranslator);
    form->addRow(Label(m_infoPanel, N_("Date:")), LabDate);
    auto *panel = new QVBoxLayout(m_infoPanel);
    panel->addLayout(form);
    m_infoNote = Label(m_infoPanel, N_("If you find errors in a translation, please report them to us by e-mail. You "
                                    "can also help by translating Quillora into your own language."));
    m_infoNote->setWordWrap(true);
    panel->addWidget(m_infoNote);
    m_mailLink = MakeControl<QLabel>(m_infoPanel, "TranslationMailLink");
    // The link's text, escaped and set by Retranslate, opens the system's mail client when
    // clicked.
    m_mailLink->setOpenExternalLinks(true);
    m_mailLink->setTextFormat(Qt::RichText);
    panel->addWidget(m_mailLink);
    panel->addStretch(1);
    h->addWidget(m_infoPanel, 1);
    // itemSelectionChanged also fires when the selection is cleared; the guard ignores that case.
    // While LanguageTabShow blocks the list's signals nothing arrives here.
    connect(AvailableLanguagesList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!AvailableLanguagesList->selectedItems().isEmpty())
            AvailableLanguagesListClick();
    });
    return page;
}

QWidget *TOptionsForm::CreateAutoCorrectPage()
{
    auto *page = MakeControl<QWidget>(nullptr, "AutoCorrectTab");
    auto *v = new QVBoxLayout(page);
    WarnOnCorrectionCheck = MakeControl<QCheckBox>(
        page, "WarnOnCorrectionCheck", N_("Use warning sound when correcting"),
        N_("When you set this option you hear a warning sound whenever something is auto corrected."));
    SoundEdit = MakeControl<QLineEdit>(page, "SoundEdit", nullptr,
                                N_("Name of sound (wave) file, leave it empty to hear the default sound"));
    SoundLabel = MakeControl<QLabel>(page, "SoundLabel", N_("Sound file:"));
    SoundLabel->setBuddy(SoundEdit);
    SoundBrowseBtn = MakeControl<QPushButton>(page, "SoundBrowseBtn", N_("&Browse..."),
                                       N_("Browse to select the sound file you want to use."));
    TWoCapitalsCheck = MakeControl<QCheckBox>(page, "TWoCapitalsCheck", N_("Correct TWo capitals"),
                                       N_("Set this is you want TWo capitals corrected."));
    IJExceptionCheck = MakeControl<QCheckBox>(page, "IJExceptionCheck", N_("Do not correct IJ"),
                                       N_("Set this if you want the IJ combination considered as an exception where two "
                                       "capitals should not be corrected"));
    sEcondCapCheck = MakeControl<QCheckBox>(page, "sEcondCapCheck", N_("Correct sEcond capital"),
                                     N_("Set this is you want a sEcond capital corrected and replaced by a capital for "
                                     "the first letter"));
    cbIgnore2ndSpace = MakeControl<QCheckBox>(page, "cbIgnore2ndSpace", N_("Ignore second space"),
                                       N_("Set this if you want two spaces after another replaced by just one space"));
    AutoReplaceCheck = MakeControl<QCheckBox>(page, "AutoReplaceCheck", N_("Enable autoreplacement"),
                                       N_("When this option is set the specified replacements file will be used to "
                                       "automatically replace abbreviations or typos with the complete or correct text"));
    ReplaceFileEdit = MakeControl<QLineEdit>(page, "ReplaceFileEdit", nullptr,
                                      N_("Name of file where the autoreplacements are to be stored"));
    auto *replaceLabel =
        MakeControl<QLabel>(page, "ReplaceFileLabel", N_("Replacementfile:"), N_("Name of file where the autoreplacements are stored"));
    replaceLabel->setBuddy(ReplaceFileEdit);
    // Its own letter: the sound's "&Browse..." shares the page.
    ReplaceBrowseBtn = MakeControl<QPushButton>(
        page, "ReplaceBrowseBtn", N_("B&rowse..."),
        N_("Browse to select the autoreplacements file you want to use or enter the name of a new file."));

    auto *grid = new QGridLayout;
    grid->addWidget(WarnOnCorrectionCheck, 0, 0, 1, 3);
    grid->addWidget(SoundLabel, 1, 0);
    grid->addWidget(SoundEdit, 1, 1);
    grid->addWidget(SoundBrowseBtn, 1, 2);
    grid->addWidget(TWoCapitalsCheck, 2, 0, 1, 3);
    grid->addWidget(IJExceptionCheck, 3, 0, 1, 3);
    grid->addWidget(sEcondCapCheck, 4, 0, 1, 3);
    grid->addWidget(cbIgnore2ndSpace, 5, 0, 1, 3);
    grid->addWidget(AutoReplaceCheck, 6, 0, 1, 3);
    grid->addWidget(replaceLabel, 7, 0);
    grid->addWidget(ReplaceFileEdit, 7, 1);
    grid->addWidget(ReplaceBrowseBtn, 7, 2);
    grid->setColumnStretch(1, 1);
    // Indented under the two-capitals check it depends on.
    IJExceptionCheck->setContentsMargins(20, 0, 0, 0);
    v->addLayout(grid);

    auto *unused = MakeControl<QGroupBox>(page, "DeleteUnusedGroup", N_("Automatically delete unused autoreplacement items"));
    {
        auto *g = new QGridLayout(unused);
        // Both age fields accept 1 to 100 weeks and are enabled only while their own check is set.
        cbDeleteUnusedItems = MakeControl<QCheckBox>(unused, "cbDeleteUnusedItems", N_("Delete items not used in"),
                                              N_("Option to automatically delete all items in the autoreplacement list "
                                              "that were not used in the specified number of weeks"));
        seDeleteUnused = Spin(unused, "seDeleteUnused",
                              N_("Number of weeks that items should not have been used before deleting"), 1, 100);
        cbDeleteNeverUsedItems = MakeControl<QCheckBox>(
            unused, "cbDeleteNeverUsedItems", N_("Delete never used items older than"),
            N_("Option to automatically delete all items in the autoreplacement list that have never been used and are "
            "older than the specified number of weeks"));
        seDeleteNeverUsed = Spin(unused, "seDeleteNeverUsed",
                                 N_("Age in number of weeks before never used items should be deleted"), 1, 100);
        g->addWidget(cbDeleteUnusedItems, 0, 0);
        g->addWidget(seDeleteUnused, 0, 1);
        g->addWidget(Label(unused, N_("weeks")), 0, 2);
        g->addWidget(cbDeleteNeverUsedItems, 1, 0);
        g->addWidget(seDeleteNeverUsed, 1, 1);
        g->addWidget(Label(unused, N_("weeks")), 1, 2);
        g->setColumnStretch(3, 1);
    }
    v->addWidget(unused);
    cbResetUsageCount = MakeControl<QCheckBox>(page, "cbResetUsageCount",
                                        N_("Reset usage count when changing an autoreplacement item"),
                                        N_("This option specifies wheter the usage count should be reset to 0 when an "
                                        "autoreplacement item gets changed"));
    v->addWidget(cbResetUsageCount);
    v->addStretch(1);

    connect(WarnOnCorrectionCheck, &QCheckBox::toggled, this, &TOptionsForm::WarnOnCorrectionCheckClick);
    connect(TWoCapitalsCheck, &QCheckBox::toggled, this, &TOptionsForm::TWoCapitalsCheckClick);
    connect(SoundBrowseBtn, &QPushButton::clicked, this, &TOptionsForm::SoundBrowseBtnClick);
    connect(ReplaceBrowseBtn, &QPushButton::clicked, this, &TOptionsForm::ReplaceBrowseBtnClick);
    // These checks drive only enabling, so they connect to UpdateEnabling directly.
    for (QCheckBox *check : {AutoReplaceCheck, cbDeleteUnusedItems, cbDeleteNeverUsedItems})
        connect(check, &QCheckBox::toggled, this, &TOptionsForm::UpdateEnabling);
    return page;
}

QWidget *TOptionsForm::CreatePdfPage()
{
    auto *page = MakeControl<QWidget>(nullptr, "PdfTab");
    auto *v = new QVBoxLayout(page);
    cbResolution = MakeControl<QComboBox>(page, "cbResolution", nullptr,
                                   N_("Choose the best resolution for the extraction of images from your pdf file"));
    // Editable so any resolution can be typed; NoInsert keeps typed values out of the preset list.
    cbResolution->setEditable(true);
    cbResolution->setInsertPolicy(QComboBox::NoInsert);
    cbResolution->addItems({QStringLiteral("75"), QStringLiteral("90"), QStringLiteral("120"), QStringLiteral("150"),
                            QStringLiteral("180"), QStringLiteral("210"), QStringLiteral("250"),
                            QStringLiteral("300")});
    // Pasted text obeys the same rule as typed keys.
    cbResolution->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), cbResolution));
    // eventFilter rejects typed non-digit keys with a beep; the validator set above covers pasted
    // text.
    cbResolution->lineEdit()->installEventFilter(this);
    v->addLayout(Row({Label(page, N_("&Pdf images resolution:"), cbResolution), cbResolution, Label(page, N_("dpi"))}));

    TrackBar = MakeControl<QSlider>(page, "TrackBar", nullptr,
                             N_("Choose the jpeg quality for saving extracted images. (higher value means better quality "
                             "but larger files and slower extraction)"));
    TrackBar->setOrientation(Qt::Horizontal);
    // Quality 0 to 100; the 75 set here is overwritten by FillFromSettings.
    TrackBar->setRange(0, 100);
    TrackBar->setPageStep(5);
    TrackBar->setTickInterval(10);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setValue(75);
    TrackBar->setMinimumWidth(220);
    lblPercentage = MakeControl<QLabel>(page, "lblPercentage");
    // Wide enough for "100%" so the row does not shift while the slider moves.
    lblPercentage->setMinimumWidth(lblPercentage->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    v->addLayout(Row({Label(page, N_("&Jpeg quality:"), TrackBar), TrackBar, lblPercentage}));
    ckbDelAfterLastImage =
        MakeControl<QCheckBox>(page, "ckbDelAfterLastImage", N_("&Delete extracted images when done with the last page image"),
                        N_("Automatically delete all extracted images of the current pdf when you're done using the "
                        "last image"));
    ckbDelAfterChangeDir =
        MakeControl<QCheckBox>(page, "ckbDelAfterChangeDir", N_("Delete &all extracted images after changing directory"),
                        N_("Automatically delete all extracted images when changing to another image directory"));
    v->addWidget(ckbDelAfterLastImage);
    v->addWidget(ckbDelAfterChangeDir);
    v->addStretch(1);
    connect(TrackBar, &QSlider::valueChanged, this, &TOptionsForm::TrackBarChange);
    return page;
}

void TOptionsForm::Retranslate()
{
    setWindowTitle(_("Options"));
    // Every child widget is revisited, so a control created with SetTexts needs nothing else to
    // follow a language switch.
    for (QWidget *w : findChildren<QWidget *>())
        ApplyTexts(w);
    static const char *const pages[] = {N_("General"), N_("Image"),          N_("Advanced"),
                                        N_("Language"), N_("Autocorrection"), N_("Pdf")};
    // The page names are indexed by tab position and assume the six pages in creation order.
    for (int i = 0; i < JvPageControl->count(); ++i)
        JvPageControl->setTabText(i, _(pages[i]));
    NumberingTypeCombo->setItemText(0, _("Number/Page"));
    NumberingTypeCombo->setItemText(1, _("Folio"));
    const QString contact = _(TranslationContact);
    // The contact is translated like any text, escaped, and used twice, as the mailto target and
    // as the visible text.
    m_mailLink->setText(QStringLiteral("<a href=\"mailto:%1?subject=Quillora\">%1</a>").arg(contact.toHtmlEscaped()));
    ComposeExplanation();
    // The info labels are refreshed only once the Language page has a selection, and always for
    // m_chosenLanguage.
    if (!AvailableLanguagesList->selectedItems().isEmpty()) {
        const TranslationInfo info = TranslationInfoFor(m_chosenLanguage);
        LabProgVersion->setText(info.ProgramVersion);
        LabTranslator->setText(info.Translator);
        LabDate->setText(info.Date);
    }
}

// ---- filling ----------------------------------------------------------------------------------

void TOptionsForm::FillFromSettings()
{
    const TSettingsManager &s = m_settings;
    // General
    AutoLoadFiles->setChecked(s.LoadFilesOnStartup());
    RememberTextZoomCheck->setChecked(s.RememberTextZoom());
    AutoSaveCheck->setChecked(s.AutoSave());
    MinutesEdit->setValue(s.AutoSaveInterval());
    MakeBackups->setChecked(s.MakeBackup());
    // The application's live state, not the stored one.
    ShowHintsCheck->setChecked(HintControl::Enabled());
    // The pause is held in milliseconds; integer division drops the rest, so 2500 shows as 2.
    HintHideEdit->setValue(HintControl::HidePause() / 1000);
    // Any stored measurement type other than 1 shows as inches.
    const int unit = s.MeasurementType() == 1 ? 1 : 0;
    // Set before the radio is checked: the toggle that follows reaches MeasureGroupClick, which
    // finds the unit unchanged and returns without converting.
    m_shownUnit = unit;
    (unit == 1 ? MeasureCentimeters : MeasureInches)->setChecked(true);
    // The indent is stored in points: 36 points show as 1.27 with centimetres chosen.
    IndentEdit->setValue(OptionRules::PointsToLength(s.IndentAmount(), unit));
    (s.DefaultNameOfFile() == 1 ? ImageName : FirstLineName)->setChecked(true);
    cbShowProgress->setChecked(s.ShowImageProgress());
    // Image
    DefaultPictTop->setValue(s.DefVertPictPos());
    MoveOnEnterCheck->setChecked(s.MoveOnEnter());
    MoveOnWrapCheck->setChecked(s.MoveOnWrap());
    NumPixels2Move->setValue(s.NumPixels2Move());
    PictStepEdit->setValue(s.ZoomStep());
    RememberZoomCheck->setChecked(s.RememberPictSettings());
    HorScrollCheck->setChecked(s.HorScrollEntirePict());
    AlternateRotateCheck->setChecked(s.AlternateLeftRightRotation());
    TwoPageCheck->setChecked(s.TwoPageImage());
    GoBackToEditorCheck->setChecked(s.GoBackToEditor());
    // Advanced
    EachPhotoApartCheck->setChecked(s.EachPhotoApart());
    SaveWithoutAskingCheck->setChecked(s.SaveDontAsk());
    SeparateTextDirCheck->setChecked(s.SeparateDir());
    const QString rtfDir = s.RtfSaveDir();
    // With no text folder stored, the label shows the current image folder.
    SetTextDirLabel(rtfDir.isEmpty() ? m_imageFolder : rtfDir);
    AutoInsertFilenameCheck->setChecked(s.InsertFileOnNextImage());
    EditInsertFormat->setText(s.InsertFileDefinition());
    // Any counter type other than 1 is shown as number/page.
    const int counterType = s.CounterType() == 1 ? 1 : 0;
    NumberingTypeCombo->setCurrentIndex(counterType);
    // A stored 6 shows as "3v" under folio, "6" under number/page.
    NumberingValueEdit->setText(OptionRules::CounterText(counterType, s.CounterValue()));
    // Autocorrection
    WarnOnCorrectionCheck->setChecked(s.WarnOnCorrection());
    SoundEdit->setText(s.WarningSound());
    TWoCapitalsCheck->setChecked(s.CorrectTwoCaps());
    IJExceptionCheck->setChecked(s.ExceptionIJ());
    sEcondCapCheck->setChecked(s.CorrectsEcondCap());
    cbIgnore2ndSpace->setChecked(s.IgnoreSecondSpace());
    AutoReplaceCheck->setChecked(s.AutoReplace());
    ReplaceFileEdit->setText(s.AutoReplaceFile());
    cbDeleteUnusedItems->setChecked(s.DeleteUnusedARItems());
    seDeleteUnused->setValue(s.UnusedARItemsInterval());
    cbDeleteNeverUsedItems->setChecked(s.DeleteNeverusedARItems());
    seDeleteNeverUsed->setValue(s.NeverusedARItemsInterval());
    cbResetUsageCount->setChecked(s.ResetUsageCount());
    // Pdf
    cbResolution->setEditText(QString::number(s.PdfResolution()));
    TrackBar->setValue(s.JpegQuality());
    // The label follows the slider's value even when it did not move (75 at design).
    TrackBarChange();
    ckbDelAfterLastImage->setChecked(s.DeleteAfterLastImage());
    ckbDelAfterChangeDir->setChecked(s.DeleteAfterDirectoryChange());

    // The suffix is set only now, once m_shownUnit holds the stored unit.
    ShowIndentUnit();
    // The toggle slots run only when a check actually changes, so a box left at its initial state
    // has not updated its dependants; one explicit pass sets them all.
    UpdateEnabling();
    JvPageControl->setCurrentIndex(0);
}

// On the first show only, the first page is made current and its handler run directly, because
// setCurrentIndex(0) emits nothing when page 0 is already current; this sets the help topic to
// 310. Later shows keep the page last used.
void TOptionsForm::showEvent(QShowEvent *event)
{
    TVylDialog::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        JvPageControl->setCurrentIndex(0);
        JvPageControlChange(0);
    }
}

void TOptionsForm::ComposeExplanation()
{
    // Each piece ends with the next specifier, so joining with " = " gives "...: %f = filename
    // only without extension; %e = extension...".
    const QStringList pieces{
        _("Possible specifiers (case is important!): %f"),
        _("filename only without extension; %e"),
        _("extension (including '.'); %p"),
        _("path (including last '/'); %n"),
        _("new line; %t"),
        _("tab; %F"),
        _("complete path, file and extension; %c"),
        _("insert counter/page number. Anything else is literally inserted."),
    };
    ExplanationLabel->setText(pieces.join(QStringLiteral(" = ")));
}

// ---- enabling -----------------------------------------------------------------------------------

void TOptionsForm::UpdateEnabling()
{
    // The rules below are recomputed from scratch each time, so the order in which boxes were
    // clicked never matters.
    MinutesEdit->setEnabled(AutoSaveCheck->isChecked());
    HintHideEdit->setEnabled(ShowHintsCheck->isChecked());
    NumPixels2Move->setEnabled(MoveOnEnterCheck->isChecked() || MoveOnWrapCheck->isChecked());
    const bool each = EachPhotoApartCheck->isChecked();
    SaveWithoutAskingCheck->setEnabled(each);
    SeparateTextDirCheck->setEnabled(each);
    // The folder button and label count only when both each-image files and a separate folder are
    // chosen.
    const bool folder = each && SeparateTextDirCheck->isChecked();
    BrowseFolderBtn->setEnabled(folder);
    ShowTextDirLabelState(folder);
    const bool warn = WarnOnCorrectionCheck->isChecked();
    SoundLabel->setEnabled(warn);
    SoundEdit->setEnabled(warn);
    SoundBrowseBtn->setEnabled(warn);
    IJExceptionCheck->setEnabled(TWoCapitalsCheck->isChecked());
    ReplaceFileEdit->setEnabled(AutoReplaceCheck->isChecked());
    ReplaceBrowseBtn->setEnabled(AutoReplaceCheck->isChecked());
    seDeleteUnused->setEnabled(cbDeleteUnusedItems->isChecked());
    seDeleteNeverUsed->setEnabled(cbDeleteNeverUsedItems->isChecked());
}

void TOptionsForm::ShowTextDirLabelState(bool enabled)
{
    TextDirLabel->setEnabled(enabled);
    // Window-coloured like an edit field while it counts, the button face when it does not.
    QPalette p = TextDirLabel->palette();
    // The colours come from the dialog's palette so the label follows the current style.
    const QPalette base = palette();
    p.setColor(QPalette::Window, enabled ? base.color(QPalette::Base) : base.color(QPalette::Button));
    TextDirLabel->setPalette(p);
}

void TOptionsForm::SetTextDirLabel(const QString &text)
{
    TextDirLabel->setText(text);
    TextDirLabel->setToolTip(text);
}

void TOptionsForm::AutoSaveCheckClick()
{
    UpdateEnabling();
}

void TOptionsForm::ShowHintsCheckClick()
{
    UpdateEnabling();
}

void TOptionsForm::MoveOnEnterCheckClick()
{
    UpdateEnabling();
}

void TOptionsForm::EachPhotoApartCheckClick()
{
    // Unchecking each-image files resets the label to the image folder, and TextFolder() then
    // returns that folder, so a previously browsed folder is dropped.
    UpdateEnabling();
    if (!EachPhotoApartCheck->isChecked())
        SetTextDirLabel(m_imageFolder);
}

void TOptionsForm::SeparateTextDirCheckClick()
{
    UpdateEnabling();
    // Same reset when the separate folder is unchecked.
    if (!SeparateTextDirCheck->isChecked())
        SetTextDirLabel(m_imageFolder);
}

void TOptionsForm::BrowseFolderBtnClick()
{
    // The browse starts at the folder the label shows now.
    const QString start = TextDirLabel->text();
    QString chosen;
    if (folderAnswerer()) {
        chosen = folderAnswerer()(start);
    } else {
        QFileDialog dialog(this, _("Select directory to use for saving rtf textfiles"), start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // A cancelled dialog, or an answerer returning nothing, leaves the label as it was.
    if (chosen.isEmpty())
        return;
    // The stored folder always ends in '/': "/home/u/texts" becomes "/home/u/texts/".
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    SetTextDirLabel(chosen);
}

void TOptionsForm::AdvancedTabShow()
{
    // The tooltip repeats the folder in full, as the label may be too narrow for a long path.
    TextDirLabel->setToolTip(TextDirLabel->text());
}

void TOptionsForm::ShowIndentUnit()
{
    // For example " cm" after the value.
    IndentEdit->setSuffix(QLatin1Char(' ') + OptionRules::UnitSuffix(m_shownUnit));
}

void TOptionsForm::MeasureGroupClick()
{
    const int unit = ChosenMeasurementType();
    // Clicking the unit already shown changes nothing.
    if (unit == m_shownUnit)
        return;
    // The shown value is converted before the unit switch: 1.00 in becomes 2.54 cm. The spin box
    // keeps two decimals, so 0.30 in shows as 0.76 cm.
    const double length = OptionRules::ConvertLength(IndentEdit->value(), m_shownUnit, unit);
    m_shownUnit = unit;
    ShowIndentUnit();
    IndentEdit->setValue(length);
}

int TOptionsForm::ChosenMeasurementType() const
{
    return MeasureCentimeters->isChecked() ? 1 : 0;
}

int TOptionsForm::IndentPoints() const
{
    // Read through the checked radio button, which agrees with m_shownUnit after every
    // MeasureGroupClick: 1.27 with centimetres gives 36 points.
    return OptionRules::LengthToPoints(IndentEdit->value(), ChosenMeasurementType());
}

int TOptionsForm::CounterValueToStore() const
{
    // The combo index serves as the counter type: "3v" under folio gives 6, under number/page the
    // unreadable text gives 1.
    return OptionRules::CounterValue(NumberingTypeCombo->currentIndex(), NumberingValueEdit->text());
}

QString TOptionsForm::TextFolder() const
{
    // The label's text is the value to store, whether browsed or reset to the image folder.
    return TextDirLabel->text();
}

void TOptionsForm::btnResetDefaultSpecClick()
{
    // The default specification is a fixed Latin-1 string, not translated.
    EditInsertFormat->setText(QString::fromLatin1(OptionRules::DefaultAutotextSpec));
}

void TOptionsForm::WarnOnCorrectionCheckClick()
{
    UpdateEnabling();
}

void TOptionsForm::TWoCapitalsCheckClick()
{
    UpdateEnabling();
}

void TOptionsForm::SoundBrowseBtnClick()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Sound file:");
    // The dialog opens in the folder of the sound file named now, if any.
    options.directory = FolderOf(SoundEdit->text());
    options.filter = TSettingsManager::FilterEntry(_("Sound files"), QStringLiteral("*.wav"));
    options.defaultExtension = QStringLiteral("wav");
    // Only an existing wave file can be picked.
    options.fileMustExist = true;
    const FileDialogResult result = ShowFileDialog(options, this);
    if (result.accepted)
        SoundEdit->setText(result.fileName);
}

void TOptionsForm::ReplaceBrowseBtnClick()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Replacementfile:");
    const QString current = ReplaceFileEdit->text();
    // Without a name the dialog opens in the replacement data folder, where bare names are placed
    // too.
    options.directory = current.isEmpty() ? OptionRules::ReplacementDataFolder() : FolderOf(current);
    options.filter = TSettingsManager::FilterEntry(
        _("Autoreplacement files"), m_databaseAvailable ? QStringLiteral("*.qad;*.qac") : QStringLiteral("*.qac"));
    options.defaultExtension = m_databaseAvailable ? QStringLiteral("qad") : QStringLiteral("qac");
    // A new list may be named here: the store creates it.
    options.fileMustExist = false;
    const FileDialogResult result = ShowFileDialog(options, this);
    if (result.accepted)
        ReplaceFileEdit->setText(result.fileName);
}

void TOptionsForm::TrackBarChange()
{
    // For example 75 shows as "75%".
    lblPercentage->setText(QString::number(TrackBar->value()) + QLatin1Char('%'));
}

bool TOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the resolution field are examined; every other event goes to the base
    // filter.
    if (watched == cbResolution->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys with no text, such as arrows, Backspace or Delete, are not printable and pass
        // through.
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        // Shortcuts like Ctrl+V or Ctrl+A pass too; the validator then governs what reaches the
        // field.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (printable && !command && !text.at(0).isDigit()) {
            TypingSounds().DefaultBeep();
            // Returning true swallows the key, so it never reaches the field.
            return true;
        }
    }
    return TVylDialog::eventFilter(watched, event);
}

// ---- pages and help ---------------------------------------------------------------------------------

void TOptionsForm::JvPageControlChange(int index)
{
    // The topic is set even for an index without a page, such as -1, which gives the dialog's
    // topic 300.
    m_helpContext = OptionRules::PageHelpContext(index);
    QWidget *page = JvPageControl->widget(index);
    if (!page)
        return;
    // The handlers are chosen by the page's object name, not its position.
    if (page->objectName() == QLatin1String("AdvancedTab"))
        AdvancedTabShow();
    else if (page->objectName() == QLatin1String("LanguageTab"))
        LanguageTabShow();
}

void TOptionsForm::HelpBtnClick()
{
    HelpRequest::ShowTopic(m_helpContext);
}

// ---- Language page -------------------------------------------------------------------------------------

void TOptionsForm::LanguageTabShow()
{
    // The list is filled only while it has no selection, in practice on the first visit; later
    // visits keep the user's pick.
    if (AvailableLanguagesList->selectedItems().isEmpty()) {
        const QString stored = m_settings.Language();
        // A stored language is preferred over the one running now.
        m_chosenLanguage = stored.isEmpty() ? CurrentLanguage() : stored;
        // The catalogues are read again, so ones added since start appear.
        LanguageList().Refresh();
        // The blocker stops clear, addItems and setCurrentItem from reaching
        // AvailableLanguagesListClick through the selection signal; the handler is called once,
        // directly, after the list is complete.
        const QSignalBlocker block(AvailableLanguagesList);
        AvailableLanguagesList->clear();
        AvailableLanguagesList->addItems(LanguageList().Names());
        // CodeToName falls back to the first two letters, so a stored "nl_BE" selects
        // "Nederlands"; an unknown code selects nothing and m_chosenLanguage keeps the stored or
        // current code.
        const QString name = LanguageList().CodeToName(m_chosenLanguage);
        const auto found = AvailableLanguagesList->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            AvailableLanguagesList->setCurrentItem(found.constFirst());
        AvailableLanguagesListClick();
    }
    AvailableLanguagesList->setFocus(Qt::OtherFocusReason);
}

void TOptionsForm::AvailableLanguagesListClick()
{
    const QList<QListWidgetItem *> selected = AvailableLanguagesList->selectedItems();
    if (!selected.isEmpty())
        m_chosenLanguage = LanguageList().NameToCode(selected.constFirst()->text());
    if (m_chosenLanguage.isEmpty())
        return;
    // Choosing the language already running neither retranslates nor changes m_languageHelpFile.
    if (!IsCurrentLanguage(m_chosenLanguage)) {
        PreviewLanguage(m_chosenLanguage);
        // The help file is only remembered here; it reaches m_helpFileToStore on accept.
        m_languageHelpFile = HelpFileNameFor(m_chosenLanguage);
    }
    const TranslationInfo info = TranslationInfoFor(m_chosenLanguage);
    LabProgVersion->setText(info.ProgramVersion);
    LabTranslator->setText(info.Translator);
    LabDate->setText(info.Date);
}

void TOptionsForm::PreviewLanguage(const QString &code)
{
    if (languagePreview())
        languagePreview()(code);
    else
        InterfaceLanguage::Preview(code);
    // The whole dialog is retranslated at once so every caption shows in the previewed language.
    Retranslate();
}

void TOptionsForm::done(int result)
{
    if (result == QDialog::Accepted) {
        // A sound file that is not there would be dropped without a word: say so and stay.
        const QString sound = SoundEdit->text().trimmed();
        // Checked only while the warning sound is on and a name is given; isFile is false for a
        // missing path and for a directory.
        if (WarnOnCorrectionCheck->isChecked() && !sound.isEmpty() && !QFileInfo(sound).isFile()) {
            ShowMessage(_("The sound file %1 does not exist.").arg(sound), _("Options"), QMessageBox::Ok,
                        QMessageBox::Warning, this);
            // Index 4 is the autocorrection page holding the sound field.
            JvPageControl->setCurrentIndex(4);
            SoundEdit->setFocus(Qt::OtherFocusReason);
            SoundEdit->selectAll();
            // Returning before the base done keeps the dialog open for a correction.
            return;
        }
        // On accept the previewed language stays active and its help file becomes the one to
        // store.
        m_helpFileToStore = m_languageHelpFile;
    } else if (!IsCurrentLanguage(m_openingLanguage)) {
        // Only a preview: the language of the opening comes back, exactly as the layer had it.
        PreviewLanguage(m_openingLayerCode);
        m_chosenLanguage = m_openingLanguage;
    }
    // Only the base done closes the dialog and sets its result.
    TVylDialog::done(result);
}
