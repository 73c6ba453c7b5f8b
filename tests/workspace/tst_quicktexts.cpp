// Quick texts, the autotext with its counter and special characters in the real main
// window: stored and inserted by their shortcuts, the context menu's captions, the
// autotext at each next image (not with Scroll Lock on, not going back).
#include "mainformharness.h"

#include "editor/richedit.h"
#include "settings/inifile.h"
#include "settings/settingsmanager.h"
#include "typingaids/charmap.h"
#include "typingaids/specialcharsform.h"
#include "typingaids/unicodechars.h"
#include "workspace/imagepanecommands.h"
#include "workspace/quicktextcommands.h"

#include <QAction>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QImage>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>

namespace {
void press(TMainForm &w, QKeySequence sequence)
{
    Q_UNUSED(w);
    QTest::keySequence(QApplication::focusWidget(), sequence);
}
} // namespace

class TestQuickTexts : public QObject {
    Q_OBJECT
private slots:
    void storedAndInsertedAgain()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TVylRichEdit *editor = w.Editor();
        editor->setFocus();
        // Two leading blanks, a paragraph break, a backslash and a trailing blank.
        QTest::keyClicks(editor, "  one");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "t\\wo ");
        editor->selectAll();
        press(w, QKeySequence(QStringLiteral("Alt+Shift+3")));
        QCOMPARE(w.Settings().AutoText(3), QStringLiteral("\\x20\\x20one\\rt\\\\wo\\x20"));

        // Replaces the selection; the caret ends after the text with nothing selected.
        editor->SetSelection(2, 3);
        press(w, QKeySequence(QStringLiteral("Alt+3")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("    one\nt\\wo \nt\\wo "));
        QCOMPARE(editor->SelLength(), 0);
        QCOMPARE(editor->SelStart(), 2 + 11);

        // An empty slot removes the selection only.
        editor->SetSelection(0, 4);
        press(w, QKeySequence(QStringLiteral("Alt+7")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("one\nt\\wo \nt\\wo "));
    }

    void contextMenuCaptions()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        w.Settings().SetAutoText(0, QString(50, 'a'));
        w.Settings().SetAutoText(4, QStringLiteral("Fol."));
        QuickTextCommands &q = w.QuickTexts();
        q.UpdateContextMenu();
        QCOMPARE(q.InsertTextActn(0)->text(), "&0 " + QString(40, 'a') + " (...)");
        QVERIFY(q.InsertTextActn(0)->isVisible());
        QCOMPARE(q.InsertTextActn(4)->text(), QStringLiteral("&4 Fol."));
        QVERIFY(!q.InsertTextActn(1)->isVisible());
        // Storing needs a selection.
        QVERIFY(!q.SetQuickTextMenu()->isEnabled());
        QTest::keyClicks(w.Editor(), "abc");
        w.Editor()->selectAll();
        q.UpdateContextMenu();
        QVERIFY(q.SetQuickTextMenu()->isEnabled());
        QVERIFY(q.SetTextActn(1)->isVisible());
        QCOMPARE(q.SetTextActn(1)->text(), QStringLiteral("&1 "));
        QVERIFY(w.EditPopup()->actions().contains(q.InsertQuickTextMenu()->menuAction()));
    }

    void autotextAtEachNextImageWithTheFolioCounter()
    {
        MainFormHarness h(QByteArray("[TMainForm]\nInsertFileDefinition=%n[%f %c]%n%n\nInsertFileOnNextImage=1\n"
                                     "CounterType=1\nCounterValue=1\n"));
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("folio"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        for (const char *name : {"f1.png", "f2.png", "f3.png", "f4.png"})
            QVERIFY(image.save(dir + "/" + name));
        ImagePaneCommands &images = w.ImageCommands();
        // Opening an image inserts nothing.
        QVERIFY(images.OpenImageByPath(dir + "/f1.png"));
        QCOMPARE(w.Editor()->toPlainText(), QString());
        bool scrollLock = false;
        images.SetScrollLockState([&scrollLock] { return scrollLock; });

        press(w, QKeySequence(Qt::Key_F6));
        QTRY_COMPARE(w.Settings().LastPictFile(), dir + "/f2.png");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("\n[f2 1]\n\n"));
        QVERIFY(w.Editor()->hasFocus());
        press(w, QKeySequence(Qt::Key_F6));
        QTRY_COMPARE(w.Settings().LastPictFile(), dir + "/f3.png");
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("\n[f2 1]\n\n\n[f3 1v]\n\n"));
        QCOMPARE(w.Settings().CounterValue(), 3);

        // Going back and Scroll Lock insert nothing.
        press(w, QKeySequence(Qt::Key_F5));
        QTRY_COMPARE(w.Settings().LastPictFile(), dir + "/f2.png");
        scrollLock = true;
        press(w, QKeySequence(Qt::Key_F6));
        QTRY_COMPARE(w.Settings().LastPictFile(), dir + "/f3.png");
        QCOMPARE(w.Settings().CounterValue(), 3);

        // Ctrl+Alt+F inserts on command.
        press(w, QKeySequence(QStringLiteral("Ctrl+Alt+F")));
        QVERIFY(w.Editor()->toPlainText().endsWith(QStringLiteral("\n[f3 2]\n\n")));
        QCOMPARE(w.Settings().CounterValue(), 4);
    }

    void unsupportedFolioValueInsertsItsMessage()
    {
        MainFormHarness h(QByteArray("[TMainForm]\nInsertFileDefinition=%c\nCounterType=1\nCounterValue=0\n"));
        TMainForm &w = h.Show();
        w.Action(QStringLiteral("InsertFilenamActn"))->trigger();
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("Unsupported value!"));
        QCOMPARE(w.Settings().CounterValue(), 1);
    }

    void brokenQuickTextInsertsNothing()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        w.Settings().SetAutoText(2, QStringLiteral("a\\777"));
        w.Action(QStringLiteral("InsertText2Actn"))->trigger();
        QCOMPARE(w.Editor()->toPlainText(), QString());
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].text, QStringLiteral("Numeric constant too large (511) at position 2."));
    }

    void specialCharacterGoesInAtTheCaretInTheMapsFont()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "ab");
        w.Editor()->SetSelection(1, 0);
        w.QuickTexts().InsertRtfFragment(UnicodeChars::CharacterRtf(QStringLiteral("Junicode"), 0x17F));
        w.QuickTexts().InsertRtfFragment(UnicodeChars::CharacterRtf(QStringLiteral("Junicode"), '{'));
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("aſ{b"));
        QTextCursor c(w.Editor()->document());
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Junicode"));
        QCOMPARE(w.Editor()->SelStart(), 3);

        // The command opens the one window, kept when closed.
        w.Action(QStringLiteral("actSpecialCharsDlg"))->trigger();
        QPointer<TSpecialCharsForm> form = w.QuickTexts().SpecialCharsForm();
        QVERIFY(form && form->isVisible());
        form->hide();
        w.Action(QStringLiteral("actSpecialCharsDlg"))->trigger();
        QCOMPARE(w.QuickTexts().SpecialCharsForm(), form.data());
    }

    // Enter in the font box takes the font typed (only one that exists) and inserts
    // nothing; Enter in "Search by name" inserts what it found (Insert is the default
    // button); a long block name does not widen the window.
    void specialCharactersWindowKeys()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "ab");
        w.Action(QStringLiteral("actSpecialCharsDlg"))->trigger();
        QPointer<TSpecialCharsForm> form = w.QuickTexts().SpecialCharsForm();
        QVERIFY(form && form->isVisible());
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        const int width = form->width();
        QLineEdit *fontEdit = form->cbFontCombo()->lineEdit();
        QVERIFY(fontEdit);

        // Keys go to the box as the user's would (its edit is the box's focus proxy).
        QFontComboBox *fontBox = form->cbFontCombo();
        fontBox->setFocus();
        fontEdit->selectAll();
        QTest::keyClicks(fontBox, "DejaVu Serif");
        QTest::keyClick(fontBox, Qt::Key_Return);
        QVERIFY(form->isVisible());
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(form->CharMap()->MapFont().family(), QStringLiteral("DejaVu Serif"));

        // A font that does not exist is not taken: the box shows the map's font again.
        fontEdit->selectAll();
        QTest::keyClicks(fontBox, "DejaVu SansMono");
        QTest::keyClick(fontBox, Qt::Key_Return);
        QVERIFY(form->isVisible());
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(form->CharMap()->MapFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(form->cbFontCombo()->currentText(), QStringLiteral("DejaVu Serif"));
        form->SetMapFont(QStringLiteral("No Such Font At All"));
        QCOMPARE(form->CharMap()->MapFont().family(), QStringLiteral("DejaVu Serif"));

        // A character of a block with a long name: the window keeps its width.
        const QList<UnicodeChars::Block> &blocks = UnicodeChars::OfferedBlocks();
        const auto longest = std::max_element(blocks.begin(), blocks.end(), [](const auto &a, const auto &b) {
            return a.name.size() < b.name.size();
        });
        form->CharMap()->SetCurrentChar(longest->first);
        QApplication::processEvents();
        QCOMPARE(form->width(), width);

        // Enter in the search box inserts the character found, in the map's font.
        form->SearchEdit()->setFocus();
        QTest::keyClicks(form->SearchEdit(), "latin small letter long s");
        QTest::keyClick(form->SearchEdit(), Qt::Key_Return);
        QTRY_COMPARE(w.Editor()->toPlainText(), QString::fromUtf8("ab\u017f"));
        QTextCursor c(w.Editor()->document());
        c.setPosition(3);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
    }
};

QUILLORA_TEST_MAIN(TestQuickTexts)
#include "tst_quicktexts.moc"
