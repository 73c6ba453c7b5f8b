/*
 * Inline helpers for the RTF tests that hold no state: each call works only on its arguments.
 * buildFullDocument fills a document, and describe or describeFidelity turn a document into string
 * lists, one entry per paragraph or run, so two documents, for instance one before and one after
 * an RTF round trip, can be compared with a list comparison that shows the lines that differ. The
 * flags of describe leave out attributes a comparison should not depend on. convertWithLibreOffice
 * runs soffice headless to turn a file into another format for the same kind of comparison, and
 * haveLibreOffice lets a test find out beforehand whether it can.
 */
#pragma once
// Shared by the RTF tests: a document with every attribute of the model, a readable
// description of a document's attributes for comparisons, and LibreOffice conversions.
#include "editor/editorattributes.h"
#include "editor/rtfpicture.h"
#include "editor/textformat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

namespace RtfTest {

// The values are bits to combine with |; All, 0, keeps every attribute.
enum DescribeFlag {
    All = 0,
    NoCharSet = 1,  // character set and pitch
    NoBarTabs = 2,  // tab stops of alignment "bar"
};

// A colour with no value prints as "auto", any other as #rrggbb.
inline QString colourText(const std::optional<QColor> &c) { return c ? c->name() : QStringLiteral("auto"); }

// One line per paragraph with its attributes, one line per run of equal character attributes.
inline QStringList describe(const QTextDocument &doc, int flags = All)
{
    // For each block a "P" line, then one indented line per run of equal character attributes.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QStringList tabs;
        for (const TextFormat::TabStop &t : TextFormat::tabStops(bf)) {
            // With NoBarTabs, stops of alignment 4 are left out of the list.
            if ((flags & NoBarTabs) && t.alignment == 4)
                continue;
            tabs << QStringLiteral("%1/%2/%3").arg(t.positionPt).arg(t.alignment).arg(t.leader);
        }
        QString list = QStringLiteral("none");
        if (const QTextList *l = b.textList())
            list = QStringLiteral("kind %1 start %2 item %3")
                       .arg(TextFormat::numberingKind(l->format()))
                       .arg(TextFormat::numberingStart(l->format()))
                       .arg(l->itemNumber(b));
        // A block's length counts its paragraph separator, so a length of 1 means an empty
        // paragraph; only then the point size of the paragraph mark is added, as it is the only
        // size such a paragraph has.
        const QString mark = b.length() > 1 ? QString() : QStringLiteral(" mark %1").arg(b.charFormat().fontPointSize());
        lines << QStringLiteral("P align %1 fi %2 li %3 ri %4 sb %5 sa %6 line %7/%8 head %9 tabs [%10] list %11")
                     .arg(TextFormat::alignment(bf))
                     .arg(TextFormat::firstIndent(bf))
                     .arg(TextFormat::leftIndent(bf))
                     .arg(TextFormat::rightIndent(bf))
                     .arg(TextFormat::spaceBefore(bf))
                     .arg(TextFormat::spaceAfter(bf))
                     .arg(TextFormat::lineSpacingRule(bf))
                     .arg(TextFormat::lineSpacingValue(bf))
                     .arg(bf.headingLevel())
                     .arg(tabs.join(u' '))
                     .arg(list) + mark;
        QString runText, runAttrs;
        // Writes the text gathered so far with its attributes, if there is any, and starts a new
        // run.
        auto flush = [&] {
            if (!runText.isEmpty())
                lines << QStringLiteral("  \"%1\" %2").arg(runText, runAttrs);
            runText.clear();
        };
        // Fragments whose attribute strings match are joined into one run, so Qt's splitting of
        // fragments does not show. The first fragment of a block meets an empty runAttrs and
        // flushes nothing.
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            QString attrs;
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // Natural size comes from the document's image resource, shown size is rounded,
                // and the colour of the top-left pixel is given; "none" when the resource is
                // missing or not an image, in which case the pixel is never read.
                const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
                attrs = QStringLiteral("image %1x%2 shown %3x%4 pixel %5")
                            .arg(image.width())
                            .arg(image.height())
                            .arg(qRound(img.width()))
                            .arg(qRound(img.height()))
                            .arg(image.isNull() ? QStringLiteral("none") : QColor(image.pixel(0, 0)).name());
            } else {
                const QStringList families = f.fontFamilies().toStringList();
                attrs = QStringLiteral("font %1 size %2 b%3 i%4 u%5 s%6 v%7 fg %8 bg %9")
                            .arg(families.value(0))
                            .arg(f.fontPointSize())
                            .arg(int(f.fontWeight() >= QFont::DemiBold))
                            .arg(int(f.fontItalic()))
                            .arg(TextFormat::underlineType(f))
                            .arg(int(f.fontStrikeOut()))
                            .arg(TextFormat::verticalPosition(f))
                            .arg(colourText(TextFormat::textColor(f)), colourText(TextFormat::highlightColor(f)));
                // Without NoCharSet, character set and pitch are added; intProperty gives 0 where
                // they are unset.
                if (!(flags & NoCharSet))
                    attrs += QStringLiteral(" cs %1 pitch %2")
                                 .arg(f.intProperty(TextFormat::CharSet))
                                 .arg(f.intProperty(TextFormat::Pitch));
            }
            if (attrs != runAttrs)
                flush();
            runAttrs = attrs;
            runText += frag.text();
        }
        flush();
    }
    return lines;
}

