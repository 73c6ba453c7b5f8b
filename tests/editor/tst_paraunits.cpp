// Lengths of the paragraph and tab dialogs, the tab dialog's stop list, and the
// paragraph dialog's write-back of what changed.
#include "editor/paraunits.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using TextFormat::TabStop;

class TestParaUnits : public QObject {
    Q_OBJECT
private slots:
    // Measurement 0 is inches and 1 is centimetres. 0.99 in is 71.28 pt and gives 71, and -1 cm is
    // -28.35 pt and gives -28. An unknown unit such as 7 gives 0.
    void paragraphDialogUnits_data()
    {
        QTest::addColumn<int>("measurement");
        QTest::addColumn<double>("display");
        QTest::addColumn<int>("points");
        QTest::newRow("2.54 cm") << 1 << 2.54 << 72;
        QTest::newRow("1 in") << 0 << 1.0 << 72;
        QTest::newRow("1.27 cm") << 1 << 1.27 << 36;
        QTest::newRow("-0.5 in") << 0 << -0.5 << -36;
        QTest::newRow("truncated, not rounded") << 0 << 0.99 << 71;
        QTest::newRow("negative truncates toward zero") << 1 << -1.0 << -28;
        QTest::newRow("unknown unit") << 7 << 3.0 << 0;
    }
    void paragraphDialogUnits()
    {
        QFETCH(int, measurement);
        QFETCH(double, display);
        QFETCH(int, points);
        QCOMPARE(ParaUnits::DisplayToPoints(display, measurement), points);
    }

    void pointsToDisplay()
    {
        // 36 pt is 1.27 cm and -36 pt is -0.5 in; an unknown unit such as 5 gives 0.0.
        QCOMPARE(ParaUnits::PointsToDisplay(36, 1), 1.27);
        QCOMPARE(ParaUnits::PointsToDisplay(-36, 0), -0.5);
        QCOMPARE(ParaUnits::PointsToDisplay(36, 5), 0.0);
        QCOMPARE(ParaUnits::UnitSuffix(0), QString(" in"));
        QCOMPARE(ParaUnits::UnitSuffix(1), QString(" cm"));
    }

