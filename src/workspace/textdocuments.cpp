/*
 * Ties the rich-text editor to files on disk: it opens and creates texts, saves them with a
 * backup, exports them through the chosen converter, and keeps each text paired with the current
 * image by name. A user action ends in OpenTextByName or OpenTextFromDialog, which first offer to
 * save through SaveQuestion, then call OpenText; that calls LoadIntoEditor, which picks a format
 * and parses into a separate document before showing it. The current name is stored only in the
 * settings' LastEditFile, while m_isNew, m_unwritable, m_openElsewhere and the TextLock describe
 * that text; SetCurrent keeps the name, flag and lock in step. Saving goes through
 * WriteFileSafely, with the backup step passed as its beforeReplace.
 */
#include "workspace/textdocuments.h"

#include "editor/documentio.h"
#include "editor/documentswap.h"
#include "editor/fileinuse.h"
#include "editor/plaintextcodec.h"
#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "editor/textlock.h"
#include "common/actionmanager.h"
#include "common/translator.h"
#include "settings/inistorage.h"
#include "settings/recentfiles.h"
#include "settings/settingsmanager.h"
#include "common/fileutil.h"
#include "common/messagebox.h"
#include "workspace/loadprogress.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QIcon>
#include <QMenu>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The extension compared against FileExtension(path) to decide whether a loaded file keeps its
// name or an exported one becomes the current text; it is also the default dialog extension.
const QString kRtf = QStringLiteral("rtf");

// Fills the "%s" places of a message one after the other, so that a value
// holding "%s" itself is left alone.
QString FormatS(const QString &format, const QStringList &values)
{
    // The search always continues in the format after the last hole, never in inserted text. For
    // example, "Load %s.\n%s" with {"a%sb", "why"} gives "Load a%sb.\nwhy". Holes beyond the last
    // value stay as a literal "%s", and extra values are ignored.
    QString result;
    int next = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = format.indexOf(QLatin1String("%s"), from);
        if (at < 0 || next >= values.size())
            break;
        result += format.mid(from, at - from) + values[next++];
        from = at + 2;
    }
    return result + format.mid(from);
}

// Only for display in messages and menus; paths are kept with '/' everywhere else in this file.
QString NativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The path with its last extension removed ("a/b.c.rtf" gives "a/b.c").
QString WithoutExtension(const QString &path)
{
    // The dot counts only when it comes after the last slash, so "a.d/file" stays "a.d/file"
    // rather than being cut to "a".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return path;
    return path.left(dot);
}

// The file name without folder and extension.
QString NameWithoutExtension(const QString &path)
{
    // lastIndexOf gives -1 when there is no slash, and +1 makes that 0, so a bare name is used
    // whole: "/x/scan.01.jpg" gives "scan.01".
    return WithoutExtension(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// The folder of a path with a trailing separator; empty for a bare name.
QString FolderOf(const QString &path)
{
    // "/x/a.rtf" gives "/x/"; CheckPairing compares this against the save folder after
    // QDir::cleanPath, so the trailing separator does not matter there.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString WithTrailingSeparator(const QString &folder)
{
    // Adds exactly one '/', only when it is missing, so "/x" and "/x/" both give "/x/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Whether this process may write to the path, judged with its effective ids
// as the file operations are.
bool MayWrite(const QString &path)
{
    // AT_EACCESS makes faccessat check the effective user and group ids, not the real ones. Only a
    // zero return counts as writable. This is also applied to a folder before a backup, since
    // linking or renaming inside it needs write access there.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// A file the user marked read-only (no write permission bits), or one this
// program may not write. Such a file is neither overwritten nor deleted, as a
// read-only file would not be on other systems either.
bool IsReadOnlyFile(const QString &path)
{
    // A missing path or a folder is not read-only, so saving to a new name passes this check.
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // The owner, group and other bits are the marks the user set; the user
    // bits of QFileInfo say what the real user may do (everything, for root).
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // For example, mode 0444 counts as read-only even for root, because no write bit is set; mode
    // 0644 on another user's file has write bits but fails MayWrite.
    return (info.permissions() & writeBits) == 0 || !MayWrite(path);
}

QString HtmlText(const QByteArray &bytes)
{
    // decoderForHtml looks at a byte-order mark or a declared charset; when neither gives a usable
    // decoder, the bytes are read as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder(bytes);
}

// Fills document from the raw bytes in the given format. Only RTF reports progress, and only RTF
// and plain text can fail; HTML and Markdown always report success. error is written only on
// failure.
bool Parse(const QByteArray &bytes, DocumentIO::Format format, const QString &fileName, QTextDocument *document,
           QString *error, const RtfReader::Progress &progress = {})
{
    switch (format) {
    case DocumentIO::Format::Rtf: {
        RtfReader reader;
        reader.setProgress(progress);
        if (reader.read(bytes, document))
            return true;
        *error = reader.errorString();
        return false;
    }
    case DocumentIO::Format::Html:
    case DocumentIO::Format::Markdown:
        document->clear();
        document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + QLatin1Char('/')));
        if (format == DocumentIO::Format::Html)
            document->setHtml(HtmlText(bytes));
        else
            document->setMarkdown(QString::fromUtf8(bytes));
        return true;
    default: {
        QBuffer buffer;
        buffer.setData(bytes);
        return PlainTextCodec::read(&buffer, document, error);
    }
    }
}

// Averages each channel, with integer division, and drops alpha. For example, base (255,255,255)
// and highlight (48,140,198) give (151,197,226).
QColor ReadOnlyColour()
{
    // The platform's inactive title colour is not exposed; the inactive
    // selection colour mixed into the window colour is its closest kin.
    const QPalette palette = QApplication::palette();
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor mark = palette.color(QPalette::Inactive, QPalette::Highlight);
    return QColor((base.red() + mark.red()) / 2, (base.green() + mark.green()) / 2, (base.blue() + mark.blue()) / 2);
}

} // namespace

// ---- host defaults -------------------------------------------------------------------

bool TextDocumentsHost::IsImageFile(const QString &path) const
{
    // The default test used by FileOpenActnExecute to send a chosen file to the image side instead
    // of the text editor; pdf is counted as an image here.
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
                                        QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                        QStringLiteral("png"), QStringLiteral("ppm"), QStringLiteral("pgm"),
                                        QStringLiteral("pbm"), QStringLiteral("psd"), QStringLiteral("pdd"),
                                        QStringLiteral("psp"), QStringLiteral("pcd"), QStringLiteral("pdf")};
    return extensions.contains(FileExtension(path));
}

// The default opens nothing and reports failure.
bool TextDocumentsHost::OpenImageFile(const QString &)
{
    return false;
}

// ---- construction --------------------------------------------------------------------

TextDocuments::TextDocuments(TVylRichEdit *editor, TSettingsManager &settings, RecentFilesList &recentFiles,
                             TextDocumentsHost &host, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_settings(settings)
    , m_recent(recentFiles)
    , m_host(host)
    , m_dialogParent(dialogParent)
{
    // CreateActions must come first: it builds m_reopenMenu, which UpdateReopenMenu fills. Link
    // clicks in the editor are routed through EditorURLClick while this controller lives.
    CreateActions();
    SetConverters(BuiltInTextConverters());
    m_editor->SetUrlOpener([this](const QUrl &url) { EditorURLClick(url); });
    UpdateReopenMenu();
}

TextDocuments::~TextDocuments()
{
    // The editor may outlive this controller: its links go straight to the system again.
    if (m_editor)
        m_editor->SetUrlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); });
    // The reopen menu is created without a parent, so it is deleted here; the actions are children
    // of this object and go with it.
    delete m_reopenMenu;
}

