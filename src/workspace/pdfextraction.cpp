/*
 * Turns a pdf entry of the image list into page image files, one TGhostScript run at a time, and
 * reads the text of one extracted page through TPdfPageText. PrepareEntry runs when the list steps
 * onto a pdf. It either jumps to the pdf's existing first page, starting a quiet run for missing
 * pages when the pdf is not known whole, or it starts a full conversion. StartConversion connects
 * the component's signals to PdfPagesAnnounced, PdfPageExtracted and PdfConversionDone, which move
 * the progress dialog and add each page to the list. PdfConversionDone clears the busy flag shared
 * through TWorkspaceFlags and releases the component and its dialog, while KeepKeyboard hands the
 * keyboard back to the editor.
 */
#include "workspace/pdfextraction.h"

#include "acquisition/ghostscript.h"
#include "acquisition/ghostscriptlibrary.h"
#include "acquisition/pdfpagenames.h"
#include "acquisition/progressdialog.h"
#include "common/actionmanager.h"
#include "common/fileutil.h"
#include "common/messagebox.h"
#include "imageview/imagelist.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "workspace/workspaceflags.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {
// Where the conversion dialog was last left. NeverPlaced is the default read when no position has
// been saved, and ShowDialog then places the dialog at the parent's top, 170 pixels left of its
// centre.
const QString ProgressLeftKey = QStringLiteral("TMainForm\\ProgressDlg_Left");
const QString ProgressTopKey = QStringLiteral("TMainForm\\ProgressDlg_Top");
constexpr int NeverPlaced = -9999;

// "<pdf> p. 012.jpg" gives the pdf and 12 (also past 999, where the name test reads 3 digits).
bool SplitPageFile(const QString &file, QString *pdf, int *page)
{
    // The page number sits between the last " p. " and the four-character extension. For "a.pdf p.
    // 012.jpg" (16 characters), at is 5 and mid(9, 16 - 5 - 8) takes "012", so the page is 12 and
    // the pdf is "a.pdf". Page 0 or non-digits give false.
    const int at = int(file.lastIndexOf(QLatin1String(" p. ")));
    if (at < 0 || !PdfPageNames::IsExtractedPage(file) || !file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    *page = file.mid(at + 4, file.size() - at - 8).toInt(&ok);
    *pdf = file.left(at);
    return ok && *page > 0;
}
} // namespace

PdfExtraction::PdfExtraction(ImagePaneCommands &images, TSettingsManager &settings, TWorkspaceFlags &flags,
                             QWidget *parent)
    : QObject(parent), m_images(images), m_settings(settings), m_flags(flags), m_parent(parent)
{
    setObjectName(QStringLiteral("PdfExtraction"));
    // Whether the library's path is found decides if the submenu is visible and its commands
    // enabled.
    const bool located = !GhostscriptLibraryPath().isEmpty();
    m_images.SetGhostscriptLocated(located);
    m_images.SetPdfEntryHandler(this);

    const auto make = [this](const char *name, const char *caption, const char *hint) {
        // Parented to the main window, which then owns each action.
        auto *action = new QAction(m_parent);
        action->setObjectName(QString::fromLatin1(name));
        TActionManager::SetTexts(action, caption, hint);
        return action;
    };
    m_75 = make("actPdf75dpi", "75 dpi", nullptr);
    m_150 = make("actPdf150dpi", "150 dpi", nullptr);
    m_300 = make("actPdf300dpi", "300 dpi", nullptr);
    m_delete = make("actDeletePdfImages", "Delete all extracted pdf images",
                    "Deletes all images extracted from pdf in the current directory");
    m_pageText = make("actInsertPdfText", "Insert pdf page text",
                      "Inserts the text of the current pdf page at the caret, where the pdf carries text");
    // Only the three resolution items are checkable. The init-capture copies dpi because a
    // structured binding cannot be captured by name before C++20.
    for (const auto &[action, dpi] : {std::pair{m_75, 75}, std::pair{m_150, 150}, std::pair{m_300, 300}}) {
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, dpi = dpi] { actPdfResolutionExecute(dpi); });
    }
    connect(m_delete, &QAction::triggered, this, &PdfExtraction::actDeletePdfImagesExecute);
    connect(m_pageText, &QAction::triggered, this, &PdfExtraction::actInsertPdfTextExecute);

    m_menu = new QMenu(parent);
    m_menu->setObjectName(QStringLiteral("PdfMenu"));
    m_menu->addActions({m_75, m_150, m_300});
    m_menu->addSeparator();
    m_menu->addAction(m_delete);
    m_menu->addAction(m_pageText);
    // The page text command depends on the current image and on running work, so its state is
    // recomputed each time the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &PdfExtraction::UpdatePageTextCommand);
    // Without the library the menu is hidden and its commands do nothing.
    m_menu->menuAction()->setVisible(located);
    for (QAction *action : Actions())
        action->setEnabled(located);
    UpdateResolutionChecks();
    Retranslate();
}

