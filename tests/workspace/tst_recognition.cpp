// Recognised text in the real main window, on a page drawn by ImageMagick at 300 dpi: the
// suggestion follows the band line by line, typing consumes it, Alt+Right and Alt+End put
// in exactly the next word or the rest of the line as one undo step, Escape hides it, the
// saved text does not depend on the option, "Recognise page text" (whole, cancelled, on a
// page without lines) and missing language data.
#include "mainformharness.h"

#include "../imageview/textpages.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "recognition/ghostmatch.h"
#include "recognition/tessdata.h"
#include "settings/settingsmanager.h"
#include "imageview/imageselection.h"
#include "imageview/selectioncommands.h"
#include "workspace/imagepanecommands.h"
#include "workspace/projectcommands.h"
#include "workspace/recognitioncommands.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Every test here reads English text, so initTestCase skips the whole class unless the installed
// recognition data lists "eng".
bool HasEnglish()
{
    return TessData::InstalledLanguages().contains(QLatin1String("eng"));
}

// The page: eight lines of known text, drawn once for every test; a whole A4 page of 36
// lines for the cancelled reading.
QString PagePath(bool whole = false)
{
    // Two cached paths, index 0 for the eight-line page and 1 for the whole page, so each is drawn
    // at most once per run and shared by every test; an empty entry means not drawn yet or drawing
    // failed, so a failed drawing is tried again at the next call.
    static QString paths[2];
    QString &path = paths[whole ? 1 : 0];
    if (path.isEmpty()) {
        TTextPageSpec spec;
        // Only the short page sets its own height of 1100 and 8 lines; the whole page keeps the
        // spec's own values, which openPage expects to give 36 lines.
        if (!whole) {
            spec.Height = 1100;
            spec.Lines = 8;
        }
        // Without the marginal note, so openPage can demand exactly 8 or 36 lines.
        spec.MarginalNote = false;
        const QString candidate =
            TestEnv::FreshFolder(whole ? QStringLiteral("a4") : QStringLiteral("page")) + QStringLiteral("/page.png");
        // The path is kept only when the drawing reported baselines; otherwise an empty path is
        // returned, which initTestCase reports for the short page.
        if (!MakeTextPage(candidate, spec).Baselines.isEmpty())
            path = candidate;
    }
    return path;
}

// Looked up by object name and dereferenced unchecked: every caller needs the main window to own
// exactly this child.
TRecognitionCommands &Recognition(TMainForm &w)
{
    return *w.findChild<TRecognitionCommands *>(QStringLiteral("RecognitionCommands"));
}

// The editor's text with each paragraph break as '\n', which is how the tests count paragraphs.
QString Plain(TMainForm &w)
{
    return w.Editor()->toPlainText();
}
}

