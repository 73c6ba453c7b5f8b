// The spelling core without a window: the installed dictionaries and the default
// language, the words a paragraph is checked for, one and two dictionaries at once
// (Debian's en_US and nl), a dictionary in ISO 8859-1, a missing dictionary, the
// known words (word list, ignored, auto-replacement), suggestions, the word list
// file and the colour of the marks.
#include "testenv.h"

#include "spelling/dictionaries.h"
#include "spelling/markcolour.h"
#include "spelling/speller.h"
#include "spelling/spellingworker.h"
#include "spelling/spellingwords.h"
#include "spelling/wordlist.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Looks up each code among the dictionaries in the system folders, keeping the order of the codes.
// A code with no dictionary still adds an entry, with an empty Aff as initTestCase checks. That is
// how missingDictionary hands Load one that is not installed.
QList<TDictionaryFiles> System(const QStringList &codes)
{
    const QList<TDictionaryFiles> installed = SpellingDictionaries::Installed();
    QList<TDictionaryFiles> wanted;
    for (const QString &code : codes)
        wanted << SpellingDictionaries::Find(installed, code);
    return wanted;
}

// The words of text found for checking, as strings.
QStringList Words(const QString &text, const QString &joiners, const QList<TWordRange> &skip = {})
{
    QStringList words;
    // Each range becomes its text through mid(Start, Length), so results compare as plain strings;
    // skip is passed straight through.
    for (const TWordRange &w : SpellingWords::Find(text, joiners, skip))
        words << text.mid(w.Start, w.Length);
    return words;
}

QStringList Misses(TSpeller &speller, const QString &text)
{
    QStringList words;
    // Uses the speller's own joiners, so words split as the loaded dictionaries ask before each
    // one is checked.
    for (const TWordRange &w : TSpellingWorker::Check(speller, text, speller.Joiners()))
        words << text.mid(w.Start, w.Length);
    return words;
}

}

