#pragma once
// THelpCommands: the Help menu ("&Help information", the website commands,
// "&About..."), the help window with topics by context number (every window's
// help request and F1 come here), and what the error report needs to know of
// the window: the program's state and the bug-report address.
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class TActionManager;
class IniStorage;
class TSettingsManager;
class THelpWindow;

class THelpCommands : public QObject {
    Q_OBJECT
public:
    THelpCommands(TSettingsManager &settings, const IniStorage &storage, TActionManager &actions, QWidget *window,
                  QObject *parent = nullptr);
    ~THelpCommands() override;

    QMenu *HelpMenu() const { return m_menu; }
    QAction *HelpShowHelpActn() const { return m_showHelp; }
    QAction *HelpAboutActn() const { return m_about; }
    QAction *actGoToWebsite() const { return m_website; }
    QAction *actGoToFacebook() const { return m_facebook; }
    void Retranslate();

    // Shows the help window at a topic (0: the contents); false when there is no help file.
    bool ShowHelp(int context);
    THelpWindow *HelpWindow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HelpAboutActnExecute();
    // The shortcut tables of the help with the keys in effect, by menu, then the commands in no menu.
    QString CommandTables() const;
    void OpenAddress(const QString &address, const char *settingName);

    TSettingsManager &m_settings;
    TActionManager &m_actions;
    const IniStorage &m_storage;
    QWidget *m_window;
    QMenu *m_menu = nullptr;
    QAction *m_showHelp = nullptr;
    QAction *m_website = nullptr;
    QAction *m_facebook = nullptr;
    QAction *m_about = nullptr;
    QPointer<THelpWindow> m_helpWindow;
};