// Builds every action as a child of this object and connects each to its handler. New and Close
// text share a handler, because closing a text leaves an empty new one.
void TextDocuments::CreateActions()
{
    // Caption and hint in English: shown through _(), and set anew when the language changes.
    auto make = [this](const char *name, const char *caption, const char *hint, const QKeySequence &shortcut,
                       const char *icon) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        TActionManager::SetTexts(action, caption, hint);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (icon)
            action->setIcon(TActionManager::ThemeIcon(QLatin1String(icon)));
        return action;
    };
    m_fileNew = make("FileNewActn", "&New rtf textfile", "Create new rtf textfile", QKeySequence(Qt::CTRL | Qt::Key_N),
                     "document-new");
    // Ctrl+W closes the text, as it closes a document everywhere on the desktop.
    m_fileCloseText = make("FileCloseTextFileActn", "Close rtf &textfile",
                           "Close the current rtf textfile (same as new rtf textfile)",
                           QKeySequence(Qt::CTRL | Qt::Key_W), "document-close");
    m_fileOpen = make("FileOpenActn", "&Open rtf textfile...", "Open textfile in rich text format",
                      QKeySequence(Qt::CTRL | Qt::Key_O), "document-open");
    m_fileSave = make("FileSaveActn", "&Save rtf textfile", "Save a textfile in rich text format",
                      QKeySequence(Qt::CTRL | Qt::Key_S), "document-save");
    m_fileSaveAs = make("FileSaveAsActn", "Save &as...", "Save rtf textfile under another name",
                        QKeySequence(Qt::Key_F2), "document-save-as");
    // The desktop's usual key beside the program's own.
    m_fileSaveAs->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    m_importFile = make("ImportFileActn", "Import textfile...",
                        "Import a textfile using the Microsoft Office import/export filters", QKeySequence(),
                        "document-import");
    m_exportFile = make("ExportFileActn", "Export textfile...",
                        "Export a textfile using the Microsoft Office import/export filters", QKeySequence(),
                        "document-export");
    m_toggleReadOnly = make("actToggleReadOnly", "Read Only", nullptr, QKeySequence(), nullptr);
    m_toggleReadOnly->setCheckable(true);

    connect(m_fileNew, &QAction::triggered, this, &TextDocuments::FileNewActnExecute);
    // Closing goes through OpenTextByName(QString()), so changes are offered for saving before the
    // new, empty text replaces them.
    connect(m_fileCloseText, &QAction::triggered, this, &TextDocuments::FileNewActnExecute);
    connect(m_fileOpen, &QAction::triggered, this, &TextDocuments::FileOpenActnExecute);
    connect(m_fileSave, &QAction::triggered, this, &TextDocuments::FileSaveActnExecute);
    connect(m_fileSaveAs, &QAction::triggered, this, &TextDocuments::FileSaveAsActnExecute);
    connect(m_importFile, &QAction::triggered, this, &TextDocuments::ImportFileActnExecute);
    connect(m_exportFile, &QAction::triggered, this, &TextDocuments::ExportFileActnExecute);
    connect(m_toggleReadOnly, &QAction::triggered, this, &TextDocuments::actToggleReadOnlyExecute);

    // No parent is given, so the destructor deletes the menu.
    m_reopenMenu = new QMenu(_("&Reopen"));
    m_reopenMenu->setObjectName(QStringLiteral("FileHistoryMenu"));
    m_reopenMenu->menuAction()->setObjectName(QStringLiteral("FileHistoryItem"));
    m_reopenMenu->menuAction()->setIcon(TActionManager::ThemeIcon(QStringLiteral("document-open-recent")));
}

