#pragma once
// TextDocuments: the file side of the text in the editor. New, open, save with
// a backup copy, save as, auto-save, import and export through the text
// converters, the recent-files menu, the read-only switch and the pairing of
// the text file with the image being read. The main window creates one,
// places its actions and its Reopen menu, and answers the few questions that
// belong to the window through TextDocumentsHost.
#include "common/filedialogs.h"
#include "workspace/textconverters.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QAction;
class QMenu;
class QWidget;
class RecentFilesList;
class TSettingsManager;
class TVylRichEdit;

// What the text documents need of the main window.
class TextLock;

class TextDocumentsHost {
public:
    virtual ~TextDocumentsHost() = default;
    // Recompose the caption from LastEditFile and the editor's modified state.
    virtual void UpdateTitle() = 0;
    // True from the start of the window's creation to the end of its first showing.
    virtual bool IsStarting() const = 0;
    // Bring the formatting controls (font, size, styles, alignment...) in line with the caret.
    virtual void UpdateFormattingControls() = 0;
    // Show the editor's zoom in the editor zoom combo.
    virtual void UpdateEditorZoomCombo() = 0;
    // Enable the redo command when the editor can redo.
    virtual void UpdateRedoCommand() {}
    // The font of new texts (the font of the editor pane).
    virtual QFont DefaultTextFont() const = 0;
    // The open dialog also opens images: whether a file is one the image side
    // opens, and opening it there (true when the image was shown).
    virtual bool IsImageFile(const QString &path) const;
    // Opening there includes the pdf clean-up on a change of folder and the
    // two-page centring of the open command.
    virtual bool OpenImageFile(const QString &path);
};

class TextDocuments : public QObject {
    Q_OBJECT
public:
    TextDocuments(TVylRichEdit *editor, TSettingsManager &settings, RecentFilesList &recentFiles,
                  TextDocumentsHost &host, QWidget *dialogParent, QObject *parent = nullptr);
    ~TextDocuments() override;

    // ---- commands (object names are the action names)
    QAction *FileNewActn() const { return m_fileNew; }
    QAction *FileCloseTextFileActn() const { return m_fileCloseText; }
    QAction *FileOpenActn() const { return m_fileOpen; }
    QAction *FileSaveActn() const { return m_fileSave; }
    QAction *FileSaveAsActn() const { return m_fileSaveAs; }
    QAction *ImportFileActn() const { return m_importFile; }
    QAction *ExportFileActn() const { return m_exportFile; }
    QAction *actToggleReadOnly() const { return m_toggleReadOnly; }
    // "&Reopen": the recent files, "&1 path" ...; disabled while the list is empty.
    QMenu *ReopenMenu() const { return m_reopenMenu; }
    // Refills the Reopen menu from the recent-files list (after it was loaded).
    void UpdateReopenMenu();

    // ---- the current text
    // True while the text has no file name ("(new)").
    bool IsNew() const { return m_isNew; }
    QString FileName() const;
    bool IsModified() const;

    // ---- operations
    bool OpenText(const QString &path, bool restoreCaret, bool quietWhenMissing, bool checkExtension);
    // An empty name starts a new text; a name gives an empty, modified text carrying it.
    void NewText(const QString &namedPath = QString());
    bool SaveText();
    bool SaveTextWithBackup();
    bool SaveTextAs();
    // The recent-files menu, a dropped text file and the new-text command (empty path).
    void OpenTextByName(const QString &path);
    // After the open or import dialog: the chosen file and the read-only box.
    void OpenTextFromDialog(const QString &path, bool readOnly);
    // The pairing step before an image is shown; false means the image must not be shown.
    bool PrepareTextForImage(const QString &imagePath);
    bool OpenPairedText(const QString &imagePath);
    void CheckPairing();
    // The auto-save timer's handler.
    void AutoSaveTick();
    // Asks whether to save a modified text; false means the caller must stop.
    bool SaveQuestion();
    // Puts a recovered text (RTF) in the editor: modified, named after its
    // document (a new text when documentPath is empty).
    void RestoreRecoveredText(const QString &documentPath, const QByteArray &rtf);
    // Sets the editor's read-only state with the check mark and the colour following it.
    void SetReadOnly(bool readOnly);
    // The current text's file may be read but not written (it was opened read-only).
    bool IsUnwritable() const { return m_unwritable; }
    // Open in another window of the program, and read-only here by the user's choice.
    bool IsOpenElsewhere() const { return m_openElsewhere; }

    // The name save-as proposes for the current text (file name only for a new text).
    QString ProposedSaveName() const;
    // The converters behind the import and export dialogs.
    const TextConverterList &Converters() const { return m_converters; }
    // Replaces the converters (and the editor's list); the main window calls this
    // once with InstalledTextConverters(), tests with their own.
    void SetConverters(const TextConverterList &converters);

public slots:
    void FileNewActnExecute();
    void FileOpenActnExecute();
    void FileSaveActnExecute();
    void FileSaveAsActnExecute();
    void ImportFileActnExecute();
    void ExportFileActnExecute();
    void actToggleReadOnlyExecute();
    void FileHistoryClick(const QString &path);
    // A click on a link in the text: opens it with the system's handler.
    void EditorURLClick(const QUrl &url);

signals:
    // After a text was loaded, started or saved under a new name.
    void CurrentFileChanged(const QString &path);

private:
    enum class LoadResult { Loaded, Partial, Failed, Cancelled };

    void CreateActions();
    void SetCurrent(const QString &path, bool isNew);
    void AddRecent(const QString &path);
    // *rtfFile: the file itself holds RTF, so saving may write it back.
    LoadResult LoadIntoEditor(const QString &path, QString *error, bool *rtfFile);
    void SetDefaultFont(const QFont &font);
    bool ExportTo(const QString &path, int converter);
    QString PairedName(const QString &imagePath);
    void ShowSaveError(const QString &path, const QString &detail);
    QString NewName() const;
    QString DialogFolder() const;
    void RememberDialogFolder(const QString &chosenFile);

    QPointer<TVylRichEdit> m_editor;
    TSettingsManager &m_settings;
    RecentFilesList &m_recent;
    TextDocumentsHost &m_host;
    QPointer<QWidget> m_dialogParent;
    TextConverterList m_converters;
    bool m_isNew = true;
    // The current text's file may be read but not written (opened read-only).
    bool m_unwritable = false;
    // The text is open in another window of the program, and the user chose read-only here.
    bool m_openElsewhere = false;
    // A text is being read (the window answers meanwhile): no second one starts.
    bool m_loading = false;
    // Tells other windows of the program that the current text is open here.
    std::unique_ptr<TextLock> m_lock;
    QString m_lastDialogFolder;
    QString m_importFolder;
    QString m_exportFolder;

    QAction *m_fileNew = nullptr;
    QAction *m_fileCloseText = nullptr;
    QAction *m_fileOpen = nullptr;
    QAction *m_fileSave = nullptr;
    QAction *m_fileSaveAs = nullptr;
    QAction *m_importFile = nullptr;
    QAction *m_exportFile = nullptr;
    QAction *m_toggleReadOnly = nullptr;
    QMenu *m_reopenMenu = nullptr;
};
