#pragma once
// Pdf files for the tests, made by Ghostscript's pdfwrite device from PostScript
// (the gs command), or written by hand where a pdf must be damaged or empty.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