void TextDocuments::UpdateReopenMenu()
{
    // The menu is rebuilt from scratch on each call; QMenu::clear deletes the actions it owns, and
    // their connections go with them.
    m_reopenMenu->clear();
    const QStringList &items = m_recent.Items();
    for (int i = 0; i < items.size(); ++i) {
        // Accelerators 1 to 9, then 0 for the tenth entry.
        const int number = i + 1;
        // i = 0 gives "&1", i = 8 gives "&9", and i = 9 gives "1&0", which shows "10" with 0 as
        // its accelerator.
        const QString accelerator = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
        QString path = NativePath(items[i]);
        // Doubling '&' makes a path like "R&D/a.rtf" show its ampersand instead of turning D into
        // an accelerator.
        path.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = m_reopenMenu->addAction(accelerator + QLatin1Char(' ') + path);
        // The raw stored path is captured, not the native display form, so FileHistoryClick opens
        // exactly what the recent list holds.
        const QString file = items[i];
        connect(action, &QAction::triggered, this, [this, file] { FileHistoryClick(file); });
    }
    m_reopenMenu->setEnabled(!items.isEmpty());
    m_reopenMenu->menuAction()->setEnabled(!items.isEmpty());
}

void TextDocuments::SetConverters(const TextConverterList &converters)
{
    // The editor receives the factories in export order, so converter number n in ExportTo is
    // m_converters[n]. The chosen export converter is reset to -1, as ExportTo does after each
    // use.
    m_converters = converters;
    m_editor->SetConverters(ConverterFactories(m_converters));
    m_editor->SetExportExtension(-1);
}

// ---- state ---------------------------------------------------------------------------

QString TextDocuments::FileName() const
{
    // For a new text this holds NewName's placeholder; m_isNew, not this string, tells a new text
    // from a named one.
    return m_settings.LastEditFile();
}

bool TextDocuments::IsModified() const
{
    return m_editor->document()->isModified();
}

QString TextDocuments::NewName() const
{
    // Translated, so it is used only as a label and a settings value, and never compared with file
    // names.
    return _("(new)");
}

void TextDocuments::SetCurrent(const QString &path, bool isNew)
{
    // The lock is created on first use. A new text releases it; a named one takes it. The result
    // of Take is not checked here, because OpenText asks again with the owner's process id.
    m_settings.SetLastEditFile(path);
    m_isNew = isNew;
    // The lock follows the text's name; whether another window has it is asked at opening.
    if (!m_lock)
        m_lock = std::make_unique<TextLock>();
    if (isNew)
        m_lock->Release();
    else
        m_lock->Take(path);
    emit CurrentFileChanged(path);
}

void TextDocuments::AddRecent(const QString &path)
{
    m_recent.Add(path);
    UpdateReopenMenu();
}

