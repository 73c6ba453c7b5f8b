#pragma once
// Pdf files for the tests, made by Ghostscript's pdfwrite device from PostScript
// (the gs command), or written by hand where a pdf must be damaged or empty.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "acquisition/ghostscript.h"
#include "acquisition/ghostscriptlibrary.h"

namespace PdfMaker {
inline QString GsCommand()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

// Finds libgs for the tests; the reason to skip when the gs command or the library is missing.
inline QString LocateOrWhyNot()
{
    if (GsCommand().isEmpty())
        return QStringLiteral("the gs command is not installed: no test pdf can be made");
    LocateGhostscriptLibrary();
    // The pages are rendered by the helper of the build tree.
    SetPdfHelperProgram(qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/quillora-pdfpages"));
    return GhostscriptLibraryPath().isEmpty() ? QStringLiteral("libgs is not installed") : QString();
}

// A pdf of `pages` pages, each with "Page n" and a few lines of text; with a user
// password when one is given; without any text when textless (a drawing only).
inline bool Make(const QString &path, int pages, const QString &userPassword = QString(), bool textless = false)
{
    const QString gs = GsCommand();
    if (gs.isEmpty())
        return false;
    // Letter pages: 8.5 by 11 inches, whatever the default paper here.
    QByteArray ps = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 24 scalefont setfont\n";
    ps += "1 1 " + QByteArray::number(pages) + " { /n exch def\n";
    if (textless) {
        ps += "4 setlinewidth 72 72 moveto 500 700 lineto stroke 72 700 moveto 500 72 lineto stroke\n";
    } else {
        ps += "72 720 moveto (Page ) show n 3 string cvs show\n"
              "72 690 moveto (The quick brown fox jumps over the lazy dog.) show\n"
              "0 1 30 { /y exch def 72 650 y 18 mul sub moveto (Lorem ipsum dolor sit amet, line ) show y 3 "
              "string cvs show } for\n";
    }
    ps += "showpage } for\n";
    QStringList args{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                     "-sOutputFile=" + QString(path).replace('%', "%%")};
    if (!userPassword.isEmpty())
        args << "-sOwnerPassword=owner" + userPassword << "-sUserPassword=" + userPassword;
    args << "-";
    QProcess p;
    p.start(gs, args);
    if (!p.waitForStarted())
        return false;
    p.write(ps);
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(path);
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A pdf written object by object, with a correct cross-reference table.
inline QByteArray AssemblePdf(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A pdf whose page `slowPage` (of `pages`) takes practically forever to render: forms
// nested `depth` deep, each drawing the next twice (2^depth drawings). The other
// pages are plain.
inline bool MakeSlow(const QString &path, int pages = 1, int slowPage = 1, int depth = 40)
{
    // 1 catalog, 2 page tree, then per page its page object and content; the forms last.
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(3 + 2 * p) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    const int firstForm = 3 + 2 * pages;
    for (int p = 1; p <= pages; ++p) {
        const QByteArray content = p == slowPage ? QByteArray("/F Do") : QByteArray("72 72 200 200 re f");
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          QByteArray::number(4 + 2 * (p - 1)) + " 0 R";
        if (p == slowPage)
            page += " /Resources << /XObject << /F " + QByteArray::number(firstForm) + " 0 R >> >>";
        objects << page + " >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    for (int level = 0; level < depth; ++level) {
        const bool last = level == depth - 1;
        const QByteArray content = last ? QByteArray("0 0 1 1 re f") : QByteArray("/F Do /F Do");
        QByteArray form = "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792]";
        if (!last)
            form += " /Resources << /XObject << /F " + QByteArray::number(firstForm + level + 1) + " 0 R >> >>";
        objects << form + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "\nendstream";
    }
    return WriteBytes(path, AssemblePdf(objects));
}

// A well-formed pdf whose page tree holds no page.
inline bool MakeEmpty(const QString &path)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    offsets << pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return WriteBytes(path, pdf);
}
} // namespace PdfMaker
