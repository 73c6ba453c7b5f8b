// The interface language switched while the program runs, as the options
// dialog's OK does it: the open main window and its menus, a window that is
// open, windows made later, message boxes and Qt's own buttons all speak the
// new language, and every text the program shows is in the message template.
#include "mainformharness.h"

#include "acquisition/progressdialog.h"
#include "common/interfacelanguage.h"
#include "editor/paradialog.h"
#include "editor/tabsdialog.h"
#include "common/translator.h"
#include "common/translatorsetup.h"
#include "imageview/viewerform.h"
#include "settings/inifile.h"
#include "settings/settingsmanager.h"
#include "typingaids/specialcharsform.h"
#include "workspace/colorbutton.h"
#include "workspace/editorformatting.h"
#include "workspace/findreplace.h"
#include "workspace/manageprojectsform.h"
#include "workspace/pastespecial.h"
#include "workspace/projectcommands.h"
#include "workspace/quicktextcommands.h"
#include "workspace/textdocuments.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
QString BuiltCatalogues()
{
    return qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/locale");
}

bool QtTranslationsInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_nl.qm"));
}

QString IniValue(const QString &ini, const QString &key)
{
    IniFile file;
    if (!file.load(ini))
        return QStringLiteral("<unreadable>");
    return file.value(QStringLiteral("TMainForm"), key, QStringLiteral("<missing>"));
}

// The msgids of po/quillora.pot (one line each: the template is written without wrapping).
QSet<QString> TemplateMessages()
{
    QFile pot(QStringLiteral(QUILLORA_SOURCE_DIR "/po/quillora.pot"));
    QSet<QString> ids;
    if (!pot.open(QIODevice::ReadOnly))
        return ids;
    QString current;
    bool inId = false;
    const auto unquote = [](QString s) {
        s = s.mid(1, s.size() - 2);
        return s.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\\""), QLatin1String("\""))
            .replace(QLatin1String("\\\\"), QLatin1String("\\"));
    };
    for (const QString &line : QString::fromUtf8(pot.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("msgid "))) {
            current = unquote(line.mid(6));
            inId = true;
        } else if (inId && line.startsWith(QLatin1Char('"'))) {
            current += unquote(line);
        } else if (inId) {
            ids.insert(current);
            inId = false;
        }
    }
    return ids;
}

// A command without a hint shows its caption as the tooltip (without the
// accelerator's mark and a closing "...").
bool IsCaptionAsHint(const QString &hint, QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return hint == caption || hint == caption.trimmed();
}

// Every text of the visible windows, their widgets and their commands, by object and kind.
struct ShownText {
    QString where;
    QString text;
};
QHash<QString, ShownText> ShownTexts()
{
    QHash<QString, ShownText> texts;
    const auto add = [&texts](QObject *object, const char *kind, const QString &text) {
        if (text.isEmpty())
            return;
        const QString key = QString::number(quintptr(object)) + QLatin1Char('/') + QLatin1String(kind);
        texts.insert(key, {QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName() +
                               QLatin1Char(' ') + QLatin1String(kind),
                           text});
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() && !qobject_cast<QMenu *>(top))
            continue;
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *widget : widgets) {
            auto *toolButton = qobject_cast<QToolButton *>(widget);
            if (!toolButton || !toolButton->defaultAction() ||
                !IsCaptionAsHint(widget->toolTip(), toolButton->defaultAction()->text()))
                add(widget, "hint", widget->toolTip());
            add(widget, "status", widget->statusTip());
            if (widget->isWindow())
                add(widget, "title", widget->windowTitle());
            // A tool button of a command shows the command's caption (without its mark).
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                if (!toolButton || !toolButton->defaultAction() ||
                    !IsCaptionAsHint(button->text(), toolButton->defaultAction()->text()))
                    add(widget, "text", button->text());
            if (auto *label = qobject_cast<QLabel *>(widget))
                add(widget, "text", label->text());
            if (auto *group = qobject_cast<QGroupBox *>(widget))
                add(widget, "title", group->title());
            if (auto *menu = qobject_cast<QMenu *>(widget))
                add(widget, "title", menu->title());
            if (auto *bar = qobject_cast<QToolBar *>(widget))
                add(widget, "title", bar->windowTitle());
            for (QAction *action : widget->actions()) {
                add(action, "text", action->text());
                if (!IsCaptionAsHint(action->toolTip(), action->text()))
                    add(action, "hint", action->toolTip());
                add(action, "status", action->statusTip());
            }
        }
    }
    return texts;
}

