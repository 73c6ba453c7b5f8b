/*
 * Writes and reads PAGE XML layouts for image pages. On the way out, WriteFiles takes every image
 * page the texts anchor and builds its document with ToXml: one TextRegion per paragraph that has
 * lines on that page, and one TextLine per anchored line with text. It then saves the document at
 * the path FileFor gives. On the way in, ReadFile checks the size and hands the bytes to Read, a
 * streaming pass that collects each TextLine's box, baseline and first reading; InsertLines then
 * turns those lines into anchored paragraphs. Point, Rectangle, Points and Bounds convert between
 * QRect boxes and the schema's "x,y x,y" point lists, both using left + width as the far edge, so
 * a box survives the round trip.
 */
#include "exchange/pagexml.h"

#include "common/fileutil.h"
#include "common/translator.h"
#include "exchange/anchorgeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Every written file declares this namespace; Read checks only the prefix below, so files whose
// namespace shares it load whatever their version.
const QString PageNamespace = QStringLiteral("http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15");
const QString PageNamespacePrefix = QStringLiteral("http://schema.primaresearch.org/PAGE/gts/pagecontent/");

// The schema takes whole, non-negative pixels only.
QString Point(double x, double y)
{
    // Example: (-3.4, 12.6) gives "0,13".
    return QStringLiteral("%1,%2").arg(std::max(0L, std::lround(x))).arg(std::max(0L, std::lround(y)));
}

// Lists the four corners clockwise from top left, using left + width as the right edge rather than
// QRect::right(), which is one less. QRect(10,20,20,20) gives "10,20 30,20 30,40 10,40", and
// Bounds turns that back into the same rectangle.
QString Rectangle(const QRect &r)
{
    const int right = r.left() + r.width(), bottom = r.top() + r.height();
    return QStringList{Point(r.left(), r.top()), Point(right, r.top()), Point(right, bottom), Point(r.left(), bottom)}
        .join(u' ');
}

// Parses a list of "x,y" pairs separated by spaces and rounds each value to a whole pixel, so
// "1.5,2" gives (2,2). *ok is false and the list is empty when a pair has no comma after a number,
// when either number fails to parse or exceeds a million in size, or when there are no pairs at
// all.
QList<QPoint> Points(QStringView text, bool *ok)
{
    QList<QPoint> out;
    *ok = true;
    for (const QStringView pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype comma = pair.indexOf(u',');
        bool okX = false, okY = false;
        // comma > 0 also rejects a pair that starts with a comma: okX then stays false.
        const double x = comma > 0 ? pair.left(comma).toDouble(&okX) : 0;
        const double y = comma > 0 ? pair.mid(comma + 1).toDouble(&okY) : 0;
        // The million bound keeps the rounded values well inside int before the cast below.
        if (!okX || !okY || std::abs(x) > 1e6 || std::abs(y) > 1e6) {
            *ok = false;
            return {};
        }
        out.append(QPoint(int(std::lround(x)), int(std::lround(y))));
    }
    if (out.isEmpty())
        *ok = false;
    return out;
}

// Precondition: points is non-empty, since Points never returns an empty list with *ok true. The
// box spans the smallest and largest coordinates, with width and height at least 1, so a single
// point or a flat line still gives a non-empty box that Read keeps.
QRect Bounds(const QList<QPoint> &points)
{
    int x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPoint &p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
}

}