PdfExtraction::~PdfExtraction()
{
    // The helpers end at once; their events go nowhere now.
    if (m_gs)
        m_gs->disconnect(this);
    // The component is destroyed here while this object is still whole; the reader, a QObject
    // child, goes later with it.
    m_gs.reset();
    if (m_pageTextReader)
        m_pageTextReader->disconnect(this);
}

QList<QAction *> PdfExtraction::Actions() const
{
    // Kept in menu order; the constructor uses this list to enable or disable every command at
    // once.
    return {m_75, m_150, m_300, m_delete, m_pageText};
}

void PdfExtraction::Retranslate()
{
    m_menu->setTitle(_("Pdf"));
    if (m_dialog)
        m_dialog->Retranslate();
}

TVylProgressDialog *PdfExtraction::ProgressDialog() const
{
    // The QPointer reads null once the dialog has been deleted.
    return m_dialog.data();
}

bool PdfExtraction::Converting() const
{
    // Either the flag shared through TWorkspaceFlags or a live component counts as busy.
    return m_flags.PdfExtractionRunning || m_gs;
}

void PdfExtraction::UpdateResolutionChecks()
{
    const int dpi = m_settings.PdfResolution();
    m_75->setChecked(dpi == 75);
    m_150->setChecked(dpi == 150);
    m_300->setChecked(dpi == 300);
}

void PdfExtraction::actPdfResolutionExecute(int dpi)
{
    // StartConversion reads this setting, so a change applies to the next run, not to one already
    // under way.
    m_settings.SetPdfResolution(dpi);
    UpdateResolutionChecks();
}

void PdfExtraction::actDeletePdfImagesExecute()
{
    if (ShowMessage(_("Are you really sure?"), _("Delete extracted pdf images"), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Question, m_parent) == QMessageBox::Yes)
        m_images.DeleteExtractedPdfImages();
    // The editor gets the focus back whatever the answer.
    if (m_focusEditor)
        m_focusEditor();
}

void PdfExtraction::UpdatePageTextCommand()
{
    // The command is enabled only when no conversion or page reading runs, the library is found,
    // the last image name parses as an extracted page and its pdf still exists.
    QString pdf;
    int page = 0;
    // One Ghostscript at a time: the page text waits until the extraction has ended.
    m_pageText->setEnabled(!Converting() && !m_pageTextReader && !GhostscriptLibraryPath().isEmpty() &&
                           SplitPageFile(m_settings.LastPictFile(), &pdf, &page) && QFileInfo::exists(pdf));
}

