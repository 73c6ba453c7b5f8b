// The about dialog: version line, credits with each library's version and
// address, the Info tab translated (Dutch), Ctrl+D in English with the modules
// and processes, Ctrl+A and Ctrl+C, Escape.
#include "diagnostics/aboutdialog.h"
#include "diagnostics/systemreport.h"
#include "common/appinfo.h"
#include "common/translator.h"
#include "testenv.h"

#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>

class TstAboutDialog : public QObject {
    Q_OBJECT

    // A Dutch catalogue made for the test with msgfmt, for a few of the Info tab's texts.
    QString m_locale;

private slots:
    void initTestCase()
    {
        // One catalogue folder serves every test here; only the chosen language changes between
        // them.
        m_locale = TestEnv::FreshFolder(QStringLiteral("locale"));
        const QString po = m_locale + QStringLiteral("/nl.po");
        // Info maps to itself, so that tab caption reads the same in both languages.
        QVERIFY(TestEnv::WriteFile(po, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                       "msgid \"System info\"\nmsgstr \"Systeeminformatie\"\n\n"
                                       "msgid \"Memory: %1 MB; free %2 MB\"\nmsgstr \"Geheugen: %1 MB; vrij %2 MB\"\n\n"
                                       "msgid \"Quillora basic info\"\nmsgstr \"Quillora basisinformatie\"\n\n"
                                       "msgid \"Loaded Modules info\"\nmsgstr \"Geladen modules\"\n\n"
                                       "msgid \"Info\"\nmsgstr \"Info\"\n\nmsgid \"Credits\"\nmsgstr \"Met dank aan\"\n"));
        QDir().mkpath(m_locale + QStringLiteral("/nl/LC_MESSAGES"));
        // Unlike the translator tests, this one fails rather than skips when msgfmt cannot build
        // the catalogue.
        QCOMPARE(QProcess::execute(QStringLiteral("msgfmt"),
                                   {QStringLiteral("-o"), m_locale + QStringLiteral("/nl/LC_MESSAGES/default.mo"), po}),
                 0);
        Translator::setLocaleFolder(m_locale);
    }
    void cleanup()
    {
        Translator::setLanguage(QString());
        // Resets the diagnostic level that diagnosticLevelShowsModulesAtOnce raises, so the next
        // dialog starts without modules in its Info text.
        Startup().DebugLevel = 0;
    }

