// PAGE XML: the files of three anchored images written beside them, validated with
// xmllint against the 2019-07-15 schema, read back into the same text and anchors;
// files of older and newer versions read, broken ones refused with a message.
#include "exchangetesthelpers.h"

#include "exchange/edition.h"
#include "exchange/pagexml.h"

#include <QFile>

// Registers TPagePage as a meta type.
Q_DECLARE_METATYPE(TPagePage)

class TestPageXml : public QObject {
    Q_OBJECT
private:
    // The folder of the last fixture. threePages sets it and the tests build expected paths from
    // it, so threePages must run first in each test.
    QString m_dir;

    // Five paragraphs over three images. p1.png gets three lines in two paragraphs; "Second line
    // and " is 16 characters, so the second line starts at 16 and has no baseline. One paragraph
    // has no anchor.
    QList<TEditionText> threePages()
    {
        using namespace ExchangeTest;
        m_dir = TestEnv::FreshFolder(QStringLiteral("pages"));
        WriteImage(m_dir + "/p1.png", QSize(800, 1000));
        WriteImage(m_dir + "/p 2.png", QSize(900, 1100));
        WriteImage(m_dir + "/p3.jpg", QSize(700, 900));
        QTextDocument doc;
        AddParagraph(doc, QStringLiteral("First line of one"), {Anchor("p1.png", 100)});
        AddParagraph(doc, QStringLiteral("Second line and third line"),
                     {Anchor("p1.png", 160), Anchor("p1.png", 220, 16, false)});
        // Markup characters, a CDATA end, a control character and Hebrew test escaping, and the
        // image name with a space tests file naming.
        AddParagraph(doc, QStringLiteral("<b> & ]]> \x01 \u05e9\u05dc\u05d5\u05dd"), {Anchor("p 2.png", 90)});
        AddParagraph(doc, QStringLiteral("Unanchored words"), {});
        AddParagraph(doc, QStringLiteral("Page three"), {Anchor("p3.jpg", 40)});
        return {Edition::Read(doc, m_dir)};
    }

private slots:
    void exportedFilesAreValid()
    {
        const QList<TEditionText> texts = threePages();
        QStringList written;
        QString error;
        QVERIFY2(PageXml::WriteFiles(texts, &written, &error), qPrintable(error));
        // One file per image, in image order, in a page subfolder, named after the image with .xml
        // added. The unanchored paragraph produces no file.
        QCOMPARE(written, (QStringList{m_dir + "/page/p1.png.xml", m_dir + "/page/p 2.png.xml",
                                       m_dir + "/page/p3.jpg.xml"}));
        const QByteArray first = TestEnv::ReadFile(written[0]);
        QVERIFY(first.contains("imageFilename=\"p1.png\" imageWidth=\"800\" imageHeight=\"1000\""));
        // Each paragraph becomes a region and each anchor a line, so p1.png gets three lines in
        // two regions.
        QCOMPARE(first.count("<TextLine "), 3);
        QCOMPARE(first.count("<TextRegion "), 2);
        // The box is written as four corners clockwise from the top left: top 100 gives 50,100
        // 650,100 650,140 50,140.
        QVERIFY(first.contains("<Coords points=\"50,100 650,100 650,140 50,140\"/>"));
        QVERIFY(first.contains("<Baseline points=\"50,132 650,134\"/>"));
        // The paragraph text is cut at the second anchor's start, 16, and the space at the cut is
        // part of neither line.
        QVERIFY(first.contains("<Unicode>Second line and</Unicode>"));
        QVERIFY(first.contains("<Unicode>third line</Unicode>"));
        // The control character is dropped, which leaves two spaces, and the markup characters are
        // escaped, with > written as &gt; in the CDATA end.
        QVERIFY(TestEnv::ReadFile(written[1]).contains("<Unicode>&lt;b&gt; &amp; ]]&gt;  \u05e9\u05dc\u05d5\u05dd</Unicode>"));

        bool missing = false;
        const QString complaint = ExchangeTest::ValidatePage(written, &missing);
        if (missing)
            QSKIP("xmllint or the PAGE schema is missing: the files were not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void importGivesBackTextAndAnchors()
    {
        const QList<TEditionText> texts = threePages();
        QStringList written;
        QString error;
        QVERIFY(PageXml::WriteFiles(texts, &written, &error));
        TPagePage page;
        QVERIFY2(PageXml::ReadFile(written[0], &page, &error), qPrintable(error));
        QCOMPARE(page.ImageFile, QStringLiteral("p1.png"));
        QCOMPARE(page.Size, QSize(800, 1000));
        QTextDocument doc;
        // Takes the absolute image path, page 1 and the base folder. Each line becomes its own
        // paragraph, so the two lines of the second paragraph come back as separate paragraphs.
        PageXml::InsertLines(doc, page, m_dir + "/p1.png", 1, m_dir);
        QCOMPARE(doc.toPlainText(), QStringLiteral("First line of one\nSecond line and\nthird line"));
        // The lines' anchors are those exported.
        const TEditionText back = Edition::Read(doc, m_dir);
        const QList<TLineAnchor> source{texts[0].Paragraphs[0].Anchors[0], texts[0].Paragraphs[1].Anchors[0],
                                        texts[0].Paragraphs[1].Anchors[1]};
        QCOMPARE(back.Paragraphs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // value(0) gives a default anchor instead of failing when a paragraph has none.
            const TLineAnchor &a = back.Paragraphs[i].Anchors.value(0);
            // Edition::Read gives absolute image paths, while the document stores them relative to
            // the base folder, as checked at the end.
            QCOMPARE(a.Image, m_dir + "/p1.png");
            QCOMPARE(a.Box, source[i].Box);
            QCOMPARE(a.Baseline, source[i].Baseline);
        }
        // Written into the document relative to the text's folder.
        QCOMPARE(LineAnchors::Of(doc.firstBlock().blockFormat()).value(0).Image, QStringLiteral("p1.png"));
    }

    void readsOtherVersions_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("box");
        // Older and newer namespaces are read. The line's text comes from its own TextEquiv, not
        // its words'; points may be child elements; and when there are several TextEquivs, the
        // first is taken.
        QTest::newRow("2013 with words") << QByteArray(
            "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2013-07-15\"><Page "
            "imageFilename=\"a.png\" imageWidth=\"10\" imageHeight=\"10\"><TextRegion id=\"r\"><Coords "
            "points=\"0,0 9,0 9,9\"/><TextLine id=\"l\"><Coords points=\"1,2 8,2 8,6 1,6\"/><Word id=\"w\"><Coords "
            "points=\"1,2 3,5\"/><TextEquiv><Unicode>word</Unicode></TextEquiv></Word><TextEquiv><Unicode>the "
            "line</Unicode></TextEquiv></TextLine></TextRegion></Page></PcGts>")
                                         << "the line" << QRect(1, 2, 7, 4);
        QTest::newRow("2010 with points as elements") << QByteArray(
            "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\"><Page "
            "imageFilename=\"a.tif\" imageWidth=\"10\" imageHeight=\"10\"><TextRegion id=\"r\"><TextLine "
            "id=\"l\"><Coords><Point x=\"2\" y=\"3\"/><Point x=\"7\" y=\"8\"/></Coords><TextEquiv><Unicode>old</"
            "Unicode></TextEquiv></TextLine></TextRegion></Page></PcGts>")
                                                      << "old" << QRect(2, 3, 6, 6);
        QTest::newRow("2024") << QByteArray(
            "<?xml version=\"1.0\"?><PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2024-02-01\">"
            "<Metadata/><Page imageFilename=\"a.png\" imageWidth=\"10\" imageHeight=\"10\"><TextRegion id=\"r\"><Coords "
            "points=\"0,0 9,9\"/><TextLine id=\"l\"><Coords points=\"0,0 5,0 5,4 0,4\"/><Baseline points=\"0,3 "
            "5,3\"/><TextEquiv index=\"1\"><Unicode>new &amp; next</Unicode></TextEquiv><TextEquiv "
            "index=\"2\"><Unicode>other</Unicode></TextEquiv></TextLine></TextRegion></Page></PcGts>")
                              << "new & next" << QRect(0, 0, 5, 4);
    }
    void readsOtherVersions()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, text);
        QFETCH(QRect, box);
        TPagePage page;
        QString error;
        QVERIFY2(PageXml::Read(xml, &page, &error), qPrintable(error));
        QCOMPARE(page.Lines.size(), 1);
        QCOMPARE(page.Lines[0].Text, text);
        QCOMPARE(page.Lines[0].Box, box);
    }

    void brokenFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Each must fail with a non-empty message: no data, cut-off XML, a root element from
        // another format, and a coordinate that is not a number.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut off") << QByteArray(
            "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\"><Page imageFilename=\"a\"");
        QTest::newRow("another format") << QByteArray("<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"/>");
        QTest::newRow("damaged points") << QByteArray(
            "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\"><Page><TextRegion><TextLine>"
            "<Coords points=\"1,x 2\"/></TextLine></TextRegion></Page></PcGts>");
    }
    void brokenFilesAreRefused()
    {
        QFETCH(QByteArray, xml);
        TPagePage page;
        QString error;
        QVERIFY(!PageXml::Read(xml, &page, &error));
        QVERIFY(!error.isEmpty());
    }

    void fileNames()
    {
        QCOMPARE(PageXml::FileFor("/w/scans/a b.jpg"), QStringLiteral("/w/scans/page/a b.jpg.xml"));
        // For an image with several pages, the page number is added in brackets, padded with zeros
        // to three digits.
        QCOMPARE(PageXml::FileFor("/w/scans/book.tif", 2), QStringLiteral("/w/scans/page/book.tif [p. 002].xml"));
    }
};

QUILLORA_TEST_MAIN(TestPageXml)
#include "tst_pagexml.moc"
