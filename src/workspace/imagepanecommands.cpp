/*
 * Keeps the folder's image list in step with the view and the settings. Opening a file runs
 * through the text side's preparation, the view's load, the stored last file and page, a rebuilt
 * list and a prefetch of the neighbouring entries. The list box, the step commands and the tooltip
 * are all derived again from LastPictFile and the view's page through CurrentIndex, so each change
 * updates the settings first and then refreshes the widgets with their signals blocked. Steps
 * toggle the page side first, and StepWithPageSide undoes the toggle when the step is refused.
 * Held F5/F6 repeats are batched by an application-wide event filter and a zero-delay timer. Pdf
 * entries go to the TPdfEntryHandler, and extracted page images are deleted when the settings ask
 * for it.
 */
#include "workspace/imagepanecommands.h"

#include "acquisition/pdfpagenames.h"
#include "imageview/imageformats.h"
#include "imageview/imgview.h"
#include "common/translator.h"
#include "imageview/selectioncommands.h"
#include "settings/settingsmanager.h"
#include "common/fileutil.h"
#include "common/messagebox.h"
#include "common/actionmanager.h"
#include "common/filedialogs.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// An empty path gives an empty folder rather than one built by QFileInfo, so two states with no
// image open compare equal in OpenImageByPath.
QString FolderOf(const QString &file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

// Hourglass for the duration of a load.
class WaitCursor {
public:
    // Each instance pushes exactly one override cursor and its destructor pops it, so the cursor
    // comes back on every way out of the enclosing block.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ImagePaneCommands::ImagePaneCommands(TVylImgView &view, TSettingsManager &settings, TextDocuments &texts,
                                     QWidget *parent)
    : QObject(parent), m_view(view), m_settings(settings), m_texts(texts), m_parent(parent)
{
    setObjectName(QStringLiteral("ImagePaneCommands"));
    // The view is given the prefetcher before any load, so it can take neighbours that were
    // already decoded.
    m_view.SetPrefetcher(&m_prefetcher);
    // A single-shot timer with zero interval fires only after the event loop has handled the
    // repeats already queued, and each QueueHeldStep restarts it, so those repeats end up in one
    // batch.
    m_heldTimer = new QTimer(this);
    m_heldTimer->setSingleShot(true);
    m_heldTimer->setInterval(0);
    connect(m_heldTimer, &QTimer::timeout, this, &ImagePaneCommands::TakeHeldSteps);
    // The filter is installed on the whole application, so the autorepeat flag of F5/F6 is seen
    // before the actions' shortcuts fire, whatever widget has the focus.
    qApp->installEventFilter(this);
    // The actions belong to m_parent, not to this object; an empty key sequence leaves the action
    // without a shortcut, as for Close.
    const auto make = [this](const char *name, const char *caption, const char *hint, const QKeySequence &key,
                             const char *icon) {
        auto *action = new QAction(m_parent);
        action->setObjectName(QString::fromLatin1(name));
        TActionManager::SetTexts(action, caption, hint);
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setIcon(TActionManager::ThemeIcon(QString::fromLatin1(icon)));
        return action;
    };
    m_open = make("PictOpenActn", "Open &imagefile...", "Open imagefile to transcribe",
                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O), "image-x-generic|document-open");
    m_next = make("NextPictActn", "&Next image", "Go to the next image", QKeySequence(Qt::Key_F6), "go-next");
    m_prev = make("PrevPictActn", "&Previous image", "Go to the previous image", QKeySequence(Qt::Key_F5),
                  "go-previous");
    m_close = make("FileCloseImageFileActn", "&Close imagefile", "Close the current image file", QKeySequence(),
                   "window-close");
    // Both steps start disabled; the list building enables them.
    m_next->setEnabled(false);
    m_prev->setEnabled(false);
    connect(m_open, &QAction::triggered, this, &ImagePaneCommands::PictOpenActnExecute);
    connect(m_next, &QAction::triggered, this, &ImagePaneCommands::NextPictActnExecute);
    connect(m_prev, &QAction::triggered, this, &ImagePaneCommands::PrevPictActnExecute);
    connect(m_close, &QAction::triggered, this, &ImagePaneCommands::FileCloseImageFileActnExecute);

    m_combo = new TPictFileCombo(parent);
    m_combo->setObjectName(QStringLiteral("PictFileCombo"));
    // The main window widens it on large screens.
    m_combo->setFixedWidth(PictFileComboDesignWidth);
    m_combo->SetShowProgress(m_settings.ShowImageProgress());
    // With ClickFocus, Tab never lands on the box; only a click gives it the keyboard.
    m_combo->setFocusPolicy(Qt::ClickFocus);
    // activated is emitted only for a choice the user makes, so the programmatic selections below
    // never start a step.
    connect(m_combo, &QComboBox::activated, this, &ImagePaneCommands::PictFileComboClick);
    // Closing the list, with a choice or without, hands the keyboard back to the text;
    // queued, since the list's own closing gives the focus to the box afterwards.
    connect(m_combo, &TPictFileCombo::PopupHidden, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_focusEditor)
                m_focusEditor();
        });
    });
    m_label = new QLabel(parent);
    m_label->setObjectName(QStringLiteral("PictFileLabel"));
    // The buddy makes the label's mnemonic move the focus to the box.
    m_label->setBuddy(m_combo);
    Retranslate();
}

