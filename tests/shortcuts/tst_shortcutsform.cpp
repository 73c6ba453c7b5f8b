// "Keyboard shortcuts...": every named command with its keys, a key captured and
// given to a command, a conflict asked about, a key that types text refused, resets,
// and only the changes kept in the configuration file across a restart.
#include "mainformharness.h"

#include "common/actionmanager.h"
#include "editor/richedit.h"
#include "settings/inifile.h"
#include "shortcuts/shortcutcommands.h"
#include "shortcuts/shortcutsform.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

namespace {
const QKeySequence CtrlAltT(Qt::CTRL | Qt::ALT | Qt::Key_T);
const QKeySequence CtrlShiftT(Qt::CTRL | Qt::SHIFT | Qt::Key_T);

// Opens the editor through its command and runs work on it while it is shown.
void WithEditor(TMainForm &w, const std::function<void(TShortcutsForm &)> &work)
{
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
        auto *form = qobject_cast<TShortcutsForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        work(*form);
        ran = true;
    });
    w.Action(QStringLiteral("actKeyboardShortcuts"))->trigger();
    QVERIFY(ran);
    // Under X the window is active again once the dialog closes; offscreen the test does it.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QString StoredKey(const QString &ini, const QString &name)
{
    IniFile file;
    if (!file.load(ini))
        return QStringLiteral("<unreadable>");
    return file.value(QStringLiteral("Shortcuts"), name, QStringLiteral("<missing>"));
}
}

class TestShortcutsForm : public QObject {
    Q_OBJECT
private slots:
    void listsEveryNamedCommandWithItsKeys()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TShortcutsForm form(w.Actions().Actions(), &w);
        QTreeWidget *list = form.List();
        QVERIFY(list->topLevelItemCount() > 80);
        QStringList captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        for (const char *caption : {"Open rtf textfile...", "Select textcolor", "Keyboard shortcuts...", "Fit width"})
            QVERIFY2(captions.contains(QLatin1String(caption)), caption);
        const int row = captions.indexOf(QStringLiteral("Save as..."));
        QCOMPARE(list->topLevelItem(row)->text(1), KeyBindings::ToNativeText({QKeySequence(Qt::Key_F2),
                                                                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}));
        QCOMPARE(list->topLevelItem(row)->text(2), list->topLevelItem(row)->text(1));
    }

    void reboundKeyWorksAndSurvivesARestart()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QAction *colour = w.Action(QStringLiteral("actTextColorBtn"));
        QCOMPARE(colour->shortcut(), CtrlAltT);
        WithEditor(w, [&](TShortcutsForm &form) {
            // The key as the user gives it: chosen row, key pressed in the capture field, Assign.
            form.SelectCommand(QStringLiteral("actTextColorBtn"));
            form.KeyEdit()->setFocus();
            QTest::keyClick(form.KeyEdit(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
            form.findChild<QPushButton *>(QStringLiteral("btnAssign"))->click();
            QCOMPARE(form.Keys(QStringLiteral("actTextColorBtn")), QList<QKeySequence>{CtrlShiftT});
            // Nothing changes in the window before OK.
            QCOMPARE(colour->shortcut(), CtrlAltT);
            form.accept();
        });
        QCOMPARE(colour->shortcut(), CtrlShiftT);
        // Stored at once, and only the change.
        QCOMPARE(StoredKey(h.iniPath, QStringLiteral("actTextColorBtn")), QStringLiteral("Ctrl+Shift+T"));
        IniFile file;
        QVERIFY(file.load(h.iniPath));
        QCOMPARE(file.keys(QStringLiteral("Shortcuts")).size(), 1);

        // Used: the new key runs the command, the old one no longer does, and the
        // keyboard stays in the text.
        QSignalSpy runs(colour, &QAction::triggered);
        w.FocusEditor();
        QTest::keyClick(w.Editor(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(runs.size(), 1);
        QTest::keyClick(w.Editor(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(runs.size(), 1);

        QVERIFY(h.Close());
        TMainForm &again = h.Restart();
        QCOMPARE(again.Action(QStringLiteral("actTextColorBtn"))->shortcut(), CtrlShiftT);
        // The default is still the program's own.
        QCOMPARE(TActionManager::DefaultKeys(again.Action(QStringLiteral("actTextColorBtn"))),
                 QList<QKeySequence>{CtrlAltT});

        // Reset: the program's key again, and nothing stored.
        WithEditor(again, [&](TShortcutsForm &form) {
            form.ResetKeys(QStringLiteral("actTextColorBtn"));
            QCOMPARE(form.Keys(QStringLiteral("actTextColorBtn")), QList<QKeySequence>{CtrlAltT});
            form.accept();
        });
        QCOMPARE(again.Action(QStringLiteral("actTextColorBtn"))->shortcut(), CtrlAltT);
        QVERIFY(file.load(h.iniPath));
        QVERIFY(!file.sectionExists(QStringLiteral("Shortcuts")));
    }

    void conflictIsAskedAbout()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TShortcutsForm form(w.Actions().Actions(), &w);
        const QKeySequence ctrlF(Qt::CTRL | Qt::Key_F);
        // No: refused, both keep their keys.
        h.answers = {QMessageBox::No};
        QVERIFY(!form.AssignKey(QStringLiteral("actTextColorBtn"), ctrlF));
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.messages[0].text.contains(QStringLiteral("Find...")));
        QVERIFY(h.messages[0].buttons.testFlag(QMessageBox::Yes));
        QCOMPARE(form.Keys(QStringLiteral("actTextColorBtn")), QList<QKeySequence>{CtrlAltT});
        QCOMPARE(form.Keys(QStringLiteral("FindTextActn")), QList<QKeySequence>{ctrlF});
        // Yes: the key moves.
        h.answers = {QMessageBox::Yes};
        QVERIFY(form.AssignKey(QStringLiteral("actTextColorBtn"), ctrlF));
        QCOMPARE(form.Keys(QStringLiteral("FindTextActn")), QList<QKeySequence>{});
        QCOMPARE(form.Changes().size(), 2);
        // Reset all: every default back, no change left.
        form.ResetAllKeys();
        QCOMPARE(form.Keys(QStringLiteral("FindTextActn")), QList<QKeySequence>{ctrlF});
        QVERIFY(form.Changes().isEmpty());
    }

    void keyThatTypesIsRefused()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TShortcutsForm form(w.Actions().Actions(), &w);
        QVERIFY(!form.AssignKey(QStringLiteral("FindTextActn"), QKeySequence(Qt::SHIFT | Qt::Key_E)));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(form.Keys(QStringLiteral("FindTextActn")), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F)});
    }

    void handEditedLinesAreReadLeniently()
    {
        // A name in other letter case, a key for no command and an empty value (no key).
        MainFormHarness h("[TMainForm]\n[Shortcuts]\nfindtextactn=Ctrl+Shift+F\nNoSuchActn=F9\nFindNextActn=\n");
        TMainForm &w = h.Show();
        QCOMPARE(w.Action(QStringLiteral("FindTextActn"))->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QVERIFY(w.Action(QStringLiteral("FindNextActn"))->shortcuts().isEmpty());
        QCOMPARE(TActionManager::DefaultKeys(w.Action(QStringLiteral("FindNextActn"))),
                 QList<QKeySequence>{QKeySequence(Qt::Key_F3)});
    }
};

QUILLORA_TEST_MAIN(TestShortcutsForm)
#include "tst_shortcutsform.moc"
