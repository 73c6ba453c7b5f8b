// Unicode blocks and names from ICU, search by name, the character as RTF, and the
// special-characters window driven as the user does.
#include "testenv.h"
#include "typingaids/charmap.h"
#include "typingaids/specialcharsform.h"
#include "typingaids/unicodechars.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include "editor/rtfreader.h"

namespace {
// Gives char32_t values the type of the unsigned literals (such as 0x370u) that QCOMPARE checks
// them against, since QCOMPARE needs both sides of one type.
uint U(char32_t c)
{
    return uint(c);
}
} // namespace

class TestUnicodeChars : public QObject {
    Q_OBJECT
private slots:
    // The offered list has thirty blocks, from Basic Latin at 0 to the block starting at 0xFFF0;
    // OfferedBlockOf returns an index into that list, or -1 for a block that is left out, which
    // BlockNameOf can still name.
    void offeredBlocksComeFromIcu()
    {
        const QList<UnicodeChars::Block> &blocks = UnicodeChars::OfferedBlocks();
        QCOMPARE(blocks.size(), 30);
        QCOMPARE(blocks.first().name, QStringLiteral("Basic Latin"));
        QCOMPARE(U(blocks.first().first), 0u);
        const int greek = UnicodeChars::OfferedBlockOf(0x3B1);
        QVERIFY(greek > 0);
        QCOMPARE(blocks[greek].name, QStringLiteral("Greek and Coptic"));
        QCOMPARE(U(blocks[greek].first), 0x370u);
        QCOMPARE(U(blocks.last().first), 0xFFF0u);
        // Code 233 (é) falls in the block that starts at 0x80.
        QCOMPARE(U(blocks[UnicodeChars::OfferedBlockOf(233)].first), 0x80u);
        // Cyrillic Supplement is not offered.
        QCOMPARE(UnicodeChars::OfferedBlockOf(0x500), -1);
        QCOMPARE(UnicodeChars::BlockNameOf(0x500), QStringLiteral("Cyrillic Supplement"));
    }

