// The keyboard as the desktop uses it: every underlined letter of the main window
// (in every language) and of its dialogs is unique and opens what shows it, an Alt+letter that nothing
// claims types nothing, and the desktop's usual keys (Ctrl+W, Ctrl+Q, Ctrl+Shift+S)
// do what their menu entries say.
#include "mainformharness.h"
#include "mnemonicwalk.h"

#include "common/filedialogs.h"
#include "common/inputbox.h"
#include "common/interfacelanguage.h"
#include "common/translator.h"
#include "common/vylform.h"
#include "editor/richedit.h"
#include "imageview/imageviewcommands.h"
#include "settings/settingsmanager.h"
#include "workspace/colorbutton.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {
// Every menu of the window: the menu bar's, their submenus, and the context menus.
QList<QMenu *> AllMenus(TMainForm &w)
{
    QList<QMenu *> menus;
    std::function<void(QMenu *)> add = [&](QMenu *menu) {
        if (!menu || menus.contains(menu))
            return;
        menus << menu;
        for (QAction *action : menu->actions())
            add(action->menu());
    };
    for (QAction *action : w.menuBar()->actions())
        add(action->menu());
    for (QMenu *menu : w.findChildren<QMenu *>())
        add(menu);
    return menus;
}

// Runs every command that opens a window of ours ("...") and hands each window of the
// program's own that appears to inspect before closing it. File, colour and input
// boxes are answered "cancel" without a window.
QStringList WalkDialogs(TMainForm &w, const std::function<void(QWidget *)> &inspect)
{
    QStringList opened;
    SetFileDialogAnswerer([](const FileDialogOptions &) { return FileDialogResult(); });
    SetInputAnswerer([](const ShownInput &, QString &) { return false; });
    TColorButton::SetColorDialogAnswerer([](const QColor &) { return std::optional<QColor>(); });
    QList<QAction *> commands;
    for (QMenu *menu : AllMenus(w)) {
        for (QAction *action : menu->actions()) {
            if (!action->menu() && action->text().endsWith(QLatin1String("...")) && !commands.contains(action))
                commands << action;
        }
    }
    for (QAction *command : commands) {
        if (!command->isEnabled())
            continue;
        const QWidgetList before = QApplication::topLevelWidgets();
        QList<QPointer<QWidget>> handled;
        auto sweep = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (before.contains(top) || !top->isVisible() || qobject_cast<QMenu *>(top) ||
                    handled.contains(QPointer<QWidget>(top)))
                    continue;
                handled << top;
                // Qt's own dialogs (font, colour) are not ours to check.
                if (dynamic_cast<TVylFormBase *>(top)) {
                    opened << command->objectName();
                    inspect(top);
                }
                if (auto *dialog = qobject_cast<QDialog *>(top))
                    dialog->reject();
                else
                    top->close();
            }
        };
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, sweep);
        timer.start();
        command->trigger();
        timer.stop();
        // A window that was shown without waiting.
        sweep();
        QApplication::processEvents();
    }
    SetFileDialogAnswerer({});
    SetInputAnswerer({});
    TColorButton::SetColorDialogAnswerer({});
    return opened;
}
}

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("SANE_CONFIG_DIR", TestEnv::FreshFolder().toLocal8Bit()); }

    void mainWindowLettersAreUnique_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "nl", "de"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    void mainWindowLettersAreUnique()
    {
        QFETCH(QString, language);
        Translator::setLocaleFolder(qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/locale"));
        MainFormHarness h;
        TMainForm &w = h.Show();
        InterfaceLanguage::Switch(language, QString());
        auto english = qScopeGuard([] { InterfaceLanguage::Switch(QStringLiteral("en"), QString()); });
        QCOMPARE(Translator::language(), language);
        // The catalogue is in force: the File menu's title is in the language.
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("FileMenu"))->title() == QLatin1String("&File"),
                 language == QLatin1String("en"));
        const QStringList clashes = MnemonicWalk::WindowClashes(&w);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        QStringList menuClashes;
        for (QMenu *menu : AllMenus(w))
            menuClashes << MnemonicWalk::MenuClashes(menu);
        menuClashes.removeDuplicates();
        QVERIFY2(menuClashes.isEmpty(), qPrintable(menuClashes.join(QLatin1Char('\n'))));
    }

    void everyLetterOfTheWindowOpensWhatShowsIt()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QList<MnemonicWalk::Claim> claims = MnemonicWalk::WindowClaims(&w);
        QVERIFY(claims.size() >= 6);
        for (const MnemonicWalk::Claim &claim : claims) {
            w.FocusEditor();
            QVERIFY(w.Editor()->hasFocus());
            const Qt::Key key = static_cast<Qt::Key>(Qt::Key_A + (claim.letter.unicode() - 'a'));
            QTest::keyClick(w.Editor(), key, Qt::AltModifier);
            if (auto *menu = qobject_cast<QMenu *>(claim.target)) {
                QTRY_VERIFY2(menu->isVisible(), qPrintable(claim.what));
                QTest::keyClick(menu, Qt::Key_Escape);
                QTRY_VERIFY(!menu->isVisible());
                // The menu bar keeps the keyboard after Escape; a second one gives it back.
                if (QApplication::focusWidget() != w.Editor())
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
            } else {
                QWidget *target = claim.target;
                QTRY_VERIFY2(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()),
                             qPrintable(claim.what));
            }
        }
    }

    void unboundAltLettersTypeNothing()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QString claimed;
        for (const MnemonicWalk::Claim &claim : MnemonicWalk::WindowClaims(&w))
            claimed += claim.letter;
        QTest::keyClicks(w.Editor(), QStringLiteral("abc"));
        const QString before = w.Editor()->toPlainText();
        int unbound = 0;
        for (char c = 'a'; c <= 'z'; ++c) {
            if (claimed.contains(QLatin1Char(c)))
                continue;
            ++unbound;
            w.FocusEditor();
            QTest::keyClick(w.Editor(), static_cast<Qt::Key>(Qt::Key_A + (c - 'a')), Qt::AltModifier);
            QTest::keyClick(w.Editor(), static_cast<Qt::Key>(Qt::Key_A + (c - 'a')),
                            Qt::AltModifier | Qt::ShiftModifier);
            QCOMPARE(w.Editor()->toPlainText(), before);
        }
        QVERIFY(unbound > 10);
        // Alt+O, once typed into the text, does nothing now.
        QVERIFY(!claimed.contains(QLatin1Char('o')));
        // Nor does an Alt+letter type into a box of the toolbar.
        QComboBox *zoom = w.ViewCommands().ZoomCombo();
        zoom->lineEdit()->setText(QStringLiteral("100"));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(zoom->lineEdit()->text(), QStringLiteral("100"));
        // Plain typing goes on as before, with the next key in the text.
        w.FocusEditor();
        QTest::keyClicks(w.Editor(), QStringLiteral("d"));
        QCOMPARE(w.Editor()->toPlainText(), before + QLatin1Char('d'));
    }

    void dialogLettersAreUnique()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QStringList clashes;
        QStringList disorder;
        const QStringList opened = WalkDialogs(w, [&](QWidget *dialog) {
            for (const QString &clash : MnemonicWalk::WindowClashes(dialog))
                clashes << dialog->objectName() + QStringLiteral(": ") + clash;
            for (const QString &fault : MnemonicWalk::FocusOrderFaults(dialog))
                disorder << dialog->objectName() + QStringLiteral(": ") + fault;
        });
        // The dialogs that need nothing open: the walk did reach them.
        for (const char *name : {"FindTextActn", "ReplaceTextActn", "ParaOptionsActn", "TabSettingsActn",
                                 "actKeyboardShortcuts"})
            QVERIFY2(opened.contains(QLatin1String(name)), name);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        // The Tab key goes through each dialog in the order it is read.
        QVERIFY2(disorder.isEmpty(), qPrintable(disorder.join(QLatin1Char('\n'))));
    }

    void desktopKeysDoWhatTheMenusSay()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString file = h.folder + "/letter.rtf";
        // Ctrl+Shift+S: save as.
        QTest::keyClicks(w.Editor(), QStringLiteral("Dear sir"));
        QStringList asked;
        SetFileDialogAnswerer([&](const FileDialogOptions &o) {
            asked << o.caption;
            FileDialogResult r;
            r.accepted = true;
            r.fileName = file;
            return r;
        });
        QTest::keyClick(w.Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        SetFileDialogAnswerer({});
        QCOMPARE(asked.size(), 1);
        QVERIFY(QFile::exists(file));
        QCOMPARE(w.Settings().LastEditFile(), file);
        // Ctrl+W: the text is closed (a new, empty one takes its place).
        QTest::keyClick(w.Editor(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(w.Texts().IsNew());
        QCOMPARE(w.Editor()->toPlainText(), QString());
        // Ctrl+Q: quit, through the close question, which Cancel stops.
        QTest::keyClicks(w.Editor(), QStringLiteral("unsaved"));
        h.answers = {QMessageBox::Cancel};
        QTest::keyClick(w.Editor(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(w.isVisible());
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("unsaved"));
        h.answers = {QMessageBox::No};
        QTest::keyClick(w.Editor(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.isVisible());
        // The menus show the keys.
        QCOMPARE(w.Action("FileCloseActn")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(w.Action("FileCloseTextFileActn")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void noTwoCommandsShareAKey()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QMap<QKeySequence, QString> owners;
        QStringList clashes;
        for (QAction *action : w.actions()) {
            if (action->shortcutContext() == Qt::WidgetShortcut)
                continue;
            for (const QKeySequence &key : action->shortcuts()) {
                if (owners.contains(key))
                    clashes << QStringLiteral("%1: %2 and %3").arg(key.toString(), owners[key], action->objectName());
                owners.insert(key, action->objectName());
            }
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }
};

QUILLORA_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
