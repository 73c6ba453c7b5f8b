// The translation layer: the desktop's language by the gettext conventions,
// catalogues found by code (with the two-letter fallback and in any letter
// case), and Qt's own texts following the chosen language.
#include "common/translator.h"
#include "common/translatorsetup.h"
#include "testenv.h"

#include <QKeySequence>
#include <QLibraryInfo>
#include <QProcess>

namespace {
// A catalogue folder <base>/<code>/LC_MESSAGES/default.mo made by msgfmt from (English, translation) pairs.
bool MakeCatalogue(const QString &base, const QString &code, const QList<QPair<QString, QString>> &messages)
{
    // Lays the catalogue out as <base>/<code>/LC_MESSAGES/default.mo, the layout that
    // setLocaleFolder is then pointed at.
    const QString folder = base + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES");
    QDir().mkpath(folder);
    // The header entry is the translation of the empty msgid and declares UTF-8, matching the
    // toUtf8 texts added below.
    QByteArray po = "msgid \"\"\nmsgstr \"Project-Id-Version: Quillora 2.5.0\\n\"\n"
                    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const auto &[english, translated] : messages)
        po += "msgid \"" + english.toUtf8() + "\"\nmsgstr \"" + translated.toUtf8() + "\"\n\n";
    const QString poFile = base + QLatin1Char('/') + code + QStringLiteral(".po");
    if (!TestEnv::WriteFile(poFile, po))
        return false;
    // execute returns the exit code, or a negative value when msgfmt cannot start or crashes, so
    // only a clean run counts.
    return QProcess::execute(QStringLiteral("msgfmt"), {QStringLiteral("-o"), folder + QStringLiteral("/default.mo"), poFile}) == 0;
}
}

class TestTranslator : public QObject {
    Q_OBJECT
private slots:
    // Translator's state is global, so each test ends with language, folder and recorder cleared
    // to keep them from leaking into the next test.
    void cleanup()
    {
        Translator::setLanguage(QString());
        Translator::setLocaleFolder(QString());
        Translator::setKeyRecorder({});
    }