    // Each query must find its character within the first 50 hits; the last row checks that "eur"
    // matches as the start of a word when no name holds it as a whole word.
    void searchByName_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<uint>("expected");
        QTest::newRow("e acute") << "e acute" << 0xE9u;
        QTest::newRow("thorn") << "thorn" << 0xFEu;
        QTest::newRow("long s") << "long s" << 0x17Fu;
        QTest::newRow("p with stroke through descender") << "small p stroke descender" << 0xA751u;
        QTest::newRow("r rotunda") << "r rotunda" << 0xA75Bu;
        QTest::newRow("prefix when no whole word") << "eur" << 0x20ACu;
    }
    void searchByName()
    {
        QFETCH(QString, query);
        QFETCH(uint, expected);
        const QList<char32_t> found = UnicodeChars::FindByName(query, 50);
        QVERIFY2(found.contains(char32_t(expected)), qPrintable(query));
        // A name that matches nothing gives an empty list, here with the default limit.
        QVERIFY(UnicodeChars::FindByName(QStringLiteral("nosuchcharactername")).isEmpty());
    }

    void firstHitIsTheShortestName()
    {
        QCOMPARE(U(UnicodeChars::FindByName(QStringLiteral("long s")).first()), 0x17Fu);
        QCOMPARE(UnicodeChars::CharName(0x17F), QStringLiteral("LATIN SMALL LETTER LONG S"));
    }

    void rtfFragment_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("brace") << uint('{') << QByteArray("{\\rtf1 {\\fonttbl{\\f0 Serif;}}\\uc1\\f0 \\{}") << "{";
        QTest::newRow("backslash") << uint('\\') << QByteArray("{\\rtf1 {\\fonttbl{\\f0 Serif;}}\\uc1\\f0 \\\\}") << "\\";
        QTest::newRow("euro") << 8364u << QByteArray("{\\rtf1 {\\fonttbl{\\f0 Serif;}}\\uc1\\f0\\u8364?}") << "€";
        QTest::newRow("above 32767") << 0xA751u << QByteArray("{\\rtf1 {\\fonttbl{\\f0 Serif;}}\\uc1\\f0\\u-22703?}")
                                     << "ꝑ";
    }
    void rtfFragment()
    {
        QFETCH(uint, code);
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        // The fragment must match byte for byte and also read back into the same single character.
        QCOMPARE(UnicodeChars::CharacterRtf(QStringLiteral("Serif"), code), rtf);
        QTextDocument doc;
        QVERIFY(RtfReader().read(rtf, &doc));
        QCOMPARE(doc.toPlainText(), text);
    }

    void windowFollowsBlocksAndSelection()
    {
        TSpecialCharsForm form;
        form.show();
        TCharMap *map = form.CharMap();
        QComboBox *filter = form.cbFilter();
        QCOMPARE(filter->itemText(0), QStringLiteral("(none)"));
        QCOMPARE(filter->currentText(), QStringLiteral("Basic Latin"));

        // Choosing a block makes its first character the current cell, at the top.
        const int greek = filter->findText(QStringLiteral("Greek and Coptic"));
        filter->setCurrentIndex(greek);
        // setCurrentIndex alone does not emit activated, which QComboBox sends only on a user's
        // pick, so the test emits it as the pick would.
        emit filter->activated(greek);
        QCOMPARE(U(map->CurrentChar()), 0x370u);
        // Cells count from code 32, so the cell index is code - 32; with 16 columns, 0x370 - 32 =
        // 848 gives row 53 and column 0.
        QCOMPARE(map->CurrentRow(), (0x370 - 32) / map->Columns());
        QCOMPARE(map->CurrentColumn(), (0x370 - 32) % map->Columns());
        QCOMPARE(map->TopRow(), map->CurrentRow());

        // Moving the current character also moves the filter to its block and fills the shortcut
        // (hex code), the preview and the lower-case name.
        map->SetCurrentChar(233);
        QCOMPARE(filter->currentText(), QStringLiteral("Latin 1 Supplement"));
        QCOMPARE(form.lblKeyCode()->text(), QStringLiteral("Keyboard shortcut: Ctrl+Shift+U e9"));
        QCOMPARE(form.Preview()->text(), QStringLiteral("é"));
        QCOMPARE(form.lblCharName()->text(), QStringLiteral("latin small letter e with acute"));
        // A character outside every offered block leaves the filter on "(none)".
        map->SetCurrentChar(0x500);
        QCOMPARE(filter->currentText(), QStringLiteral("(none)"));

        // Search by name moves the map to the first hit.
        form.Search(QStringLiteral("thorn"));
        QVERIFY(form.SearchResults()->count() >= 2);
        QCOMPARE(U(map->CurrentChar()), 0xFEu);
    }

    void doubleClickInsertsAndHides()
    {
        TSpecialCharsForm form;
        // A fixed font lets the emitted RTF be compared with CharacterRtf for that same font.
        form.SetMapFont(QStringLiteral("DejaVu Serif"));
        form.show();
        // Cell positions are only meaningful once the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy inserted(&form, &TSpecialCharsForm::InsertRequested);
        TCharMap *map = form.CharMap();
        map->SetCurrentChar('A');
        // The cell of '{' (code 123) in the row of 'A' or below: click the cell itself.
        map->SetCurrentChar('{');
        // The row counts from the top visible row, and the click goes to the cell's centre; with a
        // 30-pixel cell, column 3 gives x = 3 * 30 + 15 = 105.
        const int row = map->CurrentRow() - map->TopRow();
        const QPoint centre(map->CurrentColumn() * map->CellSize() + map->CellSize() / 2,
                            row * map->CellSize() + map->CellSize() / 2);
        QTest::mouseDClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        // One double click must emit exactly one insert request, carrying the character's RTF, and
        // hide the form.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().first().toByteArray(), UnicodeChars::CharacterRtf(QStringLiteral("DejaVu Serif"), '{'));
        QVERIFY(!form.isVisible());
    }
};

QUILLORA_TEST_MAIN(TestUnicodeChars)
#include "tst_unicodechars.moc"