// Priority, for example: a named text gives its own folder; a new text gives the image's folder if
// that folder exists, otherwise the folder of the last dialog choice, otherwise Documents or,
// failing that, home.
QString TextDocuments::DialogFolder() const
{
    if (!m_isNew)
        return QFileInfo(m_settings.LastEditFile()).absolutePath();
    // A new text belongs with the image being transcribed; without one, the folder
    // chosen last, else the user's documents (never the folder the program was started from).
    const QString image = m_settings.LastPictFile();
    if (!image.isEmpty() && QFileInfo(image).absoluteDir().exists())
        return QFileInfo(image).absolutePath();
    if (!m_lastDialogFolder.isEmpty())
        return m_lastDialogFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

void TextDocuments::RememberDialogFolder(const QString &chosenFile)
{
    // Read by DialogFolder only while the text is new.
    m_lastDialogFolder = QFileInfo(chosenFile).absolutePath();
}

void TextDocuments::SetReadOnly(bool readOnly)
{
    // Keeps the toggle's check mark in step with the editor, so the menu and the editor never
    // disagree. The background is tinted as a visual cue.
    m_editor->setReadOnly(readOnly);
    m_toggleReadOnly->setChecked(readOnly);
    QPalette palette = m_editor->palette();
    // The normal colour comes from the application palette, not the editor's current one, so
    // switching back removes the tint completely.
    palette.setColor(QPalette::Base, readOnly ? ReadOnlyColour() : QApplication::palette().color(QPalette::Base));
    m_editor->setPalette(palette);
}

void TextDocuments::SetDefaultFont(const QFont &font)
{
    // Converts the font into the editor's attribute record and assigns it both as the default and
    // as the selection attributes, so the first characters typed into the empty text use it.
    QTextCharFormat format;
    format.setFont(font);
    const TCharAttributeRecord record = CharRecordFromFormat(format, font);
    m_editor->DefAttributes().Assign(record);
    m_editor->SelAttributes().Assign(record);
}

// ---- loading -------------------------------------------------------------------------

TextDocuments::LoadResult TextDocuments::LoadIntoEditor(const QString &path, QString *error, bool *rtfFile)
{
    *rtfFile = false;
    // The window answers while a long text is read; a second text waits for nothing.
    if (m_loading)
        return LoadResult::Cancelled;
    // TLoadProgress keeps the window answering while a long file is read, so a second open request
    // can arrive during it; that request gets Cancelled. The scope guard clears the flag on every
    // return path.
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return LoadResult::Failed;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return LoadResult::Failed;
    }
    file.close();

    // The format: RTF by content whatever the name says (a text saved under
    // another name is still RTF), else by extension; formats this program does
    // not read itself go through their converter into RTF. A binary file is no
    // text, whatever its name says.
    const bool binary = PlainTextCodec::looksBinary(bytes);
    // The format is chosen in this order. An empty file is read as plain text, and keeps its name
    // only if it ends in rtf. RTF content counts as RTF whatever the name says. A non-binary file
    // whose extension DocumentIO can load is read in that format. Next comes an import converter.
    // Binary data, or a known but unreadable extension, is refused. Anything else, such as a text
    // file with an unknown extension, stays plain text.
    DocumentIO::Format format = DocumentIO::Format::PlainText;
    if (bytes.isEmpty()) {
        format = DocumentIO::Format::PlainText;
        *rtfFile = FileExtension(path) == kRtf;
    } else if (RtfReader::looksLikeRtf(bytes)) {
        format = DocumentIO::Format::Rtf;
        *rtfFile = true;
    } else if (DocumentIO::canLoad(DocumentIO::formatForFile(path)) && !binary) {
        format = DocumentIO::formatForFile(path);
    } else if (const int index = ImportConverterFor(m_converters, path); index >= 0) {
        // The converter's output is written back to RTF bytes, so it is then parsed like any RTF
        // file, with progress. rtfFile stays false, which makes OpenText treat the result as a new
        // text. The generic message is used only when the converter gave no reason of its own.
        std::unique_ptr<TTextConverter> converter =
            m_converters[index].Factory ? m_converters[index].Factory(m_dialogParent) : nullptr;
        QTextDocument converted;
        if (!converter || !converter->Import(path, &converted, error)) {
            if (error->isEmpty())
                *error = _("This file format cannot be read.");
            return LoadResult::Failed;
        }
        bytes = RtfWriter().toRtf(&converted);
        format = DocumentIO::Format::Rtf;
    } else if (binary) {
        *error = _("This is not a text file: it holds binary data.");
        return LoadResult::Failed;
    } else if (DocumentIO::formatForFile(path) != DocumentIO::Format::Unknown) {
        *error = _("Files of the type \"%1\" cannot be opened.").arg(FileExtension(path));
        return LoadResult::Failed;
    }

    // Read into a document of its own, away from the window: a file that cannot be
    // read at all, or a reading the user cancels, leaves the text in the editor as it
    // was; and the new text is laid out once, shown from its first page on.
    std::unique_ptr<QTextDocument> document = DocumentSwap::BlankLike(*m_editor->document());
    // With undo disabled, reading the file is not one undoable step; undo is turned back on just
    // before the document is shown.
    document->setUndoRedoEnabled(false);
    bool ok = false;
    {
        // The block closes the progress window before the result is returned. A cancel is checked
        // before failure, so a cancelled read always gives Cancelled, and the half-filled document
        // is discarded with the editor untouched.
        TLoadProgress progress(m_dialogParent, path);
        ok = Parse(bytes, format, path, document.get(), error,
                   [&progress](qint64 done, qint64 total) { return progress.Step(done, total); });
        if (progress.Cancelled())
            return LoadResult::Cancelled;
        // A failed read that produced some text, such as a damaged RTF whose first pages parsed,
        // is still shown and reported as Partial; nothing at all gives Failed.
        if (!ok && document->isEmpty())
            return LoadResult::Failed;
        document->setUndoRedoEnabled(true);
        // The editor takes over the document, so it must not be used after this line.
        DocumentSwap::Show(*m_editor, std::move(document));
    }
    return ok ? LoadResult::Loaded : LoadResult::Partial;
}

