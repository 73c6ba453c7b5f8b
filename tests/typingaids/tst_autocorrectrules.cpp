// The rules of the correction while typing: trigger characters, the examined word, the two
// capital rules with the IJ exception, and the second space.
#include "typingaids/autocorrectrules.h"
#include "testenv.h"

#include <QTest>

using namespace AutoCorrectRules;

class TestAutoCorrectRules : public QObject
{
    Q_OBJECT

private slots:
    void triggers();
    // Qt Test runs each test function once for every row its `_data` function adds, fetching the
    // columns by name.
    void examinedWord_data();
    void examinedWord();
    void capitals_data();
    void capitals();
    void secondSpace_data();
    void secondSpace();
};

void TestAutoCorrectRules::triggers()
{
    QString triggers;
    // Every UTF-16 code unit below `0x3000` is tried. The expected string is tab, carriage return,
    // space and the ASCII punctuation in code order, so no letter, digit or line feed in that
    // range may trigger.
    for (char16_t k = 0; k < 0x3000; ++k)
        if (IsTrigger(k))
            triggers += QChar(k);
    QCOMPARE(triggers, QString("\t\r !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"));
}

void TestAutoCorrectRules::examinedWord_data()
{
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("w");
    // The rows show that the examined word is the trailing run of word characters, digits and
    // combining marks included, or a single trigger character when the text ends in one: `"teh "`
    // gives `" "`, `"..."` gives `"."`, and `"(teh"` gives `"teh"`.
    QTest::newRow("word") << "teh" << "teh";
    QTest::newRow("accented word") << QString::fromUtf8("déjà") << QString::fromUtf8("déjà");
    QTest::newRow("Greek") << QString::fromUtf8("λόγος") << QString::fromUtf8("λόγος");
    QTest::newRow("combining mark") << QString::fromUtf8("cafe\u0301") << QString::fromUtf8("cafe\u0301");
    QTest::newRow("digits") << "A2b" << "A2b";
    QTest::newRow("blank after word") << "teh " << " ";
    QTest::newRow("punctuation run") << "..." << ".";
    QTest::newRow("alphanumeric end") << "(teh" << "teh";
    QTest::newRow("paragraph break") << "\r" << "\r";
    QTest::newRow("empty") << "" << "";
}

void TestAutoCorrectRules::examinedWord()
{
    QFETCH(QString, t);
    QFETCH(QString, w);
    QCOMPARE(ExaminedWord(t), w);
}

void TestAutoCorrectRules::capitals_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("twoCaps");
    QTest::addColumn<bool>("exceptionIJ");
    QTest::addColumn<bool>("secondCap");
    // `result` is empty when `CorrectCapitals` gives no value, which `value_or` in the test turns
    // into an empty string.
    QTest::addColumn<QString>("result"); // empty: no rule applies

    // With all options on, `THe` and `tHe` both become `The`. `THE` stays, and so does `TH`,
    // having no third letter. `TH1` becomes `Th1`, but `TH.` stays because it ends in punctuation.
    QTest::newRow("THe") << "THe" << true << true << true << "The";
    QTest::newRow("tHe") << "tHe" << true << true << true << "The";
    QTest::newRow("THE stays") << "THE" << true << true << true << "";
    QTest::newRow("TH too short") << "TH" << true << true << true << "";
    QTest::newRow("THeh") << "THeh" << true << true << true << "Theh";
    // `IJsselmeer` stays only while the IJ exception is on; without it, it is treated like any
    // other two-capital word.
    QTest::newRow("IJsselmeer stays") << "IJsselmeer" << true << true << true << "";
    QTest::newRow("IJsselmeer without exception") << "IJsselmeer" << true << false << true << "Ijsselmeer";
    // Each rule works only under its own option: `THe` needs the two-capitals option, and `tHe`
    // needs the second-capital option.
    QTest::newRow("THe, two caps off, second cap on") << "THe" << false << true << true << "";
    QTest::newRow("tHe, second cap off") << "tHe" << true << true << false << "";
    QTest::newRow("A2b: second not upper") << "A2b" << true << true << true << "";
    QTest::newRow("ÉTé accented") << QString::fromUtf8("ÉTé") << true << true << true << QString::fromUtf8("Été");
    QTest::newRow("Greek ΛΌγος") << QString::fromUtf8("ΛΌγος") << true << true << true << QString::fromUtf8("Λόγος");
    QTest::newRow("ends in punctuation") << "TH." << true << true << true << "";
    QTest::newRow("digit third") << "TH1" << true << true << true << "Th1";
}

void TestAutoCorrectRules::capitals()
{
    QFETCH(QString, word);
    QFETCH(bool, twoCaps);
    QFETCH(bool, exceptionIJ);
    QFETCH(bool, secondCap);
    QFETCH(QString, result);
    TOptions options;
    options.CorrectTwoCaps = twoCaps;
    options.ExceptionIJ = exceptionIJ;
    options.CorrectsEcondCap = secondCap;
    // `std::nullopt` means no rule applied; any value is the whole corrected word.
    const std::optional<QString> corrected = CorrectCapitals(word, options);
    QCOMPARE(corrected.value_or(QString()), result);
}

void TestAutoCorrectRules::secondSpace_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("w");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("dropped");
    // A space is dropped only when the option is on and the examined word before it is itself a
    // space; a comma after a space, a space after a word, or a space at the very start stays.
    QTest::newRow("space after space") << " " << " " << true << true;
    QTest::newRow("option off") << " " << " " << false << false;
    QTest::newRow("space after word") << " " << "teh" << true << false;
    QTest::newRow("comma after space") << "," << " " << true << false;
    QTest::newRow("at the start") << " " << "" << true << false;
}

void TestAutoCorrectRules::secondSpace()
{
    QFETCH(QString, key);
    QFETCH(QString, w);
    QFETCH(bool, option);
    QFETCH(bool, dropped);
    TOptions options;
    options.IgnoreSecondSpace = option;
    // Each `key` is one character, so its first UTF-16 code unit is the typed key.
    QCOMPARE(DropsSecondSpace(key.at(0).unicode(), w, options), dropped);
}

QUILLORA_TEST_MAIN(TestAutoCorrectRules)
#include "tst_autocorrectrules.moc"
