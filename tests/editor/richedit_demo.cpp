// Shows a transcription in the editor control at 50 %, 100 % and 200 % side by
// side, for looking at the rendering in a real window (not run by ctest):
//   richedit_demo [file.rtf] [--grab shot.png] [--quit-after ms]
// Without a file a document with headings, lists, a picture, links, tabs and
// character attributes is built, written as RTF and read back, so what shows is
// what the RTF reader makes of it.
#include "editor/editorattributes.h"
#include "editor/formatcommands.h"
#include "editor/richedit.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Draws a 160 × 90 picture with a 3 px frame and a centred caption; the frame rectangle from (4,
// 4), 151 wide, ends at x 155, inside the image.
QImage Picture()
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xE8, 0xD5));
    QPainter p(&image);
    p.setPen(QPen(QColor(0x80, 0x30, 0x10), 3));
    p.drawRect(4, 4, 151, 81);
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Folio 12r"));
    return image;
}

// Each line call ends its text with a newline, so every call makes one paragraph, and the numbers
// in the trailing comments are the block numbers used below. The last text has no newline, so it
// stays in block 12.
QByteArray BuildDocument()
{
    TVylRichEdit editor;
    auto line = [&](const QString &text) { editor.SetSelText(text + QLatin1Char('\n')); };
    // Selects from the start of the first block to the start of the last block of the range, then
    // returns the paragraph attributes of that selection. For a count of 1 the length is 0, a
    // caret in that block; for (3, 3) it runs from the start of block 3 to the start of block 5.
    auto paragraphOf = [&](int block, int count) {
        const int start = editor.document()->findBlockByNumber(block).position();
        const int end = editor.document()->findBlockByNumber(block + count - 1).position();
        editor.SetSelection(start, end - start);
        return editor.Paragraph();
    };

    line(QStringLiteral("Parish register of St Mary"));              // 0
    line(QStringLiteral("Baptisms, 1741"));                          // 1
    line(QStringLiteral("The entries below follow the page of the register; the writing is faded in places "
                        "and the clerk's spelling is kept as it stands."));  // 2
    line(QStringLiteral("John, son of Thomas Brown, labourer"));      // 3
    line(QStringLiteral("Mary, daughter of William Green"));          // 4
    line(QStringLiteral("Anne, daughter of Richard Smith"));          // 5
    line(QStringLiteral("Witnesses named on the page"));              // 6
    line(QStringLiteral("the godparents"));                           // 7
    line(QStringLiteral("Date\tName\tFee"));                          // 8
    line(QStringLiteral("12 May\tJohn Brown\t2s 6d"));                // 9
    line(QStringLiteral("Notes: H2O, 1st entry, double underlined, struck out, red text, highlighted."));  // 10
    line(QStringLiteral("Scan: "));                                    // 11
    editor.SetSelText(QStringLiteral("Source: https://example.org/register/1741 and www.example.com"));  // 12

    { TParaAttributes p = paragraphOf(0, 1); p.SetHeadingStyle(1); p.SetAlignment(2); }
    { TParaAttributes p = paragraphOf(1, 1); p.SetHeadingStyle(2); }
    { TParaAttributes p = paragraphOf(2, 1); p.SetAlignment(3); p.SetFirstIndent(18); p.SetLineSpacingRule(1); }
    { TParaAttributes p = paragraphOf(3, 3); FormatCommands::SetNumberingKind(p, 2); p.SetNumberingStart(3); }
    { TParaAttributes p = paragraphOf(6, 2); FormatCommands::ToggleBullets(p); }
    { TParaAttributes p = paragraphOf(8, 2); p.SetTabStops({{90, 0, 0}, {250, 2, 1}}); }

    // Offsets count from the start of the block's text; in block 10 offset 8, length 1, is the "2"
    // of H2O, and offset 13, length 2, is the "st" of 1st.
    auto select = [&](int block, int from, int length) {
        editor.SetSelection(editor.document()->findBlockByNumber(block).position() + from, length);
        return editor.SelAttributes();
    };
    select(10, 8, 1).SetVerticalPosition(1);   // H2O
    select(10, 13, 2).SetVerticalPosition(2);  // 1st
    // Offset 23, length 17, is "double underlined"; offset 42, length 10, is "struck out".
    select(10, 23, 17).SetUnderlineType(3);
    select(10, 42, 10).SetStrikeOut(true);
    select(10, 54, 8).SetColor(QColor(Qt::red));
    select(10, 64, 11).SetBackColor(QColor(0xFF, 0xFF, 0x00));
    select(3, 0, 4).SetBold(true);
    select(2, 4, 7).SetItalic(true);
    // A caret after the six characters "Scan: " in block 11, where the picture is put at three
    // quarters of its 160 × 90 pixels, 120 × 67.5.
    editor.SetSelection(editor.document()->findBlockByNumber(11).position() + 6, 0);
    editor.InsertImage(Picture(), QSizeF(120, 67.5));

    // The written RTF is what main reads back into each editor.
    RtfWriter writer;
    return writer.toRtf(editor.document());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString file;
    QString grab;
    int quitAfter = 0;
    const QStringList args = app.arguments();
    // --grab and --quit-after take the next argument; standing last, they are taken as the file
    // name. Any other argument sets the file, and the last one wins.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--grab") && i + 1 < args.size())
            grab = args[++i];
        else if (args[i] == QLatin1String("--quit-after") && i + 1 < args.size())
            quitAfter = args[++i].toInt();
        else
            file = args[i];
    }
    QByteArray rtf;
    if (file.isEmpty()) {
        rtf = BuildDocument();
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        rtf = f.readAll();
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("TVylRichEdit at 50, 100 and 200 %"));
    auto *row = new QHBoxLayout(&window);
    // Each zoom gets its own editor and reader over the same RTF bytes; a read error is printed
    // and the editor is still shown.
    for (int zoom : {50, 100, 200}) {
        auto *column = new QVBoxLayout;
        auto *caption = new QLabel(QStringLiteral("%1 %").arg(zoom));
        auto *editor = new TVylRichEdit;
        RtfReader reader;
        if (!reader.read(rtf, editor->document()))
            std::fprintf(stderr, "RTF: %s\n", qPrintable(reader.errorString()));
        editor->SetZoom(zoom);
        // A selection in an editor without the focus, the caret in the one with it.
        editor->SetSelection(zoom == 50 ? 20 : 45, zoom == 50 ? 14 : 0);
        if (zoom == 200)
            QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
        column->addWidget(caption);
        column->addWidget(editor);
        // Stretch factors 2, 3 and 3 give the two larger zooms more width.
        row->addLayout(column, zoom == 50 ? 2 : 3);
    }
    window.resize(1260, 780);
    window.move(10, 10);
    window.show();
    window.activateWindow();
    if (!grab.isEmpty()) {
        // With --grab the window is saved after 500 ms and the program quits, so --quit-after has
        // no effect then.
        QTimer::singleShot(500, [&] {
            window.grab().save(grab);
            app.quit();
        });
    } else if (quitAfter > 0) {
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    }
    return app.exec();
}
