// The edition in the real main window: a three-image project typed in one-text-per-
// image mode exported by File > Export as TEI (validated with jing) and by "Export
// PAGE XML" (validated with xmllint); an image with a PAGE file offers its lines once;
// expansions recorded while typing come out as TEI choices.
#include "mainformharness.h"

#include "../exchange/exchangetesthelpers.h"
#include "common/filedialogs.h"
#include "editor/editorialmark.h"
#include "editor/expansion.h"
#include "editor/lineanchor.h"
#include "editor/richedit.h"
#include "exchange/pagexml.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"
#include "typingaids/autoreplacesql.h"
#include "workspace/autoreplacecommands.h"
#include "workspace/imagepanecommands.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QMenu>
#include <QTextBlock>

namespace {
// Sends the key to whatever widget has focus, so keys land where the window itself put focus, as
// for a user.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The 1-based entry of the filter whose description starts with name.
int FilterIndex(const QString &filter, const QString &name)
{
    // The filter alternates description and pattern, separated by '|': for "RTF|*.rtf|TEI
    // XML|*.xml", "TEI XML" is found at i = 2 and gives 2. Returns -1 when no description matches.
    const QStringList parts = filter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i].startsWith(name))
            return i / 2 + 1;
    return -1;
}
} // namespace

class TestEditionExport : public QObject {
    Q_OBJECT
private:
    // Project folder set by typeThreePages and read by the slot that called it.
    QString m_dir;

