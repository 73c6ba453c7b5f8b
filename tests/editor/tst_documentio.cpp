/*
 * Tests reading and writing documents through DocumentIO and through the conversion tool, which
 * runs as a child process. Formats are detected from file names. Each writable format is saved and
 * loaded back: RTF is compared in full through RtfTest::describe, and the other formats only by
 * the words they keep. The failure cases check that a failed load or save puts a reason in the
 * error string and leaves the existing file, or the document's earlier content, unchanged. For the
 * tool, the tests check the exit code and the merged output for each argument list.
 */
#include "editor/documentio.h"
#include "editor/rtfwriter.h"
#include "rtftesthelpers.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextDocumentWriter>
#include <QtTest>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Succeeds only when the file opened and every byte was written, so a short write counts as a
// failure and the caller's QVERIFY catches a partial file.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Returns an empty array when the file cannot be opened, so comparing against saved bytes also
// catches a file that vanished.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The converter binary is looked up in the build folder named by the QUILLORA_BUILD_DIR
// environment variable.
QString convertTool()
{
    return qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/quillora-convert");
}

// Returns the tool's exit code, or -1 when it did not finish within 60 seconds (waitForFinished
// also returns false for a process that never started), or -2 when it crashed. Output and error
// channels are merged so one string holds every message the rows look for.
int convert(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(convertTool(), args);
    if (!p.waitForFinished(60000))
        return -1;
    // Output is read only after the process has ended, so nothing it printed is missed.
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}
}

class TestDocumentIO : public QObject {
    Q_OBJECT
private slots:
    void formatsByExtension_data();
    void formatsByExtension();
    void roundTripEveryFormat_data();
    void roundTripEveryFormat();
    void truncatedRtfKeepsWhatWasRead();
    void failedSaveKeepsTheOldFile();
    void saveReplacesAtomically();
    void saveOnFullDiskSaysWhy_data();
    void saveOnFullDiskSaysWhy();
    void binaryFileIsNoText_data();
    void binaryFileIsNoText();
    void convertTool_data();
    void convertTool();
    void convertToolChain();
    void convertedPlainTextIsANewText();
};

// The rows cover upper-case extensions (RTF, HTM), a path with folders, a name with no extension
// and an extension with no reader; the last two must map to Unknown.
void TestDocumentIO::formatsByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("rtf") << "/a/Text.RTF" << int(DocumentIO::Format::Rtf);
    QTest::newRow("txt") << "a.txt" << int(DocumentIO::Format::PlainText);
    QTest::newRow("html") << "a.html" << int(DocumentIO::Format::Html);
    QTest::newRow("htm") << "a.HTM" << int(DocumentIO::Format::Html);
    QTest::newRow("odt") << "a.odt" << int(DocumentIO::Format::Odt);
    QTest::newRow("md") << "a.md" << int(DocumentIO::Format::Markdown);
    QTest::newRow("none") << "a" << int(DocumentIO::Format::Unknown);
    QTest::newRow("doc") << "a.doc" << int(DocumentIO::Format::Unknown);
}

void TestDocumentIO::formatsByExtension()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(DocumentIO::formatForFile(name)), format);
}

void TestDocumentIO::roundTripEveryFormat_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("rtf") << "rtf";
    QTest::newRow("txt") << "txt";
    QTest::newRow("html") << "html";
    QTest::newRow("md") << "md";
}

// Saves the full sample document, loads it into a fresh document and expects the load to leave it
// unmodified. ODT has no row because it can only be written, as the conversion-tool rows show.
void TestDocumentIO::roundTripEveryFormat()
{
    QFETCH(QString, extension);
    QTextDocument doc;
    RtfTest::buildFullDocument(doc);
    const QString file = TestEnv::FreshFolder() + QStringLiteral("/text.") + extension;
    QString error;
    QVERIFY2(DocumentIO::save(file, &doc, &error), qPrintable(error));
    QTextDocument back;
    QVERIFY2(DocumentIO::load(file, &back, &error), qPrintable(error));
    QVERIFY(!back.isModified());
    if (extension == QLatin1String("rtf")) {
        QCOMPARE(RtfTest::describe(back), RtfTest::describe(doc));
        return;
    }
    // The other formats keep at least the words of every paragraph.
    const QString text = back.toPlainText();
    for (const QString &word : {QStringLiteral("Plain"), QStringLiteral("Zażółć"), QStringLiteral("Heading 9"),
                                QStringLiteral("Item 2 of kind 6"), QStringLiteral("漢字かな"), QStringLiteral("Last")})
        QVERIFY2(text.contains(word), qPrintable(word));
    if (extension == QLatin1String("html")) {
        QTextCursor c(&back);
        // A cursor's charFormat belongs to the character before its position, so +1 reads the
        // first letter of "bold" and not the character before the word.
        c.setPosition(int(text.indexOf(QStringLiteral("bold"))) + 1);
        QVERIFY(c.charFormat().fontWeight() >= QFont::DemiBold);
    }
}

