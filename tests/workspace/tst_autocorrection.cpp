// Correction and replacement while typing in the real main window, driven by key presses:
// the capital rules, the second space, replacement from a real list file with space, comma
// and Enter, the caret and the format after a rewrite, undo, Scroll Lock, sounds, the
// typing-aid flag, a broken list file, no store at all, and the list editor's commands.
#include "mainformharness.h"
#include "soundrecorder.h"

#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "settings/settingsmanager.h"
#include "typingaids/autoreplacesql.h"
#include "typingaids/editautocorrectionsform.h"
#include "workspace/autoreplacecommands.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QScopeGuard>

#include "immutablefile.h"
#include <fcntl.h>
#include <unistd.h>

namespace {

// A list file with a few entries, and the window's settings pointing at it.
QByteArray PrepareList(const QString &folder, const QByteArray &extra = QByteArray())
{
    // The list sits in the harness folder under a fixed name; unwritableListIsToldOnceWhileTyping
    // builds the same path again to lock the file, so the two must agree.
    const QString list = folder + "/words.qad";
    TVylAutoReplaceSql store(list);
    store.Add("teh", "the");
    store.Add("abt", "about");
    store.Add("dont", "don't");
    store.Add(QString::fromUtf8("naive"), QString::fromUtf8("naïve"));
    store.Add(QString::fromUtf8("für"), QString::fromUtf8("für die"));
    // The replacement holds a NUL and a 0x14 between its letters; the "control characters left
    // out" row expects only "abc" to reach the editor.
    store.Add("ctl", QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0x14) + QStringLiteral("c"));
    // The options given override these.
    QByteArray ini = "[TMainForm]\nAutoReplaceFile=" + list.toUtf8() + "\n" + extra;
    // A default is appended only when the caller's options lack its key: with "AutoReplace=0\n"
    // the prefix "AutoReplace=" is found, so that default is skipped and the other three are still
    // added after the caller's line.
    for (const char *option : {"AutoReplace=1", "CorrectTwoCaps=1", "ExceptionIJ=1", "CorrectsEcondCap=1"}) {
        const QByteArray line(option);
        // left(indexOf('=') + 1) keeps the key with its '=', e.g. "ExceptionIJ=", so a caller's
        // value of 0 and the default of 1 are treated as the same key.
        if (!extra.contains(line.left(line.indexOf('=') + 1)))
            ini += line + "\n";
    }
    // The caller's options come right after AutoReplaceFile and before the defaults, and each key
    // appears once, so no later line can override them.
    return ini;
}

// Shows the window on the prepared list, with Scroll Lock off whatever the keyboard says.
TMainForm &ShowOnList(MainFormHarness &h, const QByteArray &options = QByteArray())
{
    // The ini must be on disk before Show, which is when the window reads its settings.
    TestEnv::WriteFile(h.iniPath, PrepareList(h.folder, options));
    TMainForm &w = h.Show();
    // Replaces the keyboard query with one that always reports unlocked, so a machine with Scroll
    // Lock on cannot suspend correction here; scrollLockSuspends installs its own query instead.
    w.AutoReplace().SetScrollLockState([] { return false; });
    return w;
}

// Types text into the editor key by key; "\n" is Enter and "\t" Tab.
void Type(QWidget *editor, const QString &text)
{
    // ASCII characters go through keyClicks, which finds the key itself; other characters need an
    // event built by hand with the key code and the text.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(editor, Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(editor, Qt::Key_Tab);
        else if (c.unicode() < 128)
            QTest::keyClicks(editor, QString(c));
        else // Qt's key codes for letters are their capitals
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

} // namespace

// Every slot makes its own MainFormHarness, so each test and each data row starts with a fresh
// window, folder and settings.
class TestAutoCorrection : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void caretAfterLongerReplacement();
    void formatKeptForTheNextCharacter();
    void undoGivesBackTheWordAsTyped();
    void scrollLockSuspends();
    void selectionIsNotCorrected();
    void sounds_data();
    void sounds();
    void typingAidFlagDuringRewrite();
    void brokenListLosesNoTyping();
    void unwritableListIsToldOnceWhileTyping();
    void noStoreWarnsAndDisablesTheListEditor();
    void listEditorFromTheWindow();
};

