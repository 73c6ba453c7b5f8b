// Editorial marks (Unclear, Deleted, Added, Supplied): kept in the RTF as named character
// styles (read back, and kept by LibreOffice), shown without being a real underline, and
// exported to TEI as <unclear>, <del>, <add> and <supplied>.
#include "exchangetesthelpers.h"

#include "../editor/rtftesthelpers.h"
#include "editor/editorialmark.h"
#include "editor/rtfreader.h"
#include "editor/rtfwriter.h"
#include "editor/textformat.h"
#include "exchange/edition.h"
#include "exchange/teiwriter.h"

namespace {
// "plain unclear deleted added supplied bold-unclear end", each word in its mark.
void BuildMarked(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontPointSize(12);
    c.insertText(QStringLiteral("plain "), plain);
    // Marks are numbered 1 to EditorialMarks::Count, and 0 means no mark, as Expected shows. Each
    // word is the lowercased mark name, so Expected depends on how the names are spelled.
    for (int mark = 1; mark <= EditorialMarks::Count; ++mark) {
        QTextCharFormat f = plain;
        EditorialMarks::Set(f, mark);
        c.insertText(EditorialMarks::Name(mark).toLower(), f);
        c.insertText(QStringLiteral(" "), plain);
    }
    QTextCharFormat boldUnclear = plain;
    boldUnclear.setFontWeight(QFont::Bold);
    EditorialMarks::Set(boldUnclear, EditorialMarks::Unclear);
    c.insertText(QStringLiteral("dim"), boldUnclear);
    c.insertText(QStringLiteral(" end"), plain);
}

// The mark of each word of the first paragraph.
QStringList MarksOf(const QTextDocument &doc)
{
    QStringList out;
    // Only the first block is read. Fragments holding only spaces trim to empty and are dropped,
    // so each entry is one word written as word:mark:underline type.
    for (QTextBlock::iterator it = doc.firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QString text = f.text().trimmed();
        if (!text.isEmpty())
            out << text + u':' + QString::number(EditorialMarks::Of(f.charFormat())) + u':' +
                       QString::number(TextFormat::underlineType(f.charFormat()));
    }
    return out;
}

// Underline type is 0 everywhere, so no mark may be stored as a text underline. dim carries mark 1
// although it is also bold.
const QStringList Expected{"plain:0:0", "unclear:1:0", "deleted:2:0", "added:3:0", "supplied:4:0", "dim:1:0", "end:0:0"};
} // namespace

class TestEditorialMarks : public QObject {
    Q_OBJECT
private slots:
    void rtfKeepsMarksAsNamedStyles()
    {
        QTextDocument doc;
        BuildMarked(doc);
        const QByteArray rtf = RtfWriter().toRtf(&doc);
        // The named style entries are matched as exact strings, so a change in the writer's style
        // numbers or names breaks this check.
        QVERIFY(rtf.contains("{\\*\\cs201\\additive Unclear;}"));
        QVERIFY(rtf.contains("{\\*\\cs204\\additive Supplied;}"));
        QVERIFY(!rtf.contains("\\ul"));
        QTextDocument back;
        QVERIFY(RtfReader().read(rtf, &back));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QStringList marks = MarksOf(back);
        marks.removeAll(QString()); // runs split differently are compared word by word
        QCOMPARE(marks, Expected);
        // The look goes with the mark: an underline of its own style, no text underline.
        QTextCursor c(&back);
        // "plain " is 6 characters, so position 8 lies inside "unclear", and the cursor reports
        // the format of that run.
        c.setPosition(8);
        QCOMPARE(c.charFormat().underlineStyle(), QTextCharFormat::DotLine);
    }

    void libreOfficeKeepsTheStyleNames()
    {
        if (!RtfTest::haveLibreOffice())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString dir = TestEnv::FreshFolder(QStringLiteral("lo-marks"));
        QTextDocument doc;
        BuildMarked(doc);
        QVERIFY(TestEnv::WriteFile(dir + "/marks.rtf", RtfWriter().toRtf(&doc)));
        QString log;
        // The file is converted from RTF to RTF, so only what LibreOffice keeps of the styles
        // reaches the output.
        const QString out = RtfTest::convertWithLibreOffice(dir + "/marks.rtf", QStringLiteral("rtf"), dir + "/out", &log);
        QVERIFY2(!out.isEmpty(), qPrintable(log));
        QTextDocument back;
        QVERIFY(RtfReader().read(TestEnv::ReadFile(out), &back));
        // Trimmed, so whitespace added at either end by the conversion does not count.
        QCOMPARE(back.toPlainText().trimmed(), doc.toPlainText());
        QCOMPARE(MarksOf(back), Expected);
    }

    void teiHasTheEditorialElements()
    {
        using namespace ExchangeTest;
        const QString dir = TestEnv::FreshFolder(QStringLiteral("tei-marks"));
        QTextDocument doc;
        BuildMarked(doc);
        QString error;
        const QString file = dir + "/marks.xml";
        // The document is read as a single edition text with dir as its base; a default TTeiInfo
        // is enough here.
        QVERIFY(TeiWriter::WriteFile(file, {Edition::Read(doc, dir)}, TTeiInfo(), &error));
        const QByteArray xml = TestEnv::ReadFile(file);
        // In the bold Unclear word the mark element wraps the hi element, not the other way round.
        QVERIFY2(xml.contains("<p>plain <unclear>unclear</unclear> <del>deleted</del> <add>added</add> "
                              "<supplied>supplied</supplied> <unclear><hi rend=\"bold\">dim</hi></unclear> end</p>"),
                 xml.constData());
        bool missing = false;
        const QString complaint = ValidateTei(file, &missing);
        // The skip comes after the content checks, so the element checks still run when no
        // validator is present.
        if (missing)
            QSKIP("jing or tei_all.rng is missing: the document was not validated");
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }
};

QUILLORA_TEST_MAIN(TestEditorialMarks)
#include "tst_editorialmarks.moc"
