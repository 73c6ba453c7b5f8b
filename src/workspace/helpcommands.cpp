/*
 * Creates the help menu and its four commands, and sends every help request to ShowHelp: the menu
 * command, HelpRequest calls from other code such as the empty page's Help link, and F1 anywhere
 * in the application. ShowHelp keeps one help window, replaces it when the compiled help file
 * changes, falls back to the English help for a topic the current language lacks, and reparents it
 * under any active modal dialog. The shortcuts page is rewritten as it loads, using tables built
 * from the menu bar and the action manager. The constructor installs the handler and the
 * application event filter, and the destructor removes both.
 */
#include "workspace/helpcommands.h"

#include "common/actionmanager.h"
#include "common/datafolders.h"
#include "common/helprequest.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "diagnostics/aboutdialog.h"
#include "helpviewer/helpfiles.h"
#include "helpviewer/helpwindow.h"
#include "settings/programaddresses.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QUrl>

#include <functional>

THelpCommands::THelpCommands(TSettingsManager &settings, const IniStorage &storage, TActionManager &actions,
                             QWidget *window, QObject *parent)
    : QObject(parent), m_settings(settings), m_actions(actions), m_storage(storage), m_window(window)
{
    // Shift+F1 belongs to this command; plain F1 is handled by the event filter below.
    m_showHelp = actions.Create(QStringLiteral("HelpShowHelpActn"), "&Help information", "Show help information",
                                QKeySequence(Qt::SHIFT | Qt::Key_F1), QStringLiteral("help-contents|help-browser"));
    m_website = actions.Create(QStringLiteral("actGoToWebsite"), "Open Quillora website...",
                               "Open the Quillora website in your browser");
    m_facebook = actions.Create(QStringLiteral("actGoToFacebook"), "Open Quillora on Facebook...",
                                "Open the Quillora page on Facebook in your browser");
    m_about = actions.Create(QStringLiteral("HelpAboutActn"), "&About...", "Information about this program",
                             QKeySequence(), QStringLiteral("help-about"));
    // Topic 0 is the contents.
    connect(m_showHelp, &QAction::triggered, this, [this] { ShowHelp(0); });
    connect(m_website, &QAction::triggered, this,
            [this] { OpenAddress(ProgramAddresses::WebsiteAddress(m_storage), "WebsiteAddress"); });
    connect(m_facebook, &QAction::triggered, this,
            [this] { OpenAddress(ProgramAddresses::FacebookAddress(m_storage), "FacebookAddress"); });
    connect(m_about, &QAction::triggered, this, &THelpCommands::HelpAboutActnExecute);

    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("HelpMenu"));
    m_menu->addAction(m_showHelp);
    m_menu->addSeparator();
    m_menu->addAction(m_website);
    m_menu->addAction(m_facebook);
    m_menu->addSeparator();
    m_menu->addAction(m_about);

    // From here on, HelpRequest::ShowTopic anywhere reaches ShowHelp.
    HelpRequest::SetHandler([this](int topic) { ShowHelp(topic); });
    // F1 in any window of the program opens that window's topic.
    qApp->installEventFilter(this);
}

THelpCommands::~THelpCommands()
{
    // Removed before the window is deleted, so no F1 or HelpRequest call reaches a destroyed
    // object.
    qApp->removeEventFilter(this);
    HelpRequest::SetHandler(nullptr);
    delete m_helpWindow;
}

void THelpCommands::Retranslate()
{
    // The menu gets its title only here, so it has none until Retranslate is first called.
    m_menu->setTitle(_("&Help"));
    if (m_helpWindow)
        m_helpWindow->Retranslate();
}

bool THelpCommands::ShowHelp(int context)
{
    // An empty result means no compiled help was found; the message lists each folder searched.
    const QString compiled = HelpFiles::CompiledHelpFor(m_settings.HelpFilePath());
    if (compiled.isEmpty()) {
        ShowMessage(_("No help file was found. Looked in:") + QLatin1Char('\n') +
                        DataFolders::Searched(QStringLiteral("help")).join(QLatin1Char('\n')),
                    QString(), QMessageBox::Ok, QMessageBox::Warning, QApplication::activeWindow());
        return false;
    }
    // The help of another language (after a switch) gets a window of its own.
    const auto openWindow = [this](const QString &file) {
        // A window for a different file is deleted, and the next branch builds a fresh one.
        if (m_helpWindow && m_helpWindow->HelpFile() != file)
            delete m_helpWindow;
        if (!m_helpWindow) {
            m_helpWindow = new THelpWindow(file);
            // Only shortcuts.html is changed: its tables are replaced with ones built from the
            // current actions, so edited keys show up in the help.
            m_helpWindow->Browser()->SetPageFilter([this](const QUrl &page, const QByteArray &html) {
                if (!page.path().endsWith(QLatin1String("/shortcuts.html")))
                    return html;
                return HelpFiles::ReplaceCommandTables(html, CommandTables());
            });
        }
    };
    openWindow(compiled);
    // A topic the language's help does not have yet is shown from the English help.
    const QString english = HelpFiles::CompiledHelpFor(QStringLiteral("help.chm"));
    // Falls back only for a nonzero topic missing from a readable window, when an English help
    // exists and is a different file; topic 0 always stays in the current language.
    if (context != 0 && m_helpWindow->IsValid() && !m_helpWindow->HasTopic(context) && !english.isEmpty() &&
        english != compiled)
        openWindow(english);
    // Asked from a modal dialog, the help window must not be blocked by it: it becomes
    // that dialog's own window (and goes with it).
    QWidget *modal = QApplication::activeModalWidget();
    // setParent hides a widget, which is one reason show() is called after this.
    if (modal && modal != m_helpWindow && m_helpWindow->parentWidget() != modal) {
        m_helpWindow->setParent(modal, Qt::Window);
    } else if (!modal && m_helpWindow->parentWidget()) {
        // With no modal dialog active, a window left under a former dialog becomes top-level
        // again.
        m_helpWindow->setParent(nullptr, Qt::Window);
    }
    // Checked after reparenting; the message names the language's file.
    if (!m_helpWindow->IsValid()) {
        ShowMessage(_("The help file %1 could not be read.").arg(compiled), QString(), QMessageBox::Ok,
                    QMessageBox::Warning, QApplication::activeWindow());
        return false;
    }
    m_helpWindow->ShowTopic(context);
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
    return true;
}