// The RTF below has no closing brace. The load must fail with "truncated" in the message, yet the
// document keeps the text read up to the cut, with \par giving the line break.
void TestDocumentIO::truncatedRtfKeepsWhatWasRead()
{
    const QString file = TestEnv::FreshFolder() + QStringLiteral("/cut.rtf");
    QVERIFY(writeFile(file, "{\\rtf1\\ansi first paragraph\\par second, cut off"));
    QTextDocument doc;
    QString error;
    QVERIFY(!DocumentIO::load(file, &doc, &error));
    QVERIFY2(error.contains(QLatin1String("truncated")), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("first paragraph\nsecond, cut off"));

    // A file that does not exist must fail with its own name in the message.
    QVERIFY(!DocumentIO::load(TestEnv::FreshFolder() + QStringLiteral("/missing.rtf"), &doc, &error));
    QVERIFY2(error.contains(QLatin1String("missing.rtf")), qPrintable(error));
}

void TestDocumentIO::failedSaveKeepsTheOldFile()
{
    // The folder is made read-only so no new file can be created in it; root ignores those
    // permissions, so the test would prove nothing and is skipped.
    if (::geteuid() == 0)
        QSKIP("running as root: folder permissions do not stop writing");
    const QString dir = TestEnv::FreshFolder(QStringLiteral("readonly"));
    const QString file = dir + QStringLiteral("/text.rtf");
    QVERIFY(writeFile(file, "{\\rtf1 old}"));
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("new"));
    QString error;
    QVERIFY(!DocumentIO::save(file, &doc, &error));
    QVERIFY(!error.isEmpty());
    // Write permission comes back before the check, so the folder does not stay read-only after
    // the test.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The old bytes must still be there: a save that cannot create its output must not have
    // truncated or emptied the existing file.
    QCOMPARE(readFile(file), QByteArray("{\\rtf1 old}"));
}

void TestDocumentIO::saveReplacesAtomically()
{
    const QString dir = TestEnv::FreshFolder();
    const QString file = dir + QStringLiteral("/text.rtf");
    QVERIFY(writeFile(file, "{\\rtf1 old}"));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("new"));
    QString error;
    // A folder in the way of the file: the save fails and nothing is left behind.
    const QString blocked = dir + QStringLiteral("/blocked.rtf");
    // A folder occupying the target path makes that save fail.
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!DocumentIO::save(blocked, &doc, &error));
    // The save over the existing text.rtf must then succeed and load back as the new text.
    QVERIFY(DocumentIO::save(file, &doc, &error));
    QTextDocument back;
    QVERIFY(DocumentIO::load(file, &back, &error));
    QCOMPARE(back.toPlainText(), QStringLiteral("new"));
    // QDir::Files lists regular files only, so the blocked folder is not counted, but a temporary
    // file left by either save would be.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("text.rtf")});
}

