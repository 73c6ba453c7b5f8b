// The TEI export: three anchored texts over three real images written as one TEI
// document, validated against tei_all.rng with jing, and read back to see that every
// image, line, style, note and hostile character came out as it should.
#include "exchangetesthelpers.h"

#include "editor/textformat.h"
#include "exchange/edition.h"
#include "editor/rtfwriter.h"
#include "exchange/teiwriter.h"

#include <QFile>
#include <QProcess>
#include <QTextList>
#include <QXmlStreamReader>

namespace {
// Elements of the written document by local name, with their attributes and text.
struct Element {
    QString Name;
    QXmlStreamAttributes Attributes;
    QString Text;
};

// Collects every element in document order. Character data is added to the text of every open
// element, so an element's Text holds all the text nested inside it, and body can be searched as a
// whole.
QList<Element> ReadElements(const QByteArray &xml, QString *error)
{
    QList<Element> out;
    QXmlStreamReader r(xml);
    QList<int> open;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            out.append({r.name().toString(), r.attributes(), QString()});
            open.append(int(out.size()) - 1);
        } else if (r.isEndElement()) {
            open.removeLast();
        } else if (r.isCharacters() && !open.isEmpty()) {
            for (int i : open)
                out[i].Text += r.text();
        }
    }
    // A parse error ends the loop early; the elements read up to that point are still returned.
    if (r.hasError())
        *error = r.errorString();
    return out;
}

int Count(const QList<Element> &elements, const QString &name)
{
    return int(std::count_if(elements.begin(), elements.end(), [&](const Element &e) { return e.Name == name; }));
}

// Returns the first element of that name in document order, or null when there is none.
const Element *First(const QList<Element> &elements, const QString &name)
{
    for (const Element &e : elements)
        if (e.Name == name)
            return &e;
    return nullptr;
}
} // namespace

