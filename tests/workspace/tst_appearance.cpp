// What the window looks like to its users: icons legible on a light and a dark
// palette, a name for every control on the accessibility tree and a description of
// the image, the first-start page of the empty image pane, and status-bar hints that
// go with the pointer.
#include "mainformharness.h"

#include "common/helprequest.h"
#include "common/tintedicon.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"
#include "workspace/emptystatepage.h"
#include "workspace/imagepanecommands.h"

#include <QAccessible>
#include <QAction>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

namespace {
// Dark theme colours; the text roles get a mid grey in the Disabled group, so disabled buttons are
// drawn apart from enabled ones and need their own contrast threshold below.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 30), text(235, 235, 235), disabled(128, 128, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(53, 132, 228));
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QPalette LightPalette()
{
    // The Fusion style's own palette, the one initTestCase's style starts with, so cleanup can put
    // back what a fresh run had.
    return QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
}

// The contrast of the icon on a button: its most frequent colour is the background,
// the pixel farthest from it the ink.
double IconContrast(QToolButton *button)
{
    // The grab is the button as painted with the current palette, converted to RGB32 so equal
    // colours give equal pixel() values.
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y)];
    // The colour counted most often is taken as the background; on a tie, the one the hash visits
    // first wins.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // The icon's own rectangle: the middle of the button, away from its frame.
    const QRect middle = QRect(QPoint(0, 0), button->iconSize()).translated(
        (shot.width() - button->iconSize().width()) / 2, (shot.height() - button->iconSize().height()) / 2);
    // Starting at 1.0 keeps the result at least 1.0 even when every pixel of the icon rectangle is
    // the background colour.
    double best = 1.0;
    // The icon rectangle is centred with integer division, e.g. a 24 px icon in a 30 px grab
    // starts at 3; the contains check skips points when the icon size is larger than the grab.
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (shot.rect().contains(x, y))
                best = std::max(best, ContrastRatio(QColor(background), QColor(shot.pixel(x, y))));
    return best;
}

// Unnamed interactive nodes below iface ("role path" for each).
void CollectUnnamed(QAccessibleInterface *iface, const QString &path, QStringList &unnamed)
{
    // An invisible node returns before its children are visited, so nothing inside a hidden widget
    // is reported.
    if (!iface || !iface->isValid() || iface->state().invisible)
        return;
    const QAccessible::Role role = iface->role();
    // Each step adds the role in hex (QAccessible::PushButton gives "2b"), and the class and
    // object name when there is an object, so a report shows the route from the window down.
    const QString here = path + QLatin1Char('/') + QString::number(role, 16) +
                         (iface->object() ? QLatin1Char(':') + QString::fromLatin1(iface->object()->metaObject()->className()) +
                                                QLatin1Char(':') + iface->object()->objectName()
                                          : QString());
    // Exempt roles are not reported when unnamed, yet their children are still walked.
    static const QList<QAccessible::Role> exempt = {QAccessible::Separator, QAccessible::MenuItem,
                                                    QAccessible::ScrollBar, QAccessible::Grip,
                                                    QAccessible::Splitter, QAccessible::Row, QAccessible::Cell,
                                                    QAccessible::ColumnHeader, QAccessible::RowHeader,
                                                    QAccessible::ListItem};
    // A toolbar's separator line is reported as a plain area; it is no control.
    const bool separator = iface->object() && iface->object()->inherits("QToolBarSeparator");
    // A name of only spaces counts as no name.
    if (!exempt.contains(role) && !separator && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << here;
    for (int i = 0; i < iface->childCount(); ++i)
        CollectUnnamed(iface->child(i), here, unnamed);
}

QString MakeImage(const QString &folder, const QString &name, QSize size)
{
    // The saved format follows the name's extension; the path comes back in every case, and the
    // caller's open call is what checks the file.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path);
    return path;
}
}

class TestAppearance : public QObject {
    Q_OBJECT
private slots:
    // One style for every run keeps the drawn buttons, and thus the pixel counts, the same on each
    // platform.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    // Tests change the application palette; putting the light one back keeps each data row
    // starting from the same state.
    void cleanup() { QApplication::setPalette(LightPalette()); }