QString THelpCommands::CommandTables() const
{
    // Each action is listed once, in the first menu that holds it, and is then left out of the
    // table of commands in no menu.
    QSet<const QAction *> listed;
    const auto row = [&](const QAction *action) {
        QStringList keys;
        for (const QKeySequence &key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        const QString caption = TActionManager::PlainCaption(action);
        const QString hint = action->toolTip();
        QString command = caption.toHtmlEscaped();
        // The tooltip is added in italics only when it says something beyond the caption.
        if (!hint.isEmpty() && hint != caption)
            command += QStringLiteral(" <i>(%1)</i>").arg(hint.toHtmlEscaped());
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(keys.join(QLatin1String(", ")).toHtmlEscaped(), command);
    };
    const auto table = [&](const QString &title, const QString &rows) {
        // A menu without any shortcut produces no heading at all.
        if (rows.isEmpty())
            return QString();
        return QStringLiteral("<h2>%1</h2>\n<table>\n<tr><th>%2</th><th>%3</th></tr>\n%4</table>\n")
            .arg(title.toHtmlEscaped(), _("Keys").toHtmlEscaped(), _("Command").toHtmlEscaped(), rows);
    };
    // A std::function so the lambda can call itself for submenus.
    std::function<QString(const QMenu *)> menuRows = [&](const QMenu *menu) {
        QString rows;
        for (const QAction *action : menu->actions()) {
            if (action->menu())
                rows += menuRows(action->menu());
            else if (!action->isSeparator() && !action->shortcuts().isEmpty() && !listed.contains(action)) {
                listed.insert(action);
                rows += row(action);
            }
        }
        return rows;
    };
    QString html(QLatin1Char('\n'));
    if (const QMenuBar *bar = m_window->findChild<QMenuBar *>()) {
        for (const QAction *top : bar->actions())
            if (top->menu())
                html += table(QString(top->menu()->title()).remove(QLatin1Char('&')), menuRows(top->menu()));
    }
    QString others;
    // Shortcut commands of the action manager that no menu reaches form the last table.
    for (const QAction *action : m_actions.Actions())
        if (!action->shortcuts().isEmpty() && !listed.contains(action))
            others += row(action);
    html += table(_("Commands in no menu"), others);
    return html;
}

THelpWindow *THelpCommands::HelpWindow() const
{
    return m_helpWindow;
}

bool THelpCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only bare F1; Shift+F1 and other combinations pass on to their actions.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            QWidget *widget = static_cast<QWidget *>(watched);
            // F1 inside the help window is left to that window.
            if (m_helpWindow && widget->window() == m_helpWindow)
                return false;
            // The nearest window or control that names a topic; the main window's is the contents.
            int context = 0;
            // Walks up from the focused widget to the first one with a helpContext property: a
            // dialog with the value 5 gives topic 5 to every control inside it that has none of
            // its own; with none found, the topic is 0.
            for (QWidget *w = widget; w; w = w->parentWidget()) {
                const QVariant value = w->property("helpContext");
                if (value.isValid()) {
                    context = value.toInt();
                    break;
                }
            }
            ShowHelp(context);
            // Consumed, so the widget itself never sees the F1.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void THelpCommands::HelpAboutActnExecute()
{
    // Shown modally; the form lives only until exec returns.
    TAboutForm about(m_window);
    about.exec();
}

void THelpCommands::OpenAddress(const QString &address, const char *settingName)
{
    // The address goes through the catalogue, so that a language can have its own page.
    const QString translated = address.trimmed().isEmpty() ? QString() : _(address.trimmed());
    const QUrl url = QUrl::fromUserInput(translated);
    // Refuses an empty address, an invalid URL or any scheme but http and https.
    if (translated.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        ShowMessage(_("No web address is configured for this command (%1 in the configuration file).")
                        .arg(QString::fromLatin1(settingName)),
                    QString(), QMessageBox::Ok, QMessageBox::Information, m_window);
        return;
    }
    QDesktopServices::openUrl(url);
}
