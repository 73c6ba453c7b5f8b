/*
 * Builds fixtures for the exchange tests and runs external schema validators on the files they
 * write. Anchor makes a line anchor with a fixed box 600 wide and 40 high and an optional,
 * slightly sloping baseline. AddParagraph appends a block carrying such anchors, and WriteImage
 * puts a plain white image on disk so exporters can read real image sizes. ValidateTei and
 * ValidatePage look for their schema under SchemaDir first, then for the tool on the PATH, and
 * report through *missing so a test can skip rather than fail when either is absent.
 */
#pragma once
// Shared by the exchange tests: anchored documents over real image files, and the
// validators (jing for TEI, xmllint for PAGE) run on the written files.
#include "editor/lineanchor.h"
#include "testenv.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ExchangeTest {

// Schemas come from the folder named by an environment variable; when that variable is unset or
// empty, a fixed folder is used.
inline QString SchemaDir()
{
    const QString env = qEnvironmentVariable("QUILLORA_SCHEMAS");
    return env.isEmpty() ? QStringLiteral("/work/shared/schemas") : env;
}

// Runs a validator; empty when it passed, else its output. *missing when the tool or
// the schema is not there.
inline QString Validate(const QString &program, const QStringList &arguments, bool *missing)
{
    *missing = QStandardPaths::findExecutable(program).isEmpty();
    // A missing tool returns an empty string, which on its own would read as a pass, so callers
    // must check *missing first.
    if (*missing)
        return QString();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // Waits up to four minutes. A validator that hangs is killed and reaped, and the timeout is
    // reported as a complaint.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("%1 did not finish").arg(program);
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    // A pass needs both a normal exit and exit code zero, so a crash counts as a failure. The
    // added space keeps a failure's result non-empty even when the tool printed nothing.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : out + QStringLiteral(" ");
}

inline QString ValidateTei(const QString &file, bool *missing)
{
    const QString schema = SchemaDir() + QStringLiteral("/tei_all.rng");
    if (!QFileInfo::exists(schema)) {
        *missing = true;
        return QString();
    }
    return Validate(QStringLiteral("jing"), {schema, file}, missing);
}

inline QString ValidatePage(const QStringList &files, bool *missing)
{
    const QString schema = SchemaDir() + QStringLiteral("/pagecontent-2019-07-15.xsd");
    if (!QFileInfo::exists(schema)) {
        *missing = true;
        return QString();
    }
    // --noout stops xmllint from echoing the documents, so its output is only diagnostics; all
    // files are checked in one run.
    return Validate(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), schema} + files,
                    missing);
}

inline TLineAnchor Anchor(const QString &image, int top, int start = 0, bool baseline = true)
{
    TLineAnchor a;
    a.Image = image;
    // Example: top 100 gives the box (50,100) to (650,140), and the baseline runs from (50,132) to
    // (650,134), near the bottom of the box.
    a.Box = QRect(50, top, 600, 40);
    if (baseline)
        a.Baseline = QLineF(50, top + 32, 650, top + 34);
    a.Start = start;
    return a;
}

inline void WriteImage(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Stopping hard on a write failure keeps later exports from measuring an image that is not
    // there.
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

// Appends a paragraph with its anchors.
inline void AddParagraph(QTextDocument &doc, const QString &text, const QList<TLineAnchor> &anchors,
                         const QTextCharFormat &format = QTextCharFormat())
{
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // A new document already holds one empty block, so the first paragraph reuses it instead of
    // leaving an empty paragraph at the top; later calls open a new block first.
    if (!doc.isEmpty() || doc.blockCount() > 1 || !doc.firstBlock().text().isEmpty())
        c.insertBlock();
    QTextBlockFormat bf = c.blockFormat();
    // The anchors are set on the block format before the text goes in, so the text joins a block
    // that is already anchored.
    LineAnchors::Set(bf, anchors);
    c.setBlockFormat(bf);
    c.insertText(text, format);
}

}
