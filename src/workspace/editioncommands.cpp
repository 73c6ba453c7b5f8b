/*
 * Provides the edition features: toggling editorial marks on text, exporting and importing PAGE
 * XML lines, and gathering the texts for the TEI export. Sources is the shared gathering step used
 * by both exports; it reads the current text from the open document and the other paired texts
 * from disk. PairedText maps an image to its text file. Each time an image loads, the class
 * offers, once per PAGE file, to insert the lines found beside it.
 */
#include "workspace/editioncommands.h"

#include "common/actionmanager.h"
#include "common/messagebox.h"
#include "common/textmark.h"
#include "common/translator.h"
#include "exchange/pagexml.h"
#include "imageview/imgview.h"
#include "editor/documentio.h"
#include "editor/editorialmark.h"
#include "editor/richedit.h"
#include "imageview/imagelist.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TEditionCommands::TEditionCommands(TVylRichEdit &editor, TVylImgView &view, TSettingsManager &settings,
                                   TextDocuments &texts, ImagePaneCommands &images, TActionManager &actions,
                                   QWidget *parent)
    : QObject(parent), m_editor(editor), m_view(view), m_settings(settings), m_texts(texts), m_images(images),
      m_dialogParent(parent)
{
    m_exportPage = actions.Create(QStringLiteral("actExportPageXml"), "Export &PAGE XML",
                                  "Writes the lines of the text, with their places on the images, as PAGE XML "
                                  "files in the folder page beside the images");
    connect(m_exportPage, &QAction::triggered, this, &TEditionCommands::actExportPageXmlExecute);

    // Captions and hints are marked with N_ for the translation catalogue; the row order sets both
    // the mark number and the Ctrl+Alt digit.
    static const struct {
        const char *name, *caption, *hint;
        int key;
    } marks[] = {
        {"actMarkUnclear", N_("&Unclear"), N_("Marks the selection as hard to read"), Qt::Key_1},
        {"actMarkDeleted", N_("&Deleted"), N_("Marks the selection as struck through on the page"), Qt::Key_2},
        {"actMarkAdded", N_("&Added"), N_("Marks the selection as added on the page (above the line)"), Qt::Key_3},
        {"actMarkSupplied", N_("Su&pplied"), N_("Marks the selection as supplied by the editor"), Qt::Key_4},
    };
    m_marksMenu = new QMenu(parent);
    m_marksMenu->setObjectName(QStringLiteral("EditorialMarksMenu"));
    m_marksMenu->menuAction()->setObjectName(QStringLiteral("EditorialMarksItem"));
    TActionManager::SetTexts(m_marksMenu->menuAction(), "Editorial mar&ks", nullptr);
    actions.Adopt(m_marksMenu->menuAction());
    for (int i = 0; i < EditorialMarks::Count; ++i) {
        QAction *a = actions.Create(QString::fromLatin1(marks[i].name), marks[i].caption, marks[i].hint,
                                    QKeySequence(Qt::CTRL | Qt::ALT | marks[i].key));
        a->setProperty("Category", QStringLiteral("Format"));
        // Mark numbers start at 1: the first row, Unclear, toggles mark 1 with Ctrl+Alt+1.
        const int mark = i + 1;
        connect(a, &QAction::triggered, this, [this, mark] { ToggleMark(mark); });
        m_marksMenu->addAction(a);
    }
    // After the rest of the image change (the paired text is open by then).
    connect(&m_view, &TVylImgView::ImageLoaded, this, [this] {
        // Queued so that the offer comes after the image change has finished; an
        // m_quietImageChange that is set and returns true suppresses it for that load.
        if (!m_quietImageChange || !m_quietImageChange())
            QMetaObject::invokeMethod(this, &TEditionCommands::OfferPageLines, Qt::QueuedConnection);
    });
}

