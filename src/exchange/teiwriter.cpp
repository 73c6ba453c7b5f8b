/*
 * Turns edition texts and their image pages into one TEI document. Writer's constructor works out
 * the surface index of each image page and one zone per distinct line box on each surface, with
 * ids such as s2z3. Run then writes the header, the facsimile (surfaces, graphics and zones) and
 * the body, in that order. In the body, paragraphs and list items carry the runs with their
 * styles, editorial marks, notes and expansions, while pb and lb elements point to the surfaces
 * and zones of the anchors; m_surface keeps the surface of the last page beginning, so a pb is
 * written only when it changes. WriteFile collects the image pages with Edition::Images, makes
 * image URLs relative to the output folder and saves the bytes.
 */
#include "exchange/teiwriter.h"

#include "common/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QXmlStreamWriter>

namespace {

const QString TeiNamespace = QStringLiteral("http://www.tei-c.org/ns/1.0");

// Maps style bits to rend names in a fixed order, not the enum's. Bold|Strikeout|Superscript (41)
// gives "bold strikethrough superscript", and 0 gives an empty string, which RunText never asks
// for.
QString StyleNames(int styles)
{
    QStringList names;
    if (styles & TEditionRun::Bold)
        names << QStringLiteral("bold");
    if (styles & TEditionRun::Italic)
        names << QStringLiteral("italic");
    if (styles & TEditionRun::Underline)
        names << QStringLiteral("underline");
    if (styles & TEditionRun::Strikeout)
        names << QStringLiteral("strikethrough");
    if (styles & TEditionRun::Superscript)
        names << QStringLiteral("superscript");
    if (styles & TEditionRun::Subscript)
        names << QStringLiteral("subscript");
    return names.join(u' ');
}

// A line box on one surface. Equal keys share a zone, so two anchors with the same box on the same
// image page point to one zone.
struct ZoneKey {
    int Surface;
    QRect Box;
    bool operator==(const ZoneKey &o) const { return Surface == o.Surface && Box == o.Box; }
};
// Hashes exactly the fields operator== compares, as QHash needs equal keys to hash equally.
size_t qHash(const ZoneKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.Surface, k.Box.x(), k.Box.y(), k.Box.width(), k.Box.height());
}

// Run writes into m_out, which is never cleared, so each Writer produces one document.
class Writer
{
public:
    Writer(const QList<TEditionText> &texts, const QList<TEditionImage> &images, const TTeiInfo &info)
        : m_texts(texts), m_images(images), m_info(info), m_xml(&m_out)
    {
        // Surface i is images[i], and ids use i + 1, so the first image page is s1.
        for (int i = 0; i < images.size(); ++i)
            m_surfaceOf.insert(Key(images[i].Path, images[i].Page), i);
        // The zones: one per distinct line of each surface, in the order the text meets them.
        for (const TEditionText &t : texts)
            for (const TEditionParagraph &p : t.Paragraphs)
                for (const TLineAnchor &a : p.Anchors) {
                    // Anchors on image pages that are not in images get no zone here, and later no
                    // pb and no facs.
                    const int s = m_surfaceOf.value(Key(a.Image, a.Page), -1);
                    if (s < 0)
                        continue;
                    const ZoneKey z{s, a.Box};
                    if (m_zoneOf.contains(z))
                        continue;
                    // The resize comes before the append so that m_zones[s] exists; resizing to
                    // the same size keeps what is already there.
                    m_zones.resize(m_images.size());
                    m_zones[s].append(a);
                    // Zone ids count per surface in the order boxes are first met: the third new
                    // box on surface index 1 gets "s2z3".
                    m_zoneOf.insert(z, QStringLiteral("s%1z%2").arg(s + 1).arg(m_zones[s].size()));
                }
        // Repeated after the loop so that every surface has a zone list, even an empty one, when
        // no anchor added to it; Facsimile indexes m_zones by surface.
        m_zones.resize(m_images.size());
    }

