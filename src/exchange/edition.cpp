/*
 * Reads a QTextDocument into paragraphs of styled runs, with footnotes, line anchors and image
 * references, and lists the images those anchors use. Read walks blocks and fragments, merging
 * touching runs of one style. Text and LineText rebuild a paragraph's text without note runs,
 * whole or per anchored line. Images collects each image page once across texts, and XmlSafe
 * cleans strings for XML.
 */
#include "exchange/edition.h"

#include "editor/editorialmark.h"
#include "editor/expansion.h"
#include "editor/textformat.h"
#include "exchange/anchorgeometry.h"

#include <QHash>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <limits>

QString TEditionParagraph::Text() const
{
    QString text;
    for (const TEditionRun &run : Runs)
        if (run.Note.isEmpty())
            text += run.Text;
    return text;
}

QString TEditionParagraph::LineText(int i) const
{
    if (i < 0 || i >= Anchors.size())
        return QString();
    // Line i spans from anchor i's start to anchor i+1's start; the first line always begins at 0
    // and the last runs to the end. Anchors at 0 and 12 over "Hello world, again" give "Hello
    // world," and "again".
    const int from = i == 0 ? 0 : Anchors[i].Start;
    const int to = i + 1 < Anchors.size() ? Anchors[i + 1].Start : std::numeric_limits<int>::max();
    QString text;
    for (const TEditionRun &run : Runs) {
        if (!run.Note.isEmpty())
            continue;
        // The run's end is summed in 64 bits so it cannot overflow before being capped by to,
        // which may be INT_MAX.
        const int a = std::max(from, run.Offset), b = std::min<qint64>(to, qint64(run.Offset) + run.Text.size());
        if (a < b)
            text += run.Text.mid(a - run.Offset, b - a);
    }
    return text.simplified();
}

namespace Edition {

QString XmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A high surrogate is kept only with the low surrogate right after it; lone halves of
        // either kind are dropped.
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (u == 0x2028 || u == 0x2029) { // a line break inside the paragraph
            out += u' ';
            continue;
        }
        // Code points XML 1.0 forbids in text, plus U+FFFC, the placeholder of embedded objects.
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF || u == 0xFFFC)
            continue;
        out += c;
    }
    return out;
}

TEditionText Read(const QTextDocument &document, const QString &textFolder)
{
    TEditionText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        TEditionParagraph p;
        const QTextBlockFormat bf = block.blockFormat();
        p.PageBreakBefore = TextFormat::pageBreakBefore(bf);
        p.ListItem = block.textList() != nullptr;
        p.Heading = bf.headingLevel();
        p.Anchors = LineAnchors::Of(bf);
        for (TLineAnchor &a : p.Anchors)
            a.Image = AnchorGeometry::ImagePath(a.Image, textFolder);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat() || TextFormat::isHidden(f))
                continue;
            TEditionRun run;
            // The offset is within the block; skipped fragments leave gaps in these offsets.
            run.Offset = fragment.position() - block.position();
            run.Text = fragment.text();
            if (f.fontWeight() >= QFont::DemiBold)
                run.Styles |= TEditionRun::Bold;
            if (f.fontItalic())
                run.Styles |= TEditionRun::Italic;
            if (f.fontUnderline())
                run.Styles |= TEditionRun::Underline;
            if (f.fontStrikeOut())
                run.Styles |= TEditionRun::Strikeout;
            run.Mark = EditorialMarks::Of(f);
            run.Abbreviation = XmlSafe(Expansions::Of(f));
            const int position = TextFormat::verticalPosition(f);
            // A note's run gets no superscript or subscript, whatever its vertical position.
            if (f.hasProperty(TextFormat::FootnoteText)) {
                run.Note = XmlSafe(f.stringProperty(TextFormat::FootnoteText));
                // A single space keeps Note non-empty, which is how Text, LineText and the merge
                // test tell a note run from a text run.
                if (run.Note.isEmpty())
                    run.Note = QStringLiteral(" ");
            } else if (position == 2) {
                run.Styles |= TEditionRun::Superscript;
            } else if (position == 1) {
                run.Styles |= TEditionRun::Subscript;
            }
            // "ab" at 0, a hidden fragment at 2..5, then "cd" at 5 stay two runs, since 0 + 2 is
            // not 5; one merged run would move "cd" to offset 2 and shift LineText's slices.
            if (run.Text.isEmpty())
                continue;
            // Runs of one style join (the document splits them for other reasons).
            if (!p.Runs.isEmpty() && p.Runs.last().Styles == run.Styles && p.Runs.last().Mark == run.Mark &&
                p.Runs.last().Abbreviation == run.Abbreviation &&
                p.Runs.last().Note.isEmpty() &&
                run.Note.isEmpty() && p.Runs.last().Offset + p.Runs.last().Text.size() == run.Offset)
                p.Runs.last().Text += run.Text;
            else
                p.Runs.append(run);
        }
        text.Paragraphs.append(p);
    }
    // The last paragraph of a document is empty when the text ends with a line end.
    while (!text.Paragraphs.isEmpty() && text.Paragraphs.last().Runs.isEmpty() &&
           text.Paragraphs.last().Anchors.isEmpty())
        text.Paragraphs.removeLast();
    // Every trailing paragraph without runs or anchors has been dropped, not just the last; an
    // empty paragraph that carries an anchor stays.
    return text;
}

QList<TEditionImage> Images(const QList<TEditionText> &texts)
{
    QList<TEditionImage> images;
    QHash<QString, int> seen;
    for (const TEditionText &t : texts) {
        for (const TEditionParagraph &p : t.Paragraphs) {
            for (const TLineAnchor &a : p.Anchors) {
                // Path and page joined by a line feed form the key, so each page of a multi-page
                // file is listed once, in order of first use across all texts.
                const QString key = a.Image + QLatin1Char('\n') + QString::number(a.Page);
                if (seen.contains(key))
                    continue;
                seen.insert(key, int(images.size()));
                TEditionImage image;
                image.Path = a.Image;
                image.Page = a.Page;
                QImageReader reader(a.Image);
                // Anchor pages count from 1 while QImageReader counts images from 0; a file the
                // reader cannot read gives an invalid size.
                if (a.Page > 1)
                    reader.jumpToImage(a.Page - 1);
                image.Size = reader.size();
                images.append(image);
            }
        }
    }
    return images;
}

}
