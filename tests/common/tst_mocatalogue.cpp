// The header of a gettext catalogue: read from a catalogue msgfmt made, from
// one of either byte order, and refused whole when the bytes lie about sizes.
#include "common/mocatalogue.h"
#include "testenv.h"

#include <QProcess>
#include <QtEndian>

namespace {
// A catalogue of (original, translation) pairs in the given byte order.
QByteArray Catalogue(const QList<QPair<QByteArray, QByteArray>> &entries, bool bigEndian, quint32 magic = 0x950412de,
                     quint32 revision = 0)
{
    // Seven header words (28 bytes) come first, then the original-string table, the translation
    // table and the string pool. For two entries the tables start at 28 and 44 and the strings at
    // 60.
    QByteArray out;
    // Writes one 32-bit word in the chosen byte order, so every header and table field follows the
    // same order.
    auto word = [&](quint32 v) {
        char b[4];
        if (bigEndian)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const quint32 n = quint32(entries.size());
    // Each table entry is a length word plus an offset word, 8 bytes in all. The translation table
    // therefore begins 8n bytes after the original table, and the strings begin 8n bytes after
    // that.
    const quint32 originals = 28, translations = originals + 8 * n;
    quint32 strings = translations + 8 * n;
    word(magic);
    word(revision);
    word(n);
    word(originals);
    word(translations);
    // Hash table size and offset stay zero, so the catalogue carries no hash table.
    word(0);
    word(0);
    QByteArray pool;
    QList<quint32> offsets;
    // The pool holds all originals, then all translations, each followed by a NUL. offsets keeps
    // that order: entry i's original is at index i and its translation at n + i. With {"", header}
    // first, the empty original sits at 60 and "Open" at 61.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto &e : entries) {
            const QByteArray &s = pass == 0 ? e.first : e.second;
            offsets.append(strings + quint32(pool.size()));
            pool += s + '\0';
        }
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < entries.size(); ++i) {
            const auto &e = entries[i];
            // The length word leaves out the NUL that the pool stores after each string.
            word(quint32((pass == 0 ? e.first : e.second).size()));
            word(offsets[pass * entries.size() + i]);
        }
    return out + pool;
}

// The extra spaces around the translator's name check that values come back trimmed, as
// eitherByteOrder expects.
const QByteArray kHeader = "Project-Id-Version: Quillora 2.5\n"
                           "PO-Revision-Date: 2026-12-01 10:00+0100\n"
                           "Original-Translator:  Jan Smit \n"
                           "Content-Type: text/plain; charset=UTF-8\n";
}

class TestMoCatalogue : public QObject {
    Q_OBJECT
private slots:
    void catalogueFromMsgfmt()
    {
        const QString dir = TestEnv::FreshFolder();
        TestEnv::WriteFile(dir + "/nl.po", "msgid \"\"\n"
                                           "msgstr \"\"\n"
                                           "\"Project-Id-Version: Quillora 2.5\\n\"\n"
                                           "\"PO-Revision-Date: 2026-12-01 10:00+0100\\n\"\n"
                                           "\"Original-Translator: Jan Smit\\n\"\n"
                                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                           "msgid \"Open\"\nmsgstr \"Openen\"\n");
        QProcess msgfmt;
        msgfmt.start("msgfmt", {"-o", dir + "/default.mo", dir + "/nl.po"});
        // waitForFinished also returns false when msgfmt cannot be started, so a missing tool
        // skips the test instead of failing it.
        if (!msgfmt.waitForFinished() || msgfmt.exitCode() != 0)
            QSKIP("msgfmt (gettext) is needed to make the catalogue");
        // Keys come back in upper case, whatever case the catalogue used.
        const auto fields = MoCatalogue::ReadHeaderFile(dir + "/default.mo");
        QVERIFY(fields);
        QCOMPARE(fields->value("PROJECT-ID-VERSION"), QString("Quillora 2.5"));
        QCOMPARE(fields->value("ORIGINAL-TRANSLATOR"), QString("Jan Smit"));
        QCOMPARE(fields->value("PO-REVISION-DATE"), QString("2026-12-01 10:00+0100"));
        // A file that does not exist gives no result, rather than an empty field list.
        QVERIFY(!MoCatalogue::ReadHeaderFile(dir + "/missing.mo"));
    }

    void eitherByteOrder_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian") << false;
        QTest::newRow("big-endian") << true;
    }
    void eitherByteOrder()
    {
        QFETCH(bool, bigEndian);
        // The header is the translation of the empty original, which is where msgfmt stores it
        // too.
        const auto fields = MoCatalogue::ReadHeader(Catalogue({{"", kHeader}, {"Open", "Openen"}}, bigEndian));
        QVERIFY(fields);
        QCOMPARE(fields->value("ORIGINAL-TRANSLATOR"), QString("Jan Smit"));
        QCOMPARE(fields->value("CONTENT-TYPE"), QString("text/plain; charset=UTF-8"));
    }

    void noHeader()
    {
        // A catalogue with no entries, or with no empty original, is accepted and gives an empty
        // field list, unlike the refused ones below.
        const auto none = MoCatalogue::ReadHeader(Catalogue({}, false));
        QVERIFY(none && none->isEmpty());
        const auto withoutHeader = MoCatalogue::ReadHeader(Catalogue({{"Open", "Openen"}}, false));
        QVERIFY(withoutHeader && withoutHeader->isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = Catalogue({{"", kHeader}, {"Open", "Openen"}}, false);
        // Overwrites one little-endian word of the good catalogue at a byte offset; the good
        // catalogue is itself little-endian.
        auto patched = [&](int offset, quint32 value) {
            QByteArray b = good;
            qToLittleEndian(value, b.data() + offset);
            return b;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("three bytes") << good.left(3);
        QTest::newRow("not a catalogue") << QByteArray("msgid \"\"\nmsgstr \"\"\n");
        // Puts 2 in the upper 16 bits of the revision word.
        QTest::newRow("revision 2") << Catalogue({{"", kHeader}}, false, 0x950412de, 2u << 16);
        // Byte 8 holds the entry count. 0x20000000 entries need 8 × 0x20000000 = 2^32 bytes per
        // table, far more than the bytes present.
        QTest::newRow("count past the end") << patched(8, 0x20000000);
        // 0xffffffff entries times 8 bytes no longer fits in 32 bits.
        QTest::newRow("count wraps the table size") << patched(8, 0xffffffff);
        // Byte 16 holds the translation table's offset.
        QTest::newRow("table past the end") << patched(16, 0xfffffff0);
        // With two entries the translation table starts at 44 = 28 + 16. Its first entry belongs
        // to the header: the length is at 44 and the offset at 48.
        QTest::newRow("header length past the end") << patched(28 + 16, 0x7fffffff);
        QTest::newRow("header offset past the end") << patched(28 + 16 + 4, 0xfffffffc);
        QTest::newRow("cut in the strings") << good.left(good.size() - 20);
        // Forty bytes end partway through the original table, which spans bytes 28 to 43.
        QTest::newRow("cut in the tables") << good.left(40);
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!MoCatalogue::ReadHeader(bytes));
    }
};

QUILLORA_TEST_MAIN(TestMoCatalogue)
#include "tst_mocatalogue.moc"
