#pragma once
// TAboutForm: the program's version, the libraries it is built on (with their
// versions and web sites) and an Info page with the same system and program
// information as the error report, for copying into a support request.
#include "common/vylform.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTextBrowser;

class TAboutForm : public TVylDialog {
    Q_OBJECT
public:
    // The about dialog's help topic.
    static constexpr int HelpContext = 1;

    explicit TAboutForm(QWidget *parent = nullptr);

    QTabBar *Tabs() const { return m_tabs; }
    QPlainTextEdit *InfoMemo() const { return m_infoMemo; }
    QTextBrowser *Credits() const { return m_credits; }
    QLabel *VersionLabel() const { return m_versionLabel; }

    // Fills the Info page: translated, with the modules and processes when asked.
    void FillInfo(bool translate, bool withModules);
    void Retranslate() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TabChanged(int index);
    void FillCredits();

    QLabel *m_icon = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_notice = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTextBrowser *m_credits = nullptr;
    QPlainTextEdit *m_infoMemo = nullptr;
    QPushButton *m_closeBtn = nullptr;
    bool m_grown = false;
};
