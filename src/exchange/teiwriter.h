#pragma once
// Writes texts as one TEI P5 document: a header (title, source images, program and
// date), a facsimile with a surface per image page and a zone per anchored line, and
// the body with a page beginning per image, a paragraph per paragraph and a line
// beginning per anchored line, pointing at their surfaces and zones.
#include "exchange/edition.h"

#include <QDate>
#include <QString>

class QIODevice;

struct TTeiInfo {
    QString Title;
    QString Version;    // the program's version ("2.5.0")
    QDate Date;
    QString BaseFolder; // the images are named relative to it (the TEI file's folder)
};

namespace TeiWriter {

QByteArray ToXml(const QList<TEditionText> &texts, const QList<TEditionImage> &images, const TTeiInfo &info);
// Writes ToXml's bytes through the safe save; false with *error when it failed.
bool WriteFile(const QString &fileName, const QList<TEditionText> &texts, const TTeiInfo &info, QString *error);

// An image's address as written in the document: relative to baseFolder (percent-encoded,
// so that it holds no blanks), or a file: address where it is on another branch.
QString ImageUrl(const QString &imagePath, const QString &baseFolder);

}
