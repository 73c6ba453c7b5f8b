#pragma once
// TMainForm: the program's one main window. It owns the panes (the image view
// above, the editor below, in splitters that the window layout drives), the
// configuration file, the settings manager and the recent files, and it joins
// the subsystems' controllers: the text documents, the editor's formatting
// commands and the Edit menu's commands. It runs the workspace lifecycle:
// creation, first showing, the close question, the end of a desktop session,
// destruction, the caption and the files dropped on it.
#include "settings/windowplacement.h"
#include "workspace/textdocuments.h"
#include "common/vylform.h"
#include "workspace/workspaceflags.h"

#include <QFont>
#include <QStringList>

#include <memory>

class IniStorage;
class QAction;
class QMenu;
class QMimeData;
class QSessionManager;
class QSplitter;
class QTimer;
class QToolBar;
class RecentFilesList;
class RecoveryKeeper;
class TActionManager;
class TAutoReplaceCommands;
class TEditCommands;
class TEditorFormatting;
class THighlighterCommands;
class TImageFollower;
class ImagePaneCommands;
class PdfExtraction;
class ScanCommands;
class TImageViewCommands;
class TImageSelectionCommands;
class TTextLineFollower;
class TImageSide;
class TImgViewSettingsAdapter;
class TSettingsManager;
class TSpellingCommands;
class TVylImgView;
class TVylRichEdit;
class ProjectCommands;
class QuickTextCommands;
class TWindowLayout;
class TParagraphCommands;
class TShortcutCommands;
class TEmptyStatePage;