    void environmentLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // Catalogues exist for nl and de only.
        QTest::newRow("priority list, first has a catalogue") << "de:en" << "" << "" << "nl_NL.UTF-8" << "de";
        // fr has no catalogue and is passed over; nl wins even though LANG names de.
        QTest::newRow("priority list skips languages without one") << "fr:nl:de" << "" << "" << "de_DE.UTF-8" << "nl";
        // en is accepted without a catalogue and ends the search before de is reached.
        QTest::newRow("English in the list is always there") << "fr:en:de" << "" << "" << "nl_NL.UTF-8" << "en";
        // nl_BE is returned as written, because the predicate accepts it through its first two
        // letters.
        QTest::newRow("regional entry served by its language") << "nl_BE:de" << "" << "" << "" << "nl_BE";
        // Empty entries from leading, trailing or doubled colons are ignored.
        QTest::newRow("empty entries are skipped") << ":de:" << "" << "" << "" << "de";
        // No list entry has a catalogue, so LANG decides and its encoding suffix is dropped:
        // nl_NL.UTF-8 gives nl_NL.
        QTest::newRow("list without a usable entry: the locale decides") << "fr:es" << "" << "" << "nl_NL.UTF-8"
                                                                          << "nl_NL";
        // A list that yields a language outranks the locale variables.
        QTest::newRow("LANGUAGE before LC_ALL") << "de" << "nl_NL.UTF-8" << "" << "" << "de";
        QTest::newRow("LC_ALL before LC_MESSAGES and LANG") << "" << "de_AT.UTF-8" << "nl_NL" << "nl_BE" << "de_AT";
        // Both the .ISO-8859-1 encoding and the @euro modifier are removed, leaving nl_BE.
        QTest::newRow("LC_MESSAGES before LANG") << "" << "" << "nl_BE.ISO-8859-1@euro" << "de_DE.UTF-8" << "nl_BE";
        QTest::newRow("LANG without encoding") << "" << "" << "" << "de_CH.UTF-8" << "de_CH";
        QTest::newRow("C locale is English") << "" << "" << "" << "C.UTF-8" << "en";
        // POSIX in LC_ALL hides LANG entirely and means English.
        QTest::newRow("POSIX locale is English") << "" << "POSIX" << "" << "de_DE" << "en";
        QTest::newRow("nothing set") << "" << "" << "" << "" << "en";
    }
    void environmentLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        // Accepts any code whose first two letters are nl or de, so regional codes such as nl_BE
        // pass too.
        const auto hasCatalogue = [](const QString &code) {
            return code.left(2) == QLatin1String("nl") || code.left(2) == QLatin1String("de");
        };
        // The four values are passed in priority order: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
        QCOMPARE(Translator::environmentLanguage({language, lcAll, lcMessages, lang}, hasCatalogue), expected);
    }

    void cataloguesByCodeAndFallback()
    {
        const QString base = TestEnv::FreshFolder("locale");
        QVERIFY(MakeCatalogue(base, "nl", {{"&File", "&Bestand"}}));
        QVERIFY(MakeCatalogue(base, "pt_BR", {{"&File", "&Arquivo"}}));
        Translator::setLocaleFolder(base);
        // Folder names are listed in lower case, so pt_BR appears as pt_br.
        QCOMPARE(Translator::availableLanguages(), QStringList({"nl", "pt_br"}));

        // nl_NL has no folder of its own and is served by nl, yet language() keeps the code as it
        // was asked for.
        QVERIFY(Translator::setLanguage("nl_NL"));
        QCOMPARE(_("&File"), QStringLiteral("&Bestand"));
        QCOMPARE(Translator::language(), QStringLiteral("nl_NL"));
        // Listed in lower case, found in the folder's own case.
        QVERIFY(Translator::setLanguage("pt_br"));
        QCOMPARE(_("&File"), QStringLiteral("&Arquivo"));
        QCOMPARE(Translator::catalogueFile("pt_br"), base + "/pt_BR/LC_MESSAGES/default.mo");
        // Without a catalogue the English texts stay.
        QVERIFY(!Translator::setLanguage("fr"));
        QCOMPARE(_("&File"), QStringLiteral("&File"));
        // English needs no catalogue, and setting it succeeds.
        QVERIFY(Translator::setLanguage("en"));
        QCOMPARE(_("&File"), QStringLiteral("&File"));
        QCOMPARE(_("Not in the catalogue"), QStringLiteral("Not in the catalogue"));
    }

    void systemLanguageUsesTheCataloguesFound()
    {
        const QString base = TestEnv::FreshFolder("locale");
        QVERIFY(MakeCatalogue(base, "de", {{"&File", "&Datei"}}));
        Translator::setLocaleFolder(base);
        // nl has no catalogue here, so de is chosen, even though LANG alone would mean English.
        qputenv("LANGUAGE", "nl:de");
        qputenv("LANG", "C.UTF-8");
        const QString found = Translator::systemLanguage();
        // The variables are removed before comparing, so a failed comparison still leaves the
        // environment as it was.
        qunsetenv("LANGUAGE");
        qunsetenv("LANG");
        QCOMPARE(found, QStringLiteral("de"));
    }

    void qtTextsFollowTheLanguage()
    {
        const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Skips when Qt's own German translation file is absent from Qt's translations folder.
        if (!QFile::exists(translations + "/qtbase_de.qm"))
            QSKIP("Qt's German translation (Debian qt6-translations-l10n) is not installed");
        const QKeySequence open(Qt::CTRL | Qt::Key_O);
        // NativeText key names come from Qt's translations, so they change with the chosen
        // language.
        QCOMPARE(open.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+O"));
        Translator::setLanguage("de");
        QCOMPARE(open.toString(QKeySequence::NativeText), QStringLiteral("Strg+O"));
        QCOMPARE(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QStringLiteral("Entf"));
        // The English names expected here show that the German Qt texts do not outlast the switch
        // to nl.
        Translator::setLanguage("nl");
        QCOMPARE(QKeySequence(Qt::SHIFT | Qt::Key_F1).toString(QKeySequence::NativeText), QStringLiteral("Shift+F1"));
        QCOMPARE(QKeySequence(Qt::Key_PageDown).toString(QKeySequence::NativeText), QStringLiteral("PgDown"));
        // An empty language brings back the untranslated Qt texts.
        Translator::setLanguage(QString());
        QCOMPARE(open.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+O"));
    }

    void recorderSeesEveryKey()
    {
        QStringList keys;
        // Each key looked up is passed to the recorder, but the empty key is not. After the
        // recorder is cleared, nothing more is recorded.
        Translator::setKeyRecorder([&keys](const QString &key) { keys << key; });
        _("&File");
        _(QStringLiteral("(new)"));
        _("");
        Translator::setKeyRecorder({});
        _("&Edit");
        QCOMPARE(keys, QStringList({"&File", "(new)"}));
    }
};

QUILLORA_TEST_MAIN(TestTranslator)
#include "tst_translator.moc"
