#include "workspace/mainwindow.h"

#include "common/accessibleroles.h"
#include "common/leftoverfiles.h"

#include "editor/documentswap.h"
#include "editor/richedit.h"
#include "imageview/highlightercommands.h"
#include "imageview/imagefollower.h"
#include "workspace/anchorcommands.h"
#include "workspace/editioncommands.h"
#include "workspace/imagepanecommands.h"
#include "workspace/pdfextraction.h"
#include "workspace/scancommands.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"
#include "imageview/imgviewsettings.h"
#include "common/translator.h"
#include "common/translatorsetup.h"
#include "common/interfacelanguage.h"
#include "options/languagelist.h"
#include "imageview/linefollower.h"
#include "imageview/selectioncommands.h"
#include "imageview/viewerform.h"
#include "settings/inistorage.h"
#include "settings/recentfiles.h"
#include "settings/settingsmanager.h"
#include "common/appinfo.h"
#include "common/messagebox.h"
#include "common/notice.h"
#include "typingaids/scrolllock.h"
#include "workspace/autoreplacecommands.h"
#include "common/actionmanager.h"
#include "common/altkeyguard.h"
#include "common/statushints.h"
#include "common/tintedicon.h"
#include "workspace/editcommands.h"
#include "workspace/editorformatting.h"
#include "workspace/imageside.h"
#include "workspace/projectcommands.h"
#include "workspace/quicktextcommands.h"
#include "workspace/textconverters.h"
#include "workspace/recoverykeeper.h"
#include "workspace/paragraphcommands.h"
#include "workspace/optionscommands.h"
#include "workspace/spellingcommands.h"
#include "workspace/windowlayout.h"
#include "workspace/windowstorage.h"
#include "workspace/helpcommands.h"
#include "diagnostics/exceptiondialog.h"
#include "diagnostics/systemreport.h"
#include "settings/programaddresses.h"
#include "workspace/emptystatepage.h"
#include "shortcuts/shortcutcommands.h"
#include "workspace/recognitioncommands.h"
#include "imageview/imageselection.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QSessionManager>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The bundled icons live in a static library: their registration has to be pulled in.
static void InitIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace {
const QString MainSection = QStringLiteral("TMainForm");
const QString ViewerSection = QStringLiteral("ImageViewer");
const QString DefaultFontSection = QStringLiteral("TMainForm\\JvPanel_RE_FontStore_Font");
const QString EditorPaneColorKey = QStringLiteral("TMainForm\\JvPanel_RE_FontStore_Color");
const QString ImgViewColorKey = QStringLiteral("TMainForm\\ImgView_Color");
const QString ReadOnlyKey = QStringLiteral("TMainForm\\Editor_ReadOnly");

// Splitter handles are three pixels thick, as the pane splitters of the layout expect.
constexpr int SplitterWidth = 3;

QFont ToFont(const StoredProperties::StoredFont &stored)
{
    QFont font(stored.Name);
    font.setPointSize(stored.Size > 0 ? stored.Size : 12);
    font.setBold(stored.Bold);
    font.setItalic(stored.Italic);
    font.setUnderline(stored.Underline);
    font.setStrikeOut(stored.StrikeOut);
    return font;
}

// Flags of the stored properties were written as 0 and 1; older files say TRUE or YES.
bool ReadStoredFlag(const IniStorage &storage, const QString &path, bool defaultValue)
{
    if (!storage.valueExists(path))
        return defaultValue;
    const QString text = storage.readString(path).trimmed().toUpper();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber)
        return number != 0;
    return text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y");
}
}

namespace {
// What the error report and the about dialog read of the window, and where Send mails to.
void RegisterDiagnostics(TSettingsManager &settings, const IniStorage &storage, const TVylImgView &view)
{
    Diagnostics::SetProgramFactsSource([&settings, &storage, &view] {
        Diagnostics::TProgramFacts facts;
        facts.configurationFile = storage.fileName();
        facts.helpFile = settings.HelpFilePath();
        facts.editFile = settings.LastEditFile();
        // Read without waiting for a picture still being decoded.
        facts.imageFile = view.BitmapEmpty() ? QString() : view.FileName();
        facts.imagePage = view.CurrentPage();
        facts.imagePageCount = view.PageCount();
        facts.hasImageView = !view.BitmapEmpty();
        facts.imageSize = view.PictureSize();
        facts.projectName = settings.ProjectName();
        facts.autoReplaceFile = settings.AutoReplaceFile();
        return facts;
    });
    TExceptionDialog::SetBugReportAddressSource([&storage] { return ProgramAddresses::BugReportAddress(storage); });
}
}

TMainForm::TMainForm(QWidget *parent) : TVylMainWindow(parent)
{
    InitIcons();
    setObjectName(QStringLiteral("MainForm"));
    // An Alt+letter that no menu or control claims types nothing anywhere.
    qApp->installEventFilter(new TAltKeyGuard(this));
    FormCreate();
}

TMainForm::~TMainForm()
{
    InterfaceLanguage::SetSwitchHandler({});
    FormDestroy();
    // The controllers hold on to the settings, which go with the window's members
    // before the child widgets do: they go first, and no application signal reaches
    // a window that is half gone.
    disconnect(qApp, nullptr, this, nullptr);
    m_editor->disconnect(this);
    Diagnostics::SetProgramFactsSource(nullptr);
    TExceptionDialog::SetBugReportAddressSource(nullptr);
    delete findChild<THelpCommands *>();
    delete m_autoReplace;
    delete m_recovery;
    delete m_editCommands;
    delete m_formatting;
    delete m_texts;
}

QAction *TMainForm::Action(const QString &name) const
{
    return m_actions->Action(name);
}

// ---- construction ------------------------------------------------------------------------

void TMainForm::CreatePanes()
{
    m_mainPanel = new QSplitter(Qt::Vertical, this);
    m_mainPanel->setObjectName(QStringLiteral("MainPanel"));
    m_mainPanel->setHandleWidth(SplitterWidth);
    m_mainPanel->setChildrenCollapsible(false);
    setCentralWidget(m_mainPanel);

    m_imagePane = new QWidget(m_mainPanel);
    m_imagePane->setObjectName(QStringLiteral("PanelUnderScrollBox"));
    m_imagePane->setMinimumHeight(30);
    auto *imageLayout = new QVBoxLayout(m_imagePane);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    m_imgView = new TVylImgView(m_imagePane);
    m_imgView->setObjectName(QStringLiteral("ImgView"));
    // A page smaller than the pane sits at its left and top edges, where the start
    // positions and the band expect it.
    m_imgView->SetCentered(false);
    // Paging keeps 15 % of the view in sight.
    m_imgView->SetPageScrollOverlap(15);
    imageLayout->addWidget(m_imgView);

    m_editorPane = new QSplitter(Qt::Horizontal, m_mainPanel);
    m_editorPane->setObjectName(QStringLiteral("JvPanel_RE_FontStore"));
    m_editorPane->setMinimumHeight(30);
    m_editorPane->setHandleWidth(SplitterWidth);
    m_editorPane->setChildrenCollapsible(false);
    m_leftPanel = new QWidget(m_editorPane);
    m_leftPanel->setObjectName(QStringLiteral("LeftPanel"));
    m_leftPanel->setMinimumWidth(1);
    m_leftPanel->setAutoFillBackground(true);
    m_editorPanel = new QWidget(m_editorPane);
    m_editorPanel->setObjectName(QStringLiteral("EditorPanel"));
    auto *editorLayout = new QVBoxLayout(m_editorPanel);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    m_editor = new TVylRichEdit(m_editorPanel);
    m_editor->setObjectName(QStringLiteral("Editor"));
    editorLayout->addWidget(m_editor);
    m_rightPanel = new QWidget(m_editorPane);
    m_rightPanel->setObjectName(QStringLiteral("RightPanel"));
    m_rightPanel->setMinimumWidth(1);
    m_rightPanel->setAutoFillBackground(true);
    m_editorPane->setStretchFactor(1, 1);
    m_mainPanel->setStretchFactor(0, 1);
    m_mainPanel->setStretchFactor(1, 1);
    m_mainPanel->handle(1)->setObjectName(QStringLiteral("JvSplitter1"));
    m_editorPane->handle(1)->setObjectName(QStringLiteral("JvSplitter2"));
    m_editorPane->handle(2)->setObjectName(QStringLiteral("JvSplitter3"));

    // Hidden until the window is shown for the first time.
    m_imagePane->hide();
    m_editorPane->hide();

    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, &TMainForm::EditorContextPopup);
    connect(m_editor, &QTextEdit::textChanged, this, &TMainForm::EditorChange);
    // Files dropped on the editor go to the window, not into the text.
    m_editor->viewport()->installEventFilter(this);
}

