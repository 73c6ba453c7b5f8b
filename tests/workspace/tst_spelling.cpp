// Spell checking in the real main window, with Debian's dictionaries: a table of
// words against the marks (correct, misspelled, digits, addresses, apostrophes,
// hyphens, capitals, words of the auto-replacement list and of the word list, text
// in a font kept for another script); the word being typed; the context menu's
// suggestions (one undo step, the keyboard back in the text, typing going on);
// "Add to word list" and "Ignore all"; the saved RTF and the copied text the same
// with checking on or off; two languages; the word list across a restart and a
// rename; a missing dictionary; the next and previous misspelling; F7 unchanged.
#include "mainformharness.h"

#include "common/inputbox.h"
#include "editor/richedit.h"
#include "settings/settingsmanager.h"
#include "typingaids/autoreplacesql.h"
#include "workspace/manageprojectsform.h"
#include "workspace/projectcommands.h"
#include "workspace/spellingcommands.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// A project "Boek" with checking on in the languages given, an auto-replacement
// list and a word list beside the configuration file.
QByteArray ProjectIni(MainFormHarness &h, const QByteArray &languages, const QByteArray &extra = QByteArray())
{
    const QString list = h.folder + "/words.qad";
    {
        TVylAutoReplaceSql store(list);
        store.Add("teh", "the");
        store.Add("vnd", "vnde ghesproken");
    }
    QDir().mkpath(h.folder + "/wordlists");
    TestEnv::WriteFile(h.folder + "/wordlists/Boek.txt", "Aelbrecht\nhuysvrouwe\n");
    return "[TMainForm]\nProjectName=Boek\nAutoReplace=1\n[TMainForm\\Projects]\nCount=1\nItem0=Boek\n"
           "[TMainForm\\Projects\\Boek]\nAutoReplace=1\nAutoReplaceFile=" +
           list.toUtf8() + "\nCheckSpelling=1\nSpellingLanguages=" + languages + "\n" + extra;
}

void WaitIdle(TMainForm &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(w.Spelling().Idle(), 20000);
}

QStringList ShownWords(TMainForm &w)
{
    QStringList words;
    const QString text = w.Editor()->toPlainText();
    for (const TWordRange &m : w.Spelling().ShownMarks())
        words << text.mid(m.Start, m.Length);
    return words;
}

// Sets the text as a new text would get it, the caret at the start.
void SetText(TMainForm &w, const QString &text)
{
    w.Editor()->setPlainText(text);
    w.Editor()->moveCursor(QTextCursor::Start);
    WaitIdle(w);
}

// Right-clicks the middle of the word at position; returns the editor's context menu.
QMenu *RightClick(TMainForm &w, int position)
{
    const QRect caret = w.Editor()->CaretRect(position + 1);
    const QPoint at(caret.center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.Editor()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.Editor()->viewport(), &event);
    QMenu *menu = w.EditPopup();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        qWarning("the context menu did not show");
    return menu;
}

