#pragma once
// "Spelling languages": the installed dictionaries to check a project's text
// against (one or more: a Latin quotation in a Dutch text), and the fonts whose
// text is not checked (fonts the user keeps for another script).
#include "common/vylform.h"
#include "spelling/dictionaries.h"

#include <QStringList>

class QDialogButtonBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class TSpellingLanguagesForm : public TVylDialog {
    Q_OBJECT
public:
    TSpellingLanguagesForm(const QList<TDictionaryFiles> &installed, const QStringList &languages,
                           const QStringList &skipFonts, QWidget *parent = nullptr);

    QStringList Languages() const;
    QStringList SkipFonts() const;

    QListWidget *LanguageList() const { return m_languages; }
    QListWidget *FontList() const { return m_fonts; }
    QFontComboBox *FontCombo() const { return m_fontCombo; }
    QPushButton *AddFontBtn() const { return m_addFont; }
    QPushButton *RemoveFontBtn() const { return m_removeFont; }
    QDialogButtonBox *Buttons() const { return m_buttons; }

    void Retranslate() override;
    void accept() override;

private:
    QLabel *m_languagesLabel = nullptr;
    QListWidget *m_languages = nullptr;
    QLabel *m_fontsLabel = nullptr;
    QListWidget *m_fonts = nullptr;
    QFontComboBox *m_fontCombo = nullptr;
    QPushButton *m_addFont = nullptr;
    QPushButton *m_removeFont = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
