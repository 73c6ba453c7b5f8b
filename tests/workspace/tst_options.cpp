// The options dialog in the real main window, opened with F11: OK writes exactly
// the keys the user changed and applies them at once (the next Enter's step, the
// auto-save timer, hints in every window, the ruler's unit, the Pdf menu, the
// replacement list); Cancel, Escape and the close box write nothing; after any
// of them the next key typed lands in the text.
#include "mainformharness.h"
#include "soundrecorder.h"

#include "common/translator.h"
#include "editor/richedit.h"
#include "editor/ruler.h"
#include "imageview/imgview.h"
#include "options/hintcontrol.h"
#include "options/optionsform.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "typingaids/autoreplacesql.h"
#include "workspace/autoreplacecommands.h"
#include "workspace/imagepanecommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <map>

namespace {
using IniLines = std::map<QString, QString>;

// The configuration file on disk as "section\key" -> value.
IniLines ReadIni(const QString &path)
{
    // Turns the file into a map from "section\key" to value. For example, "[TMainForm]" followed
    // by "ZoomStep=33" gives "TMainForm\ZoomStep" -> "33".
    IniLines lines;
    QString section;
    for (const QByteArray &raw : TestEnv::ReadFile(path).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // A bracketed line starts a new section. Keys that come before any section get an empty
        // section name.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
        } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0) {
            // Lines without '=' (comments such as "; kept") and lines starting with '=' are
            // skipped. When a key repeats, the later value wins.
            lines[section + QLatin1Char('\\') + line.left(eq)] = line.mid(eq + 1);
        }
    }
    return lines;
}

// What changed between two readings, as "section\key=value" (value "<gone>" for a removed key).
QStringList Changes(const IniLines &before, const IniLines &after)
{
    QStringList changes;
    // Keys that are new or have a new value are listed. With before {A=1, B=2} and after {A=1,
    // B=3, C=4}, the result is "B=3" and "C=4".
    for (const auto &[key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != value)
            changes << key + QLatin1Char('=') + value;
    }
    for (const auto &[key, value] : before)
        if (!after.count(key))
            changes << key + QStringLiteral("=<gone>");
    // Sorting makes the result independent of the order of the two loops, so tests can compare it
    // with a sorted literal list.
    changes.sort();
    return changes;
}

