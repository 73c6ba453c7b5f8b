// The picture following the typing in a real editor: Enter, line wraps, the band taking
// over at the picture's bottom, and the keys that move the picture from the editor.
#include "editor/richedit.h"
#include "imageview/imagefollower.h"
#include "imageview/imgview.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "testenv.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr int Bar = 16;

struct Fixture {
    IniStorage storage;
    std::unique_ptr<TSettingsManager> settings;
    QWidget window;
    TVylRichEdit *editor = nullptr;
    TVylImgView *view = nullptr;
    std::unique_ptr<TImageFollower> follower;

    Fixture()
    {
        settings = std::make_unique<TSettingsManager>(storage, nullptr, nullptr);
        settings->LoadGlobalSettings();
        settings->LoadProjectSettings();
        auto *layout = new QHBoxLayout(&window);
        view = new TVylImgView;
        view->SetScrollBarSize(Bar);
        view->SetCentered(false);
        view->setFixedSize(400 + Bar, 300 + Bar);
        editor = new TVylRichEdit;
        editor->setFixedSize(300, 300);
        layout->addWidget(view);
        layout->addWidget(editor);
        window.show();
        QImage picture(400, 1000, QImage::Format_ARGB32);
        picture.fill(qRgb(200, 200, 200));
        view->AssignPicture(picture);
        follower = std::make_unique<TImageFollower>(*editor, *view, *settings);
        editor->setFocus();
    }
};

// Types words until the caret's display line grows; returns how many lines it grew by.
int TypeUntilWrap(Fixture &f)
{
    const int start = f.follower->CaretDisplayLine();
    for (int i = 0; i < 200 && f.follower->CaretDisplayLine() == start; ++i)
        QTest::keyClicks(f.editor, QStringLiteral("word "));
    return f.follower->CaretDisplayLine() - start;
}

} // namespace

class TestImageFollower : public QObject
{
    Q_OBJECT

private slots:
    void enterScrollsThePicture();
    void enterAtTheBottomMovesTheBand();
    void wrapMovesOncePerWrap();
    void zeroPixelsMovesNothing();
    void keysFromTheEditor();
};

void TestImageFollower::enterScrollsThePicture()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCOMPARE(f.settings->MoveOnEnter(), true);
    QCOMPARE(f.settings->NumPixels2Move(), 25);
    QCOMPARE(f.view->VertImagePos(), 0);
    QTest::keyClicks(f.editor, QStringLiteral("line one"));
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->VertImagePos(), 25);
    // The Enter still reached the editor.
    QCOMPARE(f.editor->document()->blockCount(), 2);
    QCOMPARE(f.editor->textCursor().blockNumber(), 1);
    QTest::keyClick(f.editor, Qt::Key_Enter);
    QCOMPARE(f.view->VertImagePos(), 50);
    // Shift+Enter and Ctrl+Enter do not move the picture.
    QTest::keyClick(f.editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(f.editor, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f.view->VertImagePos(), 50);

    f.settings->SetMoveOnEnter(false);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->VertImagePos(), 50);
}

void TestImageFollower::enterAtTheBottomMovesTheBand()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.view->SetRulerHeight(40);
    f.view->SetRulerOffset(100);
    f.view->SetRulerVisible(true);
    // 10 pixels left to scroll: the picture takes 10, the band the other 15.
    f.view->ScrollToBottom();
    const int bottom = f.view->VertImagePos();
    QVERIFY(bottom > 0);
    f.view->ScrollBy(0, -10);
    QCOMPARE(f.view->VertImagePos(), bottom - 10);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->VertImagePos(), bottom);
    QCOMPARE(f.view->RulerOffset(), 115);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->RulerOffset(), 140);
    // The band stops on the viewport's bottom edge.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->RulerOffset(), 300 - 40);
    QCOMPARE(f.view->RulerHeight(), 40);
    QCOMPARE(f.view->VertImagePos(), bottom);

    // Ctrl+Alt+Down applies the same correction.
    f.view->MoveHighlighterTo(100);
    QTest::keyClick(f.editor, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(f.view->RulerOffset(), 125);
    QCOMPARE(f.editor->document()->blockCount(), 23);
}