void ImagePaneCommands::Retranslate()
{
    // The commands' texts are renewed with the window's other commands.
    m_combo->setStatusTip(_("Choose an image from this list."));
    m_label->setText(_("Ima&ge:"));
    m_combo->setPlaceholderText(_("(none)"));
    UpdateImageListHint();
}

QString ImagePaneCommands::CurrentEntry() const
{
    // The entry joins the file with the view's page and page count, so each page of a multi-page
    // file has its own row; SplitImageEntry takes it apart again.
    return ImageEntryName(m_settings.LastPictFile(), m_view.CurrentPage(), m_view.PageCount());
}

int ImagePaneCommands::CurrentIndex() const
{
    // With no image open the index is -1, which leaves the box without a selection and leaves
    // nothing to step from.
    if (m_settings.LastPictFile().isEmpty())
        return -1;
    return m_list.IndexOf(CurrentEntry());
}

bool ImagePaneCommands::ImageCopyActive() const
{
    // Until a selection object is set, the image side never claims Copy.
    return m_selection && m_selection->ImageCopyActive();
}

bool ImagePaneCommands::CanCopySelection() const
{
    return m_selection && m_selection->CanCopySelection();
}

void ImagePaneCommands::CopySelection()
{
    if (m_selection)
        m_selection->CopySelection();
}

void ImagePaneCommands::Beep()
{
    QApplication::beep();
    emit Beeped();
}

bool ImagePaneCommands::IsImageFileName(const QString &file)
{
    return ::IsImageFileName(file);
}

// ---- opening --------------------------------------------------------------------------------

