// The editor's commands in the real main window, driven by shortcuts, toolbar
// clicks and the menus' actions: the attribute target, the style toggles,
// sub- and superscript, headings, indents, bullets and numbering, zoom, colours,
// find and replace, paste special and the toolbar updating flag.
#include "mainformharness.h"

#include "editor/richedit.h"
#include "settings/settingsmanager.h"
#include "workspace/colorbutton.h"
#include "workspace/editcommands.h"
#include "workspace/editorformatting.h"
#include "workspace/findreplace.h"
#include "workspace/pastespecial.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {
// Reads the attributes of the single character at position by selecting it, then puts back the
// caller's selection start and length. Tests can check a character this way without moving the
// selection their next steps depend on. For example, with "word" selected, charAt(editor, 2)
// briefly selects only 'r' and then reselects all four characters.
TCharAttributeRecord charAt(TVylRichEdit *editor, int position)
{
    const int start = editor->SelStart();
    const int length = editor->SelLength();
    editor->SetSelection(position, 1, false);
    const TCharAttributeRecord record = editor->SelAttributes().Record();
    editor->SetSelection(start, length, false);
    return record;
}

void ctrlWheel(TVylRichEdit *editor, int notches)
{
    // The wheel event is built at the viewport's centre and sent to the viewport rather than the
    // editor, because a scroll area receives its wheel events through its viewport. The vertical
    // angle delta is notches * 120, where 120 is one standard wheel step in Qt, so -1 gives -120,
    // one step down. The Control modifier makes it the zoom gesture.
    const QPointF at = editor->viewport()->rect().center();
    QWheelEvent wheel(at, editor->viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor->viewport(), &wheel);
}
}

// Each test gets a fresh main window from init() and loses it in cleanup(), so no formatting,
// dialog or answerer state carries over from one test to the next.
class TestEditorCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<MainFormHarness> h;
    // Both pointers point into the harness's window and are valid only while h holds it.
    TMainForm *w = nullptr;
    TVylRichEdit *editor = nullptr;

    // Sends the text as real keystrokes, pressing Return between the parts split at '\n', so that
    // each part becomes its own paragraph. "a\nb" becomes the clicks "a", Return, "b". Focus is
    // set first so the keys reach the editor.
    void type(const QString &text)
    {
        editor->setFocus();
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, lines[i]);
        }
    }
    QToolButton *toolButton(const char *action)
    {
        auto *bar = w->findChild<QToolBar *>("EditBar");
        // Returns the widget the "EditBar" toolbar created for the named action. qobject_cast
        // yields null if that widget is not a QToolButton.
        return qobject_cast<QToolButton *>(bar->widgetForAction(w->Action(action)));
    }

