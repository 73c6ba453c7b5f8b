/*
 * Builds a dialog with a checkable list of spelling languages and an editable list of font
 * families to leave unchecked. The constructor fills both lists. It tags uninstalled languages so
 * that Retranslate can label them. Languages and SkipFonts read the user's choices back from the
 * widgets. accept keeps the dialog open until at least one language is checked.
 */
#include "spelling/spellinglanguagesform.h"

#include "common/messagebox.h"
#include "common/translator.h"

#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSpellingLanguagesForm::TSpellingLanguagesForm(const QList<TDictionaryFiles> &installed,
                                               const QStringList &languages, const QStringList &skipFonts,
                                               QWidget *parent)
    : TVylDialog(parent)
{
    setObjectName(QStringLiteral("SpellingLanguagesForm"));
    auto *layout = new QVBoxLayout(this);
    m_languagesLabel = new QLabel(this);
    m_languages = new QListWidget(this);
    m_languages->setObjectName(QStringLiteral("lstLanguages"));
    m_languagesLabel->setBuddy(m_languages);
    // The chosen languages first, in their order, then every other installed one.
    QStringList codes = languages;
    for (const TDictionaryFiles &d : installed) {
        if (!codes.contains(d.Code))
            codes << d.Code;
    }
    for (const QString &code : codes) {
        auto *item = new QListWidgetItem(SpellingDictionaries::DisplayName(code), m_languages);
        item->setData(Qt::UserRole, code);
        item->setCheckState(languages.contains(code) ? Qt::Checked : Qt::Unchecked);
        if (SpellingDictionaries::Find(installed, code).Aff.isEmpty()) {
            // A disabled row cannot be toggled by the user, so a chosen but uninstalled language
            // stays checked and stays in Languages().
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            // This marker, rather than a fresh lookup, is how Retranslate knows to add "(not
            // installed)", since the installed list is not kept.
            item->setData(Qt::UserRole + 1, true);
        }
    }
    layout->addWidget(m_languagesLabel);
    // The language list gets twice the spare height given to the font list.
    layout->addWidget(m_languages, 2);

    m_fontsLabel = new QLabel(this);
    m_fonts = new QListWidget(this);
    m_fonts->setObjectName(QStringLiteral("lstSkipFonts"));
    m_fonts->addItems(skipFonts);
    m_fontsLabel->setBuddy(m_fonts);
    m_fontCombo = new QFontComboBox(this);
    m_fontCombo->setObjectName(QStringLiteral("cbxSkipFont"));
    m_addFont = new QPushButton(this);
    m_addFont->setObjectName(QStringLiteral("btnAddFont"));
    m_removeFont = new QPushButton(this);
    m_removeFont->setObjectName(QStringLiteral("btnRemoveFont"));
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontCombo, 1);
    fontRow->addWidget(m_addFont);
    fontRow->addWidget(m_removeFont);
    layout->addWidget(m_fontsLabel);
    layout->addWidget(m_fonts, 1);
    layout->addLayout(fontRow);
    connect(m_addFont, &QPushButton::clicked, this, [this] {
        const QString family = m_fontCombo->currentFont().family();
        // MatchFixedString without case sensitivity treats "arial" and "Arial" as the same family,
        // so no duplicate is added.
        if (!family.isEmpty() && m_fonts->findItems(family, Qt::MatchFixedString).isEmpty())
            m_fonts->addItem(family);
    });
    // With no current item this deletes a null pointer, which does nothing.
    connect(m_removeFont, &QPushButton::clicked, this, [this] { delete m_fonts->currentItem(); });

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Connected to this class's accept so that the empty-selection check runs before the dialog
    // closes.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TSpellingLanguagesForm::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    resize(420, 460);
    // Retranslate also overwrites the item texts set above, adding the not-installed suffix where
    // tagged.
    Retranslate();
}

QStringList TSpellingLanguagesForm::Languages() const
{
    QStringList codes;
    for (int i = 0; i < m_languages->count(); ++i) {
        const QListWidgetItem *item = m_languages->item(i);
        // Returns codes in list order: the old choices first, then newly checked languages in code
        // order.
        if (item->checkState() == Qt::Checked)
            codes << item->data(Qt::UserRole).toString();
    }
    return codes;
}

QStringList TSpellingLanguagesForm::SkipFonts() const
{
    QStringList families;
    for (int i = 0; i < m_fonts->count(); ++i)
        families << m_fonts->item(i)->text();
    return families;
}

void TSpellingLanguagesForm::accept()
{
    // The dialog stays open after the message, with the user's checks intact.
    if (Languages().isEmpty()) {
        ShowMessage(_("Choose at least one language."), _("Spelling languages"), QMessageBox::Ok,
                    QMessageBox::Critical, this);
        return;
    }
    QDialog::accept();
}

void TSpellingLanguagesForm::Retranslate()
{
    setWindowTitle(_("Spelling languages"));
    m_languagesLabel->setText(_("&Check the text against these dictionaries:"));
    m_fontsLabel->setText(_("Text in these &fonts is not checked (another script):"));
    m_addFont->setText(_("&Add"));
    m_removeFont->setText(_("&Remove"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(_("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(_("Cancel"));
    for (int i = 0; i < m_languages->count(); ++i) {
        QListWidgetItem *item = m_languages->item(i);
        const QString code = item->data(Qt::UserRole).toString();
        item->setText(item->data(Qt::UserRole + 1).toBool()
                          ? _("%1 (not installed)").arg(SpellingDictionaries::DisplayName(code))
                          : SpellingDictionaries::DisplayName(code));
    }
}