// The attributes beyond the basic ones, one line per paragraph: its text, then its list
// level and label, line spacing in RTF units, page break, tab stops in twips, named style,
// and its pictures (with the bytes they were read from), notes and hidden text.
inline QStringList describeFidelity(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QStringList parts;
        QString text = b.text();
        // Each picture's object replacement character shows as [pic] in the text.
        text.replace(QChar(QChar::ObjectReplacementCharacter), QStringLiteral("[pic]"));
        parts << text;
        if (const QTextList *l = b.textList())
            parts << QStringLiteral("L%1 '%2'").arg(TextFormat::listLevel(l->format())).arg(ListLabel(b));
        // Line spacing appears only for a rule other than 0, with its value in twips.
        if (TextFormat::lineSpacingRule(bf) != 0)
            parts << QStringLiteral("sl %1/%2").arg(TextFormat::lineSpacingRule(bf)).arg(TextFormat::lineSpacingTwips(bf));
        if (TextFormat::pageBreakBefore(bf))
            parts << QStringLiteral("page");
        QStringList tabs;
        for (const TextFormat::TabStop &t : TextFormat::tabStops(bf))
            tabs << QStringLiteral("%1/%2").arg(t.twips()).arg(t.alignment);
        if (!tabs.isEmpty())
            parts << QStringLiteral("tabs ") + tabs.join(u' ');
        if (!TextFormat::styleName(bf).isEmpty())
            parts << QStringLiteral("style ") + TextFormat::styleName(bf);
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                // Pictures read from RTF keep their original bytes: none gives "new", bytes
                // starting FF D8 are labelled jpeg and any others png, followed by the first 8 hex
                // digits of their MD5. Comparing this prefix shows whether the bytes survived
                // unchanged.
                const QByteArray bytes = RtfPicture::originalBytes(&doc, QUrl(f.toImageFormat().name()));
                parts << QStringLiteral("pic %1 %2")
                             .arg(bytes.isEmpty() ? QStringLiteral("new") : bytes.startsWith("\xff\xd8") ? QStringLiteral("jpeg") : QStringLiteral("png"))
                             .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(8)));
            }
            // A fragment carrying note text gives "note", plus " end" when the kind is 1, then the
            // fragment's text and the note text.
            if (f.hasProperty(TextFormat::FootnoteText))
                parts << QStringLiteral("note%1 %2=%3")
                             .arg(f.intProperty(TextFormat::FootnoteKind) == 1 ? QStringLiteral(" end") : QString())
                             .arg(frag.text(), f.stringProperty(TextFormat::FootnoteText));
            if (TextFormat::isHidden(f))
                parts << QStringLiteral("hidden '%1'").arg(frag.text());
        }
        // Fields are joined with " | ", so an attribute that is absent leaves no empty field.
        lines << parts.join(QStringLiteral(" | "));
    }
    return lines;
}

