// The help: the main window's Help menu and help window over the compiled help
// files, topics by context number (320 from a request, 400 by F1 in the
// paragraph dialog, the options pages' Help button), the contents by Shift+F1, back and forward, the index and
// full-text search, the stored .chm names mapped to the .qch files, and a
// shortcut table that lists every shortcut of the main window, shown with the
// keys in effect.
#include "common/helprequest.h"
#include "common/actionmanager.h"
#include "editor/richedit.h"
#include "helpviewer/helpfiles.h"
#include "helpviewer/helpwindow.h"
#include "options/optionsform.h"
#include "mainformharness.h"
#include "settings/settingsmanager.h"
#include "workspace/helpcommands.h"

#include <QAction>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TstHelpWindow : public QObject {
    Q_OBJECT

    static QString PageOf(const THelpWindow *window) { return window->CurrentPage().fileName(); }
    // Dereferences the first THelpCommands child that findChild returns, without a check, so every
    // test that calls it needs a main form that owns one.
    static THelpCommands &HelpOf(TMainForm &window) { return *window.findChild<THelpCommands *>(); }

private slots:
    // Runs once before any test slot; a failure here stops the whole run, and the message names
    // the build target that produces the help files.
    void initTestCase()
    {
        // The program looks for help/ beside itself; the build links the tests' folder to the built help.
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/help");
        QVERIFY2(QFileInfo::exists(beside + QStringLiteral("/help.qch")), "build the helpfiles target first");
    }

    // Each row pairs a stored name with the compiled file name it should give: full paths with
    // slashes or backslashes, or bare names. A language with no compiled file, as helpxx, falls
    // back to help.qch.
    void storedNamesMapToTheCompiledFiles_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("compiled");
        QTest::newRow("English") << "/opt/quillora/help.chm" << "help.qch";
        QTest::newRow("Dutch") << "/opt/quillora/helpnl.chm" << "helpnl.qch";
        QTest::newRow("German") << "helpde.chm" << "helpde.qch";
        QTest::newRow("missing language") << "helpxx.chm" << "help.qch";
        QTest::newRow("backslashes") << "C:\\Program Files\\Quillora\\helpnl.chm" << "helpnl.qch";
    }
    void storedNamesMapToTheCompiledFiles()
    {
        QFETCH(QString, stored);
        QFETCH(QString, compiled);
        // Only the file name of the result is compared, so the folder it points into is not
        // checked here.
        QCOMPARE(QFileInfo(HelpFiles::CompiledHelpFor(stored)).fileName(), compiled);
    }

    // The topic goes through HelpRequest and the window is then looked up on the main form's help
    // commands, so this checks that a request made anywhere reaches the main form's help window.
    void topicsByContextNumber()
    {
        MainFormHarness harness;
        TMainForm &window = harness.Show();
        HelpRequest::ShowTopic(320);
        THelpWindow *help = HelpOf(window).HelpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(PageOf(help), QStringLiteral("options-image.html"));
        QCOMPARE(help->CurrentTitle(), QStringLiteral("Options: Image"));
        // Each listed context number must have a topic; the number is put in the failure message.
        for (int context : {1, 210, 300, 310, 330, 340, 350, 360, 400, 500, 600})
            QVERIFY2(help->HasTopic(context), qPrintable(QString::number(context)));

        // Back and forward through the topics seen.
        HelpRequest::ShowTopic(500);
        // Showing a second topic adds to the history, so back returns to the page of 320 and
        // forward to the page of 500.
        QCOMPARE(PageOf(help), QStringLiteral("tabs.html"));
        help->BackAction()->trigger();
        QCOMPARE(PageOf(help), QStringLiteral("options-image.html"));
        help->ForwardAction()->trigger();
        QCOMPARE(PageOf(help), QStringLiteral("tabs.html"));
        // An unknown number shows the contents.
        QVERIFY(!help->ShowTopic(777));
        QCOMPARE(PageOf(help), QStringLiteral("index.html"));
    }

    void shiftF1ShowsTheContentsAndF1TheDialogsTopic()
    {
        MainFormHarness harness;
        TMainForm &window = harness.Show();
        // Checks the key binding first, so a failure of the key click below can be told apart from
        // a missing or changed shortcut.
        QCOMPARE(window.Action(QStringLiteral("HelpShowHelpActn"))->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
        QTest::keyClick(window.Editor(), Qt::Key_F1, Qt::ShiftModifier);
        THelpWindow *help = HelpOf(window).HelpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(PageOf(help), QStringLiteral("index.html"));
        help->close();

        // F1 in the paragraph dialog: its topic, in a help window the dialog does not block.
        QString shown;
        bool usable = false;
        // Triggering ParaOptionsActn opens a modal dialog. The checks after trigger rely on that
        // dialog running its own event loop inside trigger, where this zero timer fires and finds
        // it as the active modal widget. With no modal widget the lambda returns, shown stays
        // empty and the comparison fails.
        QTimer::singleShot(0, &window, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // F1 goes to the dialog's focus widget when it has one, otherwise to the dialog
            // itself.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
            if (THelpWindow *h = HelpOf(window).HelpWindow()) {
                shown = PageOf(h);
                // Usable means shown, a top-level window, and parented to the dialog rather than
                // to the main form.
                usable = !h->isHidden() && h->isWindow() && (h->parentWidget() == dialog);
            }
            dialog->close();
        });
        window.Action(QStringLiteral("ParaOptionsActn"))->trigger();
        QCOMPARE(shown, QStringLiteral("paragraph.html"));
        QVERIFY(usable);
        // The help window went with the dialog it belonged to.
        QTRY_VERIFY(!HelpOf(window).HelpWindow());
    }

    void helpMenuInItsOrder()
    {
        MainFormHarness harness;
        TMainForm &window = harness.Show();
        const QList<QAction *> menus = window.menuBar()->actions();
        // The Help menu must be the last menu of the menu bar.
        QCOMPARE(menus.constLast()->text(), QStringLiteral("&Help"));
        QStringList entries;
        for (QAction *action : menus.constLast()->menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(entries, (QStringList{QStringLiteral("HelpShowHelpActn"), QStringLiteral("-"), QStringLiteral("actGoToWebsite"),
                                       QStringLiteral("actGoToFacebook"), QStringLiteral("-"), QStringLiteral("HelpAboutActn")}));
        // Without a configured address the command says so instead of opening an empty page.
        window.Action(QStringLiteral("actGoToWebsite"))->trigger();
        // Exactly one message is expected, and it must name the WebsiteAddress setting.
        QCOMPARE(harness.messages.size(), 1);
        QVERIFY(harness.messages[0].text.contains(QLatin1String("WebsiteAddress")));
    }

    void otherLanguagesFallBackToEnglishForMissingTopics()
    {
        // The harness is given settings text in INI form that sets the stored help file to the
        // Dutch name.
        MainFormHarness harness("[TMainForm]\nHelpFile=helpnl.chm\n");
        TMainForm &window = harness.Show();
        // Topic 0 comes from the Dutch file, with its own title.
        QVERIFY(HelpOf(window).ShowHelp(0));
        QCOMPARE(QFileInfo(HelpOf(window).HelpWindow()->HelpFile()).fileName(), QStringLiteral("helpnl.qch"));
        QCOMPARE(HelpOf(window).HelpWindow()->CurrentTitle(), QStringLiteral("Quillora-help"));
        // Topic 320 is then shown from help.qch, so a topic missing from the Dutch file makes the
        // window switch to the English file.
        QVERIFY(HelpOf(window).ShowHelp(320));
        QCOMPARE(QFileInfo(HelpOf(window).HelpWindow()->HelpFile()).fileName(), QStringLiteral("help.qch"));
        QCOMPARE(PageOf(HelpOf(window).HelpWindow()), QStringLiteral("options-image.html"));
    }

    void optionsPageHelpButtonOpensItsTopic_data()
    {
        // Page is the index into the options form's page control; each row pairs it with the topic
        // its Help button must show.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("topic");
        QTest::newRow("Image") << 1 << "options-image.html";
        QTest::newRow("Pdf") << 5 << "options-pdf.html";
    }
    void optionsPageHelpButtonOpensItsTopic()
    {
        QFETCH(int, page);
        QFETCH(QString, topic);
        MainFormHarness harness;
        TMainForm &window = harness.Show();
        QString shown;
        bool helpOverTheDialog = false;
        // F11 opens the options form modally, and this zero timer fires inside its event loop. A
        // failed QVERIFY returns only from the lambda; the scope guard rejects the form on every
        // return, so the modal loop ends and keyClick returns even after a failure.
        QTimer::singleShot(0, &window, [&] {
            auto *form = window.findChild<TOptionsForm *>();
            // The form is searched among the main window's children, so it must be created with
            // the window as parent.
            QVERIFY(form);
            const auto close = qScopeGuard([form] { form->reject(); });
            QVERIFY(QTest::qWaitForWindowExposed(form));
            form->JvPageControl->setCurrentIndex(page);
            QTest::mouseClick(form->HelpBtn, Qt::LeftButton);
            THelpWindow *help = HelpOf(window).HelpWindow();
            QVERIFY(help);
            shown = PageOf(help);
            // Asked from the modal dialog, the help is not blocked by it.
            helpOverTheDialog = help->isVisible() && help->parentWidget() == form;
        });
        // Gives the editor focus before the key click so the form's shortcut is reached from the
        // editor, as a user would press it.
        window.Editor()->setFocus();
        QTest::keyClick(window.Editor(), Qt::Key_F11);
        QCOMPARE(shown, topic);
        QVERIFY(helpOverTheDialog);
    }

    void oneClickOnATitleShowsItsPage()
    {
        // No main form here: the window is built straight from the compiled file named for
        // help.chm.
        THelpWindow help(HelpFiles::CompiledHelpFor(QStringLiteral("help.chm")));
        QVERIFY(help.IsValid());
        help.ShowTopic(0);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QHelpContentWidget *tree = help.Engine()->contentWidget();
        QModelIndex shortcuts;
        // QTRY_VERIFY waits until the contents tree has an entry for shortcuts.html, resolved
        // against the current page's URL, because the tree may not be filled at once.
        QTRY_VERIFY((shortcuts = tree->indexOf(QUrl(help.CurrentPage().resolved(QUrl(QStringLiteral("shortcuts.html")))))).isValid());
        // Scrolling first puts the entry on screen, so the centre of its visual rect lies inside
        // the viewport for the click.
        tree->scrollTo(shortcuts);
        // A single click, not a double click, must be enough to show the page.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(shortcuts).center());
        QCOMPARE(PageOf(&help), QStringLiteral("shortcuts.html"));
    }

    void indexAndFullTextSearch()
    {
        THelpWindow help(HelpFiles::CompiledHelpFor(QStringLiteral("help.chm")));
        QVERIFY(help.IsValid());
        QHelpEngine *engine = help.Engine();
        // Waits until the keyword index holds a known entry, since the index may fill after the
        // window is built.
        QTRY_VERIFY(engine->indexModel()->stringList().contains(QStringLiteral("Pixels to move")));
        QSignalSpy indexed(engine->searchEngine(), &QHelpSearchEngine::indexingFinished);
        engine->searchEngine()->reindexDocumentation();
        // Indexing can take long, hence up to 60 s; the search below gets 30 s.
        QVERIFY(indexed.wait(60000));
        QSignalSpy searched(engine->searchEngine(), &QHelpSearchEngine::searchingFinished);
        engine->searchEngine()->search(QStringLiteral("Ghostscript"));
        QVERIFY(searched.wait(30000));
        QStringList pages;
        // Only the file names of the first 50 results are kept; on failure they are printed.
        for (const QHelpSearchResult &result : engine->searchEngine()->searchResults(0, 50))
            pages << result.url().fileName();
        QVERIFY2(pages.contains(QStringLiteral("pdfscan.html")), qPrintable(pages.join(QLatin1Char(' '))));
    }

    void shortcutTableListsEveryShortcut()
    {
        MainFormHarness harness;
        TMainForm &window = harness.Show();
        const QString page = QString::fromUtf8(
            TestEnv::ReadFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../help/en/shortcuts.html")));
        QVERIFY(!page.isEmpty());
        QStringList missing;
        for (QAction *action : window.Actions().Actions()) {
            for (const QKeySequence &key : action->shortcuts()) {
                // Each key must appear as a whole table cell in portable text, HTML-escaped; for a
                // shortcut Ctrl+Z the cell looked for is <td>Ctrl+Z</td>.
                const QString cell = QStringLiteral("<td>%1</td>").arg(key.toString(QKeySequence::PortableText).toHtmlEscaped());
                if (!page.contains(cell))
                    missing << action->objectName() + QLatin1Char('|') + key.toString(QKeySequence::PortableText) +
                                   QLatin1Char('|') + action->text() + QLatin1Char('|') + action->toolTip();
            }
        }
        // Every gap is logged before the single verify, so one run lists all missing shortcuts.
        for (const QString &line : missing)
            qInfo("not in the shortcut table: %s", qPrintable(line));
        QVERIFY(missing.isEmpty());
    }

    void shortcutTableShowsTheKeysInEffect()
    {
        MainFormHarness harness;
        TMainForm &window = harness.Show();
        QAction *undo = window.Actions().Action(QStringLiteral("EditUndo1"));
        QVERIFY(undo);
        // Changes the undo shortcut before the help is opened, so the page shown has to be built
        // from the actions at display time.
        undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
        QVERIFY(HelpOf(window).ShowHelp(0));
        THelpBrowser *browser = HelpOf(window).HelpWindow()->Browser();
        // Loads the shortcut page into the help browser, resolved against the current page's URL.
        browser->setSource(HelpOf(window).HelpWindow()->CurrentPage().resolved(QUrl(QStringLiteral("shortcuts.html"))));
        const QString shown = browser->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Ctrl+Shift+F12")), qPrintable(shown.left(400)));
        // The plain text must hold the new key and must not hold Ctrl+Z anywhere; on failure the
        // first 400 characters are printed.
        QVERIFY(!shown.contains(QStringLiteral("Ctrl+Z")));
        // Still the page's own text around the tables.
        QVERIFY(shown.contains(QStringLiteral("Keys without a command")));
    }
};

QUILLORA_TEST_MAIN(TstHelpWindow)
#include "tst_helpwindow.moc"