class TestTeiExport : public QObject {
    Q_OBJECT
private slots:
    void threeImagesMakeOneValidEdition()
    {
        using namespace ExchangeTest;
        const QString dir = TestEnv::FreshFolder(QStringLiteral("project"));
        WriteImage(dir + "/page a.png", QSize(800, 1000));
        WriteImage(dir + "/page b.png", QSize(900, 1100));
        WriteImage(dir + "/page c.jpg", QSize(700, 900));

        // One text per image, as in one-text-per-image mode.
        QList<TEditionText> texts;
        {
            QTextDocument doc;
            AddParagraph(doc, QStringLiteral("Dear friend, the weather"), {Anchor("page a.png", 100)});
            // One paragraph over two lines of the page: the second starts at 13.
            AddParagraph(doc, QStringLiteral("is fine here and we hope"),
                         {Anchor("page a.png", 160), Anchor("page a.png", 220, 13)});
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            AddParagraph(doc, QStringLiteral("Bold words"), {Anchor("page a.png", 280)}, bold);
            texts << Edition::Read(doc, dir);
        }
        {
            QTextDocument doc;
            // Hostile text: markup characters, a CDATA end, control characters, right-to-left text.
            AddParagraph(doc,
                         QStringLiteral("<tag> & ]]> \"q\" 'a' \x01\x02\x1f end ") + QChar(0x202E) +
                             QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627") + QChar(0xD800),
                         {Anchor("page b.png", 100)});
            QTextCharFormat sup;
            // Vertical position 2 is written as superscript, as the rend expected below shows.
            TextFormat::setVerticalPosition(sup, 2);
            sup.setFontItalic(true);
            AddParagraph(doc, QStringLiteral("x"), {Anchor("page b.png", 160)});
            QTextCursor c(&doc);
            c.movePosition(QTextCursor::End);
            c.insertText(QStringLiteral("2"), sup);
            QTextCharFormat note;
            // A character carrying FootnoteText becomes a note element holding that text. Its own
            // "1" does not appear, as the expected "x…<note>… after" shows.
            note.setProperty(TextFormat::FootnoteText, QStringLiteral("A note <with> & marks"));
            TextFormat::setVerticalPosition(note, 2);
            c.insertText(QStringLiteral("1"), note);
            c.insertText(QStringLiteral(" after"), QTextCharFormat());
            texts << Edition::Read(doc, dir);
        }
        {
            QTextDocument doc;
            AddParagraph(doc, QStringLiteral("Last page, first line"), {Anchor("page c.jpg", 50, 0, false)});
            AddParagraph(doc, QStringLiteral("Not anchored"), {});
            texts << Edition::Read(doc, dir);
        }

        QDir().mkpath(dir + "/out");
        const QString file = dir + "/out/edition.tei.xml";
        TTeiInfo info;
        // Markup characters in the title test escaping in the header.
        info.Title = QStringLiteral("Letters & <papers>");
        info.Version = QStringLiteral("2.5.0");
        info.Date = QDate(2026, 12, 17);
        QString error;
        QVERIFY2(TeiWriter::WriteFile(file, texts, info, &error), qPrintable(error));
        const QByteArray xml = TestEnv::ReadFile(file);

        QString parseError;
        const QList<Element> e = ReadElements(xml, &parseError);
        QVERIFY2(parseError.isEmpty(), qPrintable(parseError));
        // One surface and one graphic per image, and one pb per text. Anchored lines number 4 + 2
        // + 1 = 7, each giving one zone and one lb. The body has 3 + 2 + 2 = 7 paragraphs.
        QCOMPARE(Count(e, "surface"), 3);
        QCOMPARE(Count(e, "zone"), 7);
        QCOMPARE(Count(e, "pb"), 3);
        QCOMPARE(Count(e, "lb"), 7);
        QCOMPARE(Count(e, "p") - 2, 7); // two in the header
        QCOMPARE(First(e, "title")->Text, QStringLiteral("Letters & <papers>"));
        const Element *graphic = First(e, "graphic");
        // The file is written into out/, so the URL climbs one folder and percent-encodes the
        // space.
        QCOMPARE(graphic->Attributes.value("url").toString(), QStringLiteral("../page%20a.png"));
        QCOMPARE(graphic->Attributes.value("width").toString(), QStringLiteral("800px"));
        const Element *surface = First(e, "surface");
        // lry is the image height. The zone takes the anchor box: top 100, right 50 + 600 = 650.
        QCOMPARE(surface->Attributes.value("lry").toString(), QStringLiteral("1000"));
        const Element *zone = First(e, "zone");
        QCOMPARE(zone->Attributes.value("uly").toString(), QStringLiteral("100"));
        QCOMPARE(zone->Attributes.value("lrx").toString(), QStringLiteral("650"));
        // The line beginning of the second line sits inside the paragraph, before "here".
        QVERIFY(xml.contains("<p><lb facs=\"#s1z2\"/>is fine here <lb facs=\"#s1z3\"/>and we hope</p>"));
        QVERIFY(xml.contains("<hi rend=\"bold\">Bold words</hi>"));
        QVERIFY(xml.contains("<hi rend=\"italic superscript\">2</hi>"));
        QVERIFY(xml.contains("x<hi rend=\"italic superscript\">2</hi><note>A note &lt;with&gt; &amp; marks</note> after"));
        const Element *body = First(e, "body");
        // The control characters are removed, which leaves two spaces before "end".
        QVERIFY(body->Text.contains(QStringLiteral("<tag> & ]]> \"q\" 'a'  end ")));
        QVERIFY(body->Text.contains(QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627")));
        QVERIFY(!body->Text.contains(QChar(0x01)));
        QVERIFY(body->Text.contains(QStringLiteral("Not anchored")));

        bool missing = false;
        const QString complaint = ExchangeTest::ValidateTei(file, &missing);
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the document was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    // Lists, headings and the text's own page breaks keep their TEI form and validity.
    void listsHeadingsAndPageBreaks()
    {
        using namespace ExchangeTest;
        const QString dir = TestEnv::FreshFolder(QStringLiteral("structure"));
        WriteImage(dir + "/p.png", QSize(500, 700));
        QTextDocument doc;
        AddParagraph(doc, QStringLiteral("Title"), {Anchor("p.png", 10)});
        QTextCursor c(doc.firstBlock());
        QTextBlockFormat heading = c.blockFormat();
        // Heading level 2 on the first block is written as a p with rend heading2.
        heading.setHeadingLevel(2);
        c.setBlockFormat(heading);
        AddParagraph(doc, QStringLiteral("first item"), {Anchor("p.png", 60)});
        AddParagraph(doc, QStringLiteral("second item"), {Anchor("p.png", 110)});
        QTextCursor items(doc.findBlockByNumber(1));
        items.setPosition(doc.findBlockByNumber(2).position(), QTextCursor::KeepAnchor);
        // Blocks 1 and 2 become one disc list, written as list with item children.
        items.createList(QTextListFormat::ListDisc);
        AddParagraph(doc, QStringLiteral("After the break"), {});
        QTextCursor broken(doc.lastBlock());
        // The new block is taken out of any list and given heading level 0, so it is written as a
        // plain p after a pb that comes from the page-break property.
        if (QTextList *list = broken.currentList())
            list->remove(broken.block());
        QTextBlockFormat pb = broken.blockFormat();
        TextFormat::setPageBreakBefore(pb, true);
        pb.setHeadingLevel(0);
        broken.setBlockFormat(pb);
        QString error;
        const QString file = dir + "/structure.xml";
        QVERIFY(TeiWriter::WriteFile(file, {Edition::Read(doc, dir)}, TTeiInfo(), &error));
        const QByteArray xml = TestEnv::ReadFile(file);
        // Zones are numbered per surface in paragraph order: s1z1 for the title, s1z2 and s1z3 for
        // the items.
        QVERIFY(xml.contains("<p rend=\"heading2\"><lb facs=\"#s1z1\"/>Title</p>"));
        QVERIFY2(xml.contains("<list><item><lb facs=\"#s1z2\"/>first item</item>\n<item><lb facs=\"#s1z3\"/>second "
                              "item</item></list>\n<pb/><p>After the break</p>"),
                 xml.constData());
        bool missing = false;
        const QString complaint = ExchangeTest::ValidateTei(file, &missing);
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the document was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void emptyTextIsStillValid()
    {
        const QString dir = TestEnv::FreshFolder(QStringLiteral("empty"));
        QTextDocument doc;
        QString error;
        // An empty document must still produce a TEI file that validates.
        QVERIFY(TeiWriter::WriteFile(dir + "/empty.xml", {Edition::Read(doc, dir)}, TTeiInfo(), &error));
        bool missing = false;
        const QString complaint = ExchangeTest::ValidateTei(dir + "/empty.xml", &missing);
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the document was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    // quillora-convert TEXT.rtf OUT.tei.xml: the same TEI for one saved text.
    void convertWritesTei()
    {
        using namespace ExchangeTest;
        const QString dir = TestEnv::FreshFolder(QStringLiteral("convert"));
        WriteImage(dir + "/scan.png", QSize(640, 480));
        QTextDocument doc;
        AddParagraph(doc, QStringLiteral("Converted line"), {Anchor("scan.png", 20)});
        AddParagraph(doc, QStringLiteral("Second & last"), {Anchor("scan.png", 80)});
        QVERIFY(TestEnv::WriteFile(dir + "/letter.rtf", RtfWriter().toRtf(&doc)));
        QProcess convert;
        // The converter is found in the build folder named by an environment variable. It reads
        // the RTF and must exit with 0 after writing the TEI.
        convert.start(qEnvironmentVariable("QUILLORA_BUILD_DIR") + "/quillora-convert",
                      {dir + "/letter.rtf", dir + "/letter.tei.xml"});
        QVERIFY(convert.waitForFinished(60000));
        QCOMPARE(convert.exitCode(), 0);
        const QByteArray xml = TestEnv::ReadFile(dir + "/letter.tei.xml");
        // The title comes from the output file's name; either way of stripping its suffixes is
        // accepted.
        QVERIFY(xml.contains("<title>letter.tei</title>") || xml.contains("<title>letter</title>"));
        // With the output beside the image, the URL is the bare file name, and the sizes come from
        // the image file.
        QVERIFY(xml.contains("<graphic url=\"scan.png\" width=\"640px\" height=\"480px\"/>"));
        QVERIFY(xml.contains("<p><lb facs=\"#s1z2\"/>Second &amp; last</p>"));
        bool missing = false;
        const QString complaint = ExchangeTest::ValidateTei(dir + "/letter.tei.xml", &missing);
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the document was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void imageUrls_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("beside") << "/w/p/a.png" << "/w/p" << "a.png";
        // Path segments are percent-encoded as UTF-8. With no base, the URL is an absolute file
        // URL.
        QTest::newRow("blank and accent") << "/w/p/Brief \u00e9.png" << "/w/p" << "Brief%20%C3%A9.png";
        QTest::newRow("folder up") << "/w/scans/a.png" << "/w/p" << "../scans/a.png";
        QTest::newRow("no base") << "/w/scans/a b.png" << "" << "file:///w/scans/a%20b.png";
    }
    void imageUrls()
    {
        QFETCH(QString, image);
        QFETCH(QString, base);
        QFETCH(QString, url);
        QCOMPARE(TeiWriter::ImageUrl(image, base), url);
    }
};

QUILLORA_TEST_MAIN(TestTeiExport)
#include "tst_teiexport.moc"