private slots:
    // QtTest runs this before every test function, so every test starts with a new, shown window
    // and the editor focused.
    void init()
    {
        h = std::make_unique<MainFormHarness>();
        w = &h->Show();
        editor = w->Editor();
        editor->setFocus();
    }
    void cleanup()
    {
        // Empty answerers undo the canned colour-dialog and paste-special answers that some tests
        // install. The text is marked unmodified before the harness is destroyed, so the window is
        // torn down with no unsaved changes pending.
        TColorButton::SetColorDialogAnswerer({});
        PasteSpecial::SetAnswerer({});
        editor->document()->setModified(false);
        h.reset();
    }

    void boldWithoutSelectionTakesTheWordOrTheInsertionPoint()
    {
        type("alpha beta");
        // The caret at 2 sits inside "alpha", which spans 0..4. Ctrl+B therefore bolds the whole
        // word, and the 'b' of "beta" at 6 stays plain.
        editor->SetSelection(2, 0);
        QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(charAt(editor, i).Bold, qPrintable(QString::number(i)));
        QVERIFY(!charAt(editor, 6).Bold);
        QVERIFY(toolButton("ToggleBoldActn")->isChecked());

        // A fresh text, so the second case starts from an empty document.
        w->Texts().NewText();
        type("a  b");
        // Position 2 lies between the two spaces of "a  b", so there is no word at the caret and
        // only the insertion point takes the bold.
        editor->SetSelection(2, 0);
        QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        // Only the text typed next is bold.
        QTest::keyClicks(editor, "x");
        QCOMPARE(editor->toPlainText(), QStringLiteral("a x b"));
        for (int i = 0; i < 5; ++i)
            QVERIFY2(charAt(editor, i).Bold == (i == 2), qPrintable(QString::number(i)));
    }

    void italicAndStrikeoutToggle()
    {
        type("word");
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(charAt(editor, 0).Italic);
        QVERIFY(charAt(editor, 0).StrikeOut);
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(!charAt(editor, 0).Italic);
        QVERIFY(charAt(editor, 0).StrikeOut);
    }

    void underlineTypes_data()
    {
        // The rows show the rule: the same shortcut twice removes the underline, and the other
        // shortcut switches the kind. The values are 1 for single, 3 for double and 0 for none.
        QTest::addColumn<QString>("keys"); // u = Ctrl+U, d = Ctrl+Alt+U
        QTest::addColumn<int>("type");
        QTest::newRow("single") << "u" << 1;
        QTest::newRow("single removed") << "uu" << 0;
        QTest::newRow("double") << "d" << 3;
        QTest::newRow("double to single") << "du" << 1;
        QTest::newRow("double removed") << "dd" << 0;
        QTest::newRow("single to double") << "ud" << 3;
    }
    void underlineTypes()
    {
        QFETCH(QString, keys);
        QFETCH(int, type);
        // this-> is needed because the fetched local named type hides the member function type().
        this->type("under");
        editor->selectAll();
        for (QChar key : keys) {
            QTest::keyClick(editor, Qt::Key_U,
                            key == 'u' ? Qt::ControlModifier : Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier));
        }
        // Underline must agree with UnderlineType, and the toolbar button is checked for either
        // kind of underline.
        QCOMPARE(charAt(editor, 1).UnderlineType, type);
        QCOMPARE(charAt(editor, 1).Underline, type != 0);
        QCOMPARE(toolButton("ToggleUnderlineActn")->isChecked(), type != 0);
    }

    void superscriptAndSubscriptExcludeEachOther()
    {
        type("x2");
        // Only the '2' at position 1 is selected. VerticalPosition reads 1 after subscript and 2
        // after superscript. Choosing one turns the other's button off, and a second click on the
        // active one returns the character to 0, while the 'x' at 0 is never touched.
        editor->SetSelection(1, 1);
        QTest::mouseClick(toolButton("SubscriptActn"), Qt::LeftButton);
        QCOMPARE(charAt(editor, 1).VerticalPosition, 1);
        QVERIFY(toolButton("SubscriptActn")->isChecked());
        QTest::mouseClick(toolButton("SuperScriptActn"), Qt::LeftButton);
        QCOMPARE(charAt(editor, 1).VerticalPosition, 2);
        QVERIFY(toolButton("SuperScriptActn")->isChecked());
        QVERIFY(!toolButton("SubscriptActn")->isChecked());
        QTest::mouseClick(toolButton("SuperScriptActn"), Qt::LeftButton);
        QCOMPARE(charAt(editor, 1).VerticalPosition, 0);
        QCOMPARE(charAt(editor, 0).VerticalPosition, 0);
        // The toolbar command leaves the focus in the editor.
        QTRY_VERIFY(editor->hasFocus());
    }

    void headingStyleCycles()
    {
        type("Chapter");
        // Shift+F11 advances the heading style by one and wraps after 9: starting from 8 it gives
        // 9, then 0, then 1.
        editor->Paragraph().SetHeadingStyle(8);
        QTest::keyClick(editor, Qt::Key_F11, Qt::ShiftModifier);
        QCOMPARE(editor->Paragraph().HeadingStyle(), 9);
        QTest::keyClick(editor, Qt::Key_F11, Qt::ShiftModifier);
        QCOMPARE(editor->Paragraph().HeadingStyle(), 0);
        QTest::keyClick(editor, Qt::Key_F11, Qt::ShiftModifier);
        QCOMPARE(editor->Paragraph().HeadingStyle(), 1);
    }

    void indentation_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<int>("expected");
        // The rows imply an indent step of 36. From 20, an increase gives 56, and a decrease would
        // go below zero, so the indent stays at 20. From 36, a decrease gives exactly 0, and from
        // 100 it gives 64.
        QTest::newRow("decrease below zero does nothing") << 20 << false << 20;
        QTest::newRow("decrease to zero") << 36 << false << 0;
        QTest::newRow("decrease") << 100 << false << 64;
        QTest::newRow("increase") << 20 << true << 56;
    }
    void indentation()
    {
        QFETCH(int, left);
        QFETCH(bool, increase);
        QFETCH(int, expected);
        type("Indented");
        // First indent is set to 7 and checked afterwards, to prove that only the left indent
        // moves. Ctrl+D increases the indent and Ctrl+Alt+D decreases it.
        editor->Paragraph().SetFirstIndent(7);
        editor->Paragraph().SetLeftIndent(left);
        QTest::keyClick(editor, Qt::Key_D,
                        increase ? Qt::KeyboardModifiers(Qt::ControlModifier)
                                 : Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier));
        QCOMPARE(editor->Paragraph().LeftIndent(), expected);
        QCOMPARE(editor->Paragraph().FirstIndent(), 7);
    }

    void indentAmountComesFromTheSettings()
    {
        // With the setting at 10, one Ctrl+D on an unindented paragraph gives a left indent of 10
        // instead of the step of 36 seen in the indentation rows.
        w->Settings().SetIndentAmount(10);
        type("x");
        QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(editor->Paragraph().LeftIndent(), 10);
    }

    void bulletsAndNumberingIndents()
    {
        type("item");
        editor->Paragraph().SetLeftIndent(50);
        // Turning bullets on sets Numbering to 1. Turning them off sets it to 0 and also resets
        // the left indent from 50 to 0.
        QTest::mouseClick(toolButton("ToggleBulletsActn"), Qt::LeftButton);
        QCOMPARE(editor->Paragraph().Numbering(), 1);
        QVERIFY(toolButton("ToggleBulletsActn")->isChecked());
        QTest::mouseClick(toolButton("ToggleBulletsActn"), Qt::LeftButton);
        QCOMPARE(editor->Paragraph().Numbering(), 0);
        QCOMPARE(editor->Paragraph().LeftIndent(), 0);

        editor->Paragraph().SetLeftIndent(4);
        // Upper-case roman sets Numbering to 6, starts at 1 and moves the left indent from 4 to
        // 10. The numbering button takes the checked state, and the bullets button gives it up.
        w->Action("UpRomanActn")->trigger();
        QCOMPARE(editor->Paragraph().Numbering(), 6);
        QCOMPARE(editor->Paragraph().NumberingStart(), 1);
        QCOMPARE(editor->Paragraph().LeftIndent(), 10);
        QToolButton *numbering = w->Formatting().NumberingButton();
        QVERIFY(numbering->isChecked());
        QVERIFY(!toolButton("ToggleBulletsActn")->isChecked());
        // A click on the numbering button itself means "None".
        QTest::mouseClick(numbering, Qt::LeftButton, Qt::NoModifier, QPoint(4, numbering->height() / 2));
        QCOMPARE(editor->Paragraph().Numbering(), 0);
        QVERIFY(!numbering->isChecked());
    }

    void alignmentButtonsFollowTheParagraph()
    {
        // "centred" has 7 characters, so the second paragraph "left" begins at 8. Caret positions
        // 1 and 2 lie in the first paragraph, and position 10 lies in the second.
        type("centred\nleft");
        editor->SetSelection(2, 0);
        QTest::mouseClick(toolButton("AlignCenterActn"), Qt::LeftButton);
        // Alignment reads 2 for centre and 3 for justify. The buttons are checked from the
        // paragraph at the caret whenever the selection moves.
        QCOMPARE(editor->Paragraph().Alignment(), 2);
        editor->SetSelection(10, 0);
        QVERIFY(toolButton("AlignLeftActn")->isChecked());
        QVERIFY(!toolButton("AlignCenterActn")->isChecked());
        editor->SetSelection(1, 0);
        QVERIFY(toolButton("AlignCenterActn")->isChecked());
        w->Action("AlignJustifyActn")->trigger();
        QCOMPARE(editor->Paragraph().Alignment(), 3);
        QVERIFY(toolButton("AlignJustifyActn")->isChecked());
    }

    void toolbarShowsTheSelectionsFontAndSize()
    {
        type("small big");
        // Positions 6..8 are "big". After they are given size 20 and a font, the selection is
        // changed twice and ends as 6..7, and the spin box and font combo must then show that
        // selection's attributes.
        editor->SetSelection(6, 3);
        editor->SelAttributes().SetSize(20);
        editor->SelAttributes().SetName("DejaVu Sans Mono");
        editor->SetSelection(7, 0);
        editor->SetSelection(6, 2);
        QCOMPARE(w->Formatting().FontSize()->value(), 20);
        QCOMPARE(w->Formatting().FontCombo()->currentText(), QStringLiteral("DejaVu Sans Mono"));
        // Choosing a size in the spin box writes it to the selection.
        w->Formatting().FontSize()->setValue(30);
        // The new size reaches only the selected 6..7. 'g' at 8 keeps 20.
        QCOMPARE(charAt(editor, 6).Size, 30);
        QCOMPARE(charAt(editor, 8).Size, 20);
    }

    void handlersAreInertWhileTheToolbarIsUpdated()
    {
        type("steady");
        editor->selectAll();
        const TCharAttributeRecord before = charAt(editor, 2);
        // While ToolbarUpdating is set, every handler below must leave the text as it was: the
        // spin box, the Ctrl+B and Ctrl+U shortcuts, the superscript action, the colour button and
        // the font combo. The whole attribute record is compared, not a single field.
        w->Flags().ToolbarUpdating = true;
        w->Formatting().FontSize()->setValue(40);
        QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier);
        w->Action("SuperScriptActn")->trigger();
        w->Formatting().TextColorButton()->ChooseColor(Qt::red);
        w->Formatting().FontCombo()->setCurrentFont(QFont("DejaVu Sans Mono"));
        // QComboBox::activated is emitted only for user choices, not by setCurrentFont, so the
        // test emits it by hand to reach the handler.
        emit w->Formatting().FontCombo()->activated(0);
        w->Flags().ToolbarUpdating = false;
        QCOMPARE(charAt(editor, 2), before);
        // Bringing the toolbar in line with the caret writes nothing back either.
        editor->SetSelection(1, 3);
        QCOMPARE(charAt(editor, 2), before);
    }

    void zoomLimitsOfTheWheel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("notches");
        QTest::addColumn<int>("expected");
        // One notch changes the zoom by 10, as 100 to 110 shows. 490 up is capped at 500, and 500
        // up stays. 20 down reaches the lower end, 10, while 15 down stays at 15 rather than
        // dropping to 10.
        QTest::newRow("500 up stays") << 500 << 1 << 500;
        QTest::newRow("490 up") << 490 << 1 << 500;
        QTest::newRow("20 down gives 10") << 20 << -1 << 10;
        QTest::newRow("15 down stays") << 15 << -1 << 15;
        QTest::newRow("100 up") << 100 << 1 << 110;
    }
    void zoomLimitsOfTheWheel()
    {
        QFETCH(int, start);
        QFETCH(int, notches);
        QFETCH(int, expected);
        w->Formatting().SetEditorZoom(start);
        QCOMPARE(editor->Zoom(), start);
        ctrlWheel(editor, notches);
        QCOMPARE(editor->Zoom(), expected);
        // The zoom combo must follow a change made with the wheel.
        QCOMPARE(w->Formatting().EditorZoomCombo()->currentText(), QString::number(expected));
    }

    void zoomComboTakesItemsAndTypedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        // Rows cover a list item, a typed number not in the list, letters (taken as 100) and 900
        // (limited to 500).
        QTest::newRow("item") << "175" << 175;
        QTest::newRow("typed number") << "133" << 133;
        QTest::newRow("letters give 100") << "abc" << 100;
        QTest::newRow("too large is limited") << "900" << 500;
    }
    void zoomComboTakesItemsAndTypedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        // Starting at 150 keeps every expected value different from the starting zoom, so a result
        // of 100 for letters cannot be mistaken for an unchanged zoom.
        w->Formatting().SetEditorZoom(150);
        QComboBox *combo = w->Formatting().EditorZoomCombo();
        combo->setFocus();
        // Selecting the current text first makes the typed characters replace it. Return commits
        // the entry, and the focus is expected back in the editor.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(editor->Zoom(), expected);
        QCOMPARE(combo->currentText(), QString::number(expected));
        QTRY_VERIFY(editor->hasFocus());
    }

    void zoomComboChoice()
    {
        QComboBox *combo = w->Formatting().EditorZoomCombo();
        // The list has 18 entries, of which 10 are visible before scrolling.
        QCOMPARE(combo->count(), 18);
        QCOMPARE(combo->maxVisibleItems(), 10);
        // Emitted by hand because activated stands for a user's choice and is not sent when the
        // index is set from code.
        emit combo->activated(combo->findText("250"));
        QCOMPARE(editor->Zoom(), 250);
        QCOMPARE(combo->currentText(), QStringLiteral("250"));
    }

    void colourButtons()
    {
        type("red text");
        editor->SetSelection(0, 3);
        TColorButton *text = w->Formatting().TextColorButton();
        // An empty optional means the button holds no colour yet.
        QVERIFY(!text->SelectedColor());
        // The palette: "Automatic", the forty colours in order, "Other colors...".
        QWidget *palette = text->PaletteAction()->Palettes().value(0);
        QVERIFY(palette);
        QCOMPARE(palette->findChild<QToolButton *>("Swatch0")->toolTip(), QStringLiteral("Black"));
        QCOMPARE(palette->findChild<QToolButton *>("Swatch16")->toolTip(), QStringLiteral("Red"));
        QCOMPARE(palette->findChild<QToolButton *>("Swatch39")->toolTip(), QStringLiteral("White"));
        QCOMPARE(PaletteColors().size(), 40);
        QCOMPARE(PaletteColors()[29].Rgb, QRgb(0xA6CAF0));
        // Only "red" at 0..2 is selected, so the space at 4 keeps the automatic colour, which
        // reads as an empty optional.
        palette->findChild<QToolButton *>("Swatch16")->click();
        QCOMPARE(charAt(editor, 1).Color, std::optional<QColor>(QColor(Qt::red)));
        QVERIFY(!charAt(editor, 4).Color);
        // Ctrl+Alt+T applies the button's colour again, to another target.
        editor->SetSelection(4, 4);
        // The button keeps its last colour, so Ctrl+Alt+T can apply red to "text" at 4..7 without
        // opening the palette.
        QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(charAt(editor, 5).Color, std::optional<QColor>(QColor(Qt::red)));
        // "Automatic" resets coloured text to the default text colour.
        editor->selectAll();
        palette->findChild<QToolButton *>("AutomaticColor")->click();
        QVERIFY(!charAt(editor, 1).Color);
        QVERIFY(!charAt(editor, 5).Color);
        // "Other colors..." with the dialog's answer; cancelling changes nothing.
        TColorButton::SetColorDialogAnswerer([](const QColor &) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); });
        palette->findChild<QToolButton *>("OtherColors")->click();
        QCOMPARE(charAt(editor, 1).Color, std::optional<QColor>(QColor(0x12, 0x34, 0x56)));
        TColorButton::SetColorDialogAnswerer([](const QColor &) { return std::optional<QColor>(); });
        palette->findChild<QToolButton *>("OtherColors")->click();
        QCOMPARE(charAt(editor, 1).Color, std::optional<QColor>(QColor(0x12, 0x34, 0x56)));

        TColorButton *background = w->Formatting().BackgroundColorButton();
        // Calls on the background button act directly on the selection and write BackColor.
        // Automatic clears it back to an empty optional.
        background->ChooseColor(QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(charAt(editor, 2).BackColor, std::optional<QColor>(QColor(0xFF, 0xFF, 0x00)));
        background->ChooseAutomatic();
        QVERIFY(!charAt(editor, 2).BackColor);
    }

    void fontDialogWritesTheTarget()
    {
        type("one two");
        editor->SetSelection(1, 0);
        // The answerer stands in for the font dialog and returns the initial font with family,
        // size, bold and underline changed. cleanup() does not reset this answerer, so it is
        // cleared right after F7.
        TEditorFormatting::SetFontDialogAnswerer([](const QFont &initial, const QString &) {
            QFont f(initial);
            f.setFamily("DejaVu Sans Mono");
            f.setPointSize(18);
            f.setBold(true);
            f.setUnderline(true);
            return std::optional<QFont>(f);
        });
        // With the caret at 1 and no selection, the target is the word "one" at 0..2. Position 5
        // in "two" stays unchanged.
        QTest::keyClick(editor, Qt::Key_F7);
        TEditorFormatting::SetFontDialogAnswerer({});
        const TCharAttributeRecord word = charAt(editor, 2);
        QCOMPARE(word.Name, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(word.Size, 18);
        QVERIFY(word.Bold);
        // The dialog's underline flag becomes UnderlineType 1, the single kind.
        QCOMPARE(word.UnderlineType, 1);
        QVERIFY(!charAt(editor, 5).Bold);
        // One undo step takes it all back.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!charAt(editor, 2).Bold);
        QVERIFY(charAt(editor, 2).Name != QStringLiteral("DejaVu Sans Mono"));
    }

    void readOnlyTextKeepsItsFormatting()
    {
        type("fixed");
        editor->selectAll();
        // After the read-only toggle, Ctrl+B and Ctrl+D must change neither characters nor
        // paragraphs, and paste is disabled.
        w->Action("actToggleReadOnly")->trigger();
        QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!charAt(editor, 1).Bold);
        QCOMPARE(editor->Paragraph().LeftIndent(), 0);
        QVERIFY(!w->Action("actEditPaste")->isEnabled());
    }

    void findNextBeforeAnySearchOpensTheFindDialog()
    {
        type("the quick fox");
        // Position 5 lies in "quick" at 4..8. F3 before any search opens the find dialog filled
        // with that word instead of searching.
        editor->SetSelection(5, 0);
        QTest::keyClick(editor, Qt::Key_F3);
        TFindDialog *find = w->EditCommands().FindReplace().FindDialog();
        QVERIFY(find && find->isVisible());
        QCOMPARE(find->FindText(), QStringLiteral("quick"));
        find->close();
    }

    void findAndReplace()
    {
        // The first line has 11 characters plus a paragraph break, so the matches start at 0, 8
        // and 17 ("last " takes 12..16).
        type("cat hat cat\nlast cat");
        editor->SetSelection(0, 0);
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        TFindDialog *find = w->EditCommands().FindReplace().FindDialog();
        QVERIFY(find->isVisible());
        QCOMPARE(find->FindText(), QStringLiteral("cat"));
        QTest::mouseClick(find->findChild<QPushButton *>("FindNextButton"), Qt::LeftButton);
        QCOMPARE(editor->SelStart(), 0);
        QCOMPARE(editor->SelLength(), 3);
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(editor->SelStart(), 8);
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(editor->SelStart(), 17);
        // No further match: the message, and the selection stays.
        QTest::keyClick(editor, Qt::Key_F3);
        // The harness records message boxes instead of showing them, so exactly one message proves
        // the failed fourth search reported once.
        QCOMPARE(h->messages.size(), 1);
        QCOMPARE(h->messages[0].caption, QStringLiteral("Text search"));
        QCOMPARE(h->messages[0].text, QStringLiteral("Search string \"cat\" not found"));
        QCOMPARE(h->messages[0].icon, QMessageBox::Information);
        QCOMPARE(editor->SelStart(), 17);
        find->close();

        // The replace dialog starts with the word at the caret and an empty replacement.
        editor->SetSelection(5, 0);
        QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
        TFindDialog *replace = w->EditCommands().FindReplace().ReplaceDialog();
        QVERIFY(replace->isVisible());
        QCOMPARE(replace->FindText(), QStringLiteral("hat"));
        QCOMPARE(replace->ReplaceText(), QString());
        replace->SetFindText("cat");
        replace->SetReplaceText("dog");
        QTest::mouseClick(replace->findChild<QPushButton *>("ReplaceAllButton"), Qt::LeftButton);
        QCOMPARE(editor->toPlainText(), QStringLiteral("dog hat dog\nlast dog"));
        replace->close();
    }

    void findNextRepeatsTheSearchOfTheDialogUsedLast()
    {
        type("alpha beta alpine");
        // Position 8 lies in "beta" at 6..9. The replace dialog is then also expected to open with
        // "beta".
        editor->SetSelection(8, 0);
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        TFindDialog *find = w->EditCommands().FindReplace().FindDialog();
        QCOMPARE(find->FindText(), QStringLiteral("beta"));
        find->close();
        QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
        TFindDialog *replace = w->EditCommands().FindReplace().ReplaceDialog();
        QCOMPARE(replace->FindText(), QStringLiteral("beta"));
        replace->SetFindText("alp");
        editor->SetSelection(0, 0);
        QTest::mouseClick(replace->findChild<QPushButton *>("FindNextButton"), Qt::LeftButton);
        QCOMPARE(editor->SelStart(), 0);
        QCOMPARE(editor->SelLength(), 3);
        // F3 repeats the replace dialog's "alp" search, the one used last, and finds "alpine" at
        // 11 rather than "beta".
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(editor->SelStart(), 11);
        QCOMPARE(editor->SelLength(), 3);
        replace->close();
    }

    void clipboardCommands()
    {
        type("copy me");
        editor->SetSelection(0, 0);
        // Copy is enabled only while there is a selection.
        QVERIFY(!w->Action("actEditCopy")->isEnabled());
        editor->SetSelection(0, 4);
        QVERIFY(w->Action("actEditCopy")->isEnabled());
        w->Action("actEditCopy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copy"));
        QVERIFY(w->Action("actEditPaste")->isEnabled());
        editor->SetSelection(7, 0);
        w->Action("actEditPaste")->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("copy mecopy"));
        editor->SetSelection(0, 5);
        // Deleting 0..4 ("copy ") leaves "mecopy". Redo is enabled only after an undo.
        w->Action("EditDelete1")->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("mecopy"));
        QVERIFY(!w->Action("EditRedoActn")->isEnabled());
        w->Action("EditUndo1")->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("copy mecopy"));
        QVERIFY(w->Action("EditRedoActn")->isEnabled());
        w->Action("EditRedoActn")->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("mecopy"));
        w->Action("EditSelectAll1")->trigger();
        QCOMPARE(editor->SelLength(), 6);

        // An empty clipboard disables both paste commands.
        QApplication::clipboard()->clear();
        QVERIFY(!w->Action("actEditPaste")->isEnabled());
        QVERIFY(!w->Action("actEditPasteSpecial")->isEnabled());
    }

    void pasteSpecialOffersTheClipboardsForms()
    {
        // setMimeData hands ownership of data to the clipboard, so it is not deleted here.
        auto *data = new QMimeData;
        data->setHtml("<b>bold</b> words");
        data->setText("bold words");
        QApplication::clipboard()->setMimeData(data);
        QVERIFY(w->Action("actEditPasteSpecial")->isEnabled());
        QStringList offered;
        // The answerer gets the offered format names and returns the index of the one to paste.
        // The list is captured by reference for checking, and -1 cancels.
        PasteSpecial::SetAnswerer([&](const QStringList &entries) {
            offered = entries;
            return int(entries.indexOf("Unformatted text"));
        });
        w->Action("actEditPasteSpecial")->trigger();
        QCOMPARE(offered, (QStringList{"HTML Format", "Unformatted text"}));
        QCOMPARE(editor->toPlainText(), QStringLiteral("bold words"));
        QVERIFY(!charAt(editor, 1).Bold);
        PasteSpecial::SetAnswerer([](const QStringList &entries) { return int(entries.indexOf("HTML Format")); });
        w->Action("actEditPasteSpecial")->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("bold wordsbold words"));
        // The HTML paste starts at 10, so position 11 lies in the pasted bold "bold". Cancelling
        // afterwards leaves the length at 20.
        QVERIFY(charAt(editor, 11).Bold);
        PasteSpecial::SetAnswerer([](const QStringList &) { return -1; });
        w->Action("actEditPasteSpecial")->trigger();
        QCOMPARE(editor->TextLength(), 20);
    }

    void contextMenuHoldsTheEditCommands()
    {
        QMenu *popup = w->EditPopup();
        QVERIFY(popup->actions().contains(w->Action("actToggleReadOnly")));
        // A mouse context-menu event sent to the viewport must pop up the window's edit menu.
        // QTRY_VERIFY waits until it is shown.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), editor->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(editor->viewport(), &event);
        QTRY_VERIFY(popup->isVisible());
        popup->close();
    }
};

QUILLORA_TEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