void PdfExtraction::actInsertPdfTextExecute()
{
    // The enabled state is recomputed only when the menu opens, so the busy checks are repeated
    // here; a busy call only beeps.
    if (Converting() || m_pageTextReader) {
        QApplication::beep();
        return;
    }
    QString pdf;
    int page = 0;
    if (!SplitPageFile(m_settings.LastPictFile(), &pdf, &page) || !QFileInfo::exists(pdf)) {
        ShowMessage(_("The current image is not a page extracted from a pdf file that is still there."),
                    _("Insert pdf page text"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
        return;
    }
    // Read by the helper while the window goes on: a page can take long, and keys
    // typed meanwhile reach the text.
    m_pageTextReader = new TPdfPageText(this);
    connect(m_pageTextReader, &TPdfPageText::Done, this, &PdfExtraction::PageTextDone);
    auto *dialog = new TVylProgressDialog(m_parent);
    dialog->setWindowTitle(_("Insert pdf page text"));
    dialog->SetPdfFile(QFileInfo(pdf).fileName());
    dialog->SetStatus(_("Reading the text of page %1").arg(page));
    // A single step: the bar stays empty until the page has been read.
    dialog->SetMax(1);
    dialog->SetPosition(0);
    // Cancel goes straight to the reader, not to PdfExtraction::Cancel, which stops only a
    // conversion.
    connect(dialog, &TVylProgressDialog::CancelRequested, m_pageTextReader, &TPdfPageText::Cancel);
    const QRect frame = m_parent ? m_parent->frameGeometry() : QRect();
    dialog->move(frame.left() + frame.width() / 2 - 170, frame.top());
    // The dialog is shown without activation and handed to GiveKeyboardBack before show, so any
    // focus it gets on appearing returns to the editor.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    GiveKeyboardBack(dialog);
    dialog->show();
    dialog->Start();
    // Kept as a QPointer, so PageTextDone finds null if the dialog is already gone.
    m_pageTextDialog = dialog;
    m_pageTextReader->Start(pdf, page);
    KeepKeyboard();
}

TVylProgressDialog *PdfExtraction::PageTextDialog() const
{
    return m_pageTextDialog.data();
}

void PdfExtraction::PageTextDone(bool found, const QString &text, bool cancelled)
{
    if (m_pageTextReader) {
        // deleteLater is used because the reader is still emitting Done. Clearing the pointer lets
        // UpdatePageTextCommand enable the command again.
        m_pageTextReader->deleteLater();
        m_pageTextReader = nullptr;
    }
    if (m_pageTextDialog) {
        m_pageTextDialog->Release();
        m_pageTextDialog->hide();
        m_pageTextDialog->deleteLater();
    }
    // A cancel shows nothing; only the focus goes back.
    if (cancelled) {
        KeepKeyboard();
        return;
    }
    if (!found) {
        ShowMessage(_("This page of the pdf file carries no text."), _("Insert pdf page text"), QMessageBox::Ok,
                    QMessageBox::Information, m_parent);
    } else if (m_insertText) {
        m_insertText(text);
    }
    KeepKeyboard();
}

// ---- conversion ------------------------------------------------------------------------------

// The progress window only watches: where the system gives it the keyboard (as it
// does to a window that appears), the keyboard goes back to the editor.
void PdfExtraction::GiveKeyboardBack(QWidget *dialog)
{
    connect(qApp, &QApplication::focusChanged, dialog, [this, dialog](QWidget *, QWidget *now) {
        // The connection's context is the dialog, so it ends with the dialog. The zero-delay timer
        // runs KeepKeyboard after the focus change under way has finished.
        if (now && dialog->isAncestorOf(now))
            QTimer::singleShot(0, this, &PdfExtraction::KeepKeyboard);
    });
}

void PdfExtraction::KeepKeyboard()
{
    // Only a visible main window that is not active gets activated, so a hidden window is never
    // brought up.
    if (m_parent && m_parent->isVisible() && !m_parent->isActiveWindow())
        m_parent->activateWindow();
    if (m_focusEditor)
        m_focusEditor();
}

bool PdfExtraction::PrepareEntry(int &index, bool backwards)
{
    // index is read and written. True means index now names an entry to show; false means nothing
    // is shown yet.
    const QString pdf = SplitImageEntry(m_images.Entries().At(index)).file;
    // 3. Extracted before: its first page stands for it. Stepping over it never
    //    starts anything, also while another pdf is being extracted.
    const int firstPage = m_images.Entries().IndexOf(PdfPageNames::PageFile(pdf, 1));
    // The entry found must be exactly the first page's name before the pdf counts as extracted.
    if (firstPage >= 0 && m_images.Entries().At(firstPage) == PdfPageNames::PageFile(pdf, 1)) {
        // Stepping backwards passes over the pdf to the entry before it. At index 0 it falls
        // through and shows the first page.
        if (backwards && index > 0) {
            --index;
            return m_images.PrepareImageEntry(index, true);
        }
        index = firstPage;
        // An earlier run may have been cancelled or killed: its missing pages are made now.
        if (!Converting() && !KnownWhole(pdf))
            StartConversion(pdf, true);
        return true;
    }
    // 2. One conversion at a time.
    if (Converting())
        return false;
    // 4. A new conversion, with its own component and dialog.
    StartConversion(pdf, false);
    // False, because the first page is shown by PdfPageExtracted when page 1 arrives.
    return false;
}

bool PdfExtraction::KnownWhole(const QString &pdf) const
{
    const auto whole = m_whole.constFind(pdf);
    // An unknown pdf, or one modified since it was recorded, is not whole. A record of 0 pages
    // skips the loop and counts as whole.
    if (whole == m_whole.constEnd() || whole->modified != QFileInfo(pdf).lastModified())
        return false;
    for (int page = 1; page <= whole->pages; ++page)
        if (!QFileInfo::exists(PdfPageNames::PageFile(pdf, page)))
            return false;
    return true;
}

bool PdfExtraction::MayOpenPdf(const QString &pdf)
{
    if (!Converting())
        return true;
    // A quiet look for missing pages gives way.
    if (m_gs && m_missingOnly && !m_dialog) {
        // The quiet run is disconnected before Cancel so its ConversionDone is not handled. It is
        // deleted from the event loop, and the flag is cleared so Converting() is false for the
        // caller.
        m_gs->disconnect(this);
        m_gs->Cancel();
        m_gs.release()->deleteLater();
        m_flags.PdfExtractionRunning = false;
        return true;
    }
    ShowMessage(_("The pdf file %1 is being extracted. %2 can be opened when its pages are done, or after "
                  "Cancel in the progress window.")
                    .arg(QFileInfo(m_pdf).fileName(), QFileInfo(pdf).fileName()),
                _("Pdf conversion"), QMessageBox::Ok, QMessageBox::Information, m_parent);
    KeepKeyboard();
    return false;
}

void PdfExtraction::StartConversion(const QString &pdf, bool missingOnly)
{
    std::unique_ptr<TGhostScript> gs;
    try {
        // The constructor may throw EGhostscriptException. A quiet run then ends silently; a full
        // one shows the message.
        gs = std::make_unique<TGhostScript>();
    } catch (const EGhostscriptException &e) {
        if (!missingOnly)
            ShowMessage(e.Message(), _("Pdf conversion"), QMessageBox::Ok, QMessageBox::Critical, m_parent);
        return;
    }
    // The run's state is reset before the signals are connected, because the handlers read it.
    m_pdf = pdf;
    m_total = 0;
    m_made = 0;
    m_lastPage = -1;
    m_missingOnly = missingOnly;
    // Remembered so that page 1 is shown with the same autotext request as the last image request.
    m_requestAutotext = m_images.LastRequestAutotext();
    connect(gs.get(), &TGhostScript::ProcessingPages, this, &PdfExtraction::PdfPagesAnnounced);
    connect(gs.get(), &TGhostScript::PageFinished, this, &PdfExtraction::PdfPageExtracted);
    connect(gs.get(), &TGhostScript::ConversionDone, this, &PdfExtraction::PdfConversionDone);
    gs->SetResolution(m_settings.PdfResolution());
    gs->SetJpegQuality(m_settings.JpegQuality());
    gs->SetMissingOnly(missingOnly);
    // The flag and m_gs are set before Convert, so the handlers and Converting() see the run from
    // its first signal.
    m_flags.PdfExtractionRunning = true;
    m_gs = std::move(gs);
    if (!missingOnly)
        ShowDialog();
    // Convert comes last. A quiet run gets its dialog only later, in PdfPagesAnnounced.
    m_gs->Convert(PdfPageNames::OutputTemplate(pdf), pdf);
}

void PdfExtraction::ShowDialog()
{
    auto *dialog = new TVylProgressDialog(m_parent);
    IniStorage &storage = m_settings.Storage();
    // A saved position wins, and each coordinate falls back to the default placement on its own.
    const int left = storage.readInteger(ProgressLeftKey, NeverPlaced);
    const int top = storage.readInteger(ProgressTopKey, NeverPlaced);
    const QRect frame = m_parent ? m_parent->frameGeometry() : QRect();
    dialog->move(left == NeverPlaced ? frame.left() + frame.width() / 2 - 170 : left,
                 top == NeverPlaced ? frame.top() : top);
    dialog->SetPosition(0);
    dialog->SetPdfFile(QFileInfo(m_pdf).fileName());
    dialog->SetStatus(_("Initializing"));
    connect(dialog, &TVylProgressDialog::CancelRequested, this, &PdfExtraction::Cancel);
    // It only watches: it never takes the keyboard from the editor.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    GiveKeyboardBack(dialog);
    dialog->show();
    dialog->Start();
    m_dialog = dialog;
    // The dialog only watches: the keyboard stays with the main window's editor.
    KeepKeyboard();
}

void PdfExtraction::Cancel()
{
    if (!m_gs)
        return;
    // The dialog keeps saying Cancelled: PdfPageExtracted does not overwrite that status for pages
    // arriving afterwards.
    m_gs->Cancel();
    if (m_dialog)
        m_dialog->SetStatus(_("Cancelled"));
}

QString PdfExtraction::StatusText(int page) const
{
    // Page 3 of a total of 10 reads "Extracted pages: 3 of 10" in the translated words; a quiet
    // run uses the missing-pages wording.
    if (m_missingOnly)
        return _("Missing pages extracted:") + QLatin1Char(' ') + QString::number(page) + QLatin1Char(' ') + _("of") +
               QLatin1Char(' ') + QString::number(m_total);
    return _("Extracted pages:") + QLatin1Char(' ') + QString::number(page) + QLatin1Char(' ') + _("of") +
           QLatin1Char(' ') + QString::number(m_total);
}

void PdfExtraction::PdfPagesAnnounced(int first, int last)
{
    Q_UNUSED(first);
    // The last page number is taken as the total; first is not used.
    m_total = last;
    if (m_missingOnly) {
        // A quiet run with nothing to make stays invisible, with no dialog and no outcome message.
        // With 40 pages of which 3 are missing, the dialog shows "Missing pages extracted: 0 of
        // 3".
        const int missing = m_gs ? m_gs->PagesToMake() : 0;
        if (missing == 0)
            return;
        // Pages of an earlier run are missing: say how many while they are made.
        m_total = missing;
        ShowDialog();
    }
    if (m_dialog) {
        m_dialog->SetMax(m_total);
        m_dialog->SetStatus(StatusText(0));
    }
}

void PdfExtraction::PdfPageExtracted(int page)
{
    m_lastPage = page;
    ++m_made;
    const QString file = PdfPageNames::PageFile(m_pdf, page);
    // The user may have gone to another folder meanwhile: its list does not get the page.
    const bool listed = m_images.Entries().IndexOf(m_pdf) >= 0;
    if (listed)
        m_images.AddExtractedPage(file);
    // A quiet run counts pages made, because its pages skip numbers: pages 7, 19 and 33 show 1, 2
    // and 3. A full run shows the page number itself.
    const int done = m_missingOnly ? m_made : page;
    if (m_dialog) {
        m_dialog->SetPosition(done);
        // A page that arrives after Cancel leaves the dialog saying so.
        if (!m_gs || (m_gs->IsRunning() && !m_gs->CancelRequested()))
            m_dialog->SetStatus(StatusText(done));
    }
    // The first page is shown as soon as it exists, with the remembered autotext request.
    if (page == 1 && listed)
        m_images.GoToImageEntry(m_images.Entries().IndexOf(file), true, m_requestAutotext);
    QAction *next = m_images.NextPictActn();
    const ImageList &list = m_images.Entries();
    // New pages can put entries after the current one, so Next is enabled once the last entry is
    // not the current one.
    if (!next->isEnabled() && list.Count() > 0 && list.At(list.Count() - 1) != m_images.CurrentEntry())
        next->setEnabled(true);
}

void PdfExtraction::PdfConversionDone()
{
    // Outcome and error text are read before the guard below releases the component. With no
    // component, the run counts as succeeded.
    const TGhostScript::Outcome outcome = m_gs ? m_gs->Result() : TGhostScript::Outcome::Succeeded;
    const QString details = m_gs ? m_gs->ErrorText() : QString();
    // Taken now, because the guard clears m_dialog.
    const bool shown = m_dialog;
    // A success records the pdf as whole, with its modification time and page count, so KnownWhole
    // skips the quiet look next time.
    if (outcome == TGhostScript::Outcome::Succeeded && m_gs)
        m_whole.insert(m_pdf, WholePdf{QFileInfo(m_pdf).lastModified(), m_gs->Pages()});
    {
        // However the steps below end, the flag is cleared and the pair is gone.
        const auto clear = qScopeGuard([this] {
            m_flags.PdfExtractionRunning = false;
            if (m_gs)
                m_gs.release()->deleteLater();
            if (m_dialog) {
                m_dialog->Release();
                m_dialog->hide();
                m_dialog->deleteLater();
                m_dialog.clear();
            }
        });
        // The position is saved before the guard, at the end of this block, deletes the dialog.
        if (m_dialog) {
            m_settings.Storage().writeInteger(ProgressLeftKey, m_dialog->frameGeometry().left());
            m_settings.Storage().writeInteger(ProgressTopKey, m_dialog->frameGeometry().top());
        }
    }
    // When no page arrived, the list shows the current entry again.
    if (m_lastPage == -1)
        m_images.ShowCurrentInList();
    // A quiet look that found every page leaves no trace.
    if (shown || !m_missingOnly)
        ShowOutcome(int(outcome), details);
    if (shown)
        KeepKeyboard();
    // Reset before the signal, so listeners see no quiet run pending.
    m_missingOnly = false;
    emit ConversionFinished();
}

void PdfExtraction::ShowOutcome(int outcome, const QString &details)
{
    const QString name = QFileInfo(m_pdf).fileName();
    QString text;
    // Success and cancel say nothing; each other outcome gives one warning.
    switch (TGhostScript::Outcome(outcome)) {
    case TGhostScript::Outcome::Succeeded:
    case TGhostScript::Outcome::Cancelled:
        return;
    case TGhostScript::Outcome::InstanceFailed:
        text = _("Error initializing Ghostscript instance.\nIn most cases this means Ghostscript wasn't correctly "
                 "terminated previously.\nPlease restart Quillora and try again.");
        break;
    case TGhostScript::Outcome::Broken:
        text = _("The pdf file %1 cannot be read: it is damaged or it is not a pdf file.").arg(name);
        break;
    case TGhostScript::Outcome::Encrypted:
        text = _("The pdf file %1 is protected by a password: its pages cannot be extracted.").arg(name);
        break;
    case TGhostScript::Outcome::NoPages:
        text = _("The pdf file %1 has no pages.").arg(name);
        break;
    case TGhostScript::Outcome::WriteFailed:
    case TGhostScript::Outcome::Failed:
        text = _("Ghostscript encountered an error.\nMost likely reasons are a write protected medium (cd/dvd/folder) "
                 "or\na pdf that does not allow extracting images.\nThe first problem can be fixed by copying the pdf "
                 "to a location\nthat you can write to.");
        // The component's error text is appended, cut to its first 600 characters.
        if (!details.isEmpty())
            text += QStringLiteral("\n\n") + details.left(600);
        break;
    }
    ShowMessage(text, _("Pdf conversion"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
}