void TMainForm::CreateControllers()
{
    m_actions = new TActionManager(this);
    m_texts = new TextDocuments(m_editor, *m_settings, *m_recentFiles, *this, this, this);
    m_recovery = new RecoveryKeeper(m_editor->document(), *m_texts, this, this);
    DocumentSwap::Follow(*m_editor, m_recovery, [this](QTextDocument *document, bool replaced) {
        if (replaced)
            m_recovery->SetDocument(document);
    });
    // Told once, without taking the keyboard: the typing goes on meanwhile.
    connect(m_recovery, &RecoveryKeeper::CopyFailed, this, [this](const QString &reason) {
        statusBar()->showMessage(_("The recovery copy of the text cannot be written: %1").arg(reason));
        ShowNotice(_("The recovery copy of the text cannot be written:\n%1\n\nUntil this is mended your typing is "
                     "not protected against a crash or a power cut. The copy is tried again at each pause in the "
                     "typing; saving the text protects it too.")
                       .arg(reason),
                   _("Recovery copy"), QMessageBox::Warning, this);
    });
    for (QAction *action : {m_texts->FileNewActn(), m_texts->FileOpenActn(), m_texts->ImportFileActn(),
                            m_texts->FileSaveActn(), m_texts->FileSaveAsActn(), m_texts->ExportFileActn(),
                            m_texts->FileCloseTextFileActn(), m_texts->actToggleReadOnly()})
        m_actions->Adopt(action);
    const std::pair<QAction *, const char *> fileIcons[] = {
        {m_texts->FileNewActn(), "document-new"},
        {m_texts->FileOpenActn(), "document-open"},
        {m_texts->FileSaveActn(), "document-save"},
        {m_texts->FileSaveAsActn(), "document-save-as"},
    };
    for (const auto &[action, icon] : fileIcons) {
        // The theme's icon where it has one, else the bundled picture.
        const QIcon themed = TActionManager::ThemeIcon(QString::fromLatin1(icon));
        if (!themed.isNull())
            action->setIcon(themed);
    }

    m_formatting = new TEditorFormatting(m_editor, *m_settings, m_flags, *m_actions, this);
    m_formatting->SetDefaultFontAccess([this] { return DefaultTextFont(); },
                                       [this](const QFont &font) { SetDefaultTextFont(font); });
    m_formatting->SetFocusEditor([this] { FocusEditor(); });
    m_editCommands = new TEditCommands(m_editor, *m_actions, this);
    m_editCommands->SetFocusEditor([this] { FocusEditor(); });
    connect(m_texts->actToggleReadOnly(), &QAction::triggered, m_editCommands, &TEditCommands::UpdatePasteCommands);

    connect(m_actions->Create(QStringLiteral("FileCloseActn"), "E&xit", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Q),
                                      "application-exit"),
            &QAction::triggered, this, &TMainForm::FileCloseActnExecute);

    // The highlighter band's commands and the picture following the typing. The form
    // gives the band -1 for offset and height, which the view turns into 0 and 20.
    m_imgView->SetRulerHeight(-1);
    m_imgView->SetRulerOffset(-1);
    m_highlighter = new THighlighterCommands(*m_imgView, *m_settings, this);
    for (QAction *action : m_highlighter->Actions())
        m_actions->Adopt(action);
    m_follower = new TImageFollower(*m_editor, *m_imgView, *m_settings, this);
    m_highlighter->SetFocusEditor([this] { FocusEditor(); });
    m_highlighter->WatchEditor(m_editor->viewport());
    connect(m_imgView, &TVylImgView::ImageLoaded, this, [this] {
        if (m_settings->RememberPictSettings())
            m_highlighter->ApplyHighlighterSettings(m_flags.OpeningRememberedImage);
    });

    // The image list and the commands that step through it.
    m_imageCommands = new ImagePaneCommands(*m_imgView, *m_settings, *m_texts, this);
    for (QAction *action : m_imageCommands->Actions())
        m_actions->Adopt(action);
    m_imageCommands->SetFocusEditor([this] { FocusEditor(); });
    SetImageSide(m_imageCommands);
    // Scroll Lock suspends the autotext of the next image.
    m_imageCommands->SetScrollLockState([] { return ScrollLockOn(); });

    // Zoom, brightness, adjustments, mouse modes and start positions of the image pane.
    m_viewCommands = new TImageViewCommands(*m_imgView, *m_settings, this);
    for (QAction *action : m_viewCommands->Actions())
        m_actions->Adopt(action);
    m_viewCommands->SetFocusEditor([this] { FocusEditor(); });
    m_viewCommands->SetOpeningRemembered([this] { return m_flags.OpeningRememberedImage; });
    m_follower->SetZoomStep([this](bool in) {
        in ? m_viewCommands->ZoomInStep(false) : m_viewCommands->ZoomOutStep(false);
    });
    // A zoom of the editor wraps the text anew: that moves no picture.
    connect(m_editor, &TVylRichEdit::ZoomChanged, m_follower, [this] { m_follower->RecordCaretLine(); },
            Qt::QueuedConnection);
    connect(m_highlighter, &THighlighterCommands::HighlighterModeChanged, m_viewCommands,
            &TImageViewCommands::HighlighterModeChanged);
    // While no image is open, the pane says what to do first.
    m_emptyPage = new TEmptyStatePage(m_imgView, m_imageCommands->PictOpenActn(), m_imageCommands->NextPictActn());
    m_emptyPage->SetOptionsAction([this] { return Action(QStringLiteral("OptionsActn")); });
    m_emptyPage->SetFocusEditor([this] { FocusEditor(); });
    m_emptyPage->hide();
    connect(m_imgView, &TVylImgView::ImageLoaded, m_emptyPage, [this] {
        m_emptyPage->SetViewEmpty(false);
        UpdateImageDescription();
    });
    m_imageCommands->SetAfterImageChange([this] {
        m_emptyPage->SetViewEmpty(m_imgView->BitmapEmpty());
        UpdateImageDescription();
        m_viewCommands->UpdateAdjustmentControls();
        // Closing the image only brings the check marks up to date.
        if (!m_settings->LastPictFile().isEmpty())
            m_viewCommands->AfterImageChange(true);
    });
    m_imageCommands->SetStoreHighlighterSettings([this] { m_highlighter->StoreHighlighterSettings(); });

    // Auto-correction and replacement while typing, and the list editor's commands.
    m_autoReplace = new TAutoReplaceCommands(*m_editor, *m_settings, m_flags, *m_actions, this);
    connect(m_editCommands, &TEditCommands::UndoRedoDone, m_autoReplace, &TAutoReplaceCommands::AfterUndo);
    // Pdf files become page images through Ghostscript.
    m_pdfExtraction = new PdfExtraction(*m_imageCommands, *m_settings, m_flags, this);
    for (QAction *action : m_pdfExtraction->Actions())
        m_actions->Adopt(action);
    m_pdfExtraction->SetFocusEditor([this] { FocusEditor(); });
    m_pdfExtraction->SetInsertText([this](const QString &text) {
        if (!m_editor->isReadOnly())
            m_editor->insertPlainText(text);
    });
    // Scanning into the image list.
    m_scanCommands = new ScanCommands(*m_imgView, *m_imageCommands, *m_settings, this);
    for (QAction *action : m_scanCommands->Actions())
        m_actions->Adopt(action);
    m_scanCommands->SetFocusEditor([this] { FocusEditor(); });
    // Projects and the project timer; quick texts, the autotext and special characters.
    m_projects = new ProjectCommands(*m_settings, *m_texts, *m_imageCommands, *m_imgView, *m_editor, *m_actions, this);
    m_projects->SetSaveQuestion([this] { return SaveQuestion(); });
    m_projects->SetStoreHighlighterSettings([this] { m_highlighter->StoreHighlighterSettings(); });
    m_projects->SetFocusEditor([this] { FocusEditor(); });
    m_projects->SetKeyHandedOn([this] { return m_autoReplace->Forwarding(); });
    m_projects->SetFlush([this] { return m_storage->flush(); });
    m_projects->SetTimeLogFolder(QFileInfo(m_storage->fileName()).absolutePath() + QStringLiteral("/imagetimes"));
    m_quickTexts = new QuickTextCommands(*m_editor, *m_settings, *m_actions, this);
    m_quickTexts->SetRecordCaretLine([this] { m_follower->RecordCaretLine(); });
    m_quickTexts->SetFocusEditor([this] { FocusEditor(); });
    // A typing aid's rewrite moves no picture.
    m_follower->SetTypingAidActive([this] { return m_flags.TypingAid || m_quickTexts->Inserting(); });
    m_imageCommands->SetInsertAutotext([this] { m_quickTexts->InsertAutotextForNextImage(); });
    // Stacked or side by side, maximised panes, full screen and the toolbars' visibility.
    m_layout = new TWindowLayout({this, m_mainPanel, m_imagePane, m_editorPane, m_leftPanel, m_rightPanel},
                                 *m_settings, *m_actions, this);
    // The ruler above the editor, the paragraph and tab dialogs.
    m_paragraphs = new TParagraphCommands(m_editor, qobject_cast<QVBoxLayout *>(m_editorPanel->layout()), *m_settings,
                                          *m_actions, this);
    m_paragraphs->SetFocusEditor([this] { FocusEditor(); });
    m_paragraphs->SetAfterParagraphChange([this] {
        UpdateFormattingControls();
        UpdateTitle();
    });
    // Image selections: copied, inserted into the text or shown in a window of their own.
    m_selectionCommands = new TImageSelectionCommands(*m_imgView, *m_viewCommands, *m_editor, this);
    m_selectionCommands->SetFocusEditor([this] { FocusEditor(); });
    for (QAction *action : m_selectionCommands->Actions())
        m_actions->Adopt(action);
    m_selectionCommands->FillImageMenu(m_viewCommands->pmImage(), Action(QStringLiteral("actEditCopy")));
    m_imageCommands->SetImageSelection(m_selectionCommands);
    connect(m_selectionCommands, &TImageSelectionCommands::CopyStateChanged, m_editCommands,
            &TEditCommands::UpdateCopyCommand);
    connect(m_actions->Create(QStringLiteral("actViewExtraImageWin"), "Extra image window"), &QAction::triggered,
            this, &TMainForm::actViewExtraImageWinExecute);

    // The image follows the text lines found on the page (made after the image commands,
    // so that their prefetcher stops before this goes).
    m_lineFollower = new TTextLineFollower(*m_imgView, *m_settings, this);
    m_actions->Adopt(m_lineFollower->actFollowTextLines());
    m_lineFollower->SetMoveMode([this] { return m_viewCommands->ImageMouseMode() == TImageMouseMode::Move; });
    m_follower->SetLineStep([this](int direction) { return m_lineFollower->Step(direction); });
    m_imageCommands->Prefetcher().SetOnDecoded(
        [lines = m_lineFollower](const TImagePageKey &page, const QImage &image) { lines->NeighbourDecoded(page, image); });
    // Each paragraph remembers where on the image its lines were read.
    auto *anchors = new TAnchorCommands(*m_editor, *m_imgView, *m_lineFollower, *m_follower, *m_texts, *m_settings,
                                        *m_imageCommands, *m_actions, this);
    anchors->setObjectName(QStringLiteral("AnchorCommands"));
    anchors->SetFocusEditor([this] { FocusEditor(); });
    anchors->SetMoveMode([this] { return m_viewCommands->ImageMouseMode() == TImageMouseMode::Move; });
    anchors->SetTypingAidActive([this] { return m_flags.TypingAid || m_quickTexts->Inserting(); });
    auto *editions = new TEditionCommands(*m_editor, *m_imgView, *m_settings, *m_texts, *m_imageCommands,
                                          *m_actions, this);
    editions->setObjectName(QStringLiteral("EditionCommands"));
    editions->SetFocusEditor([this] { FocusEditor(); });
    editions->SetQuietImageChange([this] { return m_flags.Starting || m_flags.OpeningRememberedImage; });

    // The options dialog, and the stored hint settings for every window.
    auto *options = new OptionsCommands(*m_settings, *m_storage, *m_actions, this);
    options->SetTargets({m_autoSaveTimer, m_paragraphs, m_imageCommands, m_viewCommands, m_imgView, m_follower,
                         m_texts, m_pdfExtraction});
    options->SetFocusEditor([this] { FocusEditor(); });
    options->ApplyStoredHints();

    // The Help menu, the help window and the about dialog; what the error report reads of the window.
    auto *help = new THelpCommands(*m_settings, *m_storage, *m_actions, this, this);
    help->setObjectName(QStringLiteral("HelpCommands"));
    RegisterDiagnostics(*m_settings, *m_storage, *m_imgView);

    // Spell checking: marks and suggestions over the text, per project.
    m_spelling = new TSpellingCommands(*m_editor, *m_settings, m_flags, *m_actions, this);
    m_spelling->SetFocusEditor([this] { FocusEditor(); });
    m_spelling->SetWordListFolder(QFileInfo(m_storage->fileName()).absolutePath() + QStringLiteral("/wordlists"));
    connect(m_projects, &ProjectCommands::ProjectChanged, m_spelling, &TSpellingCommands::ApplyProjectSettings);
    connect(m_projects, &ProjectCommands::ProjectRenamed, m_spelling, &TSpellingCommands::ProjectRenamed);
    connect(m_projects, &ProjectCommands::ProjectDeleted, m_spelling, &TSpellingCommands::ProjectDeleted);

    // Recognised text: the band's line suggested after the caret, a page read into the text.
    auto *recognition = new TRecognitionCommands(*m_editor, *m_imgView, *m_lineFollower, *m_settings, *m_actions, this);
    recognition->setObjectName(QStringLiteral("RecognitionCommands"));
    recognition->SetFocusEditor([this] { FocusEditor(); });
    recognition->SetImageSelection([this] {
        const TImageSelection &selection = m_selectionCommands->Selection();
        if (m_viewCommands->ImageMouseMode() != TImageMouseMode::Select || !selection.HasSelection())
            return QRect();
        return selection.SelectionRect().toAlignedRect();
    });
    connect(m_projects, &ProjectCommands::ProjectChanged, recognition, &TRecognitionCommands::ApplyProjectSettings);
    // A decoded neighbour: its lines found and read ahead.
    m_imageCommands->Prefetcher().SetOnDecoded(
        [lines = m_lineFollower, recognition](const TImagePageKey &page, const QImage &image) {
            lines->NeighbourDecoded(page, image);
            recognition->NeighbourDecoded(page, image);
        });

    // The user's own keys for the commands.
    m_shortcuts = new TShortcutCommands(*m_actions, *m_storage, this);
    m_shortcuts->SetFlush([this] { return m_storage->flush(); });
    m_shortcuts->SetFocusEditor([this] { FocusEditor(); });

    // Every command's shortcut works anywhere in the window, also those in no menu.
    addActions(m_actions->Actions());
}

