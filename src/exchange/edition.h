#pragma once
// A text as an edition sees it: paragraphs of runs with the styles the exchange
// formats know, and the anchors of their lines with the images named by full path.
// Read from a QTextDocument; the TEI and PAGE writers work on it.
#include "editor/lineanchor.h"

#include <QList>
#include <QSize>
#include <QString>

class QTextDocument;

struct TEditionRun {
    enum Style { Bold = 1, Italic = 2, Underline = 4, Superscript = 8, Subscript = 16, Strikeout = 32 };
    QString Text;
    int Styles = 0;
    QString Note; // a note's text: the run is its mark
    int Offset = 0; // where the run starts in its paragraph (the anchors' offsets)
    int Mark = 0;   // the editorial mark (EditorialMarks::Mark)
    QString Abbreviation; // what an auto-replacement expanded into this run's text
};

struct TEditionParagraph {
    QList<TEditionRun> Runs;
    QList<TLineAnchor> Anchors; // Image: the full path
    bool PageBreakBefore = false;
    bool ListItem = false;
    int Heading = 0;

    // The text without the notes.
    QString Text() const;
    // The text of the line anchored by Anchors[i] (up to the next anchor's start).
    QString LineText(int i) const;
};

struct TEditionText {
    QList<TEditionParagraph> Paragraphs;
};

// One page of an image the edition's anchors name, in the order of first appearance.
struct TEditionImage {
    QString Path;
    int Page = 1;
    QSize Size; // empty when the file cannot be read
    bool operator==(const TEditionImage &o) const { return Path == o.Path && Page == o.Page; }
};

namespace Edition {

// The document's paragraphs; anchors relative to textFolder become full paths.
TEditionText Read(const QTextDocument &document, const QString &textFolder);
// Every image page the texts' anchors name, in order, with its size read from the file.
QList<TEditionImage> Images(const QList<TEditionText> &texts);
// XML 1.0 takes no control characters (other than tab and line ends), no lone
// surrogates and no U+FFFE/U+FFFF: they are left out.
QString XmlSafe(const QString &text);

}