bool ImagePaneCommands::OpenImageFile(const QString &file, int page)
{
    // The file is checked before the text side is asked to switch, so PrepareTextForImage is never
    // run for a file that cannot be loaded.
    if (!QFileInfo(file).isFile()) {
        ShowMessage(MissingImageText(file), _("Error loading image"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
        return false;
    }
    // The text side may refuse, for example when the text could not be saved; the box then goes
    // back to the entry still on screen.
    if (!m_texts.PrepareTextForImage(file)) {
        ShowCurrentInList();
        return false;
    }
    bool loaded = false;
    {
        // The hourglass covers the load and the settings update only; the folder scan and the
        // prefetch below run after the cursor is restored.
        WaitCursor wait;
        loaded = m_view.LoadImageFile(file, page);
        if (loaded) {
            // The settings are written before m_afterImageChange and BuildImageList run, because
            // both read LastPictFile and CurrentIndex is derived from it.
            m_settings.SetLastPictFile(file);
            m_settings.SetCurrentImagePage(m_view.CurrentPage());
            if (m_afterImageChange)
                m_afterImageChange();
        }
    }
    if (loaded) {
        // The list is rebuilt after every successful load, so a file from another folder brings in
        // that folder's list.
        BuildImageList(FolderOf(m_settings.LastPictFile()));
        PrefetchNeighbours();
    } else {
        // The user may have changed the box before a failed load; this puts the box back on the
        // image that is shown.
        ShowCurrentInList();
    }
    return loaded;
}

void ImagePaneCommands::ShowCurrentInList()
{
    {
        // Signals are blocked so the programmatic selection reaches no slot that listens for index
        // changes.
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(CurrentIndex());
    }
    UpdateImageListHint();
}

void ImagePaneCommands::PrefetchNeighbours()
{
    // The next image first: stepping forward is the common way through a folder.
    const int current = CurrentIndex();
    QList<TImagePageKey> pages;
    if (current >= 0) {
        for (const int index : {current + 1, current - 1}) {
            // Rows out of range are skipped, so at row 0 of 5 only row 1 is requested, and at row
            // 4 only row 3.
            if (index < 0 || index >= m_list.Count())
                continue;
            const ImageEntry entry = SplitImageEntry(m_list.At(index));
            pages.append(TImagePageKey{entry.file, entry.page});
        }
    }
    m_prefetcher.Request(pages);
}

void ImagePaneCommands::BuildImageList(const QString &folder)
{
    bool ok = false;
    // The folder is scanned only when there is one; m_ghostscript decides whether pdf files are
    // listed.
    const QStringList found = folder.isEmpty() ? QStringList() : FindImageFiles(folder, m_ghostscript, &ok);
    // When the scan fails, or no folder was given (ok then stays false), the old list, box and
    // step commands are kept as they were.
    if (!ok)
        return;
    // BuildImageEntries expands the files into entries and finds the row of the current file and
    // page, where built.current is -1 when none matches.
    const BuiltImageList built =
        BuildImageEntries(found, m_settings.LastPictFile(), m_view.PageCount(), m_view.CurrentPage());
    m_list = built.entries;
    {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(built.items);
        m_combo->setCurrentIndex(built.current);
    }
    UpdateImageListHint();
    // Example with 5 entries: at row 0 Previous is off and Next is on; at row 4 Next is off; at -1
    // both are off.
    m_prev->setEnabled(built.current > 0);
    m_next->setEnabled(built.current >= 0 && built.current < m_list.Count() - 1);
}

bool ImagePaneCommands::PrepareImageEntry(int &index, bool backwards)
{
    // Indices out of range and entries that are not pdfs pass here; GoToImageEntry checks the
    // range afterwards.
    if (index < 0 || index >= m_list.Count())
        return true;
    if (FileExtension(SplitImageEntry(m_list.At(index)).file) != QLatin1String("pdf"))
        return true;
    // The handler takes index by reference, so it can send the step to another entry.
    if (m_ghostscript && m_pdf)
        return m_pdf->PrepareEntry(index, backwards);
    // Pdf pages are shown once extracted; without the pdf library there is nothing to show.
    ShowPdfWarning();
    return false;
}

void ImagePaneCommands::RemoveEntry(int index)
{
    // The list and the box lose the same row together, so their indices stay aligned.
    m_list.RemoveAt(index);
    const QSignalBlocker block(m_combo);
    m_combo->removeItem(index);
}

void ImagePaneCommands::UpdateStepCommands()
{
    const int current = CurrentIndex();
    m_prev->setEnabled(current > 0);
    m_next->setEnabled(current >= 0 && current < m_list.Count() - 1);
}

void ImagePaneCommands::DeleteExtractedPdfImages()
{
    const QString current = m_settings.LastPictFile();
    bool currentRemoved = false;
    // i moves on only when nothing is removed, because RemoveEntry shifts the next entry into row
    // i.
    for (int i = 0; i < m_list.Count();) {
        const QString entry = m_list.At(i);
        if (!PdfPageNames::IsExtractedPage(entry)) {
            ++i;
            continue;
        }
        // A file that cannot be deleted still leaves the list.
        QFile::remove(entry);
        // Removing the entry on screen closes the image as the Close command does: the view and
        // the prefetch are cleared, the folder is remembered for the open dialog, and the last
        // file is emptied before the hooks run.
        currentRemoved = currentRemoved || entry == current;
        RemoveEntry(i);
    }
    if (currentRemoved) {
        m_view.ClearBitmap();
        m_prefetcher.Clear();
        m_rememberedFolder = FolderOf(current);
        m_settings.SetLastPictFile(QString());
        if (m_storeHighlighter)
            m_storeHighlighter();
        if (m_afterImageChange)
            m_afterImageChange();
    }
    // When the current entry is gone, CurrentIndex is -1 and both step commands are switched off.
    ShowCurrentInList();
    UpdateStepCommands();
}

int ImagePaneCommands::AddExtractedPage(const QString &file)
{
    const int index = m_list.Add(file);
    // A row is inserted only when the list now holds more entries than the box has rows, so the
    // two do not drift apart when Add does not grow the list.
    if (m_combo->count() < m_list.Count()) {
        const QSignalBlocker block(m_combo);
        m_combo->insertItem(index, QFileInfo(file).fileName());
        // The insertion shifts the rows, so the current row is looked up again.
        m_combo->setCurrentIndex(CurrentIndex());
    }
    UpdateImageListHint();
    return index;
}

bool ImagePaneCommands::DeleteAfterLastPage(int current)
{
    // Nothing is deleted while the setting is off or a conversion runs, and false lets the caller
    // step normally.
    if (!m_settings.DeleteAfterLastImage() || (m_pdf && m_pdf->Converting()))
        return false;
    const QString left = m_list.At(current);
    // The page number of the entry being left bounds how many pages are collected: leaving page 7
    // collects at most 7 entries.
    const int pages = PdfPageNames::IsExtractedPage(left) ? PdfPageNames::PageNumber(left) : -1;
    if (pages <= 0)
        return false;
    const QString next = m_list.At(current + 1);
    // When the next entry is a page of the same pdf, the current page was not its last.
    if (PdfPageNames::IsExtractedPage(next) && PdfPageNames::SamePdf(next, left))
        return false;
    // The current page was the pdf's last: from it backwards, its pages go once the
    // next image is on screen (a step refused by the text side deletes nothing).
    QStringList pagesOfPdf;
    // The walk goes back from the current row and stops at the first entry of another pdf.
    // Example: pages 1 to 7 of one pdf at rows 3 to 9, with current 9, collects rows 9 down to 3.
    for (int i = current; i >= 0 && pagesOfPdf.size() < pages; --i) {
        const QString page = m_list.At(i);
        if (!PdfPageNames::IsExtractedPage(page) || !PdfPageNames::SamePdf(page, left))
            break;
        pagesOfPdf << page;
    }
    // The step is taken before anything is deleted, so the next image is loaded first.
    GoToImageEntry(current + 1, true, true);
    // When the view is still on the page and no conversion has started, the step was refused; true
    // still tells the caller that the step was handled.
    if (CurrentEntry() == left && !(m_pdf && m_pdf->Converting()))
        return true;
    for (const QString &page : pagesOfPdf) {
        QFile::remove(page);
        // Pages are found by name because the rows shift as earlier ones go, and a page is removed
        // only when the row found holds exactly that page.
        const int at = m_list.IndexOf(page);
        if (at >= 0 && m_list.At(at) == page)
            RemoveEntry(at);
    }
    ShowCurrentInList();
    UpdateStepCommands();
    return true;
}

void ImagePaneCommands::ShowPdfWarning()
{
    ShowMessage(_("The Ghostscript library is not installed on your computer.\nQuillora cannot use pdf files "
                  "without Ghostscript.\nInstall the package libgs10 (sudo apt install libgs10) and start Quillora "
                  "again."),
                _("Pdf conversion"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
}

bool ImagePaneCommands::GoToImageEntry(int index, bool forward, bool insertAutotext)
{
    // The flag is recorded even when the step fails, and LastRequestAutotext reports it.
    m_requestAutotext = insertAutotext;
    // The entry is prepared before the range check, because preparing may change index.
    if (!PrepareImageEntry(index, !forward) || index < 0 || index >= m_list.Count()) {
        ShowCurrentInList();
        return false;
    }
    const QString entry = m_list.At(index);
    // Stepping to the entry already on screen loads nothing and returns false.
    if (entry == CurrentEntry())
        return false;
    const ImageEntry split = SplitImageEntry(entry);
    if (!OpenImageFile(split.file, split.page))
        return false;
    // Forward steps show the left half and backward steps the right half, so stepping back
    // continues at the end of the previous image.
    if (m_settings.TwoPageImage()) {
        if (forward)
            m_view.ShowLeftPage();
        else
            m_view.ShowRightPage();
    }
    // Autotext needs all of these: the caller asked for it, the setting is on, Scroll Lock is not
    // on, and a hook is set.
    if (insertAutotext && m_settings.InsertFileOnNextImage() && !(m_scrollLock && m_scrollLock()) && m_insertAutotext)
        m_insertAutotext();
    if (m_focusEditor)
        m_focusEditor();
    return true;
}

bool ImagePaneCommands::OpenImageByPath(const QString &path)
{
    // The path is made absolute so that folder comparisons match the stored absolute paths.
    const QString file = QFileInfo(path).absoluteFilePath();
    // 1. Pages extracted from a pdf of the old folder go when the folder changes.
    if (m_settings.DeleteAfterDirectoryChange() && FolderOf(file) != FolderOf(m_settings.LastPictFile()))
        DeleteExtractedPdfImages();
    if (FileExtension(file) == QLatin1String("pdf")) {
        if (!m_ghostscript) {
            ShowPdfWarning();
            return false;
        }
        // The list stays that of the pdf being extracted, whose pages are still coming.
        if (m_pdf && !m_pdf->MayOpenPdf(file))
            return false;
        // GoToImageEntry hands the pdf's entry to the handler; the result is whether the pdf
        // became the last picture file, not what GoToImageEntry returned.
        BuildImageList(FolderOf(file));
        GoToImageEntry(m_list.IndexOf(file), true, false);
        return m_settings.LastPictFile() == file;
    }
    // A plain image always opens at page 1.
    if (!OpenImageFile(file, 1))
        return false;
    if (m_settings.TwoPageImage())
        m_view.ShowLeftPage();
    return true;
}

void ImagePaneCommands::OpenRememberedImage(const QString &path, int page)
{
    if (!OpenImageFile(path, page))
        return;
    // The remembered page side from the settings is restored, unlike a new open, which shows the
    // left side.
    if (m_settings.TwoPageImage()) {
        if (m_settings.IsLeftPage())
            m_view.ShowLeftPage();
        else
            m_view.ShowRightPage();
    }
}

// ---- stepping -------------------------------------------------------------------------------

void ImagePaneCommands::ToggleLeftRightPage()
{
    // The side is toggled only in positioning type 2, the mode in which TakeHeldSteps steps half
    // an image at a time.
    if (m_settings.HorizontalPositioningType() != 2)
        return;
    m_settings.SetIsLeftPage(!m_settings.IsLeftPage());
    // The setting is written first, and the view is given the new value.
    m_view.SetIsLeftPage(m_settings.IsLeftPage());
}

void ImagePaneCommands::StepWithPageSide(int index, bool forward, bool insertAutotext, bool toggled)
{
    // The state is taken before the step, so a conversion started by this step can be told apart
    // from one that was already running.
    const bool wasConverting = m_pdf && m_pdf->Converting();
    // A successful step, or one that toggled nothing, leaves nothing to undo.
    if (GoToImageEntry(index, forward, insertAutotext) || !toggled)
        return;
    // A pdf whose pages are being extracted now is still on its way to the screen.
    if (m_pdf && m_pdf->Converting() && !wasConverting)
        return;
    // A refused step (the text could not be saved, the image not read) keeps the page side.
    ToggleLeftRightPage();
}

bool ImagePaneCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut is tried with a ShortcutOverride right before it fires.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::KeyRelease) {
        // Only the flag is noted; the event always goes on, so the filter never takes a key away.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F5 || key->key() == Qt::Key_F6)
            m_keyRepeat = key->isAutoRepeat();
    }
    return QObject::eventFilter(watched, event);
}

void ImagePaneCommands::QueueHeldStep(int direction)
{
    // The flag is cleared, so a later press without repeat is handled as a new step unless the
    // filter sees another repeat.
    m_keyRepeat = false;
    // Example: three F6 repeats before the timer fires leave m_heldSteps at 3.
    m_heldSteps += direction;
    // Runs once the repeats already waiting have been counted.
    m_heldTimer->start();
}

void ImagePaneCommands::TakeHeldSteps()
{
    // The count is reset first, so repeats arriving during the load start a new batch.
    const int steps = std::exchange(m_heldSteps, 0);
    const int i = CurrentIndex();
    if (steps == 0 || i < 0 || m_list.Count() <= 1)
        return;
    // Two-page images step half an image at a time: one step per batch there.
    const int wanted = m_settings.HorizontalPositioningType() == 2 ? (steps > 0 ? 1 : -1) : steps;
    // Example: row 8 of 10 with 5 steps clamps to row 9; the beep sounds only when the clamp
    // leaves the target at the current row.
    const int target = std::clamp(i + wanted, 0, int(m_list.Count()) - 1);
    if (target == i) {
        Beep();
        return;
    }
    ToggleLeftRightPage();
    // Only a single forward step can delete a finished pdf's pages.
    if (target == i + 1 && DeleteAfterLastPage(i))
        return;
    // Autotext is inserted only when the batch goes forward.
    StepWithPageSide(target, target > i, target > i, true);
}

void ImagePaneCommands::NextPictActnExecute()
{
    if (m_keyRepeat) {
        QueueHeldStep(1);
        return;
    }
    // A step asked for by a new press comes after those of the key held before.
    if (m_heldSteps != 0)
        TakeHeldSteps();
    // With zero or one entry, Next does nothing, without a beep.
    if (m_list.Count() <= 1)
        return;
    const int i = CurrentIndex();
    // The beep marks the last row, or no current row.
    if (i < 0 || i + 1 >= m_list.Count()) {
        Beep();
        return;
    }
    ToggleLeftRightPage();
    if (DeleteAfterLastPage(i))
        return;
    StepWithPageSide(i + 1, true, true, true);
}

void ImagePaneCommands::PrevPictActnExecute()
{
    if (m_keyRepeat) {
        QueueHeldStep(-1);
        return;
    }
    if (m_heldSteps != 0)
        TakeHeldSteps();
    if (m_list.Count() <= 1)
        return;
    const int i = CurrentIndex();
    if (i < 1) {
        Beep();
        return;
    }
    ToggleLeftRightPage();
    // Backward steps never insert autotext.
    StepWithPageSide(i - 1, false, false, true);
}

void ImagePaneCommands::PictFileComboClick(int index)
{
    const int current = CurrentIndex();
    // An odd distance moves to the other half. Example: from row 4, row 7 toggles and row 6 does
    // not; from row 4 to row 1 the remainder is -1, which is also nonzero.
    const bool toggled = m_settings.HorizontalPositioningType() == 2 && current >= 0 && (index - current) % 2 != 0;
    if (toggled)
        ToggleLeftRightPage();
    StepWithPageSide(index, true, false, toggled);
    if (m_focusEditor)
        m_focusEditor();
}

void ImagePaneCommands::PictOpenActnExecute()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Open imagefile");
    const QString last = m_settings.LastPictFile();
    // The dialog starts in the open image's folder, or after Close in the folder remembered then.
    options.directory = last.isEmpty() ? m_rememberedFolder : FolderOf(last);
    // The filter lists pdf files only when the pdf library was found.
    options.filter = TSettingsManager::ImageFilterList(m_ghostscript, true);
    options.filterIndex = 1;
    options.defaultExtension = QStringLiteral("jpg");
    options.fileMustExist = true;
    const FileDialogResult result = ShowFileDialog(options, m_parent);
    if (result.accepted && !result.fileName.isEmpty())
        OpenImageByPath(result.fileName);
}

void ImagePaneCommands::FileCloseImageFileActnExecute()
{
    m_view.ClearBitmap();
    m_prefetcher.Clear();
    // The folder is remembered only while an image is open, so a second Close keeps it.
    if (!m_settings.LastPictFile().isEmpty())
        m_rememberedFolder = FolderOf(m_settings.LastPictFile());
    m_settings.SetLastPictFile(QString());
    if (m_storeHighlighter)
        m_storeHighlighter();
    if (m_afterImageChange)
        m_afterImageChange();
    BuildImageList(QString());
    UpdateImageListHint();
}

void ImagePaneCommands::UpdateImageListHint()
{
    const QString last = m_settings.LastPictFile();
    // With no image open the box is deselected and the tooltip reads "(none)".
    if (last.isEmpty()) {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(-1);
        m_combo->setToolTip(_("(none)"));
        return;
    }
    const int count = m_combo->count();
    const int selected = m_combo->currentIndex();
    // Example: with 10 rows and row 2 selected the tooltip shows (2+1)*100/10 = 30%; integer
    // division gives 42% for row 3 of 7; no rows gives 0.
    const int percent = count == 0 ? 0 : (selected + 1) * 100 / count;
    // The size is known before a large picture's pixels are.
    const QSize size = m_view.PictureSize();
    m_combo->setToolTip(last + QLatin1Char('\n') + _("width x height:") + QLatin1Char(' ') +
                        QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
                        QLatin1Char('\n') + _("Image") + QLatin1Char(' ') + QString::number(selected + 1) +
                        QLatin1Char(' ') + _("of") + QLatin1Char(' ') + QString::number(count) +
                        QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)"));
}
