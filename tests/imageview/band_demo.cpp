// The highlighter band over a page-like picture beside an editor with the picture
// following the typing, for looking at it by eye (not a ctest). Under Xvfb:
//   xvfb-run -a -s '-screen 0 1280x800x24' sh -c 'build/tests/band_demo --quit-after 5000 &
//       sleep 3; import -window root shot.png; wait'
// Options: --zoom N (band zoom), --brightness N, --handles, --enters N, [image]
#include "editor/richedit.h"
#include "imageview/imagefollower.h"
#include "imageview/imgview.h"
#include "settings/inistorage.h"
#include "settings/settingsmanager.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {

// A scanned-looking page: ruled lines of handwriting-like strokes on warm paper.
QImage Page(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(226, 214, 186));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Serif"), 22);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(60, 45, 30));
    const QStringList words = {QStringLiteral("Item"), QStringLiteral("the"), QStringLiteral("said"),
                               QStringLiteral("parish"), QStringLiteral("of"), QStringLiteral("Saint"),
                               QStringLiteral("Mary"), QStringLiteral("received"), QStringLiteral("rent"),
                               QStringLiteral("for"), QStringLiteral("land"), QStringLiteral("in"),
                               QStringLiteral("year"), QStringLiteral("1713")};
    int k = 0;
    for (int y = 80; y < h - 40; y += 44) {
        int x = 60;
        while (x < w - 160) {
            const QString word = words[k++ % words.size()];
            p.drawText(x, y, word);
            x += p.fontMetrics().horizontalAdvance(word) + 18;
        }
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A quitAfter of 0 leaves the window open until it is closed by hand, because the timer at 104
    // is set only for a positive value; QString::toInt gives 0 for a value that is not a number.
    int zoom = 150, brightness = 120, enters = 3, quitAfter = 0;
    bool handles = false;
    QString file;
    const QStringList args = app.arguments();
    // An option that needs a value consumes the next argument only when one follows. Any other
    // argument, including a trailing --zoom that has no value, becomes the file, and the last such
    // argument wins.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--zoom") && i + 1 < args.size())
            zoom = args[++i].toInt();
        else if (args[i] == QLatin1String("--brightness") && i + 1 < args.size())
            brightness = args[++i].toInt();
        else if (args[i] == QLatin1String("--enters") && i + 1 < args.size())
            enters = args[++i].toInt();
        else if (args[i] == QLatin1String("--quit-after") && i + 1 < args.size())
            quitAfter = args[++i].toInt();
        else if (args[i] == QLatin1String("--handles"))
            handles = true;
        else
            file = args[i];
    }

    IniStorage storage;
    // TImageFollower at 97 takes this manager by reference. Because it is declared earlier in
    // main, it is destroyed after the follower.
    TSettingsManager settings(storage, nullptr, nullptr);
    settings.LoadGlobalSettings();
    settings.LoadProjectSettings();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Highlighter band"));
    // The layout is parented to the window, and addWidget reparents the view and the editor. The
    // window therefore owns both widgets, which are created without a parent.
    auto *layout = new QHBoxLayout(&window);
    auto *view = new TVylImgView;
    view->SetCentered(false);
    auto *editor = new TVylRichEdit;
    // Stretch factors of 3 and 2 give the view about three fifths of the width and the editor the
    // rest.
    layout->addWidget(view, 3);
    layout->addWidget(editor, 2);
    window.resize(1240, 760);
    window.show();
    // The drawn page is used both when no file is given and when loading fails; 1 is passed as the
    // page to open.
    if (file.isEmpty() || !view->LoadImageFile(file, 1))
        view->AssignPicture(Page(1400, 2400));
    view->SetRulerHeight(54);
    view->SetRulerOffset(150);
    view->SetRulerStartOffset(150);
    // --zoom and --brightness feed the band's own zoom and brightness here, not the view's.
    view->SetRulerZoom(zoom);
    view->SetRulerBrightness(brightness);
    view->SetRulerVisible(true);
    view->ShowBandHandles(handles);
    // The follower is built after the view has its picture and band, and before the simulated
    // typing, so the typing happens with it attached.
    TImageFollower follower(*editor, *view, settings);
    editor->setFocus();
    // Each pass inserts a sample line and then delivers a real Return key press. sendEvent is
    // synchronous, so the editor has handled the key before the next line is inserted; the default
    // of 3 gives three lines.
    for (int i = 0; i < enters; ++i) {
        editor->insertPlainText(QStringLiteral("Item the said parish of Saint Mary received rent"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &press);
    }
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
}
