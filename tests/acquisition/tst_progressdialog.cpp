// The extraction's progress window: its time formats and estimate, the labels
// before anything is known, and the closes it refuses.
#include "testenv.h"

#include "acquisition/progressdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestProgressDialog : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the format: hours without padding, minutes and seconds as two digits. For
    // example, 3661 s is 1 h, 1 min and 1 s, so it reads "1:01:01". Hours are not wrapped, so
    // 36000 s gives "10:00:00", and a negative count reads as zero.
    void timeFormat_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00:00";
        QTest::newRow("seconds") << qint64(59) << "0:00:59";
        QTest::newRow("hour, minute, second") << qint64(3661) << "1:01:01";
        QTest::newRow("ten hours") << qint64(36000) << "10:00:00";
        QTest::newRow("negative reads as zero") << qint64(-5) << "0:00:00";
    }
    void timeFormat()
    {
        QFETCH(qint64, seconds);
        QTEST(TVylProgressDialog::FormatTime(seconds), "text");
    }

    // The expected values follow elapsed time divided by pages done, times pages left. For 5 of 20
    // pages in 10 s, each page takes 2 s and 15 remain, giving 30. For 1 of 400 pages in 2 s, 399
    // × 2 gives 798. A finished job gives 0, and so does position 0, where there is no rate to
    // divide by.
    void timeLeft_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("left");
        QTest::newRow("quarter done in 10 s") << 20 << 5 << qint64(10000) << qint64(30);
        QTest::newRow("all done") << 20 << 20 << qint64(40000) << qint64(0);
        QTest::newRow("nothing done yet") << 20 << 0 << qint64(1000) << qint64(0);
        QTest::newRow("400 pages, 2 s a page") << 400 << 1 << qint64(2000) << qint64(798);
    }
    void timeLeft()
    {
        QFETCH(int, max);
        QFETCH(int, position);
        QFETCH(qint64, ms);
        QTEST(TVylProgressDialog::TimeLeftSeconds(max, position, ms), "left");
    }

    // Until Release is called, the dialog ignores both close() and Escape, and it shows no close
    // button.
    void showsUnknownAndRefusesToClose()
    {
        TVylProgressDialog dialog;
        // The spy is attached before any click so the count below sees every CancelRequested
        // emission.
        QSignalSpy cancel(&dialog, &TVylProgressDialog::CancelRequested);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.findChild<QLabel *>("lblPdf")->text(), QStringLiteral("Unknown"));
        QCOMPARE(dialog.findChild<QLabel *>("lblStatus")->text(), QStringLiteral("Unknown"));
        QCOMPARE(dialog.findChild<QLabel *>("lblTimeLeft")->text(), QStringLiteral("Unknown"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Extracting images from Pdf"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        dialog.close();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        dialog.SetPdfFile(QStringLiteral("letter.pdf"));
        QCOMPARE(dialog.findChild<QLabel *>("lblPdf")->toolTip(), QStringLiteral("letter.pdf"));
        dialog.SetMax(20);
        dialog.SetPosition(4);
        QCOMPARE(dialog.Position(), 4);
        // Little time has passed since the dialog was shown, so the test expects an estimate under
        // one minute.
        QVERIFY(dialog.findChild<QLabel *>("lblTimeLeft")->text().startsWith(QStringLiteral("0:00:")));
        // Cancel asks once.
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QCOMPARE(cancel.size(), 1);
        // Release lifts the refusal, so the following close() hides the dialog.
        dialog.Release();
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }
};

QUILLORA_TEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
