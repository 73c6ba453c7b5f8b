// The languages on offer: every catalogue found, English always, names by
// code, and the header of the catalogue the Language page shows.
#include "common/translator.h"
#include "common/translatorsetup.h"
#include "options/languagelist.h"
#include "testenv.h"

#include <QProcess>

namespace {
// Writes a PO file whose only entry is the empty msgid, holding the given header lines plus a
// UTF-8 Content-Type. It then compiles that file with msgfmt into
// base/code/LC_MESSAGES/default.mo. It returns false if the write fails or msgfmt does not exit
// with 0, so msgfmt must be on the PATH. The header text must carry its own escaped \n separators,
// because it is pasted straight into the quoted msgstr.
bool MakeCatalogue(const QString &base, const QString &code, const QByteArray &header)
{
    // The tests expect the language list to count a language only when this folder holds
    // default.mo, which is why a bare code folder is not offered.
    const QString folder = base + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES");
    QDir().mkpath(folder);
    // The .po source sits beside the code folders, not inside one, so it adds no language of its
    // own.
    const QString po = base + QLatin1Char('/') + code + QStringLiteral(".po");
    if (!TestEnv::WriteFile(po, "msgid \"\"\nmsgstr \"" + header + "Content-Type: text/plain; charset=UTF-8\\n\"\n"))
        return false;
    // QProcess::execute gives -2 when the program cannot be started and -1 when it crashes, so
    // only an exit code of 0 counts as a built catalogue.
    return QProcess::execute(QStringLiteral("msgfmt"), {QStringLiteral("-o"), folder + QStringLiteral("/default.mo"), po}) == 0;
}

QString BuiltCatalogues()
{
    // The shipped catalogues are read from the build tree that the environment names; with
    // QUILLORA_BUILD_DIR unset the path becomes "/locale" and the header test fails on its first
    // check.
    return qEnvironmentVariable("QUILLORA_BUILD_DIR") + QStringLiteral("/locale");
}
}

class TestLanguageList : public QObject {
    Q_OBJECT
private slots:
    // Each test sets the translator's folder and language, so both are cleared here. The list
    // reached through LanguageList() is switched back on because namesAndCodes switches a list
    // off.
    void cleanup()
    {
        Translator::setLanguage(QString());
        Translator::setLocaleFolder(QString());
        LanguageList().SetActive(true);
    }

    // With an empty locale folder no catalogue is found, yet English, code "en", is still offered
    // as the only entry.
    void englishIsAlwaysOffered()
    {
        Translator::setLocaleFolder(TestEnv::FreshFolder("empty-locale"));
        TVylLanguageList list;
        list.Refresh();
        QCOMPARE(list.Names(), QStringList({"English"}));
        QCOMPARE(list.Codes(), QStringList({"en"}));
    }

