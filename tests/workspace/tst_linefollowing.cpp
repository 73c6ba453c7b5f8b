// "Follow text lines" in the real main window: Enter, a wrap and Ctrl+Alt+Up/Down put the
// band on the next or previous line found on the page (lines given here, so that every
// case is exact), the fixed step where there is no line, switching the option, a click
// on a line, and the lines of a prefetched neighbour being ready when it is shown.
#include "mainformharness.h"

#include "editor/richedit.h"
#include "imageview/highlighterband.h"
#include "imageview/imagefollower.h"
#include "imageview/imageprefetch.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"

#include <QAction>

namespace {
TTextLine lineAt(int left, int top, int right, int bottom)
{
    TTextLine l;
    l.Box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    l.Baseline = QLineF(left, bottom - 6, right, bottom - 6);
    return l;
}

// Four printed lines with uneven gaps; the third was found as two pieces side by side.
QList<TTextLine> pageLines()
{
    return {lineAt(100, 100, 900, 130), lineAt(100, 170, 900, 200), lineAt(100, 260, 600, 300),
            lineAt(650, 262, 1200, 300), lineAt(100, 330, 800, 360)};
}

// The band's centre in bitmap coordinates.
double bandCentre(TVylImgView *view)
{
    const TLayerPaintContext c = view->PaintContext();
    return (c.Viewport.top() + view->RulerOffset() + view->RulerHeight() / 2.0 - c.Offset.y()) / c.Scale;
}
} // namespace

class TestLineFollowing : public QObject {
    Q_OBJECT
private:
    TMainForm &openPage(MainFormHarness &h)
    {
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("pages"));
        QImage page(1400, 4000, QImage::Format_ARGB32);
        page.fill(Qt::white);
        if (!page.save(dir + "/page.png"))
            qFatal("cannot write the page");
        if (!w.ImageCommands().OpenImageByPath(dir + "/page.png"))
            qFatal("the page did not open");
        w.ImgView()->SetRulerVisible(true);
        w.ImgView()->SetRulerOffset(60);
        w.ImgView()->SetRulerHeight(30);
        w.Editor()->setFocus();
        return w;
    }
    // The line whose box holds the band's centre (-1: none).
    static int bandLine(TVylImgView *view, const QList<TTextLine> &lines)
    {
        return LineAtBand(lines, bandCentre(view));
    }