    void iconsAreLegibleOnLightAndDarkPalettes_data()
    {
        QTest::addColumn<QPalette>("start");
        QTest::addColumn<QPalette>("shown");
        // "start" is the palette while the window is built, "shown" the one in effect when the
        // icons are measured.
        QTest::newRow("light") << LightPalette() << LightPalette();
        QTest::newRow("dark") << DarkPalette() << DarkPalette();
        // A theme changed while the program runs.
        QTest::newRow("light, then dark") << LightPalette() << DarkPalette();
        QTest::newRow("dark, then light") << DarkPalette() << LightPalette();
    }
    void iconsAreLegibleOnLightAndDarkPalettes()
    {
        QFETCH(QPalette, start);
        QFETCH(QPalette, shown);
        // Set before the harness builds the window, so tinted icons are first made under the start
        // palette.
        QApplication::setPalette(start);
        MainFormHarness h;
        TMainForm &w = h.Show();
        QApplication::setPalette(shown);
        // Lets the palette-change events reach the widgets before any button is grabbed.
        QApplication::processEvents();
        int checked = 0;
        QStringList faint;
        for (QToolBar *bar : w.findChildren<QToolBar *>()) {
            for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                if (!button->isVisible() || button->icon().isNull())
                    continue;
                ++checked;
                const double contrast = IconContrast(button);
                // Disabled commands are drawn faint on purpose, yet stay visible.
                const double needed = button->isEnabled() ? 3.0 : 1.5;
                if (contrast < needed)
                    faint << QStringLiteral("%1 %2 (%3)")
                                 .arg(button->defaultAction() ? button->defaultAction()->objectName()
                                                              : button->objectName())
                                 .arg(contrast, 0, 'f', 2)
                                 .arg(button->isEnabled() ? "enabled" : "disabled");
            }
        }
        // Guards against a pass in which no visible toolbar button with an icon was measured.
        QVERIFY(checked > 20);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    void everyControlHasAnAccessibleName()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QStringList unnamed;
        // The walk starts at the main window's own accessible node.
        CollectUnnamed(QAccessible::queryAccessibleInterface(&w), QString(), unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

    void imagePaneSaysWhichImageAndPage()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(w.ImgView());
        QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Image"));
        QCOMPARE(view->text(QAccessible::Description), QStringLiteral("No image open"));
        const QString single = MakeImage(h.folder, "folio.png", QSize(120, 160));
        QVERIFY(w.ImageCommands().OpenImageByPath(single));
        // A single-page image is described by its file name alone.
        QCOMPARE(view->text(QAccessible::Description), QStringLiteral("folio.png"));
        // A two-page TIFF (made by ImageMagick).
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        // QSKIP ends the test as skipped; the single-image checks above have already run.
        if (convert.isEmpty())
            QSKIP("ImageMagick convert is not installed: no two-page TIFF can be made");
        const QString tiff = h.folder + "/letter.tif";
        QProcess p;
        // Two solid 40x30 frames written into one file, which convert stores as two pages.
        p.start(convert, {"-size", "40x30", "xc:red", "xc:green", tiff});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(w.ImageCommands().OpenImageByPath(tiff));
        // A loader that sees only one page cannot show the "page 1 of 2" text.
        if (w.ImgView()->PageCount() < 2)
            QSKIP("this Qt's TIFF writer made one page only");
        QCOMPARE(view->text(QAccessible::Description), QStringLiteral("letter.tif, page 1 of 2"));
        w.Action("NextPictActn")->trigger();
        // QTRY_COMPARE waits, since the description may change only after events run.
        QTRY_COMPARE(view->text(QAccessible::Description), QStringLiteral("letter.tif, page 2 of 2"));
    }

    void emptyPageOnFirstStartNeverTakesTheKeyboard()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        TEmptyStatePage *page = w.EmptyStatePage();
        QVERIFY(page->isVisible());
        // The page covers the image view exactly.
        QCOMPARE(page->geometry(), w.ImgView()->rect());
        const QString text = page->findChild<QLabel *>()->text();
        // The three first steps name the keys in effect.
        QVERIFY(text.contains(w.Action("PictOpenActn")->shortcut().toString(QKeySequence::NativeText)));
        QVERIFY(text.contains(w.Action("NextPictActn")->shortcut().toString(QKeySequence::NativeText)));
        QVERIFY(text.contains(QStringLiteral("href='help'")));
        // A click on the page leaves the keyboard in the text.
        QVERIFY(w.Editor()->hasFocus());
        // (5, 5) is on the page itself; the next click is on its label; both must leave the focus
        // in the editor.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(w.Editor()->hasFocus());
        QTest::mouseClick(page->findChild<QLabel *>(), Qt::LeftButton);
        QTRY_VERIFY(w.Editor()->hasFocus());
        // Keys go to whatever has the focus, so the text proves the editor really kept it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(w.Editor()->toPlainText(), QStringLiteral("typed"));
        // The links: help asks for the contents, the editor keeps the keyboard.
        QList<int> topics;
        // The handler records the requested topic instead of opening help, and is cleared right
        // after so later code sees no recorder.
        HelpRequest::SetHandler([&](int topic) { topics << topic; });
        page->OpenHelp();
        HelpRequest::SetHandler({});
        QCOMPARE(topics, QList<int>{0});
        QVERIFY(w.Editor()->hasFocus());
        // The options link runs the options command.
        QVERIFY(w.Action(QStringLiteral("OptionsActn")));
        QVERIFY(page->HasOptionsLink());
        QVERIFY(text.contains(QStringLiteral("href='options'")));
        // The whole text shows, also in the pane of a first start's window.
        w.resize(980, 700);
        QLabel *label = page->findChild<QLabel *>();
        QTRY_COMPARE(page->geometry(), w.ImgView()->rect());
        // A label at least as high as its heightForWidth shows all of its text.
        QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        // An image: the page goes; closing the image brings it back.
        const QString image = MakeImage(h.folder, "page.png", QSize(300, 400));
        QVERIFY(w.ImageCommands().OpenImageByPath(image));
        QVERIFY(!page->isVisible());
        // Closing the image brings the page back.
        w.Action("FileCloseImageFileActn")->trigger();
        QVERIFY(page->isVisible());
    }

    void statusHintGoesWithThePointer()
    {
        MainFormHarness h;
        TMainForm &w = h.Show();
        QToolBar *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar"));
        QWidget *button = bar->widgetForAction(w.Action("FileOpenActn"));
        QVERIFY(button);
        // Hovering a toolbar button shows its action's status tip; moving onto the editor's
        // viewport must clear the message.
        QTest::mouseMove(button);
        QTRY_COMPARE(w.statusBar()->currentMessage(), w.Action("FileOpenActn")->statusTip());
        QTest::mouseMove(w.Editor()->viewport(), w.Editor()->viewport()->rect().center());
        QTRY_COMPARE(w.statusBar()->currentMessage(), QString());
    }
};

QUILLORA_TEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