void TEditionCommands::ToggleMark(int mark)
{
    if (m_editor.isReadOnly())
        return;
    QTextCursor cursor = m_editor.textCursor();
    // With no selection the word under the caret is used; when the caret has no word there,
    // nothing changes.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    if (!cursor.hasSelection())
        return;
    const int from = cursor.selectionStart(), to = cursor.selectionEnd();
    // Off when every character of the selection has the mark already.
    bool all = true;
    QTextCursor probe(m_editor.document());
    for (int pos = from; pos < to && all; ++pos) {
        // A cursor at pos + 1 reports the format of the character just before it, which is the one
        // at pos.
        probe.setPosition(pos + 1);
        // One character without this mark makes the command set the mark. With three of five
        // characters marked Unclear, Ctrl+Alt+1 makes all five Unclear, and a second press removes
        // it from all five.
        all = EditorialMarks::Of(probe.charFormat()) == mark;
    }
    cursor.beginEditBlock();
    // Piece by piece, so that each keeps its own font and styles.
    for (int pos = from; pos < to;) {
        probe.setPosition(pos + 1);
        const QTextBlock block = m_editor.document()->findBlock(pos);
        // Each piece runs to the end of the fragment that holds pos, capped at the selection end.
        int end = to;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() <= pos && pos < f.position() + f.length()) {
                end = std::min(to, f.position() + f.length());
                break;
            }
        }
        // When no fragment holds pos, as at a block's end, one character is taken so the loop
        // still moves on.
        if (end <= pos)
            end = pos + 1;
        // The piece keeps the format of its first character; only the mark is changed.
        QTextCharFormat format = probe.charFormat();
        EditorialMarks::Set(format, all ? EditorialMarks::None : mark);
        QTextCursor piece(m_editor.document());
        piece.setPosition(pos);
        piece.setPosition(end, QTextCursor::KeepAnchor);
        piece.setCharFormat(format);
        pos = end;
    }
    cursor.endEditBlock();
    if (m_focusEditor)
        m_focusEditor();
}

