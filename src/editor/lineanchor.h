#pragma once
// Where a paragraph's lines were read: the image, its page and the line's place on it.
// A paragraph keeps a list of anchors in its block format (TextFormat::LineAnchors),
// one per line recorded at Enter or at a wrap, each with the offset in the paragraph
// where that line's text starts. The RTF codec keeps them in an ignorable destination
// {\*\quilloraanchor ...}, so other readers skip them.
#include <QByteArray>
#include <QByteArrayView>
#include <QLineF>
#include <QList>
#include <QRect>
#include <QString>
#include <QTextFormat>

#include <optional>

class QTextBlockFormat;

struct TLineAnchor {
    QString Image;     // relative to the text's folder where it can be, else absolute
    int Page = 1;      // page of a multi-page file, from 1
    QRect Box;         // the line on the image, in the file's own pixels
    QLineF Baseline;   // the line's baseline where the line finder gave one (null otherwise)
    int Start = 0;     // offset in the paragraph where the line's text starts

    bool operator==(const TLineAnchor &) const = default;
};

namespace LineAnchors {

// The block format's property that holds them (beyond the numbers of textformat.h).
constexpr int Property = QTextFormat::UserProperty + 64;

// The anchors of a paragraph, sorted by Start.
QList<TLineAnchor> Of(const QTextBlockFormat &format);
void Set(QTextBlockFormat &format, QList<TLineAnchor> anchors);

// The destination's content: ASCII only (the image name percent-encoded), so it needs
// no RTF escapes. Decode answers nullopt for anything that is not a whole anchor.
QByteArray Encode(const TLineAnchor &anchor);
std::optional<TLineAnchor> Decode(QByteArrayView text);

// Records the anchor of the line starting at `anchor.Start`: it replaces the anchors at
// and after that offset (the text there was read again).
QList<TLineAnchor> Record(QList<TLineAnchor> anchors, const TLineAnchor &anchor);

// A paragraph split at `offset`: the anchors of the part before it, and those of the
// part after it (the line the split falls in starts that part, offsets shifted).
QList<TLineAnchor> Before(const QList<TLineAnchor> &anchors, int offset);
QList<TLineAnchor> After(const QList<TLineAnchor> &anchors, int offset);

// The anchor of the line that holds `offset` (the last one starting at or before it);
// nullopt for a paragraph without anchors.
std::optional<TLineAnchor> At(const QList<TLineAnchor> &anchors, int offset);

}