    QByteArray Run()
    {
        // Output is indented for the header and facsimile; Body switches this off for the text.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
        m_xml.writeStartDocument();
        m_xml.writeDefaultNamespace(TeiNamespace);
        m_xml.writeStartElement(TeiNamespace, QStringLiteral("TEI"));
        Header();
        Facsimile();
        Body();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return m_out;
    }

private:
    // Path and page are joined by a newline, so path "a1" with page 2 and path "a" with page 12
    // stay distinct.
    static QString Key(const QString &path, int page) { return path + QLatin1Char('\n') + QString::number(page); }

    // Every piece of text goes through XmlSafe before it reaches the writer.
    void Text(const QString &s) { m_xml.writeCharacters(Edition::XmlSafe(s)); }
    void Element(const QString &name, const QString &text)
    {
        m_xml.writeTextElement(TeiNamespace, name, Edition::XmlSafe(text));
    }

    // The title falls back to "Transcription" and the version to "1", and the date is written only
    // when valid. The source description names each image page and links it to its surface: for
    // images a.tif page 1 and a.tif page 2 it reads "Transcribed from the images a.tif, a.tif p.
    // 2." with targets #s1 and #s2.
    void Header()
    {
        m_xml.writeStartElement(QStringLiteral("teiHeader"));
        m_xml.writeStartElement(QStringLiteral("fileDesc"));
        m_xml.writeStartElement(QStringLiteral("titleStmt"));
        Element(QStringLiteral("title"), m_info.Title.isEmpty() ? QStringLiteral("Transcription") : m_info.Title);
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("publicationStmt"));
        Element(QStringLiteral("p"), QStringLiteral("Unpublished transcription."));
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("sourceDesc"));
        m_xml.writeStartElement(QStringLiteral("p"));
        if (m_images.isEmpty()) {
            Text(QStringLiteral("Transcribed from images not named in the text."));
        } else {
            Text(QStringLiteral("Transcribed from the images "));
            for (int i = 0; i < m_images.size(); ++i) {
                if (i > 0)
                    Text(QStringLiteral(", "));
                m_xml.writeStartElement(QStringLiteral("ref"));
                m_xml.writeAttribute(QStringLiteral("target"), QStringLiteral("#s%1").arg(i + 1));
                QString name = QFileInfo(m_images[i].Path).fileName();
                if (m_images[i].Page > 1)
                    name += QStringLiteral(" p. %1").arg(m_images[i].Page);
                Text(name);
                m_xml.writeEndElement();
            }
            Text(QStringLiteral("."));
        }
        m_xml.writeEndElement(); // p
        m_xml.writeEndElement(); // sourceDesc
        m_xml.writeEndElement(); // fileDesc
        m_xml.writeStartElement(QStringLiteral("encodingDesc"));
        m_xml.writeStartElement(QStringLiteral("appInfo"));
        m_xml.writeStartElement(QStringLiteral("application"));
        m_xml.writeAttribute(QStringLiteral("ident"), QStringLiteral("Quillora"));
        m_xml.writeAttribute(QStringLiteral("version"), m_info.Version.isEmpty() ? QStringLiteral("1") : m_info.Version);
        if (m_info.Date.isValid())
            m_xml.writeAttribute(QStringLiteral("when"), m_info.Date.toString(Qt::ISODate));
        Element(QStringLiteral("label"), QStringLiteral("Quillora"));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndElement(); // teiHeader
    }

    void Facsimile()
    {
        // Without images there is no facsimile, and the body then writes no pb or lb with a facs
        // pointing into it.
        if (m_images.isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("facsimile"));
        for (int i = 0; i < m_images.size(); ++i) {
            const TEditionImage &image = m_images[i];
            m_xml.writeStartElement(QStringLiteral("surface"));
            m_xml.writeAttribute(QStringLiteral("xml:id"), QStringLiteral("s%1").arg(i + 1));
            // Size attributes are written only for a readable size; an unreadable image gives a
            // surface and graphic with no extent.
            if (image.Size.isValid() && !image.Size.isEmpty()) {
                m_xml.writeAttribute(QStringLiteral("ulx"), QStringLiteral("0"));
                m_xml.writeAttribute(QStringLiteral("uly"), QStringLiteral("0"));
                m_xml.writeAttribute(QStringLiteral("lrx"), QString::number(image.Size.width()));
                m_xml.writeAttribute(QStringLiteral("lry"), QString::number(image.Size.height()));
            }
            m_xml.writeStartElement(QStringLiteral("graphic"));
            // The URL is relative to BaseFolder when one is set and a relative path exists.
            m_xml.writeAttribute(QStringLiteral("url"), TeiWriter::ImageUrl(image.Path, m_info.BaseFolder));
            if (image.Size.isValid() && !image.Size.isEmpty()) {
                m_xml.writeAttribute(QStringLiteral("width"), QStringLiteral("%1px").arg(image.Size.width()));
                m_xml.writeAttribute(QStringLiteral("height"), QStringLiteral("%1px").arg(image.Size.height()));
            }
            // Only the later pages of a multi-page file get n.
            if (image.Page > 1)
                m_xml.writeAttribute(QStringLiteral("n"), QString::number(image.Page));
            m_xml.writeEndElement();
            for (const TLineAnchor &a : m_zones[i]) {
                m_xml.writeStartElement(QStringLiteral("zone"));
                // The lookup finds the id the constructor made for this box, which every anchor
                // with the same box shares.
                m_xml.writeAttribute(QStringLiteral("xml:id"), m_zoneOf.value(ZoneKey{i, a.Box}));
                m_xml.writeAttribute(QStringLiteral("rendition"), QStringLiteral("Line"));
                m_xml.writeAttribute(QStringLiteral("ulx"), QString::number(a.Box.left()));
                m_xml.writeAttribute(QStringLiteral("uly"), QString::number(a.Box.top()));
                // lrx and lry are left + width and top + height, the same edges the PAGE export
                // uses: Box(10,20,100,30) gives 10, 20, 110, 50.
                m_xml.writeAttribute(QStringLiteral("lrx"), QString::number(a.Box.left() + a.Box.width()));
                m_xml.writeAttribute(QStringLiteral("lry"), QString::number(a.Box.top() + a.Box.height()));
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement(); // surface
        }
        m_xml.writeEndElement();
    }

    // A page beginning where the anchor's image differs from the current one.
    void PageFor(const TLineAnchor &a)
    {
        // m_surface changes only here. An unknown image leaves it as it is, so the next known
        // anchor still compares against the last surface written. Since m_surface starts at -1,
        // the first known anchor always starts a page.
        const int s = m_surfaceOf.value(Key(a.Image, a.Page), -1);
        if (s < 0 || s == m_surface)
            return;
        m_surface = s;
        m_xml.writeEmptyElement(QStringLiteral("pb"));
        m_xml.writeAttribute(QStringLiteral("facs"), QStringLiteral("#s%1").arg(s + 1));
    }

    void LineBeginning(const TLineAnchor &a)
    {
        // PageFor runs first, so a change of image puts the pb before this lb.
        PageFor(a);
        const int s = m_surfaceOf.value(Key(a.Image, a.Page), -1);
        m_xml.writeEmptyElement(QStringLiteral("lb"));
        // Anchors on unknown image pages still get a bare lb, which keeps the line break in the
        // text.
        if (s >= 0)
            m_xml.writeAttribute(QStringLiteral("facs"), QLatin1Char('#') + m_zoneOf.value(ZoneKey{s, a.Box}));
    }

    void RunText(const TEditionRun &run, const QString &text)
    {
        // Empty pieces write nothing, such as the one ParagraphContent makes when an anchor falls
        // on a run's start.
        if (text.isEmpty())
            return;
        // A note run writes only its note text; its styles, mark and own text are left out.
        if (!run.Note.isEmpty()) {
            Element(QStringLiteral("note"), run.Note);
            return;
        }
        // Mark values 1 to 4 pick the wrapping element; 0 and any other value write the text
        // unwrapped. The mark element encloses the hi element, so Mark 2 on italic text gives a
        // del holding a hi with rend "italic".
        static const char *const marks[] = {nullptr, "unclear", "del", "add", "supplied"};
        const bool marked = run.Mark >= 1 && run.Mark <= 4;
        if (marked)
            m_xml.writeStartElement(QString::fromLatin1(marks[run.Mark]));
        if (run.Styles == 0) {
            Text(text);
        } else {
            m_xml.writeStartElement(QStringLiteral("hi"));
            m_xml.writeAttribute(QStringLiteral("rend"), StyleNames(run.Styles));
            Text(text);
            m_xml.writeEndElement();
        }
        if (marked)
            m_xml.writeEndElement();
    }

    // An expansion gives the abbreviation it replaced and the text it was expanded to;
    // runs of one expansion share its <choice>.
    void ExpansionFor(const TEditionRun &run, QString &open)
    {
        // A note run never joins an expansion and closes any open choice. A run whose abbreviation
        // differs from the open one closes that choice and, if its own is non-empty, opens
        // another. Example: "Mister" split into a plain "Mis" and a bold "ter", both with
        // abbreviation "Mr", gives one choice with abbr "Mr" and an expan holding "Mis" and a bold
        // hi with "ter".
        const QString want = run.Note.isEmpty() ? run.Abbreviation : QString();
        if (want == open)
            return;
        if (!open.isEmpty()) {
            m_xml.writeEndElement(); // expan
            m_xml.writeEndElement(); // choice
        }
        open = want;
        if (open.isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("choice"));
        Element(QStringLiteral("abbr"), open);
        m_xml.writeStartElement(QStringLiteral("expan"));
    }

    void ParagraphContent(const TEditionParagraph &p)
    {
        int next = 0; // the next anchor to place
        QString expansion; // the abbreviation of the open <choice>
        for (const TEditionRun &run : p.Runs) {
            ExpansionFor(run, expansion);
            int at = run.Offset;
            const int end = run.Offset + int(run.Text.size());
            // Anchors are placed in list order. Each one that starts before this run's end cuts
            // the run there and writes its lb. Example: a run at offset 0 with text "abcdef" and
            // anchors at 0 and 3 gives lb, "abc", lb, "def"; the anchor at 0 cuts an empty piece,
            // so its lb comes first.
            while (next < p.Anchors.size() && p.Anchors[next].Start < end) {
                // An anchor whose Start lies before the current position is placed at that
                // position; the cut never goes back.
                const int cut = std::max(at, p.Anchors[next].Start);
                if (run.Note.isEmpty())
                    RunText(run, run.Text.mid(at - run.Offset, cut - at));
                at = cut;
                LineBeginning(p.Anchors[next++]);
            }
            // A note is never split: the lbs of anchors inside its span are written before the
            // whole note.
            if (!run.Note.isEmpty())
                RunText(run, run.Text);
            else
                RunText(run, run.Text.mid(at - run.Offset));
        }
        // Closes any choice left open by the last run, so trailing lbs and the paragraph's end tag
        // fall outside it.
        ExpansionFor(TEditionRun(), expansion);
        // Anchors at or past the end of the text become lbs at the paragraph's end; a paragraph
        // with anchors but no runs gets all of its lbs here.
        while (next < p.Anchors.size())
            LineBeginning(p.Anchors[next++]);
    }

    void Body()
    {
        m_xml.writeStartElement(QStringLiteral("text"));
        m_xml.writeStartElement(QStringLiteral("body"));
        // The text's own blanks only: indentation inside a paragraph would be read as text.
        m_xml.setAutoFormatting(false);
        // any records whether a paragraph was written; inList records whether a list element is
        // open.
        bool any = false, inList = false;
        for (const TEditionText &t : m_texts) {
            for (const TEditionParagraph &p : t.Paragraphs) {
                // A paragraph with neither text nor anchors leaves no trace, not even a pb for
                // PageBreakBefore.
                if (p.Runs.isEmpty() && p.Anchors.isEmpty())
                    continue;
                // An open list closes before the next paragraph that is not a list item, ahead of
                // that paragraph's newline and pb.
                if (inList && !p.ListItem) {
                    m_xml.writeEndElement();
                    inList = false;
                }
                // With auto-formatting off, this newline is the only whitespace added between
                // paragraphs.
                m_xml.writeCharacters(QStringLiteral("\n"));
                // The page begins before the paragraph that starts on it.
                const int before = m_surface;
                if (!p.Anchors.isEmpty())
                    PageFor(p.Anchors.first());
                // A page break the text asks for gets a bare pb only if PageFor did not just write
                // one, so a paragraph that both breaks and moves to a new image gets a single pb
                // with facs.
                if (p.PageBreakBefore && before == m_surface)
                    m_xml.writeEmptyElement(QStringLiteral("pb"));
                if (p.ListItem && !inList) {
                    m_xml.writeStartElement(QStringLiteral("list"));
                    inList = true;
                }
                m_xml.writeStartElement(p.ListItem ? QStringLiteral("item") : QStringLiteral("p"));
                // Heading level 2 gives rend "heading2" on a p; list items carry no heading mark.
                if (p.Heading > 0 && !p.ListItem)
                    m_xml.writeAttribute(QStringLiteral("rend"), QStringLiteral("heading%1").arg(p.Heading));
                ParagraphContent(p);
                m_xml.writeEndElement();
                any = true;
            }
        }
        if (inList)
            m_xml.writeEndElement();
        // An empty body still gets one p element.
        if (!any)
            m_xml.writeEmptyElement(QStringLiteral("p"));
        m_xml.writeCharacters(QStringLiteral("\n"));
        m_xml.writeEndElement(); // body
        m_xml.writeEndElement(); // text
    }

    // The writer keeps references, not copies: the caller's lists and info must outlive it, as in
    // ToXml, where the writer lives only for the call.
    const QList<TEditionText> &m_texts;
    const QList<TEditionImage> &m_images;
    const TTeiInfo &m_info;
    // Declared before m_xml, so it is constructed first and the stream writer is given a buffer
    // that already exists.
    QByteArray m_out;
    QXmlStreamWriter m_xml;
    // Surface index by Key(path, page).
    QHash<QString, int> m_surfaceOf;
    // For each surface, the first anchor of each distinct box in the order met; Facsimile writes
    // them as zones.
    QList<QList<TLineAnchor>> m_zones;
    // Zone id by surface and box.
    QHash<ZoneKey, QString> m_zoneOf;
    // Surface of the last pb that PageFor wrote; -1 before any.
    int m_surface = -1;
};

}

