#pragma once
// The window's commands by name. Every command is a QAction whose object name
// is the command's name (FileOpenActn, actIncreaseIndent); its caption and hint
// are kept in English and shown through _(), so Retranslate can set them anew.
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QAction;

class TActionManager : public QObject {
    Q_OBJECT
public:
    explicit TActionManager(QObject *parent = nullptr);

    // A new command owned by the manager. caption and hint are English texts (either may
    // be empty); the hint becomes the tooltip and the status tip. The icon is the theme's
    // icon of that name, else the bundled one (see ThemeIcon).
    QAction *Create(const QString &name, const char *caption, const char *hint = nullptr,
                    const QKeySequence &shortcut = QKeySequence(), const QString &iconName = QString());
    // Makes a command created elsewhere findable by its object name.
    void Adopt(QAction *action);
    // The command of that name, or null.
    QAction *Action(const QString &name) const;
    QList<QAction *> Actions() const { return m_actions; }

    // Sets the captions and hints of the commands created here through _() again.
    void Retranslate();

    // The theme's icon of the first of the names ("a|b") it has, "-symbolic" or plain,
    // else Adwaita's symbolic picture, else the bundled ":/icons/<name>.svg"; a null
    // icon when there is none.
    static QIcon ThemeIcon(const QString &names);
    // Writes English caption and hint into an action through _() (used for actions
    // that are not created here but follow the same rules).
    static void SetTexts(QAction *action, const char *caption, const char *hint);

    // Keeps every command's keys as its default ones (once, when all commands exist and
    // before the user's own keys are applied).
    void RecordDefaultKeys();
    // The keys a command had before the user changed them.
    static QList<QKeySequence> DefaultKeys(const QAction *action);
    // The caption as a list shows it: without the accelerator's "&" (the hint for a
    // command without a caption).
    static QString PlainCaption(const QAction *action);

private:
    QList<QAction *> m_actions;
};
