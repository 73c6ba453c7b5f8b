/*
 * Tests three things kept in IniStorage under the main window's keys: the recent-files list, the
 * window placement, and the stored font and colour properties. Each test writes through the class,
 * checks the raw strings by path, and then reads them back.
 */
#include "settings/inistorage.h"
#include "settings/recentfiles.h"
#include "settings/windowplacement.h"
#include "testenv.h"

class TestWindowStorage : public QObject {
    Q_OBJECT
private slots:
    void recentFiles()
    {
        IniStorage s;
        s.file().loadFromData("[TMainForm\\TMainForm.FileHistory]\nItem_0=/b.rtf\nItem_1=/a.rtf\nUser_1=0\n");
        RecentFilesList list(s);
        list.Load();
        QCOMPARE(list.Items(), (QStringList{"/b.rtf", "/a.rtf"}));
        list.Add("/a.rtf"); // already listed: keeps its place
        QCOMPARE(list.Items(), (QStringList{"/b.rtf", "/a.rtf"}));
        // Twelve new files push the list past its limit of 10. New entries go first, so /n11.rtf
        // leads and the oldest drop off.
        for (int i = 0; i < 12; ++i)
            list.Add(QStringLiteral("/n%1.rtf").arg(i));
        QCOMPARE(list.Items().size(), 10);
        QCOMPARE(list.Items().first(), QStringLiteral("/n11.rtf"));
        list.Save();
        // Item_9 is the tenth entry, /n2.rtf, and Save removes keys such as User_1 that are not
        // list items.
        QCOMPARE(s.readString("TMainForm\\TMainForm.FileHistory\\Item_9"), QStringLiteral("/n2.rtf"));
        QVERIFY(!s.valueExists("TMainForm\\TMainForm.FileHistory\\User_1"));
        list.Remove("/n11.rtf");
        list.Save();
        // After the removal the list holds nine items, so Save deletes the stale Item_9.
        QVERIFY(!s.valueExists("TMainForm\\TMainForm.FileHistory\\Item_9"));
    }

    void placementLayout()
    {
        IniStorage s;
        WindowPlacement p;
        p.ShowCmd = WindowPlacement::Maximized;
        // QRect's bottom-right corner is inclusive, so the stored right and bottom lie one past
        // it: 809,619 is written as 810,620.
        p.NormalRect = QRect(QPoint(10, 20), QPoint(809, 619));
        p.Write(s, "TMainForm");
        QCOMPARE(s.readString("TMainForm\\NormPos"), QStringLiteral("10,20,810,620"));
        QCOMPARE(s.readString("TMainForm\\MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
        QCOMPARE(s.readString("TMainForm\\ShowCmd"), QStringLiteral("3"));
        WindowPlacement back;
        QVERIFY(back.Read(s, "TMainForm"));
        QCOMPARE(back.NormalRect, p.NormalRect);
        QCOMPARE(back.ShowCmd, 3);
        // Read fails both on a non-number and on a rectangle whose right and bottom lie before its
        // left and top.
        s.writeString("TMainForm\\NormPos", "1,2,x,4");
        QVERIFY(!back.Read(s, "TMainForm"));
        s.writeString("TMainForm\\NormPos", "100,100,50,50");
        QVERIFY(!back.Read(s, "TMainForm"));
    }

    void fontAndColours()
    {
        IniStorage s;
        StoredProperties::StoredFont font;
        font.Name = "DejaVu Serif";
        font.Size = 14;
        font.Bold = font.StrikeOut = true;
        font.Color = QColor(0x12, 0x34, 0x56);
        StoredProperties::WriteFont(s, "TMainForm\\JvPanel_RE_FontStore_Font", font);
        // The colour is stored as one number with the red byte lowest, so 0x12, 0x34, 0x56 gives
        // 0x563412.
        QCOMPARE(s.readString("TMainForm\\JvPanel_RE_FontStore_Font\\Color"), QString::number(0x563412));
        QCOMPARE(StoredProperties::ReadFont(s, "TMainForm\\JvPanel_RE_FontStore_Font"), font);
        // This negative value is not read as a colour, so ReadColor returns the default it is
        // given.
        s.writeString("TMainForm\\ImgView_Color", "-16777201");
        QCOMPARE(StoredProperties::ReadColor(s, "TMainForm\\ImgView_Color", Qt::gray), QColor(Qt::gray));
    }
};

QUILLORA_TEST_MAIN(TestWindowStorage)
#include "tst_windowstorage.moc"
