// The main window's lifecycle driven as a user drives it: start-up order,
// caption, the close question, the end of a desktop session, dropped files,
// the start-up warnings and what survives a restart.
#include "mainformharness.h"

#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "common/translator.h"
#include "settings/inifile.h"
#include "settings/settingsmanager.h"
#include "workspace/colorbutton.h"
#include "workspace/editorformatting.h"
#include "common/filedialogs.h"
#include "workspace/imageside.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QSignalSpy>
#include <QUrl>

namespace {
// QVERIFY in a void helper returns only from this helper when the file cannot be opened, so the
// failure is recorded but the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as an empty array, so a later contains() check comes out
// false instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Distinct markers keep the failure cases apart: a key that is present but empty compares equal to
// QString(), while an absent key gives "<missing>" and an unloadable file gives "<unreadable>".
QString iniValue(const QString &ini, const QString &section, const QString &key)
{
    IniFile file;
    if (!file.load(ini))
        return QStringLiteral("<unreadable>");
    return file.value(section, key, QStringLiteral("<missing>"));
}

// The caption the window is expected to show, e.g. title("/tmp/a.rtf", true) gives the application
// title, then " - /tmp/a.rtf (Modified)".
QString title(const QString &file, bool modified)
{
    return AppInfo::ApplicationTitle() + " - " + file + (modified ? " (Modified)" : "");
}

// Records the image requests instead of loading anything, so tests can check which files and pages
// the main window handed to the image side.
class FakeImageSide : public TImageSide {
public:
    // Reports success so the caller goes on as if the image had been opened.
    bool OpenImageByPath(const QString &path) override
    {
        opened << path;
        return true;
    }
    // Stored as "path@page", e.g. "/scans/ledger.tif@3" for the entry checked in
    // rememberedImageReopensAtItsPage.
    void OpenRememberedImage(const QString &path, int page) override { remembered << QStringLiteral("%1@%2").arg(path).arg(page); }
    QStringList opened;
    QStringList remembered;
};
}

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    // The answerer and the translator settings are set through static calls and outlive each
    // harness, so a Dutch language or a missing locale folder would otherwise leak into the next
    // test.
    void cleanup()
    {
        SetFileDialogAnswerer({});
        Translator::setLanguage(QString());
        Translator::setLocaleFolder(QString());
    }

    // A flush killed between writing and renaming leaves "Quillora.ini.XXXXXX": the next
    // start removes such files of its own, and only those.
    void leftoverConfigurationTempFilesGoAtStart()
    {
        MainFormHarness h;
        const QString ini = h.iniPath;
        // Six characters after the last dot, like the names a killed flush leaves.
        const QString old = ini + ".aB3dE9";
        const QString young = ini + ".Zz9yY8";
        const QString other = ini + ".backup";
        // Seven characters, so it does not match the six-character pattern even though it starts
        // like one.
        const QString longer = ini + ".aB3dE9x";
        for (const QString &path : {old, young, other, longer})
            TestEnv::WriteFile(path, "[TMainForm]\n");
        // Only an hour-old file counts as left over; the young one keeps the current time.
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        // The young file is not aged, so it differs from the old one only by age, while the other
        // and longer files differ from it only by name.
        for (const QString &path : {old, other, longer}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
        // Showing the window runs the start-up clean-up that these checks observe.
        h.Show();
        QVERIFY(!QFile::exists(old));
        // Another run may be writing one right now; other names are not ours.
        QVERIFY(QFile::exists(young));
        QVERIFY(QFile::exists(other));
        QVERIFY(QFile::exists(longer));
        QVERIFY(QFile::exists(ini));
    }

    void missingLastTextGivesTheLoadErrorAndANewText()
    {
        // LastEditFile names a path that does not exist, so the start-up load must fail.
        MainFormHarness h("[TMainForm]\nLastEditFile=/nowhere/lost.rtf\n");
        TMainForm &w = h.Show();
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Error loading textfile"));
        QVERIFY(h.messages[0].text.startsWith("Cannot load textfile /nowhere/lost.rtf.\n"));
        QVERIFY(h.messages[0].text.contains("It doesn't exist"));
        // After the failed load the window falls back to a nameless text, captioned "(new)".
        QVERIFY(w.Texts().IsNew());
        QCOMPARE(w.Editor()->TextLength(), 0);
        QCOMPARE(w.windowTitle(), title("(new)", false));
    }

    void lastTextOpensWithTheCaretRestored()
    {
        MainFormHarness h;
        const QString text = h.folder + "/page.rtf";
        writeFile(text, "{\\rtf1\\ansi Hello transcribed world}");
        // LastEditPos=6 puts the caret right after "Hello ", before "transcribed".
        writeFile(h.iniPath, QStringLiteral("[TMainForm]\nLastEditFile=%1\nLastEditPos=6\n").arg(text).toUtf8());
        TMainForm &w = h.Show();
        QVERIFY(h.messages.isEmpty());
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Hello transcribed world"));
        QCOMPARE(w.Editor()->SelStart(), 6);
        QCOMPARE(w.windowTitle(), title(text, false));
        // The toolbars appear and the formatting controls come alive once the window is shown.
        QVERIFY(!w.Flags().ToolbarUpdating);
        QVERIFY(!w.Flags().Starting);
        QVERIFY(w.findChild<QToolBar *>("EditBar")->isVisible());
    }

    // With LoadFilesOnStartup=0, neither the remembered text nor the remembered image is reopened.
    void loadFilesOnStartupOffStartsEmptyAndEmptiesTheKey()
    {
        MainFormHarness h;
        const QString text = h.folder + "/page.rtf";
        writeFile(text, "{\\rtf1 Not to be shown}");
        writeFile(h.folder + "/scan.jpg", "not really");
        writeFile(h.iniPath, QStringLiteral("[TMainForm]\nLoadFilesOnStartup=0\nLastEditFile=%1\nLastPictFile=%2\n")
                                 .arg(text, h.folder + "/scan.jpg")
                                 .toUtf8());
        FakeImageSide images;
        // The fake must be installed between Create and Show, because the start-up loads run
        // during Show.
        h.Create().SetImageSide(&images);
        TMainForm &w = h.Show();
        QVERIFY(w.Texts().IsNew());
        QCOMPARE(w.Editor()->TextLength(), 0);
        QVERIFY(images.remembered.isEmpty());
        QVERIFY(h.Close());
        // The key is written back empty, not left absent: "<missing>" would fail this comparison.
        QCOMPARE(iniValue(h.iniPath, "TMainForm", "LastEditFile"), QString());
    }

    void rememberedImageReopensAtItsPage()
    {
        MainFormHarness h("[TMainForm]\nLastPictFile=/scans/ledger.tif\nCurrentImagePage=3\n");
        FakeImageSide images;
        // Installed before Show so the remembered image, page 3, reaches the fake.
        h.Create().SetImageSide(&images);
        h.Show();
        QCOMPARE(images.remembered, QStringList{"/scans/ledger.tif@3"});
    }

    void captionIsRebuiltOnceWhenTheTextTurnsModified()
    {
        MainFormHarness h;
        const QString text = h.folder + "/letter.rtf";
        writeFile(text, "{\\rtf1 Dear}");
        writeFile(h.iniPath, QStringLiteral("[TMainForm]\nLastEditFile=%1\n").arg(text).toUtf8());
        TMainForm &w = h.Show();
        QCOMPARE(w.windowTitle(), title(text, false));
        // Attached after Show, so only caption changes caused by the typing are counted.
        QSignalSpy captions(&w, &QWidget::windowTitleChanged);
        QTest::keyClicks(w.Editor(), "abcdefghij");
        // Ten keys, one caption change: the first key marks the caption modified and
        // TitleMarkedModified keeps the later keys from rebuilding it.
        QCOMPARE(captions.size(), 1);
        QCOMPARE(w.windowTitle(), title(text, true));
        QVERIFY(w.Flags().TitleMarkedModified);
    }

    void saveQuestionOnClose_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        // The button is stored as an int because the column is declared int; it is cast back when
        // queued.
        QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("no closes and loses the text") << int(QMessageBox::No) << true << false;
        QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false << false;
    }
    void saveQuestionOnClose()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        MainFormHarness h;
        const QString text = h.folder + "/notes.rtf";
        writeFile(text, "{\\rtf1 Old}");
        writeFile(h.iniPath, QStringLiteral("[TMainForm]\nLastEditFile=%1\n").arg(text).toUtf8());
        TMainForm &w = h.Show();
        // Selecting everything first makes the typing replace "Old" with "New".
        w.Editor()->selectAll();
        QTest::keyClicks(w.Editor(), "New");
        // The queued answer is consumed by the save question that the close raises.
        h.answers << QMessageBox::StandardButton(answer);
        QCOMPARE(h.Close(), closes);
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Save file?"));
        QCOMPARE(h.messages[0].text, QStringLiteral("The text in the current file has changed.\nSave this file?"));
        QCOMPARE(h.messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The file on disk holds "New" only when Yes saved it.
        QCOMPARE(readFile(text).contains("New"), saved);
    }

    // With SaveDontAsk=1 no question is shown, but a nameless text needs a name, so Save As opens
    // instead.
    void closeWithSaveWithoutAskingOpensSaveAsForANewText()
    {
        MainFormHarness h("[TMainForm]\nEachPhotoApart=1\nSaveDontAsk=1\n");
        int dialogs = 0;
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            ++dialogs;
            // An empty result is returned for the dialog, and the close is refused.
            return FileDialogResult{};
        });
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "Unsaved words");
        QVERIFY(!h.Close());
        QCOMPARE(dialogs, 1);
        QVERIFY(h.messages.isEmpty());
        QVERIFY(w.isVisible());
    }

    void closeDuringAPdfExtractionAsksFirst()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // The flag is set directly, so no real extraction has to run.
        w.Flags().PdfExtractionRunning = true;
        // No keeps the window and the extraction.
        h.answers << QMessageBox::No;
        QVERIFY(!h.Close());
        QVERIFY(w.isVisible());
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].caption, QStringLiteral("Cannot close program"));
        QCOMPARE(h.messages[0].text,
                 QStringLiteral("The pdf extraction is not yet done!\nStop it and close the program? The pages "
                                "extracted so far are kept."));
        // The end of the session asks nothing about it: the extraction ends with the session.
        QVERIFY(w.WMQueryEndSession(true));
        QCOMPARE(h.messages.size(), 1);
        // Yes stops the extraction and closes.
        h.answers << QMessageBox::Yes;
        QVERIFY(h.Close());
        // Yes is the second message, and the close goes through.
        QCOMPARE(h.messages.size(), 2);
    }

    void endOfSessionAsksOnceAndTheCloseThatFollowsDoesNotAskAgain()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "Draft");
        // Cancel refuses the end of the session; the next call asks again.
        h.answers << QMessageBox::Cancel;
        QVERIFY(!w.WMQueryEndSession(true));
        h.answers << QMessageBox::No;
        QVERIFY(w.WMQueryEndSession(true));
        QCOMPARE(h.messages.size(), 2);
        // The close after an accepted end of session asks nothing more, as the count of two shows.
        QVERIFY(h.Close());
        QCOMPARE(h.messages.size(), 2);
    }

    void endOfSessionWithoutQuestionsKeepsANamedTextAndRefusesForANewOne()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "Nameless");
        // Without questions a nameless text cannot be saved, so the end of the session is refused.
        QVERIFY(!w.WMQueryEndSession(false));
        const QString text = h.folder + "/named.rtf";
        writeFile(text, "{\\rtf1 Before}");
        w.Texts().OpenText(text, false, false, false);
        // Typed at the start of the opened text, so the saved file must contain "After".
        QTest::keyClicks(w.Editor(), "After ");
        // A named text is saved silently and the session may end.
        QVERIFY(w.WMQueryEndSession(false));
        QVERIFY(readFile(text).contains("After"));
        QVERIFY(h.messages.isEmpty());
    }

    void droppedFiles()
    {
        MainFormHarness h;
        FakeImageSide images;
        h.Create().SetImageSide(&images);
        TMainForm &w = h.Show();
        QVERIFY(w.AcceptsDroppedFiles());
        const QString first = h.folder + "/first.rtf";
        const QString second = h.folder + "/second.rtf";
        writeFile(first, "{\\rtf1 First}");
        writeFile(second, "{\\rtf1 Second}");
        // Three files dropped on the editor: only the first is opened.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(h.folder + "/x.jpg")});
        // The drag must be accepted on enter, as in a real drag, before the drop is delivered to
        // the same viewport point.
        const QPoint at = w.Editor()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.Editor()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.Editor()->viewport(), &drop);
        // QTRY lets the event loop run, so an open that happens after the drop event returns is
        // still seen.
        QTRY_COMPARE(w.Editor()->toPlainText(), QStringLiteral("First"));
        QCOMPARE(w.Settings().LastEditFile(), first);
        // The third URL, an image, is not passed on: only the first dropped file is handled.
        QVERIFY(images.opened.isEmpty());
        // An image goes to the image side whatever the letter case of its extension.
        w.DragDropHandlerDrop({h.folder + "/scan.GIF", second});
        QCOMPARE(images.opened, QStringList{h.folder + "/scan.GIF"});
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("First"));
    }

    // Without Show, AcceptsDroppedFiles is false and a drop must not open anything.
    void dropsAreRefusedUntilTheWindowHasBeenShown()
    {
        MainFormHarness h;
        TMainForm &w = h.Create();
        const QString text = h.folder + "/early.rtf";
        writeFile(text, "{\\rtf1 Early}");
        QVERIFY(!w.AcceptsDroppedFiles());
        w.DragDropHandlerDrop({text});
        QCOMPARE(w.Editor()->TextLength(), 0);
    }

    void imageFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::newRow("jpeg") << "a/b.JPEG" << true;
        QTest::newRow("tiff") << "scan.tiff" << true;
        QTest::newRow("gif upper") << "x.GIF" << true;
        QTest::newRow("pdf") << "book.pdf" << true;
        QTest::newRow("photoshop") << "layers.psd" << true;
        QTest::newRow("rtf") << "text.rtf" << false;
        QTest::newRow("none") << "README" << false;
        // A dot in a folder name is no extension: only the last path part decides.
        QTest::newRow("folder dot") << "dir.jpg/notes" << false;
    }
    void imageFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        QCOMPARE(IsImageFileName(name), image);
    }

    void localeWarning_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("warned");
        QTest::newRow("English, no language stored") << QString() << false;
        QTest::newRow("English stored") << "en" << false;
        QTest::newRow("Dutch stored") << "nl" << true;
    }
    void localeWarning()
    {
        QFETCH(QString, language);
        QFETCH(bool, warned);
        // The subfolder is never created, so the locale folder is certain to be absent.
        Translator::setLocaleFolder(TestEnv::FreshFolder() + "/no-locale-here");
        MainFormHarness h(QStringLiteral("[TMainForm]\nLanguage=%1\n").arg(language).toUtf8());
        h.Show();
        // Other start-up messages may appear, so the warning is searched for rather than counted.
        const bool shown = std::any_of(h.messages.begin(), h.messages.end(), [](const ShownMessage &m) {
            return m.caption == "Quillora" && m.text.startsWith("The locale folder containing translations doesn't exist!");
        });
        QCOMPARE(shown, warned);
    }

    void storedLanguageTranslatesTheWindow()
    {
        const QString locale = TestEnv::FreshFolder() + "/locale";
        QVERIFY(QDir().mkpath(locale + "/nl/LC_MESSAGES"));
        const QString po = locale + "/nl.po";
        // A minimal gettext catalogue with a UTF-8 header and four Dutch translations.
        writeFile(po, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                      "msgid \"&File\"\nmsgstr \"&Bestand\"\n\n"
                      "msgid \"&New rtf textfile\"\nmsgstr \"&Nieuw rtf-tekstbestand\"\n\n"
                      "msgid \"&Bold\"\nmsgstr \"&Vet\"\n\n"
                      "msgid \"Black\"\nmsgstr \"Zwart\"\n");
        QProcess msgfmt;
        // msgfmt compiles the .po file into nl/LC_MESSAGES/default.mo, where the translator looks
        // under the locale folder.
        msgfmt.start("msgfmt", {"-o", locale + "/nl/LC_MESSAGES/default.mo", po});
        // Skips the test when msgfmt is not installed or fails.
        if (!msgfmt.waitForFinished() || msgfmt.exitCode() != 0)
            QSKIP("msgfmt (gettext) is needed to make the catalogue");
        Translator::setLocaleFolder(locale);
        MainFormHarness h("[TMainForm]\nLanguage=nl\n");
        TMainForm &w = h.Show();
        QVERIFY(h.messages.isEmpty());
        QCOMPARE(Translator::language(), QStringLiteral("nl"));
        QCOMPARE(w.findChild<QMenu *>("FileMenu")->title(), QStringLiteral("&Bestand"));
        QCOMPARE(w.Action("FileNewActn")->text(), QStringLiteral("&Nieuw rtf-tekstbestand"));
        QCOMPARE(w.Action("ToggleBoldActn")->text(), QStringLiteral("&Vet"));
        // The colour palette is built separately from the menus, so its swatch tooltips check that
        // the translation reaches it too.
        QWidget *palette = w.Formatting().TextColorButton()->PaletteAction()->Palettes().value(0);
        QVERIFY(palette);
        QCOMPARE(palette->findChild<QToolButton *>("Swatch0")->toolTip(), QStringLiteral("Zwart"));
    }

    void storedPropertiesSurviveARestart()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // The answer takes the initial font and changes family, size and italic, so each of the
        // three can be checked after the restart.
        TEditorFormatting::SetFontDialogAnswerer([](const QFont &initial, const QString &) {
            QFont f(initial);
            f.setFamily("DejaVu Sans");
            f.setPointSize(15);
            f.setItalic(true);
            return std::optional<QFont>(f);
        });
        // Ctrl+F7 must lead to the answered dialog, as the ini checks after the close confirm.
        QTest::keyClick(&w, Qt::Key_F7, Qt::ControlModifier);
        // Cleared at once so no later font dialog is answered by this lambda.
        TEditorFormatting::SetFontDialogAnswerer({});
        w.Action("actToggleReadOnly")->trigger();
        QVERIFY(w.Editor()->isReadOnly());
        w.ImgView()->SetColor(QColor(0x40, 0x50, 0x60));
        QVERIFY(h.Close());
        // In the source the section name holds one backslash, so the font is stored in a
        // subsection of TMainForm.
        QCOMPARE(iniValue(h.iniPath, "TMainForm\\JvPanel_RE_FontStore_Font", "Name"), QStringLiteral("DejaVu Sans"));
        QCOMPARE(iniValue(h.iniPath, "TMainForm\\JvPanel_RE_FontStore_Font", "Size"), QStringLiteral("15"));

        // Restart builds a new window from the same ini file, so every check below reads back
        // stored values.
        TMainForm &again = h.Restart();
        QCOMPARE(again.DefaultTextFont().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(again.DefaultTextFont().pointSize(), 15);
        QVERIFY(again.DefaultTextFont().italic());
        QVERIFY(again.Editor()->isReadOnly());
        QVERIFY(again.Action("actToggleReadOnly")->isChecked());
        QCOMPARE(again.ImgView()->Color(), QColor(0x40, 0x50, 0x60));
        // A new text starts in the default font.
        QVERIFY(again.Texts().IsNew());
        // A new text starts in the stored default font: DejaVu Sans at 15 points.
        QCOMPARE(again.Editor()->SelAttributes().Name(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(again.Editor()->SelAttributes().Size(), 15);
    }

    void menusHoldTheirCommandsInOrder()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // Lists a menu as it appears: "-" for a separator, the submenu's objectName for a submenu,
        // otherwise the action's objectName.
        auto names = [](QMenu *menu) {
            QStringList list;
            for (QAction *a : menu->actions())
                list << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
            return list;
        };
        // The menus of this window in their order (menus of other parts may stand between).
        QStringList titles;
        // Other parts may add menus to the bar, so only these four titles are collected, in the
        // order found.
        for (QAction *a : w.menuBar()->actions()) {
            if (QStringList{"&File", "&Edit", "For&mat", "&Tools"}.contains(a->text()))
                titles << a->text();
        }
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "For&mat", "&Tools"}));
        QCOMPARE(w.menuBar()->actions().first()->text(), QStringLiteral("&File"));
        QCOMPARE(names(w.findChild<QMenu *>("FileMenu")),
                 (QStringList{"FileNewActn", "FileOpenActn", "ImportFileActn", "FileHistoryMenu", "PictOpenActn", "-",
                              "FileSaveActn", "FileSaveAsActn", "ExportFileActn", "actExportPageXml", "-", "FileCloseTextFileActn",
                              "FileCloseImageFileActn", "-", "GetTwainImage", "GetTwainSource", "-",
                              "FileCloseActn"}));
        QCOMPARE(names(w.findChild<QMenu *>("EditMenu")),
                 (QStringList{"EditUndo1", "EditRedoActn", "-", "EditCut1", "actEditCopy", "actEditPaste",
                              "actEditPasteSpecial", "EditDelete1", "EditSelectAll1", "actPasteImgSelection", "-",
                              "FindTextActn", "ReplaceTextActn", "FindNextActn", "-", "actToggleReadOnly"}));
        QCOMPARE(names(w.findChild<QMenu *>("FormatMenu")),
                 (QStringList{"CurFontActn", "-", "ToggleBoldActn", "ToggleItalicActn", "ToggleUnderlineActn",
                              "ToggleStrikeoutActn", "SuperScriptActn", "SubscriptActn", "ToggleBulletsActn", "-",
                              "AlignLeftActn", "AlignCenterActn", "AlignRightActn", "AlignJustifyActn", "-",
                              "actDecreaseIndent", "actIncreaseIndent", "-", "EditorialMarksMenu", "actSpecialCharsDlg", "ParaOptionsActn",
                              "TabSettingsActn"}));
        QCOMPARE(names(w.findChild<QMenu *>("ToolsMenu")),
                 (QStringList{"DefaultFontActn", "actAutoTextDlg", "actRecordExpansions", "InsertFilenamActn", "-", "NewProjectActn",
                              "ManageProjectsActn", "actToggleProjectTimer", "actStopProjectTimer",
                              "actResetProjectTimer", "actResumeTimerWhenTyping", "actImageTimeReport", "-",
                              "actCheckSpelling", "actSpellingLanguages", "actNextMisspelling",
                              "actPrevMisspelling", "-", "actKeyboardShortcuts", "OptionsActn"}));
        // The editor's context menu reuses the same actions in its own order.
        QCOMPARE(names(w.EditPopup()),
                 (QStringList{"EditUndo1", "EditRedoActn", "-", "EditCut1", "actEditCopy", "actEditPaste", "EditDelete1",
                              "actPasteImgSelection", "-", "EditSelectAll1", "-", "EditorialMarksMenu", "actAutoTextDlg", "actAddReplacement",
                              "actToggleReadOnly", "-", "InsertQuickTextMenu", "SetQuickTextMenu"}));
        // Every command carries a caption or a hint, and the shortcuts of the table.
        QCOMPARE(w.Action("FindNextActn")->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(w.Action("actDecreaseIndent")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
        QCOMPARE(w.Action("actTextColorBtn")->toolTip(), QStringLiteral("Select textcolor"));
        QCOMPARE(w.Action("FileCloseActn")->text(), QStringLiteral("E&xit"));
    }

    void exitClosesThroughTheCloseQuestion()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "x");
        // Cancel keeps the window; the second attempt answers No, which closes it without saving.
        h.answers << QMessageBox::Cancel;
        w.Action("FileCloseActn")->trigger();
        QVERIFY(w.isVisible());
        h.answers << QMessageBox::No;
        w.Action("FileCloseActn")->trigger();
        QVERIFY(!w.isVisible());
    }
};

QUILLORA_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