    // Three pages, two lines typed on each with the band on, one text per image.
    TMainForm &typeThreePages(MainFormHarness &h)
    {
        TMainForm &w = h.Show();
        m_dir = TestEnv::FreshFolder(QStringLiteral("project"));
        ExchangeTest::WriteImage(m_dir + "/page1.png", QSize(1200, 1600));
        ExchangeTest::WriteImage(m_dir + "/page2.png", QSize(1300, 1700));
        ExchangeTest::WriteImage(m_dir + "/page3.png", QSize(1100, 1500));
        // One text per image, and texts saved without asking, so F6 switches pages without a
        // question.
        w.Settings().SetEachPhotoApart(true);
        w.Settings().SetSaveDontAsk(true);
        w.Settings().SetNumPixels2Move(40);
        // qFatal is used because QVERIFY can only appear in a function that returns void.
        if (!w.ImageCommands().OpenImageByPath(m_dir + "/page1.png"))
            qFatal("the first page did not open");
        w.ImgView()->SetZoom(100);
        w.ImgView()->SetRulerVisible(true);
        w.ImgView()->SetRulerOffset(60);
        w.ImgView()->SetRulerHeight(30);
        for (int page = 1; page <= 3; ++page) {
            // F6 moves to the next image; LastPictFile confirms that it did before the page is
            // typed.
            if (page > 1)
                pressKey(Qt::Key_F6);
            if (w.Settings().LastPictFile() != m_dir + QStringLiteral("/page%1.png").arg(page))
                qFatal("the page did not change");
            w.FocusEditor();
            // "&" and "<more>" have to come out escaped in the exported XML.
            QTest::keyClicks(w.Editor(), QStringLiteral("Page %1, line one & <more>").arg(page));
            pressKey(Qt::Key_Return);
            QTest::keyClicks(w.Editor(), QStringLiteral("Page %1, line two").arg(page));
            pressKey(Qt::Key_Return);
        }
        return w;
    }

private slots:
    void teiOfTheWholeFolder()
    {
        MainFormHarness h;
        TMainForm &w = typeThreePages(h);
        // The third text is still being typed (not saved): the export takes it from the editor.
        QVERIFY(w.Editor()->document()->isModified());
        // The third page is not saved yet, so the export has to take it from the editor.
        const QString file = m_dir + "/edition.xml";
        SetFileDialogAnswerer([&](const FileDialogOptions &o) {
            FileDialogResult r;
            r.accepted = true;
            r.fileName = file;
            // Picks the TEI entry by its description, whatever its place in the dialog's filter.
            r.filterIndex = FilterIndex(o.filter, QStringLiteral("TEI XML"));
            return r;
        });
        w.Action(QStringLiteral("ExportFileActn"))->trigger();
        // Clears the answerer so no later dialog is answered by it.
        SetFileDialogAnswerer({});
        QVERIFY2(h.messages.isEmpty(), qPrintable(h.messages.value(0).text));
        const QByteArray xml = TestEnv::ReadFile(file);
        // One surface per image and one zone and one line break per typed line, two lines on each
        // of three pages.
        QCOMPARE(xml.count("<surface "), 3);
        QCOMPARE(xml.count("<zone "), 6);
        QCOMPARE(xml.count("<lb "), 6);
        const qsizetype one = xml.indexOf("Page 1, line one &amp; &lt;more&gt;"), two = xml.indexOf("Page 2, line two"),
                        three = xml.indexOf("Page 3, line two");
        // The three pages come out in the order of their images.
        QVERIFY(one > 0 && two > one && three > two);
        // The graphic names the image relative to the export, with the pixel size it was written
        // with.
        QVERIFY(xml.contains("<graphic url=\"page2.png\" width=\"1300px\" height=\"1700px\"/>"));
        // The keyboard is the text's again.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("go on"));
        QVERIFY(w.Editor()->toPlainText().endsWith(QStringLiteral("go on")));

        bool missing = false;
        const QString complaint = ExchangeTest::ValidateTei(file, &missing);
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the export was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void pageXmlOfEveryImageAndBack()
    {
        MainFormHarness h;
        TMainForm &w = typeThreePages(h);
        w.Action(QStringLiteral("actExportPageXml"))->trigger();
        QCOMPARE(h.messages.size(), 1);
        // The export reports with one information message; the files go into a "page" subfolder,
        // named after each image with ".xml".
        QCOMPARE(h.messages[0].icon, QMessageBox::Information);
        QStringList files;
        for (int page = 1; page <= 3; ++page) {
            files << m_dir + QStringLiteral("/page/page%1.png.xml").arg(page);
            QVERIFY2(QFile::exists(files.last()), qPrintable(files.last()));
        }
        QVERIFY(TestEnv::ReadFile(files[1]).contains("<Unicode>Page 2, line two</Unicode>"));
        bool missing = false;
        const QString complaint = ExchangeTest::ValidatePage(files, &missing);
        if (missing)
            QSKIP("xmllint or the PAGE schema is missing: the export was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void pageFileOfferedOnce()
    {
        MainFormHarness h;
        TMainForm &w = typeThreePages(h);
        w.Action(QStringLiteral("actExportPageXml"))->trigger();
        h.messages.clear();
        // Another folder's copy of page 2 with its PAGE file, text per image off.
        const QString other = TestEnv::FreshFolder(QStringLiteral("copy"));
        QVERIFY(QFile::copy(m_dir + "/page2.png", other + "/page2.png"));
        QDir().mkpath(other + "/page");
        QVERIFY(QFile::copy(m_dir + "/page/page2.png.xml", other + "/page/page2.png.xml"));
        // With text per image off, the image opened below goes into the one new text.
        w.Settings().SetEachPhotoApart(false);
        QVERIFY(w.Texts().SaveText());
        w.Texts().NewText();
        // Answers Yes to the question offering the PAGE file's lines.
        h.answers << QMessageBox::Yes;
        QVERIFY(w.ImageCommands().OpenImageByPath(other + "/page2.png"));
        QTRY_COMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QTRY_COMPARE(w.Editor()->toPlainText(), QStringLiteral("Page 2, line one & <more>\nPage 2, line two"));
        // The first block carries one anchor, naming the image by its full path.
        const QList<TLineAnchor> anchors = LineAnchors::Of(w.Editor()->document()->firstBlock().blockFormat());
        QCOMPARE(anchors.size(), 1);
        QCOMPARE(anchors[0].Image, other + "/page2.png"); // a new text: the full path
        // Typing goes on at the end.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
        QVERIFY(w.Editor()->toPlainText().endsWith(QStringLiteral("line two!")));
        // Shown again: not offered again.
        QVERIFY(w.ImageCommands().OpenImageByPath(m_dir + "/page1.png"));
        QVERIFY(w.ImageCommands().OpenImageByPath(other + "/page2.png"));
        // A short wait so that a queued question would have shown up.
        QTest::qWait(50);
        QCOMPARE(h.messages.size(), 1);
    }

    // Marks by key and by the Format menu's command, on the word at the caret or the
    // selection; the same command again takes the mark off; one undo step each; saved.
    void editorialMarksByKeyAndMenu()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TVylRichEdit *editor = w.Editor();
        w.FocusEditor();
        QTest::keyClicks(editor, QStringLiteral("one hard word"));
        QTest::keyClick(editor, Qt::Key_Left);
        // In "one hard word" the caret is now at 11, between "wo" and "rd".
        QTest::keyClick(editor, Qt::Key_Left); // in "word"
        QTest::keyClick(editor, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        auto markAt = [editor](int pos) {
            QTextCursor c(editor->document());
            c.setPosition(pos + 1);
            return EditorialMarks::Of(c.charFormat());
        };
        QCOMPARE(markAt(9), int(EditorialMarks::Unclear));
        // The mark covers the whole word, 9 to 12, and nothing before it; markAt reads the
        // character at pos.
        QCOMPARE(markAt(12), int(EditorialMarks::Unclear));
        QCOMPARE(markAt(7), int(EditorialMarks::None));
        // Typing goes on where the caret was.
        QTest::keyClicks(editor, QStringLiteral("x"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("one hard woxrd"));
        // Takes the "x" back out so the positions match again.
        editor->undo();
        // The same key again: the mark comes off.
        QTest::keyClick(editor, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(markAt(9), int(EditorialMarks::None));
        editor->undo();
        QCOMPARE(markAt(9), int(EditorialMarks::Unclear));
        // A selection through the menu's command: "one hard" as deleted.
        QTextCursor c = editor->textCursor();
        c.setPosition(0);
        // Selects positions 0 to 8, "one hard" without the space after it.
        c.setPosition(8, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
        QMenu *format = w.findChild<QMenu *>(QStringLiteral("FormatMenu"));
        QVERIFY(format->actions().contains(w.Action(QStringLiteral("EditorialMarksItem"))));
        w.Action(QStringLiteral("actMarkDeleted"))->trigger();
        QCOMPARE(markAt(0), int(EditorialMarks::Deleted));
        QCOMPARE(markAt(7), int(EditorialMarks::Deleted));
        // Marking the selection leaves the earlier word mark on "word" as it was.
        QCOMPARE(markAt(9), int(EditorialMarks::Unclear));
        QVERIFY(editor->hasFocus());
        // Saved and read back.
        const QString dir = TestEnv::FreshFolder(QStringLiteral("marks"));
        SetFileDialogAnswerer([&](const FileDialogOptions &) {
            FileDialogResult r;
            r.accepted = true;
            r.fileName = dir + "/marked.rtf";
            return r;
        });
        QVERIFY(w.Texts().SaveTextAs());
        SetFileDialogAnswerer({});
        // A new text first, so the marks checked come from the file read back and not from the
        // open document.
        w.Texts().NewText();
        w.Texts().OpenTextByName(dir + "/marked.rtf");
        QCOMPARE(markAt(0), int(EditorialMarks::Deleted));
        QCOMPARE(markAt(9), int(EditorialMarks::Unclear));
        QCOMPARE(markAt(8), int(EditorialMarks::None));
    }

    // With "Record expansions" on, each replacement keeps the abbreviation it replaced:
    // in the text, through save and reload, and in the TEI export as <choice>.
    void expansionsRecordedWhileTyping()
    {
        MainFormHarness h;
        const QString dir = TestEnv::FreshFolder(QStringLiteral("expansions"));
        {
            // The scope closes the store before the window opens the same file.
            TVylAutoReplaceSql store(dir + "/words.qad");
            store.Add(QStringLiteral("wch"), QStringLiteral("which"));
            store.Add(QStringLiteral("abt"), QStringLiteral("about"));
        }
        TestEnv::WriteFile(h.iniPath, "[TMainForm]\nAutoReplace=1\nAutoReplaceFile=" + (dir + "/words.qad").toUtf8() + "\n");
        TMainForm &w = h.Show();
        w.AutoReplace().SetScrollLockState([] { return false; });
        TVylRichEdit *editor = w.Editor();
        auto abbreviationAt = [editor](int pos) {
            QTextCursor c(editor->document());
            c.setPosition(pos + 1);
            return Expansions::Of(c.charFormat());
        };
        // Recording is off until the Tools menu's command turns it on.
        QVERIFY(!w.AutoReplace().actRecordExpansions()->isChecked());
        QMenu *tools = w.findChild<QMenu *>(QStringLiteral("ToolsMenu"));
        QVERIFY(tools->actions().contains(w.AutoReplace().actRecordExpansions()));
        w.AutoReplace().actRecordExpansions()->trigger();
        QVERIFY(w.AutoReplace().RecordExpansions());
        w.FocusEditor();
        QTest::keyClicks(editor, QStringLiteral("I know wch way "));
        QCOMPARE(editor->toPlainText(), QStringLiteral("I know which way "));
        QCOMPARE(abbreviationAt(7), QStringLiteral("wch"));
        // "which" spans 7 to 11 and carries the abbreviation; the space at 12 that ended it does
        // not.
        QCOMPARE(abbreviationAt(11), QStringLiteral("wch"));
        QCOMPARE(abbreviationAt(12), QString());
        QCOMPARE(abbreviationAt(13), QString());
        // Typed right after the expansion, a letter is not part of it; inside, it corrects it.
        QTextCursor c = editor->textCursor();
        c.setPosition(12);
        editor->setTextCursor(c);
        QTest::keyClicks(editor, QStringLiteral("s"));
        // 's' typed at 12, right after "which", stays outside the expansion.
        QCOMPARE(abbreviationAt(12), QString());
        c.setPosition(9);
        editor->setTextCursor(c);
        QTest::keyClicks(editor, QStringLiteral("y"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("I know whyichs way "));
        // 'y' typed at 9, inside the expansion, takes its abbreviation, so the expansion becomes
        // "whyich".
        QCOMPARE(abbreviationAt(9), QStringLiteral("wch"));
        c.movePosition(QTextCursor::End);
        editor->setTextCursor(c);
        // Off again: replacements are made but not recorded.
        w.AutoReplace().actRecordExpansions()->trigger();
        QVERIFY(!w.AutoReplace().RecordExpansions());
        QTest::keyClicks(editor, QStringLiteral("abt it"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("I know whyichs way about it"));
        // Position 20 is the 'b' of "about", which was replaced without being recorded.
        QCOMPARE(abbreviationAt(20), QString());

        SetFileDialogAnswerer([&](const FileDialogOptions &o) {
            FileDialogResult r;
            r.accepted = true;
            // One answerer serves both the save dialog and the TEI export, choosing the file name
            // by the filter text.
            r.fileName = o.filter.contains(QStringLiteral("TEI")) ? dir + "/edition.xml" : dir + "/text.rtf";
            r.filterIndex = FilterIndex(o.filter, QStringLiteral("TEI XML"));
            return r;
        });
        QVERIFY(w.Texts().SaveTextAs());
        w.Texts().NewText();
        w.Texts().OpenTextByName(dir + "/text.rtf");
        QCOMPARE(abbreviationAt(7), QStringLiteral("wch"));
        // After reload the expansion is still recorded and the space after it is still outside it.
        QCOMPARE(abbreviationAt(13), QString());
        w.Action(QStringLiteral("ExportFileActn"))->trigger();
        SetFileDialogAnswerer({});
        QVERIFY2(h.messages.isEmpty(), qPrintable(h.messages.value(0).text));
        const QByteArray xml = TestEnv::ReadFile(dir + "/edition.xml");
        // Only the recorded span becomes a choice; the 's' typed after it follows the choice
        // element.
        QVERIFY2(xml.contains("I know <choice><abbr>wch</abbr><expan>whyich</expan></choice>s way about it"), xml.constData());
        // The keyboard is the text's again.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
        QVERIFY(editor->toPlainText().contains(u'!'));

        bool missing = false;
        const QString complaint = ExchangeTest::ValidateTei(dir + "/edition.xml", &missing);
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the export was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void brokenPageFileSaysSo()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("broken"));
        ExchangeTest::WriteImage(dir + "/scan.png", QSize(300, 400));
        QDir().mkpath(dir + "/page");
        // The PAGE file is cut off inside <Page, so reading it fails.
        TestEnv::WriteFile(dir + "/page/scan.png.xml", "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/"
                                                       "pagecontent/2019-07-15\"><Page");
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/scan.png"));
        QTRY_COMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].icon, QMessageBox::Warning);
        QVERIFY(h.messages[0].text.contains(QStringLiteral("scan.png.xml")));
        // The failed file brings a warning naming it, and no text is put into the editor.
        QVERIFY(w.Editor()->toPlainText().isEmpty());
    }
};

QUILLORA_TEST_MAIN(TestEditionExport)
#include "tst_editionexport.moc"