class TMainForm : public TVylMainWindow, private TextDocumentsHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Gives the editor the keyboard focus when it can take it. Every command that the
    // mouse or a toolbar box starts ends here, so that the next key lands in the text.
    void FocusEditor();

    TSettingsManager &Settings() { return *m_settings; }
    IniStorage &Storage() { return *m_storage; }
    TWorkspaceFlags &Flags() { return m_flags; }
    TVylRichEdit *Editor() const { return m_editor; }
    TVylImgView *ImgView() const { return m_imgView; }
    TextDocuments &Texts() const { return *m_texts; }
    TEditorFormatting &Formatting() const { return *m_formatting; }
    TEditCommands &EditCommands() const { return *m_editCommands; }
    THighlighterCommands &Highlighter() const { return *m_highlighter; }
    TImageFollower &ImageFollower() const { return *m_follower; }
    TImageSelectionCommands &SelectionCommands() const { return *m_selectionCommands; }
    TTextLineFollower &LineFollower() const { return *m_lineFollower; }
    TActionManager &Actions() const { return *m_actions; }
    ImagePaneCommands &ImageCommands() const { return *m_imageCommands; }
    TImageViewCommands &ViewCommands() const { return *m_viewCommands; }
    PdfExtraction &Pdf() const { return *m_pdfExtraction; }
    ScanCommands &Scanning() const { return *m_scanCommands; }
    RecentFilesList &RecentFiles() const { return *m_recentFiles; }
    TAutoReplaceCommands &AutoReplace() const { return *m_autoReplace; }
    RecoveryKeeper &Recovery() const { return *m_recovery; }

    // Closes without a question, keeping a modified text as its recovery copy
    // for the next start (SIGTERM, SIGINT, SIGHUP). The one close path runs.
    void CloseForTermination();
    // True while a close is being decided (its questions may be on screen).
    bool IsClosing() const { return m_closing; }
    ProjectCommands &Projects() const { return *m_projects; }
    QuickTextCommands &QuickTexts() const { return *m_quickTexts; }
    TWindowLayout &Layout() const { return *m_layout; }
    TParagraphCommands &Paragraphs() const { return *m_paragraphs; }
    TSpellingCommands &Spelling() const { return *m_spelling; }
    TShortcutCommands &Shortcuts() const { return *m_shortcuts; }
    TEmptyStatePage *EmptyStatePage() const { return m_emptyPage; }
    // The command of that name (FileOpenActn, ToggleBoldActn ...), or null.
    QAction *Action(const QString &name) const;
    QMenu *EditPopup() const { return m_editPopup; }
    QTimer *AutoSaveTimer() const { return m_autoSaveTimer; }

    // ---- operations other parts call
    // Recomposes the caption from LastEditFile and the editor's modified state.
    void UpdateTitle() override;
    // Asks whether to save a modified text; false means the caller must stop.
    bool SaveQuestion();
    // The image list and the image pane commands, once they exist.
    void SetImageSide(TImageSide *imageSide);
    // The font of new texts (kept with the window's stored properties).
    QFont DefaultTextFont() const override;
    void SetDefaultTextFont(const QFont &font);

    // The desktop session is ending: saves or asks as closing does. Returns whether
    // the session may end; interactionAllowed says whether questions may be shown.
    bool WMQueryEndSession(bool interactionAllowed);
    // Files dropped on the window: only the first counts, opened as an image or as a
    // text. Dropping is accepted from the end of the first showing on.
    void DragDropHandlerDrop(const QStringList &files);
    bool AcceptsDroppedFiles() const { return m_acceptDrops; }

    void Retranslate() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // TextDocumentsHost
    bool IsStarting() const override { return m_flags.Starting; }
    void UpdateFormattingControls() override;
    void UpdateEditorZoomCombo() override;
    void UpdateRedoCommand() override;
    bool IsImageFile(const QString &path) const override;
    bool OpenImageFile(const QString &path) override;

    void CreatePanes();
    void CreateControllers();
    void CreateMenus();
    void CreateToolBars();
    void CheckLanguage();
    // Accessible names of the panes and controls; the image's description.
    void NameControls();
    void UpdateImageDescription();
    void ApplyDefaultFontToEditor();
    void ReadStoredProperties();
    void WriteStoredProperties();

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormDestroy();
    void EditorChange();
    void EditorContextPopup(const QPoint &pos);
    void FileCloseActnExecute();
    // "Extra image window": creates the one extra image window when needed and shows it.
    void actViewExtraImageWinExecute();
    void AppEventsFocusChanged(QWidget *old, QWidget *now);
    void CommitDataRequest(QSessionManager &manager);
    // The text side of closing: saves or asks; false refuses.
    bool SaveModifiedText();
    static QStringList LocalFiles(const QMimeData *data);

    TWorkspaceFlags m_flags;
    std::unique_ptr<IniStorage> m_storage;
    std::unique_ptr<TSettingsManager> m_settings;
    std::unique_ptr<RecentFilesList> m_recentFiles;
    std::unique_ptr<TImgViewSettingsAdapter> m_imgViewSettings;
    TActionManager *m_actions = nullptr;
    TextDocuments *m_texts = nullptr;
    TEditorFormatting *m_formatting = nullptr;
    TEditCommands *m_editCommands = nullptr;
    TImageSide *m_imageSide = nullptr;
    ImagePaneCommands *m_imageCommands = nullptr;
    TImageViewCommands *m_viewCommands = nullptr;
    PdfExtraction *m_pdfExtraction = nullptr;
    ScanCommands *m_scanCommands = nullptr;
    THighlighterCommands *m_highlighter = nullptr;
    TImageFollower *m_follower = nullptr;
    TAutoReplaceCommands *m_autoReplace = nullptr;
    ProjectCommands *m_projects = nullptr;
    QuickTextCommands *m_quickTexts = nullptr;
    TWindowLayout *m_layout = nullptr;
    TParagraphCommands *m_paragraphs = nullptr;
    TImageSelectionCommands *m_selectionCommands = nullptr;
    TTextLineFollower *m_lineFollower = nullptr;
    TSpellingCommands *m_spelling = nullptr;
    TShortcutCommands *m_shortcuts = nullptr;
    TEmptyStatePage *m_emptyPage = nullptr;

    // Panes
    QSplitter *m_mainPanel = nullptr;
    QWidget *m_imagePane = nullptr;
    TVylImgView *m_imgView = nullptr;
    QSplitter *m_editorPane = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_editorPanel = nullptr;
    QWidget *m_rightPanel = nullptr;
    TVylRichEdit *m_editor = nullptr;

    // Menus and bars
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_formatMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_editPopup = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_editBar = nullptr;
    QToolBar *m_imageBar = nullptr;
    QToolBar *m_projectBar = nullptr;
    QMenu *m_imageMenu = nullptr;
    QTimer *m_autoSaveTimer = nullptr;

    StoredProperties::StoredFont m_defaultFont;
    bool m_shown = false;
    bool m_acceptDrops = false;
    bool m_destroyed = false;
    bool m_closing = false;
    bool m_terminating = false;
    RecoveryKeeper *m_recovery = nullptr;
    // The text's revision when the end of the session was answered for it: the close
    // that follows does not ask again about the same text.
    int m_sessionAnsweredRevision = -1;
};