// Each row gives extra ini options, the keys to type and the text expected; empty options mean the
// defaults written by PrepareList.
void TestAutoCorrection::typing_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    // A listed word is rewritten when it is ended by space, comma, Enter, Tab or full stop; the
    // ending key itself stays as typed.
    QTest::newRow("teh space") << QByteArray() << "teh " << "the ";
    QTest::newRow("teh comma") << QByteArray() << "teh, " << "the, ";
    QTest::newRow("teh Enter") << QByteArray() << "teh\nx" << "the\nx";
    QTest::newRow("teh Tab") << QByteArray() << "teh\t" << "the\t";
    QTest::newRow("teh full stop") << QByteArray() << "I saw teh." << "I saw the.";
    // The list holds "teh" in lower case only, and this row expects no rewrite of "Teh".
    QTest::newRow("Teh not in the list") << QByteArray() << "Teh " << "Teh ";
    QTest::newRow("in a sentence") << QByteArray() << "dont say abt it " << "don't say about it ";
    QTest::newRow("accented entry") << QByteArray() << QString::fromUtf8("a naive man")
                                    << QString::fromUtf8("a naïve man");
    QTest::newRow("non-ASCII source") << QByteArray() << QString::fromUtf8("für ") << QString::fromUtf8("für die ");
    // With CorrectTwoCaps, a word that starts with two capitals and goes on in lower case loses
    // its second capital, "THe" → "The"; "tHe" also becomes "The".
    QTest::newRow("THe") << QByteArray() << "THe " << "The ";
    QTest::newRow("tHe") << QByteArray() << "tHe " << "The ";
    // All capitals, or a word of only two letters, is left as typed.
    QTest::newRow("THE stays") << QByteArray() << "THE " << "THE ";
    QTest::newRow("TH stays") << QByteArray() << "TH " << "TH ";
    QTest::newRow("THeh") << QByteArray() << "THeh " << "Theh ";
    // With ExceptionIJ on, a leading "IJ" counts as one letter; the next row turns it off and gets
    // "Ijsselmeer".
    QTest::newRow("IJsselmeer stays") << QByteArray() << "IJsselmeer " << "IJsselmeer ";
    QTest::newRow("IJsselmeer without exception") << QByteArray("ExceptionIJ=0\n") << "IJsselmeer "
                                                  << "Ijsselmeer ";
    QTest::newRow("accented capitals") << QByteArray() << QString::fromUtf8("ÉTé ") << QString::fromUtf8("Été ");
    // A digit between the letters keeps the capital rule from applying.
    QTest::newRow("A2b") << QByteArray() << "A2b " << "A2b ";
    QTest::newRow("THe, two caps off") << QByteArray("CorrectTwoCaps=0\n") << "THe " << "THe ";
    QTest::newRow("second space kept") << QByteArray() << "a  b" << "a  b";
    // With IgnoreSecondSpace, a space right after a space is dropped.
    QTest::newRow("second space dropped") << QByteArray("IgnoreSecondSpace=1\n") << "a  b" << "a b";
    QTest::newRow("control characters left out") << QByteArray() << "ctl " << "abc ";
    // AutoReplace=0 stops the list rewrite only; the capital rule still turns "THe" into "The".
    QTest::newRow("replacement off") << QByteArray("AutoReplace=0\n") << "teh THe " << "teh The ";
}

void TestAutoCorrection::typing()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    MainFormHarness h;
    TMainForm &w = ShowOnList(h, options);
    Type(w.Editor(), typed);
    QCOMPARE(w.Editor()->toPlainText(), text);
    // The caret has to end after the last character, so a rewrite that changes length moves it
    // along: "dont" → "don't" adds one character.
    QCOMPARE(w.Editor()->textCursor().position(), text.size());
    // The saved file holds what the screen shows.
    QTextDocument saved;
    // Writes the document to RTF and reads it into a separate document, showing the rewrite sits
    // in the document itself and survives a save.
    RtfReader().read(RtfWriter().toRtf(w.Editor()->document()), &saved);
    QCOMPARE(saved.toPlainText(), text);
}

void TestAutoCorrection::caretAfterLongerReplacement()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    // "end" is typed first and the caret moved to the line start, so the replacement happens with
    // text after it.
    Type(w.Editor(), "end");
    QTest::keyClick(w.Editor(), Qt::Key_Home);
    Type(w.Editor(), "abt,");
    QCOMPARE(w.Editor()->toPlainText(), "about,end");
    // "about," is six characters, so the caret sits right after the comma and before "end", not at
    // the end of the text.
    QCOMPARE(w.Editor()->textCursor().position(), 6);
    // Enter: the caret at the start of the new paragraph.
    w.Editor()->clear();
    Type(w.Editor(), "abt\n");
    QCOMPARE(w.Editor()->toPlainText(), "about\n");
    // Position 6 is the five letters of "about" plus the paragraph break, i.e. the start of block
    // 1.
    QCOMPARE(w.Editor()->textCursor().position(), 6);
    QCOMPARE(w.Editor()->textCursor().block().blockNumber(), 1);
}