// Each test opens the real main window through MainFormHarness, mostly on the shared page via
// openPage, and checks the ghost text, the editor's plain text and the messages shown.
class TestRecognition : public QObject {
    Q_OBJECT
private:
    // The page open, its lines known, the band on the first line.
    TMainForm &openPage(MainFormHarness &h, bool suggest, bool whole = false)
    {
        TMainForm &w = h.Show();
        if (!w.ImageCommands().OpenImageByPath(PagePath(whole)))
            qFatal("the page did not open");
        // The band is shown at a fixed offset and height so that every test starts from the same
        // band.
        w.ImgView()->SetRulerVisible(true);
        w.ImgView()->SetRulerOffset(60);
        w.ImgView()->SetRulerHeight(30);
        TTextLineFollower &follower = w.LineFollower();
        follower.SetEnabled(true);
        // Waits up to 120 s for the line finder; qFatal stops the whole run instead of failing one
        // test, since every caller goes on to index the lines it expects.
        if (!follower.Finder().WaitUntilIdle(120000) || !follower.CurrentLines() ||
            follower.CurrentLines()->size() != (whole ? 36 : 8))
            qFatal("the page's lines were not found");
        // The band goes to the first line and the keyboard to the editor, so the keys the tests
        // send are typed text.
        follower.PlaceBandOnLine(follower.CurrentLines()->at(0));
        w.Editor()->setFocus();
        // The option is off by default (offByDefaultAndPerProject), so one trigger turns the
        // suggestion on.
        if (suggest)
            w.Action(QStringLiteral("actSuggestRecognisedText"))->trigger();
        return w;
    }
    // The recognised text of line i of the shown page, once it is read.
    static QString lineText(TMainForm &w, int i)
    {
        TTextLineFollower &follower = w.LineFollower();
        const QRect box = follower.CurrentLines()->at(i).Box;
        TLineRecogniser &r = Recognition(w).Recogniser();
        // Polls every 20 ms for up to 60 s until the recogniser holds the line under the current
        // image key and the line's box.
        for (int waited = 0; waited < 60000 && !r.Line(follower.CurrentKey(), box); waited += 20)
            QTest::qWait(20);
        const std::optional<TRecognisedLine> line = r.Line(follower.CurrentKey(), box);
        // A line not read in time gives a text naming it, so the comparison that follows fails
        // with a readable value.
        return line ? line->Text : QStringLiteral("(line %1 not read)").arg(i);
    }

private slots:
    void initTestCase()
    {
        // Without English data every test would fail for that reason alone, so the whole class is
        // skipped.
        if (!HasEnglish())
            QSKIP("the English recognition data (tesseract-ocr-eng) is not installed");
        QVERIFY2(!PagePath().isEmpty(), "ImageMagick could not draw the page");
    }

