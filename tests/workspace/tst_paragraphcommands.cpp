// The editor ruler and the paragraph and tab dialogs in the real main window:
// what the dialogs show and write, the paragraph defaults of new texts, and
// markers dragged on the ruler at two zooms, checked in the saved RTF.
#include "mainformharness.h"

#include "editor/documentio.h"
#include "editor/paradialog.h"
#include "editor/richedit.h"
#include "editor/ruler.h"
#include "editor/tabsdialog.h"
#include "settings/inifile.h"
#include "workspace/paragraphcommands.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// Reads one key straight from the ini file on disk, so a test sees what was actually written
// rather than what the window holds in memory. "<unreadable>" marks a file that cannot be loaded
// and "<missing>" an absent key, so a failed QCOMPARE shows which of the two happened.
QString iniValue(const QString &ini, const QString &section, const QString &key)
{
    IniFile file;
    if (!file.load(ini))
        return QStringLiteral("<unreadable>");
    return file.value(section, key, QStringLiteral("<missing>"));
}

// Drags the ruler from one x to another at the marker row y, as the mouse does.
void dragOnRuler(TVylRichEditRuler *ruler, double fromX, double toX, double y, double toY = -1)
{
    // A negative toY means the drag ends on the row it started on.
    if (toY < 0)
        toY = y;
    // Each event carries the local point and its global twin from mapToGlobal. It goes straight to
    // the ruler through sendEvent, so the ruler handles it before the call returns and no event
    // loop has to run.
    auto send = [ruler](QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, ruler->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(ruler, &e);
    };
    // The press is followed by a move to the midpoint and then a move to the end, so the ruler
    // sees movement before the final position.
    send(QEvent::MouseButtonPress, QPointF(fromX, y), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPointF((fromX + toX) / 2, (y + toY) / 2), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(toX, toY), Qt::NoButton, Qt::LeftButton);
    // While the button is held inside the marker row, the ruler draws its guide line and
    // GuideLineX is at least 0. A drag that ends off the row (toY != y) is exempt from this check.
    QVERIFY(ruler->GuideLineX() >= 0 || toY != y);
    send(QEvent::MouseButtonRelease, QPointF(toX, toY), Qt::LeftButton, Qt::NoButton);
    // After the release the guide line is gone, which GuideLineX reports as -1.
    QCOMPARE(ruler->GuideLineX(), -1);
}

// Saves the editor's document as RTF, loads the file into a fresh QTextDocument and reads the
// first block's paragraph attributes. The record therefore reflects what the file holds, not what
// the editor shows. A failed save or load is only warned about, and the record is still taken from
// the loaded document.
TParaAttributeRecord savedParagraph(TMainForm &w, const QString &path)
{
    QString error;
    if (!DocumentIO::save(path, w.Editor()->document(), &error))
        qWarning() << "save failed:" << error;
    QTextDocument loaded;
    if (!DocumentIO::load(path, &loaded, &error))
        qWarning() << "load failed:" << error;
    return ParaRecordFromBlock(loaded.firstBlock());
}
}

