#pragma once
// PAGE XML (the page content format of handwriting-recognition platforms): one file
// per image page, written as version 2019-07-15 into "page/" beside the image, with a
// text region per paragraph and a TextLine (Coords, Baseline, TextEquiv) per anchored
// line. Read back from any version 2009 to 2024: the lines in reading order.
#include "exchange/edition.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QTextDocument;

// A line read from a PAGE file.
struct TPageLine {
    QRect Box;
    QLineF Baseline;
    QString Text;
};

struct TPagePage {
    QString ImageFile; // as the file names it
    QSize Size;
    QList<TPageLine> Lines; // in reading order
};

namespace PageXml {

// The PAGE file that belongs to an image page: "page/<image name>.xml" beside the
// image; a page after the first of a multi-page file adds " [p. 002]" to the name.
QString FileFor(const QString &imagePath, int page = 1);

// The lines the texts anchored to this image page, as one PAGE document.
QByteArray ToXml(const TEditionImage &image, const QList<TEditionText> &texts, const QDateTime &when);
// Writes the file of every image page the texts' anchors name; the files written go
// to *written. False at the first failure, with *error saying which file and why.
bool WriteFiles(const QList<TEditionText> &texts, QStringList *written, QString *error);

// Reads a PAGE document; false with *error (a sentence for the user) when it is not one.
bool Read(const QByteArray &xml, TPagePage *page, QString *error);
bool ReadFile(const QString &fileName, TPagePage *page, QString *error);

// Appends one paragraph per line at the end of the document (after its text), each
// anchored to its line; the image named relative to textFolder.
void InsertLines(QTextDocument &document, const TPagePage &page, const QString &imagePath, int imagePage,
                 const QString &textFolder);

}
