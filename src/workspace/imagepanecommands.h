// The image list of the current folder and the commands that move through it:
// "Open imagefile...", "&Next image", "&Previous image", "&Close imagefile", the
// image list on the image toolbar, and opening an image with the text that goes
// with it.
#pragma once

#include "imageview/imagelist.h"
#include "imageview/pictfilecombo.h"
#include "imageview/imageprefetch.h"
#include "workspace/imageside.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QTimer;
class QWidget;
class TImageSelectionCommands;
class TSettingsManager;
class TVylImgView;
class TextDocuments;

// The pdf side of the image list: what happens when a pdf entry is to be shown.
class TPdfEntryHandler {
public:
    virtual ~TPdfEntryHandler() = default;
    // As PrepareImageEntry, for a pdf entry.
    virtual bool PrepareEntry(int &index, bool backwards) = 0;
    // A conversion runs.
    virtual bool Converting() const = 0;
    // Whether the pdf may be opened now (with its folder's list); when not, the user
    // has been told that another pdf is being extracted.
    virtual bool MayOpenPdf(const QString &pdf) = 0;
};

class ImagePaneCommands : public QObject, public TImageSide
{
    Q_OBJECT
public:
    // parent owns the actions, the image list box and its label.
    ImagePaneCommands(TVylImgView &view, TSettingsManager &settings, TextDocuments &texts, QWidget *parent);

    QAction *PictOpenActn() const { return m_open; }
    QAction *NextPictActn() const { return m_next; }
    QAction *PrevPictActn() const { return m_prev; }
    QAction *FileCloseImageFileActn() const { return m_close; }
    TPictFileCombo *PictFileCombo() const { return m_combo; }
    QLabel *PictFileLabel() const { return m_label; }
    QList<QAction *> Actions() const { return {m_open, m_next, m_prev, m_close}; }
    const ImageList &Entries() const { return m_list; }
    // Decodes the next and the previous entry in the background; the view takes from it.
    TImagePrefetcher &Prefetcher() { return m_prefetcher; }

    // Hooks to the rest of the window.
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // After a successful load: the image commands' check marks and positions.
    void SetAfterImageChange(std::function<void()> f) { m_afterImageChange = std::move(f); }
    // The autotext for the new image (only called when it is to be inserted).
    void SetInsertAutotext(std::function<void()> f) { m_insertAutotext = std::move(f); }
    void SetStoreHighlighterSettings(std::function<void()> f) { m_storeHighlighter = std::move(f); }
    // Whether the typing aids are suspended (Scroll Lock on).
    void SetScrollLockState(std::function<bool()> f) { m_scrollLock = std::move(f); }
    // Whether the pdf library was found; pdf files are listed and opened only then.
    void SetGhostscriptLocated(bool located) { m_ghostscript = located; }
    bool GhostscriptLocated() const { return m_ghostscript; }
    // Converts pdf entries into page images; without one a pdf entry is refused.
    void SetPdfEntryHandler(TPdfEntryHandler *handler) { m_pdf = handler; }

    // The image selection that Copy takes while the view has the focus in select mode.
    void SetImageSelection(TImageSelectionCommands *selection) { m_selection = selection; }

    // TImageSide
    bool OpenImageByPath(const QString &path) override;
    void OpenRememberedImage(const QString &path, int page) override;
    bool ImageCopyActive() const override;
    bool CanCopySelection() const override;
    void CopySelection() override;

    // The current entry: LastPictFile and the view's page.
    QString CurrentEntry() const;
    int CurrentIndex() const;
    bool OpenImageFile(const QString &file, int page);
    void BuildImageList(const QString &folder);
    // True when the entry's image is now shown.
    bool GoToImageEntry(int index, bool forward, bool insertAutotext);
    static bool IsImageFileName(const QString &file);
    void UpdateImageListHint();
    void ToggleLeftRightPage();
    // GoToImageEntry after the page side was toggled for the step; undone when the step is refused.
    void StepWithPageSide(int index, bool forward, bool insertAutotext, bool toggled);
    // Makes the entry loadable; false stops the step (a pdf without the pdf library).
    bool PrepareImageEntry(int &index, bool backwards);
    // Deletes the page images extracted from pdf files of the list (from disk and list).
    void DeleteExtractedPdfImages();
    // A page image that has just been written joins the list at its sorted place;
    // returns its index. The current entry stays selected.
    int AddExtractedPage(const QString &file);
    // The list box shows the entry of the image on screen (after a step that did not happen).
    void ShowCurrentInList();
    // The folder the open dialog starts in while no image is open.
    QString RememberedFolder() const { return m_rememberedFolder; }
    // The autotext flag of the latest image request.
    bool LastRequestAutotext() const { return m_requestAutotext; }

    void PictOpenActnExecute();
    void NextPictActnExecute();
    void PrevPictActnExecute();
    void FileCloseImageFileActnExecute();
    void PictFileComboClick(int index);

    void Retranslate();

signals:
    // The default beep sounded (at the ends of the list).
    void Beeped();

protected:
    // Notes whether the F5 or F6 being handled is a key held down (its repeats).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A held F5/F6: the repeats that arrive while an image loads are counted and taken
    // as one step to the latest image, so that the window never works through a backlog.
    void QueueHeldStep(int direction);
    void TakeHeldSteps();
    void Beep();
    void ShowPdfWarning();
    void PrefetchNeighbours();
    void RemoveEntry(int index);
    void UpdateStepCommands();
    // Deletes a pdf's pages once its last page is left forward; true when it did.
    bool DeleteAfterLastPage(int current);

    TVylImgView &m_view;
    TSettingsManager &m_settings;
    TextDocuments &m_texts;
    QWidget *m_parent;
    QAction *m_open = nullptr;
    QAction *m_next = nullptr;
    QAction *m_prev = nullptr;
    QAction *m_close = nullptr;
    TPictFileCombo *m_combo = nullptr;
    QLabel *m_label = nullptr;
    ImageList m_list;
    bool m_keyRepeat = false;
    int m_heldSteps = 0;
    QTimer *m_heldTimer = nullptr;
    TImagePrefetcher m_prefetcher;
    QString m_rememberedFolder;
    bool m_requestAutotext = false;
    bool m_ghostscript = false;
    TPdfEntryHandler *m_pdf = nullptr;
    std::function<void()> m_focusEditor;
    std::function<void()> m_afterImageChange;
    std::function<void()> m_insertAutotext;
    std::function<void()> m_storeHighlighter;
    std::function<bool()> m_scrollLock;
    TImageSelectionCommands *m_selection = nullptr;
};