namespace TeiWriter {

// Gives a path relative to baseFolder, percent-encoded except for '/', when baseFolder is set and
// QDir finds a relative path; otherwise a file URL. Example: base /out and image "/scans/a b.tif"
// give "../scans/a%20b.tif".
QString ImageUrl(const QString &imagePath, const QString &baseFolder)
{
    if (!baseFolder.isEmpty()) {
        const QString relative = QDir(baseFolder).relativeFilePath(imagePath);
        // QDir gives back an absolute path when no relative one exists, as for another drive on
        // Windows; that case falls back to the file URL.
        if (!QFileInfo(relative).isAbsolute())
            return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
    }
    return QString::fromLatin1(QUrl::fromLocalFile(imagePath).toEncoded());
}

QByteArray ToXml(const QList<TEditionText> &texts, const QList<TEditionImage> &images, const TTeiInfo &info)
{
    return Writer(texts, images, info).Run();
}

// Image pages come from the texts' own anchors, so every anchor has a surface. URLs are relative
// to the output file's folder unless the caller set another folder. On a failed save, *error holds
// the reason alone, without the file name.
bool WriteFile(const QString &fileName, const QList<TEditionText> &texts, const TTeiInfo &info, QString *error)
{
    TTeiInfo withBase = info;
    if (withBase.BaseFolder.isEmpty())
        withBase.BaseFolder = QFileInfo(fileName).absolutePath();
    const QByteArray xml = ToXml(texts, Edition::Images(texts), withBase);
    QString reason;
    if (!SaveBytesAtomically(fileName, xml, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

}
