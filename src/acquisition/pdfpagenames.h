#pragma once
// Names of the page images extracted from a pdf: "letter.pdf p. 001.jpg" beside
// "letter.pdf", the page number with at least three digits. The same pattern
// tells later which entries of the image list are extracted pages.
#include <QString>

namespace PdfPageNames {
// "<pdf> p. " (the part every page of that pdf begins with).
QString Prefix(const QString &pdfPath);
// "<pdf> p. 007.jpg"; page 1000 gives "<pdf> p. 1000.jpg".
QString PageFile(const QString &pdfPath, int page);
// The output template for Ghostscript: the prefix with every '%' doubled (a
// single one would be read as a format), then "%03d.jpg".
QString OutputTemplate(const QString &pdfPath);
// Whether the name is that of an extracted page: it contains ".pdf p", letter case ignored.
bool IsExtractedPage(const QString &name);
// The three characters before the last four (".jpg") read as a number; -1 when
// they are not one (so page 1000 reads as 0).
int PageNumber(const QString &name);
// Two page names belong to the same pdf: equal once the last 14 characters
// ("pdf p. 001.jpg") are cut from both (letter case counts).
bool SamePdf(const QString &a, const QString &b);
}