void TMainForm::CreateMenus()
{
    // The menus in their order; those of parts still to come slot in between:
    // File, Edit, View, Image, Format, Tools, Help.
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuToolBar"));

    m_fileMenu = bar->addMenu(QString());
    m_fileMenu->setObjectName(QStringLiteral("FileMenu"));
    m_fileMenu->addAction(m_texts->FileNewActn());
    m_fileMenu->addAction(m_texts->FileOpenActn());
    m_fileMenu->addAction(m_texts->ImportFileActn());
    m_fileMenu->addMenu(m_texts->ReopenMenu());
    m_fileMenu->addAction(m_imageCommands->PictOpenActn());
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_texts->FileSaveActn());
    m_fileMenu->addAction(m_texts->FileSaveAsActn());
    m_fileMenu->addAction(m_texts->ExportFileActn());
    m_fileMenu->addAction(Action(QStringLiteral("actExportPageXml")));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_texts->FileCloseTextFileActn());
    m_fileMenu->addAction(m_imageCommands->FileCloseImageFileActn());
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_scanCommands->GetTwainImage());
    m_fileMenu->addAction(m_scanCommands->GetTwainSource());
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(Action(QStringLiteral("FileCloseActn")));

    auto add = [this](QMenu *menu, const char *name) { menu->addAction(Action(QString::fromLatin1(name))); };

    m_editMenu = bar->addMenu(QString());
    m_editMenu->setObjectName(QStringLiteral("EditMenu"));
    add(m_editMenu, "EditUndo1");
    add(m_editMenu, "EditRedoActn");
    m_editMenu->addSeparator();
    add(m_editMenu, "EditCut1");
    add(m_editMenu, "actEditCopy");
    add(m_editMenu, "actEditPaste");
    add(m_editMenu, "actEditPasteSpecial");
    add(m_editMenu, "EditDelete1");
    add(m_editMenu, "EditSelectAll1");
    add(m_editMenu, "actPasteImgSelection");
    m_editMenu->addSeparator();
    add(m_editMenu, "FindTextActn");
    add(m_editMenu, "ReplaceTextActn");
    add(m_editMenu, "FindNextActn");
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_texts->actToggleReadOnly());

    if (!bar->findChild<QMenu *>(QStringLiteral("ViewMenu"))) {
        QMenu *viewMenu = bar->addMenu(QString());
        viewMenu->setObjectName(QStringLiteral("ViewMenu"));
        TActionManager::SetTexts(viewMenu->menuAction(), "&View", nullptr);
        m_actions->Adopt(viewMenu->menuAction());
    }
    QMenu *viewMenu = bar->findChild<QMenu *>(QStringLiteral("ViewMenu"));
    m_layout->FillViewMenu(viewMenu);
    viewMenu->addSeparator();
    viewMenu->addAction(m_paragraphs->actShowEditorRuler());
    viewMenu->addAction(m_layout->actToggleViewToolbars());
    viewMenu->addAction(m_highlighter->actShowImageRuler());
    add(viewMenu, "actViewExtraImageWin");
    // Beyond the classic entries: the image kept at the caret's anchored line.
    viewMenu->addSeparator();
    findChild<TAnchorCommands *>()->AddToMenu(viewMenu);

    m_imageMenu = bar->addMenu(QString());
    m_imageMenu->setObjectName(QStringLiteral("ImageMenu"));
    m_imageMenu->addAction(m_imageCommands->PrevPictActn());
    m_imageMenu->addAction(m_imageCommands->NextPictActn());
    m_viewCommands->FillImageMenu(m_imageMenu);
    m_imageMenu->addSeparator();
    m_imageMenu->addMenu(m_pdfExtraction->Menu());
    m_lineFollower->AddToMenu(m_imageMenu);
    findChild<TRecognitionCommands *>(QStringLiteral("RecognitionCommands"))->FillImageMenu(m_imageMenu);

    m_formatMenu = bar->addMenu(QString());
    m_formatMenu->setObjectName(QStringLiteral("FormatMenu"));
    add(m_formatMenu, "CurFontActn");
    m_formatMenu->addSeparator();
    for (const char *name : {"ToggleBoldActn", "ToggleItalicActn", "ToggleUnderlineActn", "ToggleStrikeoutActn",
                             "SuperScriptActn", "SubscriptActn", "ToggleBulletsActn"})
        add(m_formatMenu, name);
    m_formatMenu->addSeparator();
    for (const char *name : {"AlignLeftActn", "AlignCenterActn", "AlignRightActn", "AlignJustifyActn"})
        add(m_formatMenu, name);
    m_formatMenu->addSeparator();
    add(m_formatMenu, "actDecreaseIndent");
    add(m_formatMenu, "actIncreaseIndent");
    m_formatMenu->addSeparator();
    m_formatMenu->addMenu(findChild<TEditionCommands *>()->MarksMenu());
    m_formatMenu->addAction(m_quickTexts->actSpecialCharsDlg());
    add(m_formatMenu, "ParaOptionsActn");
    add(m_formatMenu, "TabSettingsActn");

    m_toolsMenu = bar->addMenu(QString());
    m_toolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    add(m_toolsMenu, "DefaultFontActn");
    add(m_toolsMenu, "actAutoTextDlg");
    m_toolsMenu->addAction(m_autoReplace->actRecordExpansions());
    // The setting belongs to the project: the check mark follows it when the menu opens.
    connect(m_toolsMenu, &QMenu::aboutToShow, m_autoReplace, [this] {
        m_autoReplace->actRecordExpansions()->setChecked(m_autoReplace->RecordExpansions());
    });
    m_toolsMenu->addAction(m_quickTexts->InsertFilenamActn());
    m_toolsMenu->addSeparator();
    m_projects->FillToolsMenu(m_toolsMenu);
    m_spelling->FillToolsMenu(m_toolsMenu);
    m_toolsMenu->addSeparator();
    m_toolsMenu->addAction(m_shortcuts->actKeyboardShortcuts());
    add(m_toolsMenu, "OptionsActn");

    bar->addMenu(findChild<THelpCommands *>()->HelpMenu());

    m_editPopup = new QMenu(this);
    m_editPopup->setObjectName(QStringLiteral("EditPopup"));
    add(m_editPopup, "EditUndo1");
    add(m_editPopup, "EditRedoActn");
    m_editPopup->addSeparator();
    add(m_editPopup, "EditCut1");
    add(m_editPopup, "actEditCopy");
    add(m_editPopup, "actEditPaste");
    add(m_editPopup, "EditDelete1");
    add(m_editPopup, "actPasteImgSelection");
    m_editPopup->addSeparator();
    add(m_editPopup, "EditSelectAll1");
    m_editPopup->addSeparator();
    m_editPopup->addMenu(findChild<TEditionCommands *>()->MarksMenu());
    add(m_editPopup, "actAutoTextDlg");
    add(m_editPopup, "actAddReplacement");
    m_editPopup->addAction(m_texts->actToggleReadOnly());
    m_quickTexts->FillContextMenu(m_editPopup);
}