private slots:
    void steps_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");  // -1: the fixed step of NumPixels2Move
        QTest::newRow("Enter: the next line") << "Enter" << true << true << 0 << 1;
        QTest::newRow("Enter across a wide gap") << "Enter" << true << true << 1 << 2;
        QTest::newRow("Enter on the last line: fixed step") << "Enter" << true << true << 3 << -1;
        QTest::newRow("no lines found: fixed step") << "Enter" << true << false << -1 << -1;
        QTest::newRow("a wrap inside a long line: the line below") << "Wrap" << true << true << 2 << 3;
        QTest::newRow("Ctrl+Alt+Down") << "Down" << true << true << 0 << 1;
        QTest::newRow("Ctrl+Alt+Up") << "Up" << true << true << 2 << 1;
        QTest::newRow("option off: fixed step") << "Enter" << false << true << 0 << -1;
    }
    void steps()
    {
        QFETCH(QString, event);
        QFETCH(bool, on);
        QFETCH(bool, withLines);
        QFETCH(int, start);
        QFETCH(int, expected);
        MainFormHarness h;
        TMainForm &w = openPage(h);
        TVylImgView *view = w.ImgView();
        TTextLineFollower &follower = w.LineFollower();
        w.Settings().SetMoveOnWrap(event == "Wrap");
        w.Settings().SetNumPixels2Move(25);
        follower.SetEnabled(true);
        const QList<TTextLine> given = withLines ? pageLines() : QList<TTextLine>();
        follower.Finder().Put(follower.CurrentKey(), given);
        const QList<TTextLine> lines = *follower.CurrentLines();
        QCOMPARE(lines.size(), withLines ? 4 : 0);
        if (start >= 0) {
            follower.PlaceBandOnLine(lines[start]);
            QCOMPARE(bandLine(view, lines), start);
        }
        follower.SetEnabled(on);
        QCOMPARE(w.Action(QStringLiteral("actFollowTextLines"))->isChecked(), on);
        const int pos = view->VertImagePos();
        const int offset = view->RulerOffset();

        TVylRichEdit *editor = w.Editor();
        if (event == "Enter") {
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (event == "Down" || event == "Up") {
            QTest::keyClick(editor, event == "Down" ? Qt::Key_Down : Qt::Key_Up,
                            Qt::ControlModifier | Qt::AltModifier);
        } else {
            // Typing on until the text wraps once.
            const int line = w.ImageFollower().CaretDisplayLine();
            for (int i = 0; i < 2000 && w.ImageFollower().CaretDisplayLine() == line; ++i)
                QTest::keyClicks(editor, i % 6 == 5 ? QStringLiteral(" ") : QStringLiteral("m"));
            QCOMPARE(w.ImageFollower().CaretDisplayLine(), line + 1);
        }

        if (expected < 0) {
            QCOMPARE(view->VertImagePos(), pos + 25);
            QCOMPARE(view->RulerOffset(), offset);
            return;
        }
        QCOMPARE(bandLine(view, lines), expected);
        // The band stays where it was in the view; the picture moved under it.
        QCOMPARE(view->RulerOffset(), offset);
        // The band fits the line, with a little room.
        const double lineHeight = lines[expected].Box.height();
        QVERIFY(view->RulerHeight() >= lineHeight);
        QVERIFY(view->RulerHeight() <= lineHeight * 1.5);
    }

    void switchingTheOptionOffAndOn()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h);
        TVylImgView *view = w.ImgView();
        TTextLineFollower &follower = w.LineFollower();
        QAction *option = w.Action(QStringLiteral("actFollowTextLines"));
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
        QVERIFY(!w.Settings().FollowTextLines());
        option->trigger();
        QVERIFY(w.Settings().FollowTextLines());
        follower.Finder().Put(follower.CurrentKey(), pageLines());
        const QList<TTextLine> lines = *follower.CurrentLines();
        follower.PlaceBandOnLine(lines[0]);
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(bandLine(view, lines), 1);
        option->trigger();
        QVERIFY(!w.Settings().FollowTextLines());
        const int pos = view->VertImagePos();
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(view->VertImagePos(), pos + w.Settings().NumPixels2Move());
        option->trigger();
        follower.PlaceBandOnLine(lines[1]);
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(bandLine(view, lines), 2);
    }

    void clickingALinePutsTheBandOnIt()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h);
        TVylImgView *view = w.ImgView();
        TTextLineFollower &follower = w.LineFollower();
        follower.SetEnabled(true);
        follower.Finder().Put(follower.CurrentKey(), pageLines());
        const QList<TTextLine> lines = *follower.CurrentLines();
        const TLayerPaintContext c = view->PaintContext();
        const QPoint onLast = (c.Offset + QPointF(400, 345) * c.Scale).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, onLast);
        QCOMPARE(bandLine(view, lines), 3);
        // A drag scrolls and moves no band.
        const int offset = view->RulerOffset();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(view, QPoint(300, 150));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(view->RulerOffset(), offset);
        // After the click the keyboard is the editor's again.
        QTRY_VERIFY(w.Editor()->hasFocus());
    }

    void columnsAreFollowedInReadingOrder()
    {
        MainFormHarness h;
        TMainForm &w = openPage(h);
        TTextLineFollower &follower = w.LineFollower();
        follower.SetEnabled(true);
        // Two columns of four lines, the right one set a little lower.
        QList<TTextLine> given;
        for (int i = 0; i < 4; ++i)
            given << lineAt(100, 100 + 60 * i, 650, 130 + 60 * i) << lineAt(750, 104 + 60 * i, 1300, 133 + 60 * i);
        follower.Finder().Put(follower.CurrentKey(), given);
        const QList<TTextLine> lines = *follower.CurrentLines();
        QCOMPARE(lines.size(), 8);
        follower.PlaceBandOnLine(lines[0]);
        QCOMPARE(follower.CurrentLineIndex(), 0);
        for (int step = 1; step < 8; ++step) {
            QTest::keyClick(w.Editor(), Qt::Key_Return);
            QCOMPARE(follower.CurrentLineIndex(), step);
            // Down the left column, then the right one.
            QCOMPARE(lines[step].Box.left(), step < 4 ? 100 : 750);
            const double centre = bandCentre(w.ImgView());
            QVERIFY(centre >= lines[step].Box.top() && centre <= lines[step].Box.bottom() + 1);
            // The band is one line high: never two lines of a column under it.
            QVERIFY(w.ImgView()->RulerHeight() <= lines[step].Box.height() * 1.5);
        }
    }

    void aNewPageStartsOnItsFirstLineAlsoWhenTheLinesComeLate()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("late"));
        for (const char *name : {"p1.png", "p2.png"}) {
            QImage page(1400, 4000, QImage::Format_ARGB32);
            page.fill(name[1] == '1' ? Qt::white : QColor(250, 250, 250));
            QVERIFY(page.save(dir + "/" + QLatin1String(name)));
        }
        TTextLineFollower &follower = w.LineFollower();
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/p1.png"));
        TVylImgView *view = w.ImgView();
        view->SetRulerVisible(true);
        view->SetRulerOffset(60);
        view->SetRulerHeight(30);
        follower.SetEnabled(true);
        QVERIFY(follower.Finder().WaitUntilIdle(60000));
        const TTextLineKey first = follower.CurrentKey();
        // The neighbour's lines may have been found ahead while we waited: forget them, and
        // hold the finder, so that the next page's lines come only after the Enters below.
        follower.Finder().Clear();
        follower.Finder().SetPaused(true);
        w.Editor()->setFocus();
        QTest::keyClick(w.Editor(), Qt::Key_F6);
        QCOMPARE(view->FileName(), dir + "/p2.png");
        view->SetRulerVisible(true);
        const TTextLineKey key = follower.CurrentKey();
        QVERIFY(!follower.Finder().Lines(key).has_value());
        const int pos = view->VertImagePos();
        // Two lines typed before the lines are known: no fixed step meanwhile.
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(view->VertImagePos(), pos);
        follower.Finder().Put(key, pageLines());
        follower.Finder().SetPaused(false);
        const QList<TTextLine> lines = *follower.Finder().Lines(key);
        // The band goes to the first line and on by the two Enters.
        QTRY_COMPARE(follower.CurrentLineIndex(), 2);
        QCOMPARE(bandLine(view, lines), 2);
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(bandLine(view, lines), 3);

        // Back to a page whose lines are known: the band starts on its first line at once.
        follower.Finder().Put(first, pageLines());
        QTest::keyClick(w.Editor(), Qt::Key_F5);
        QCOMPARE(view->FileName(), dir + "/p1.png");
        view->SetRulerVisible(true);
        QTRY_COMPARE(follower.CurrentLineIndex(), 0);
        QCOMPARE(bandLine(view, *follower.CurrentLines()), 0);
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCOMPARE(bandLine(view, *follower.CurrentLines()), 1);
        QVERIFY(follower.Finder().WaitUntilIdle(120000));
    }

    void neighbourLinesAreReadyWhenShown()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        const QString dir = TestEnv::FreshFolder(QStringLiteral("folder"));
        for (const char *name : {"a.png", "b.png", "c.png"}) {
            QImage page(800, 1100, QImage::Format_ARGB32);
            page.fill(Qt::white);
            QVERIFY(page.save(dir + "/" + QLatin1String(name)));
        }
        TTextLineFollower &follower = w.LineFollower();
        follower.SetEnabled(true);
        QVERIFY(w.ImageCommands().OpenImageByPath(dir + "/b.png"));
        QVERIFY(w.ImageCommands().Prefetcher().WaitUntilIdle(30000));
        QVERIFY(follower.Finder().WaitUntilIdle(60000));
        const int run = follower.Finder().DetectionsRun();
        QCOMPARE(run, 3);
        w.Action(QStringLiteral("NextPictActn"))->trigger();
        QCOMPARE(w.ImgView()->FileName(), dir + "/c.png");
        QVERIFY(follower.CurrentLines().has_value());
        QCOMPARE(follower.Finder().DetectionsRun(), run);
    }
};

QUILLORA_TEST_MAIN(TestLineFollowing)
#include "tst_linefollowing.moc"