// The same 8-hex-digit MD5 prefix that describeFidelity prints for a picture, for comparing
// against known bytes.
inline QString md5Start(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(8));
}

// Only family and size are set; every other property stays unset.
inline QTextCharFormat baseFormat(double size = 12, const QString &family = QStringLiteral("Times New Roman"))
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    return f;
}

// A one-colour image with a black line across row h / 2, for 40 × 30 row 15; pixel (0, 0) keeps
// the fill colour, which describe reports.
inline QImage testImage(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < w; ++x)
        image.setPixel(x, h / 2, qRgb(0, 0, 0));
    return image;
}

// A document that uses every attribute of the model at least once.
inline void buildFullDocument(QTextDocument &doc)
{
    // Clears first, so any earlier content is replaced.
    doc.clear();
    QTextCursor c(&doc);
    const QTextCharFormat base = baseFormat();
    // run inserts text with the base format plus the given change; para starts a new block with
    // the given block format and the base format for its mark, and text inserted after it goes
    // into that block.
    auto run = [&](const QString &text, auto change) {
        QTextCharFormat f = base;
        change(f);
        c.insertText(text, f);
    };
    auto para = [&](auto change) {
        QTextBlockFormat bf;
        change(bf);
        c.insertBlock(bf, base);
    };
    auto none = [](auto &) {};

    // 1: character attributes
    c.setBlockCharFormat(base);
    run(QStringLiteral("Plain "), none);
    run(QStringLiteral("Arial10 "), [](QTextCharFormat &f) {
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(10);
    });
    run(QStringLiteral("half "), [](QTextCharFormat &f) { f.setFontPointSize(7.5); });
    run(QStringLiteral("bold "), [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    run(QStringLiteral("italic "), [](QTextCharFormat &f) { f.setFontItalic(true); });
    run(QStringLiteral("single "), [](QTextCharFormat &f) { TextFormat::setUnderlineType(f, 1); });
    run(QStringLiteral("double "), [](QTextCharFormat &f) { TextFormat::setUnderlineType(f, 3); });
    run(QStringLiteral("strike "), [](QTextCharFormat &f) { f.setFontStrikeOut(true); });
    run(QStringLiteral("sub"), [](QTextCharFormat &f) { TextFormat::setVerticalPosition(f, 1); });
    run(QStringLiteral("super "), [](QTextCharFormat &f) { TextFormat::setVerticalPosition(f, 2); });
    run(QStringLiteral("red "), [](QTextCharFormat &f) { TextFormat::setTextColor(f, QColor(0xFF0000)); });
    run(QStringLiteral("teal "), [](QTextCharFormat &f) { TextFormat::setTextColor(f, QColor(0x339999)); });
    run(QStringLiteral("yellow "), [](QTextCharFormat &f) { TextFormat::setHighlightColor(f, QColor(0xFFFF00)); });
    run(QStringLiteral("lavender "), [](QTextCharFormat &f) { TextFormat::setHighlightColor(f, QColor(0xCC99FF)); });
    run(QStringLiteral("all"), [](QTextCharFormat &f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        TextFormat::setUnderlineType(f, 3);
        f.setFontStrikeOut(true);
        TextFormat::setVerticalPosition(f, 2);
        TextFormat::setTextColor(f, QColor(0x0000FF));
        TextFormat::setHighlightColor(f, QColor(0xFFCC99));
    });
    run(QStringLiteral(" Zażółć"), [](QTextCharFormat &f) {
        f.setFontFamilies({QStringLiteral("Liberation Serif")});
        // Character set and pitch are properties describe prints unless NoCharSet is given.
        f.setProperty(TextFormat::CharSet, 238);
        f.setProperty(TextFormat::Pitch, 2);
    });

    // 2..7: alignment, indents, spacing, the six line-spacing rules
    para([](QTextBlockFormat &f) {
        TextFormat::setAlignment(f, 1);
        TextFormat::setFirstIndent(f, -18);
        TextFormat::setLeftIndent(f, 36);
        TextFormat::setRightIndent(f, 12);
        TextFormat::setSpaceBefore(f, 6);
        TextFormat::setSpaceAfter(f, 12);
        TextFormat::setLineSpacing(f, 1, 0);
    });
    c.insertText(QStringLiteral("Right, indented, one and a half"), base);
    para([](QTextBlockFormat &f) {
        TextFormat::setAlignment(f, 2);
        TextFormat::setFirstIndent(f, 24);
        TextFormat::setLineSpacing(f, 2, 0);
    });
    c.insertText(QStringLiteral("Centred, double"), base);
    para([](QTextBlockFormat &f) {
        TextFormat::setAlignment(f, 3);
        TextFormat::setLineSpacing(f, 3, 14);
    });
    c.insertText(QStringLiteral("Justified, at least 14 pt"), base);
    para([](QTextBlockFormat &f) { TextFormat::setLineSpacing(f, 4, 18); });
    c.insertText(QStringLiteral("Exactly 18 pt"), base);
    para([](QTextBlockFormat &f) { TextFormat::setLineSpacing(f, 5, 3); });
    c.insertText(QStringLiteral("Three lines"), base);
    para([](QTextBlockFormat &f) { TextFormat::setRightIndent(f, 30); });
    c.insertText(QStringLiteral("Single"), base);

    // 8: tab stops of every alignment and leader
    para([](QTextBlockFormat &f) {
        // Six stops covering alignments 0 to 4 and leaders 0 to 3; the one at 360 with alignment 4
        // is the stop NoBarTabs leaves out.
        TextFormat::setTabStops(f, {{72, 0, 0}, {144, 1, 1}, {216, 2, 2}, {288, 3, 3}, {360, 4, 0}, {400, 0, 1}});
    });
    c.insertText(QStringLiteral("a\tb\tc\td\t1.5\te"), base);

    // 9..: lists of every kind
    struct ListSpec {
        int kind, start, items;
    };
    // Kind, first number and count of items; {2, 3, 2} is two items of kind 2 numbered from 3.
    const ListSpec lists[] = {{1, 1, 2}, {2, 3, 2}, {3, 1, 2}, {4, 2, 1}, {5, 1, 2}, {6, 4, 2}};
    for (const ListSpec &spec : lists) {
        QTextList *list = nullptr;
        for (int i = 0; i < spec.items; ++i) {
            para([](QTextBlockFormat &f) {
                TextFormat::setLeftIndent(f, 36);
                TextFormat::setFirstIndent(f, -18);
            });
            // The first item creates the list and later items join it; the plain paragraph after
            // each list keeps the next list from joining it.
            if (!list)
                list = c.createList(TextFormat::listFormat(spec.kind, spec.start));
            else
                list->add(c.block());
            c.insertText(QStringLiteral("Item %1 of kind %2").arg(i + 1).arg(spec.kind), base);
        }
        para([](QTextBlockFormat &) {});
        c.insertText(QStringLiteral("Between lists"), base);
    }

    // Headings 1..9
    for (int level = 1; level <= 9; ++level) {
        para([level](QTextBlockFormat &f) { f.setHeadingLevel(level); });
        QTextCharFormat f = base;
        // Sizes fall from 24 pt at level 1 to 8 pt at level 9, and odd levels are bold.
        f.setFontPointSize(26 - 2 * level);
        f.setFontWeight(level % 2 ? QFont::Bold : QFont::Normal);
        c.insertText(QStringLiteral("Heading %1").arg(level), f);
    }

    // A picture shown at twice its size, between text
    para([](QTextBlockFormat &) {});
    // The resource is added under the name the image format uses, so describe gives "image 40x30
    // shown 80x60 pixel #c81e3c".
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:picture.png")), testImage(40, 30, qRgb(200, 30, 60)));
    c.insertText(QStringLiteral("Picture: "), base);
    QTextImageFormat img;
    img.merge(base);
    img.setName(QStringLiteral("test:picture.png"));
    img.setWidth(80);
    img.setHeight(60);
    c.insertImage(img);
    c.insertText(QStringLiteral(" after"), base);

    // Special characters and scripts
    para([](QTextBlockFormat &) {});
    // Line separator, no-break space, soft hyphen and non-breaking hyphen, followed by punctuation
    // outside ASCII and the braces and backslashes RTF uses for its own syntax.
    c.insertText(QStringLiteral("tab\there") + QChar(QChar::LineSeparator) + QStringLiteral("line") + QChar(0xA0) +
                     QStringLiteral("nbsp soft") + QChar(0xAD) + QStringLiteral("hyphen non") + QChar(0x2011) +
                     QStringLiteral("breaking \u2014 \u2013 \u2022 \u2018q\u2019 \u201Cqq\u201D {braces} \\back\\"),
                 base);
    para([](QTextBlockFormat &) {});
    c.insertText(QStringLiteral("Ελληνικά Кириллица 漢字かな 한국어 ไทย Tiếng Việt 😀 €"), base);
    // Hebrew, then an Arabic run with its own font, weight and size, in a paragraph with alignment
    // 1.
    para([](QTextBlockFormat &f) { TextFormat::setAlignment(f, 1); });
    c.insertText(QStringLiteral("עברית "), base);
    run(QStringLiteral("العربية"), [](QTextCharFormat &f) {
        f.setFontFamilies({QStringLiteral("DejaVu Sans")});
        f.setFontWeight(QFont::Bold);
        f.setFontPointSize(14);
    });

    // An empty paragraph whose mark has its own size
    QTextCharFormat big = base;
    big.setFontPointSize(20);
    // The block inserted here gets a 20 pt mark and stays empty because para starts the next block
    // at once; describe prints it with "mark 20".
    c.insertBlock(QTextBlockFormat(), big);
    para([](QTextBlockFormat &) {});
    c.insertText(QStringLiteral("Last"), base);
}

// soffice --convert-to; returns the converted file or an empty string (with the output in log).
inline QString convertWithLibreOffice(const QString &input, const QString &filter, const QString &outDir, QString *log)
{
    // Returns an empty string at once when soffice is not on the PATH, and log is then left
    // untouched.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    QDir().mkpath(outDir);
    // A private profile per run avoids clashes with any LibreOffice already running.
    const QString profile = QDir(outDir).absoluteFilePath(QStringLiteral("lo-profile"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The profile is given as a file URL in UserInstallation.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                      outDir, input});
    // Waits up to 180 s; on timeout the process is killed and waited for, so none is left running.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    }
    if (log)
        *log = QString::fromLocal8Bit(p.readAll());
    // The extension is the filter up to its first colon, and the output name is the input's
    // complete base name with it: a filter "docx:MS Word 2007 XML" turns /tmp/a.b.rtf into
    // a.b.docx in outDir.
    const QString ext = filter.section(u':', 0, 0);
    const QString out = QDir(outDir).absoluteFilePath(QFileInfo(input).completeBaseName() + u'.' + ext);
    // A conversion that left no file gives the same empty result as a missing soffice; only the
    // log tells them apart.
    return QFileInfo::exists(out) ? out : QString();
}

// The same PATH lookup convertWithLibreOffice makes, so a test can skip before it tries a
// conversion.
inline bool haveLibreOffice() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

}