void TMainForm::CreateToolBars()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->addAction(m_texts->FileNewActn());
    m_toolBar->addAction(m_texts->FileOpenActn());
    m_toolBar->addAction(m_texts->FileSaveActn());
    m_toolBar->addAction(Action(QStringLiteral("OptionsActn")));

    m_imageBar = addToolBar(QString());
    m_imageBar->setObjectName(QStringLiteral("ImageBar"));
    m_imageBar->addAction(m_imageCommands->PictOpenActn());
    m_imageBar->addWidget(m_imageCommands->PictFileLabel());
    m_imageBar->addWidget(m_imageCommands->PictFileCombo());
    m_imageBar->addAction(m_imageCommands->PrevPictActn());
    m_imageBar->addAction(m_imageCommands->NextPictActn());
    m_imageBar->addSeparator();
    m_imageBar->addWidget(m_viewCommands->ZoomLabel());
    m_imageBar->addWidget(m_viewCommands->ZoomCombo());
    m_imageBar->addWidget(m_viewCommands->BrightnessLabel());
    m_imageBar->addWidget(m_viewCommands->BrightnessCombo());
    m_imageBar->addSeparator();
    for (const char *name : {"actMoveMode", "actSelectMode"}) {
        QAction *mode = Action(QString::fromLatin1(name));
        m_imageBar->addAction(mode);
        if (QWidget *button = m_imageBar->widgetForAction(mode))
            button->setObjectName(QString::fromLatin1(name[3] == 'M' ? "btnMoveMode" : "btnSelectMode"));
    }

    // The editor toolbar is long: it has a row of its own below the file and image bars.
    addToolBarBreak();
    m_editBar = addToolBar(QString());
    m_editBar->setObjectName(QStringLiteral("EditBar"));
    m_formatting->FillToolBar(m_editBar);
    // The projects bar has a row of its own: the file and image bars, and the editor bar,
    // fill theirs in a window of ordinary width.
    addToolBarBreak();
    m_projectBar = addToolBar(QString());
    m_projectBar->setObjectName(QStringLiteral("ProjectBar"));
    m_projects->FillToolBar(m_projectBar);

    for (QToolBar *bar : {m_toolBar, m_editBar, m_imageBar, m_projectBar}) {
        // The style's arrow of the button for hidden buttons is dark on every palette:
        // drawn in the palette's text colour, it stays visible on a dark one.
        if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            more->setIcon(TintedIcon(more->icon()));
        bar->setIconSize(QSize(16, 16));
        bar->setFloatable(false);
        // Hidden until the window is shown for the first time.
        bar->hide();
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // A control's hint leaves the status bar with the pointer.
    new TStatusHints(statusBar());
}