// Under X the main window is active again once the modal dialog closes; the offscreen
// platform leaves that to the test. Then the window's own focus decides where keys go.
void BackToWindow(TMainForm &w)
{
    // The short wait lets pending activation events arrive before the active window is checked.
    QTest::qWait(20);
    if (QApplication::activeWindow() != &w) {
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
}

// Presses F11 in the editor and runs drive on the dialog once it is on screen.
// drive ends the dialog; should it not, the dialog is cancelled so that no test hangs.
bool RunOptions(TMainForm &w, const std::function<void(TOptionsForm &)> &drive)
{
    BackToWindow(w);
    // Set only when the dialog was found, was exposed on screen and was handed to drive. A test
    // that opens nothing therefore fails at its QVERIFY.
    bool ran = false;
    // The zero-delay timer is queued before F11 is pressed. The modal dialog's own event loop then
    // fires it while keyClick is still inside the dialog, so drive runs with the dialog open.
    QTimer::singleShot(0, &w, [&] {
        auto *form = w.findChild<TOptionsForm *>();
        if (!form)
            return;
        // The guard also runs on the early return when the dialog never becomes exposed, so a
        // dialog left open cannot block the test.
        const auto guard = qScopeGuard([form] {
            if (form->isVisible())
                form->reject();
        });
        if (!QTest::qWaitForWindowExposed(form))
            return;
        QApplication::setActiveWindow(form);
        ran = true;
        drive(*form);
    });
    // F11 is sent to the editor with focus, so the shortcut reaches the main window as a user's
    // keypress would.
    w.Editor()->setFocus();
    QTest::keyClick(w.Editor(), Qt::Key_F11);
    return ran;
}

// Switches to the page that holds the control (clicks reach visible controls only).
void ShowPageOf(TOptionsForm &f, QWidget *control)
{
    QWidget *page = control;
    // Walks up the parents until it finds a widget whose object name ends in "Tab", which is taken
    // to be the notebook page.
    while (page && !page->objectName().endsWith(QLatin1String("Tab")))
        page = page->parentWidget();
    f.JvPageControl->setCurrentWidget(page);
}

void SetSpin(TOptionsForm &f, QSpinBox *spin, int value)
{
    ShowPageOf(f, spin);
    spin->setFocus();
    // Selecting all first makes the typed digits replace the old value instead of being added to
    // it.
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

void Click(TOptionsForm &f, QAbstractButton *button)
{
    ShowPageOf(f, button);
    // The click lands 6 pixels from the left edge, at half the height, which is on the indicator
    // side of a check box or radio button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void TypeInto(TOptionsForm &f, QLineEdit *edit, const QString &text)
{
    ShowPageOf(f, edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QString WriteTallImage(const QString &folder)
{
    // An image 800 by 4000 pixels with a dark line every 30 rows, starting at row 10. It is tall
    // enough that scrolling by 25 or 70 pixels stays inside it.
    QImage image(800, 4000, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < image.height(); y += 30)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(20, 20, 20));
    const QString path = folder + "/page.png";
    image.save(path);
    return path;
}

// Sends a tooltip request to the widget as hovering the mouse would.
void AskForTooltip(QWidget *widget)
{
    const QPoint at = widget->rect().center();
    // A ToolTip help event at the widget's centre, with both its local and its screen position, as
    // a hovering mouse produces.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
}
}

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Hints and language are global to the application. Restoring them after each test keeps
        // one test's choices out of the next.
        HintControl::Apply(true, 4000);
        Translator::setLanguage(QString());
        QToolTip::hideText();
    }

    void commandInToolsMenuToolbarAndF11()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QAction *options = w.Action(QStringLiteral("OptionsActn"));
        QVERIFY(options);
        QCOMPARE(options->text(), QStringLiteral("&Options..."));
        QCOMPARE(options->toolTip(), QStringLiteral("Options"));
        QCOMPARE(options->shortcut(), QKeySequence(Qt::Key_F11));
        auto *tools = w.menuBar()->findChild<QMenu *>(QStringLiteral("ToolsMenu"));
        QVERIFY(tools && tools->actions().contains(options));
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar"));
        QVERIFY(bar && bar->actions().contains(options));
        QVERIFY(bar->widgetForAction(options));
        bool opened = false;
        // The dialog must be modal, titled "Options" and open on its first page.
        QVERIFY(RunOptions(w, [&](TOptionsForm &f) {
            opened = f.isModal() && f.isVisible() && f.windowTitle() == QStringLiteral("Options");
            QCOMPARE(f.JvPageControl->currentIndex(), 0);
            f.reject();
        }));
        QVERIFY(opened);
        // Made for each use and gone afterwards.
        QVERIFY(!w.findChild<TOptionsForm *>());
    }

    void okWithoutChangesWritesNothingNew()
    {
        MainFormHarness h("[TMainForm]\nNumPixels2Move=40\nMeasurementType=0\nCounterType=1\nCounterValue=6\n");
        TMainForm &w = h.Show();
        // Flushing first puts whatever the window writes at start into the baseline, so only the
        // dialog's writes show up as changes.
        QVERIFY(w.Storage().flush());
        const IniLines before = ReadIni(h.iniPath);
        QVERIFY(RunOptions(w, [](TOptionsForm &f) { QTest::mouseClick(f.OKBtn, Qt::LeftButton); }));
        QCOMPARE(Changes(before, ReadIni(h.iniPath)), QStringList());
    }

    void okWritesExactlyTheChangedKeys()
    {
        MainFormHarness h("[TMainForm]\nNumPixels2Move=25\nMeasurementType=1\nIndentAmount=36\nCounterType=1\n"
                          "CounterValue=6\n");
        TMainForm &w = h.Show();
        QVERIFY(w.Storage().flush());
        const IniLines before = ReadIni(h.iniPath);
        // Five controls are changed on different pages. The expected list then holds exactly the
        // five keys they map to, such as PictStepEdit to ZoomStep and MeasureInches to
        // MeasurementType 0.
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            SetSpin(f, f.NumPixels2Move, 40);
            SetSpin(f, f.PictStepEdit, 20);
            Click(f, f.MeasureInches);
            TypeInto(f, f.NumberingValueEdit, QStringLiteral("10"));
            Click(f, f.TwoPageCheck);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        // The indent kept its length (1.27 cm = 0.50 in = 36 points): not written.
        QCOMPARE(Changes(before, ReadIni(h.iniPath)),
                 (QStringList{"TMainForm\\CounterValue=19", "TMainForm\\MeasurementType=0",
                              "TMainForm\\NumPixels2Move=40", "TMainForm\\TwoPageImage=1", "TMainForm\\ZoomStep=20"}));
        // The new values are also live in the running settings, not only in the file.
        QCOMPARE(w.Settings().NumPixels2Move(), 40);
        QCOMPARE(w.Settings().ZoomStep(), 20);
    }

    void leavingWithoutOkWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void leavingWithoutOkWritesNothing()
    {
        QFETCH(QString, how);
        MainFormHarness h("[TMainForm]\nNumPixels2Move=25\nAutoSave=0\n");
        TMainForm &w = h.Show();
        QVERIFY(w.Storage().flush());
        const IniLines before = ReadIni(h.iniPath);
        // The spin box and three check boxes are changed before leaving, so both a stored change
        // and a live effect (timer, hints) would show if either leaked.
        QVERIFY(RunOptions(w, [&](TOptionsForm &f) {
            SetSpin(f, f.NumPixels2Move, 60);
            Click(f, f.AutoSaveCheck);
            Click(f, f.ShowHintsCheck);
            Click(f, f.AutoReplaceCheck);
            if (how == "cancel")
                QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                f.close();
        }));
        QVERIFY(!w.findChild<TOptionsForm *>());
        QCOMPARE(w.Settings().NumPixels2Move(), 25);
        QVERIFY(!w.Settings().AutoSave());
        // AutoSave was off and its box was clicked, so an active timer would mean the change was
        // applied without OK.
        QVERIFY(!w.AutoSaveTimer()->isActive());
        QVERIFY(HintControl::Enabled());
        QVERIFY(w.Storage().flush());
        QCOMPARE(Changes(before, ReadIni(h.iniPath)), QStringList());
    }

    void nextKeyLandsInTheText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
        QTest::newRow("Enter") << "enter";
    }
    void nextKeyLandsInTheText()
    {
        QFETCH(QString, how);
        MainFormHarness h;
        TMainForm &w = h.Show();
        QVERIFY(RunOptions(w, [&](TOptionsForm &f) {
            // Work in the dialog with the mouse first: a page, a box.
            f.JvPageControl->setCurrentIndex(1);
            f.PictStepEdit->setFocus();
            if (how == "ok")
                QTest::mouseClick(f.OKBtn, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(&f, Qt::Key_Escape);
            else if (how == "enter")
                QTest::keyClick(f.PictStepEdit, Qt::Key_Return);
            else
                f.close();
        }));
        BackToWindow(w);
        // QTRY waits, because focus may return a few events after the dialog ends.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClicks(target, QStringLiteral("xy"));
        // The harness starts with an empty editor, so "xy" is all the text there should be.
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("xy"));
    }

    void pixelsToMoveChangesTheNextEnter()
    {
        // MoveOnEnter on with 25 pixels: each Enter in the editor scrolls the image down by 25.
        MainFormHarness h("[TMainForm]\nMoveOnEnter=1\nNumPixels2Move=25\n");
        TMainForm &w = h.Show();
        const QString page = WriteTallImage(TestEnv::FreshFolder(QStringLiteral("tall")));
        QVERIFY(w.ImageCommands().OpenImageByPath(page));
        TVylImgView *view = w.ImgView();
        w.FocusEditor();
        int pos = view->VertImagePos();
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(view->VertImagePos(), pos + 25);

        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            SetSpin(f, f.NumPixels2Move, 70);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        BackToWindow(w);
        pos = view->VertImagePos();
        // The key goes to whichever widget holds focus after the dialog, as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view->VertImagePos(), pos + 70);

        // Both moves off: Enter leaves the image where it is.
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            Click(f, f.MoveOnEnterCheck);
            // Turning the move off disables the pixel count, which has no use without it.
            QVERIFY(!f.NumPixels2Move->isEnabled());
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        BackToWindow(w);
        pos = view->VertImagePos();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view->VertImagePos(), pos);
    }

    void autoSaveTimerFollowsAtOnce()
    {
        // Auto-save starts off, with an interval of 15 minutes stored.
        MainFormHarness h("[TMainForm]\nAutoSave=0\nAutoSaveInterval=15\n");
        TMainForm &w = h.Show();
        QVERIFY(!w.AutoSaveTimer()->isActive());
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            Click(f, f.AutoSaveCheck);
            SetSpin(f, f.MinutesEdit, 5);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        QVERIFY(w.AutoSaveTimer()->isActive());
        // The 5 entered in the dialog is in minutes: 5 × 60000 = 300000 ms.
        QCOMPARE(w.AutoSaveTimer()->interval(), 5 * 60000);
        QCOMPARE(ReadIni(h.iniPath)["TMainForm\\AutoSaveInterval"], QStringLiteral("5"));
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            Click(f, f.AutoSaveCheck);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        QVERIFY(!w.AutoSaveTimer()->isActive());
    }

    void hintsOnOffAndTheirPauseInEveryWindow()
    {
        MainFormHarness h("[TMainForm]\nShowHints=0\nHintHidePause=3000\n");
        TMainForm &w = h.Show();
        // The stored settings are applied at start.
        QVERIFY(!HintControl::Enabled());
        QCOMPARE(HintControl::HidePause(), 3000);
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar"));
        QWidget *button = bar->widgetForAction(w.Action(QStringLiteral("OptionsActn")));
        QVERIFY(button);
        AskForTooltip(button);
        QVERIFY(!QToolTip::isVisible());

        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            QVERIFY(!f.ShowHintsCheck->isChecked());
            // The pause box is disabled while hints are off and becomes usable once the check box
            // is ticked.
            QVERIFY(!f.HintHideEdit->isEnabled());
            Click(f, f.ShowHintsCheck);
            SetSpin(f, f.HintHideEdit, 1);
            // The dialog's own hints follow only after OK.
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        QVERIFY(HintControl::Enabled());
        // The spin box takes seconds and the setting stores milliseconds: 1 becomes 1000, which is
        // also what the file holds.
        QCOMPARE(HintControl::HidePause(), 1000);
        const IniLines ini = ReadIni(h.iniPath);
        QCOMPARE(ini.at("TMainForm\\ShowHints"), QStringLiteral("1"));
        QCOMPARE(ini.at("TMainForm\\HintHidePause"), QStringLiteral("1000"));
        AskForTooltip(button);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Options"));
        // Hidden after the pause (one second), not Qt's ten.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);

        // Another window of the program: the special characters.
        w.Action(QStringLiteral("actSpecialCharsDlg"))->trigger();
        QWidget *editorWindow = nullptr;
        // The special characters window is found among the visible top-level widgets by its object
        // name.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible() && top->objectName() == QStringLiteral("SpecialCharsForm"))
                editorWindow = top;
        QVERIFY(editorWindow);
        QWidget *withHint = nullptr;
        // Any visible child that has a tooltip will do; the last one found is used.
        for (QWidget *child : editorWindow->findChildren<QWidget *>())
            if (!child->toolTip().isEmpty() && child->isVisible())
                withHint = child;
        QVERIFY(withHint);
        AskForTooltip(withHint);
        QTRY_VERIFY(QToolTip::isVisible());
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            Click(f, f.ShowHintsCheck);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        // Turning hints off again must silence this second window too, not only the main one.
        QVERIFY(!HintControl::Enabled());
        AskForTooltip(withHint);
        QVERIFY(!QToolTip::isVisible());
        // The window is closed so it does not stay open into the next test.
        editorWindow->close();
    }

    void rulerUnitAndIndentFollow()
    {
        MainFormHarness h("[TMainForm]\nMeasurementType=1\nIndentAmount=36\nEditorRulerVisible=1\n");
        TMainForm &w = h.Show();
        auto *ruler = w.findChild<TVylRichEditRuler *>();
        QVERIFY(ruler);
        // The stored MeasurementType of 1 is passed on to the ruler as unit 1.
        QCOMPARE(ruler->Unit(), 1);
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            Click(f, f.MeasureInches);
            // The value is set directly, and after the switch it is read in inches: 0.25 in × 72
            // points per inch = 18 points, the IndentAmount checked below.
            f.IndentEdit->setValue(0.25);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        QCOMPARE(ruler->Unit(), 0);
        QCOMPARE(w.Settings().MeasurementType(), 0);
        QCOMPARE(w.Settings().IndentAmount(), 18);
    }

    void pdfResolutionAndItsMenuMarks()
    {
        // The recorder is created before the window, so it catches sounds the dialog makes.
        TSoundRecorder sounds;
        MainFormHarness h("[TMainForm]\nPdfResolution=75\n");
        TMainForm &w = h.Show();
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            f.JvPageControl->setCurrentIndex(5);
            QLineEdit *edit = f.cbResolution->lineEdit();
            edit->setFocus();
            edit->selectAll();
            // The box refuses the letter: "3x00" leaves "300", and the refused key makes the one
            // beep counted below.
            QTest::keyClicks(edit, QStringLiteral("3x00"));
            QCOMPARE(edit->text(), QStringLiteral("300"));
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        QCOMPARE(sounds.Count("beep"), 1);
        QCOMPARE(w.Settings().PdfResolution(), 300);
        int checked = 0;
        // Exactly one checkable action whose text contains "300" is checked, so the Pdf menu's
        // mark follows the new resolution.
        for (QAction *action : w.findChildren<QAction *>())
            if (action->isCheckable() && action->isChecked() && action->text().contains(QStringLiteral("300")))
                ++checked;
        QCOMPARE(checked, 1);
        // An emptied box leaves the resolution as it was.
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            f.JvPageControl->setCurrentIndex(5);
            f.cbResolution->lineEdit()->clear();
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        QCOMPARE(w.Settings().PdfResolution(), 300);
    }

    void newReplacementListNamedInTheDialog()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // The replacer is given a scroll-lock query that always answers false, whatever the
        // machine's real key state is.
        w.AutoReplace().SetScrollLockState([] { return false; });
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            Click(f, f.AutoReplaceCheck);
            TypeInto(f, f.ReplaceFileEdit, QStringLiteral("mylist.txt"));
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        // The file named "mylist.txt" is kept as "mylist.qad" in the program's data folder. That
        // folder is XDG_DATA_HOME/Quillora when the variable is set, else
        // HOME/.local/share/Quillora.
        const QString expected = TestEnv::Home() + QStringLiteral("/.local/share/Quillora/mylist.qad");
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        const QString list = dataHome.isEmpty() ? expected : dataHome + QStringLiteral("/Quillora/mylist.qad");
        QCOMPARE(w.Settings().AutoReplaceFile(), list);
        QVERIFY(w.Settings().AutoReplace());
        QCOMPARE(ReadIni(h.iniPath)["TMainForm\\AutoReplaceFile"], list);
        // The list takes entries at once and replaces while typing.
        auto *store = dynamic_cast<TVylAutoReplaceSql *>(w.Settings().AutoReplaceStore());
        QVERIFY(store);
        store->Add(QStringLiteral("teh"), QStringLiteral("the"));
        // Adding the first entry creates the list file on disk.
        QVERIFY(QFileInfo::exists(list));
        BackToWindow(w);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("teh "));
        // The space after "teh" sets off the replacement.
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("the "));
    }

    void languageChosenAndConfirmedSwitchesTheWindow()
    {
        const QString locale = TestEnv::FreshFolder(QStringLiteral("locale"));
        // A locale folder laid out as <language>/LC_MESSAGES holding a catalogue with two
        // translated strings: the Tools menu title and "Options".
        QDir().mkpath(locale + "/nl/LC_MESSAGES");
        // Compiled by the same tool that builds the shipped catalogues.
        const QString po = locale + "/nl.po";
        TestEnv::WriteFile(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                               "msgid \"&Tools\"\nmsgstr \"&Extra\"\n\nmsgid \"Options\"\nmsgstr \"Opties\"\n");
        // QProcess::execute gives a non-zero result both when msgfmt fails and when it cannot be
        // started, and both cases skip the test.
        if (QProcess::execute(QStringLiteral("msgfmt"), {QStringLiteral("-o"), locale + "/nl/LC_MESSAGES/default.mo", po}) != 0)
            QSKIP("msgfmt (gettext) is not installed");
        Translator::setLocaleFolder(locale);
        MainFormHarness h;
        TMainForm &w = h.Show();
        auto *tools = w.menuBar()->findChild<QMenu *>(QStringLiteral("ToolsMenu"));
        QCOMPARE(tools->title(), QStringLiteral("&Tools"));
        QVERIFY(RunOptions(w, [](TOptionsForm &f) {
            f.JvPageControl->setCurrentIndex(3);
            const auto items = f.AvailableLanguagesList->findItems(QStringLiteral("Nederlands"), Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            f.AvailableLanguagesList->setCurrentItem(items.constFirst());
            // Selecting the language already translates the dialog's own title, before OK is
            // pressed.
            QCOMPARE(f.windowTitle(), QStringLiteral("Opties"));
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        }));
        // After OK the main window's menus switch too, without a restart.
        QCOMPARE(tools->title(), QStringLiteral("&Extra"));
        const IniLines ini = ReadIni(h.iniPath);
        // A missing Language key reads as an empty string, so the comparison fails instead of
        // throwing from at().
        QCOMPARE(ini.count("TMainForm\\Language") ? ini.at("TMainForm\\Language") : QString(), QStringLiteral("nl"));
        // The Dutch help is built beside the program: it goes with the language.
        QVERIFY2(w.Settings().HelpFilePath().endsWith(QStringLiteral("/helpnl.chm")), qPrintable(w.Settings().HelpFilePath()));
        // The locale folder is process-wide, so it is reset here; cleanup() resets the language
        // itself.
        Translator::setLocaleFolder(QString());
    }
};

QUILLORA_TEST_MAIN(TestOptions)
#include "tst_options.moc"
