// The stored keys: only changes, in a section of their own, read back as written.
#include "testenv.h"

#include "settings/inifile.h"
#include "settings/inistorage.h"
#include "shortcuts/keybindings.h"

// Qt Test case for KeyBindings: text forms of key lists, reading and writing the stored shortcut
// section, and which keys would type text rather than run a command.
class TestKeyBindings : public QObject {
    Q_OBJECT
private slots:
    // Each row is checked in both directions, so its text must be exactly what ToText produces,
    // with "; " between keys. The empty row means an empty text gives no keys, and no keys give an
    // empty text.
    void textForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::newRow("one") << "Ctrl+Shift+T" << QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)};
        QTest::newRow("two") << "F2; Ctrl+Shift+S"
                             << QList<QKeySequence>{QKeySequence(Qt::Key_F2),
                                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
        QTest::newRow("none") << "" << QList<QKeySequence>{};
        QTest::newRow("function key") << "Shift+F12" << QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_F12)};
    }
    void textForms()
    {
        QFETCH(QString, text);
        QFETCH(QList<QKeySequence>, keys);
        // A row whose text is not in the form ToText writes would pass this compare and fail the
        // next one.
        QCOMPARE(KeyBindings::FromText(text), keys);
        QCOMPARE(KeyBindings::ToText(keys), text);
    }

    void unreadableKeysAreLeftOut()
    {
        // A part that does not parse as a key is dropped without losing the rest: "Ctrl+Nonsense;
        // F3" gives only F3.
        QCOMPARE(KeyBindings::FromText(QStringLiteral("Ctrl+Nonsense; F3")), QList<QKeySequence>{QKeySequence(Qt::Key_F3)});
    }

    void onlyChangesInTheirOwnSection()
    {
        const QString path = TestEnv::FreshFolder() + "/Quillora.ini";
        // The starting file has a second section and an existing shortcut entry. This shows which
        // parts Write keeps and which it replaces.
        QVERIFY(TestEnv::WriteFile(path, "[Settings]\nZoom=120\n[Shortcuts]\nOldActn=F9\n"));
        IniStorage storage(path);
        QVERIFY(storage.load());
        QCOMPARE(KeyBindings::Read(storage).value(QStringLiteral("OldActn")), QList<QKeySequence>{QKeySequence(Qt::Key_F9)});
        KeyBindings::Changes changes;
        changes.insert(QStringLiteral("actTextColorBtn"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)});
        // An empty key list is still a change. It is stored as an empty value, meaning the command
        // has no key.
        changes.insert(QStringLiteral("FindNextActn"), {});
        KeyBindings::Write(storage, changes);
        // The separate IniFile below reads what flush put on disk, not what the storage holds in
        // memory.
        QVERIFY(storage.flush());
        IniFile file;
        QVERIFY(file.load(path));
        // Only the two changes remain. OldActn, read back earlier but not among the changes, is
        // gone from the section.
        QCOMPARE(file.keys(QStringLiteral("Shortcuts")), QStringList({"FindNextActn", "actTextColorBtn"}));
        QCOMPARE(file.value(QStringLiteral("Shortcuts"), QStringLiteral("actTextColorBtn"), QString()),
                 QStringLiteral("Ctrl+Shift+T"));
        // The default "x" is passed so that an empty result proves the entry exists with an empty
        // value, rather than being absent.
        QCOMPARE(file.value(QStringLiteral("Shortcuts"), QStringLiteral("FindNextActn"), QStringLiteral("x")), QString());
        QCOMPARE(file.value(QStringLiteral("Settings"), QStringLiteral("Zoom"), QString()), QStringLiteral("120"));
        // No changes: no section.
        KeyBindings::Write(storage, {});
        // Checked on the storage's in-memory file, with no flush after this Write.
        QVERIFY(!storage.file().sectionExists(QStringLiteral("Shortcuts")));
    }

    // Rows show that a key types text when it has no modifier, or only Shift, on a letter or
    // space. Ctrl, Alt or a function key, even with Shift, does not.
    void keysThatTypeText_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("types");
        QTest::newRow("letter") << QKeySequence(Qt::Key_T) << true;
        QTest::newRow("shift letter") << QKeySequence(Qt::SHIFT | Qt::Key_T) << true;
        QTest::newRow("space") << QKeySequence(Qt::Key_Space) << true;
        QTest::newRow("ctrl letter") << QKeySequence(Qt::CTRL | Qt::Key_T) << false;
        QTest::newRow("alt letter") << QKeySequence(Qt::ALT | Qt::Key_T) << false;
        QTest::newRow("function key") << QKeySequence(Qt::Key_F9) << false;
        QTest::newRow("shift function key") << QKeySequence(Qt::SHIFT | Qt::Key_F9) << false;
    }
    void keysThatTypeText()
    {
        QFETCH(QKeySequence, key);
        QFETCH(bool, types);
        QCOMPARE(KeyBindings::TypesText(key), types);
    }
};

QUILLORA_TEST_MAIN(TestKeyBindings)
#include "tst_keybindings.moc"