    void versionAndCredits()
    {
        TAboutForm about;
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        // The label appends .0 to the build version.
        QCOMPARE(about.VersionLabel()->text(), QStringLiteral("Quillora version %1.0").arg(QStringLiteral(QUILLORA_VERSION)));
        // The title's version is the one CMake sets.
        QCOMPARE(QString::fromLatin1(AppInfo::ProgramVersion), QStringLiteral(QUILLORA_VERSION));
        QCOMPARE(about.Tabs()->currentIndex(), 0);
        // The Credits tab is current, so the Info text stays hidden until its tab is chosen.
        QVERIFY(!about.InfoMemo()->isVisible());
        const QString credits = about.Credits()->toHtml();
        QVERIFY(about.Credits()->toPlainText().startsWith(QLatin1String("This program uses code and components from")));
        // For each library listed, the plain text must show its name, a space and its version. The
        // address is checked in the HTML, where the link keeps it.
        for (const Diagnostics::TLibraryInfo &library : Diagnostics::UsedLibraries()) {
            QVERIFY2(!library.version.isEmpty(), qPrintable(library.name));
            QVERIFY(about.Credits()->toPlainText().contains(library.name + QLatin1Char(' ') + library.version));
            QVERIFY(credits.contains(library.address));
        }
        // The running Qt version comes from qVersion, not from the build headers.
        QVERIFY(about.Credits()->toPlainText().contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
        // Escape closes the dialog.
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    void infoTabInDutchThenCtrlDInEnglish()
    {
        QVERIFY(Translator::setLanguage(QStringLiteral("nl")));
        TAboutForm about;
        about.show();
        // Tab 0's caption is the Dutch text for Credits.
        QCOMPARE(about.Tabs()->tabText(0), QStringLiteral("Met dank aan"));
        about.Tabs()->setCurrentIndex(1);
        QVERIFY(about.InfoMemo()->isVisible());
        QString info = about.InfoMemo()->toPlainText();
        // Each section heading is followed by a dash line of the same length: 17 dashes under
        // Systeeminformatie here, 11 under System info below.
        QVERIFY(info.startsWith(QLatin1String("Systeeminformatie\n-----------------\n")));
        // Geheugen: comes from the translated Memory line, with its placeholders filled in.
        QVERIFY(info.contains(QLatin1String("Geheugen: ")));
        QVERIFY(info.contains(QLatin1String("Quillora basisinformatie")));
        // No diagnostic level: no modules or processes yet.
        QVERIFY(!info.contains(QLatin1String("Geladen modules")));
        QVERIFY(!info.contains(QLatin1String("Loaded Modules info")));

        // Ctrl+D rebuilds the Info text in English and adds the module and process sections.
        QTest::keyClick(about.InfoMemo(), Qt::Key_D, Qt::ControlModifier);
        info = about.InfoMemo()->toPlainText();
        QVERIFY(info.startsWith(QLatin1String("System info\n-----------\n")));
        QVERIFY(info.contains(QLatin1String("Memory: ")));
        QVERIFY(info.contains(QLatin1String("Quillora basic info")));
        QVERIFY(info.contains(QLatin1String("Loaded Modules info")));
        QVERIFY(info.contains(QLatin1String("Running Processes info")));
        // This program's own file is among the modules.
        QVERIFY(info.contains(QCoreApplication::applicationFilePath()));

        // Ctrl+A selects everything and Ctrl+C copies it. The clipboard can hold U+2029 paragraph
        // separators, which are turned into line feeds before comparing.
        QTest::keyClick(about.InfoMemo(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(about.InfoMemo(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), info);
    }

    void diagnosticLevelShowsModulesAtOnce()
    {
        QVERIFY(Translator::setLanguage(QStringLiteral("nl")));
        // With level 1 the module section shows at once and is translated. Running Processes info
        // stays English because it is not in the catalogue.
        Startup().DebugLevel = 1;
        TAboutForm about;
        about.show();
        about.Tabs()->setCurrentIndex(1);
        const QString info = about.InfoMemo()->toPlainText();
        QVERIFY(info.contains(QLatin1String("Geladen modules")));
        QVERIFY(info.contains(QLatin1String("Running Processes info")));
    }

    void systemFactsOfThisMachine()
    {
        const QStringList lines = Diagnostics::SystemSection(false);
        const QString text = lines.join(QLatin1Char('\n'));
        // MultilineOption lets ^ and $ match at each joined line, so every fact is checked as a
        // whole line of its own.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("^System: .+ Linux 64 bits, Version: \\d+\\.\\d+, Build: [0-9a-f]+, \".+\"$"),
                                                 QRegularExpression::MultilineOption)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("^Processor: .+, .+, \\d+ MHz.* SSE2"), QRegularExpression::MultilineOption)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("^Memory: \\d+ MB; free \\d+ MB$"), QRegularExpression::MultilineOption)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("^Virtual Memory: \\d+ MB; free \\d+ MB$"), QRegularExpression::MultilineOption)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("^Display 1: \\d+x\\d+ pixels$"), QRegularExpression::MultilineOption)));
        // The version is what follows .so. in the file name; a path without it gives an empty
        // string.
        QCOMPARE(Diagnostics::VersionFromSoname(QStringLiteral("/usr/lib/x86_64-linux-gnu/libpng16.so.16.39.0")), QStringLiteral("16.39.0"));
        QCOMPARE(Diagnostics::VersionFromSoname(QStringLiteral("/usr/bin/quillora")), QString());
    }
};

QUILLORA_TEST_MAIN(TstAboutDialog)
#include "tst_aboutdialog.moc"