void TMainForm::Retranslate()
{
    // A change of language while the window is still being built reaches it here
    // before its commands exist; they take the new language when they are made.
    if (!m_actions)
        return;
    m_actions->Retranslate();
    m_fileMenu->setTitle(_("&File"));
    m_editMenu->setTitle(_("&Edit"));
    m_formatMenu->setTitle(_("For&mat"));
    m_toolsMenu->setTitle(_("&Tools"));
    m_toolBar->setWindowTitle(_("File"));
    m_editBar->setWindowTitle(_("Formatting"));
    m_imageMenu->setTitle(_("&Image"));
    m_imageBar->setWindowTitle(_("Image"));
    m_projectBar->setWindowTitle(_("Projects"));
    m_texts->ReopenMenu()->setTitle(_("&Reopen"));
    m_projects->Retranslate();
    m_quickTexts->Retranslate();
    m_imageCommands->Retranslate();
    m_viewCommands->Retranslate();
    m_pdfExtraction->Retranslate();
    m_formatting->Retranslate();
    m_autoReplace->Retranslate();
    findChild<THelpCommands *>()->Retranslate();
    m_emptyPage->Retranslate();
    NameControls();
    if (m_settings)
        UpdateTitle();
}

void TMainForm::NameControls()
{
    // Screen readers and desktop test tools see the window through these names.
    InstallAccessibleRoles();
    m_mainPanel->setAccessibleName(_("Image and text"));
    m_imagePane->setAccessibleName(_("Image pane"));
    m_imgView->setAccessibleName(_("Image"));
    m_editorPane->setAccessibleName(_("Text pane"));
    m_leftPanel->setAccessibleName(_("Left margin"));
    m_rightPanel->setAccessibleName(_("Right margin"));
    m_editorPanel->setAccessibleName(_("Editor"));
    m_editor->setAccessibleName(_("Transcription"));
    menuBar()->setAccessibleName(_("Menu"));
    statusBar()->setAccessibleName(_("Status"));
    for (QToolBar *bar : {m_toolBar, m_editBar, m_imageBar, m_projectBar})
        bar->setAccessibleName(bar->windowTitle());
    // The other controls are named after their hint or caption.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Names given here before are renewed (a new language); names given elsewhere stay.
        const bool ownName = widget->property("quilloraNamed").toBool();
        if (widget->isWindow() || (!widget->accessibleName().isEmpty() && !ownName))
            continue;
        QString name = widget->toolTip();
        if (auto *button = qobject_cast<QToolButton *>(widget); button && button->defaultAction() && name.isEmpty())
            name = TActionManager::PlainCaption(button->defaultAction());
        if (name.isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget))
                name = label->text();
        }
        name.remove(QLatin1Char('&'));
        if (!name.isEmpty()) {
            widget->setAccessibleName(name.section(QLatin1Char('\n'), 0, 0));
            widget->setProperty("quilloraNamed", true);
        }
    }
    // The typing field of a box is the box itself to a screen reader.
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        if (QLineEdit *edit = combo->lineEdit(); edit && !combo->accessibleName().isEmpty())
            edit->setAccessibleName(combo->accessibleName());
    }
    m_editor->viewport()->setAccessibleName(m_editor->accessibleName());
    for (QSplitter *splitter : findChildren<QSplitter *>())
        for (int i = 1; i < splitter->count(); ++i)
            splitter->handle(i)->setAccessibleName(_("Pane divider"));
    if (auto *grip = statusBar()->findChild<QSizeGrip *>())
        grip->setAccessibleName(_("Resize the window"));
    for (QToolBar *bar : {m_toolBar, m_editBar, m_imageBar, m_projectBar}) {
        // The button that shows the buttons a narrow window has no room for.
        if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(_("More buttons"));
    }
    UpdateImageDescription();
}