void TEditionCommands::actExportPageXmlExecute()
{
    const TEditionSources sources = Sources(m_editor.document());
    QStringList written;
    QString error;
    // There are three outcomes: a write failure with its reason, nothing anchored so no files
    // written, or the number of files with the first path in native separators.
    if (!PageXml::WriteFiles(sources.Texts, &written, &error)) {
        ShowMessage(_("The PAGE XML files could not be written.\n%1").arg(error), _("Export PAGE XML"),
                    QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
    } else if (written.isEmpty()) {
        ShowMessage(_("No line of the text is anchored to an image yet: there is nothing to export."),
                    _("Export PAGE XML"), QMessageBox::Ok, QMessageBox::Information, m_dialogParent);
    } else {
        const QString first = QDir::toNativeSeparators(written.first());
        ShowMessage(written.size() == 1 ? _("One PAGE XML file written:\n%2").arg(first)
                                        : _("%1 PAGE XML files written, the first:\n%2").arg(written.size()).arg(first),
                    _("Export PAGE XML"), QMessageBox::Ok, QMessageBox::Information, m_dialogParent);
    }
    if (m_focusEditor)
        m_focusEditor();
}

void TEditionCommands::OfferPageLines()
{
    // Nothing is offered without a loaded image or while the text is read-only.
    const QString image = m_view.FileName();
    if (image.isEmpty() || m_view.BitmapEmpty() || m_editor.isReadOnly())
        return;
    const int page = std::max(1, m_view.CurrentPage());
    const QString file = PageXml::FileFor(image, page);
    const QString key = QFileInfo(file).absoluteFilePath();
    // Each PAGE file is offered at most once in this object's life, keyed by its absolute path. A
    // missing file is not recorded, so it can still be offered once it exists.
    if (m_offered.contains(key) || !QFileInfo::exists(file))
        return;
    // Recorded before reading, so a file that fails to read, or whose offer is declined, is not
    // offered again.
    m_offered.insert(key);
    TPagePage content;
    QString error;
    if (!PageXml::ReadFile(file, &content, &error)) {
        ShowMessage(_("The PAGE XML file %1 could not be read:\n%2").arg(QDir::toNativeSeparators(file), error),
                    _("PAGE XML"), QMessageBox::Ok, QMessageBox::Warning, m_dialogParent);
    } else if (!content.Lines.isEmpty() &&
               ShowMessage(_("%1 has a PAGE XML file with %2 lines.\nInsert them at the end of the text, each "
                             "line a paragraph tied to its place on the image?")
                               .arg(QFileInfo(image).fileName())
                               .arg(content.Lines.size()),
                           _("PAGE XML"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                           m_dialogParent) == QMessageBox::Yes) {
        // Runs only on Yes and with at least one line; the lines go at the end of the text, and
        // the caret follows them.
        PageXml::InsertLines(*m_editor.document(), content, image, page, TextFolder());
        m_editor.moveCursor(QTextCursor::End);
    }
    if (m_focusEditor)
        m_focusEditor();
}

QString TEditionCommands::TextFolder() const
{
    if (m_texts.IsNew() || m_texts.FileName().isEmpty())
        return QString();
    return QFileInfo(m_texts.FileName()).absolutePath();
}

TextConverterInfo TEditionCommands::TeiConverter()
{
    TextConverterInfo info;
    info.Description = _("TEI XML");
    info.Patterns = QStringLiteral("*.xml");
    info.CanExport = true;
    // The converter calls back into Sources each time it runs, so it sees the texts and settings
    // of that moment.
    info.Factory = [this](QWidget *) {
        return std::make_unique<TTeiConverter>([this](const QTextDocument *current) { return Sources(current); });
    };
    return info;
}

QString TEditionCommands::PairedText(const QString &imagePath) const
{
    const QFileInfo image(imagePath);
    QString folder = image.absolutePath();
    // The save folder is used only when the setting is on, the folder is named and it exists;
    // otherwise the image's own folder is used. /scans/p01.jpg gives /scans/p01.rtf, and a.b.jpg
    // gives a.b.rtf.
    if (m_settings.SeparateDir() && !m_settings.RtfSaveDir().isEmpty() && QFileInfo(m_settings.RtfSaveDir()).isDir())
        folder = m_settings.RtfSaveDir();
    return QDir(folder).absoluteFilePath(image.completeBaseName() + QStringLiteral(".rtf"));
}

TEditionSources TEditionCommands::Sources(const QTextDocument *current)
{
    TEditionSources sources;
    const QString currentFile = m_texts.IsNew() ? QString() : QFileInfo(m_texts.FileName()).absoluteFilePath();
    const QStringList entries = m_images.Entries().Entries();
    if (m_settings.EachPhotoApart() && !entries.isEmpty()) {
        QSet<QString> seen;
        bool currentTaken = false;
        for (const QString &entry : entries) {
            const QString text = PairedText(SplitImageEntry(entry).file);
            // Images that share a text file add that text only once.
            if (seen.contains(text))
                continue;
            seen.insert(text);
            const QString folder = QFileInfo(text).absolutePath();
            // The current text comes from the open document, so unsaved edits are included.
            if (text == currentFile) {
                sources.Texts << Edition::Read(*current, folder);
                currentTaken = true;
                continue;
            }
            if (!QFileInfo::exists(text))
                continue;
            QTextDocument document;
            QString error;
            // Texts that fail to load are skipped without a message.
            if (DocumentIO::load(text, &document, &error))
                sources.Texts << Edition::Read(document, folder);
        }
        if (!currentTaken)
            sources.Texts.prepend(Edition::Read(*current, TextFolder()));
    } else {
        sources.Texts << Edition::Read(*current, TextFolder());
    }
    QString title = m_settings.ProjectName();
    if (title.isEmpty()) {
        // Without a project name, the title is the name of the folder that holds the text, or else
        // the last picture: /scans/Letters/p01.rtf gives Letters.
        const QString base = !currentFile.isEmpty() ? currentFile : m_settings.LastPictFile();
        title = QFileInfo(QFileInfo(base).absolutePath()).fileName();
    }
    sources.Info.Title = title;
    sources.Info.Version = QStringLiteral(QUILLORA_VERSION);
    sources.Info.Date = QDate::currentDate();
    return sources;
}
