#pragma once
// The pictures of RTF \pict groups: decoding their data and their display size.
#include <QByteArray>
#include <QImage>
#include <QSizeF>

class QTextDocument;
class QUrl;

namespace RtfPicture {

enum class Kind { None, Png, Jpeg, Dib, Wbitmap, Unsupported };

struct Data {
    Kind kind = Kind::None;
    QByteArray bytes;
    int picw = 0, pich = 0;         // pixels for bitmaps
    int goalWidth = 0, goalHeight = 0; // twips
    int scaleX = 100, scaleY = 100;   // percent
    int bitsPerPixel = 1, widthBytes = 0; // \wbitmap
};

// Null when the data cannot be decoded (metafiles, garbage, beyond the image size limit).
QImage decode(const Data &data);

// Display size in document pixels (96 per inch).
QSizeF displaySize(const Data &data, const QSize &imageSize);

// A document resource name for an image: the same pixels give the same name.
QString resourceName(const QImage &image);

// The file bytes (PNG or JPEG) a picture was read from, kept in the document beside
// the image resource of that name, so that a save writes them back unchanged.
void keepOriginal(QTextDocument *document, const QString &name, const QByteArray &bytes);
// Empty for pictures that have no bytes kept (pasted, changed, or of other kinds).
QByteArray originalBytes(const QTextDocument *document, const QUrl &name);

}