void TMainForm::UpdateImageDescription()
{
    const QString file = m_imgView->FileName();
    QString text;
    if (m_imgView->BitmapEmpty() || file.isEmpty())
        text = _("No image open");
    else if (m_imgView->PageCount() > 1)
        text = _("%1, page %2 of %3")
                   .arg(QFileInfo(file).fileName())
                   .arg(m_imgView->CurrentPage())
                   .arg(m_imgView->PageCount());
    else
        text = QFileInfo(file).fileName();
    m_imgView->setAccessibleDescription(text);
}

// ---- lifecycle ------------------------------------------------------------------------------

void TMainForm::FormCreate()
{
    // 1. Title and the flags that hold while the window is being made.
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(AppInfo::ApplicationTitle());
    m_flags.Starting = true;
    m_flags.ToolbarUpdating = true;
    resize(1000, 720);

    // 2. The configuration file and the settings manager with the image view and the editor.
    CreatePanes();
    // A flush killed halfway may have left its temporary file beside the configuration file.
    RemoveLeftoverSaveFiles(Startup().ConfigurationFilePath);
    m_storage = std::make_unique<IniStorage>(Startup().ConfigurationFilePath);
    if (!m_storage->load())
        ShowMessage(_("The configuration file could not be read:") + QLatin1Char('\n') + m_storage->errorString());
    m_imgViewSettings = std::make_unique<TImgViewSettingsAdapter>(*m_imgView);
    m_settings = std::make_unique<TSettingsManager>(*m_storage, m_imgViewSettings.get(), m_editor,
                                                    TAutoReplaceCommands::StoreFactory());
    m_recentFiles = std::make_unique<RecentFilesList>(*m_storage);
    m_recentFiles->Load();

    // 3. Translations, before the commands and menus take their texts.
    CheckLanguage();
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    // The language switch of the whole interface after the options dialog's OK.
    InterfaceLanguage::SetSwitchHandler([this](const QString &code, const QString &helpFileName) {
        // 1.
        m_settings->SetLanguage(code);
        // 2. (The leading mark of toolbar labels belongs to a Windows theme: nothing to take off here.)
        // 3. Every open window, this one included; Qt's own windows and the key names of
        //    shortcuts follow through Qt's translations, which the layer swaps with its catalogue.
        Translator::setLanguage(code);
        TVylFormBase::RetranslateAll();
        // 5. A new text's name is the translated "(new)": the name in the old language
        //    would otherwise be taken for a file name when the settings are written.
        if (m_texts->IsNew())
            m_settings->SetLastEditFile(_("(new)"));
        // 4., 5. and 7.: the file dialogs' filters (with "*.pdf" when Ghostscript was found) are
        //    made when a dialog opens; the image list's text, "(new)", the caption and the paused
        //    timer's label were set again by Retranslate.
        // 6.
        m_settings->SetHelpFilePath(AppInfo::ProgramFolder() + QLatin1Char('/') +
                                    (helpFileName.isEmpty() ? HelpFileNameFor(code) : helpFileName));
        // 8. and 9.: the colour buttons' names by Retranslate, the key names by Qt.
    });

    CreateControllers();
    CreateMenus();
    CreateToolBars();
    Retranslate();
    // Every command exists now: its keys are the defaults, the stored ones replace them.
    m_shortcuts->ApplyStoredKeys();
    // A menu draws a checked command's picture as a faintly sunken button, which most
    // styles make hard to see: there the check mark shows the state, the toolbars keep the picture.
    for (QAction *action : m_actions->Actions())
        if (action->isCheckable())
            action->setIconVisibleInMenu(false);

    connect(m_autoSaveTimer, &QTimer::timeout, m_texts, &TextDocuments::AutoSaveTick);

    // Centred on the screen at the first start; later the stored placement.
    WindowPlacement placement;
    if (placement.Read(*m_storage, MainSection)) {
        WindowStorage::Apply(this, placement);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(size().boundedTo(available.size()));
        move(available.center() - rect().center());
    }
    ReadStoredProperties();

    // 4. The auto-replacement store needs SQLite.
    if (!m_settings->AutoReplaceStore())
        ShowMessage(_("Could not load libsqlite3.so.0 which is needed for autoreplacements.\nThe zip of Quillora beta "
                      "versions does not contain all needed files.\nYou should copy the beta on top of a normal "
                      "Quillora install!"),
                    QStringLiteral("Quillora"), QMessageBox::Ok, QMessageBox::Warning, this);

    // 5. Settings; the auto-save interval is whole minutes (at least one).
    m_settings->LoadGlobalSettings();
    m_autoSaveTimer->setInterval(std::max(1, m_settings->AutoSaveInterval()) * 60000);

    // 8. The project named on the command line.
    const QString startupProject = Startup().StartupProjectName.trimmed();
    if (!startupProject.isEmpty()) {
        for (const QString &name : m_settings->ProjectNames()) {
            if (name.trimmed().compare(startupProject, Qt::CaseInsensitive) == 0) {
                m_settings->SelectStartupProject(startupProject);
                break;
            }
        }
    }

    // 9. The image view starts in move mode, with the open hand.
    m_imgView->setCursor(Qt::OpenHandCursor);

    // 14. and 15. The last text, with the caret where it was.
    if (!m_settings->LoadFilesOnStartup())
        m_settings->SetLastEditFile(QString());
    m_texts->OpenText(m_settings->LastEditFile(), true, false, false);

    // 16. and 17.
    if (m_settings->AutoSave())
        m_autoSaveTimer->start();
    UpdateTitle();

    // 18. Converters; the editor exports through none of them until an export asks.
    m_texts->SetConverters(InstalledTextConverters() << findChild<TEditionCommands *>()->TeiConverter());
    m_editor->SetExportExtension(-1);

    connect(qApp, &QApplication::focusChanged, this, &TMainForm::AppEventsFocusChanged);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TMainForm::CommitDataRequest, Qt::DirectConnection);
}

void TMainForm::CheckLanguage()
{
    // 1.
    const QString stored = m_settings->Language();
    QString current = Translator::language();
    if (current.isEmpty())
        current = QStringLiteral("en");
    // 2.
    const bool needsCatalogues =
        !current.startsWith(QLatin1String("en")) || (!stored.isEmpty() && stored != QLatin1String("en"));
    const QStringList folders = Translator::localeFolders();
    if (needsCatalogues &&
        std::none_of(folders.cbegin(), folders.cend(), [](const QString &folder) { return QDir(folder).exists(); })) {
        // Not translated: the translations are what is missing.
        ShowMessage(QStringLiteral("The locale folder containing translations doesn't exist!\nYou seem to have an "
                                   "incomplete installation of Quillora.\nPlease use the installer to get all "
                                   "necessary files.\n\nLooked in:\n") +
                        folders.join(QLatin1Char('\n')),
                    QStringLiteral("Quillora"), QMessageBox::Ok, QMessageBox::Warning, this);
    }
    // 3. The stored language overrides the desktop's (two letters compare with the first two).
    if (stored.isEmpty())
        return;
    const bool same = stored.size() == 2 ? current.left(2) == stored : current == stored;
    if (same)
        return;
    Translator::setLanguage(stored);
    TVylFormBase::RetranslateAll();
}