void TestAutoCorrection::formatKeptForTheNextCharacter()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    TVylRichEdit *editor = w.Editor();
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setFontPointSize(14);
    format.setForeground(QColor(Qt::red));
    editor->setCurrentCharFormat(format);
    Type(editor, "teh x");
    QCOMPARE(editor->toPlainText(), "the x");
    // A cursor's charFormat is that of the character before it, so 1 and 3 check the rewritten 't'
    // and 'e', 4 the space that ended the word and 5 the 'x' typed afterwards.
    for (int position : {1, 3, 4, 5}) {
        QTextCursor c(editor->document());
        c.setPosition(position);
        const QTextCharFormat f = c.charFormat();
        QVERIFY2(f.fontWeight() == QFont::Bold && f.fontItalic() && f.fontPointSize() == 14 &&
                     f.foreground().color() == QColor(Qt::red),
                 qPrintable(QString("character %1").arg(position)));
    }
}

void TestAutoCorrection::undoGivesBackTheWordAsTyped()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    TVylRichEdit *editor = w.Editor();
    Type(editor, "teh ");
    QCOMPARE(editor->toPlainText(), "the ");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back only the rewrite, so the rewrite is its own undo step after the key's
    // insertion, with the caret back after the space.
    QCOMPARE(editor->toPlainText(), "teh ");
    QCOMPARE(editor->textCursor().position(), 4);
    // Typing goes on after the key that was typed.
    Type(editor, "x");
    QCOMPARE(editor->toPlainText(), "teh x");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // Two more undo steps must never bring back the rewritten "the".
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!editor->toPlainText().contains("the"));

    // The same through the Edit menu's command, for both capital and list rewrites of one key.
    editor->clear();
    Type(editor, "THe ");
    QCOMPARE(editor->toPlainText(), "The ");
    // The Edit menu's undo command has to behave like Ctrl+Z for a capital rewrite as well.
    w.Action("EditUndo1")->trigger();
    QCOMPARE(editor->toPlainText(), "THe ");
    QCOMPARE(editor->textCursor().position(), 4);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // A further undo goes on into the typing itself, leaving less than the four typed characters.
    QVERIFY(editor->toPlainText().size() < 4);
}

void TestAutoCorrection::scrollLockSuspends()
{
    MainFormHarness h;
    TestEnv::WriteFile(h.iniPath, PrepareList(h.folder, "IgnoreSecondSpace=1\n"));
    TMainForm &w = h.Show();
    bool locked = true;
    // The query reads locked by reference, so changing it below takes effect at the next key.
    w.AutoReplace().SetScrollLockState([&locked] { return locked; });
    Type(w.Editor(), "THe teh  x");
    // While locked, neither the list, the capital rule nor IgnoreSecondSpace touches the text:
    // both spaces stay.
    QCOMPARE(w.Editor()->toPlainText(), "THe teh  x");
    locked = false;
    Type(w.Editor(), " teh ");
    QCOMPARE(w.Editor()->toPlainText(), "THe teh  x the ");
}

void TestAutoCorrection::selectionIsNotCorrected()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    Type(w.Editor(), "teh teh");
    QCOMPARE(w.Editor()->toPlainText(), "the teh");
    // Selects the last 'h', which the space then replaces; the word left is "te", which is not in
    // the list, so nothing is rewritten.
    w.Editor()->SetSelection(6, 1);
    Type(w.Editor(), " ");
    QCOMPARE(w.Editor()->toPlainText(), "the te ");
}

void TestAutoCorrection::sounds_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("played");
    QTest::newRow("off") << QByteArray() << "teh THe " << QStringList();
    // One sound per change: "teh" and "THe" each give one, while "x" gives none.
    QTest::newRow("exclamation per change") << QByteArray("WarnOnCorrection=1\n") << "teh x THe "
                                            << QStringList({"exclamation", "exclamation"});
    // A wave file that does not exist falls back to the exclamation sound.
    QTest::newRow("missing wave file") << QByteArray("WarnOnCorrection=1\nWarningSound=/nowhere/ding.wav\n")
                                       << "teh " << QStringList("exclamation");
    QTest::newRow("wave file") << QByteArray("WarnOnCorrection=1\nWarningSound=@WAV@\n") << "teh "
                               << QStringList("wave:@WAV@");
}