void TestDocumentIO::saveOnFullDiskSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    // Every format the editor saves, ODT included, so the zipped writer is also checked for a full
    // disk.
    for (const char *name : {"text.rtf", "text.txt", "text.html", "text.md", "text.odt"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A short write leaves Qt's error empty ("Unknown error"); the message gives the
// system's reason, and the old file stays.
void TestDocumentIO::saveOnFullDiskSaysWhy()
{
    QFETCH(QString, name);
    // The scratch file system holds 64 KiB: the save of "old" fits, the big text below does not.
    TestEnv::ScratchMount disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root; a full disk cannot be made here");
    const QString file = disk.path() + QLatin1Char('/') + name;
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    QString error;
    QVERIFY2(DocumentIO::save(file, &doc, &error), qPrintable(error));
    const QByteArray before = readFile(file);
    // Text that does not compress (for the zipped odt): every line different.
    QString big;
    // A fixed seed gives the same text on every run. Each step multiplies and adds, so each word
    // is a new base-36 number of up to seven characters, and a newline follows every eighth word
    // starting with the first. 30000 such words come to roughly 200 KB, well past the 64 KiB disk.
    quint32 seed = 7;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1103515245u + 12345u;
        big += QString::number(seed, 36) + QLatin1Char(i % 8 ? ' ' : '\n');
    }
    doc.setPlainText(big);
    QVERIFY(!DocumentIO::save(file, &doc, &error));
    // The message must end with the local-encoding text that strerror gives for ENOSPC, the
    // system's reason for a full device.
    QVERIFY2(error.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    // Neither a changed original nor a leftover temporary file may remain after the failed save.
    QCOMPARE(readFile(file), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{name});
}

void TestDocumentIO::binaryFileIsNoText_data()
{
    QTest::addColumn<QString>("name");
    // Only text extensions, since these are the names under which the bytes would otherwise be
    // read as text.
    for (const char *name : {"ls.txt", "ls.html", "ls.md"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A binary file is not read as text whatever its name: its NUL bytes would be
// dropped, and a save would replace the program with text.
void TestDocumentIO::binaryFileIsNoText()
{
    QFETCH(QString, name);
    const QString file = TestEnv::FreshFolder() + QLatin1Char('/') + name;
    // The explicit length of 16 keeps the embedded NUL bytes, which a C-string constructor would
    // stop at; NULs follow again after the 300 filler bytes.
    QByteArray binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    binary += QByteArray(300, 'a') + QByteArray(20, '\0') + "text";
    QVERIFY(writeFile(file, binary));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!DocumentIO::load(file, &doc, &error));
    QVERIFY2(error.contains(QLatin1String("binary")), qPrintable(error));
    // A rejected load leaves the document's earlier content in place.
    QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
    // UTF-16 with a byte-order mark has NUL bytes and is text.
    const QString utf16 = TestEnv::FreshFolder() + QStringLiteral("/utf16.txt");
    QVERIFY(writeFile(utf16, QByteArray("\xFF\xFEh\0i\0", 6)));
    // Loaded into the same document, so a pass also shows that "kept" is replaced on success.
    QVERIFY2(DocumentIO::load(utf16, &doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("hi"));
}

void TestDocumentIO::convertTool_data()
{
    // As the rows expect them: exit code 1 means bad arguments or file types, 2 an input that
    // cannot be read, 3 an output that cannot be written, and 0 success. The message is a
    // substring of the merged output; an empty message matches any output.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The input files are written while the rows are built, and the rows refer to them by path.
    // good.doc and good.odt are never written, so exit code 1 there means the type was rejected
    // before any file was opened.
    const QString dir = TestEnv::FreshFolder(QStringLiteral("convert"));
    writeFile(dir + QStringLiteral("/good.rtf"), "{\\rtf1\\ansi Hello \\b world\\b0\\par}");
    writeFile(dir + QStringLiteral("/broken.rtf"), "{\\rtf1 Hello");
    writeFile(dir + QStringLiteral("/notrtf.rtf"), "Hello");
    writeFile(dir + QStringLiteral("/plain.txt"), "caf\xE9\n");
    QTest::newRow("no arguments") << QStringList{} << 1 << "Usage";
    QTest::newRow("unknown input type") << QStringList{dir + "/good.doc", dir + "/out.txt"} << 1 << "unknown input type";
    QTest::newRow("odt cannot be read") << QStringList{dir + "/good.odt", dir + "/out.txt"} << 1
                                        << "can only be written";
    QTest::newRow("unknown output type") << QStringList{dir + "/good.rtf", dir + "/out.xyz"} << 1
                                         << "unknown output type";
    QTest::newRow("missing input") << QStringList{dir + "/missing.rtf", dir + "/out.txt"} << 2 << "missing.rtf";
    QTest::newRow("truncated rtf") << QStringList{dir + "/broken.rtf", dir + "/out.txt"} << 2 << "truncated";
    QTest::newRow("not rtf") << QStringList{dir + "/notrtf.rtf", dir + "/out.txt"} << 2 << "not an RTF document";
    QTest::newRow("output folder missing") << QStringList{dir + "/good.rtf", dir + "/no/such/out.txt"} << 3
                                           << "out.txt";
    QTest::newRow("rtf to txt") << QStringList{dir + "/good.rtf", dir + "/good.txt"} << 0 << "";
    QTest::newRow("rtf to html") << QStringList{dir + "/good.rtf", dir + "/good.html"} << 0 << "";
    QTest::newRow("rtf to odt") << QStringList{dir + "/good.rtf", dir + "/good.odt"} << 0 << "";
    QTest::newRow("txt to rtf") << QStringList{dir + "/plain.txt", dir + "/plain.rtf"} << 0 << "";
}

void TestDocumentIO::convertTool()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QString output;
    // The whole output is shown when the message is not found, so a wrong wording is visible in
    // the test log.
    QCOMPARE(convert(args, &output), exitCode);
    QVERIFY2(output.contains(message), qPrintable(output));
    // After a success the output must exist and be non-empty. After a failure, no output, not even
    // a partial one, may exist. The size check skips the no-arguments row, which has no output
    // path.
    if (exitCode == 0)
        QVERIFY(QFileInfo(args[1]).size() > 0);
    else if (args.size() == 2)
        QVERIFY(!QFileInfo::exists(args[1]));
}

void TestDocumentIO::convertToolChain()
{
    // rtf -> html -> rtf -> txt keeps the words and the bold; the odt opens in LibreOffice.
    const QString dir = TestEnv::FreshFolder(QStringLiteral("chain"));
    QTextDocument doc;
    RtfTest::buildFullDocument(doc);
    // The chain starts from RTF that RtfWriter itself produces from the sample document.
    QVERIFY(writeFile(dir + QStringLiteral("/a.rtf"), RtfWriter().toRtf(&doc)));
    QCOMPARE(convert({dir + "/a.rtf", dir + "/b.html"}), 0);
    QCOMPARE(convert({dir + "/b.html", dir + "/c.rtf"}), 0);
    QCOMPARE(convert({dir + "/c.rtf", dir + "/d.txt"}), 0);
    const QString text = QString::fromUtf8(readFile(dir + "/d.txt"));
    // The plain-text end of the chain must still start with the first paragraph's words and keep
    // the right-to-left scripts.
    QVERIFY(text.startsWith(QStringLiteral("Plain Arial10 half bold")));
    QVERIFY(text.contains(QStringLiteral("עברית العربية")));
    QTextDocument back;
    QString error;
    QVERIFY(DocumentIO::load(dir + "/c.rtf", &back, &error));
    QTextCursor c(&back);
    // The same +1 offset as in the round trip reads the format of the first letter of "bold" after
    // HTML and back.
    c.setPosition(int(back.toPlainText().indexOf(QStringLiteral("bold"))) + 1);
    QVERIFY(c.charFormat().fontWeight() >= QFont::DemiBold);

    // The ODT is written before the skip, so its conversion is tested even where the external
    // check cannot run.
    QCOMPARE(convert({dir + "/a.rtf", dir + "/e.odt"}), 0);
    if (!RtfTest::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed: the ODT is not checked");
    QString log;
    // An empty returned path means the conversion failed; the log then holds the output shown by
    // QVERIFY2.
    const QString txt = RtfTest::convertWithLibreOffice(dir + "/e.odt", QStringLiteral("txt:Text (encoded):UTF8"),
                                                        dir + "/lo", &log);
    QVERIFY2(!txt.isEmpty(), qPrintable(log));
    QVERIFY(QString::fromUtf8(readFile(txt)).contains(QStringLiteral("Plain Arial10 half bold")));
    const QString rtf = RtfTest::convertWithLibreOffice(dir + "/e.odt", QStringLiteral("rtf"), dir + "/lo", &log);
    QVERIFY2(!rtf.isEmpty(), qPrintable(log));
    // Qt's OpenDocument writer gets the fonts.
    QVERIFY(readFile(rtf).contains("Liberation Serif"));
}

QUILLORA_TEST_MAIN(TestDocumentIO)

void TestDocumentIO::convertedPlainTextIsANewText()
{
    // A plain text comes out in the font of new texts, not in the desktop's interface font.
    const QString dir = TestEnv::FreshFolder(QStringLiteral("plain"));
    QVERIFY(writeFile(dir + QStringLiteral("/notes.txt"), "first line\nsecond line\n"));
    // The input has no formatting of its own, so whatever font the RTF carries comes from the
    // converter.
    QCOMPARE(convert({dir + "/notes.txt", dir + "/notes.rtf"}), 0);
    QTextDocument back;
    QString error;
    QVERIFY2(DocumentIO::load(dir + "/notes.rtf", &back, &error), qPrintable(error));
    QTextCursor c(&back);
    // Position 3 lies inside "first", so the format read is that of the converted text and not of
    // an empty block start.
    c.setPosition(3);
    const QFont font = c.charFormat().font();
    // families() can be empty, and value then falls back to the single family name.
    QCOMPARE(font.families().value(0, font.family()), QStringLiteral("Times New Roman"));
    QCOMPARE(font.pointSize(), 12);
    QVERIFY(back.toPlainText().startsWith(QStringLiteral("first line")));
}

#include "tst_documentio.moc"