QStringList Captions(QMenu *menu, int count)
{
    QStringList captions;
    for (QAction *a : menu->actions().mid(0, count))
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

QAction *ByText(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

void Type(QWidget *editor, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(editor, c.toLatin1());
}

}

class TestSpelling : public QObject {
    Q_OBJECT
private slots:
    void offByDefault()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QAction *check = w.Action("actCheckSpelling");
        QVERIFY(check);
        QVERIFY(check->isCheckable());
        QVERIFY(!check->isChecked());
        QVERIFY(!w.Spelling().Checking());
        w.Editor()->setPlainText("Thsi is wrnog");
        QTest::qWait(200);
        QVERIFY(w.Spelling().ShownMarks().isEmpty());
        // In the Tools menu.
        QMenu *tools = w.findChild<QMenu *>("ToolsMenu");
        QVERIFY(tools->actions().contains(check));
        QVERIFY(tools->actions().contains(w.Action("actSpellingLanguages")));
    }

    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("correct") << "The house stands there." << QStringList{};
        QTest::newRow("misspelled") << "The huose stands thre." << QStringList{"huose", "thre"};
        QTest::newRow("with digits") << "On page 3rd and 12th, x2z." << QStringList{};
        QTest::newRow("url") << "See https://exmaple.org/pgae and www.tyop.com or jan@exmple.nl." << QStringList{};
        QTest::newRow("apostrophe") << "It isn't so, it’s not, it doesnt." << QStringList{"doesnt"};
        QTest::newRow("hyphen") << "A well-known and a well-knwon man." << QStringList{"knwon"};
        QTest::newRow("capitals") << "The HTLM tag in Paris, not paris." << QStringList{"paris"};
        QTest::newRow("replacement list") << "teh vnd vnde ghesproken teh" << QStringList{};
        QTest::newRow("word list") << "Aelbrecht and his huysvrouwe, Huysvrouwe and aelbrecht."
                                   << QStringList{"aelbrecht"};
        QTest::newRow("several paragraphs") << "One wrod.\nTwo\n\nthree wrods" << QStringList{"wrod", "wrods"};
    }
    void marks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, marked);
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        QVERIFY(w.Spelling().Checking());
        QVERIFY(w.Action("actCheckSpelling")->isChecked());
        SetText(w, text);
        QCOMPARE(ShownWords(w).join(QLatin1Char('|')), marked.join(QLatin1Char('|')));
    }

    void foreignScriptFont()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US", "SpellingSkipFonts=Z003\n"));
        TMainForm &w = h.Show();
        SetText(w, "Wrods in Greek: logoss and wrods.");
        QCOMPARE(ShownWords(w), QStringList({"Wrods", "logoss", "wrods"}));
        QTextCursor c(w.Editor()->document());
        c.setPosition(16);
        c.setPosition(22, QTextCursor::KeepAnchor);
        QTextCharFormat font;
        font.setFontFamilies({QStringLiteral("Z003")});
        c.mergeCharFormat(font);
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"Wrods", "wrods"}));
    }

    void wordBeingTyped()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        SetText(w, QString());
        Type(w.Editor(), "The huose");
        WaitIdle(w);
        // The caret is still at the end of the word: not marked yet.
        QCOMPARE(ShownWords(w), QStringList());
        Type(w.Editor(), " is");
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"huose"}));
        // Back into a word by the arrow keys: it is marked (it is not being typed).
        Type(w.Editor(), " nwe");
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"huose"}));
        QTest::keyClick(w.Editor(), Qt::Key_Left);
        QCOMPARE(ShownWords(w), QStringList({"huose", "nwe"}));
        // An edit in the middle of a word: marks move along with the text before it.
        QTest::keyClick(w.Editor(), Qt::Key_Home);
        Type(w.Editor(), "Yes ");
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"huose", "nwe"}));
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Yes The huose is nwe"));
    }

    void suggestionIsOneUndoStep()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        SetText(w, QString());
        Type(w.Editor(), "Thsi house is good");
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"Thsi"}));
        QMenu *menu = RightClick(w, 0);
        // Up to five suggestions at the top, then the word commands, then the editor's own.
        const QList<QAction *> actions = menu->actions();
        int suggestions = 0;
        while (suggestions < actions.size() && actions[suggestions]->font().bold())
            ++suggestions;
        QVERIFY2(suggestions >= 1 && suggestions <= 5, qPrintable(Captions(menu, 8).join('|')));
        QCOMPARE(Captions(menu, suggestions + 3).mid(suggestions),
                 QStringList({"Add to &word list", "I&gnore all", "-"}));
        QCOMPARE(actions[suggestions + 3], w.Action("EditUndo1"));
        QAction *pick = ByText(menu, "This");
        QVERIFY2(pick, qPrintable(Captions(menu, suggestions).join('|')));
        pick->trigger();
        menu->hide();
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("This house is good"));
        // The keyboard is back in the text, where the caret was: typing goes on there.
        QCOMPARE(QApplication::focusWidget(), w.Editor());
        Type(w.Editor(), " and old");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("This house is good and old"));
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList());
        // One undo gives back the typing, the next one the word as it was.
        QTest::keyClick(w.Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("This house is good"));
        QTest::keyClick(w.Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Thsi house is good"));
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"Thsi"}));
    }

    void suggestionKeepsFormat()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        SetText(w, "A huose here");
        QTextCursor c(w.Editor()->document());
        c.setPosition(2);
        c.setPosition(7, QTextCursor::KeepAnchor);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        c.mergeCharFormat(italic);
        WaitIdle(w);
        w.Spelling().ReplaceWord(2, 5, "huose", "house");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("A house here"));
        QTextCursor at(w.Editor()->document());
        at.setPosition(4);
        QVERIFY(at.charFormat().fontItalic());
        // The text changed under the menu: nothing is replaced.
        w.Spelling().ReplaceWord(2, 5, "huose", "horse");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("A house here"));
    }

    void addAndIgnore()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        SetText(w, "vnto the cowrt, vnto the kynge, Vnto all");
        QCOMPARE(ShownWords(w), QStringList({"vnto", "cowrt", "vnto", "kynge", "Vnto"}));
        QMenu *menu = RightClick(w, 0);
        ByText(menu, "Add to &word list")->trigger();
        menu->hide();
        QCOMPARE(ShownWords(w), QStringList({"cowrt", "kynge"}));
        QCOMPARE(QApplication::focusWidget(), w.Editor());
        QCOMPARE(TestEnv::ReadFile(h.folder + "/wordlists/Boek.txt"), QByteArray("Aelbrecht\nhuysvrouwe\nvnto\n"));
        menu = RightClick(w, 10);
        ByText(menu, "I&gnore all")->trigger();
        menu->hide();
        QCOMPARE(ShownWords(w), QStringList({"kynge"}));
        // Ignored for the session only; the word list file is unchanged.
        QCOMPARE(TestEnv::ReadFile(h.folder + "/wordlists/Boek.txt"), QByteArray("Aelbrecht\nhuysvrouwe\nvnto\n"));
        // New text with the same words: known at once.
        Type(w.Editor(), "cowrt vnto ");
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"kynge"}));
        // A right-click elsewhere than on a marked word adds no word commands.
        menu = RightClick(w, 16);
        QVERIFY(!ByText(menu, "Add to &word list"));
        QCOMPARE(menu->actions().first(), w.Action("EditUndo1"));
        menu->hide();
    }

    void documentUntouched()
    {
        // The marks are no part of the text: the saved RTF, the copied text, the undo
        // steps and the modified state are the same with checking on or off.
        MainFormHarness h;
        TestEnv::WriteFile(h.folder + "/text.rtf", "{\\rtf1\\ansi Start.}");
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US", "LastEditFile=" + (h.folder + "/text.rtf").toUtf8() + "\n"));
        TMainForm &w = h.Show();
        w.Action("actCheckSpelling")->trigger();
        QVERIFY(!w.Spelling().Checking());
        w.Editor()->moveCursor(QTextCursor::End);
        Type(w.Editor(), " Thsi is a txet with misspeled wrods");
        QVERIFY(w.Texts().SaveText());
        const QByteArray offBytes = TestEnv::ReadFile(h.folder + "/text.rtf");
        QVERIFY(offBytes.contains("misspeled"));
        w.Editor()->selectAll();
        w.Editor()->copy();
        const QByteArray offRtf = QApplication::clipboard()->mimeData()->data("text/rtf");
        const QString offHtml = QApplication::clipboard()->mimeData()->html();
        QVERIFY(!offRtf.isEmpty());
        const int undoSteps = w.Editor()->document()->availableUndoSteps();
        w.Editor()->moveCursor(QTextCursor::End);

        w.Action("actCheckSpelling")->trigger();
        QVERIFY(w.Spelling().Checking());
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"Thsi", "txet", "misspeled", "wrods"}));
        QVERIFY(!w.Editor()->document()->isModified());
        QCOMPARE(w.Editor()->document()->availableUndoSteps(), undoSteps);
        w.Editor()->selectAll();
        w.Editor()->copy();
        QCOMPARE(QApplication::clipboard()->mimeData()->data("text/rtf"), offRtf);
        QCOMPARE(QApplication::clipboard()->mimeData()->html(), offHtml);
        w.Editor()->moveCursor(QTextCursor::End);
        Type(w.Editor(), "x");
        QTest::keyClick(w.Editor(), Qt::Key_Backspace);
        QVERIFY(w.Texts().SaveText());
        QCOMPARE(TestEnv::ReadFile(h.folder + "/text.rtf"), offBytes);
    }

    void twoLanguages()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "nl;en_US"));
        TMainForm &w = h.Show();
        QCOMPARE(w.Spelling().Languages(), QStringList({"nl", "en_US"}));
        SetText(w, "Hij schreef: \"which thought would therre\" en het huiss stond er.");
        QCOMPARE(ShownWords(w), QStringList({"therre", "huiss"}));
        // Suggestions from both languages.
        QVERIFY(w.Spelling().Speller().Suggest("therre").contains("there"));
        QVERIFY(w.Spelling().Speller().Suggest("huiss").contains("huis"));
        // Dutch alone marks the English words.
        w.Settings().SetSpellingLanguages("nl");
        w.Spelling().SetChecking(true);
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"which", "thought", "would", "therre", "huiss"}));
    }

    void wordListAcrossRestartAndRename()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TestEnv::WriteFile(h.folder + "/boek.rtf", "{\\rtf1\\ansi Aelbrecht sprack ghelijck}");
        {
            QByteArray ini = TestEnv::ReadFile(h.iniPath);
            ini += "LastEditFile=" + (h.folder + "/boek.rtf").toUtf8() + "\n";
            TestEnv::WriteFile(h.iniPath, ini);
        }
        TMainForm &w = h.Show();
        WaitIdle(w);
        QCOMPARE(ShownWords(w), QStringList({"sprack", "ghelijck"}));
        w.Spelling().AddToWordList("sprack");
        QCOMPARE(ShownWords(w), QStringList({"ghelijck"}));
        QVERIFY(h.Close());
        TMainForm &again = h.Restart();
        QVERIFY(again.Spelling().Checking());
        WaitIdle(again);
        QCOMPARE(ShownWords(again), QStringList({"ghelijck"}));

        // Renamed with the project, through the manage-projects dialog.
        SetInputAnswerer([](const ShownInput &, QString &value) {
            value = QStringLiteral("Kroniek");
            return true;
        });
        QTimer::singleShot(0, [] {
            auto *form = qobject_cast<TManageProjectsForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            form->RenameBtnClick();
            form->reject();
        });
        again.Projects().ManageProjectsActnExecute();
        SetInputAnswerer({});
        QCOMPARE(again.Settings().ProjectName(), QStringLiteral("Kroniek"));
        QVERIFY(!QFile::exists(h.folder + "/wordlists/Boek.txt"));
        QCOMPARE(TestEnv::ReadFile(h.folder + "/wordlists/Kroniek.txt"),
                 QByteArray("Aelbrecht\nhuysvrouwe\nsprack\n"));
        again.Spelling().AddToWordList("ghelijck");
        QCOMPARE(TestEnv::ReadFile(h.folder + "/wordlists/Kroniek.txt"),
                 QByteArray("Aelbrecht\nhuysvrouwe\nsprack\nghelijck\n"));
        QVERIFY(h.Close());
        TMainForm &third = h.Restart();
        WaitIdle(third);
        QCOMPARE(ShownWords(third), QStringList());
    }

    void deletedWithProject()
    {
        MainFormHarness h;
        QByteArray ini = ProjectIni(h, "en_US");
        ini.replace("Count=1\nItem0=Boek\n", "Count=2\nItem0=Boek\nItem1=Ander\n");
        TestEnv::WriteFile(h.iniPath, ini);
        TestEnv::WriteFile(h.folder + "/wordlists/Ander.txt", "woord\n");
        TMainForm &w = h.Show();
        h.answers << QMessageBox::Yes;
        QTimer::singleShot(0, [] {
            auto *form = qobject_cast<TManageProjectsForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            form->ProjectsListBox()->setCurrentRow(1);
            form->ProjectsListBoxClick();
            form->DeleteBtnClick();
            form->reject();
        });
        w.Projects().ManageProjectsActnExecute();
        QCOMPARE(w.Settings().ProjectNames(), QStringList({"Boek"}));
        QVERIFY(!QFile::exists(h.folder + "/wordlists/Ander.txt"));
        QVERIFY(QFile::exists(h.folder + "/wordlists/Boek.txt"));
    }

    void missingDictionary()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "nl;xx_YY"));
        TMainForm &w = h.Show();
        QVERIFY(!w.Spelling().Checking());
        QVERIFY(!w.Action("actCheckSpelling")->isChecked());
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Check spelling"));
        QVERIFY2(h.messages[0].text.contains("xx_YY") && h.messages[0].text.contains("not installed") &&
                     h.messages[0].text.contains("stays off"),
                 qPrintable(h.messages[0].text));
        QVERIFY(!w.Settings().CheckSpelling());
        // Turned on by hand: the same message, still off.
        w.Action("actCheckSpelling")->trigger();
        QVERIFY(!w.Spelling().Checking());
        QVERIFY(!w.Action("actCheckSpelling")->isChecked());
        QCOMPARE(h.messages.size(), 2);
        QCOMPARE(QApplication::focusWidget(), w.Editor());
        // Typing works on, unmarked.
        Type(w.Editor(), "wrod ");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("wrod "));
        QVERIFY(w.Spelling().ShownMarks().isEmpty());
    }

    void nextAndPreviousMisspelling()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        SetText(w, "One wrod here.\nAnd anothr one, and a thrid.");
        QTest::keyClick(w.Editor(), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(w.Editor()->SelText(), QStringLiteral("wrod"));
        QTest::keyClick(w.Editor(), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(w.Editor()->SelText(), QStringLiteral("anothr"));
        QTest::keyClick(w.Editor(), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(w.Editor()->SelText(), QStringLiteral("thrid"));
        // Round to the top again.
        QTest::keyClick(w.Editor(), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(w.Editor()->SelText(), QStringLiteral("wrod"));
        QTest::keyClick(w.Editor(), Qt::Key_F7, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(w.Editor()->SelText(), QStringLiteral("thrid"));
        QTest::keyClick(w.Editor(), Qt::Key_F7, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(w.Editor()->SelText(), QStringLiteral("anothr"));
    }

    void keysStayFree()
    {
        // F7 keeps the font dialog, Ctrl+F7 the default font; the new keys are used once.
        MainFormHarness h;
        TMainForm &w = h.Show();
        QCOMPARE(w.Action("CurFontActn")->shortcut(), QKeySequence(Qt::Key_F7));
        QCOMPARE(w.Action("DefaultFontActn")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));
        QMap<QString, int> uses;
        for (QAction *a : w.findChildren<QAction *>()) {
            for (const QKeySequence &k : a->shortcuts())
                uses[k.toString()] += 1;
        }
        QCOMPARE(uses.value(QKeySequence(Qt::SHIFT | Qt::Key_F7).toString()), 1);
        QCOMPARE(uses.value(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7).toString()), 1);
    }

    void longTextTypingGoesOn()
    {
        // A long text: checking runs in the background while keys are typed; no key is
        // lost and the marks come for the whole text.
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, ProjectIni(h, "en_US"));
        TMainForm &w = h.Show();
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("Paragraph %1 of the recrod, with some more words in it.\n").arg(i);
        w.Editor()->setPlainText(text);
        w.Editor()->moveCursor(QTextCursor::End);
        Type(w.Editor(), "typing on");
        QVERIFY(w.Editor()->toPlainText().endsWith("typing on"));
        WaitIdle(w);
        QCOMPARE(w.Spelling().ShownMarks().size(), 3000);
    }
};

QUILLORA_TEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
