#pragma once
// The editor's paste-special dialog: the clipboard's contents offered in each
// form the editor can take (rich text, HTML, unformatted text, picture).
#include "common/vylform.h"

#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QDialogButtonBox;
class QMimeData;
class TVylRichEdit;

namespace PasteSpecial {
enum class Format { RichText, Html, PlainText, Picture };
// The forms the data offers, richest first.
QList<Format> AvailableFormats(const QMimeData *data);
QString FormatName(Format format);
// Inserts the data at the caret in the given form, as one undo step; false when
// the data does not hold that form.
bool Paste(TVylRichEdit *editor, const QMimeData *data, Format format);

// Tests answer the dialog: the index of the chosen entry, or -1 for Cancel.
using Answerer = std::function<int(const QStringList &entries)>;
void SetAnswerer(Answerer answerer);
// Shows the dialog for the clipboard's contents and pastes the chosen form.
// Returns true when something was pasted.
bool Run(TVylRichEdit *editor, QWidget *parent);
}

class TPasteSpecialDialog : public TVylDialog {
    Q_OBJECT
public:
    TPasteSpecialDialog(const QStringList &entries, QWidget *parent = nullptr);
    int ChosenIndex() const;
    void Retranslate() override;

private:
    QLabel *m_label = nullptr;
    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
