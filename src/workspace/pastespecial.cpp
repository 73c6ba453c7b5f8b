/*
 * Offers the clipboard's content in a chosen format and inserts it into the rich editor.
 * AvailableFormats lists what the clipboard holds in a fixed order. Run turns that list into
 * display names, lets the dialog or an installed answerer pick an index, and Paste inserts the
 * chosen format. Because the names and formats come from one list, the chosen index maps straight
 * back to a format.
 */
#include "workspace/pastespecial.h"

#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "common/translator.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {
// Tried in this order, and the first one present supplies the RTF bytes.
const QStringList RtfMimeTypes = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                  QStringLiteral("text/richtext")};

PasteSpecial::Answerer &answerer()
{
    static PasteSpecial::Answerer a;
    return a;
}

// Returns the data of the first RTF type present, or an empty array when there is none.
QByteArray RtfData(const QMimeData *data)
{
    for (const QString &type : RtfMimeTypes) {
        if (data->hasFormat(type))
            return data->data(type);
    }
    return QByteArray();
}
}

namespace PasteSpecial {

QList<Format> AvailableFormats(const QMimeData *data)
{
    QList<Format> formats;
    if (!data)
        return formats;
    // RTF is offered only when the bytes pass the reader's RTF check, not merely when a type
    // matches.
    if (RtfReader::looksLikeRtf(RtfData(data)))
        formats << Format::RichText;
    if (data->hasHtml())
        formats << Format::Html;
    if (data->hasText())
        formats << Format::PlainText;
    if (data->hasImage())
        formats << Format::Picture;
    return formats;
}

QString FormatName(Format format)
{
    switch (format) {
    case Format::RichText:
        return _("Rich Text Format");
    case Format::Html:
        return _("HTML Format");
    case Format::PlainText:
        return _("Unformatted text");
    case Format::Picture:
        return _("Picture");
    }
    return QString();
}

// Returns false for a missing editor or data, a read-only editor, or a format the data does not
// offer; a failed RTF read also returns false.
bool Paste(TVylRichEdit *editor, const QMimeData *data, Format format)
{
    if (!editor || !data || editor->isReadOnly() || !AvailableFormats(data).contains(format))
        return false;
    QTextCursor cursor = editor->textCursor();
    switch (format) {
    case Format::RichText: {
        RtfReader reader;
        if (!reader.insertFragment(RtfData(data), cursor))
            return false;
        break;
    }
    case Format::Html:
        cursor.insertFragment(QTextDocumentFragment::fromHtml(data->html(), editor->document()));
        break;
    case Format::PlainText:
        cursor.insertText(data->text());
        break;
    case Format::Picture:
        // The editor inserts the picture itself, and this case returns before the cursor is set
        // back.
        editor->InsertImage(qvariant_cast<QImage>(data->imageData()));
        return true;
    }
    // The cursor, now after the inserted content, becomes the editor's caret.
    editor->setTextCursor(cursor);
    return true;
}

void SetAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

bool Run(TVylRichEdit *editor, QWidget *parent)
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QList<Format> formats = AvailableFormats(data);
    if (formats.isEmpty())
        return false;
    QStringList entries;
    for (Format format : formats)
        entries << FormatName(format);
    int chosen = -1;
    if (answerer()) {
        // The answerer receives the display names and returns an index, or a negative value to
        // cancel.
        chosen = answerer()(entries);
    } else {
        TPasteSpecialDialog dialog(entries, parent);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.ChosenIndex();
    }
    // Rejects a cancelled dialog (-1) and any index beyond the list.
    if (chosen < 0 || chosen >= formats.size())
        return false;
    // The clipboard may have changed while the dialog was open.
    return Paste(editor, QApplication::clipboard()->mimeData(), formats[chosen]);
}

}

TPasteSpecialDialog::TPasteSpecialDialog(const QStringList &entries, QWidget *parent) : TVylDialog(parent)
{
    setObjectName(QStringLiteral("PasteSpecialDialog"));
    m_label = new QLabel(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FormatList"));
    m_list->addItems(entries);
    // The first format is preselected, so OK without a click takes the first entry.
    m_list->setCurrentRow(0);
    // The label's & shortcut moves focus to the list.
    m_label->setBuddy(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);
    Retranslate();
}

int TPasteSpecialDialog::ChosenIndex() const
{
    // Gives -1 when no row is current.
    return m_list->currentRow();
}

void TPasteSpecialDialog::Retranslate()
{
    setWindowTitle(_("Paste special"));
    m_label->setText(_("&As:"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(_("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(_("Cancel"));
}
