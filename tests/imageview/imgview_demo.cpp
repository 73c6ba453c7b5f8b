// Opens an image in the image view in a real window, for looking at it by eye.
//
//   imgview_demo [--zoom N] [--filter 0..6] [--rotate 0..3] [--invert] [--brightness N]
//                [--grey] [--contrast] [--sharpen] [--pos X,Y] [--quit-after MS] [image [page]]
//
// Without an image a page-like test picture is drawn and shown. Under Xvfb:
//   xvfb-run -a -s '-screen 0 1280x800x24' sh -c 'build/tests/imgview_demo --quit-after 4000 photo.jpg &
//       sleep 2; import -window root shot.png; wait'
#include "imageview/imgview.h"
#include "imageview/rangebar.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QImage TestPage()
{
    // RGB32 has no alpha channel. The page is 1600 by 2200 pixels, and the frame and text below
    // are placed inside those bounds.
    QImage page(1600, 2200, QImage::Format_RGB32);
    page.fill(QColor(236, 226, 200));
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 90, 60), 6));
    p.drawRect(40, 40, page.width() - 80, page.height() - 80);
    QFont font(QStringLiteral("DejaVu Serif"), 34);
    p.setFont(font);
    p.setPen(QColor(40, 30, 25));
    const QString lines[] = {QStringLiteral("Register of baptisms, parish of Quillora"),
                             QStringLiteral("Anno Domini 1788"),
                             QStringLiteral("3 Jan.  Johannes, son of Pieter Vos and Maria Claes"),
                             QStringLiteral("7 Jan.  Anna, daughter of Jan de Wit and Lijsbeth Mol"),
                             QStringLiteral("12 Jan.  Cornelis, son of Adriaen Bos and Trijn Jans")};
    int y = 180;
    // There are 40 lines cycling through the five texts, 50 px apart from y = 180. The last
    // baseline is 180 + 39 × 50 = 2130, which is still above the frame's bottom edge at 2160.
    for (int i = 0; i < 40; ++i) {
        p.drawText(120, y, lines[i % 5]);
        y += 50;
    }
    p.setBrush(QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    // The red disc spans 1320..1480 by 1920..2080, which places it inside the frame near its lower
    // right corner.
    p.drawEllipse(QPoint(1400, 2000), 80, 80);
    return page;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // take finds the first occurrence of name, returns the argument after it and removes both from
    // args, so the value is not later read as the image path. When the option is absent or last,
    // it returns a null string and leaves args as they were; a bare trailing option then stays in
    // args and is read as the image file at 208.
    auto take = [&args](const QString &name) -> QString {
        const int i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size())
            return QString();
        const QString value = args.at(i + 1);
        args.remove(i, 2);
        return value;
    };
    // flag removes every occurrence of name and reports whether there was at least one.
    auto flag = [&args](const QString &name) { return args.removeAll(name) > 0; };

    // All options are taken out of args before args is inspected at 205, so only the positional
    // image and page are left in it.
    const QString zoom = take(QStringLiteral("--zoom"));
    const QString filter = take(QStringLiteral("--filter"));
    const QString rotate = take(QStringLiteral("--rotate"));
    const QString brightness = take(QStringLiteral("--brightness"));
    const QString pos = take(QStringLiteral("--pos"));
    const QString quitAfter = take(QStringLiteral("--quit-after"));
    const bool invert = flag(QStringLiteral("--invert"));
    const bool grey = flag(QStringLiteral("--grey"));
    const bool contrast = flag(QStringLiteral("--contrast"));
    const bool sharpen = flag(QStringLiteral("--sharpen"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Image view"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *view = new TVylImgView;
    view->SetCentered(false);
    view->SetPageScrollOverlap(15);
    auto *status = new QLabel;
    status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(view, 1);
    layout->addWidget(status);

    if (!filter.isEmpty()) {
        // The same value is used for both the zoomed-out and the zoomed-in filter, with no range
        // check here.
        view->SetStretchFilter(TStretchFilter(filter.toInt()));
        view->SetStretchFilterZoomedIn(TStretchFilter(filter.toInt()));
    }
    window.resize(1000, 700);
    window.show();

    bool loaded = true;
    // With nothing left in args the drawn page is shown; otherwise args[0] is the file and
    // args[1], if present, the page, which defaults to 1.
    if (args.isEmpty())
        view->AssignPicture(TestPage());
    else
        loaded = view->LoadImageFile(args.at(0), args.size() > 1 ? args.at(1).toInt() : 1);
    if (!zoom.isEmpty())
        view->SetZoom(zoom.toInt());
    // & 3 folds any number into 0..3. For example, 5 gives 1 and -1 gives 3.
    if (!rotate.isEmpty())
        view->SetRotation(TVylRotation(rotate.toInt() & 3));
    // The four switches are always set, to false when their flag is absent, whereas zoom,
    // brightness and position are applied only when given.
    view->SetInverted(invert);
    if (!brightness.isEmpty())
        view->SetBrightness(brightness.toInt());
    view->SetGrayScale(grey);
    view->SetAutoContrast(contrast);
    view->SetSharpen(sharpen);
    if (!pos.isEmpty())
        view->ScrollTo(pos.section(QLatin1Char(','), 0, 0).toInt(), pos.section(QLatin1Char(','), 1, 1).toInt());

    // The lambda captures the two pointers by value. The connection at 232 reruns it on every
    // Scrolled signal, and because status is the context object, the connection ends when status
    // is destroyed.
    const auto showState = [view, status] {
        status->setText(QStringLiteral("%1 x %2   zoom %3 %   position %4, %5   page %6 of %7")
                            .arg(view->Bitmap().width())
                            .arg(view->Bitmap().height())
                            .arg(view->Zoom())
                            .arg(view->HorImagePos())
                            .arg(view->VertImagePos())
                            .arg(view->CurrentPage())
                            .arg(view->PageCount()));
    };
    QObject::connect(view, &TVylCustomImgView32::Scrolled, status, showState);
    // This shows the state once at start, since no scroll has happened yet.
    showState();

    if (!quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &app, &QApplication::quit);
    const int rc = app.exec();
    // A failed load still runs the window, but the program then exits with 1 whatever exec
    // returned.
    return loaded ? rc : 1;
}
