/*
 * Checks the plain-text codec in both directions between raw bytes and a QTextDocument. read fills
 * the document from a QIODevice, and write and encode turn a document back into bytes. The read
 * rows pair input bytes with the paragraph texts they must give, covering byte order marks, a
 * single-byte fallback and the three line-end styles. The last test runs encode and then read and
 * checks that the text is unchanged.
 */
#include "editor/plaintextcodec.h"
#include "testenv.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestPlainTextCodec : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write();
    void roundTrip();
};

void TestPlainTextCodec::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("ascii") << QByteArray("one\ntwo\n") << QStringList{"one", "two"};
    QTest::newRow("utf-8 without bom") << QByteArray("Łódź €\n") << QStringList{"Łódź €"};
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBFŁódź") << QStringList{"Łódź"};
    QTest::newRow("utf-16 le with bom") << QByteArray("\xFF\xFE\x41\x01\x0A\x00\x62\x00", 8) << QStringList{"Ł", "b"};
    QTest::newRow("utf-16 be with bom") << QByteArray("\xFE\xFF\x01\x41\x00\x0D\x00\x0A\x00\x62", 10)
                                        << QStringList{"Ł", "b"};
    QTest::newRow("not utf-8: windows-1252") << QByteArray("caf\xE9 \x80 \x93q\x94") << QStringList{"café € “q”"};
    // A single invalid byte switches the whole input to the fallback, so even its valid multi-byte
    // sequences come out as one character per byte.
    QTest::newRow("one broken byte in utf-8 text") << QByteArray("Łódź \xE9") << QStringList{"Å\u0081Ã³dÅº é"};
    QTest::newRow("windows line ends") << QByteArray("a\r\nb\r\n\r\nc") << QStringList{"a", "b", "", "c"};
    QTest::newRow("old mac line ends") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // Two line ends give one empty last paragraph, because only the final line end is dropped.
    QTest::newRow("only the last line end is dropped") << QByteArray("a\n\n") << QStringList{"a", ""};
    // Empty input still gives one empty block, since a QTextDocument always holds at least one.
    QTest::newRow("empty") << QByteArray() << QStringList{""};
    QTest::newRow("tabs stay") << QByteArray("a\tb") << QStringList{"a\tb"};
}

void TestPlainTextCodec::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, paragraphs);
    QBuffer buffer(&bytes);
    QTextDocument doc;
    // Filled first, so the test shows that read replaces the content instead of appending to it.
    QTextCursor(&doc).insertText(QStringLiteral("old content"));
    QString error;
    QVERIFY(PlainTextCodec::read(&buffer, &doc, &error));
    QStringList got;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        got << b.text();
    QCOMPARE(got, paragraphs);
}

void TestPlainTextCodec::write()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // A Unicode line separator breaks the line inside one paragraph without starting a new block.
    c.insertText(QStringLiteral("Łódź\tline") + QChar(QChar::LineSeparator) + QStringLiteral("break"));
    c.insertBlock();
    // The picture's file does not exist; write only meets its object character in the text.
    c.insertImage(QStringLiteral("nothing.png"));
    c.insertText(QStringLiteral("after picture 😀"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QString error;
    QVERIFY(PlainTextCodec::write(&buffer, &doc, &error));
    // UTF-8 without a BOM; a line break becomes a line end; pictures are left out.
    QCOMPARE(bytes, QByteArray("Łódź\tline\nbreak\nafter picture 😀\n"));
}

void TestPlainTextCodec::roundTrip()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("first\n\nthird  with blanks  \nΕλληνικά"));
    const QByteArray bytes = PlainTextCodec::encode(&doc);
    QTextDocument back;
    QBuffer buffer;
    buffer.setData(bytes);
    // A null error pointer must be accepted.
    QVERIFY(PlainTextCodec::read(&buffer, &back, nullptr));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    // The empty second paragraph survives, and so do the doubled and trailing blanks: four blocks
    // in all.
    QCOMPARE(back.blockCount(), 4);
}

QUILLORA_TEST_MAIN(TestPlainTextCodec)
#include "tst_plaintextcodec.moc"
