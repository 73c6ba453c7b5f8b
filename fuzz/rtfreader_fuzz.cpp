// libFuzzer target: the RTF reader on any bytes, then the writer on what it read and
// the reader again on that, and the same bytes as a fragment pasted into a list item.
// Build and run: fuzz/run.sh rtfreader 300
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "editor/textformat.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every input is made to look like RTF so that the fuzzer spends its time inside.
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray rtf = RtfReader::looksLikeRtf(input) ? input : QByteArray("{\\rtf1 ") + input;

    QTextDocument doc;
    RtfReader reader;
    reader.read(rtf, &doc);
    const QByteArray written = RtfWriter().toRtf(&doc);
    QTextDocument again;
    if (!reader.read(written, &again))
        abort(); // what the writer writes must always read back
    if (again.toPlainText() != doc.toPlainText())
        abort();

    QTextDocument host;
    QTextCursor cursor(&host);
    cursor.insertText(QStringLiteral("one"));
    cursor.createList(TextFormat::listFormat(2, 1));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("two"));
    cursor.setPosition(2);
    reader.insertFragment(rtf, cursor);
    return 0;
}