namespace PageXml {

// Page 2 of /scans/book.tif gives "/scans/page/book.tif [p. 002].xml"; pages 1 and below add
// nothing. The number is padded to at least three digits but never cut, so page 1000 gives "[p.
// 1000]".
QString FileFor(const QString &imagePath, int page)
{
    const QFileInfo image(imagePath);
    QString name = image.fileName();
    if (page > 1)
        name += QStringLiteral(" [p. %1]").arg(page, 3, 10, QLatin1Char('0'));
    return image.absolutePath() + QStringLiteral("/page/") + name + QStringLiteral(".xml");
}

// Regions are numbered across all texts in order, from r1, and lines within a region from l1,
// giving ids such as r2l3. Only anchors on this exact image path and page with non-empty line text
// are written, and a paragraph with none of them gets no region and uses no number.
QByteArray ToXml(const TEditionImage &image, const QList<TEditionText> &texts, const QDateTime &when)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(PageNamespace);
    xml.writeStartElement(PageNamespace, QStringLiteral("PcGts"));
    xml.writeStartElement(QStringLiteral("Metadata"));
    xml.writeTextElement(QStringLiteral("Creator"), QStringLiteral("Quillora"));
    // One stamp serves as both Created and LastChange; WriteFiles passes the same time for every
    // page.
    const QString stamp = when.toUTC().toString(Qt::ISODate);
    xml.writeTextElement(QStringLiteral("Created"), stamp);
    xml.writeTextElement(QStringLiteral("LastChange"), stamp);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Page"));
    xml.writeAttribute(QStringLiteral("imageFilename"), Edition::XmlSafe(QFileInfo(image.Path).fileName()));
    // A default QSize is -1 by -1; the clamp writes 0 for it instead of a negative number.
    xml.writeAttribute(QStringLiteral("imageWidth"), QString::number(std::max(0, image.Size.width())));
    xml.writeAttribute(QStringLiteral("imageHeight"), QString::number(std::max(0, image.Size.height())));
    int region = 0;
    for (const TEditionText &t : texts) {
        for (const TEditionParagraph &p : t.Paragraphs) {
            QList<int> lines;
            for (int i = 0; i < p.Anchors.size(); ++i) {
                const TLineAnchor &a = p.Anchors[i];
                if (a.Image == image.Path && a.Page == image.Page && !p.LineText(i).isEmpty())
                    lines.append(i);
            }
            if (lines.isEmpty())
                continue;
            ++region;
            // A null QRect adds nothing to united(), so the region is the union of its line boxes
            // alone.
            QRect bounds;
            for (int i : lines)
                bounds = bounds.united(p.Anchors[i].Box);
            xml.writeStartElement(QStringLiteral("TextRegion"));
            xml.writeAttribute(QStringLiteral("id"), QStringLiteral("r%1").arg(region));
            xml.writeEmptyElement(QStringLiteral("Coords"));
            xml.writeAttribute(QStringLiteral("points"), Rectangle(bounds));
            int n = 0;
            for (int i : lines) {
                const TLineAnchor &a = p.Anchors[i];
                xml.writeStartElement(QStringLiteral("TextLine"));
                xml.writeAttribute(QStringLiteral("id"), QStringLiteral("r%1l%2").arg(region).arg(++n));
                xml.writeEmptyElement(QStringLiteral("Coords"));
                xml.writeAttribute(QStringLiteral("points"), Rectangle(a.Box));
                // A baseline is written only when its two ends differ, as QLineF::isNull reports.
                if (!a.Baseline.isNull()) {
                    xml.writeEmptyElement(QStringLiteral("Baseline"));
                    xml.writeAttribute(QStringLiteral("points"), Point(a.Baseline.x1(), a.Baseline.y1()) + u' ' +
                                                                     Point(a.Baseline.x2(), a.Baseline.y2()));
                }
                xml.writeStartElement(QStringLiteral("TextEquiv"));
                // LineText goes through XmlSafe so that no character XML 1.0 forbids reaches the
                // file.
                xml.writeTextElement(QStringLiteral("Unicode"), Edition::XmlSafe(p.LineText(i)));
                xml.writeEndElement();
                xml.writeEndElement(); // TextLine
            }
            xml.writeEndElement(); // TextRegion
        }
    }
    xml.writeEndElement(); // Page
    xml.writeEndElement(); // PcGts
    xml.writeEndDocument();
    return out;
}

// Builds and saves one file per image page, all with the same timestamp, and creates each page
// folder as needed. It stops at the first folder or save failure: files written before stay on
// disk and in *written, and *error gets the failing file's native path followed by the reason.
bool WriteFiles(const QList<TEditionText> &texts, QStringList *written, QString *error)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const TEditionImage &image : Edition::Images(texts)) {
        const QString file = FileFor(image.Path, image.Page);
        QString reason;
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            reason = _("The folder could not be made.");
        } else if (SaveBytesAtomically(file, ToXml(image, texts, now), &reason)) {
            if (written)
                written->append(file);
            continue;
        }
        if (error)
            *error = QDir::toNativeSeparators(file) + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

