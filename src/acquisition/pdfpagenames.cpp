/*
 * Builds and reads page file names of the form "<pdf> p. NNN.jpg". OutputTemplate and PageFile
 * name the same files once Ghostscript fills in the number.
 */
#include "acquisition/pdfpagenames.h"

namespace PdfPageNames {

QString Prefix(const QString &pdfPath)
{
    return pdfPath + QStringLiteral(" p. ");
}

QString PageFile(const QString &pdfPath, int page)
{
    return Prefix(pdfPath) + QStringLiteral("%1.jpg").arg(page, 3, 10, QLatin1Char('0'));
}

QString OutputTemplate(const QString &pdfPath)
{
    QString prefix = Prefix(pdfPath);
    // "50%.pdf" becomes "50%%.pdf p. ", which Ghostscript turns back into one '%'.
    prefix.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return prefix + QStringLiteral("%03d.jpg");
}

bool IsExtractedPage(const QString &name)
{
    return name.contains(QLatin1String(".pdf p"), Qt::CaseInsensitive);
}

int PageNumber(const QString &name)
{
    if (name.size() < 7)
        return -1;
    // "x.pdf p. 012.jpg" gives "012", which reads as 12.
    const QString digits = name.mid(name.size() - 7, 3);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return digits.toInt();
}

bool SamePdf(const QString &a, const QString &b)
{
    // Names shorter than 14 characters shrink to empty, so two such names count as the same pdf.
    return a.chopped(std::min<qsizetype>(14, a.size())) == b.chopped(std::min<qsizetype>(14, b.size()));
}

} // namespace PdfPageNames