bool TextDocuments::OpenText(const QString &path, bool restoreCaret, bool quietWhenMissing, bool checkExtension)
{
    // When restoreCaret is false, the current zoom is stored before the text changes and applied
    // again at the end, so a newly opened text keeps the same zoom.
    if (!restoreCaret && m_settings.RememberTextZoom())
        m_settings.SetTextZoom(m_editor->Zoom());

    // An empty path only starts a new text and counts as success.
    if (path.isEmpty()) {
        NewText();
    } else if (!QFileInfo(path).isFile()) {
        if (!quietWhenMissing)
            ShowMessage(FormatS(_("Cannot load textfile %s.\n%s"),
                                {NativePath(path),
                                 _("It doesn't exist or the filename contains multibyte unicode characters!")}),
                        _("Error loading textfile"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
        NewText(quietWhenMissing ? path : QString());
    } else if (QString why; CheckFileUse(path, &why) == FileUse::InUse) {
        ShowMessage(FormatS(_("Cannot load textfile %s.\n%s"), {NativePath(path), _("It is in use by another program!")}),
                    _("Error loading textfile"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
        return false;
    } else {
        QString error;
        bool rtfFile = false;
        const LoadResult result = LoadIntoEditor(path, &error, &rtfFile);
        // Cancelled by the user (or the program is ending): the text stays as it was.
        if (result == LoadResult::Cancelled)
            return false;
        // Both Partial and Failed show the reason, but only Failed stops here; a partial text is
        // kept.
        if (result != LoadResult::Loaded)
            ShowMessage(FormatS(_("Cannot load textfile %s.\n%s"), {NativePath(path), error}),
                        _("Error loading textfile"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
        if (result == LoadResult::Failed)
            return false;
        // The name is set first and may then give way to a new name. For example, "a.txt" becomes
        // "(new)" and is not added to the recent list. A file named "b.doc" that holds RTF keeps
        // its name when opened from the history, but not from the dialog, where checkExtension is
        // true.
        SetCurrent(path, false);
        // The stored caret position is clamped: 5000 on a 1200-character text gives 1200.
        m_editor->SetSelection(restoreCaret ? std::min(m_settings.LastEditPos(), m_editor->TextLength()) : 0, 0, true);
        // What could be read of a damaged file, and a text read from another
        // format, become a new text, so that saving (which writes RTF) cannot
        // overwrite the file.
        if (result == LoadResult::Partial || !rtfFile || (checkExtension && FileExtension(path) != kRtf))
            SetCurrent(NewName(), true);
        else
            AddRecent(path);
        // Cleared after all loading steps, so the freshly read text does not count as changed in
        // SaveQuestion or AutoSaveTick.
        m_editor->document()->setModified(false);
        // Open in another window of the program: read-only here, unless the user insists.
        m_openElsewhere = false;
        // Only a named text is checked. When Take fails, it reports the holding process, and any
        // answer but No opens the text read-only.
        if (qint64 owner = 0; !m_isNew && !m_lock->Take(path, &owner)) {
            m_openElsewhere =
                ShowMessage(FormatS(_("%s is open in another Quillora window (process %s).\nWhen both windows save "
                                      "it, each overwrites the other's changes.\n\nOpen it read-only here? No "
                                      "opens it for editing all the same."),
                                    {NativePath(path), QString::number(owner)}),
                            _("Text open in another window"), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Question, m_dialogParent) != QMessageBox::No;
        }
        // A file that may be read but not written opens read-only, and says why.
        m_unwritable = !m_isNew && CheckFileUse(path, &why) == FileUse::NotWritable;
        if (m_unwritable)
            ShowMessage(FormatS(_("%s cannot be changed: %s.\nIt is opened read-only; Save As keeps your changes "
                                  "under another name."),
                                {NativePath(path), why}),
                        _("Read-only text"), QMessageBox::Ok, QMessageBox::Information, m_dialogParent);
    }

    // Applies both flags on every path that gets here; NewText cleared them, so a new text always
    // ends up editable.
    SetReadOnly(m_unwritable || m_openElsewhere);
    // The host refreshes its redo command, title and zoom control to match the text now in the
    // editor.
    m_host.UpdateRedoCommand();
    m_host.UpdateTitle();
    if (!restoreCaret && m_settings.RememberTextZoom())
        m_editor->SetZoom(m_settings.TextZoom());
    m_host.UpdateEditorZoomCombo();
    return true;
}

// Turning undo off clears QTextDocument's undo stack, so the new text starts with an empty history
// and the clear cannot be undone. A namedPath is marked modified and added to the recent list, so
// the file is created when it is saved.
void TextDocuments::NewText(const QString &namedPath)
{
    m_unwritable = false;
    m_openElsewhere = false;
    QTextDocument *document = m_editor->document();
    document->setUndoRedoEnabled(false);
    m_editor->clear();
    m_settings.ApplyParagraphDefaults();
    SetDefaultFont(m_host.DefaultTextFont());
    document->setUndoRedoEnabled(true);
    if (!namedPath.isEmpty()) {
        SetCurrent(namedPath, false);
        document->setModified(true);
        AddRecent(namedPath);
    } else {
        SetCurrent(NewName(), true);
        document->setModified(false);
    }
}

// Marked modified because the recovered text exists only in the editor. Read-only is lifted, since
// the earlier flags belonged to whatever text was there before.
void TextDocuments::RestoreRecoveredText(const QString &documentPath, const QByteArray &rtf)
{
    QTextDocument *document = m_editor->document();
    document->setUndoRedoEnabled(false);
    m_editor->clear();
    RtfReader().read(rtf, document);
    document->setUndoRedoEnabled(true);
    m_unwritable = false;
    m_openElsewhere = false;
    if (documentPath.isEmpty())
        SetCurrent(NewName(), true);
    else
        SetCurrent(documentPath, false);
    document->setModified(true);
    SetReadOnly(false);
    m_host.UpdateRedoCommand();
    m_host.UpdateTitle();
    m_host.UpdateFormattingControls();
}

// ---- saving --------------------------------------------------------------------------

void TextDocuments::ShowSaveError(const QString &path, const QString &detail)
{
    // "In use" is said only of a file another program holds; otherwise the system's
    // reason (full disk, read-only medium, no permission) comes first.
    QString text;
    // For example, detail "No space left on device" for a file not held elsewhere gives "No space
    // left on device\n\nCouldn't Save file." An empty detail always gives the generic in-use text.
    if (detail.isEmpty() || CheckFileUse(path) == FileUse::InUse) {
        text = _("Couldn't Save file. Most likely it is in use by another program. Close it there and then try "
                 "to save again.");
        if (!detail.isEmpty())
            text += QStringLiteral("\n\n") + detail;
    } else {
        text = detail + QStringLiteral("\n\n") + _("Couldn't Save file.");
    }
    ShowMessage(text, _("Error saving file"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
}

bool TextDocuments::SaveText()
{
    // A new text has no file to write into, so it goes through the Save As dialog.
    return m_isNew ? SaveTextAs() : SaveTextWithBackup();
}

bool TextDocuments::SaveTextWithBackup()
{
    // Checked before anything is written, so a read-only file is never replaced and never moved to
    // a backup.
    const QString path = m_settings.LastEditFile();
    if (IsReadOnlyFile(path)) {
        ShowSaveError(path, FormatS(_("%s is read-only."), {NativePath(path)}));
        return false;
    }

    // The new text is written and synced first; only then is the old file kept
    // as the backup and the new one renamed into its place. The backup is a
    // second name for the old file, so the file's own name never goes missing;
    // where the file system has no such names it is renamed, and put back when
    // the new file cannot take its place. What would stop the backup is
    // checked before anything is written.
    const bool withBackup = m_settings.MakeBackup() && QFileInfo(path).isFile();
    // The last extension is replaced: "/x/page.01.rtf" gives "/x/page.01.~rtf", and "/x/notes"
    // gives "/x/notes.~rtf".
    const QString backup = WithoutExtension(path) + QStringLiteral(".~rtf");
    // An old backup may be replaced only when it is absent, or when it is a file that is not
    // read-only.
    const auto backupRemovable = [&backup]() {
        const QFileInfo old(backup);
        return !(old.exists() && (old.isDir() || IsReadOnlyFile(backup)));
    };
    const auto showBackupError = [this]() {
        ShowMessage(_("Couldn't make a backup. Your file was not saved! Possibly the old backup is in use by "
                      "another program. Close it there and then try to save again."),
                    _("Error making backup"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
    };
    // Checked before writing, so a backup that could not be made leaves the old file and any
    // temporary file untouched; making a link or renaming needs write access to the folder.
    if (withBackup && (!backupRemovable() || !MayWrite(QFileInfo(path).absolutePath()))) {
        showBackupError();
        return false;
    }
    bool backupFailed = false;
    bool movedAway = false;
    // Runs as WriteFileSafely's beforeReplace, after the new data is synced. A dangling symlink
    // passes the exists() test as false but isSymLink() as true, so it is removed too.
    // AT_SYMLINK_FOLLOW links the target when path is a symlink.
    const auto makeBackup = [&]() {
        if (!withBackup)
            return true;
        const QFileInfo old(backup);
        if ((old.exists() || old.isSymLink()) && (!backupRemovable() || !QFile::remove(backup))) {
            backupFailed = true;
            return false;
        }
        if (::linkat(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(backup).constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Only when the file system refuses the hard link; movedAway records that the file's name
        // is briefly absent.
        if (QFile::rename(path, backup)) {
            movedAway = true;
            return true;
        }
        backupFailed = true;
        return false;
    };
    const QTextDocument *document = m_editor->document();
    QString error;
    const bool saved = WriteFileSafely(
        path,
        [document](QIODevice *device, QString *message) {
            RtfWriter writer;
            if (writer.write(device, document))
                return true;
            *message = writer.errorString();
            return false;
        },
        &error, makeBackup);
    // If the old file was renamed away and the new one never took its place, it gets its name
    // back. backupFailed selects the message, because WriteFileSafely leaves error unset when
    // beforeReplace fails.
    if (!saved) {
        if (movedAway && !QFileInfo::exists(path))
            QFile::rename(backup, path);
        if (backupFailed)
            showBackupError();
        else
            ShowSaveError(path, error);
        return false;
    }
    m_editor->document()->setModified(false);
    m_host.UpdateTitle();
    return true;
}

// When DefaultNameOfFile is 1, the image name is used; otherwise the first line is cut at a line
// separator and at 255 characters, then cleaned. For example, "Page 3: notes/draft?" gives "Page 3
// notesdraft.rtf". Dots are dropped too, so "v1.2" gives "v12", and an empty first line gives
// ".rtf".
QString TextDocuments::ProposedSaveName() const
{
    if (!m_isNew)
        return m_settings.LastEditFile();
    if (m_settings.DefaultNameOfFile() == 1)
        return NameWithoutExtension(m_settings.LastPictFile()) + QLatin1Char('.') + kRtf;
    QString line = m_editor->document()->firstBlock().text();
    const qsizetype lineEnd = line.indexOf(QChar::LineSeparator);
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    line.truncate(255);
    static const QString dropped = QStringLiteral("\"*./:<>?\\|");
    QString name;
    for (const QChar c : std::as_const(line))
        if (!dropped.contains(c))
            name += c;
    return name + QLatin1Char('.') + kRtf;
}

// The dialog offers RTF only, since saving always writes RTF. The chosen name is made current
// before saving because SaveTextWithBackup reads its path from the settings. On failure the
// previous name and new-state come back, and SetCurrent moves the lock back with them.
bool TextDocuments::SaveTextAs()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Save;
    options.caption = _("Save As");
    options.directory = DialogFolder();
    options.fileName = ProposedSaveName();
    options.filter = TSettingsManager::FilterEntry(_("Rich Text files"), QStringLiteral("*.rtf"));
    options.filterIndex = 1;
    options.defaultExtension = kRtf;
    options.confirmOverwrite = true;
    const FileDialogResult chosen = ShowFileDialog(options, m_dialogParent);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return false;
    RememberDialogFolder(chosen.fileName);
    const QString previousName = m_settings.LastEditFile();
    const bool previousIsNew = m_isNew;
    SetCurrent(chosen.fileName, false);
    const bool saved = SaveTextWithBackup();
    // A text that could not be written keeps the name it had: it is still only in the editor.
    if (saved)
        AddRecent(chosen.fileName);
    else
        SetCurrent(previousName, previousIsNew);
    m_host.UpdateTitle();
    return saved;
}

// True means the caller may go on: the text was unmodified, was saved, or the answer was No.
// Cancel or a failed save gives false.
bool TextDocuments::SaveQuestion()
{
    if (!IsModified())
        return true;
    const QMessageBox::StandardButton answer =
        ShowMessage(_("The text in the current file has changed.\nSave this file?"), _("Save file?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, m_dialogParent);
    if (answer == QMessageBox::Yes)
        return SaveText();
    return answer == QMessageBox::No;
}

// For a modified new text, SaveText opens the Save As dialog. The work state is stored and flushed
// whether or not the text was saved.
void TextDocuments::AutoSaveTick()
{
    if (IsModified())
        SaveText();
    m_settings.SaveWorkState(false);
    m_settings.Storage().flush();
}

// ---- opening by the user -------------------------------------------------------------

void TextDocuments::OpenTextByName(const QString &path)
{
    // checkExtension is false here, so an RTF file keeps its name whatever its extension.
    if (!SaveQuestion())
        return;
    OpenText(path, false, false, false);
    CheckPairing();
    m_host.UpdateFormattingControls();
}

// The dialog's read-only choice is combined with what OpenText found, after OpenText has applied
// its own setting.
void TextDocuments::OpenTextFromDialog(const QString &path, bool readOnly)
{
    if (!SaveQuestion())
        return;
    OpenText(path, false, false, true);
    CheckPairing();
    SetReadOnly(readOnly || m_unwritable || m_openElsewhere);
    m_host.UpdateFormattingControls();
}

void TextDocuments::FileNewActnExecute()
{
    OpenTextByName(QString());
}

void TextDocuments::FileHistoryClick(const QString &path)
{
    OpenTextByName(path);
}

void TextDocuments::FileOpenActnExecute()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Open");
    options.directory = DialogFolder();
    options.filter = TSettingsManager::TextOpenFilter();
    options.filterIndex = 1;
    options.defaultExtension = kRtf;
    options.fileMustExist = true;
    options.showReadOnly = true;
    const FileDialogResult chosen = ShowFileDialog(options, m_dialogParent);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    RememberDialogFolder(chosen.fileName);
    // The second filter entry, or any file IsImageFile accepts, is passed to the host's image side
    // instead of the text editor.
    if (chosen.filterIndex != 2 && !m_host.IsImageFile(chosen.fileName))
        OpenTextFromDialog(chosen.fileName, chosen.readOnly);
    else
        m_host.OpenImageFile(chosen.fileName);
}

void TextDocuments::FileSaveActnExecute()
{
    SaveText();
}

void TextDocuments::FileSaveAsActnExecute()
{
    SaveTextAs();
}

void TextDocuments::ImportFileActnExecute()
{
    // Import keeps its own folder, taken from DialogFolder only the first time. The file goes
    // through OpenTextFromDialog, so a converted file ends up as a new text.
    if (m_importFolder.isEmpty())
        m_importFolder = DialogFolder();
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Import");
    options.directory = m_importFolder;
    options.filter = ImportFilter(m_converters);
    options.filterIndex = 1;
    options.defaultExtension = kRtf;
    options.fileMustExist = true;
    const FileDialogResult chosen = ShowFileDialog(options, m_dialogParent);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    m_importFolder = QFileInfo(chosen.fileName).absolutePath();
    OpenTextFromDialog(chosen.fileName, false);
}

void TextDocuments::ExportFileActnExecute()
{
    if (m_exportFolder.isEmpty())
        m_exportFolder = DialogFolder();
    const QString filter = ExportFilter(m_converters);
    FileDialogOptions options;
    options.mode = FileDialogOptions::Save;
    options.caption = _("Export");
    options.directory = m_exportFolder;
    // A new text suggests the image's name; a named one suggests its own, both without extension.
    options.fileName = NameWithoutExtension(m_isNew ? m_settings.LastPictFile() : m_settings.LastEditFile());
    options.filter = filter;
    options.filterIndex = 1;
    options.confirmOverwrite = true;
    const FileDialogResult chosen = ShowFileDialog(options, m_dialogParent);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    QString path = chosen.fileName;
    m_exportFolder = QFileInfo(path).absolutePath();

    // When the dialog returns a name without a suffix, the extension comes from the chosen filter
    // entry. The overwrite question is asked again here, because the dialog's own check saw the
    // name without the extension.
    if (QFileInfo(path).suffix().isEmpty()) {
        const QString extension = FilterExtension(filter, chosen.filterIndex);
        if (!extension.isEmpty()) {
            path += QLatin1Char('.') + extension;
            if (QFileInfo::exists(path) &&
                ShowMessage(FormatS(_("%s already exists.\nDo you want to replace it?"), {NativePath(path)}),
                            _("Confirm export"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                            m_dialogParent) != QMessageBox::Yes)
                return;
        }
    }
    // Filter entries are numbered from 1 and converters from 0: the second entry, plain text, is
    // converter 1.
    if (!ExportTo(path, chosen.filterIndex - 1))
        return;

    // An RTF export to the current file, or from a new text, makes that file the current text,
    // which is then unmodified.
    if (FileExtension(path) == kRtf && (m_isNew || path == m_settings.LastEditFile())) {
        SetCurrent(path, false);
        m_editor->document()->setModified(false);
        m_host.UpdateTitle();
        AddRecent(path);
    }
}

// The export converter is set only for the ConversionFor call and reset at once, so later
// conversions are not affected. Without a conversion, RTF is written through WriteFileSafely with
// no backup.
bool TextDocuments::ExportTo(const QString &path, int converter)
{
    if (IsReadOnlyFile(path)) {
        ShowSaveError(path, FormatS(_("%s is read-only."), {NativePath(path)}));
        return false;
    }
    m_editor->SetExportExtension(converter);
    std::unique_ptr<TTextConverter> conversion = m_editor->ConversionFor(path, TConversionDirection::Export);
    m_editor->SetExportExtension(-1);
    QString error;
    const QTextDocument *document = m_editor->document();
    bool ok;
    if (conversion) {
        ok = conversion->Export(document, path, &error);
    } else {
        ok = WriteFileSafely(
            path,
            [document](QIODevice *device, QString *message) {
                RtfWriter writer;
                if (writer.write(device, document))
                    return true;
                *message = writer.errorString();
                return false;
            },
            &error);
    }
    if (!ok)
        ShowSaveError(path, error);
    return ok;
}

void TextDocuments::actToggleReadOnlyExecute()
{
    // Only the editor's state changes; saving over a file that is read-only on disk is still
    // refused by IsReadOnlyFile.
    SetReadOnly(!m_editor->isReadOnly());
}

void TextDocuments::EditorURLClick(const QUrl &url)
{
    // An empty link is ignored; anything else goes to the desktop's handler.
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

// ---- pairing with the image ----------------------------------------------------------

QString TextDocuments::PairedName(const QString &imagePath)
{
    // For example, image "/scans/p12.jpg" with a separate folder "/texts" gives "/texts/p12.rtf",
    // and without one gives "/scans/p12.rtf". A save folder that is unset or missing is replaced
    // by the image's folder, and the settings are updated.
    if (m_settings.SeparateDir()) {
        QString folder = m_settings.RtfSaveDir();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            folder = WithTrailingSeparator(QFileInfo(imagePath).absolutePath());
            m_settings.SetRtfSaveDir(folder);
        }
        return WithTrailingSeparator(folder) + NameWithoutExtension(imagePath) + QLatin1Char('.') + kRtf;
    }
    return WithoutExtension(imagePath) + QLatin1Char('.') + kRtf;
}

bool TextDocuments::OpenPairedText(const QString &imagePath)
{
    // quietWhenMissing is true, so a missing paired file silently starts a new text under that
    // name.
    const QString paired = PairedName(imagePath);
    // OpenText names the text after the file it opened (or the missing one it started).
    return OpenText(paired, false, true, false);
}

bool TextDocuments::PrepareTextForImage(const QString &imagePath)
{
    // True leaves the text untouched when each image does not get its own text, or while the host
    // is starting. A new text always asks before being replaced; a named one is saved without
    // asking when SaveDontAsk is set. False means the text stays where it was.
    if (!m_settings.EachPhotoApart() || m_host.IsStarting())
        return true;
    if (!m_settings.SaveDontAsk() || m_isNew) {
        if (!SaveQuestion())
            return false;
    } else if (IsModified() && !SaveText()) {
        // The typing is only in the editor: the image stays, and so does the text.
        return false;
    }
    return OpenPairedText(imagePath);
}

void TextDocuments::CheckPairing()
{
    // With a separate folder only the names are compared, otherwise full paths without extension,
    // so "/scans/p12.jpg" and "/scans/p12.rtf" match.
    const QString image = m_settings.LastPictFile();
    if (!m_settings.EachPhotoApart() || image.isEmpty())
        return;
    const QString text = m_settings.LastEditFile();
    const bool separate = m_settings.SeparateDir();
    const bool differ = separate ? NameWithoutExtension(image) != NameWithoutExtension(text)
                                 : WithoutExtension(image) != WithoutExtension(text);
    if (differ) {
        const QMessageBox::StandardButton answer = ShowMessage(
            _("You have chosen the option \"Use the same name for each image\nand its corresponding textfile\" but "
              "the filenames of the current\nimage and text are different.\nDo you want to change the name of the "
              "current textfile to that of the\nphoto then choose yes.\nWhen you choose no the forementioned option "
              "will be disabled and\nwhen you choose cancel no changes will be made."),
            _("Filenames are different"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Question, m_dialogParent);
        // Opening the paired text replaces the one in the editor: changes to it are offered for saving first.
        if (answer == QMessageBox::Yes && SaveQuestion())
            OpenPairedText(image);
        else if (answer == QMessageBox::No)
            m_settings.SetEachPhotoApart(false);
        return;
    }
    // cleanPath makes "/texts/" and "/texts" compare equal, so only a real folder difference asks.
    // Yes reopens the paired text in the save folder after the current text is offered for saving.
    if (separate && QDir::cleanPath(FolderOf(text)) != QDir::cleanPath(m_settings.RtfSaveDir())) {
        const QMessageBox::StandardButton answer = ShowMessage(
            _("The directory path of the current textfile is not the same as\nthe selected save directory in "
              "advanced options.\nChoose yes if you want to change te path of the current textfile.\nWhen you choose "
              "no the path will not be changed for this file\nbut new files will use the selected path."),
            _("Pathnames are different"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_dialogParent);
        if (answer == QMessageBox::Yes && SaveQuestion())
            OpenPairedText(image);
    }
}