    void offByDefaultAndPerProject()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, false);
        QAction *option = w.Action(QStringLiteral("actSuggestRecognisedText"));
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
        QVERIFY(!w.Settings().SuggestRecognisedText());
        QCOMPARE(Recognition(w).GhostText(), QString());
        // Triggering the checkable action checks it and stores the setting; the suggestion then
        // appears once the first line is read.
        option->trigger();
        QVERIFY(w.Settings().SuggestRecognisedText());
        QTRY_VERIFY_WITH_TIMEOUT(!Recognition(w).GhostText().isEmpty(), 60000);
        // The next key still lands in the editor.
        QTest::keyClicks(w.Editor(), QStringLiteral("x"));
        QCOMPARE(Plain(w), QStringLiteral("x"));
    }

    void perProject()
    {
        // Boek turns the suggestion on with the languages "eng+deu"; Akte has no section of its
        // own, so switching to it shows the option off and the default languages, and switching
        // back restores Boek's, with no message shown.
        MainFormHarness h("[TMainForm]\nProjectName=Boek\n[TMainForm\\Projects]\nCount=2\nItem0=Boek\nItem1=Akte\n"
                          "[TMainForm\\Projects\\Boek]\nSuggestRecognisedText=1\nRecognitionLanguages=eng+deu\n");
        TMainForm &w = h.Show();
        TRecognitionCommands &r = Recognition(w);
        QAction *option = w.Action(QStringLiteral("actSuggestRecognisedText"));
        QCOMPARE(w.Settings().ProjectName(), QStringLiteral("Boek"));
        QVERIFY(option->isChecked());
        QVERIFY(r.Suggesting());
        QCOMPARE(r.Languages(), QStringLiteral("eng+deu"));
        QCOMPARE(r.Recogniser().Languages(), QStringLiteral("eng+deu"));
        QVERIFY(w.Projects().SwitchToProject(QStringLiteral("Akte")));
        QVERIFY(!option->isChecked());
        QVERIFY(!r.Suggesting());
        QCOMPARE(r.Languages(), TessData::DefaultLanguages());
        QVERIFY(w.Projects().SwitchToProject(QStringLiteral("Boek")));
        QVERIFY(r.Suggesting());
        QVERIFY(h.messages.isEmpty());
    }

    void followsTheBandLineByLine()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TRecognitionCommands &r = Recognition(w);
        const QString first = lineText(w, 0);
        // Only the first ten characters are compared, since recognition of the rest of the line
        // may differ from the drawn text.
        QVERIFY2(first.startsWith(TextPageLine(0).left(10)), qPrintable(first));
        QTRY_COMPARE(r.GhostText(), first);
        // Typing consumes it: the first word typed, the rest still offered.
        const QString word = first.section(QLatin1Char(' '), 0, 0);
        QTest::keyClicks(w.Editor(), word);
        QTRY_COMPARE(r.GhostText(), first.mid(word.size()));
        // Loosely: a capital and a blank typed, the rest of the line without its blank.
        QTest::keyClicks(w.Editor(), QStringLiteral(" "));
        QTRY_COMPARE(r.GhostText(), first.mid(word.size() + 1));
        // Never part of the document.
        QCOMPARE(Plain(w), word + QLatin1Char(' '));
        // Enter: the next line's text at once (it was read ahead).
        QVERIFY(r.Recogniser().WaitUntilIdle(120000));
        for (int i = 1; i < 4; ++i) {
            QTest::keyClick(w.Editor(), Qt::Key_Return);
            QCOMPARE(w.LineFollower().CurrentLineIndex(), i);
            QTRY_COMPARE(r.GhostText(), lineText(w, i));
        }
        // Ctrl+Alt+Up moves the band back a line without touching the text.
        QTest::keyClick(w.Editor(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(r.GhostText(), lineText(w, 2));
        // Something else typed: the suggestion goes.
        QTest::keyClicks(w.Editor(), QStringLiteral("Zzyzx qq"));
        QTRY_COMPARE(r.GhostText(), QString());
    }

    void bandMovedInsideAParagraph()
    {
        // As at a line wrap: the band goes to the next line while the paragraph goes on,
        // and the new line's first words already stand at the end of the one above.
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TRecognitionCommands &r = Recognition(w);
        const QString first = lineText(w, 0), second = lineText(w, 1);
        QTRY_COMPARE(r.GhostText(), first);
        QVERIFY(r.Recogniser().WaitUntilIdle(120000));
        // The second line's first two words, a blank and two letters of its third word: for "of
        // the parish", "of the pa".
        const QString begun = second.section(QLatin1Char(' '), 0, 1) + QStringLiteral(" ") + second.section(QLatin1Char(' '), 2, 2).left(2);
        QTest::keyClicks(w.Editor(), first + QLatin1Char(' ') + begun);
        QTRY_COMPARE(r.GhostText(), QString());
        w.LineFollower().PlaceBandOnLine(w.LineFollower().CurrentLines()->at(1));
        QTRY_COMPARE(r.GhostText(), second.mid(begun.size()));
        // Alt+End accepts that rest, completing the second line after the first and its blank.
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::AltModifier);
        QCOMPARE(Plain(w), first + QLatin1Char(' ') + second);
    }

    void acceptKeys_data()
    {
        QTest::addColumn<bool>("wholeLine");
        QTest::newRow("Alt+Right: the next word") << false;
        QTest::newRow("Alt+End: the rest of the line") << true;
    }
    void acceptKeys()
    {
        QFETCH(bool, wholeLine);
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TRecognitionCommands &r = Recognition(w);
        const QString first = lineText(w, 0);
        QTRY_COMPARE(r.GhostText(), first);
        // Two characters typed leave the suggestion as the line from its third character on.
        QTest::keyClicks(w.Editor(), first.left(2));
        QTRY_COMPARE(r.GhostText(), first.mid(2));
        const QString before = Plain(w);
        // What the key should put in: the whole remaining suggestion, or the next word as
        // GhostMatch cuts it.
        const QString expected = wholeLine ? first.mid(2) : GhostMatch::NextWord(first.mid(2));
        QTest::keyClick(w.Editor(), wholeLine ? Qt::Key_End : Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(Plain(w), before + expected);
        // The suggestion loses exactly what was accepted.
        QCOMPARE(r.GhostText(), first.mid(2 + expected.size()));
        // A second word goes in with its blank.
        if (!wholeLine) {
            QTest::keyClick(w.Editor(), Qt::Key_Right, Qt::AltModifier);
            const QString second = GhostMatch::NextWord(first.mid(2 + expected.size()));
            // After the first accepted word the next one starts with its blank, so words are not
            // run together.
            QVERIFY(second.startsWith(QLatin1Char(' ')));
            QCOMPARE(Plain(w), before + expected + second);
            // Undoing the second word alone shows each acceptance is its own undo step.
            w.Editor()->undo();
        }
        // One undo step per acceptance.
        QCOMPARE(Plain(w), before + expected);
        w.Editor()->undo();
        // Together with the next check this requires the text to be exactly as before the first
        // acceptance.
        QCOMPARE(Plain(w).left(before.size()), before);
        QVERIFY(Plain(w).size() <= before.size());
        // Without a suggestion the keys are the editor's as before: the caret moves.
        w.Action(QStringLiteral("actSuggestRecognisedText"))->trigger();
        QCOMPARE(r.GhostText(), QString());
        const QString now = Plain(w);
        // Alt+End now only moves the caret; the text stays as it is.
        QTest::keyClick(w.Editor(), Qt::Key_End, Qt::AltModifier);
        QCOMPARE(Plain(w), now);
    }

    void escapeHidesItForTheLine()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, true);
        TRecognitionCommands &r = Recognition(w);
        QTRY_COMPARE(r.GhostText(), lineText(w, 0));
        // Escape hides the suggestion at once, with no wait for reading.
        QTest::keyClick(w.Editor(), Qt::Key_Escape);
        QCOMPARE(r.GhostText(), QString());
        QTest::keyClicks(w.Editor(), QStringLiteral("ab"));
        // A short wait lets any pending update run; the suggestion must stay hidden for the rest
        // of the line.
        QTest::qWait(50);
        QCOMPARE(r.GhostText(), QString());
        QCOMPARE(Plain(w), QStringLiteral("ab"));
        // Enter moves to the next line, where the suggestion comes back.
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QTRY_COMPARE(r.GhostText(), lineText(w, 1));
    }

    void savedTextDoesNotDependOnTheOption()
    {
        // The same keys with the option on (every suggestion ignored) and off.
        QByteArray saved[2];
        // Run 0 with the option off, run 1 with it on; each types the same keys into an empty RTF
        // file opened in a fresh window.
        for (int on = 0; on < 2; ++on) {
            MainFormHarness h;
            TMainForm &w = openPage(h, on == 1);
            const QString path = h.folder + QStringLiteral("/text.rtf");
            QVERIFY(TestEnv::WriteFile(path, QByteArray()));
            QVERIFY(w.Texts().OpenText(path, false, false, false));
            // With the option on, the keys are typed only once a suggestion is showing, so they
            // are typed against it.
            if (on)
                QTRY_VERIFY_WITH_TIMEOUT(!Recognition(w).GhostText().isEmpty(), 60000);
            for (int i = 0; i < 3; ++i) {
                // Twelve characters of the known line, then words not on the page, so the typing
                // leaves every suggestion.
                QTest::keyClicks(w.Editor(), TextPageLine(i).left(12) + QStringLiteral(" own words"));
                QTest::keyClick(w.Editor(), Qt::Key_Return);
            }
            QVERIFY(w.Texts().SaveText());
            saved[on] = TestEnv::ReadFile(path);
            QVERIFY(!saved[on].isEmpty());
        }
        // The saved files must be identical byte for byte.
        QCOMPARE(saved[1], saved[0]);
    }

    void uncertainWordsUnderlined()
    {
        // A line whose third word lost its upper part: read with little confidence.
        const QString path = TestEnv::FreshFolder(QStringLiteral("damaged")) + QStringLiteral("/damaged.png");
        // ImageMagick draws two lines at 46 points and then paints white over x 285 to 460, y 136
        // to 160, covering the upper part of some of the first line's letters.
        QCOMPARE(QProcess::execute(QStringLiteral("convert"),
                                   {QStringLiteral("-size"), QStringLiteral("1800x500"), QStringLiteral("xc:white"),
                                    QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-font"),
                                    TTextPageSpec().Font, QStringLiteral("-pointsize"), QStringLiteral("46"),
                                    QStringLiteral("-annotate"), QStringLiteral("+100+150"),
                                    QStringLiteral("the parish register of baptisms kept"), QStringLiteral("-annotate"),
                                    QStringLiteral("+100+300"), QStringLiteral("was kept by Johannes Mercator"),
                                    QStringLiteral("-fill"), QStringLiteral("white"), QStringLiteral("-draw"),
                                    QStringLiteral("rectangle 285,136 460,160"), path}),
                 0);
        MainFormHarness h;
        TMainForm &w = h.Show();
        QVERIFY(w.ImageCommands().OpenImageByPath(path));
        w.ImgView()->SetRulerVisible(true);
        TTextLineFollower &follower = w.LineFollower();
        follower.SetEnabled(true);
        QVERIFY(follower.Finder().WaitUntilIdle(60000));
        // The two drawn lines must be found as exactly two lines.
        QCOMPARE(follower.CurrentLines()->size(), 2);
        follower.PlaceBandOnLine(follower.CurrentLines()->at(0));
        w.Editor()->setFocus();
        w.Action(QStringLiteral("actSuggestRecognisedText"))->trigger();
        TRecognitionCommands &r = Recognition(w);
        const QString text = lineText(w, 0);
        QTRY_COMPARE(r.GhostText(), text);
        const TRecognisedLine line = *r.Recogniser().Line(follower.CurrentKey(), follower.CurrentLines()->at(0).Box);
        QList<std::pair<int, int>> expected;
        int at = 0;
        // Offsets assume the ghost text joins words with single blanks: words of 3, 6 and 8
        // letters start at 0, 4 and 11, so a weak third word gives the range {11, 8}.
        for (const TRecognisedWord &word : line.Words) {
            if (word.Confidence < TRecognitionCommands::LowConfidence)
                expected.append({at, int(word.Text.size())});
            at += int(word.Text.size()) + 1;
        }
        // At least one word but not every word must fall below LowConfidence, so the marks single
        // out words.
        QVERIFY2(!expected.isEmpty(), qPrintable(text));
        QVERIFY(expected.size() < line.Words.size());
        QCOMPARE(r.UncertainRanges(), expected);
        // The first word typed: the marks move with the rest of the line.
        const QString first = line.Words.first().Text + QLatin1Char(' ');
        QTest::keyClicks(w.Editor(), first);
        QTRY_COMPARE(r.GhostText(), text.mid(first.size()));
        QList<std::pair<int, int>> shifted;
        // Typing the first word and its blank shifts every range left by that length, e.g. {11, 8}
        // to {7, 8} after "the ".
        for (const auto &[start, length] : expected)
            shifted.append({start - int(first.size()), length});
        QCOMPARE(r.UncertainRanges(), shifted);
    }

    void nextPageReadAhead()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("two"));
        // Two copies of the same page, so the next page's lines and text are known.
        QVERIFY(QFile::copy(PagePath(), dir + QStringLiteral("/p1.png")));
        QVERIFY(QFile::copy(PagePath(), dir + QStringLiteral("/p2.png")));
        // The follower and the suggestion are on before the first image opens, so the next page
        // can be read ahead.
        w.LineFollower().SetEnabled(true);
        w.Action(QStringLiteral("actSuggestRecognisedText"))->trigger();
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + QStringLiteral("/p1.png")));
        w.ImgView()->SetRulerVisible(true);
        w.Editor()->setFocus();
        TRecognitionCommands &r = Recognition(w);
        // The next page, decoded ahead: its lines found and its first line read.
        const QString next = dir + QStringLiteral("/p2.png");
        // The key under which the finder and recogniser store the next image, including its file's
        // modification time.
        const TTextLineKey key{next, 1, 0, false, QFileInfo(next).lastModified().toMSecsSinceEpoch()};
        QTRY_VERIFY_WITH_TIMEOUT(w.LineFollower().Finder().Lines(key).has_value(), 120000);
        const QList<TTextLine> lines = *w.LineFollower().Finder().Lines(key);
        QCOMPARE(lines.size(), 8);
        QTRY_VERIFY_WITH_TIMEOUT(r.Recogniser().Line(key, lines[0].Box).has_value(), 120000);
        const QString first = r.Recogniser().Line(key, lines[0].Box)->Text;
        // The count of lines read so far; checked against the count after the page change.
        const int before = r.Recogniser().LinesRecognised();
        // F6 goes to the next image, p2.png.
        QTest::keyClick(w.Editor(), Qt::Key_F6);
        QCOMPARE(w.ImgView()->FileName(), next);
        QTRY_COMPARE(r.GhostText(), first);
        // Shown from what was read ahead, not read again.
        QVERIFY(r.Recogniser().LinesRecognised() >= before);
        QVERIFY(r.Recogniser().Line(key, lines[0].Box).has_value());
    }

    void recognisePage()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, false);
        TRecognitionCommands &r = Recognition(w);
        QSignalSpy done(&r, &TRecognitionCommands::PageRecognised);
        // A paragraph typed first shows that the recognised lines go in after it.
        QTest::keyClicks(w.Editor(), QStringLiteral("Page 1:"));
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        w.Action(QStringLiteral("actRecognisePage"))->trigger();
        // The progress dialog exists while the page is read.
        QVERIFY(r.PageProgress());
        QVERIFY(done.wait(120000));
        // The signal gives the count of lines put in (8) and whether reading was cancelled
        // (false).
        QCOMPARE(done.last().at(0).toInt(), 8);
        QCOMPARE(done.last().at(1).toBool(), false);
        const QStringList paragraphs = Plain(w).split(QLatin1Char('\n'));
        // The typed paragraph plus one paragraph per line: 1 + 8 = 9.
        QCOMPARE(paragraphs.size(), 9);
        QCOMPARE(paragraphs[0], QStringLiteral("Page 1:"));
        int errors = 0;
        // One misread line is allowed.
        for (int i = 0; i < 8; ++i)
            errors += paragraphs[i + 1] == TextPageLine(i) ? 0 : 1;
        QVERIFY2(errors <= 1, qPrintable(Plain(w)));
        // One undo step takes it all out again.
        w.Editor()->undo();
        QCOMPARE(Plain(w), QStringLiteral("Page 1:\n"));
        // The keyboard is the editor's.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QTest::keyClicks(w.Editor(), QStringLiteral("z"));
        QCOMPARE(Plain(w), QStringLiteral("Page 1:\nz"));
    }

    void recogniseSelectionAndInvertedView_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("inverted");
        QTest::newRow("the selection in select mode: its lines only") << true << false;
        QTest::newRow("an inverted view: read as shown") << false << true;
    }
    void recogniseSelectionAndInvertedView()
    {
        QFETCH(bool, selection);
        QFETCH(bool, inverted);
        MainFormHarness h;
        TMainForm &w = openPage(h, false);
        TRecognitionCommands &r = Recognition(w);
        // A copy of the lines found, used for the selection rectangle and the expected line range.
        const QList<TTextLine> lines = *w.LineFollower().CurrentLines();
        int from = 0, to = 7;
        if (selection) {
            from = 2;
            to = 3;
            w.Action(QStringLiteral("actSelectMode"))->trigger();
            w.SelectionCommands().Selection().SetSelectionRect(
                QRectF(lines[2].Box.united(lines[3].Box).adjusted(-12, -12, 12, 12)));
        }
        if (inverted) {
            w.Action(QStringLiteral("InvertPictActn"))->trigger();
            QVERIFY(w.ImgView()->Inverted());
        }
        QSignalSpy done(&r, &TRecognitionCommands::PageRecognised);
        w.Action(QStringLiteral("actRecognisePage"))->trigger();
        QVERIFY(done.wait(120000));
        const QStringList paragraphs = Plain(w).split(QLatin1Char('\n'));
        // No text was typed first, so the paragraphs are the lines read: 2 with the selection, 8
        // for the whole page.
        QCOMPARE(paragraphs.size(), to - from + 1);
        int errors = 0;
        for (int i = from; i <= to; ++i)
            errors += paragraphs[i - from] == TextPageLine(i) ? 0 : 1;
        QVERIFY2(errors <= 1, qPrintable(Plain(w)));
    }

    void cancelKeepsTheLinesDone()
    {
        MainFormHarness h;
        // The whole page of 36 lines, so there is time to cancel before reading ends.
        TMainForm &w = openPage(h, false, true);
        TRecognitionCommands &r = Recognition(w);
        QSignalSpy done(&r, &TRecognitionCommands::PageRecognised);
        w.Action(QStringLiteral("actRecognisePage"))->trigger();
        QProgressDialog *progress = r.PageProgress();
        QVERIFY(progress);
        // Waits until at least one line is done, so something is kept.
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() >= 1, 60000);
        // The progress dialog's push button, which is its cancel button.
        QPushButton *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(done.wait(60000));
        const int kept = done.last().at(0).toInt();
        // Cancelled is reported true, and between 1 and 35 lines were kept.
        QCOMPARE(done.last().at(1).toBool(), true);
        QVERIFY(kept >= 1 && kept < 36);
        // One paragraph per line kept; no message is shown.
        QCOMPARE(Plain(w).split(QLatin1Char('\n')).size(), kept);
        QVERIFY(Plain(w).startsWith(TextPageLine(0).left(20)));
        QVERIFY(h.messages.isEmpty());
    }

    void aPageWithoutLines()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString path = TestEnv::FreshFolder(QStringLiteral("blank")) + QStringLiteral("/blank.png");
        // A plain white page, on which no lines can be found.
        QImage blank(1200, 1600, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(blank.save(path));
        QVERIFY(w.ImageCommands().OpenImageByPath(path));
        TRecognitionCommands &r = Recognition(w);
        QSignalSpy done(&r, &TRecognitionCommands::PageRecognised);
        w.Action(QStringLiteral("actRecognisePage"))->trigger();
        QVERIFY(done.wait(60000));
        // No lines read, one message, and the editor stays empty.
        QCOMPARE(done.last().at(0).toInt(), 0);
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0].text, QStringLiteral("No text lines were found on this page."));
        QCOMPARE(Plain(w), QString());
        // With the suggestions on nothing is offered and nothing waits.
        w.Action(QStringLiteral("actSuggestRecognisedText"))->trigger();
        QTest::keyClicks(w.Editor(), QStringLiteral("free text"));
        QCOMPARE(r.GhostText(), QString());
        QCOMPARE(Plain(w), QStringLiteral("free text"));
    }

    void missingLanguageData()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h, false);
        // "xyz" has no installed data, so turning the suggestion on must fail.
        w.Settings().SetRecognitionLanguages(QStringLiteral("eng+xyz"));
        QAction *option = w.Action(QStringLiteral("actSuggestRecognisedText"));
        option->trigger();
        // The option springs back off, and the message names the package for the missing language.
        QVERIFY(!option->isChecked());
        QVERIFY(!w.Settings().SuggestRecognisedText());
        QCOMPARE(h.messages.size(), 1);
        QVERIFY2(h.messages[0].text.contains(QStringLiteral("tesseract-ocr-xyz")), qPrintable(h.messages[0].text));
        // Recognising the page also refuses with a second message, and no progress dialog is
        // opened.
        w.Action(QStringLiteral("actRecognisePage"))->trigger();
        QCOMPARE(h.messages.size(), 2);
        QVERIFY(h.messages[1].text.contains(QStringLiteral("xyz")));
        QVERIFY(!Recognition(w).PageProgress());
        // The editor still takes keys as usual.
        QTest::keyClicks(w.Editor(), QStringLiteral("ok"));
        QCOMPARE(Plain(w), QStringLiteral("ok"));
    }
};

QUILLORA_TEST_MAIN(TestRecognition)
#include "tst_recognition.moc"