void TMainForm::ReadStoredProperties()
{
    m_defaultFont = StoredProperties::ReadFont(*m_storage, DefaultFontSection);
    const QColor paneColor =
        StoredProperties::ReadColor(*m_storage, EditorPaneColorKey, palette().color(QPalette::Window));
    for (QWidget *margin : {m_leftPanel, m_rightPanel}) {
        QPalette p = margin->palette();
        p.setColor(QPalette::Window, paneColor);
        margin->setPalette(p);
    }
    m_imgView->SetColor(StoredProperties::ReadColor(*m_storage, ImgViewColorKey, m_imgView->Color()));
}

void TMainForm::WriteStoredProperties()
{
    StoredProperties::WriteFont(*m_storage, DefaultFontSection, m_defaultFont);
    StoredProperties::WriteColor(*m_storage, EditorPaneColorKey, m_leftPanel->palette().color(QPalette::Window));
    StoredProperties::WriteColor(*m_storage, ImgViewColorKey, m_imgView->Color());
    // The user's own read-only choice; a text read-only because another window has it
    // opens as ever once that window is gone.
    m_storage->writeInteger(ReadOnlyKey, m_editor->isReadOnly() && !m_texts->IsOpenElsewhere() ? 1 : 0);
}

void TMainForm::showEvent(QShowEvent *event)
{
    TVylMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    TVylMainWindow::resizeEvent(event);
    if (m_imageCommands) {
        TPictFileCombo *list = m_imageCommands->PictFileCombo();
        list->setFixedWidth(PictFileComboWidthFor(width(), list->width()));
    }
}

void TMainForm::FormShow()
{
    {
        // Steps 1 to 6: however they end, the toolbars appear and the controls come alive.
        const auto finish = qScopeGuard([this] {
            m_toolBar->show();
            m_editBar->show();
            m_imageBar->show();
            m_projectBar->show();
            m_flags.ToolbarUpdating = false;
        });
        // 1.
        if (m_editor->isEnabled())
            m_editor->setFocus(Qt::OtherFocusReason);
        // 3. The editor zoom.
        if (m_settings->RememberTextZoom())
            m_formatting->SetEditorZoom(m_settings->TextZoom());
        m_formatting->ShowEditorZoom();
        // 4. The image view's resampling filters.
        const auto filter = [](int value) {
            return static_cast<TStretchFilter>(std::clamp(value, 0, static_cast<int>(TStretchFilter::sfMitchell)));
        };
        m_imgView->SetStretchFilter(filter(m_settings->StretchFilterZoomedOut()));
        m_imgView->SetStretchFilterZoomedIn(filter(m_settings->StretchFilterZoomedIn()));
        m_viewCommands->SyncZoomControls();
        m_viewCommands->UpdateAdjustmentControls();
    }

    // The window manager's frame is known now: it, too, stays on the screen.
    WindowStorage::KeepOnScreen(this);

    // 7. The panes in their stored arrangement and sizes.
    m_imagePane->show();
    m_editorPane->show();
    m_layout->RestoreLayout(true);
    m_paragraphs->ApplySettings();
    m_editor->setFocus(Qt::OtherFocusReason);

    // 8. The image of the last session.
    if (m_imageSide && m_settings->LoadFilesOnStartup() && !m_settings->LastPictFile().isEmpty()) {
        {
            TFlagGuard opening(m_flags.OpeningRememberedImage);
            m_imageSide->OpenRememberedImage(m_settings->LastPictFile(), m_settings->CurrentImagePage());
        }
        m_imgView->SyncBandHandles();
    }

    // 10. A new text starts in the default font.
    if (m_texts->IsNew())
        ApplyDefaultFontToEditor();

    // 11. The formatting controls, the stored read-only state and the paste commands.
    UpdateFormattingControls();
    m_texts->SetReadOnly(ReadStoredFlag(*m_storage, ReadOnlyKey, false) || m_texts->IsUnwritable() ||
                          m_texts->IsOpenElsewhere());
    m_editCommands->UpdatePasteCommands();

    // 12.
    if (!m_settings->EachPhotoApart())
        m_editor->document()->setModified(false);

    // The projects toolbar shows the project chosen at start; a running timer waits for the foreground.
    m_projects->FillProjectsCombo();
    m_projects->StartupTimer();
    // Spell checking as the project has it, once its text is open.
    m_spelling->ApplyProjectSettings();
    findChild<TRecognitionCommands *>(QStringLiteral("RecognitionCommands"))->ApplyProjectSettings();

    // 13.
    UpdateTitle();
    m_emptyPage->SetViewEmpty(m_imgView->BitmapEmpty());
    m_acceptDrops = true;
    setAcceptDrops(true);
    m_flags.Starting = false;

    // A crash of an earlier run is reported first, so that the user can send the report;
    // then its unsaved typing is offered.
    Diagnostics::OfferCrashReports(this);
    // Unsaved typing of an earlier run that ended without saving.
    m_recovery->OfferRecovery();
}

void TMainForm::FocusEditor()
{
    if (m_editor->isVisible() && m_editor->isEnabled() && m_editor->focusPolicy() != Qt::NoFocus)
        m_editor->setFocus(Qt::OtherFocusReason);
}

bool TMainForm::SaveModifiedText()
{
    if (!m_texts->IsModified())
        return true;
    // The end of the session already settled this very text.
    if (m_sessionAnsweredRevision >= 0 && m_editor->document()->revision() == m_sessionAnsweredRevision)
        return true;
    if (m_settings->EachPhotoApart() && m_settings->SaveDontAsk())
        return m_texts->SaveText();
    return SaveQuestion();
}

