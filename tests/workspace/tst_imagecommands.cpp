// The image pane's commands in the real main window: the zoom and brightness boxes,
// zoom steps, the wheel with its modifiers, dragging, the mouse modes, the start
// positions, the two-page commands, the adjustments, rotation, "Original image" and
// the resampling-filter commands.
#include "mainformharness.h"

#include "editor/richedit.h"
#include "imageview/highlighterband.h"
#include "imageview/imagefollower.h"
#include "workspace/imagepanecommands.h"
#include "imageview/imageviewcommands.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"
#include "workspace/editorformatting.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>

namespace {
// A picture with a different colour in every pixel region, so that turned, inverted
// or shifted pixels show.
QImage patternImage(int w, int h)
{
    // Each pixel gets red 7x, green 3y and blue 5(x + y), each mod 256. For example pixel (2, 1)
    // is (14, 3, 15). Neighbouring pixels always differ, so a rotation, inversion or shift changes
    // what the compared pixels hold.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        // In ARGB32 each pixel is one 32-bit word, so the scan line can be written as QRgb values.
        // qRgb sets full alpha.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7) & 255, (y * 3) & 255, ((x + y) * 5) & 255);
    }
    return image;
}

QString writeImage(const QString &path, int w, int h)
{
    // The result is inverted against the usual bool: empty on success, an error text on failure.
    // Callers compare it with QString() or test isEmpty.
    return patternImage(w, h).save(path, "PNG") ? QString() : QStringLiteral("cannot write ") + path;
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The box gets the focus and all its text is selected first, so the typed text replaces the
// current value and does not append to it. Return commits the value.
void typeInto(QComboBox *box, const QString &text)
{
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

void wheel(QWidget *target, QPoint at, int delta, Qt::KeyboardModifiers mods)
{
    // angleDelta (0, delta) with no pixel delta. 120 is one notch of a standard wheel, positive
    // away from the user, which scrolls up or zooms in.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The current picture as loaded, in the view's 32-bit form.
QImage loaded(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// The tests share one field, the path of the picture that openPicture last wrote.
class TestImageCommands : public QObject {
    Q_OBJECT
private:
    // A shown window with one big picture open (and the editor holding the focus).
    TMainForm &openPicture(MainFormHarness &h, int w = 1600, int height = 1200)
    {
        TMainForm &window = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("pictures"));
        m_picture = dir + "/page.png";
        // Setup failures end the whole run with qFatal instead of failing one check, because later
        // steps would be meaningless without the picture.
        if (!writeImage(m_picture, w, height).isEmpty())
            qFatal("cannot write the test picture");
        if (!window.ImageCommands().OpenImageByPath(m_picture))
            qFatal("the test picture did not open");
        return window;
    }
    // Set by openPicture. loaded() reads it again to compare the view's bitmap with the untouched
    // file.
    QString m_picture;

private slots:
    void zoomBoxTakesTypedValues()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        QComboBox *box = w.ViewCommands().ZoomCombo();
        const QStringList before = comboItems(box);

        // 33 is not in the list, so it is inserted in numeric order between 25 and 40. After
        // committing, the focus goes back to the editor so typing can go on.
        typeInto(box, QStringLiteral("33"));
        QCOMPARE(w.ImgView()->Zoom(), 33);
        QCOMPARE(box->itemText(0), QStringLiteral("25"));
        QCOMPARE(box->itemText(1), QStringLiteral("33"));
        QCOMPARE(box->itemText(2), QStringLiteral("40"));
        QCOMPARE(box->currentText(), QStringLiteral("33"));
        QVERIFY(w.Editor()->hasFocus());

        // Not a number, and a number outside 20..1000: nothing changes.
        const QStringList with33 = comboItems(box);
        for (const char *text : {"abc", "2000"}) {
            typeInto(box, QString::fromLatin1(text));
            QCOMPARE(w.ImgView()->Zoom(), 33);
            QCOMPARE(comboItems(box), with33);
            QCOMPARE(box->currentText(), QStringLiteral("33"));
        }
        // Together with the two rejected values, this shows that only the valid 33 added an entry,
        // and exactly one.
        QCOMPARE(with33.size(), before.size() + 1);

        // A zoom beyond the last number goes after it, before the two fit entries;
        // choosing an entry applies it.
        typeInto(box, QStringLiteral("600"));
        // mid takes the last three items, so this checks that 600 sits directly before "Fit width"
        // and "Fit page".
        QCOMPARE(comboItems(box).mid(box->count() - 3),
                 (QStringList{QStringLiteral("600"), QStringLiteral("Fit width"), QStringLiteral("Fit page")}));
        box->setCurrentIndex(box->findText(QStringLiteral("200")));
        // setCurrentIndex alone does not emit activated, which Qt sends only on user choice. The
        // signal is emitted by hand to act as if the user had picked the entry.
        emit box->activated(box->currentIndex());
        QCOMPARE(w.ImgView()->Zoom(), 200);
    }

    // Steps that would leave 20..1000 are refused, not clamped. 995 + 10 = 1005 keeps 995, but 990
    // + 10 = 1000 is allowed. Likewise 25 - 10 = 15 keeps 25, while 25 - 5 = 20 is allowed.
    void zoomSteps_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("expected");
        QTest::newRow("995 + 10 stays") << 995 << 10 << true << 995;
        QTest::newRow("990 + 10 reaches 1000") << 990 << 10 << true << 1000;
        QTest::newRow("25 - 10 stays") << 25 << 10 << false << 25;
        QTest::newRow("25 - 5 reaches 20") << 25 << 5 << false << 20;
        QTest::newRow("100 + 10") << 100 << 10 << true << 110;
    }
    void zoomSteps()
    {
        QFETCH(int, zoom);
        QFETCH(int, step);
        QFETCH(bool, in);
        QFETCH(int, expected);
        MainFormHarness h;
        TMainForm &w = openPicture(h, 400, 300);
        // The step is set before the zoom is typed, so the one action trigger below uses the row's
        // step.
        w.Settings().SetZoomStep(step);
        typeInto(w.ViewCommands().ZoomCombo(), QString::number(zoom));
        QCOMPARE(w.ImgView()->Zoom(), zoom);
        QAction *action = w.Action(in ? QStringLiteral("actZoomIn") : QStringLiteral("actZoomOut"));
        QVERIFY(action);
        action->trigger();
        QCOMPARE(w.ImgView()->Zoom(), expected);
        QCOMPARE(w.ViewCommands().ZoomCombo()->currentText(), QString::number(expected));
    }

    void wheelOverTheView()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        // The pointer is kept off the viewport corner, and the view is scrolled away from the
        // origin. That way zooming about the pointer must really shift the scroll positions to
        // keep the picture point in place.
        const QPoint at = view->GetViewportRect().topLeft() + QPoint(37, 23);
        view->ScrollTo(200, 200);

        // Ctrl: zoom at the pointer, the picture point under it stays.
        const QPoint under = view->ControlToBitmap(at);
        wheel(view, at, 120, Qt::ControlModifier);
        QCOMPARE(view->Zoom(), 110);
        QCOMPARE(w.ViewCommands().ZoomCombo()->currentText(), QStringLiteral("110"));
        // A tolerance of one pixel in total allows for rounding when the new scroll position is
        // computed at 110 %.
        QVERIFY2((view->ControlToBitmap(at) - under).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(view->ControlToBitmap(at).x()).arg(view->ControlToBitmap(at).y())));
        wheel(view, at, -120, Qt::ControlModifier);
        QCOMPARE(view->Zoom(), 100);

        // Shift alone, or Alt: neither scrolls nor zooms.
        const int hor = view->HorImagePos();
        const int vert = view->VertImagePos();
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                           Qt::KeyboardModifiers(Qt::AltModifier)}) {
            wheel(view, at, -120, mods);
            QCOMPARE(view->HorImagePos(), hor);
            QCOMPARE(view->VertImagePos(), vert);
            QCOMPARE(view->Zoom(), 100);
        }

        // No modifier: scrolls down, and up again.
        wheel(view, at, -120, Qt::NoModifier);
        QVERIFY(view->VertImagePos() > vert);
        // One notch up after one notch down must land exactly on the earlier position, with no
        // rounding drift.
        wheel(view, at, 120, Qt::NoModifier);
        QCOMPARE(view->VertImagePos(), vert);

        // Ctrl+Shift: image brightness by the zoom step, shown in the box.
        wheel(view, at, 120, Qt::ControlModifier | Qt::ShiftModifier);
        // One notch raises brightness 100 → 110 by the zoom step. A brightness other than 100
        // means the picture is no longer in its default state, so "Original image" is unchecked.
        QCOMPARE(view->Brightness(), 110);
        QCOMPARE(w.ViewCommands().BrightnessCombo()->currentText(), QStringLiteral("110"));
        QVERIFY(!w.Action(QStringLiteral("OriginalImageActn"))->isChecked());
    }

    void brightnessBox()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 400, 300);
        QComboBox *box = w.ViewCommands().BrightnessCombo();
        typeInto(box, QStringLiteral("115"));
        QCOMPARE(w.ImgView()->Brightness(), 115);
        // 115 has no entry of its own, so it is inserted in order right after 110.
        QCOMPARE(box->itemText(box->findText(QStringLiteral("110")) + 1), QStringLiteral("115"));
        QVERIFY(!w.Action(QStringLiteral("OriginalImageActn"))->isChecked());
        QVERIFY(w.Editor()->hasFocus());
        // Outside 50..150 and not a number: ignored.
        for (const char *text : {"200", "x"}) {
            typeInto(box, QString::fromLatin1(text));
            QCOMPARE(w.ImgView()->Brightness(), 115);
            QCOMPARE(box->currentText(), QStringLiteral("115"));
        }
    }

    void draggingMovesThePictureWithThePointer()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        // Scrolled to 300,300 and dragged by (+50, +20), the picture follows the pointer. The
        // scroll positions drop by the same amounts: 300 - 50 = 250 and 300 - 20 = 280.
        view->ScrollTo(300, 300);
        const QPoint start = view->GetViewportRect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        QVERIFY(w.ViewCommands().Dragging());
        // The closed hand shows only while a drag is active. Release returns to the open hand of
        // move mode.
        QCOMPARE(view->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(view, start + QPoint(50, 20));
        QCOMPARE(view->HorImagePos(), 250);
        QCOMPARE(view->VertImagePos(), 280);
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(50, 20));
        QVERIFY(!w.ViewCommands().Dragging());
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
        // GoBackToEditor (on by default): typing goes on at once.
        QVERIFY(w.Editor()->hasFocus());
    }

    void keysOnTheFocusedView()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h);
        TVylImgView *view = w.ImgView();
        view->setFocus();
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_PageDown);
        // PageDown moves the view down, Home goes back to the top. Keypad plus and minus then zoom
        // by one step each: 100 → 110 → 100.
        QVERIFY(view->VertImagePos() > 0);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->VertImagePos(), 0);
        QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(view->Zoom(), 110);
        QTest::keyClick(view, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(view->Zoom(), 100);
    }

    void selectModeAndBack()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 400, 300);
        TImageViewCommands &commands = w.ViewCommands();
        int removed = 0;
        // The callback counts how often the commands ask for the selection to be removed. It must
        // happen exactly once, when select mode is left.
        commands.SetRemoveSelection([&removed] { ++removed; });
        QAction *select = w.Action(QStringLiteral("actSelectMode"));
        QAction *move = w.Action(QStringLiteral("actMoveMode"));

        select->trigger();
        QCOMPARE(commands.ImageMouseMode(), TImageMouseMode::Select);
        QCOMPARE(w.ImgView()->cursor().shape(), Qt::CrossCursor);
        QVERIFY(select->isChecked());
        // The band keeps out of the way of selecting.
        QVERIFY(!w.ImgView()->Highlighter().MouseEnabled());
        // No dragging in select mode.
        const QPoint at = w.ImgView()->GetViewportRect().center();
        // A left press in select mode must not start a drag, so the picture stays where it is.
        QTest::mousePress(w.ImgView(), Qt::LeftButton, {}, at);
        QVERIFY(!commands.Dragging());
        QTest::mouseRelease(w.ImgView(), Qt::LeftButton, {}, at);

        // Select again: back to move mode, the selection gone.
        select->trigger();
        QCOMPARE(commands.ImageMouseMode(), TImageMouseMode::Move);
        QCOMPARE(w.ImgView()->cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(move->isChecked());
        // Leaving select mode removed the selection once and gave the mouse back to the
        // highlighter band.
        QCOMPARE(removed, 1);
        QVERIFY(w.ImgView()->Highlighter().MouseEnabled());
        // Move in move mode only keeps its check.
        move->trigger();
        QVERIFY(move->isChecked());
        QCOMPARE(removed, 1);
    }

    void verticalOffsetAppliesToTheNextImage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("offset"));
        QCOMPARE(writeImage(dir + "/a.png", 800, 2000), QString());
        QCOMPARE(writeImage(dir + "/b.png", 800, 2000), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/a.png"));
        TVylImgView *view = w.ImgView();
        view->ScrollTo(view->HorImagePos(), 150);
        QCOMPARE(view->VertImagePos(), 150);
        // The command stores the current vertical position, 150, as the start position for
        // pictures opened later.
        w.Action(QStringLiteral("actImgSetVertOffset"))->trigger();
        QCOMPARE(w.Settings().DefVertPictPos(), 150);
        // F6 opens the next file, b.png, which must start at the stored 150 and not at the top.
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/b.png");
        QCOMPARE(view->VertImagePos(), 150);
        // The top of either page is that position too.
        for (int key : {Qt::Key_F5, Qt::Key_F6}) {
            // Scrolling to the bottom first makes sure that the Shift-key jump really moves the
            // view to 150.
            view->ScrollToBottom();
            QTest::keyClick(&w, Qt::Key(key), Qt::ShiftModifier);
            QCOMPARE(view->VertImagePos(), 150);
        }
    }

    void wholeWidthScrollsToTheMiddle()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        // With whole-width scrolling on, the picture may scroll half a viewport past each side.
        // Even its edge columns can then be brought to the middle of the view.
        w.Settings().SetHorScrollEntirePict(true);
        const QString dir = TestEnv::FreshFolder(QStringLiteral("wide"));
        QCOMPARE(writeImage(dir + "/wide.png", 3000, 800), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/wide.png"));
        TVylImgView *view = w.ImgView();
        const QRect viewport = view->GetViewportRect();
        QCOMPARE(view->HorOverSize(), viewport.width() / 2);
        // As far left as the bars allow: the picture's left edge is half a view in.
        view->ScrollTo(-100000, 0);
        QCOMPARE(view->ControlToBitmap(QPointF(viewport.left() + viewport.width() / 2, 10)).x(), 0);
        QCOMPARE(view->ControlToBitmap(QPointF(viewport.left() + viewport.width() / 2 - 1, 10)).x(), -1);
    }

    void leftAndRightPagesFlipByOddDistances()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        w.Settings().SetHorizontalPositioningType(2);
        w.Settings().SetIsLeftPage(true);
        const QString dir = TestEnv::FreshFolder(QStringLiteral("flip"));
        for (const char *name : {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"})
            QCOMPARE(writeImage(dir + "/" + name, 60, 40), QString());
        ImagePaneCommands &images = w.ImageCommands();
        QVERIFY(images.OpenImageByPath(dir + "/1.png"));
        struct Step {
            int index;
            bool left;
        };
        // 1 → 4 (odd: flips), 4 → 6 (even: stays), 6 → 5 (odd: flips), 5 → 2 (odd: flips).
        for (const Step step : {Step{3, false}, Step{5, false}, Step{4, true}, Step{1, false}}) {
            images.PictFileComboClick(step.index);
            QCOMPARE(images.CurrentIndex(), step.index);
            QCOMPARE(w.Settings().IsLeftPage(), step.left);
            QCOMPARE(w.ImgView()->IsLeftPage(), step.left);
        }
        // Each step to the next image flips.
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(w.Settings().IsLeftPage());
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(!w.Settings().IsLeftPage());
    }

    void contextMenuFollowsThePositioningType()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 400, 300);
        TImageViewCommands &commands = w.ViewCommands();
        const auto enabled = [&w](const char *name) { return w.Action(QString::fromLatin1(name))->isEnabled(); };
        // pmImagePopup updates which entries are enabled before the menu shows. Centred placement
        // has no page side or horizontal offsets, so all four are off.
        commands.pmImagePopup();
        for (const char *name : {"actImgLeftPage", "actImgRightPage", "actImgSetHorLeftOffset",
                                 "actImgSetHorRightOffset"})
            QVERIFY2(!enabled(name), name);
        QVERIFY(w.Action(QStringLiteral("actSetCenterImage"))->isChecked());

        w.Action(QStringLiteral("actSetHorOffsetAll"))->trigger();
        // Setting 1 is the same edge offset for all pages. Only the left-page entries apply then,
        // so the right offset stays disabled.
        QCOMPARE(w.Settings().HorizontalPositioningType(), 1);
        QCOMPARE(w.ImgView()->HorPositioning(), THorizontalPositioningType::hptDiffEdgeAll);
        commands.pmImagePopup();
        QVERIFY(enabled("actImgLeftPage") && enabled("actImgSetHorLeftOffset"));
        QVERIFY(!enabled("actImgSetHorRightOffset"));

        w.Action(QStringLiteral("actSetHorOffsetLeftRight"))->trigger();
        w.Action(QStringLiteral("actImgRightPage"))->trigger();
        commands.pmImagePopup();
        QVERIFY(enabled("actImgSetHorRightOffset"));
        QVERIFY(w.Action(QStringLiteral("actImgRightPage"))->isChecked());
        QVERIFY(!w.Settings().IsLeftPage());
        QVERIFY(w.Action(QStringLiteral("actSetHorOffsetLeftRight"))->isChecked());

        // The menu opens on a right press in move mode.
        const QPoint at = w.ImgView()->GetViewportRect().center();
        // The zero-delay timer is queued before the right press. It closes the menu that the press
        // opens once the event loop runs, so the test does not hang on an open menu. QTRY_VERIFY
        // waits for that.
        QTimer::singleShot(0, &commands, [&commands] { commands.pmImage()->close(); });
        QTest::mousePress(w.ImgView(), Qt::RightButton, {}, at);
        QTRY_VERIFY(!commands.pmImage()->isVisible());
        QTest::mouseRelease(w.ImgView(), Qt::RightButton, {}, at);
    }

    void originalImageAfterTurningAndInverting()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 1600, 1200);
        TVylImgView *view = w.ImgView();
        const QImage original = loaded(m_picture);
        view->ScrollTo(120, 80);

        // The picture is turned, inverted, made grey and zoomed, so that F4 has several changes to
        // undo at once.
        w.Action(QStringLiteral("RotateRightActn"))->trigger();
        QCOMPARE(view->Rotation(), TVylRotation::rot90);
        QVERIFY(w.Action(QStringLiteral("Rot90Actn"))->isChecked());
        w.Action(QStringLiteral("InvertPictActn"))->trigger();
        QVERIFY(w.Action(QStringLiteral("InvertPictActn"))->isChecked());
        w.Action(QStringLiteral("GrayscalePictActn"))->trigger();
        w.ViewCommands().ZoomCombo()->setEditText(QStringLiteral("50"));
        // setEditText changes only the text, so ZoomComboApply is called to apply 50 without key
        // events.
        w.ViewCommands().ZoomComboApply();
        QVERIFY(!w.Action(QStringLiteral("OriginalImageActn"))->isChecked());
        // A 90° turn swaps width and height: 1600x1200 becomes 1200x1600.
        QCOMPARE(view->Bitmap().size(), QSize(1200, 1600));

        QTest::keyClick(&w, Qt::Key_F4);
        QCOMPARE(view->Rotation(), TVylRotation::rot0);
        QVERIFY(!view->Inverted());
        QVERIFY(!view->GrayScale());
        QCOMPARE(view->Zoom(), 100);
        // After F4 the pixels must equal the file's pixels exactly. The turn, inversion and
        // greying leave nothing behind in the shown bitmap.
        QCOMPARE(view->Bitmap(), original);
        QVERIFY(view->AllDefault());
        QVERIFY(w.Action(QStringLiteral("OriginalImageActn"))->isChecked());
        QVERIFY(w.Action(QStringLiteral("NoRotationActn"))->isChecked());
        for (const char *name : {"InvertPictActn", "GrayscalePictActn", "actSharpen", "actAutoContrast"})
            QVERIFY2(!w.Action(QString::fromLatin1(name))->isChecked(), name);
        QCOMPARE(w.ViewCommands().BrightnessCombo()->currentText(), QStringLiteral("100"));
        QCOMPARE(w.ViewCommands().ZoomCombo()->currentText(), QStringLiteral("100"));
    }

    void rotationCommands()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 300, 200);
        TVylImgView *view = w.ImgView();
        const QImage original = loaded(m_picture);
        QKeySequence left(Qt::CTRL | Qt::Key_F5);
        QCOMPARE(w.Action(QStringLiteral("RotateLeftActn"))->shortcut(), left);
        // Ctrl+F5 turns left (0 → 270) and Ctrl+F6 turns right (270 → 0). Four more right turns
        // make a full circle, and the bitmap must then equal the file again.
        QTest::keyClick(&w, Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(view->Rotation(), TVylRotation::rot270);
        QVERIFY(w.Action(QStringLiteral("Rot270Actn"))->isChecked());
        QTest::keyClick(&w, Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(view->Rotation(), TVylRotation::rot0);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&w, Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(view->Rotation(), TVylRotation::rot0);
        QCOMPARE(view->Bitmap(), original);
        w.Action(QStringLiteral("Rot180Actn"))->trigger();
        QCOMPARE(view->Rotation(), TVylRotation::rot180);
        // A 180° turn equals mirroring both horizontally and vertically, so that mirrored copy of
        // the original is the expected bitmap.
        QCOMPARE(view->Bitmap(), original.mirrored(true, true));
        QVERIFY(w.Action(QStringLiteral("Rot180Actn"))->isChecked());
    }

    void drawTimeAdjustmentsToggle()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 300, 200);
        TVylImgView *view = w.ImgView();
        const struct {
            const char *action;
            // Each entry pairs an action name with the view's getter for that state, called
            // through the member pointer.
            bool (TVylImgView::*state)() const;
        } toggles[] = {{"actSharpen", &TVylImgView::Sharpen},
                       {"actAutoContrast", &TVylImgView::AutoContrast},
                       {"GrayscalePictActn", &TVylImgView::GrayScale},
                       {"InvertPictActn", &TVylImgView::Inverted}};
        // Each toggle is switched on and off again before the next one starts. So after each
        // off-step every adjustment is back to default, and "Original image" must be checked
        // again.
        for (const auto &toggle : toggles) {
            QAction *action = w.Action(QString::fromLatin1(toggle.action));
            action->trigger();
            QVERIFY2((view->*toggle.state)(), toggle.action);
            QVERIFY(action->isChecked());
            QVERIFY(!w.Action(QStringLiteral("OriginalImageActn"))->isChecked());
            action->trigger();
            QVERIFY2(!(view->*toggle.state)(), toggle.action);
            QVERIFY(!action->isChecked());
            QVERIFY(w.Action(QStringLiteral("OriginalImageActn"))->isChecked());
        }
        QCOMPARE(w.Action(QStringLiteral("actSharpen"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    }

    void stretchFilterCommands()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 300, 200);
        TVylImgView *view = w.ImgView();
        TImageViewCommands &commands = w.ViewCommands();
        const TStretchFilter in = view->StretchFilterZoomedIn();
        const TStretchFilter out = view->StretchFilter();

        // At exactly 100 %: both menus off, choosing a filter changes nothing.
        QVERIFY(!commands.StretchFilterZoomedInMenu()->isEnabled());
        QVERIFY(!commands.StretchFilterZoomedOutMenu()->isEnabled());
        w.Action(QStringLiteral("StretchFilter2Actn"))->trigger();
        QCOMPARE(view->StretchFilterZoomedIn(), in);
        QCOMPARE(view->StretchFilter(), out);

        // F12 at 100 % steps the filter in force there.
        const int next = (static_cast<int>(view->BitmapFilter()) + 1) % 7;
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(static_cast<int>(view->StretchFilter()), next);
        QCOMPARE(w.Settings().StretchFilterZoomedOut(), next);

        // Below 100 %: the zoomed-in menu, checked at its filter; choosing sets it.
        view->SetZoom(50);
        // SetZoom is called on the view directly, so the commands are synced before the menus'
        // enabled and checked states are read.
        commands.SyncZoomControls();
        QVERIFY(commands.StretchFilterZoomedInMenu()->isEnabled());
        QVERIFY(!commands.StretchFilterZoomedOutMenu()->isEnabled());
        QVERIFY(w.Action(QStringLiteral("StretchFilter%1Actn").arg(static_cast<int>(in)))->isChecked());
        w.Action(QStringLiteral("StretchFilter3Actn"))->trigger();
        // Filter 3 is sfCosine and is stored as 3 in the settings. The filter chosen by F12 for
        // the other case stays as it was.
        QCOMPARE(view->StretchFilterZoomedIn(), TStretchFilter::sfCosine);
        QCOMPARE(w.Settings().StretchFilterZoomedIn(), 3);
        QCOMPARE(static_cast<int>(view->StretchFilter()), next);

        // Above: the zoomed-out menu.
        view->SetZoom(150);
        commands.SyncZoomControls();
        QVERIFY(commands.StretchFilterZoomedOutMenu()->isEnabled());
        QVERIFY(w.Action(QStringLiteral("StretchFilter%1Actn").arg(next))->isChecked());
        // Filter 0 is sfNearest. Choosing it changes the zoomed-out filter and its setting to 0.
        w.Action(QStringLiteral("StretchFilter0Actn"))->trigger();
        QCOMPARE(view->StretchFilter(), TStretchFilter::sfNearest);
        QCOMPARE(w.Settings().StretchFilterZoomedOut(), 0);
    }

    void editorKeysZoomThroughTheBox()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 400, 300);
        w.Editor()->setFocus();
        // Ctrl+Alt with keypad plus, pressed in the editor, zooms the picture one step without
        // moving the focus. The box follows with 110.
        QTest::keyClick(w.Editor(), Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
        QCOMPARE(w.ImgView()->Zoom(), 110);
        QCOMPARE(w.ViewCommands().ZoomCombo()->currentText(), QStringLiteral("110"));
    }

    void rewrappingTheTextMovesNoPicture()
    {
        MainFormHarness h;
        TMainForm &w = openPicture(h, 800, 3000);
        w.Settings().SetMoveOnWrap(true);
        TVylRichEdit *editor = w.Editor();
        const TImageFollower &follower = w.ImageFollower();
        editor->setFocus();
        // A long paragraph with the caret at its end.
        QTest::keyClicks(editor, QString(QStringLiteral("word ")).repeated(120));
        const int pos = w.ImgView()->VertImagePos();
        int line = follower.CaretDisplayLine();

        // A narrower window and an editor zoom put the caret on another display line
        // without any typing: that line is taken as the caret's, so the next key does
        // not count as a wrap.
        w.resize(w.width() - 300, w.height());
        QApplication::processEvents();
        QVERIFY(follower.CaretDisplayLine() > line);
        QCOMPARE(follower.LastCaretLine(), follower.CaretDisplayLine());
        line = follower.CaretDisplayLine();

        typeInto(w.Formatting().EditorZoomCombo(), QStringLiteral("200"));
        QCOMPARE(editor->Zoom(), 200);
        QApplication::processEvents();
        QVERIFY(follower.CaretDisplayLine() > line);
        QCOMPARE(follower.LastCaretLine(), follower.CaretDisplayLine());
        // Neither the resize nor the editor zoom may move the picture, even with MoveOnWrap on.
        QCOMPARE(w.ImgView()->VertImagePos(), pos);
    }

    void everyCommandIsHarmlessWithoutAnImage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QVERIFY(w.ImgView()->BitmapEmpty());
        // Every view command is triggered with no picture loaded. Then the wheel with each
        // modifier and a drag are tried. The view must stay empty and no message may appear.
        for (QAction *action : w.ViewCommands().Actions())
            action->trigger();
        const QPoint at = w.ImgView()->rect().center();
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                                           Qt::KeyboardModifiers(Qt::ControlModifier),
                                           Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
            wheel(w.ImgView(), at, 120, mods);
        QTest::mousePress(w.ImgView(), Qt::LeftButton, {}, at);
        QTest::mouseMove(w.ImgView(), at + QPoint(30, 30));
        QTest::mouseRelease(w.ImgView(), Qt::LeftButton, {}, at + QPoint(30, 30));
        QVERIFY(w.ImgView()->BitmapEmpty());
        QVERIFY(h.messages.isEmpty());
    }

    void newImagesStartPlainWhenSettingsAreNotRemembered()
    {
        // The ini turns RememberPictSettings off, so the turn, inversion and zoom made on a.png
        // must not carry over to b.png.
        MainFormHarness h(QByteArray("[TMainForm]\nRememberPictSettings=0\n"));
        TMainForm &w = h.Show();
        QVERIFY(!w.Settings().RememberPictSettings());
        const QString dir = TestEnv::FreshFolder(QStringLiteral("plain"));
        QCOMPARE(writeImage(dir + "/a.png", 300, 200), QString());
        QCOMPARE(writeImage(dir + "/b.png", 300, 200), QString());
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/a.png"));
        w.Action(QStringLiteral("RotateRightActn"))->trigger();
        w.Action(QStringLiteral("InvertPictActn"))->trigger();
        // The zoom is changed here through the commands directly, not through a key.
        w.ViewCommands().ZoomInStep(false);
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(w.Settings().LastPictFile(), dir + "/b.png");
        // b.png starts plain: no turn, not inverted, zoom 100. The actions and the zoom box show
        // that plain state as well.
        QCOMPARE(w.ImgView()->Rotation(), TVylRotation::rot0);
        QVERIFY(!w.ImgView()->Inverted());
        QCOMPARE(w.ImgView()->Zoom(), 100);
        QVERIFY(!w.Action(QStringLiteral("InvertPictActn"))->isChecked());
        QVERIFY(w.Action(QStringLiteral("NoRotationActn"))->isChecked());
        QCOMPARE(w.ViewCommands().ZoomCombo()->currentText(), QStringLiteral("100"));
    }
};

QUILLORA_TEST_MAIN(TestImageCommands)
#include "tst_imagecommands.moc"