class TestParagraphCommands : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. The answerers capture locals of the test that installed
    // them, so an empty function is set here to keep none alive for the next test.
    void cleanup() { TParagraphCommands::SetDialogAnswerer({}); }

    void paragraphDialogShowsAndWritesTheUsersUnit()
    {
        // MeasurementType=1 makes the dialog work in centimetres, hence the " cm" suffix checked
        // below.
        MainFormHarness h("[TMainForm]\nMeasurementType=1\n");
        TMainForm &w = h.Show();
        QTest::keyClicks(w.Editor(), "text");
        w.Editor()->Paragraph().SetLeftIndent(35);

        // Opened and confirmed unchanged: nothing is written, 35 pt (shown as 1.23 cm) stays 35.
        const int revision = w.Editor()->document()->revision();
        QString suffix;
        double shown = 0;
        bool lineSpacingEnabled = true;
        // The answerer receives the opened dialog, reads or changes its controls and returns the
        // code the dialog ends with. Here it changes nothing and answers OK.
        TParagraphCommands::SetDialogAnswerer([&](QDialog &d) {
            // F8 opens the paragraph dialog, so the static_cast to TRtfParaDialog matches what is
            // shown.
            auto &dialog = static_cast<TRtfParaDialog &>(d);
            suffix = dialog.LeftMarginEdit()->suffix();
            shown = dialog.LeftMarginEdit()->value();
            lineSpacingEnabled = dialog.LineSpacingEdit()->isEnabled();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.Editor(), Qt::Key_F8);
        QCOMPARE(suffix, QString(" cm"));
        // 35 pt is 35 / 72 × 2.54 = 1.2347 cm, which the edit shows with two decimals as 1.23.
        QCOMPARE(shown, 1.23);
        // With the line spacing rule a new paragraph has, the value edit is disabled. Only the
        // rules chosen in the next answer enable it.
        QVERIFY(!lineSpacingEnabled);
        QCOMPARE(w.Editor()->document()->revision(), revision);
        QCOMPARE(w.Editor()->Paragraph().LeftIndent(), 35);

        TParagraphCommands::SetDialogAnswerer([](QDialog &d) {
            auto &dialog = static_cast<TRtfParaDialog &>(d);
            // 2.54 cm is 72 pt and -1.27 cm is -36 pt, the values checked once the dialog closes.
            dialog.LeftMarginEdit()->setValue(2.54);
            dialog.FirstLineEdit()->setValue(-1.27);
            dialog.SpaceAfterEdit()->setValue(6);
            dialog.AlignmentGroup()->button(3)->click();
            // Rule index 4 takes its value in points and index 5 a bare number with no suffix.
            // Only the last choice, rule 5 with value 2, ends up in the paragraph.
            dialog.LineSpacingCombo()->setCurrentIndex(4);
            // The value edit follows the rule.
            if (!dialog.LineSpacingEdit()->isEnabled() || dialog.LineSpacingEdit()->suffix() != " pt")
                return int(QDialog::Rejected);
            dialog.LineSpacingEdit()->setValue(18);
            dialog.LineSpacingCombo()->setCurrentIndex(5);
            if (!dialog.LineSpacingEdit()->suffix().isEmpty())
                return int(QDialog::Rejected);
            dialog.LineSpacingEdit()->setValue(2);
            dialog.HeadingStyleCombo()->setCurrentIndex(2);
            return int(QDialog::Accepted);
        });
        // Taken before F8 so the undo below can be compared field by field with the paragraph as
        // it was.
        const TParaAttributeRecord unchanged = w.Editor()->Paragraph().Record();
        QTest::keyClick(w.Editor(), Qt::Key_F8);
        const TParaAttributeRecord p = w.Editor()->Paragraph().Record();
        QCOMPARE(p.LeftIndent, 72);
        QCOMPARE(p.FirstIndent, -36);
        QCOMPARE(p.SpaceAfter, 6);
        QCOMPARE(p.Alignment, 3);
        QCOMPARE(p.LineSpacingRule, 5);
        QCOMPARE(p.LineSpacing, 2);
        QCOMPARE(p.HeadingStyle, 2);
        // After the dialog closes, the keyboard is back in the editor and the window title marks
        // the text as modified.
        QVERIFY(w.Editor()->hasFocus());
        QVERIFY(w.windowTitle().contains("(Modified)"));
        // One OK is one undo step: one Ctrl+Z gives the paragraph back as it was.
        QTest::keyClick(w.Editor(), Qt::Key_Z, Qt::ControlModifier);
        const TParaAttributeRecord undone = w.Editor()->Paragraph().Record();
        QCOMPARE(undone.LeftIndent, unchanged.LeftIndent);
        QCOMPARE(undone.FirstIndent, unchanged.FirstIndent);
        QCOMPARE(undone.SpaceAfter, unchanged.SpaceAfter);
        QCOMPARE(undone.Alignment, unchanged.Alignment);
        QCOMPARE(undone.LineSpacingRule, unchanged.LineSpacingRule);
        QCOMPARE(undone.HeadingStyle, unchanged.HeadingStyle);
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("text"));
        // ...and the redo gives all of it again.
        w.Editor()->document()->redo();
        QCOMPARE(w.Editor()->Paragraph().Record(), p);
        // Not set as default: nothing stored.
        QCOMPARE(iniValue(h.iniPath, "TMainForm\\ParagraphDefaults", "LeftMargin"), QString("<missing>"));
    }

    void inchesAndCancel()
    {
        // MeasurementType=0 works in inches, hence the " in" suffix checked below.
        MainFormHarness h("[TMainForm]\nMeasurementType=0\n");
        TMainForm &w = h.Show();
        QString suffix;
        TParagraphCommands::SetDialogAnswerer([&suffix](QDialog &d) {
            auto &dialog = static_cast<TRtfParaDialog &>(d);
            suffix = dialog.FirstLineEdit()->suffix();
            dialog.FirstLineEdit()->setValue(-0.5);
            dialog.LeftMarginEdit()->setValue(1);
            return int(QDialog::Accepted);
        });
        // The menu action opens the same paragraph dialog as F8.
        w.Action("ParaOptionsActn")->trigger();
        QCOMPARE(suffix, QString(" in"));
        // -0.5 in is -36 pt and 1 in is 72 pt.
        QCOMPARE(w.Editor()->Paragraph().FirstIndent(), -36);
        QCOMPARE(w.Editor()->Paragraph().LeftIndent(), 72);

        // A rejected dialog discards its edits: 2 in would be 144 pt, but LeftIndent stays 72.
        TParagraphCommands::SetDialogAnswerer([](QDialog &d) {
            static_cast<TRtfParaDialog &>(d).LeftMarginEdit()->setValue(2);
            return int(QDialog::Rejected);
        });
        w.Action("ParaOptionsActn")->trigger();
        QCOMPARE(w.Editor()->Paragraph().LeftIndent(), 72);
    }

    void defaultsStoredAtOnceAndAppliedToANewText()
    {
        MainFormHarness h("[TMainForm]\nMeasurementType=0\n");
        TMainForm &w = h.Show();
        TParagraphCommands::SetDialogAnswerer([](QDialog &d) {
            auto &dialog = static_cast<TRtfParaDialog &>(d);
            dialog.LeftMarginEdit()->setValue(0.5);
            dialog.SpaceBeforeEdit()->setValue(4);
            dialog.AlignmentGroup()->button(2)->click();
            dialog.LineSpacingCombo()->setCurrentIndex(1);
            // The default box applies the values to this paragraph and also stores them under
            // TMainForm\ParagraphDefaults.
            dialog.DefaultParaSetting()->setChecked(true);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.Editor(), Qt::Key_F8);
        // On disk at once, not only at the close.
        const QString section = "TMainForm\\ParagraphDefaults";
        // 0.5 in is stored as 36, so the ini holds points whatever unit the dialog shows.
        QCOMPARE(iniValue(h.iniPath, section, "LeftMargin"), QString("36"));
        QCOMPARE(iniValue(h.iniPath, section, "SpaceBefore"), QString("4"));
        QCOMPARE(iniValue(h.iniPath, section, "Alignment"), QString("2"));
        QCOMPARE(iniValue(h.iniPath, section, "LineSpacingRule"), QString("1"));

        // A new text, also after a restart, starts with them.
        w.Editor()->document()->setModified(false);
        w.Texts().NewText(QString());
        TParaAttributeRecord p = w.Editor()->Paragraph().Record();
        QCOMPARE(p.LeftIndent, 36);
        QCOMPARE(p.SpaceBefore, 4);
        QCOMPARE(p.Alignment, 2);
        QCOMPARE(p.LineSpacingRule, 1);
        w.Editor()->document()->setModified(false);
        // Restart builds a new window on the same ini file. Its empty new text must carry the
        // stored defaults as well.
        QVERIFY(h.Close());
        TMainForm &again = h.Restart();
        QVERIFY(again.Texts().IsNew());
        QCOMPARE(again.Editor()->Paragraph().LeftIndent(), 36);
        QCOMPARE(again.Editor()->Paragraph().Alignment(), 2);
    }

    void tabDialogSortsAndWritesTheStops()
    {
        MainFormHarness h("[TMainForm]\nMeasurementType=0\n");
        TMainForm &w = h.Show();
        // The tab character gives the stops something to act on. The undo below also checks that
        // this text survives.
        QTest::keyClicks(w.Editor(), "a\tb");
        QStringList listed;
        // Shift+F8 opens the tab dialog, hence the cast to TRtfTabsDialog. The harness is captured
        // so the answerer can read the message boxes it recorded.
        TParagraphCommands::SetDialogAnswerer([&listed, &h](QDialog &d) {
            auto &dialog = static_cast<TRtfTabsDialog &>(d);
            // No stops: an empty position, Set and Clear disabled, the first items chosen.
            if (!dialog.TabPosEdit()->text().isEmpty() || dialog.SetButton()->isEnabled())
                return int(QDialog::Rejected);
            // Each Return in the position edit adds the stop typed. They are entered out of order
            // to show that the list sorts them.
            for (const char *position : {"3", "1", "2"}) {
                dialog.TabPosEdit()->setText(position);
                QTest::keyClick(dialog.TabPosEdit(), Qt::Key_Return);
            }
            // Right aligned with dots at 2 in, then a bar at 1.5cm: the leaders go grey.
            dialog.TabPosEdit()->setText("2");
            dialog.AlignmentGroup()->button(2)->click();
            dialog.LeaderGroup()->button(1)->click();
            dialog.SetButton()->click();
            // A unit typed in the text overrides the dialog's inches: 1.5 cm is 42.5 pt, stored as
            // 43 and listed as "0.6 in" (43 / 72 = 0.597). Alignment button 4, the bar, disables
            // the box holding the leader buttons, so this stop keeps leader 0.
            dialog.TabPosEdit()->setText("1.5cm");
            dialog.AlignmentGroup()->button(4)->click();
            if (dialog.LeaderGroup()->button(0)->parentWidget()->isEnabled())
                return int(QDialog::Rejected);
            dialog.LeaderGroup()->button(0)->click();
            dialog.SetButton()->click();
            // A position that is no number: the error, nothing changes.
            dialog.TabPosEdit()->setText("abc");
            dialog.SetButton()->click();
            if (h.messages.size() != 1 || h.messages.first().text != "This is not a valid tab stop.")
                return int(QDialog::Rejected);
            for (int i = 0; i < dialog.TabsListBox()->count(); ++i)
                listed << dialog.TabsListBox()->item(i)->text();
            // Clear on the last stop selects the new last one.
            dialog.TabsListBox()->setCurrentRow(dialog.TabsListBox()->count() - 1);
            dialog.TabPosEdit()->setText("3");
            dialog.ClearButton()->click();
            if (dialog.TabsListBox()->currentRow() != 2 || dialog.TabPosEdit()->text() != "2 in")
                return int(QDialog::Rejected);
            // Up and Down in the position step through the list.
            QTest::keyClick(dialog.TabPosEdit(), Qt::Key_Up);
            if (dialog.TabPosEdit()->text() != "1 in")
                return int(QDialog::Rejected);
            // Enter with an empty position is OK, with no complaint.
            dialog.TabPosEdit()->clear();
            QTest::keyClick(dialog.TabPosEdit(), Qt::Key_Return);
            if (h.messages.size() != 1)
                return int(QDialog::Rejected);
            return dialog.result();
        });
        QTest::keyClick(w.Editor(), Qt::Key_F8, Qt::ShiftModifier);
        // This is the list as read before Clear: four stops in position order.
        QCOMPARE(listed, (QStringList{"0.6 in", "1 in", "2 in", "3 in"}));
        const QList<TextFormat::TabStop> stops = w.Editor()->Paragraph().TabStops();
        // Each stop reads as position in points, alignment, leader: the bar at 43, a plain stop at
        // 72 and the right aligned dotted stop at 144. The 3 in stop was cleared.
        QCOMPARE(stops, (QList<TextFormat::TabStop>{{43, 4, 0}, {72, 0, 0}, {144, 2, 1}}));
        // The dialog's OK is one undo step.
        QTest::keyClick(w.Editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.Editor()->Paragraph().TabStops().isEmpty());
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("a\tb"));
        w.Editor()->document()->redo();
        QCOMPARE(w.Editor()->Paragraph().TabStops(), stops);

        // Opening again shows them, the first selected; Clear All and OK removes them all.
        TParagraphCommands::SetDialogAnswerer([](QDialog &d) {
            auto &dialog = static_cast<TRtfTabsDialog &>(d);
            // On opening again, the list holds the three stops, and the first one, the bar, is
            // selected with its position shown.
            if (dialog.TabsListBox()->count() != 3 || dialog.TabPosEdit()->text() != "0.6 in")
                return int(QDialog::Rejected);
            dialog.ClearAllButton()->click();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.Editor(), Qt::Key_F8, Qt::ShiftModifier);
        QVERIFY(w.Editor()->Paragraph().TabStops().isEmpty());

        // A stop read from a file at an exact position (1296 twips, shown as 0.9 in) stays
        // there when the dialog is closed with OK and a new stop is added beside it.
        w.Editor()->Paragraph().SetTabStops({TextFormat::TabStop::fromTwips(1296, 0, 1)});
        TParagraphCommands::SetDialogAnswerer([](QDialog &d) {
            auto &dialog = static_cast<TRtfTabsDialog &>(d);
            dialog.TabPosEdit()->setText("2");
            dialog.SetButton()->click();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.Editor(), Qt::Key_F8, Qt::ShiftModifier);
        const QList<TextFormat::TabStop> kept = w.Editor()->Paragraph().TabStops();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].twips(), 1296);
        QCOMPARE(kept[0].leader, 1);
        QCOMPARE(kept[1].twips(), 2880);
    }

    void rulerShowsTheCaretsParagraphAndIsRemembered()
    {
        MainFormHarness h("[TMainForm]\nMeasurementType=0\n");
        TMainForm &w = h.Show();
        TVylRichEditRuler *ruler = w.Paragraphs().Ruler();
        // The ruler starts hidden when the ini has no EditorRulerVisible key.
        QVERIFY(!ruler->isVisible());
        QTest::keyClicks(w.Editor(), "first");
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QTest::keyClicks(w.Editor(), "second");
        // The stops and indent go to the second paragraph, where the caret is. Moving up and down
        // then switches between a paragraph that has them and one that has none.
        w.Editor()->Paragraph().SetTabStops({{36, 0, 0}, {72, 1, 0}, {200, 2, 0}});
        w.Editor()->Paragraph().SetLeftIndent(18);

        // Ctrl+Alt+R toggles the ruler, and the menu action's check mark follows it.
        QTest::keyClick(w.Editor(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(ruler->isVisible());
        QVERIFY(w.Action("actShowEditorRuler")->isChecked());
        QCOMPARE(ruler->ShownTabs().size(), 3);
        QCOMPARE(ruler->ShownIndents().LeftIndent, 18);
        // Filling the ruler never writes back.
        const int revision = w.Editor()->document()->revision();
        QTest::keyClick(w.Editor(), Qt::Key_Up);
        QCOMPARE(ruler->ShownTabs().size(), 0);
        QCOMPARE(ruler->ShownIndents().LeftIndent, 0);
        QTest::keyClick(w.Editor(), Qt::Key_Down);
        QCOMPARE(ruler->ShownTabs().size(), 3);
        QCOMPARE(w.Editor()->document()->revision(), revision);

        w.Editor()->document()->setModified(false);
        QVERIFY(h.Close());
        // Visibility is written on close and read back by the restarted window.
        QCOMPARE(iniValue(h.iniPath, "TMainForm", "EditorRulerVisible"), QString("1"));
        TMainForm &again = h.Restart();
        QVERIFY(again.Paragraphs().Ruler()->isVisible());
        QVERIFY(again.Action("actShowEditorRuler")->isChecked());
        QTest::keyClick(again.Editor(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!again.Paragraphs().Ruler()->isVisible());
    }

    void dragsOnTheRulerReachTheSavedText_data()
    {
        // The same drags run at 100 % and 200 % zoom, to show that pixel positions are turned into
        // points through the zoomed scale.
        QTest::addColumn<int>("zoom");
        QTest::newRow("100 %") << 100;
        QTest::newRow("200 %") << 200;
    }
    void dragsOnTheRulerReachTheSavedText()
    {
        QFETCH(int, zoom);
        MainFormHarness h("[TMainForm]\nMeasurementType=0\nEditorRulerVisible=1\n");
        TMainForm &w = h.Show();
        TVylRichEditRuler *ruler = w.Paragraphs().Ruler();
        QVERIFY(ruler->isVisible());
        w.Editor()->SetZoom(zoom);
        QTest::keyClicks(w.Editor(), "one\ttwo\tthree");
        // Stops at 2 in and 3 in are set. UpdateFromEditor makes the ruler show them before its
        // scale is read.
        w.Editor()->Paragraph().SetTabStops({{144, 0, 0}, {216, 0, 0}});
        ruler->UpdateFromEditor();
        const RulerGeometry::Scale scale = ruler->CurrentScale();
        // At 100 % the scale is 4/3 pixels per point, so 72 pt is 96 px from the origin. At 200 %
        // it is 8/3 pixels per point, so 72 pt is 192 px.
        QCOMPARE(scale.PixelsPerPoint, 4.0 / 3.0 * zoom / 100.0);
        // Marker rows are picked from the ruler's height: near the bottom for the left box, the
        // top few pixels for the first-line marker, and just below the middle for tabs.
        const int h24 = ruler->height();

        // The left box (both indents) to 1 inch: 72 pt whatever the zoom.
        dragOnRuler(ruler, scale.ToPixels(0), scale.ToPixels(72) + 2, h24 - 2);
        QCOMPARE(w.Editor()->Paragraph().LeftIndent(), 72);
        QCOMPARE(w.Editor()->Paragraph().FirstIndent(), 0);
        // The first-line marker half an inch further in.
        dragOnRuler(ruler, scale.ToPixels(72), scale.ToPixels(108) - 1, 3);
        QCOMPARE(w.Editor()->Paragraph().FirstIndent(), 36);
        // The first tab from 2 in to 2.5 in; the second one dragged off the ruler.
        dragOnRuler(ruler, scale.ToPixels(144), scale.ToPixels(180), h24 / 2 + 2);
        dragOnRuler(ruler, scale.ToPixels(216), scale.ToPixels(216), h24 / 2 + 2, h24 + 40);
        QCOMPARE(w.Editor()->Paragraph().TabStops(), (QList<TextFormat::TabStop>{{180, 0, 0}}));
        // The keyboard stays with the text.
        QTRY_VERIFY(w.Editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "!");
        QVERIFY(w.Editor()->toPlainText().endsWith("!"));

        // Reading the values through an RTF save and load shows the drags reached the document,
        // not only the ruler.
        const TParaAttributeRecord saved = savedParagraph(w, h.folder + "/ruler.rtf");
        QCOMPARE(saved.LeftIndent, 72);
        QCOMPARE(saved.FirstIndent, 36);
        QCOMPARE(saved.Tabs.size(), 1);
        QCOMPARE(saved.Tabs.first().positionPt, 180);
        // The flag is cleared so the window's close at the end of the test meets an unmodified
        // text.
        w.Editor()->document()->setModified(false);
    }

    void rulerFollowsZoomAndTheTextArea()
    {
        MainFormHarness h("[TMainForm]\nEditorRulerVisible=1\n");
        TMainForm &w = h.Show();
        TVylRichEditRuler *ruler = w.Paragraphs().Ruler();
        const RulerGeometry::Scale at100 = ruler->CurrentScale();
        // Zero stands over the text's left edge.
        const QRect caret = w.Editor()->CaretRect();
        const int caretX = w.Editor()->viewport()->mapTo(&w, caret.topLeft()).x() - ruler->mapTo(&w, QPoint()).x();
        QVERIFY2(qAbs(at100.Origin - caretX) <= 1, qPrintable(QString("%1 %2").arg(at100.Origin).arg(caretX)));
        w.Editor()->SetZoom(200);
        const RulerGeometry::Scale at200 = ruler->CurrentScale();
        QCOMPARE(at200.PixelsPerPoint, 2 * at100.PixelsPerPoint);
        // The same right edge on the screen: half as many points.
        QVERIFY(qAbs(at200.ToPixels(at200.TextWidthPt) - at100.ToPixels(at100.TextWidthPt)) <= 8);
    }
};

QUILLORA_TEST_MAIN(TestParagraphCommands)
#include "tst_paragraphcommands.moc"
