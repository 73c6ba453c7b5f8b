/*
 * Builds both search dialogs from one class, where the kind decides which controls exist, and a
 * controller that makes each dialog on first use, keeps at most one of each, and turns its button
 * signals into the editor's FindNext, ReplaceNext and ReplaceAll calls. Controls a kind lacks stay
 * null, so the methods that touch them check first. Each button press records its dialog as the
 * last one used. That dialog supplies the text and options for a repeated search, and the
 * not-found message is placed over it.
 */
#include "workspace/findreplace.h"

#include "common/translator.h"
#include "common/messagebox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// ---- the dialog ------------------------------------------------------------------------

TFindDialog::TFindDialog(Kind kind, QWidget *parent) : TVylDialog(parent), m_kind(kind)
{
    setObjectName(kind == Find ? QStringLiteral("FindDialog") : QStringLiteral("ReplaceDialog"));
    // Modeless, so the editor stays usable while the dialog is open.
    setModal(false);

    auto *fields = new QGridLayout;
    m_findLabel = new QLabel(this);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setMinimumWidth(220);
    // The buddy lets the label's mnemonic (the n of "Fi&nd what:") move focus into the edit.
    m_findLabel->setBuddy(m_findEdit);
    fields->addWidget(m_findLabel, 0, 0);
    fields->addWidget(m_findEdit, 0, 1);
    // Only the replace kind gets the second row; in the find kind these pointers stay null.
    if (kind == Replace) {
        m_replaceLabel = new QLabel(this);
        m_replaceEdit = new QLineEdit(this);
        m_replaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
        m_replaceLabel->setBuddy(m_replaceEdit);
        fields->addWidget(m_replaceLabel, 1, 0);
        fields->addWidget(m_replaceEdit, 1, 1);
    }

    m_wholeWord = new QCheckBox(this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    m_matchCase = new QCheckBox(this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_matchCase);
    checks->addStretch();
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addLayout(checks);
    // Only the find kind offers a direction; Options reports down whenever m_up is null.
    if (kind == Find) {
        m_direction = new QGroupBox(this);
        m_up = new QRadioButton(m_direction);
        m_up->setObjectName(QStringLiteral("DirectionUp"));
        m_down = new QRadioButton(m_direction);
        m_down->setObjectName(QStringLiteral("DirectionDown"));
        // Searching down is the starting choice.
        m_down->setChecked(true);
        auto *dir = new QHBoxLayout(m_direction);
        dir->addWidget(m_up);
        dir->addWidget(m_down);
        optionsRow->addWidget(m_direction);
    }

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(optionsRow);
    left->addStretch();

    auto *buttons = new QVBoxLayout;
    m_findNext = new QPushButton(this);
    m_findNext->setObjectName(QStringLiteral("FindNextButton"));
    // Default button, so Enter in the search field runs Find Next.
    m_findNext->setDefault(true);
    buttons->addWidget(m_findNext);
    connect(m_findNext, &QPushButton::clicked, this, &TFindDialog::FindNextClicked);
    if (kind == Replace) {
        m_replace = new QPushButton(this);
        m_replace->setObjectName(QStringLiteral("ReplaceButton"));
        m_replaceAll = new QPushButton(this);
        m_replaceAll->setObjectName(QStringLiteral("ReplaceAllButton"));
        buttons->addWidget(m_replace);
        buttons->addWidget(m_replaceAll);
        connect(m_replace, &QPushButton::clicked, this, &TFindDialog::ReplaceClicked);
        connect(m_replaceAll, &QPushButton::clicked, this, &TFindDialog::ReplaceAllClicked);
    }
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    // The buttons follow the search text, with no search possible on an empty field.
    connect(m_findEdit, &QLineEdit::textChanged, this, &TFindDialog::UpdateButtons);
    // The widgets are created without captions; every caption is set in Retranslate, so a language
    // switch only needs that call.
    Retranslate();
    // Needed once here because an edit that starts empty emits no textChanged.
    UpdateButtons();
}

void TFindDialog::Retranslate()
{
    setWindowTitle(m_kind == Find ? _("Find") : _("Replace"));
    m_findLabel->setText(_("Fi&nd what:"));
    if (m_replaceLabel)
        m_replaceLabel->setText(_("Re&place with:"));
    m_wholeWord->setText(_("Match &whole word only"));
    m_matchCase->setText(_("Match &case"));
    if (m_direction) {
        m_direction->setTitle(_("Direction"));
        m_up->setText(_("&Up"));
        m_down->setText(_("&Down"));
    }
    m_findNext->setText(_("&Find Next"));
    if (m_replace) {
        m_replace->setText(_("&Replace"));
        m_replaceAll->setText(_("Replace &All"));
    }
    m_cancel->setText(_("Cancel"));
}

void TFindDialog::UpdateButtons()
{
    // Any character counts, so a search text of spaces still enables the buttons.
    const bool any = !m_findEdit->text().isEmpty();
    m_findNext->setEnabled(any);
    if (m_replace) {
        m_replace->setEnabled(any);
        m_replaceAll->setEnabled(any);
    }
}

QString TFindDialog::FindText() const
{
    return m_findEdit->text();
}

void TFindDialog::SetFindText(const QString &text)
{
    m_findEdit->setText(text);
    // Selected, so typing replaces the suggested word instead of appending to it.
    m_findEdit->selectAll();
}

QString TFindDialog::ReplaceText() const
{
    return m_replaceEdit ? m_replaceEdit->text() : QString();
}

void TFindDialog::SetReplaceText(const QString &text)
{
    if (m_replaceEdit)
        m_replaceEdit->setText(text);
}

TFindOptions TFindDialog::Options() const
{
    TFindOptions options;
    options.MatchCase = m_matchCase->isChecked();
    options.WholeWord = m_wholeWord->isChecked();
    // True for the replace kind (no up button) and for the find kind unless Up is checked.
    options.Down = !m_up || !m_up->isChecked();
    return options;
}

void TFindDialog::SetOptions(const TFindOptions &options)
{
    m_matchCase->setChecked(options.MatchCase);
    m_wholeWord->setChecked(options.WholeWord);
    // Both radios are set explicitly; only the find kind has them.
    if (m_up) {
        m_up->setChecked(!options.Down);
        m_down->setChecked(options.Down);
    }
}

// ---- the commands ------------------------------------------------------------------------

TFindReplace::TFindReplace(TVylRichEdit *editor, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_editor(editor), m_dialogParent(dialogParent)
{
    connect(editor, &TVylRichEdit::TextNotFound, this, &TFindReplace::EditorTextNotFound);
}

TFindReplace::~TFindReplace()
{
    // Deleting a null QPointer does nothing, so a dialog already destroyed with its parent is
    // skipped.
    delete m_find;
    delete m_replace;
}

TFindDialog *TFindReplace::Dialog(TFindDialog::Kind kind)
{
    // A reference to the member itself, so the assignment below fills m_find or m_replace.
    QPointer<TFindDialog> &slot = kind == TFindDialog::Find ? m_find : m_replace;
    // An existing dialog is reused with its text and options unchanged.
    if (slot)
        return slot;
    slot = new TFindDialog(kind, m_dialogParent);
    // A dialog made while the other exists starts with the other's search text.
    const TFindDialog *other = kind == TFindDialog::Find ? m_replace.data() : m_find.data();
    // On creation only, the new dialog takes the search text the other dialog holds.
    if (other)
        slot->SetFindText(other->FindText());
    // The lambdas capture the dialog, and their connections end when the dialog is destroyed.
    TFindDialog *dialog = slot;
    connect(dialog, &TFindDialog::FindNextClicked, this, [this, dialog] {
        // Recorded before searching, so F3 repeats with this dialog's text and options.
        m_last = dialog;
        if (m_editor)
            m_editor->FindNext(dialog->FindText(), dialog->Options());
    });
    connect(dialog, &TFindDialog::ReplaceClicked, this, [this, dialog] {
        m_last = dialog;
        // A read-only editor makes the click a no-op apart from setting the last dialog.
        if (m_editor && !m_editor->isReadOnly())
            m_editor->ReplaceNext(dialog->FindText(), dialog->ReplaceText(), dialog->Options());
    });
    connect(dialog, &TFindDialog::ReplaceAllClicked, this, [this, dialog] {
        m_last = dialog;
        if (m_editor && !m_editor->isReadOnly())
            m_editor->ReplaceAll(dialog->FindText(), dialog->ReplaceText(), dialog->Options());
    });
    return dialog;
}

QString TFindReplace::WordAtCaret() const
{
    // Empty without an editor; surrounding whitespace is dropped from the suggestion.
    return m_editor ? m_editor->WordAtCaret().trimmed() : QString();
}

void TFindReplace::Open(TFindDialog *dialog)
{
    m_last = dialog;
    // show, raise and activateWindow together bring an already open dialog to the front with the
    // keyboard.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TFindReplace::FindTextActnExecute()
{
    TFindDialog *dialog = Dialog(TFindDialog::Find);
    dialog->SetFindText(WordAtCaret());
    Open(dialog);
}

void TFindReplace::ReplaceTextActnExecute()
{
    TFindDialog *dialog = Dialog(TFindDialog::Replace);
    dialog->SetFindText(WordAtCaret());
    // The replacement is cleared on each open, unlike the search text, which takes the word at the
    // caret.
    dialog->SetReplaceText(QString());
    Open(dialog);
}

bool TFindReplace::CanFindNext() const
{
    // False when no dialog was used yet, when it has been destroyed, or when its search field is
    // empty.
    return m_last && !m_last->FindText().isEmpty();
}

void TFindReplace::FindNextActnExecute()
{
    // With nothing to repeat, F3 opens the find dialog instead.
    if (!CanFindNext()) {
        FindTextActnExecute();
        return;
    }
    if (m_editor)
        m_editor->FindNext(m_last->FindText(), m_last->Options());
}

void TFindReplace::EditorTextNotFound(const QString &text)
{
    // Over the last dialog when it is on screen, so the message is not hidden behind it; otherwise
    // over the dialog parent.
    QWidget *parent = m_last && m_last->isVisible() ? static_cast<QWidget *>(m_last.data()) : m_dialogParent.data();
    QString message = _("Search string \"%s\" not found");
    // The catalogue string uses %s, replaced literally: "abc" gives Search string "abc" not found,
    // and a text holding %1 is not touched as arg() would.
    message.replace(QLatin1String("%s"), text);
    ShowMessage(message, _("Text search"), QMessageBox::Ok, QMessageBox::Information, parent);
}