class TestSpeller : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The dictionaries of the Debian packages that packages.txt installs.
        for (const char *code : {"en_US", "en_GB", "nl", "de_DE", "fr"}) {
            // Failing the whole run here names the missing package at once, instead of leaving
            // scattered failures in later tests.
            if (SpellingDictionaries::Find(SpellingDictionaries::Installed(), QString::fromLatin1(code)).Aff.isEmpty())
                QFAIL(qPrintable(QStringLiteral("dictionary %1 not installed (hunspell-* packages)").arg(code)));
        }
    }

    void installedDictionaries()
    {
        const QString a = TestEnv::FreshFolder("a");
        const QString b = TestEnv::FreshFolder("b");
        // Folder a holds xx_XX and an .aff with no .dic. Folder b holds xx_XX again with another
        // word, plus aa.
        TestEnv::WriteFile(a + "/xx_XX.aff", "SET UTF-8\n");
        TestEnv::WriteFile(a + "/xx_XX.dic", "1\nword\n");
        TestEnv::WriteFile(a + "/only.aff", "SET UTF-8\n"); // no .dic: not offered
        TestEnv::WriteFile(b + "/xx_XX.aff", "SET UTF-8\n");
        TestEnv::WriteFile(b + "/xx_XX.dic", "1\nother\n");
        TestEnv::WriteFile(b + "/aa.aff", "SET UTF-8\n");
        TestEnv::WriteFile(b + "/aa.dic", "1\nother\n");
        const QList<TDictionaryFiles> found = SpellingDictionaries::Installed({a, b});
        // The .aff without a .dic is not counted. Results are ordered by code, "aa" before
        // "xx_XX", and a code present in both folders appears once.
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].Code, QStringLiteral("aa"));
        QCOMPARE(found[1].Code, QStringLiteral("xx_XX"));
        QCOMPARE(found[1].Dic, a + "/xx_XX.dic"); // the first folder wins
        // The variable lists folders separated by ':' and replaces the system folders. It is unset
        // right after so later tests see the real ones.
        qputenv("QUILLORA_DICTIONARY_PATH", (a + ":" + b).toLocal8Bit());
        QCOMPARE(SpellingDictionaries::SystemFolders(), QStringList({a, b}));
        qunsetenv("QUILLORA_DICTIONARY_PATH");
        // Every dictionary of the system folders is offered (also those of other packages' links).
        QStringList codes;
        for (const TDictionaryFiles &d : SpellingDictionaries::Installed())
            codes << d.Code;
        // Both a language-only code and a code with a region are expected for nl, de and fr.
        for (const char *code : {"en_US", "en_GB", "nl", "nl_NL", "de_DE", "de_BE", "fr", "fr_FR"})
            QVERIFY2(codes.contains(QString::fromLatin1(code)), code);
    }

    void defaultLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // The encoding and any "@" modifier are stripped from the locale. An exact installed code
        // wins; otherwise the bare language code; otherwise the first installed code of that
        // language, so de_CH gives de_BE. C, POSIX, an empty value and an uninstalled language all
        // fall back to en_US.
        QTest::newRow("exact") << "nl_NL.UTF-8" << "nl_NL";
        QTest::newRow("modifier") << "de_DE.UTF-8@euro" << "de_DE";
        QTest::newRow("language only") << "nl_XX.UTF-8" << "nl";
        QTest::newRow("first of the language") << "de_CH.UTF-8" << "de_BE";
        QTest::newRow("C") << "C.UTF-8" << "en_US";
        QTest::newRow("POSIX") << "POSIX" << "en_US";
        QTest::newRow("empty") << "" << "en_US";
        QTest::newRow("not installed") << "pl_PL.UTF-8" << "en_US";
    }
    void defaultLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QCOMPARE(SpellingDictionaries::DefaultLanguage(SpellingDictionaries::Installed(), lang), expected);
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joiners");
        QTest::addColumn<QStringList>("expected");
        const QString none;
        // This set includes digits and the full stop; the "full stop is no joiner" row shows the
        // full stop still splits words.
        const QString dutch = SpellingWords::JoinersOf(u"'’0123456789ĳ.-\\/+");
        QTest::newRow("plain") << "The cat sat." << none << QStringList{"The", "cat", "sat"};
        // A token holding any digit is dropped whole ("12", "3rd", "A4"). Words of two or more
        // capitals are dropped, but the single letters "I" and "A" are kept.
        QTest::newRow("digits skipped") << "page 12 and 3rd and A4" << none << QStringList{"page", "and", "and"};
        QTest::newRow("capitals skipped") << "the HTML and NATO, I and A" << none
                                          << QStringList{"the", "and", "I", "and", "A"};
        QTest::newRow("url skipped") << "see https://example.org/abc?x=1 and www.exmple.com now" << none
                                     << QStringList{"see", "and", "now"};
        QTest::newRow("mail skipped") << "write to jan.de.vries@exmple.nl today" << none
                                      << QStringList{"write", "to", "today"};
        // With no joiners the apostrophe splits a word. Given only the straight apostrophe,
        // JoinersOf also joins the typographic one in "it’s". Quotes at the edges of 'quoted' are
        // not kept.
        QTest::newRow("apostrophe not joining") << "isn't" << none << QStringList{"isn", "t"};
        QTest::newRow("apostrophe joining") << "isn't 'quoted' it’s" << SpellingWords::JoinersOf(u"'")
                                            << QStringList{"isn't", "quoted", "it’s"};
        // A joiner joins only between letters: "-en-" gives "en" and "well-" gives "well".
        QTest::newRow("hyphen by dictionary") << "zee-egel -en- well-" << dutch
                                              << QStringList{"zee-egel", "en", "well"};
        QTest::newRow("hyphen not joining") << "well-known" << QStringLiteral("'") << QStringList{"well", "known"};
        QTest::newRow("full stop is no joiner") << "m.a.w. end." << dutch << QStringList{"m", "a", "w", "end"};
        // A combining accent stays with its letter. The second row shows that letters outside the
        // BMP, stored as surrogate pairs, still form one word.
        QTest::newRow("marks and ligature") << QString::fromUtf8("cafe\u0301 ĳs") << dutch
                                            << QStringList{QString::fromUtf8("cafe\u0301"), QStringLiteral("ĳs")};
        QTest::newRow("beyond the BMP") << QString::fromUtf8("a 𝔣𝔯𝔞𝔨 b") << none
                                        << QStringList{"a", QString::fromUtf8("𝔣𝔯𝔞𝔨"), "b"};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QString, joiners);
        QFETCH(QStringList, expected);
        QCOMPARE(Words(text, joiners), expected);
    }

    void skipRanges()
    {
        const QString text = QStringLiteral("one λόγος two");
        // The range {4, 5} covers the Greek word exactly. {0, 2} covers only part of "one", yet
        // the whole of "one" is skipped.
        QCOMPARE(Words(text, QString(), {{4, 5}}), QStringList({"one", "two"}));
        // A word touching a skipped range is skipped whole.
        QCOMPARE(Words(text, QString(), {{0, 2}}), QStringList({QStringLiteral("λόγος"), "two"}));
    }

    void joinersOfDictionaries()
    {
        // Joiners come from the loaded dictionary: en_US gives both apostrophes but no hyphen,
        // while nl gives the hyphen.
        TSpeller en;
        QVERIFY(en.Load(System({"en_US"})));
        QVERIFY(en.Joiners().contains(QLatin1Char('\'')));
        QVERIFY(en.Joiners().contains(QChar(0x2019)));
        QVERIFY(!en.Joiners().contains(QLatin1Char('-')));
        TSpeller nl;
        QVERIFY(nl.Load(System({"nl"})));
        QVERIFY(nl.Joiners().contains(QLatin1Char('-')));
    }

    void oneDictionary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("misses");
        QTest::newRow("correct") << "The quick brown fox" << QStringList{};
        QTest::newRow("misspelled") << "The qiuck brown fox" << QStringList{"qiuck"};
        QTest::newRow("apostrophe") << "It isn't and it’s and doesnt" << QStringList{"doesnt"};
        QTest::newRow("hyphen") << "a well-known and well-knwon" << QStringList{"knwon"};
        // A capital at the start is accepted for a lowercase dictionary word, but a proper noun
        // written in lowercase is a miss. All-capital and digit-bearing words are never checked,
        // so they are never misses.
        QTest::newRow("capital at the start") << "Fox and fox" << QStringList{};
        QTest::newRow("proper noun small") << "Paris and paris" << QStringList{"paris"};
        QTest::newRow("all capitals skipped") << "the QWXZ code" << QStringList{};
        QTest::newRow("digits skipped") << "the 3rd and 4qz" << QStringList{};
    }
    void oneDictionary()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, misses);
        TSpeller speller;
        QVERIFY(speller.Load(System({"en_US"})));
        QCOMPARE(Misses(speller, text), misses);
    }

    void twoDictionaries()
    {
        const QString text = QStringLiteral("Het huis staat daar, which thought would knowledge, en het huiss");
        TSpeller nl;
        QVERIFY(nl.Load(System({"nl"})));
        // Dutch alone flags the four English words. With both dictionaries loaded, a word passes
        // if either knows it, and Codes keeps the load order.
        QCOMPARE(Misses(nl, text), QStringList({"which", "thought", "would", "knowledge", "huiss"}));
        TSpeller both;
        QVERIFY(both.Load(System({"nl", "en_US"})));
        QCOMPARE(both.Codes(), QStringList({"nl", "en_US"}));
        QCOMPARE(Misses(both, text), QStringList({"huiss"}));
        // Suggestions come from both, in turn.
        const QStringList english = both.Suggest(QStringLiteral("hosue"));
        QVERIFY2(english.contains(QStringLiteral("house")), qPrintable(english.join(',')));
        const QStringList dutch = both.Suggest(QStringLiteral("huiz"));
        QVERIFY2(dutch.contains(QStringLiteral("huis")), qPrintable(dutch.join(',')));
        // Suggestions for one word stay at five or fewer here.
        QVERIFY(dutch.size() <= 5);
    }

    void latin1Dictionary()
    {
        // A dictionary whose SET line asks for ISO 8859-1: words go in and come back in it.
        const QString folder = TestEnv::FreshFolder("latin1");
        // The .aff's SET line names ISO 8859-1, and the .dic bytes are written in that encoding.
        // The three words the checks below expect are read through that conversion.
        TestEnv::WriteFile(folder + "/xx.aff", "SET ISO8859-1\nTRY aeiouc\xe9\xe7\xefnrstv\nWORDCHARS '\n");
        TestEnv::WriteFile(folder + "/xx.dic", "3\ncaf\xe9\ngar\xe7on\nna\xefve\n");
        TSpeller speller;
        QVERIFY(speller.Load(SpellingDictionaries::Installed({folder})));
        QVERIFY(speller.IsCorrect(QStringLiteral("café")));
        QVERIFY(speller.IsCorrect(QStringLiteral("garçon")));
        QVERIFY(speller.IsCorrect(QStringLiteral("naïve")));
        QVERIFY(!speller.IsCorrect(QStringLiteral("cafe")));
        // Letters the encoding lacks make a word unknown, nothing worse.
        QVERIFY(!speller.IsCorrect(QStringLiteral("καφέ")));
        // Greek letters and the euro sign have no place in that encoding. Such a word is simply
        // unknown: IsCorrect returns false without failing.
        QVERIFY(!speller.IsCorrect(QStringLiteral("café€")));
        QVERIFY(speller.Suggest(QStringLiteral("cafe")).contains(QStringLiteral("café")));
        QVERIFY(speller.Suggest(QStringLiteral("garcon")).contains(QStringLiteral("garçon")));
    }

    void missingDictionary()
    {
        TSpeller speller;
        QVERIFY(speller.Load(System({"en_US"})));
        QString error;
        // Load fails as a whole, and the error names the missing code and says "not installed".
        QVERIFY(!speller.Load(System({"en_US", "xx_YY"}), &error));
        QVERIFY2(error.contains(QStringLiteral("xx_YY")) && error.contains(QStringLiteral("not installed")),
                 qPrintable(error));
        // A failed load leaves what was loaded.
        QCOMPARE(speller.Codes(), QStringList({"en_US"}));
        const QString folder = TestEnv::FreshFolder("badset");
        TestEnv::WriteFile(folder + "/zz.aff", "SET NO-SUCH-CODEPAGE\n");
        TestEnv::WriteFile(folder + "/zz.dic", "1\nword\n");
        // An .aff whose SET names an unknown codepage also makes Load fail, with the codepage
        // named in the error.
        QVERIFY(!speller.Load(SpellingDictionaries::Installed({folder}), &error));
        QVERIFY2(error.contains(QStringLiteral("NO-SUCH-CODEPAGE")), qPrintable(error));
    }

    void knownWords()
    {
        TSpeller speller;
        QVERIFY(speller.Load(System({"en_US"})));
        const QString text = QStringLiteral("Vnto the Kinge and hys vnto hys cowrt teh");
        // At first all seven words are misses, including both "hys".
        QCOMPARE(Misses(speller, text), QStringList({"Vnto", "Kinge", "hys", "vnto", "hys", "cowrt", "teh"}));
        speller.SetWordList({QStringLiteral("vnto"), QStringLiteral("Kinge")});
        speller.Ignore(QStringLiteral("hys"));
        // Four ways a word becomes known: the word list (vnto, Kinge), Ignore (hys) and extra
        // words (teh). AddWord, called later, is the fourth.
        speller.SetExtraWords({QStringLiteral("teh")});
        // A word of the list may start a sentence with a capital; a capitalised one stays so.
        QCOMPARE(Misses(speller, text + " kinge"), QStringList({"cowrt", "kinge"}));
        speller.AddWord(QStringLiteral("cowrt"));
        speller.ClearIgnored();
        // After AddWord and ClearIgnored, only the ignored "hys" returns. The extra word "teh" and
        // the added "cowrt" stay known.
        QCOMPARE(Misses(speller, text), QStringList({"hys", "hys"}));
    }

    void wordListFile()
    {
        const QString folder = TestEnv::FreshFolder();
        const QString path = folder + "/sub/Book.txt";
        // Loading a file that does not exist gives an empty list. The Save below also creates the
        // missing "sub" folder.
        QVERIFY(WordListFile::Load(path).isEmpty());
        QVERIFY(WordListFile::Save(path, {QStringLiteral("vnto"), QStringLiteral("ghesproken"), QStringLiteral("Æthelred")}));
        QCOMPARE(TestEnv::ReadFile(path), QString::fromUtf8("vnto\nghesproken\nÆthelred\n").toUtf8());
        // The file has leading bytes before the first word, CRLF line ends, a blank line, padded
        // spaces, a duplicate and no final newline. Load trims the words, drops empty lines and
        // duplicates, and keeps first-seen order.
        TestEnv::WriteFile(path, "\xef\xbb\xbfvnto\r\n\r\n  hys \r\nvnto\n\xc3\x86thelred");
        QCOMPARE(WordListFile::Load(path), QStringList({"vnto", "hys", QStringLiteral("Æthelred")}));
        // A folder in the way: the reason comes back, the old file stays.
        const QString blocked = folder + "/blocked.txt";
        // A folder at the target path makes Save fail and fill in the reason.
        QVERIFY(QDir().mkpath(blocked));
        QString reason;
        QVERIFY(!WordListFile::Save(blocked, {QStringLiteral("x")}, &reason));
        QVERIFY(!reason.isEmpty());
    }

    void markColour_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("white") << QColor(Qt::white);
        // The backgrounds span light, dark, saturated and mid grey. The "red" row uses the very
        // colour the mark takes on white, so MarkColour must choose something else there.
        QTest::newRow("cream") << QColor(0xff, 0xf8, 0xe0);
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("dark blue") << QColor(0x10, 0x20, 0x50);
        QTest::newRow("red") << QColor(0xd0, 0x00, 0x00);
        QTest::newRow("mid grey") << QColor(0x80, 0x80, 0x80);
        QTest::newRow("yellow") << QColor(Qt::yellow);
    }
    void markColour()
    {
        QFETCH(QColor, background);
        const QColor mark = SpellingMarks::MarkColour(background);
        // Contrast must be at least 3.0 for every background. Only on white is the exact mark
        // colour fixed.
        QVERIFY2(SpellingMarks::Contrast(mark, background) >= 3.0, qPrintable(mark.name()));
        if (background == QColor(Qt::white))
            QCOMPARE(mark, QColor(0xd0, 0x00, 0x00));
    }

    void workerDelivers()
    {
        TSpeller speller;
        QVERIFY(speller.Load(System({"en_US"})));
        QList<TSpellingResult> got;
        // The callback takes the lock because it may run while the test thread waits; done wakes
        // the waiter after each batch.
        std::mutex lock;
        std::condition_variable done;
        {
            TSpellingWorker worker(speller, [&](QList<TSpellingResult> results) {
                const std::lock_guard<std::mutex> guard(lock);
                got.append(results);
                done.notify_all();
            });
            QList<TSpellingRequest> requests;
            // Ids start at 1 so none is zero. Each line has one slip, "wiht"; "line" and "a" are
            // correct, and the number is skipped as a digit token.
            for (int i = 0; i < 1000; ++i)
                requests.append({quint64(i + 1), QStringLiteral("line %1 wiht a slip").arg(i), {}});
            worker.Submit(requests, false);
            // This single request is submitted with true after the large batch with false. The
            // test checks only that all 1001 results arrive within 30 seconds.
            worker.Submit({{5000, QStringLiteral("urgnt"), {}}}, true);
            std::unique_lock<std::mutex> wait(lock);
            QVERIFY(done.wait_for(wait, std::chrono::seconds(30), [&] { return got.size() == 1001; }));
        }
        for (const TSpellingResult &r : got) {
            QCOMPARE(r.Misses.size(), 1);
            // The one miss is "urgnt", five letters, for id 5000, and "wiht", four letters, for
            // every other request.
            QCOMPARE(r.Misses[0].Length, r.Id == 5000 ? 5 : 4);
        }
    }
};

QUILLORA_TEST_MAIN(TestSpeller)
#include "tst_speller.moc"
