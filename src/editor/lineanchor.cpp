/*
 * A paragraph's line anchors are kept in its block format as a list of five-entry variant lists,
 * and a single anchor can be turned into a short key=value text and back. The anchor lists are
 * rewritten when a line is read again or a paragraph is split. Set sorts by Start, Record keeps
 * that order, and At (and so After) relies on it.
 */
#include "editor/lineanchor.h"

#include <QTextBlockFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace {

// Coordinates beyond this are no picture's pixels.
constexpr int MaxCoordinate = 1000000;

QVariant ToVariant(const TLineAnchor &a)
{
    return QVariantList{a.Image, a.Page, a.Box, a.Baseline, a.Start};
}

std::optional<TLineAnchor> FromVariant(const QVariant &v)
{
    const QVariantList l = v.toList();
    if (l.size() < 5)
        return std::nullopt;
    TLineAnchor a;
    a.Image = l[0].toString();
    a.Page = l[1].toInt();
    a.Box = l[2].toRect();
    a.Baseline = l[3].toLineF();
    a.Start = l[4].toInt();
    return a;
}

// Parses comma-separated integers. Any part that is not an integer, or that lies outside
// ±MaxCoordinate, empties the whole result and sets *ok to false; for example "10, 20,x" fails.
QList<int> Numbers(QByteArrayView text, bool *ok)
{
    QList<int> out;
    *ok = true;
    for (const QByteArray &part : text.toByteArray().split(',')) {
        bool good = false;
        const int n = part.trimmed().toInt(&good);
        if (!good || n < -MaxCoordinate || n > MaxCoordinate) {
            *ok = false;
            return {};
        }
        out.append(n);
    }
    return out;
}

}

namespace LineAnchors {

QList<TLineAnchor> Of(const QTextBlockFormat &format)
{
    QList<TLineAnchor> out;
    for (const QVariant &v : format.property(Property).toList())
        if (std::optional<TLineAnchor> a = FromVariant(v))
            out.append(*a);
    return out;
}

void Set(QTextBlockFormat &format, QList<TLineAnchor> anchors)
{
    // The sort is stable, so anchors that share a Start keep the order the caller gave.
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const TLineAnchor &a, const TLineAnchor &b) { return a.Start < b.Start; });
    if (anchors.isEmpty()) {
        format.clearProperty(Property);
        return;
    }
    QVariantList list;
    for (const TLineAnchor &a : anchors)
        list.append(ToVariant(a));
    format.setProperty(Property, list);
}

QByteArray Encode(const TLineAnchor &a)
{
    // For image "a b.png", page 2, box 10,20,300,40 and Start 5 this gives
    // i=a%20b.png;p=2;r=10,20,300,40;s=5. Slashes are left unencoded.
    QByteArray out = "i=" + QUrl::toPercentEncoding(a.Image, "/") + ";p=" + QByteArray::number(a.Page) +
                     ";r=" + QByteArray::number(a.Box.x()) + ',' + QByteArray::number(a.Box.y()) + ',' +
                     QByteArray::number(a.Box.width()) + ',' + QByteArray::number(a.Box.height());
    if (!a.Baseline.isNull()) {
        const QLine b = a.Baseline.toLine();
        out += ";b=" + QByteArray::number(b.x1()) + ',' + QByteArray::number(b.y1()) + ',' +
               QByteArray::number(b.x2()) + ',' + QByteArray::number(b.y2());
    }
    out += ";s=" + QByteArray::number(a.Start);
    return out;
}

std::optional<TLineAnchor> Decode(QByteArrayView text)
{
    TLineAnchor a;
    bool haveImage = false, haveBox = false;
    // Fields without '=' and unknown keys are skipped, and a repeated key overrides the earlier
    // one. A missing p or s keeps the defaults 1 and 0.
    for (const QByteArray &field : text.toByteArray().trimmed().split(';')) {
        const qsizetype eq = field.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = field.left(eq).trimmed();
        const QByteArray value = field.mid(eq + 1).trimmed();
        bool ok = false;
        if (key == "i") {
            a.Image = QUrl::fromPercentEncoding(value);
            haveImage = !a.Image.isEmpty();
        } else if (key == "p") {
            a.Page = value.toInt(&ok);
            if (!ok || a.Page < 1 || a.Page > 99999)
                return std::nullopt;
        } else if (key == "r") {
            const QList<int> n = Numbers(value, &ok);
            if (!ok || n.size() != 4 || n[2] <= 0 || n[3] <= 0)
                return std::nullopt;
            a.Box = QRect(n[0], n[1], n[2], n[3]);
            haveBox = true;
        } else if (key == "b") {
            // A malformed baseline is only dropped, whereas a bad page, box or start rejects the
            // whole anchor.
            const QList<int> n = Numbers(value, &ok);
            if (ok && n.size() == 4)
                a.Baseline = QLineF(n[0], n[1], n[2], n[3]);
        } else if (key == "s") {
            a.Start = value.toInt(&ok);
            if (!ok || a.Start < 0)
                return std::nullopt;
        }
    }
    if (!haveImage || !haveBox)
        return std::nullopt;
    return a;
}

QList<TLineAnchor> Record(QList<TLineAnchor> anchors, const TLineAnchor &anchor)
{
    // Anchors at and after the new Start are dropped before appending, so a sorted list stays
    // sorted. Starts 0, 12, 30 with a new anchor at 12 give 0 and the new 12.
    anchors.removeIf([&](const TLineAnchor &a) { return a.Start >= anchor.Start; });
    anchors.append(anchor);
    return anchors;
}

QList<TLineAnchor> Before(const QList<TLineAnchor> &anchors, int offset)
{
    QList<TLineAnchor> out;
    for (const TLineAnchor &a : anchors)
        if (a.Start < offset || (a.Start == 0 && offset == 0))
            out.append(a);
    return out;
}

QList<TLineAnchor> After(const QList<TLineAnchor> &anchors, int offset)
{
    QList<TLineAnchor> out;
    // The line the split falls in becomes the new part's first line. Starts 0, 12, 30 split at 20
    // give the anchor from 12 at 0 and the one from 30 at 10.
    if (std::optional<TLineAnchor> first = At(anchors, offset)) {
        first->Start = 0;
        out.append(*first);
    }
    for (const TLineAnchor &a : anchors) {
        if (a.Start <= offset)
            continue;
        TLineAnchor shifted = a;
        shifted.Start -= offset;
        out.append(shifted);
    }
    return out;
}

std::optional<TLineAnchor> At(const QList<TLineAnchor> &anchors, int offset)
{
    std::optional<TLineAnchor> found;
    for (const TLineAnchor &a : anchors) {
        // Until some anchor qualifies, the first one is held, so an offset ahead of every anchor
        // still gets the first anchor. The break assumes the list is sorted.
        if (a.Start <= offset || !found)
            found = a;
        if (a.Start > offset)
            break;
    }
    return found;
}

}
