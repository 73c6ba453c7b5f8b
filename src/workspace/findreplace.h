#pragma once
// The editor's find and replace dialogs (modeless, one of each, created when
// first used) and the commands that open them and repeat the last search.
#include "editor/richedit.h"
#include "common/vylform.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

class TFindDialog : public TVylDialog {
    Q_OBJECT
public:
    enum Kind { Find, Replace };
    explicit TFindDialog(Kind kind, QWidget *parent = nullptr);

    Kind DialogKind() const { return m_kind; }
    QString FindText() const;
    void SetFindText(const QString &text);
    QString ReplaceText() const;
    void SetReplaceText(const QString &text);
    // Direction, whole word and case; the replace dialog always searches down.
    TFindOptions Options() const;
    void SetOptions(const TFindOptions &options);

    void Retranslate() override;

signals:
    void FindNextClicked();
    void ReplaceClicked();
    void ReplaceAllClicked();

private:
    void UpdateButtons();

    Kind m_kind;
    QLabel *m_findLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QLineEdit *m_replaceEdit = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QGroupBox *m_direction = nullptr;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPushButton *m_cancel = nullptr;
};

class TFindReplace : public QObject {
    Q_OBJECT
public:
    TFindReplace(TVylRichEdit *editor, QWidget *dialogParent, QObject *parent = nullptr);
    ~TFindReplace() override;

    // Opens the find dialog with the word at the caret as its search text.
    void FindTextActnExecute();
    // Opens the replace dialog with the word at the caret and an empty replacement.
    void ReplaceTextActnExecute();
    // Searches again with the text and options of the dialog used last, or opens the
    // find dialog when there is nothing to search for yet.
    void FindNextActnExecute();

    TFindDialog *FindDialog() const { return m_find; }
    TFindDialog *ReplaceDialog() const { return m_replace; }
    bool CanFindNext() const;

    // The message of a search without a match.
    void EditorTextNotFound(const QString &text);

private:
    TFindDialog *Dialog(TFindDialog::Kind kind);
    void Open(TFindDialog *dialog);
    QString WordAtCaret() const;

    QPointer<TVylRichEdit> m_editor;
    QPointer<QWidget> m_dialogParent;
    QPointer<TFindDialog> m_find;
    QPointer<TFindDialog> m_replace;
    QPointer<TFindDialog> m_last;
};