    // Expected order: the found codes sorted and lower-cased (pt_BR becomes pt_br), then English
    // last. A code with no known display name, like pt_br, is shown by its code.
    void namesAndCodes()
    {
        const QString base = TestEnv::FreshFolder("locale");
        QVERIFY(MakeCatalogue(base, "nl", ""));
        QVERIFY(MakeCatalogue(base, "de", ""));
        QVERIFY(MakeCatalogue(base, "pt_BR", ""));
        QDir().mkpath(base + "/fr"); // no catalogue inside: not a language
        Translator::setLocaleFolder(base);
        TVylLanguageList list;
        list.Refresh();
        QCOMPARE(list.Codes(), QStringList({"de", "nl", "pt_br", "en"}));
        QCOMPARE(list.Names(), QStringList({"Deutsch", "Nederlands", "pt_br", "English"}));
        QCOMPARE(list.NameToCode("Nederlands"), QStringLiteral("nl"));
        // An unknown display name maps to an empty code, not to English.
        QCOMPARE(list.NameToCode("Klingon"), QString());
        QCOMPARE(list.CodeToName("de"), QStringLiteral("Deutsch"));
        // A regional code falls back to its base language when that base is listed: nl_BE gives
        // Nederlands. fr has no catalogue, so fr and fr_CA both give an empty name.
        QCOMPARE(list.CodeToName("nl_BE"), QStringLiteral("Nederlands"));
        QCOMPARE(list.CodeToName("fr"), QString());
        QCOMPARE(list.CodeToName("fr_CA"), QString());
        // Switched off, the list reports no names. Switched on again, it has its four codes back
        // without another Refresh.
        list.SetActive(false);
        QVERIFY(list.Names().isEmpty());
        list.SetActive(true);
        QCOMPARE(list.Codes().size(), 4);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << "en" << "English";
        QTest::newRow("fr") << "fr" << "Français";
        QTest::newRow("es") << "es" << "Español";
        QTest::newRow("no") << "no" << "Norske";
        QTest::newRow("cs") << "cs" << "Cesky";
        // A code with no display name of its own comes back unchanged as its name.
        QTest::newRow("unknown") << "pl" << "pl";
    }
    void displayNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(LanguageName(code), name);
    }

    // English needs no catalogue: its version is "-", its translator text is fixed and its date is
    // empty.
    void translationInfo()
    {
        const TranslationInfo english = TranslationInfoFor("en");
        QCOMPARE(english.ProgramVersion, QStringLiteral("-"));
        QCOMPARE(english.Translator, QStringLiteral("(default internal language)"));
        QCOMPARE(english.Date, QString());

        const QString base = TestEnv::FreshFolder("locale");
        QVERIFY(MakeCatalogue(base, "nl", "Project-Id-Version: Quillora 2.5.0\\nPO-Revision-Date: 2026-12-17 11:00+0000\\n"
                                          "Last-Translator: Els Bakker\\nOriginal-Translator: Jan Smit\\n"));
        QVERIFY(MakeCatalogue(base, "de", "Project-Id-Version: Quillora 2.4\\nLast-Translator: Uwe Kern\\n"));
        Translator::setLocaleFolder(base);
        // nl_BE falls back to the nl catalogue. When both translator fields are present,
        // Original-Translator wins over Last-Translator.
        const TranslationInfo dutch = TranslationInfoFor("nl_BE");
        QCOMPARE(dutch.ProgramVersion, QStringLiteral("Quillora 2.5.0"));
        QCOMPARE(dutch.Translator, QStringLiteral("Jan Smit"));
        QCOMPARE(dutch.Date, QStringLiteral("2026-12-17 11:00+0000"));
        // A header with only Last-Translator reports that name; a code without a catalogue gives
        // an empty version.
        QCOMPARE(TranslationInfoFor("de").Translator, QStringLiteral("Uwe Kern"));
        QCOMPARE(TranslationInfoFor("fr").ProgramVersion, QString());
    }

    // The catalogues that ship: complete headers for the Language page.
    void shippedCataloguesCarryTheirHeader_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("nl") << "nl";
        QTest::newRow("de") << "de";
    }
    // Each shipped catalogue must exist in the build tree; on failure the message shows the folder
    // searched. Its header must give the program name plus QUILLORA_VERSION, a translator and a
    // parsable date, and after a Refresh the language list must offer its code.
    void shippedCataloguesCarryTheirHeader()
    {
        QFETCH(QString, code);
        Translator::setLocaleFolder(BuiltCatalogues());
        QVERIFY2(!Translator::catalogueFile(code).isEmpty(), qPrintable(BuiltCatalogues()));
        const TranslationInfo info = TranslationInfoFor(code);
        QCOMPARE(info.ProgramVersion, QStringLiteral("Quillora ") + QStringLiteral(QUILLORA_VERSION));
        QVERIFY(!info.Translator.isEmpty());
        // left(16) keeps "yyyy-MM-dd HH:mm" and drops the zone offset after the minutes, which the
        // format string does not cover.
        QVERIFY(QDateTime::fromString(info.Date.left(16), "yyyy-MM-dd HH:mm").isValid());
        LanguageList().Refresh();
        QVERIFY(LanguageList().Codes().contains(code));
    }

    void helpFileForLanguage()
    {
        // No help file for Klingon is installed anywhere.
        QCOMPARE(HelpFileNameFor("tlh"), QStringLiteral("help.chm"));
        // Both an uninstalled code and an empty code fall back to the default help.chm.
        QCOMPARE(HelpFileNameFor(QString()), QStringLiteral("help.chm"));
    }
};

QUILLORA_TEST_MAIN(TestLanguageList)
#include "tst_languagelist.moc"
