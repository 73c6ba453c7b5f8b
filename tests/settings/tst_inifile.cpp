/*
 * Qt tests for IniFile and IniStorage. IniFile is an INI document held in memory: it is loaded
 * from bytes or a file, read and edited by section and key, and written back with toData or save.
 * IniStorage maps backslash paths onto the sections and keys of its file(). The tests cover names
 * that ignore case but keep their spelling, the kept line ending, lines that do not parse being
 * kept in place, trimming of values, and a save that replaces the file whole or fails with a
 * reason and leaves the old file. They also cover indexed lookups in a huge section and
 * IniStorage's rules for paths, lists, integers and erasing subsections.
 */
#include "settings/inifile.h"
#include "settings/inistorage.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void namesIgnoreCaseValuesKept()
    {
        IniFile ini;
        // The data has two spellings of the section name and CRLF endings, and there are blanks
        // around "15" that the value must not keep.
        ini.loadFromData("[TMainForm]\r\nZoomStep = 15 \r\nHelpFile=Help.CHM\r\n[tmainform\\Projects]\r\nCount=1\r\nItem0=Book\r\n");
        QCOMPARE(ini.value("tmainFORM", "zoomstep", ""), QStringLiteral("15"));
        QCOMPARE(ini.value("TMainForm", "HelpFile", ""), QStringLiteral("Help.CHM"));
        QCOMPARE(ini.value("TMainForm\\PROJECTS", "item0", ""), QStringLiteral("Book"));
        // A key written in another case changes the existing key: keys keeps the loaded spelling
        // and gains no new entry.
        ini.setValue("TMAINFORM", "zoomSTEP", "20");
        QCOMPARE(ini.keys("TMainForm"), (QStringList{"ZoomStep", "HelpFile"}));
        // the line ending of the loaded file is kept
        QVERIFY(ini.toData().contains("ZoomStep=20\r\n"));
    }

    void brokenLinesAreKeptAndSkipped()
    {
        // The data holds one of each broken kind: text before any section, a header without its
        // closing bracket (so A=1 belongs to no TMainForm), a line without '=', and an empty key.
        QByteArray data = "junk before any section\n[TMainForm\nA=1\n[TMainForm]\nnoequals\nB=2\n=novalue\n";
        // The length 9 is given because the bytes contain a NUL, which would otherwise end the
        // literal.
        data += QByteArray("bin\x01\x02\x00zz", 9) + "\n";
        data += "C=" + QByteArray(2 * 1024 * 1024, 'x') + "\n";
        // The bytes 0xff 0xfe are not valid UTF-8 and are expected to read back as Latin-1.
        data += "; a comment\nD=\xff\xfe latin\n";
        IniFile ini;
        ini.loadFromData(data);
        QCOMPARE(ini.value("TMainForm", "B", ""), QStringLiteral("2"));
        QCOMPARE(ini.value("TMainForm", "C", "").size(), 2 * 1024 * 1024);
        QCOMPARE(ini.value("TMainForm", "D", ""), QString::fromLatin1("\xff\xfe latin"));
        QVERIFY(ini.brokenLineCount() >= 4);
        // Everything not understood is written back in place.
        ini.setValue("TMainForm", "E", "5");
        const QByteArray out = ini.toData();
        // The unparsed start of the data is written back unchanged and in its place.
        QVERIFY(out.startsWith("junk before any section\n[TMainForm\nA=1\n"));
        QVERIFY(out.contains("noequals\n"));
        QVERIFY(out.contains(QByteArray("bin\x01\x02\x00zz", 9)));
        QVERIFY(out.contains("; a comment\n"));
        IniFile again;
        again.loadFromData(out);
        QCOMPARE(again.value("TMainForm", "E", ""), QStringLiteral("5"));
    }

    void valuesLoseLineBreaksAndEdgeBlanks()
    {
        IniFile ini;
        // A line break becomes a blank and the blanks at the edges go, so "  two\nlines  " reads
        // back as "two lines".
        ini.setValue("S", "K", "  two\nlines  ");
        QCOMPARE(ini.value("S", "K", ""), QStringLiteral("two lines"));
        // Greek text and a check mark must survive toData and loadFromData unchanged.
        ini.setValue("S", "Unicode", QStringLiteral("Ελληνικά ✓"));
        IniFile back;
        back.loadFromData(ini.toData());
        QCOMPARE(back.value("S", "Unicode", ""), QStringLiteral("Ελληνικά ✓"));
    }

    void saveReplacesAtomicallyAndReportsFailure()
    {
        const QString dir = TestEnv::FreshFolder();
        const QString path = dir + "/Quillora.ini";
        IniFile ini;
        ini.setValue("TMainForm", "A", "1");
        QVERIFY(ini.save(path));
        ini.setValue("TMainForm", "A", "2");
        QVERIFY(ini.save(path));
        IniFile back;
        QVERIFY(back.load(path));
        QCOMPARE(back.value("TMainForm", "A", ""), QStringLiteral("2"));
        // Only the INI file remains, so the save leaves no temporary file behind.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"Quillora.ini"});

        // A folder that cannot be written: the flush fails, says why, and the old file stays.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ini.setValue("TMainForm", "A", "3");
        const bool saved = ini.save(path);
        // Permissions are restored before any check can return early, so the folder is writable
        // again whatever the outcome.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (saved)
            QSKIP("running as a user that may write into read-only folders (root)");
        QVERIFY(!ini.errorString().isEmpty());
        QVERIFY(back.load(path));
        QCOMPARE(back.value("TMainForm", "A", ""), QStringLiteral("2"));
    }

    // A full disk: Qt's error stays empty on a short write; the system's reason is given.
    void saveOnFullDiskSaysWhy()
    {
        // A 64 KiB file system made for this test; without root it cannot be mounted.
        TestEnv::ScratchMount disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root; a full disk cannot be made here");
        const QString path = disk.path() + "/Quillora.ini";
        IniFile ini;
        ini.setValue("TMainForm", "A", "1");
        QVERIFY(ini.save(path));
        // 4000 keys of 4 to 7 characters with 30-character values come to roughly 150,000 bytes,
        // well past the 65,536-byte disk.
        for (int i = 0; i < 4000; ++i)
            ini.setValue("TMainForm", QStringLiteral("Key%1").arg(i), QString(30, QLatin1Char('v')));
        QVERIFY(!ini.save(path));
        // The message must be the system's text for ENOSPC in the local encoding.
        QCOMPARE(ini.errorString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
        IniFile back;
        QVERIFY(back.load(path));
        // The old file still holds only A, and no partial or temporary file is left beside it.
        QCOMPARE(back.keys("TMainForm"), QStringList{"A"});
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{"Quillora.ini"});
    }

    // Keys are found through an index: a section of 40,000 keys, as the program
    // writes them, loads and answers in linear time (it took half a minute when
    // each key was looked up by walking the section). The bound is generous:
    // linear work takes well under a second here even on a loaded machine.
    void largeSectionLoadsInLinearTime()
    {
        QByteArray data = "[TMainForm]\n";
        for (int i = 0; i < 40000; ++i)
            data += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        QElapsedTimer timer;
        timer.start();
        IniFile ini;
        ini.loadFromData(data);
        // Every seventh key is looked up with different case, 5,715 lookups in all, timed together
        // with the load and the two writes.
        for (int i = 0; i < 40000; i += 7)
            QCOMPARE(ini.value("tmainform", QStringLiteral("KEY%1").arg(i), ""), QString::number(i));
        ini.setValue("TMainForm", "Key39999", "changed");
        ini.setValue("TMainForm", "New", "1");
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
        // The 40,000 loaded keys plus New.
        QCOMPARE(ini.keys("TMainForm").size(), 40001);
        QCOMPARE(ini.value("TMainForm", "key39999", ""), QStringLiteral("changed"));
        // After a delete, the other keys and the newly added one must still be found.
        ini.deleteKey("TMainForm", "Key0");
        QVERIFY(!ini.valueExists("TMainForm", "Key0"));
        QCOMPARE(ini.value("TMainForm", "Key1", ""), QStringLiteral("1"));
        QCOMPARE(ini.value("TMainForm", "New", ""), QStringLiteral("1"));
    }

    void saveIntoMissingFolderFails()
    {
        IniFile ini;
        ini.setValue("TMainForm", "A", "1");
        // The folder "gone" is never created, so the save has nowhere to write.
        QVERIFY(!ini.save(TestEnv::FreshFolder() + "/gone/Quillora.ini"));
        QVERIFY(!ini.errorString().isEmpty());
    }

    void pathsAndLists()
    {
        IniStorage s;
        // A path without a backslash lands in the TMainForm section.
        s.writeString("NoSection", "x");
        QCOMPARE(s.file().value("TMainForm", "NoSection", ""), QStringLiteral("x"));
        // The last part of a path is the key and the rest is the section.
        s.writeInteger("TMainForm\\Projects\\Book\\Zoom", 150);
        QCOMPARE(s.file().value("TMainForm\\Projects\\Book", "Zoom", ""), QStringLiteral("150"));

        // Lists are stored as Count and ItemN; the second, shorter list must remove Item1 and
        // Item2 and not leave them behind.
        s.writeList("TMainForm\\Projects", {"A", "B", "C"});
        s.writeList("TMainForm\\Projects", {"Z"});
        QCOMPARE(s.file().keys("TMainForm\\Projects"), (QStringList{"Count", "Item0"}));
        QCOMPARE(s.readList("TMainForm\\Projects"), QStringList{"Z"});
    }

    void integerReading_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("expected");
        // A missing, non-numeric or overflowing value gives the default 42, but an empty value
        // reads as 0.
        QTest::newRow("missing") << QByteArray() << 42;
        QTest::newRow("empty") << QByteArray("V=") << 0;
        QTest::newRow("negative") << QByteArray("V=-7") << -7;
        QTest::newRow("letters") << QByteArray("V=abc") << 42;
        QTest::newRow("overflow") << QByteArray("V=99999999999999") << 42;
    }
    void integerReading()
    {
        QFETCH(QByteArray, line);
        IniStorage s;
        s.file().loadFromData("[TMainForm]\n" + line + "\n");
        QTEST(s.readInteger("TMainForm\\V", 42), "expected");
    }

    void eraseSectionWithSubsections()
    {
        IniStorage s;
        s.file().loadFromData("[TMainForm\\Projects\\A]\nX=1\n[TMainForm\\Projects\\A\\Sub]\nY=2\n[TMainForm\\Projects\\AB]\nZ=3\n");
        // The lowercase "a" still matches "A". Passing true also removes "A\Sub", but not "AB",
        // which only shares the letters.
        s.eraseSection("TMainForm\\Projects\\a", true);
        QCOMPARE(s.file().sections(), QStringList{"TMainForm\\Projects\\AB"});
    }
};

QUILLORA_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
