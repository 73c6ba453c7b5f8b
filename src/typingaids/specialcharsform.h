#pragma once
// TSpecialCharsForm: the character map of a chosen font by Unicode block, the chosen
// character enlarged with its code point, name and key sequence, search by name, and
// insertion at the editor's caret in the map's font (asked of the owner by a signal).
#include "common/vylform.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCharMap;

class TSpecialCharsForm : public TVylDialog {
    Q_OBJECT
public:
    explicit TSpecialCharsForm(QWidget *parent = nullptr);

    TCharMap *CharMap() const { return m_map; }
    QFontComboBox *cbFontCombo() const { return m_fontCombo; }
    QComboBox *cbFilter() const { return m_filter; }
    QLabel *Preview() const { return m_preview; }
    QLabel *lblKeyCode() const { return m_keyCode; }
    QLabel *lblCharName() const { return m_charName; }
    QLineEdit *SearchEdit() const { return m_search; }
    QListWidget *SearchResults() const { return m_results; }
    QCheckBox *chkCloseOnInsert() const { return m_closeOnInsert; }
    QCheckBox *chkAlwaysOnTop() const { return m_alwaysOnTop; }

    // The map's font (from the editor's selection).
    void SetMapFont(const QString &family);
    void cbFilterChange(int index);
    void CharMapSelect(char32_t c);
    void Search(const QString &query);
    // Asks for the current character (Insert button, double-click).
    void InsertCurrent();

    void Retranslate() override;

signals:
    // An RTF fragment with the character in the map's font.
    void InsertRequested(const QByteArray &rtf);
    // Enter in the search box: the pending search as you type is dropped.
    void SearchNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillFilter();

    TCharMap *m_map = nullptr;
    QLabel *m_fontLabel = nullptr;
    QFontComboBox *m_fontCombo = nullptr;
    QLabel *m_filterLabel = nullptr;
    QComboBox *m_filter = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_codePoint = nullptr;
    QLabel *m_charName = nullptr;
    QLabel *m_keyCode = nullptr;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_results = nullptr;
    QCheckBox *m_closeOnInsert = nullptr;
    QCheckBox *m_alwaysOnTop = nullptr;
    QPushButton *m_insert = nullptr;
    QPushButton *m_close = nullptr;
    // The text the results were found for.
    QString m_searched;
};
