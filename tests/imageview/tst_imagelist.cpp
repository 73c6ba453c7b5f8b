/*
 * Tests the image list helpers: splitting an entry such as "/s/x.tif [p. 002]" into file and page
 * and building such names back, listing a folder's images, and ordering them ignoring letter case
 * and comparing numbers by value. BuildImageEntries takes the found paths plus the current file,
 * its page count and current page. It returns the sorted entries, the shown names without folder,
 * and the index of the current page. The ImageList checks cover lookup, adding and dropping
 * duplicates.
 */
#include "imageview/imagelist.h"
#include "testenv.h"

#include <QFile>

namespace {
// Creates an empty file; the listing goes by name only, so no contents are needed.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
}

class TestImageList : public QObject {
    Q_OBJECT
private slots:
    void entryNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::newRow("plain") << "/s/a.jpg" << "/s/a.jpg" << 1;
        QTest::newRow("page") << "/s/x.tif [p. 002]" << "/s/x.tif" << 2;
        QTest::newRow("page 1000") << "/s/x.tif [p. 1000]" << "/s/x.tif" << 1000;
        // A page part that is not a number still leaves the bare file, with the page falling back
        // to 1.
        QTest::newRow("not a number") << "/s/x.tif [p. abc]" << "/s/x.tif" << 1;
        // Brackets without the page marker stay part of the file name.
        QTest::newRow("bracket in a name") << "/s/[draft].jpg" << "/s/[draft].jpg" << 1;
    }
    void entryNames()
    {
        QFETCH(QString, entry);
        const ImageEntry e = SplitImageEntry(entry);
        QTEST(e.file, "file");
        QTEST(e.page, "page");
        // With 3 pages, page 2 is written as "[p. 002]", while a page count of 1 gives the bare
        // path.
        QCOMPARE(ImageEntryName("/s/x.tif", 2, 3), QStringLiteral("/s/x.tif [p. 002]"));
        QCOMPARE(ImageEntryName("/s/x.tif", 2, 1), QStringLiteral("/s/x.tif"));
    }

    void folderOrderIgnoresCase()
    {
        const QString dir = TestEnv::FreshFolder();
        // The upper-case extensions still count as images, while the rtf file is left out.
        for (const char *name : {"c.tif", "B.png", "a.jpg", "notes.rtf", "d.JPEG", "e.Tiff"})
            touch(dir + "/" + name);
        // A folder named like an image is not listed.
        QDir().mkpath(dir + "/sub.jpg");
        bool ok = false;
        const BuiltImageList built = BuildImageEntries(FindImageFiles(dir, false, &ok), QString(), 1, 1);
        QVERIFY(ok);
        QCOMPARE(built.items, (QStringList{"a.jpg", "B.png", "c.tif", "d.JPEG", "e.Tiff"}));
        // With no current file, no entry is current, so the index is -1.
        QCOMPARE(built.current, -1);
        FindImageFiles(dir + "/missing", false, &ok);
        QVERIFY(!ok);
        touch(dir + "/z.pdf");
        // Passing true also lists pdf files, so the five images plus z.pdf make 6.
        QCOMPARE(FindImageFiles(dir, true).size(), 6);
    }

    void numbersSortByValue()
    {
        const QString dir = TestEnv::FreshFolder();
        const QStringList names{"scan10.jpg", "scan9.jpg", "scan100.jpg", "Scan2.jpg", "letter.pdf",
                                "letter.pdf p. 1001.jpg", "letter.pdf p. 101.jpg", "letter.pdf p. 1000.jpg",
                                "letter.pdf p. 100.jpg", "letter.pdf p. 002.jpg"};
        for (const QString &name : names)
            touch(dir + "/" + name);
        const BuiltImageList built = BuildImageEntries(FindImageFiles(dir, true), QString(), 1, 1);
        // Numbers compare by value, so 002 < 100 < 101 < 1000 < 1001. Scan2 comes before scan9
        // because case is ignored.
        QCOMPARE(built.items, (QStringList{"letter.pdf", "letter.pdf p. 002.jpg", "letter.pdf p. 100.jpg",
                                           "letter.pdf p. 101.jpg", "letter.pdf p. 1000.jpg",
                                           "letter.pdf p. 1001.jpg", "Scan2.jpg", "scan9.jpg", "scan10.jpg",
                                           "scan100.jpg"}));
        // A page added later takes its place by value too.
        ImageList list = built.entries;
        // Page 999 sorts after 101 (index 3), so it lands at 4 and pushes 1000 to 5.
        QCOMPARE(list.Add(dir + "/letter.pdf p. 999.jpg"), 4);
        QCOMPARE(list.IndexOf(dir + "/letter.pdf p. 1000.jpg"), 5);
    }

    void pagesOfTheCurrentFile()
    {
        const QStringList found{"/s/y.jpg", "/s/x.tif", "/s/w.jpg", "/s/x.tif.jpg", "/s/X-ray.png"};
        // x.tif has 3 pages and page 2 is current, so it is expanded into three entries. x.tif.jpg
        // stays a separate file.
        const BuiltImageList built = BuildImageEntries(found, "/s/x.tif", 3, 2);
        QCOMPARE(built.entries.Entries(),
                 (QStringList{"/s/w.jpg", "/s/X-ray.png", "/s/x.tif [p. 001]", "/s/x.tif [p. 002]",
                              "/s/x.tif [p. 003]", "/s/x.tif.jpg", "/s/y.jpg"}));
        QCOMPARE(built.items, (QStringList{"w.jpg", "X-ray.png", "x.tif [p. 001]", "x.tif [p. 002]",
                                           "x.tif [p. 003]", "x.tif.jpg", "y.jpg"}));
        // Index 3 is "[p. 002]", the current page.
        QCOMPARE(built.current, 3);
    }

    void currentFileMissedBySearch()
    {
        // A current file the search missed is still put in, at its sorted place.
        const BuiltImageList built = BuildImageEntries({"/s/a.jpg", "/s/c.jpg"}, "/s/b.jpe", 1, 1);
        QCOMPARE(built.items, (QStringList{"a.jpg", "b.jpe", "c.jpg"}));
        QCOMPARE(built.current, 1);
        const BuiltImageList paged = BuildImageEntries({"/s/a.jpg", "/s/c.jpg"}, "/s/b.tf", 2, 2);
        QCOMPARE(paged.items, (QStringList{"a.jpg", "b.tf [p. 001]", "b.tf [p. 002]", "c.jpg"}));
        QCOMPARE(paged.current, 2);
        // Entries and shown names stay parallel, one per row.
        QCOMPARE(paged.entries.Count(), paged.items.size());
    }

    void lookupAndInsert()
    {
        ImageList list;
        list.Assign({"/s/b.jpg", "/s/a.jpg", "/s/b.jpg", "/s/A.jpg"});
        // Only the exact duplicate b.jpg is dropped, leaving 3.
        QCOMPARE(list.Count(), 3); // exact duplicates go; a.jpg and A.jpg are two files
        QCOMPARE(list.IndexOf("/s/B.JPG"), list.IndexOf("/s/b.jpg"));
        QCOMPARE(list.At(list.IndexOf("/s/a.jpg")), QStringLiteral("/s/a.jpg"));
        QCOMPARE(list.At(list.IndexOf("/s/A.jpg")), QStringLiteral("/s/A.jpg"));
        QCOMPARE(list.IndexOf("/s/c.jpg"), -1);
        // aa.jpg sorts after a.jpg and A.jpg, at index 2. Adding it again returns that index
        // without growing the list.
        QCOMPARE(list.Add("/s/aa.jpg"), 2);
        QCOMPARE(list.Add("/s/aa.jpg"), 2);
        QCOMPARE(list.Count(), 4);
        // accents count, letter case does not
        list.Assign({"/s/f.jpg", "/s/É.jpg", "/s/e.jpg", "/s/E2.jpg"});
        QCOMPARE(list.Entries(), (QStringList{"/s/e.jpg", "/s/É.jpg", "/s/E2.jpg", "/s/f.jpg"}));
    }
};

QUILLORA_TEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