    void tabUnits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("points");
        // 1.5 cm is 1.5 * 72 / 2.54 = 42.52 pt and rounds to 43, and a pica is 12 pt. Ties go to
        // the even number: 12.5 gives 12, 13.5 gives 14, and 0.125 pi, which is 1.5 pt, gives 2.
        QTest::newRow("3 in") << 3.0 << int(ParaUnits::tuInch) << 216;
        QTest::newRow("1.5 cm: 42.52 rounds up") << 1.5 << int(ParaUnits::tuCentimetre) << 43;
        QTest::newRow("15 mm the same") << 15.0 << int(ParaUnits::tuMillimetre) << 43;
        QTest::newRow("12 pt") << 12.0 << int(ParaUnits::tuPoint) << 12;
        QTest::newRow("2 pi") << 2.0 << int(ParaUnits::tuPica) << 24;
        QTest::newRow("half to even, down") << 12.5 << int(ParaUnits::tuPoint) << 12;
        QTest::newRow("half to even, up") << 13.5 << int(ParaUnits::tuPoint) << 14;
        QTest::newRow("0.125 pi is 1.5 pt") << 0.125 << int(ParaUnits::tuPica) << 2;
    }
    void tabUnits()
    {
        QFETCH(double, value);
        QFETCH(int, unit);
        QFETCH(int, points);
        QCOMPARE(ParaUnits::TabUnitToPoints(value, unit), points);
    }

    void tabPositionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("measurement");
        QTest::addColumn<int>("points"); // -1: not a number
        QTest::addColumn<QString>("listed");
        // A unit in the text overrides the measurement, which is used only for a bare number and
        // for the listed form. The listed form comes from the rounded points: "1.5cm" is 43 pt,
        // and 43 / 72 = 0.597 is listed as "0.6 in". Likewise 25 mm is 71 pt and is listed as
        // "0.99 in". Spaces and letter case in the unit are accepted.
        QTest::newRow("3 in plain") << "3" << 0 << 216 << "3 in";
        QTest::newRow("1.5cm with inches") << "1.5cm" << 0 << 43 << "0.6 in";
        QTest::newRow("12 pt with inches") << "12 pt" << 0 << 12 << "0.17 in";
        QTest::newRow("1.5 CM in centimetres") << " 1.5 CM " << 1 << 43 << "1.52 cm";
        QTest::newRow("2 pi") << "2pi" << 1 << 24 << "0.85 cm";
        QTest::newRow("25 mm") << "25 mm" << 0 << 71 << "0.99 in";
        QTest::newRow("no number") << "abc" << 0 << -1 << "";
        QTest::newRow("unit only") << "cm" << 1 << -1 << "";
        QTest::newRow("empty") << "" << 1 << -1 << "";
    }
    void tabPositionText()
    {
        QFETCH(QString, text);
        QFETCH(int, measurement);
        QFETCH(int, points);
        QFETCH(QString, listed);
        // The C locale makes '.' the decimal separator for both parsing and listing.
        const QLocale c(QLocale::C);
        const std::optional<int> parsed = ParaUnits::ParseTabPosition(text, measurement, c);
        if (points < 0) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(*parsed, points);
        QCOMPARE(ParaUnits::FormatTabPosition(*parsed, measurement, c), listed);
    }

    void tabPositionFollowsTheLocalesDecimalSeparator()
    {
        const QLocale german(QLocale::German);
        QCOMPARE(ParaUnits::ParseTabPosition("1,5 cm", 1, german).value_or(-1), 43);
        QCOMPARE(ParaUnits::FormatTabPosition(43, 1, german), QString("1,52 cm"));
    }

    void stopListKeepsOrderAndUniquePositions()
    {
        // Stops are kept sorted by position, and Set returns the index where the stop ends up: 72
        // lands before 216 at 0, and 144 lands between them at 1.
        ParaUnits::TTabStopList list;
        QCOMPARE(list.Set(216, 0, 0), 0);
        QCOMPARE(list.Set(72, 1, 0), 0);
        QCOMPARE(list.Set(144, 2, 1), 1);
        QCOMPARE(list.Stops(), (QList<TabStop>{{72, 1, 0}, {144, 2, 1}, {216, 0, 0}}));
        // An existing position only changes its alignment and leader.
        QCOMPARE(list.Set(144, 3, 2), 1);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Stops().at(1), (TabStop{144, 3, 2}));
        // Clear on the last stop selects the new last one; on the first, the next one.
        QCOMPARE(list.Clear(2), 1);
        QCOMPARE(list.Clear(0), 0);
        QCOMPARE(list.Clear(0), -1);
        QCOMPARE(list.Clear(0), -1);
    }

    void stopListHoldsAtMost32()
    {
        ParaUnits::TTabStopList list;
        for (int i = 1; i <= MaxTabStops; ++i)
            QCOMPARE(list.Set(i * 10, 0, 0), i - 1);
        QCOMPARE(list.Set(5, 0, 0), -1);
        QCOMPARE(list.Count(), MaxTabStops);
        // Changing a stop that exists still works when the list is full.
        QCOMPARE(list.Set(10, 2, 0), 0);
        // A paragraph with more stops opens with the first 32 by position.
        QList<TabStop> many;
        // Forty stops are given in descending order, 360 down to 9. Loading keeps the 32 smallest,
        // sorted from 9 up to 288.
        for (int i = 40; i > 0; --i)
            many.append({i * 9, 0, 0});
        ParaUnits::TTabStopList loaded(many);
        QCOMPARE(loaded.Count(), MaxTabStops);
        QCOMPARE(loaded.Stops().first().positionPt, 9);
        QCOMPARE(loaded.Stops().last().positionPt, 9 * MaxTabStops);
    }

    void onlyChangedValuesAreWritten()
    {
        QTextDocument doc;
        doc.setPlainText("one\ntwo");
        TCursorAttributeHost host(&doc);
        TParaAttributes paragraph(host);
        paragraph.SetLeftIndent(36);
        const TParaAttributeRecord before = paragraph.Record();
        const int revision = doc.revision();
        // Writing a record identical to the one read must not edit the document, which the
        // unchanged revision proves.
        ParaUnits::WriteChangedParagraph(paragraph, before, before);
        QCOMPARE(doc.revision(), revision);

        TParaAttributeRecord after = before;
        after.FirstIndent = -36;
        after.LineSpacingRule = 5;
        after.LineSpacing = 2;
        after.Alignment = 3;
        ParaUnits::WriteChangedParagraph(paragraph, before, after);
        const TParaAttributeRecord now = paragraph.Record();
        QCOMPARE(now.FirstIndent, -36);
        // LeftIndent was not changed in the new record and keeps 36, so fields that match the old
        // record are left alone.
        QCOMPARE(now.LeftIndent, 36);
        QCOMPARE(now.Alignment, 3);
        QCOMPARE(now.LineSpacingRule, 5);
        QCOMPARE(now.LineSpacing, 2);
        // Multiple 2 is double spacing through the multiple rule.
        QCOMPARE(doc.firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        QCOMPARE(doc.firstBlock().blockFormat().lineHeight(), 200.0);
    }
};

QTEST_GUILESS_MAIN(TestParaUnits)
#include "tst_paraunits.moc"