// One pass over the stream, with flags as state. inLine is set inside a TextLine, and wordDepth
// counts open Word elements so that their own coordinates and readings are ignored. inLineEquiv is
// set inside the line's chosen TextEquiv, and inUnicode inside its Unicode element. *page is reset
// first; on failure it keeps whatever was read before the error. Region coordinates play no part,
// and lines come in the order the file lists them.
bool Read(const QByteArray &data, TPagePage *page, QString *error)
{
    *page = TPagePage();
    QXmlStreamReader xml(data);
    bool rootSeen = false, inLine = false, inLineEquiv = false, inUnicode = false;
    int wordDepth = 0;
    TPageLine line;
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (!rootSeen) {
                // The first element decides: it must be PcGts in a namespace that starts with the
                // PAGE prefix, whatever the version. The root itself is then skipped.
                if (name != u"PcGts" || !xml.namespaceUri().startsWith(PageNamespacePrefix))
                    return fail(_("This is no PAGE XML file."));
                rootSeen = true;
                continue;
            }
            if (name == u"Page") {
                // A width or height that is missing or not a number reads as 0.
                page->ImageFile = xml.attributes().value(QLatin1String("imageFilename")).toString();
                page->Size = QSize(xml.attributes().value(QLatin1String("imageWidth")).toInt(),
                                   xml.attributes().value(QLatin1String("imageHeight")).toInt());
            } else if (name == u"TextLine") {
                inLine = true;
                // Each TextLine starts from an empty line, so nothing carries over from the one
                // before.
                line = TPageLine();
            } else if (inLine && name == u"Word") {
                ++wordDepth;
            } else if (inLine && wordDepth == 0 && (name == u"Coords" || name == u"Baseline")) {
                // A points attribute is used when present. A Coords element without one is
                // accepted empty, so its Point children can fill the box; a Baseline without
                // points fails as damaged.
                QString points = xml.attributes().value(QLatin1String("points")).toString();
                bool ok = !points.isEmpty();
                QList<QPoint> list;
                if (ok) {
                    list = Points(points, &ok);
                } else if (name == u"Coords") {
                    // The 2009/2010 versions give the points as elements.
                    ok = true;
                }
                if (!ok)
                    return fail(_("A line of the PAGE XML file has damaged coordinates (line %1).")
                                    .arg(xml.lineNumber()));
                // Coords become the bounding box of the polygon. A baseline keeps only its first
                // and last point, so "0,50 40,52 90,51" gives the line (0,50)-(90,51).
                if (!list.isEmpty()) {
                    if (name == u"Coords")
                        line.Box = Bounds(list);
                    else
                        line.Baseline = QLineF(list.first(), list.last());
                }
            } else if (inLine && wordDepth == 0 && name == u"Point") {
                // Each Point widens the box by a 1×1 cell, so points (10,20) and (30,40) give
                // QRect(10,20,21,21). A Point whose x or y does not parse is skipped.
                bool okX = false, okY = false;
                const int x = xml.attributes().value(QLatin1String("x")).toInt(&okX);
                const int y = xml.attributes().value(QLatin1String("y")).toInt(&okY);
                if (okX && okY)
                    line.Box = line.Box.isNull() ? QRect(x, y, 1, 1) : line.Box.united(QRect(x, y, 1, 1));
            } else if (inLine && wordDepth == 0 && name == u"TextEquiv") {
                // The first TextEquiv of the line (the best reading).
                inLineEquiv = line.Text.isNull();
            } else if (inLineEquiv && name == u"Unicode") {
                inUnicode = true;
                // Text turns from null to empty here, so any later TextEquiv of the line is passed
                // over. A TextEquiv without a Unicode element leaves Text null, and the next
                // TextEquiv is taken instead.
                line.Text = QStringLiteral("");
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (name == u"TextLine" && inLine) {
                inLine = false;
                // A line with no usable coordinates has an empty box and is dropped, together with
                // its text.
                if (!line.Box.isEmpty())
                    page->Lines.append(line);
            } else if (name == u"Word" && wordDepth > 0) {
                --wordDepth;
            } else if (name == u"TextEquiv") {
                inLineEquiv = false;
            } else if (name == u"Unicode") {
                inUnicode = false;
            }
        } else if (xml.isCharacters() && inUnicode) {
            // Appended, since one Unicode element's text may arrive in more than one piece.
            line.Text += xml.text();
        }
    }
    // Errors from the reader, including data that ends too early, are reported with their line
    // number.
    if (xml.hasError())
        return fail(_("The PAGE XML file is damaged: %1 (line %2).").arg(xml.errorString()).arg(xml.lineNumber()));
    // Data without a root element is refused with the same message as a wrong root.
    if (!rootSeen)
        return fail(_("This is no PAGE XML file."));
    return true;
}

// The open error comes from QFile. The size limit is checked before the whole file is read into
// memory.
bool ReadFile(const QString &fileName, TPagePage *page, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A page's layout is small; anything past this size is no PAGE file of one page.
    if (file.size() > 64 * 1024 * 1024) {
        if (error)
            *error = _("The PAGE XML file is too large.");
        return false;
    }
    return Read(file.readAll(), page, error);
}

// Everything happens in one edit block, so the whole insertion is a single undo step. An empty
// document, which holds only its last paragraph separator as one character, takes the first line
// into its existing empty block; otherwise every line gets a new block after the text. Each block
// carries one anchor, with the image named relative to textFolder, the given page, and the line's
// box and baseline. The text is made XML-safe and simplified, so runs of whitespace become single
// spaces and the ends are trimmed. A page with no lines changes nothing.
void InsertLines(QTextDocument &document, const TPagePage &page, const QString &imagePath, int imagePage,
                 const QString &textFolder)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    bool first = document.characterCount() <= 1;
    for (const TPageLine &line : page.Lines) {
        if (!first)
            cursor.insertBlock();
        first = false;
        TLineAnchor anchor;
        anchor.Image = AnchorGeometry::ImageName(imagePath, textFolder);
        anchor.Page = imagePage;
        anchor.Box = line.Box;
        anchor.Baseline = line.Baseline;
        // The format starts from the current block's format, which insertBlock copied from the
        // block before.
        QTextBlockFormat format = cursor.blockFormat();
        LineAnchors::Set(format, {anchor});
        cursor.setBlockFormat(format);
        cursor.insertText(Edition::XmlSafe(line.Text).simplified());
    }
    cursor.endEditBlock();
}

}