void TestImageFollower::wrapMovesOncePerWrap()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.settings->SetMoveOnWrap(true);
    f.follower->RecordCaretLine();

    QCOMPARE(TypeUntilWrap(f), 1);
    QCOMPARE(f.view->VertImagePos(), 25);
    QCOMPARE(TypeUntilWrap(f), 1);
    QCOMPARE(f.view->VertImagePos(), 50);

    // Enter: once, by the Enter rule.
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->VertImagePos(), 75);

    // Arrow keys to other lines never move the picture.
    QTest::keyClick(f.editor, Qt::Key_Up);
    QTest::keyClick(f.editor, Qt::Key_Up);
    QTest::keyClick(f.editor, Qt::Key_Down);
    QTest::keyClick(f.editor, Qt::Key_End);
    QTest::keyClick(f.editor, Qt::Key_Home);
    QTest::keyClick(f.editor, Qt::Key_PageUp);
    QTest::keyClick(f.editor, Qt::Key_PageDown);
    QCOMPARE(f.view->VertImagePos(), 75);

    // Backspace back over the Enter or a wrap moves the picture back.
    QTest::keyClick(f.editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(f.editor, Qt::Key_Backspace);
    QCOMPARE(f.view->VertImagePos(), 50);
    // Deleting back from the end: the picture moves back once, when the caret's line drops.
    const int line = f.follower->CaretDisplayLine();
    for (int i = 0; i < 400 && f.follower->CaretDisplayLine() == line; ++i) {
        QCOMPARE(f.view->VertImagePos(), 50);
        QTest::keyClick(f.editor, Qt::Key_Backspace);
    }
    QCOMPARE(f.follower->CaretDisplayLine(), line - 1);
    QCOMPARE(f.view->VertImagePos(), 25);

    // A typing aid rewriting text does not count as a wrap.
    bool typingAid = true;
    f.follower->SetTypingAidActive([&] { return typingAid; });
    QTest::keyClick(f.editor, Qt::Key_End, Qt::ControlModifier);
    f.follower->RecordCaretLine();
    const int before = f.view->VertImagePos();
    QTextCursor aid = f.editor->textCursor();
    aid.insertText(QStringLiteral("inserted by a typing aid that is long enough to wrap the line twice over "));
    QCOMPARE(f.view->VertImagePos(), before);
}

void TestImageFollower::zeroPixelsMovesNothing()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.settings->SetMoveOnWrap(true);
    f.settings->SetNumPixels2Move(0);
    f.view->SetRulerVisible(true);
    const int band = f.view->RulerOffset();
    f.follower->RecordCaretLine();
    QCOMPARE(TypeUntilWrap(f), 1);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.view->VertImagePos(), 0);
    QCOMPARE(f.view->RulerOffset(), band);
    QCOMPARE(f.settings->MoveOnEnter(), true);
    QCOMPARE(f.settings->MoveOnWrap(), true);
}

void TestImageFollower::keysFromTheEditor()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const Qt::KeyboardModifiers ca = Qt::ControlModifier | Qt::AltModifier;
    QTest::keyClick(f.editor, Qt::Key_End, ca);
    QVERIFY(f.view->VertImagePos() > 0);
    QTest::keyClick(f.editor, Qt::Key_Home, ca);
    QCOMPARE(f.view->VertImagePos(), 0);
    QTest::keyClick(f.editor, Qt::Key_PageDown, ca);
    QCOMPARE(f.view->VertImagePos(), 300 - f.view->PageScrollOverlap());
    QTest::keyClick(f.editor, Qt::Key_PageUp, ca);
    QCOMPARE(f.view->VertImagePos(), 0);
    QTest::keyClick(f.editor, Qt::Key_Down, ca);
    QCOMPARE(f.view->VertImagePos(), 30); // the vertical step: 10 % of 300
    QTest::keyClick(f.editor, Qt::Key_Up, ca);
    QCOMPARE(f.view->VertImagePos(), 0);
    // None of them reached the editor.
    QVERIFY(f.editor->toPlainText().isEmpty());
    QCOMPARE(f.editor->textCursor().position(), 0);

    QTest::keyClick(f.editor, Qt::Key_Plus, ca | Qt::KeypadModifier);
    QCOMPARE(f.view->Zoom(), 110);
    QTest::keyClick(f.editor, Qt::Key_Minus, ca | Qt::KeypadModifier);
    QCOMPARE(f.view->Zoom(), 100);

    // Ctrl+Down scrolls the editor's text; the caret stays.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(f.editor, Qt::Key_Return);
    QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier);
    const int caret = f.editor->textCursor().position();
    const int scroll = f.editor->verticalScrollBar()->value();
    QTest::keyClick(f.editor, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(f.editor->verticalScrollBar()->value() > scroll);
    QCOMPARE(f.editor->textCursor().position(), caret);
}

QUILLORA_TEST_MAIN(TestImageFollower)
#include "tst_imagefollower.moc"