bool TMainForm::FormCloseQuery()
{
    if (m_flags.PdfExtractionRunning &&
        ShowMessage(_("The pdf extraction is not yet done!\nStop it and close the program? The pages extracted so far "
                      "are kept."),
                    _("Cannot close program"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                    this) != QMessageBox::Yes)
        return false;
    if (!SaveModifiedText())
        return false;
    // The helper is ended at once; the pages done stay.
    m_pdfExtraction->Cancel();
    return true;
}

bool TMainForm::WMQueryEndSession(bool interactionAllowed)
{
    bool goOn = true;
    if (m_texts->IsModified()) {
        if (m_settings->EachPhotoApart() && m_settings->SaveDontAsk()) {
            // A new text would need the save-as dialog.
            goOn = (interactionAllowed || !m_texts->IsNew()) && m_texts->SaveText();
        } else if (interactionAllowed) {
            goOn = SaveQuestion();
        } else {
            // No question may be asked: keep the text by saving it under its name, and
            // refuse for a text that has none.
            goOn = !m_texts->IsNew() && m_texts->SaveText();
        }
    }
    // A pdf extraction running now is ended with the session; its finished pages stay.
    if (goOn)
        m_sessionAnsweredRevision = m_editor->document()->revision();
    return goOn;
}

void TMainForm::CommitDataRequest(QSessionManager &manager)
{
    const bool interaction = manager.allowsInteraction();
    const bool goOn = WMQueryEndSession(interaction);
    if (interaction)
        manager.release();
    if (!goOn)
        manager.cancel();
    else
        m_storage->flush();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    const auto closing = qScopeGuard([this] { m_closing = false; });
    // A termination asks nothing: the text's recovery copy keeps the typing.
    if (!m_terminating && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormDestroy();
}

void TMainForm::CloseForTermination()
{
    m_terminating = true;
    close();
    // A window never shown gets no close event from close(): it ends here.
    FormDestroy();
}

void TMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_autoSaveTimer->stop();
    if (m_terminating)
        m_recovery->WriteNow();
    m_recovery->Finish(m_terminating);
    // The extra image window stores its placement and goes with the main window.
    if (TVylViewerForm *viewer = TVylViewerForm::Instance())
        viewer->close();
    m_highlighter->StoreHighlighterSettings();
    // 4.
    if (m_settings->RememberTextZoom())
        m_settings->SetTextZoom(m_editor->Zoom());
    m_projects->SaveTimeLog();
    // 5.
    m_settings->SaveWorkState(true);
    // The pane sizes, out of full screen; placement, stored properties, recent files,
    // then the file on disk.
    m_layout->FormDestroy();
    WindowStorage::Capture(this).Write(*m_storage, MainSection);
    WriteStoredProperties();
    m_recentFiles->Save();
    if (!m_storage->flush())
        ShowMessage(_("The settings could not be written to %1:").arg(m_storage->fileName()) + QLatin1Char('\n') +
                    m_storage->errorString());
}

void TMainForm::actViewExtraImageWinExecute()
{
    TVylViewerForm *viewer = TVylViewerForm::Instance();
    if (!viewer) {
        // No owner: the window has its own taskbar entry and is placed and minimised alone.
        viewer = new TVylViewerForm(*m_settings);
        viewer->setWindowIcon(windowIcon());
        WindowPlacement placement;
        if (placement.Read(*m_storage, ViewerSection))
            WindowStorage::Apply(viewer, placement);
        viewer->SetOnClose([this](TVylViewerForm *v) { WindowStorage::Capture(v).Write(*m_storage, ViewerSection); });
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void TMainForm::FileCloseActnExecute()
{
    close();
}

// ---- caption and change --------------------------------------------------------------------

void TMainForm::UpdateTitle()
{
    if (!m_settings || !m_texts)
        return;
    const QString file = m_texts->IsNew() ? _("(new)") : m_settings->LastEditFile();
    QString title = AppInfo::ApplicationTitle() + QStringLiteral(" - ") + file;
    if (m_editor->document()->isModified()) {
        title += QLatin1Char(' ') + _("(Modified)");
    } else {
        m_flags.TitleMarkedModified = false;
    }
    setWindowTitle(title);
}

void TMainForm::EditorChange()
{
    // The caption changes once, when the text turns modified, not at every keystroke.
    if (m_flags.Starting || !m_settings || m_flags.TitleMarkedModified)
        return;
    UpdateTitle();
    m_flags.TitleMarkedModified = true;
}

bool TMainForm::SaveQuestion()
{
    return m_texts->SaveQuestion();
}

// ---- host services for the text documents ------------------------------------------------------

void TMainForm::UpdateFormattingControls()
{
    m_formatting->EditorSelectionChange();
}

void TMainForm::UpdateEditorZoomCombo()
{
    m_formatting->ShowEditorZoom();
}

void TMainForm::UpdateRedoCommand()
{
    m_editCommands->UpdateRedoCommand();
}

bool TMainForm::IsImageFile(const QString &path) const
{
    return IsImageFileName(path);
}

bool TMainForm::OpenImageFile(const QString &path)
{
    return m_imageSide && m_imageSide->OpenImageByPath(path);
}

void TMainForm::SetImageSide(TImageSide *imageSide)
{
    m_imageSide = imageSide;
    m_editCommands->SetImageSide(imageSide);
}

QFont TMainForm::DefaultTextFont() const
{
    return ToFont(m_defaultFont);
}

void TMainForm::SetDefaultTextFont(const QFont &font)
{
    m_defaultFont.Name = font.family().left(31);
    if (font.pointSize() > 0)
        m_defaultFont.Size = font.pointSize();
    m_defaultFont.Bold = font.bold();
    m_defaultFont.Italic = font.italic();
    m_defaultFont.Underline = font.underline();
    m_defaultFont.StrikeOut = font.strikeOut();
}

void TMainForm::ApplyDefaultFontToEditor()
{
    TTextAttributes defaults = m_editor->DefAttributes();
    TCharAttributeRecord record = defaults.Record();
    record.Name = m_defaultFont.Name;
    record.Size = m_defaultFont.Size;
    record.Bold = m_defaultFont.Bold;
    record.Italic = m_defaultFont.Italic;
    record.Underline = m_defaultFont.Underline;
    record.UnderlineType = m_defaultFont.Underline ? 1 : 0;
    record.StrikeOut = m_defaultFont.StrikeOut;
    // Black is the automatic text colour.
    if (m_defaultFont.Color != QColor(Qt::black))
        record.Color = m_defaultFont.Color;
    defaults.Assign(record);
    if (m_editor->TextLength() == 0) {
        const bool modified = m_editor->document()->isModified();
        TTextAttributes insertion = m_editor->SelAttributes();
        insertion.Assign(record);
        m_editor->document()->setModified(modified);
    }
}

// ---- application events ----------------------------------------------------------------------------

void TMainForm::AppEventsFocusChanged(QWidget *, QWidget *now)
{
    // With the focus back in the editor or the image view, no selection stays in the
    // toolbar's boxes.
    if (isMinimized() || !now || (now != m_editor && now != m_imgView && !m_imgView->isAncestorOf(now)))
        return;
    for (QComboBox *combo : {static_cast<QComboBox *>(m_formatting->EditorZoomCombo()),
                             static_cast<QComboBox *>(m_formatting->FontCombo())}) {
        if (QLineEdit *edit = combo->lineEdit())
            edit->deselect();
    }
}

void TMainForm::EditorContextPopup(const QPoint &pos)
{
    m_quickTexts->UpdateContextMenu();
    m_spelling->FillContextMenu(m_editPopup, pos);
    m_editPopup->popup(m_editor->viewport()->mapToGlobal(pos));
}

// ---- dropped files --------------------------------------------------------------------------------

QStringList TMainForm::LocalFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

void TMainForm::DragDropHandlerDrop(const QStringList &files)
{
    if (!m_acceptDrops || files.isEmpty())
        return;
    const QString file = files.first();
    if (IsImageFileName(file)) {
        if (m_imageSide)
            m_imageSide->OpenImageByPath(file);
        return;
    }
    m_texts->OpenTextByName(file);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_acceptDrops && !LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_acceptDrops && !LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (!m_acceptDrops || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opening may ask questions: leave the drag and drop first.
    QTimer::singleShot(0, this, [this, files] { DragDropHandlerDrop(files); });
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (LocalFiles(drag->mimeData()).isEmpty())
                break;
            if (m_acceptDrops)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (LocalFiles(drop->mimeData()).isEmpty())
                break;
            dropEvent(drop);
            return true;
        }
        default:
            break;
        }
    }
    return TVylMainWindow::eventFilter(watched, event);
}