// The main window with its modeless windows and, beside it, the program's dialogs
// (shown without their event loops), so that every window's texts are on screen.
std::vector<std::unique_ptr<QWidget>> OpenEveryWindow(TMainForm &w)
{
    w.QuickTexts().actSpecialCharsDlg()->trigger();
    w.Action(QStringLiteral("actViewExtraImageWin"))->trigger();
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.emplace_back(new TRtfParaDialog(&w));
    dialogs.emplace_back(new TRtfTabsDialog(&w));
    dialogs.emplace_back(new TFindDialog(TFindDialog::Replace, &w));
    dialogs.emplace_back(new TPasteSpecialDialog({QStringLiteral("Rich Text Format")}, &w));
    dialogs.emplace_back(new TManageProjectsForm(w.Settings(), &w));
    dialogs.emplace_back(new TVylProgressDialog(&w));
    for (const auto &dialog : dialogs)
        dialog->show();
    return dialogs;
}

// A modal box shown later: its title, text and button texts, read while it is on
// screen, then closed as Escape would.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
};
SeenBox ShowRealBox(const std::function<void()> &show)
{
    SeenBox seen;
    SetMessageAnswerer({});
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        box->reject();
    });
    show();
    return seen;
}
}

class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Translator::setLocaleFolder(BuiltCatalogues());
        Translator::setLanguage(QString());
    }
    void cleanup()
    {
        Translator::setLanguage(QString());
        Translator::setLocaleFolder(QString());
        Translator::setKeyRecorder({});
    }

    void switchRetranslatesTheOpenWindows()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // A window that is open before the switch.
        w.QuickTexts().actSpecialCharsDlg()->trigger();
        TSpecialCharsForm *chars = w.QuickTexts().SpecialCharsForm();
        QVERIFY(chars);
        QCOMPARE(chars->windowTitle(), QStringLiteral("Special characters"));
        w.Settings().SetTimerEnabled(true);
        w.Settings().SetTimerPaused(true);
        w.Projects().RefreshTimerDisplay();
        QVERIFY(w.Projects().lblTime()->text().endsWith(QLatin1String(" (paused)")));
        auto *fileMenu = w.findChild<QMenu *>(QStringLiteral("FileMenu"));
        QVERIFY(fileMenu);

        InterfaceLanguage::Switch(QStringLiteral("nl"), QString());

        QCOMPARE(Translator::language(), QStringLiteral("nl"));
        QCOMPARE(fileMenu->title(), QStringLiteral("&Bestand"));
        QCOMPARE(w.Action("FileNewActn")->text(), QStringLiteral("&Nieuw rtf-tekstbestand"));
        QCOMPARE(w.Action("ToggleBoldActn")->text(), QStringLiteral("&Vet"));
        QCOMPARE(chars->windowTitle(), QStringLiteral("Speciale tekens"));
        // The caption names the new text in the new language; the paused timer says so.
        QCOMPARE(w.windowTitle(), AppInfo::ApplicationTitle() + QStringLiteral(" - (nieuw)"));
        QVERIFY2(w.Projects().lblTime()->text().endsWith(QLatin1String(" (gepauzeerd)")),
                 qPrintable(w.Projects().lblTime()->text()));
        // The colour buttons' names.
        QWidget *palette = w.Formatting().TextColorButton()->PaletteAction()->Palettes().value(0);
        QVERIFY(palette);
        QCOMPARE(palette->findChild<QToolButton *>(QStringLiteral("Swatch0"))->toolTip(), QStringLiteral("Zwart"));
        // Font names are never translated.
        QVERIFY(!w.Action("FileNewActn")->text().isEmpty());

        // The choice is stored, and a new text's name never reaches the file.
        QVERIFY(h.Close());
        QCOMPARE(IniValue(h.iniPath, QStringLiteral("Language")), QStringLiteral("nl"));
        QCOMPARE(IniValue(h.iniPath, QStringLiteral("LastEditFile")), QString());
    }

    void windowsMadeLaterAndMessageBoxesSpeakTheNewLanguage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        InterfaceLanguage::Switch(QStringLiteral("de"), QString());
        // A window made after the switch.
        w.Action(QStringLiteral("actViewExtraImageWin"))->trigger();
        TVylViewerForm *viewer = TVylViewerForm::Instance();
        QVERIFY(viewer);
        QCOMPARE(viewer->Action(QStringLiteral("actNextImage"))->text(), QStringLiteral("&Nächstes Bild"));
        viewer->close();
        // A message box shown later, with Qt's own standard buttons.
        w.Texts().OpenText(QStringLiteral("/nowhere/lost.rtf"), false, false, false);
        QVERIFY(!h.messages.isEmpty());
        QCOMPARE(h.messages.last().caption, QStringLiteral("Fehler beim Laden der Textdatei"));
        QVERIFY(h.messages.last().text.startsWith(QStringLiteral("Textdatei /nowhere/lost.rtf kann nicht geladen werden.")));
        if (!QtTranslationsInstalled())
            QSKIP("Qt's translations (Debian qt6-translations-l10n) are not installed");
        const SeenBox seen = ShowRealBox([&w] {
            ShowMessage(_("The text in the current file has changed.\nSave this file?"), _("Save file?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, &w);
        });
        QCOMPARE(seen.title, QStringLiteral("Datei speichern?"));
        QVERIFY(seen.text.startsWith(QStringLiteral("Der Text in der aktuellen Datei wurde geändert.")));
        QVERIFY2(seen.buttons.contains(QStringLiteral("&Ja")) && seen.buttons.contains(QStringLiteral("&Nein")) &&
                     seen.buttons.contains(QStringLiteral("Abbrechen")),
                 qPrintable(seen.buttons.join(QLatin1Char(','))));
    }

    void qtStandardButtonsAndKeyNamesFollow()
    {
        if (!QtTranslationsInstalled())
            QSKIP("Qt's translations (Debian qt6-translations-l10n) are not installed");
        MainFormHarness h;
        TMainForm &w = h.Show();
        // A dialog with standard buttons that is open while the language changes.
        QDialog open(&w);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &open);
        open.show();
        // (Whether the button carries an accelerator depends on the desktop's style.)
        const auto cancel = [buttons] { return buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')); };
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        InterfaceLanguage::Switch(QStringLiteral("de"), QString());
        // Qt tells its widgets by a posted event.
        QTRY_COMPARE(cancel(), QStringLiteral("Abbrechen"));
        // Key names of shortcuts as the menus show them.
        QCOMPARE(w.Action("FileNewActn")->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+N"));
        QCOMPARE(w.Action("FileNewActn")->text(), QStringLiteral("&Neue RTF-Textdatei"));
        // And back.
        InterfaceLanguage::Switch(QStringLiteral("en"), QString());
        QCOMPARE(w.Action("FileNewActn")->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+N"));
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("FileMenu"))->title(), QStringLiteral("&File"));
        QTRY_COMPARE(cancel(), QStringLiteral("Cancel"));
        QVERIFY(h.Close());
        QCOMPARE(IniValue(h.iniPath, QStringLiteral("Language")), QStringLiteral("en"));
    }

    void previewChangesOnlyTheLayer()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QVERIFY(InterfaceLanguage::Preview(QStringLiteral("nl")));
        QCOMPARE(_("&File"), QStringLiteral("&Bestand"));
        // The main window waits for OK.
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("FileMenu"))->title(), QStringLiteral("&File"));
        QVERIFY(InterfaceLanguage::Preview(QStringLiteral("en")));
        QVERIFY(h.Close());
        QCOMPARE(IniValue(h.iniPath, QStringLiteral("Language")), QStringLiteral("<missing>"));
    }

    void startsInTheStoredLanguage_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fileMenu");
        QTest::newRow("desktop Dutch, nothing stored") << "nl_NL" << "" << "nl_NL" << "&Bestand";
        QTest::newRow("desktop Dutch, Dutch stored: no switch") << "nl_NL" << "nl" << "nl_NL" << "&Bestand";
        QTest::newRow("desktop Dutch, nl_BE stored") << "nl_NL" << "nl_BE" << "nl_BE" << "&Bestand";
        QTest::newRow("desktop Dutch, German stored") << "nl_NL" << "de" << "de" << "&Datei";
        QTest::newRow("desktop German, English stored") << "de" << "en" << "en" << "&File";
    }
    void startsInTheStoredLanguage()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QString, fileMenu);
        // What the program entry sets from the desktop before the window exists.
        Translator::setLanguage(desktop);
        MainFormHarness h(stored.isEmpty() ? QByteArray("[TMainForm]\n")
                                           : QStringLiteral("[TMainForm]\nLanguage=%1\n").arg(stored).toUtf8());
        TMainForm &w = h.Show();
        QVERIFY(h.messages.isEmpty());
        QCOMPARE(Translator::language(), language);
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("FileMenu"))->title(), fileMenu);
    }

    void missingCataloguesNameTheFoldersSearched()
    {
        const QString nowhere = TestEnv::FreshFolder() + QStringLiteral("/no-locale-here");
        Translator::setLocaleFolder(nowhere);
        MainFormHarness h("[TMainForm]\nLanguage=de\n");
        h.Show();
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.messages.first().text.startsWith(QStringLiteral("The locale folder containing translations doesn't exist!")));
        QVERIFY(h.messages.first().text.contains(nowhere));
    }

    // After the switch no caption, hint or title of an open window is left in English
    // where the catalogue has its translation.
    void nothingStaysInTheOldLanguage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const auto dialogs = OpenEveryWindow(w);
        const QHash<QString, ShownText> english = ShownTexts();
        InterfaceLanguage::Switch(QStringLiteral("nl"), QString());
        const QHash<QString, ShownText> dutch = ShownTexts();
        QStringList stale;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString translated = _(it->text);
            if (translated != it->text && dutch.value(it.key()).text == it->text)
                stale << it->where + QStringLiteral(": ") + it->text;
        }
        stale.sort();
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("not retranslated: ") + stale.join(QStringLiteral(" | "))));
        QVERIFY(english.size() > 100);
    }

    // Every text the windows show passes through _() with a key that is in the
    // template, and no visible text bypasses it.
    void everyShownTextIsInTheTemplate()
    {
        const QSet<QString> messages = TemplateMessages();
        QVERIFY2(messages.size() > 100, "po/quillora.pot could not be read");
        QSet<QString> keys;
        Translator::setKeyRecorder([&keys](const QString &key) { keys.insert(key); });
        MainFormHarness h;
        TMainForm &w = h.Show();
        const auto dialogs = OpenEveryWindow(w);
        InterfaceLanguage::Switch(QStringLiteral("en"), QString());
        Translator::setKeyRecorder({});

        QStringList unknownKeys;
        for (const QString &key : std::as_const(keys))
            if (!messages.contains(key))
                unknownKeys << key;
        unknownKeys.sort();
        QVERIFY2(unknownKeys.isEmpty(), qPrintable(QStringLiteral("translated but not in po/quillora.pot (mark them "
                                                                  "with N_() or run po/update-po.sh): ") +
                                                   unknownKeys.join(QStringLiteral(" | "))));

        // Texts on screen that never went through _(): captions, hints and titles with words in them.
        // A text made of a message and data ("Keyboard shortcut: Ctrl+Shift+U 20", the caption
        // with the file's name) counts when it holds a message; Unicode's own names are data.
        QStringList bypassing;
        const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        const QStringList dataLabels = {QStringLiteral("lblCharName"), QStringLiteral("lblCodePoint")};
        // Unit symbols are the same in every language.
        const QStringList units = {QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("pt"),
                                   QStringLiteral("pi")};
        QStringList composable;
        for (const QString &message : messages)
            if (message.size() >= 4 && word.match(message).hasMatch())
                composable << message;
        for (const ShownText &shown : ShownTexts()) {
            if (!word.match(shown.text).hasMatch() || keys.contains(shown.text) || messages.contains(shown.text) ||
                units.contains(shown.text) ||
                shown.text.startsWith(AppInfo::ApplicationTitle()) ||
                std::any_of(dataLabels.cbegin(), dataLabels.cend(),
                            [&shown](const QString &name) { return shown.where.contains(name); }) ||
                std::any_of(composable.cbegin(), composable.cend(),
                            [&shown](const QString &message) { return shown.text.contains(message); }))
                continue;
            bypassing << shown.where + QStringLiteral(": ") + shown.text;
        }
        bypassing.removeDuplicates();
        bypassing.sort();
        QVERIFY2(bypassing.isEmpty(), qPrintable(QStringLiteral("shown without _(): ") + bypassing.join(QStringLiteral(" | "))));
    }
};

QUILLORA_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
