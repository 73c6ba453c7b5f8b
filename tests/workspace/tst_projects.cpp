// Projects and the project timer in the real main window: new-project names, switching
// with the save question (Cancel and a failed save stop it), switching to "(none)",
// the timer's pause and resume by the foreground and by typing (on an injected
// clock), the manage-projects dialog and the time per image.
#include "mainformharness.h"

#include "common/inputbox.h"
#include "editor/richedit.h"
#include "settings/inifile.h"
#include "settings/settingsmanager.h"
#include "common/filedialogs.h"
#include "workspace/imagepanecommands.h"
#include "workspace/imagetimereport.h"
#include "workspace/manageprojectsform.h"
#include "workspace/projectcommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include <unistd.h>

namespace {
// Reads one key through IniFile and returns "<unreadable>" when the file fails to load and
// "<missing>" when the key is absent, so a test can tell a missing key from an empty value.
QString iniValue(const QString &ini, const QString &section, const QString &key)
{
    IniFile file;
    if (!file.load(ini))
        return QStringLiteral("<unreadable>");
    return file.value(section, key, QStringLiteral("<missing>"));
}

// Collects the combo's item texts in display order so a whole list can be compared at once.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Two projects, Alpha (selected) and Beta, each with a text of its own; "(none)" has a third.
QByteArray twoProjects(const QString &folder)
{
    // Writes alpha.rtf, beta.rtf and none.rtf, each an RTF whose plain text is "text of " plus the
    // name, so the editor content shows which scope was loaded.
    for (const char *name : {"alpha", "beta", "none"})
        TestEnv::WriteFile(folder + "/" + name + ".rtf", QByteArray("{\\rtf1\\ansi text of ") + name + "}");
    // Alpha's saved caret is 3 and Beta's is 5, so a test can see which section a switch reads;
    // the top-level LastEditFile is the "(none)" scope's text.
    return QStringLiteral("[TMainForm]\nProjectName=Alpha\nLastEditFile=%1/none.rtf\n"
                          "[TMainForm\\Projects]\nCount=2\nItem0=Alpha\nItem1=Beta\n"
                          "[TMainForm\\Projects\\Alpha]\nLastEditFile=%1/alpha.rtf\nLastEditPos=3\nDescription=First book\n"
                          "[TMainForm\\Projects\\Beta]\nLastEditFile=%1/beta.rtf\nLastEditPos=5\n")
        .arg(folder)
        .toUtf8();
}

// Answers input boxes from a queue (an empty optional answer is Cancel) and records them.
struct InputAnswers {
    // The answerer records every box shown, even one it then refuses. An empty queue or a null
    // QString returns false (Cancel). A non-null empty string is still given as an answer.
    InputAnswers()
    {
        SetInputAnswerer([this](const ShownInput &shown, QString &value) {
            shown_ << shown;
            if (answers.isEmpty())
                return false;
            const QString answer = answers.takeFirst();
            if (answer.isNull())
                return false;
            value = answer;
            return true;
        });
    }
    // The lambda captures this, so the answerer is cleared here; a later box must not reach a
    // destroyed object.
    ~InputAnswers() { SetInputAnswerer({}); }
    QStringList answers;
    QList<ShownInput> shown_;
};

// Selects a project the way a user would. setCurrentIndex alone does not emit activated, so the
// signal is emitted by hand to run the switching code.
void pick(ProjectCommands &projects, const QString &name)
{
    QComboBox *combo = projects.ProjectsCombo();
    const int index = combo->findText(name);
    // A failed QVERIFY2 returns only from this helper, so callers then see its failure in their
    // own checks.
    QVERIFY2(index >= 0, qPrintable(name));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}
} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private slots:
    void toolbarShowsTheProjects()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        ProjectCommands &projects = w.Projects();
        QCOMPARE(comboItems(projects.ProjectsCombo()), (QStringList{"Alpha", "Beta", "(none)"}));
        QCOMPARE(projects.ProjectsCombo()->currentText(), QStringLiteral("Alpha"));
        // The tooltip is the project name, a newline, then the Description from the project's
        // section.
        QCOMPARE(projects.ProjectsCombo()->toolTip(), QStringLiteral("Alpha\nFirst book"));
        QCOMPARE(projects.ProjectLabel()->text(), QStringLiteral("Project:"));
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("ProjectBar"));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(w.Action(QStringLiteral("NewProjectActn")));
        QCOMPARE(w.Action(QStringLiteral("ManageProjectsActn"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        // The timer is off: the label is empty.
        QCOMPARE(projects.lblTime()->text(), QString());
    }

    void newProjectNames_data()
    {
        QTest::addColumn<QString>("name");
        // Every row makes a new project from Alpha and Beta. A non-empty caption names the one
        // message expected; an empty caption means the name must be accepted.
        QTest::addColumn<QString>("caption"); // of the refusal; empty: created
        QTest::newRow("full stop") << "Chapter 2.1" << "Invalid project name";
        QTest::newRow("colon") << "a:b" << "Invalid project name";
        QTest::newRow("slash") << "a/b" << "Invalid project name";
        QTest::newRow("backslash") << "a\\b" << "Invalid project name";
        QTest::newRow("brackets") << "[x]" << "Invalid project name";
        QTest::newRow("wildcards") << "x*?" << "Invalid project name";
        QTest::newRow("empty") << "" << "Invalid project name";
        // Duplicates are found without regard to letter case, and "(none)" counts as taken.
        QTest::newRow("existing in other case") << "BETA" << "New project";
        QTest::newRow("the none entry") << "(none)" << "New project";
        QTest::newRow("valid") << "Wills 1750 & co" << "";
        // Blanks around a name are no part of it.
        QTest::newRow("blanks around") << "  Second " << "";
        QTest::newRow("existing with blanks") << " beta  " << "New project";
        QTest::newRow("only blanks") << "   " << "Invalid project name";
        // Its files (time per image, desktop shortcut) could not be made.
        QTest::newRow("300 characters") << QString(300, QLatin1Char('n')) << "Invalid project name";
        // 120 characters of two bytes each make 240 bytes, so this is refused while 200 one-byte
        // characters pass. The length limit therefore falls on UTF-8 bytes, between 200 and 240.
        QTest::newRow("too long in UTF-8") << QString(120, QChar(0x00e9)) << "Invalid project name";
        QTest::newRow("longest that fits") << QString(200, QLatin1Char('n')) << "";
    }
    void newProjectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        InputAnswers input;
        // Only one answer is queued, so the second trigger at the end of the test meets an empty
        // queue and counts as Cancel.
        input.answers << name;
        w.Action(QStringLiteral("NewProjectActn"))->trigger();
        QCOMPARE(input.shown_.size(), 1);
        QCOMPARE(input.shown_[0].caption, QStringLiteral("Enter a name for this project"));
        QCOMPARE(input.shown_[0].prompt, QStringLiteral("Name of project: "));
        if (caption.isEmpty()) {
            QVERIFY(h.messages.isEmpty());
            // The stored name is the trimmed one, e.g. "  Second " becomes "Second".
            QCOMPARE(w.Settings().ProjectName(), name.trimmed());
            QCOMPARE(w.Projects().ProjectsCombo()->currentText(), name.trimmed());
            // Two projects from the ini plus the new one.
            QCOMPARE(w.Settings().ProjectNames().size(), 3);
            // The section, the list entry and the current name are one and the same.
            QVERIFY(h.Close());
            // A restart reads everything back from disk, so this proves the new project was
            // written, not only held in memory.
            TMainForm &again = h.Restart();
            QCOMPARE(again.Settings().ProjectName(), name.trimmed());
            // MoveOnEnter stands in for any per-project key. Finding it under the trimmed section
            // name shows the section was made under that name.
            QCOMPARE(iniValue(h.iniPath, "TMainForm\\Projects\\" + name.trimmed(), "MoveOnEnter") != "<missing>",
                     true);
            return;
        } else {
            // A refused name gives one message, and the current project and the project count stay
            // as they were.
            QCOMPARE(h.messages.size(), 1);
            QCOMPARE(h.messages[0].caption, caption);
            QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha"));
            QCOMPARE(w.Settings().ProjectNames().size(), 2);
            // The keyboard is back in the editor after the refusal.
            QTRY_VERIFY(w.Editor()->hasFocus());
        }
        // Cancel creates nothing and says nothing.
        h.messages.clear();
        w.Action(QStringLiteral("NewProjectActn"))->trigger();
        QVERIFY(h.messages.isEmpty());
    }

    // Selection start 7 is stored for Alpha, and Beta's stored 5 must come back after the switch.
    void switchingOpensTheOtherProjectsText()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("text of alpha"));
        w.Editor()->SetSelection(7, 0);
        pick(w.Projects(), QStringLiteral("Beta"));
        QVERIFY(h.messages.isEmpty());
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Beta"));
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("text of beta"));
        QCOMPARE(w.Editor()->SelStart(), 5);
        QVERIFY(w.Editor()->hasFocus());
        // The old project's work state went into its own section, and to disk.
        QCOMPARE(iniValue(h.iniPath, "TMainForm\\Projects\\Alpha", "LastEditPos"), QStringLiteral("7"));
        QCOMPARE(iniValue(h.iniPath, "TMainForm", "ProjectName"), QStringLiteral("Beta"));

        // "(none)" loads the program-wide scope.
        pick(w.Projects(), QStringLiteral("(none)"));
        // The "(none)" entry maps to an empty project name, not to a project called "(none)".
        QCOMPARE(w.Settings().ProjectName(), QString());
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("text of none"));
        QCOMPARE(w.Projects().ProjectsCombo()->currentText(), QStringLiteral("(none)"));

        // Typing goes into the editor after the switch.
        QTest::keyClicks(QApplication::focusWidget(), "X");
        QCOMPARE(w.Editor()->toPlainText().count('X'), 1);
    }

    void cancelOrAFailedSaveKeepsTheProject_data()
    {
        // Cancel stops the switch at the question. Yes tries to save the modified text, and that
        // save is made to fail.
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("Yes, and the save fails") << int(QMessageBox::Yes);
    }
    void cancelOrAFailedSaveKeepsTheProject()
    {
        QFETCH(int, answer);
        MainFormHarness h;
        // The texts live in their own folder so that removing it makes the save fail without
        // touching the ini.
        const QString textFolder = TestEnv::FreshFolder(QStringLiteral("texts"));
        QByteArray ini = twoProjects(textFolder);
        TestEnv::WriteFile(h.iniPath, ini);
        TMainForm &w = h.Show();
        // The typed keys modify the document, so the switch must ask whether to save.
        QTest::keyClicks(w.Editor(), "typed ");
        const QString typed = w.Editor()->toPlainText();
        // The caret position is kept so the later insertion can be checked at the same spot.
        const int caret = w.Editor()->textCursor().position();
        // The text's folder vanishes: saving it cannot succeed.
        if (answer == QMessageBox::Yes)
            QVERIFY(QDir(textFolder).removeRecursively());
        // Answers are used in order: first the save question, then, for Yes, the OK that closes
        // the save error.
        h.answers << QMessageBox::StandardButton(answer);
        if (answer == QMessageBox::Yes)
            h.answers << QMessageBox::Ok; // the save error
        // The project is picked in the combo, which has the keyboard meanwhile.
        w.Projects().ProjectsCombo()->setFocus();
        pick(w.Projects(), QStringLiteral("Beta"));
        QVERIFY(!h.messages.isEmpty());
        QCOMPARE(h.messages[0].caption, QStringLiteral("Save file?"));
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha"));
        QCOMPARE(w.Projects().ProjectsCombo()->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(w.Editor()->toPlainText(), typed);
        // The text stays modified, since nothing was saved.
        QVERIFY(w.Editor()->document()->isModified());
        // The next keys go into the text, not into the combo.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), " b");
        // The text is e.g. "typed text of alpha" with the caret after "typed ", so " b" must land
        // at that same caret, not at the end.
        QCOMPARE(w.Editor()->toPlainText(), typed.left(caret) + " b" + typed.mid(caret));
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha"));
    }

    void renamingNeverMergesProjects()
    {
        MainFormHarness h;
        QByteArray ini = twoProjects(h.folder);
        // An older file whose section kept a blank the list entry lost.
        ini.replace("Count=2\n", "Count=3\nItem2=Second \n");
        TestEnv::WriteFile(h.iniPath, ini + "[TMainForm\\Projects\\Second ]\nDescription=the second\n");
        TMainForm &w = h.Show();
        {
            TManageProjectsForm form(w.Settings(), &w);
            QListWidget *list = form.ProjectsListBox();
            list->setCurrentRow(0);
            QCOMPARE(list->currentItem()->text(), QStringLiteral("Alpha"));
            InputAnswers input;
            // " second" clashes with "Second" after trimming and without regard to case, and "Beta
            // " clashes with Beta, so both are refused. "  Gamma  " is taken as "Gamma".
            input.answers << " second" << "Beta " << "  Gamma  ";
            // Row 0 (Alpha, the current project) is renamed, so a successful rename changes the
            // current project name.
            form.RenameBtnClick();
            form.RenameBtnClick();
            QCOMPARE(h.messages.size(), 2);
            QCOMPARE(h.messages[0].caption, QStringLiteral("Rename project"));
            QCOMPARE(h.messages[1].caption, QStringLiteral("Rename project"));
            QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha"));
            form.RenameBtnClick();
            QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Gamma"));
        }
        QVERIFY(h.Close());
        TMainForm &again = h.Restart();
        QStringList names = again.Settings().ProjectNames();
        names.sort();
        // Sorted because rename order is not under test. "Second" comes back without its blank and
        // Gamma keeps Alpha's data, so the two never merged.
        QCOMPARE(names, (QStringList{"Beta", "Gamma", "Second"}));
        QCOMPARE(again.Settings().ReadProjectText("Gamma", "Description"), QStringLiteral("First book"));
        QCOMPARE(again.Settings().ReadProjectText("Second", "Description"), QStringLiteral("the second"));
        // The project named on the command line, with blanks around as a launcher may pass it.
        QVERIFY(h.Close());
        // The window is destroyed before the startup options change, so Show builds a fresh window
        // that reads them.
        h.window.reset();
        Startup().ConfigurationFilePath = h.iniPath;
        // The command-line name is matched after trimming, so " second " selects Second.
        Startup().StartupProjectName = QStringLiteral(" second ");
        TMainForm &third = h.Show();
        QCOMPARE(third.Settings().ProjectName().trimmed(), QStringLiteral("Second"));
    }

    void reportAndItsExportShowOneSnapshot()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("images"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(dir + "/p1.png"));
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/p1.png"));
        ProjectCommands &projects = w.Projects();
        // SetClock makes the timer read this variable, so the elapsed time is set by the test and
        // not by the wall clock.
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        projects.SetClock([&now] { return now; });
        w.Action(QStringLiteral("actToggleProjectTimer"))->trigger();
        w.Editor()->setFocus();
        // One Return in the editor is counted as one line for the open image.
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        now = now.addSecs(30);
        projects.TimerTick();
        // The report is built after 30 s, so it holds that moment's values.
        TImageTimeReportForm report(projects.TimeLog(), QStringLiteral("Alpha"), &w);
        // The timer goes on while the report is open.
        now = now.addSecs(20);
        projects.TimerTick();
        // The live log has 30 + 20 = 50 s, yet the table and the CSV below still show 30 s. Report
        // and export share one snapshot.
        QCOMPARE(projects.TimeLog().TotalSeconds(), 50.0);
        const QString csvPath = h.folder + "/report.csv";
        // The file dialog is answered with a fixed path and reset right after, so later dialogs
        // are not answered by this lambda.
        SetFileDialogAnswerer([&csvPath](const FileDialogOptions &) {
            FileDialogResult result;
            result.accepted = true;
            result.fileName = csvPath;
            return result;
        });
        const bool exported = report.ExportCsv();
        SetFileDialogAnswerer({});
        QVERIFY(exported);
        QCOMPARE(report.Table()->rowCount(), 1);
        QCOMPARE(report.Table()->item(0, 1)->text(), QStringLiteral("0:00:30"));
        const QByteArray csv = TestEnv::ReadFile(csvPath);
        // The CSV fields checked are image time as text, the seconds, and the line count. The
        // Total row repeats them for the one image.
        QVERIFY2(csv.contains(",0:00:30,30,1,"), csv.constData());
        QVERIFY2(csv.contains("Total,0:00:30,30,1,"), csv.constData());
    }

    void anUnwritableTimeLogIsToldOnceAndNeverTrapsTheUser()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("images"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(dir + "/p1.png"));
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/p1.png"));
        ProjectCommands &projects = w.Projects();
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        projects.SetClock([&now] { return now; });
        w.Action(QStringLiteral("actToggleProjectTimer"))->trigger();
        now = now.addSecs(40);
        projects.TimerTick();
        // A folder stands where the log goes.
        const QString log = QFileInfo(h.iniPath).absolutePath() + "/imagetimes/Alpha.tsv";
        QFile::remove(log);
        QVERIFY(QDir().mkpath(log));
        h.messages.clear();
        // The first failed save blocks the switch and shows exactly one message.
        QVERIFY(!projects.SwitchToProject(QStringLiteral("Beta")));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Time per image"));
        // Told once: the next switch goes on, the log stays in memory.
        QVERIFY(projects.SwitchToProject(QStringLiteral("Beta")));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Beta"));
        QVERIFY(projects.SwitchToProject(QStringLiteral("Alpha")));
        // Back on Alpha, the 40 s from before the failures are still there.
        QCOMPARE(projects.TimeLog().TotalSeconds(), 40.0);
        QCOMPARE(h.messages.size(), 1);
        // Once the file can be written it is saved.
        QVERIFY(QDir(log).removeRecursively());
        // Once the folder is gone the next switch writes the file, still with no further message.
        QVERIFY(projects.SwitchToProject(QStringLiteral("Beta")));
        QVERIFY(QFileInfo(log).isFile());
        QVERIFY(h.messages.size() == 1);
    }

    void timerFollowsTheForeground()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        ProjectCommands &projects = w.Projects();
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        projects.SetClock([&now] { return now; });
        TSettingsManager &s = w.Settings();

        w.Action(QStringLiteral("actToggleProjectTimer"))->trigger();
        QVERIFY(s.TimerEnabled() && !s.TimerPaused());
        // ProjTime is the ticking timer. It runs only while the project timer counts.
        QVERIFY(projects.ProjTime()->isActive());
        QVERIFY(w.Action(QStringLiteral("actToggleProjectTimer"))->isChecked());
        now = now.addSecs(10);
        projects.TimerTick();
        // The label shows minutes:seconds padded with blanks; 10 s gives " 0:10 ".
        QCOMPARE(projects.lblTime()->text(), QStringLiteral(" 0:10 "));

        // Away: paused by itself, the time away does not count.
        projects.ApplicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(s.TimerPaused());
        QVERIFY(projects.TimerAutoPaused());
        QVERIFY(!projects.ProjTime()->isActive());
        QCOMPARE(projects.lblTime()->text(), QStringLiteral(" 0:10  (paused)"));
        // The 3600 s spent away are not counted. After 5 more seconds in the foreground the total
        // is 10 + 5 = 15, shown as " 0:15 ".
        now = now.addSecs(3600);
        projects.ApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!s.TimerPaused());
        now = now.addSecs(5);
        QCOMPARE(s.FormatElapsedTime(), QStringLiteral(" 0:15 "));

        // Paused by the user: the foreground does not resume it ...
        w.Action(QStringLiteral("actToggleProjectTimer"))->trigger();
        QVERIFY(s.TimerPaused());
        projects.ApplicationStateChanged(Qt::ApplicationInactive);
        projects.ApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(s.TimerPaused());
        // ... nor typing, unless "Resume timer when typing" is set.
        w.Editor()->setFocus();
        QTest::keyClicks(w.Editor(), "a");
        QVERIFY(s.TimerPaused());
        // With "Resume timer when typing" on, one key ends the user pause. The clock did not move,
        // so the total stays 0:15.
        w.Action(QStringLiteral("actResumeTimerWhenTyping"))->trigger();
        QVERIFY(w.Action(QStringLiteral("actResumeTimerWhenTyping"))->isChecked());
        QTest::keyClicks(w.Editor(), "b");
        QVERIFY(!s.TimerPaused());
        QCOMPARE(s.FormatElapsedTime(), QStringLiteral(" 0:15 "));

        // Reset keeps it running from 0; stop empties the label.
        h.answers << QMessageBox::Yes;
        w.Action(QStringLiteral("actResetProjectTimer"))->trigger();
        now = now.addSecs(2);
        QCOMPARE(s.FormatElapsedTime(), QStringLiteral(" 0:02 "));
        // Stop also asks. No keeps the timer on, and Yes turns it off, clears the label and
        // disables Reset.
        h.answers << QMessageBox::No;
        w.Action(QStringLiteral("actStopProjectTimer"))->trigger();
        QVERIFY(s.TimerEnabled());
        h.answers << QMessageBox::Yes;
        w.Action(QStringLiteral("actStopProjectTimer"))->trigger();
        QVERIFY(!s.TimerEnabled());
        QCOMPARE(projects.lblTime()->text(), QString());
        QVERIFY(!w.Action(QStringLiteral("actResetProjectTimer"))->isEnabled());
        QCOMPARE(h.messages.last().caption, QStringLiteral("Stop project timer"));
    }

    void runningTimerWaitsForTheForegroundAtStart()
    {
        MainFormHarness h;
        QByteArray ini = twoProjects(h.folder);
        // The Alpha section says the timer was on and not paused at the last exit.
        ini.replace("Description=First book\n", "Description=First book\nTimerEnabled=1\nTimerPaused=0\n");
        TestEnv::WriteFile(h.iniPath, ini);
        // Create builds the window without showing it, so StartupTimer runs before the window is
        // in the foreground.
        TMainForm &w = h.Create();
        // Not shown yet, not in the foreground: the start leaves it paused by itself.
        w.Projects().StartupTimer();
        // The test system may already report the application as active, so the auto-pause is
        // checked only when it is not.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
            QVERIFY(w.Settings().TimerPaused());
            QVERIFY(w.Projects().TimerAutoPaused());
        }
        // Entering the foreground resumes a start-time auto-pause and restarts ProjTime.
        w.Projects().ApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!w.Settings().TimerPaused());
        QVERIFY(w.Projects().ProjTime()->isActive());
    }

    void manageProjects()
    {
        MainFormHarness h;
        QByteArray ini = twoProjects(h.folder);
        // Betamax starts with "Beta", so deleting Beta must remove only the section whose name
        // matches in full.
        ini.replace("Count=2\n", "Count=3\nItem2=Betamax\n");
        TestEnv::WriteFile(h.iniPath, ini + "[TMainForm\\Projects\\Betamax]\nDescription=keep\n");
        TMainForm &w = h.Show();
        TManageProjectsForm form(w.Settings(), &w);
        QListWidget *list = form.ProjectsListBox();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Alpha"));
        // The selected project cannot be deleted.
        QVERIFY(!form.DeleteBtn()->isEnabled());
        QVERIFY(form.RenameBtn()->isEnabled());
        QCOMPARE(form.DescriptionField()->text(), QStringLiteral("First book"));
        QCOMPARE(form.TextfileField()->text(), h.folder + "/alpha.rtf");

        // Renaming in other letter case only changes nothing; an invalid name is refused.
        InputAnswers input;
        // "ALPHA" differs only in case and changes nothing without a message. "Al.pha" is invalid
        // and "beta" exists, which makes two messages. "Alpha Omega" is accepted.
        input.answers << "ALPHA" << "Al.pha" << "beta" << "Alpha Omega";
        form.RenameBtnClick();
        form.RenameBtnClick();
        form.RenameBtnClick();
        QCOMPARE(input.shown_[0].caption, QStringLiteral("Rename project"));
        QCOMPARE(h.messages.size(), 2);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Invalid project name"));
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha"));
        form.RenameBtnClick();
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha Omega"));
        // The list is filled anew (the new name at the end) and the same row selected.
        QCOMPARE(list->item(2)->text(), QStringLiteral("Alpha Omega"));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(w.Settings().ReadProjectText("Alpha Omega", "Description"), QStringLiteral("First book"));

        // Another project goes, with its section only.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Beta"));
        QVERIFY(form.DeleteBtn()->isEnabled());
        h.messages.clear();
        h.answers << QMessageBox::Yes;
        // The Yes queued above confirms the deletion.
        form.DeleteBtnClick();
        QCOMPARE(h.messages[0].text, QStringLiteral("Do you really want to delete project Beta?"));
        QCOMPARE(list->count(), 2);
        // With Beta gone the list has Betamax and Alpha Omega, and Delete is disabled again.
        QVERIFY(!form.DeleteBtn()->isEnabled());
        QVERIFY(!w.Settings().ProjectNames().contains("Beta"));
        QCOMPARE(w.Settings().ReadProjectText("Betamax", "Description"), QStringLiteral("keep"));

        // Sorting is remembered.
        form.SortedCheck()->click();
        QVERIFY(w.Settings().SortProjects());

        // Desktop shortcuts go into the folders given.
        const QString desktop = TestEnv::FreshFolder(QStringLiteral("Desktop"));
        // The shortcut folders and the executable are set on the form, so the shortcut lands in a
        // fresh test folder.
        form.SetShortcutFolders({desktop});
        form.SetExecutable(QStringLiteral("/usr/bin/quillora"));
        list->setCurrentRow(list->count() - 1);
        form.CreateShortcutBtnClick();
        // The shortcut is named after the application title, " - " and the selected project's
        // name, and must be an executable .desktop file.
        const QString file = desktop + "/" + AppInfo::ApplicationTitle() + " - " + list->currentItem()->text() + ".desktop";
        QVERIFY2(QFileInfo(file).isExecutable(), qPrintable(file));
    }

    void timePerImage()
    {
        MainFormHarness h;
        TestEnv::WriteFile(h.iniPath, twoProjects(h.folder));
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("images"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(dir + "/p1.png"));
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/p1.png"));
        ProjectCommands &projects = w.Projects();
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        projects.SetClock([&now] { return now; });
        w.Action(QStringLiteral("actToggleProjectTimer"))->trigger();
        w.Editor()->setFocus();
        // One Return while the image is open counts one line for it.
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        now = now.addSecs(30);
        projects.TimerTick();
        // After 30 s there is one entry: the image's full path, 30 seconds and 1 line.
        const QList<ImageTimeEntry> entries = projects.TimeLog().Entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].image, dir + "/p1.png");
        QCOMPARE(entries[0].seconds, 30.0);
        QCOMPARE(entries[0].lines, 1);
        // A log that cannot be written (a folder stands where it goes) is reported, and the
        // project and its log stay.
        const QString log = QFileInfo(h.iniPath).absolutePath() + "/imagetimes/Alpha.tsv";
        QFile::remove(log);
        QVERIFY(QDir().mkpath(log));
        h.messages.clear();
        // When the log cannot be saved, the switch fails and Alpha stays current. The message
        // names the log path, and the 30 s stay in memory.
        QVERIFY(!projects.SwitchToProject(QStringLiteral("Beta")));
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Alpha"));
        QVERIFY(!h.messages.isEmpty());
        QCOMPARE(h.messages.last().caption, QStringLiteral("Time per image"));
        QVERIFY2(h.messages.last().text.contains(log), qPrintable(h.messages.last().text));
        QCOMPARE(projects.TimeLog().TotalSeconds(), 30.0);
        // The folder is removed so the log can be written when the window closes.
        QVERIFY(QDir(log).removeRecursively());
        // Kept per project across a restart.
        QVERIFY(h.Close());
        TMainForm &again = h.Restart();
        // After the restart Alpha's log is read from its file, which holds the same 30 s.
        QCOMPARE(again.Projects().TimeLog().TotalSeconds(), 30.0);
    }
};

QUILLORA_TEST_MAIN(TestProjects)
#include "tst_projects.moc"