void TestAutoCorrection::sounds()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, typed);
    QFETCH(QStringList, played);
    MainFormHarness h;
    const QString wav = h.folder + "/ding.wav";
    TestEnv::WriteFile(wav, QByteArray("RIFF"));
    // The wave path is only known at run time, so the placeholder is filled in both the options
    // and the expected names.
    options.replace("@WAV@", wav.toUtf8());
    played.replaceInStrings("@WAV@", wav);
    TestEnv::WriteFile(h.iniPath, PrepareList(h.folder, options));
    // The recorder is made before Show so every sound from start-up on is counted.
    TSoundRecorder sounds;
    TMainForm &w = h.Show();
    w.AutoReplace().SetScrollLockState([] { return false; });
    Type(w.Editor(), typed);
    QCOMPARE(sounds.played, played);
}

void TestAutoCorrection::typingAidFlagDuringRewrite()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    QList<bool> flagAtChange;
    connect(w.Editor(), &QTextEdit::cursorPositionChanged, this,
            [&] { flagAtChange.append(w.Flags().TypingAid); });
    Type(w.Editor(), "ab");
    QVERIFY(!flagAtChange.contains(true));
    flagAtChange.clear();
    Type(w.Editor(), "t ");
    // The key's own insertion is typing (the picture may follow it); the rewrite is not.
    QVERIFY(flagAtChange.contains(true));
    // The first move, from the plain 't', must see the flag unset; the flag must also be set at
    // some move and be cleared once typing is done.
    QCOMPARE(flagAtChange.first(), false);
    QVERIFY(!w.Flags().TypingAid);
}

void TestAutoCorrection::brokenListLosesNoTyping()
{
    MainFormHarness h;
    const QString list = h.folder + "/broken.qad";
    // The text repeated is not an SQLite file, so opening the list fails at start.
    TestEnv::WriteFile(list, QByteArray("not a database\n").repeated(100));
    TestEnv::WriteFile(h.iniPath, "[TMainForm]\nAutoReplace=1\nAutoReplaceFile=" + list.toUtf8() + "\n");
    TSoundRecorder sounds;
    TMainForm &w = h.Show();
    w.AutoReplace().SetScrollLockState([] { return false; });
    // The file is refused at start with a message that names it and says why; the setting
    // keeps the name, so the user can mend the file and try again.
    QCOMPARE(h.messages.size(), 1);
    QCOMPARE(h.messages[0].caption, "Autoreplacement");
    QVERIFY2(h.messages[0].text.contains(list) && h.messages[0].text.contains("file is not a database"),
             qPrintable(h.messages[0].text));
    QCOMPARE(w.Settings().AutoReplaceFile(), list);
    Type(w.Editor(), "teh THe abt\nx");
    // The list rewrites are skipped, while the capital rule and Enter still work.
    QCOMPARE(w.Editor()->toPlainText(), "teh The abt\nx");
    // Mended (here: replaced by a good list) and opened again from the list editor.
    QFile::remove(list);
    {
        // The scope closes this store before the window opens the same file.
        TVylAutoReplaceSql good(list);
        good.Add("teh", "the");
    }
    // Opening the list editor opens the file again, which now succeeds.
    w.AutoReplace().actAutoTextDlgExecute();
    QTRY_VERIFY(w.AutoReplace().ListEditor() && w.AutoReplace().ListEditor()->isActiveWindow());
    w.AutoReplace().ListEditor()->close();
    // The main window is made active again so the key clicks reach its editor.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Editor()->setFocus();
    Type(w.Editor(), " teh ");
    QCOMPARE(w.Editor()->toPlainText(), "teh The abt\nx the ");
    // Opening the file again gave no second message.
    QCOMPARE(h.messages.size(), 1);
}

// A list that cannot take the use counts (made immutable while the program runs) is told
// once, by a message that does not take the keyboard; the replacements whose use cannot be
// counted are left out (with a beep), and no key is lost meanwhile.
void TestAutoCorrection::unwritableListIsToldOnceWhileTyping()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    const QString list = h.folder + "/words.qad";
    Type(w.Editor(), "teh ");
    QCOMPARE(w.Editor()->toPlainText(), "the ");
    // The first count is written while the file can still be written, so the write that fails
    // later is the one for "abt".
    QTest::qWait(3500); // the pause writes the count
    if (!TestEnv::SetImmutable(list, true))
        QSKIP("the immutable flag cannot be set here (needs root on ext4 or the like)");
    // The guard clears the flag on every way out of the test, including a failed check, so the
    // folder can be removed afterwards.
    const auto mutableAgain = qScopeGuard([&] { TestEnv::SetImmutable(list, false); });
    TSoundRecorder sounds;
    Type(w.Editor(), "abt ");
    QCOMPARE(w.Editor()->toPlainText(), "the about ");
    // The message comes later than the key, so it is awaited for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(h.messages.size(), 1, 10000);
    QVERIFY2(h.messages[0].text.contains(list) && h.messages[0].text.contains("cannot be written"),
             qPrintable(h.messages[0].text));
    QVERIFY(w.Editor()->hasFocus());
    Type(w.Editor(), "teh abt x");
    // "teh" and "abt" now stay as typed since their use cannot be counted; each gives a beep,
    // hence at least two.
    QCOMPARE(w.Editor()->toPlainText(), "the about teh abt x");
    QVERIFY(sounds.Count("beep") >= 2);
    // A further pause with the file still locked must not show the message again.
    QTest::qWait(3500);
    QCOMPARE(h.messages.size(), 1);
    // Writable again: the next pause writes the count kept meanwhile, and replacing goes on.
    QVERIFY(TestEnv::SetImmutable(list, false));
    // Waits for a pause so the count kept meanwhile is written before typing goes on.
    QTest::qWait(3500);
    Type(w.Editor(), " teh ");
    QCOMPARE(w.Editor()->toPlainText(), "the about teh abt x the ");
    QCOMPARE(h.messages.size(), 1);
}

void TestAutoCorrection::noStoreWarnsAndDisablesTheListEditor()
{
    const TSettingsManager::StoreFactory real = TAutoReplaceCommands::StoreFactory();
    // The factory now yields no store, which is how the window sees the library missing.
    TAutoReplaceCommands::StoreFactory() = [] { return std::unique_ptr<AutoReplaceStoreHandle>(); };
    {
        MainFormHarness h;
        TMainForm &w = ShowOnList(h);
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages.first().caption, "Quillora");
        QVERIFY(h.messages.first().text.startsWith("Could not load libsqlite3.so.0 which is needed for autoreplacements."));
        QVERIFY(!w.Action("actAutoTextDlg")->isEnabled());
        QVERIFY(!w.Action("actAddReplacement")->isEnabled());
        Type(w.Editor(), "teh THe ");
        // Without a store only the list is off; the capital rule still turns "THe" into "The".
        QCOMPARE(w.Editor()->toPlainText(), "teh The ");
    }
    TAutoReplaceCommands::StoreFactory() = real;
    // With the real factory back, a new window shows no message and the list editor is enabled
    // again.
    MainFormHarness h;
    TestEnv::WriteFile(h.iniPath, PrepareList(h.folder));
    TMainForm &w = h.Show();
    QVERIFY(h.messages.isEmpty());
    QVERIFY(w.Action("actAutoTextDlg")->isEnabled());
}

void TestAutoCorrection::listEditorFromTheWindow()
{
    MainFormHarness h;
    TMainForm &w = ShowOnList(h);
    Type(w.Editor(), "xyzzy ");
    w.Editor()->SetSelection(0, 5);
    // Ctrl+Alt+C with "xyzzy" selected opens the list editor with the selection filled into both
    // fields.
    QTest::keyClick(w.Editor(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    TEditAutoCorrectionsForm *form = w.AutoReplace().ListEditor();
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(form->edAutoText()->text(), "xyzzy");
    QCOMPARE(form->edReplaceText()->text(), "xyzzy");
    form->edReplaceText()->setText("magic words");
    form->btnAddClick();
    // Seven entries: the six written by PrepareList plus the one just added.
    QCOMPARE(form->lblCount()->text(), "7");
    // Back in the main window, the new entry works at once.
    form->close();
    // ListEditor() returns null once the form has closed, which is awaited before typing.
    QTRY_VERIFY(!w.AutoReplace().ListEditor());
    w.Editor()->moveCursor(QTextCursor::End);
    Type(w.Editor(), "xyzzy ");
    // Only the second "xyzzy" is replaced; the first was typed before the entry existed.
    QCOMPARE(w.Editor()->toPlainText(), "xyzzy magic words ");
}

QUILLORA_TEST_MAIN(TestAutoCorrection)
#include "tst_autocorrection.moc"
