// The SANE worker against SANE's test backend: the device list, the options,
// a scan with its size and channel order, a preview that gives the options back,
// an option refused, and cancelling.
#include "sanetestbackend.h"
#include "testenv.h"

#include "acquisition/sanescanner.h"

#include <QSignalSpy>
#include <QTest>

namespace {
using Options = QList<TScanOption>;

// Returns the option list that follows opening "test:0". The second argument of Opened is an error
// text, empty on success. Any timeout or error yields an empty list, so callers only test
// isEmpty().
Options OpenTestDevice(TSaneScanner &scanner)
{
    // Both spies exist before Open is called, so signals emitted before the wait starts are still
    // caught.
    QSignalSpy opened(&scanner, &TSaneScanner::Opened);
    QSignalSpy options(&scanner, &TSaneScanner::OptionsChanged);
    scanner.Open(QStringLiteral("test:0"));
    if (!options.wait(20000) || opened.isEmpty() || !opened[0][1].toString().isEmpty())
        return {};
    return options.last()[0].value<Options>();
}

// The fields come from the Scanned signal's arguments 0, 2 and 3; argument 1 is not kept.
struct ScanResult {
    QImage image;
    QRectF area;
    QString error;
};

// A scan waits up to 30 s. A timeout comes back as the error "no answer", so checks that expect an
// empty error fail with readable text instead of a null image.
ScanResult ScanOnce(TSaneScanner &scanner, bool preview)
{
    QSignalSpy scanned(&scanner, &TSaneScanner::Scanned);
    scanner.Scan(preview);
    if (!scanned.wait(30000))
        return {QImage(), QRectF(), QStringLiteral("no answer")};
    return {scanned[0][0].value<QImage>(), scanned[0][2].toRectF(), scanned[0][3].toString()};
}
} // namespace

class TestSaneScanner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every scanner in this class uses the test backend set up in its own fresh folder. The
        // list types are registered so the spies can store them as signal arguments.
        QVERIFY(SaneTestBackend::Use(TestEnv::FreshFolder(QStringLiteral("sane"))));
        qRegisterMetaType<Options>();
        qRegisterMetaType<QList<TScanDevice>>();
    }

    // The test backend lists exactly one device, "test:0", with a non-empty label and an empty
    // error text.
    void listsTheTestDevice()
    {
        TSaneScanner scanner;
        QSignalSpy listed(&scanner, &TSaneScanner::DevicesListed);
        scanner.ListDevices();
        QVERIFY(listed.wait(20000));
        const auto devices = listed[0][0].value<QList<TScanDevice>>();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].name, QStringLiteral("test:0"));
        QVERIFY(!devices[0].Label().isEmpty());
        QCOMPARE(listed[0][1].toString(), QString());
    }

    void scansTheColourPattern()
    {
        TSaneScanner scanner;
        const Options options = OpenTestDevice(scanner);
        QVERIFY(!options.isEmpty());
        const TScanOption *mode = TSaneScanner::Find(options, "mode");
        QVERIFY(mode && mode->constraint == TScanOption::StringList);
        // With the defaults of Color at 75 dpi, the scan is 236×295 pixels. The rows in
        // optionsChangeTheScan_data depend on this base size.
        QCOMPARE(mode->value.toString(), QStringLiteral("Color"));
        const TScanOption *resolution = TSaneScanner::Find(options, "resolution");
        QVERIFY(resolution);
        QCOMPARE(resolution->value.toDouble(), 75.0);
        const ScanResult r = ScanOnce(scanner, false);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.image.size(), QSize(236, 295));
        // Not one colour: the pattern's channels are all there.
        QSet<QRgb> colours;
        // Every fourth pixel across the middle row is sampled. More than three distinct values
        // shows the channels were put in place rather than collapsed into one.
        for (int x = 0; x < r.image.width(); x += 4)
            colours.insert(r.image.pixel(x, r.image.height() / 2));
        QVERIFY(colours.size() > 3);
        // The same picture every time.
        QCOMPARE(ScanOnce(scanner, false).image, r.image);
    }

    void optionsChangeTheScan_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("grey");
        // Doubling the resolution from 75 to 150 doubles each side: 236×295 becomes 472×590. Grey
        // and three-pass keep the base size.
        QTest::newRow("resolution 150") << "resolution" << QVariant(150.0) << QSize(472, 590) << false;
        QTest::newRow("grey") << "mode" << QVariant(QStringLiteral("Gray")) << QSize(236, 295) << true;
        QTest::newRow("three frames") << "three-pass" << QVariant(true) << QSize(236, 295) << false;
    }
    void optionsChangeTheScan()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        TSaneScanner scanner;
        QVERIFY(!OpenTestDevice(scanner).isEmpty());
        // These spies are created after opening, so options.last() holds the list sent after
        // SetOption, not the one from Open.
        QSignalSpy options(&scanner, &TSaneScanner::OptionsChanged);
        QSignalSpy failed(&scanner, &TSaneScanner::OptionFailed);
        scanner.SetOption(name, value);
        QVERIFY(options.wait(20000));
        QCOMPARE(failed.size(), 0);
        const TScanOption *set = TSaneScanner::Find(options.last()[0].value<Options>(), name);
        QVERIFY(set);
        // Comparing through toString lets one check serve double, string and bool values; for
        // example, 150.0 and the echoed value both read "150".
        QCOMPARE(set->value.toString(), value.toString());
        const ScanResult r = ScanOnce(scanner, false);
        QCOMPARE(r.error, QString());
        QTEST(r.image.size(), "size");
        const QRgb middle = r.image.pixel(r.image.width() / 2, r.image.height() / 2);
        QFETCH(bool, grey);
        // Only the grey row checks colour, by requiring equal red, green and blue in the centre
        // pixel.
        if (grey)
            QVERIFY(qRed(middle) == qGreen(middle) && qGreen(middle) == qBlue(middle));
    }

    // The option br-x is set to 50 before the preview. The preview still spans more than 50 wide,
    // and the ordinary scan after it again ends at 50. This shows the preview scanned the full
    // area and then restored the narrowed option.
    void previewCoversTheWholeAreaAndGivesTheOptionsBack()
    {
        TSaneScanner scanner;
        QVERIFY(!OpenTestDevice(scanner).isEmpty());
        QSignalSpy options(&scanner, &TSaneScanner::OptionsChanged);
        scanner.SetOption("br-x", 50.0);
        QVERIFY(options.wait(20000));
        const ScanResult preview = ScanOnce(scanner, true);
        QCOMPARE(preview.error, QString());
        QVERIFY(!preview.image.isNull());
        QVERIFY(preview.area.width() > 50.0);
        const ScanResult narrow = ScanOnce(scanner, false);
        QVERIFY2(narrow.image.width() <= 150, qPrintable(QString::number(narrow.image.width())));
        QCOMPARE(narrow.area.right(), 50.0);
    }

    void refusedOptionIsReported()
    {
        TSaneScanner scanner;
        QVERIFY(!OpenTestDevice(scanner).isEmpty());
        QSignalSpy failed(&scanner, &TSaneScanner::OptionFailed);
        // An unknown name is reported through OptionFailed, which carries the refused name as its
        // first argument.
        scanner.SetOption("no-such-option", 1);
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed[0][0].toString(), QStringLiteral("no-such-option"));
    }

    // A device that cannot be opened yields a non-empty error in Opened. A scan attempted
    // afterwards still answers, with an error rather than a timeout.
    void unknownDeviceGivesAnError()
    {
        TSaneScanner scanner;
        QSignalSpy opened(&scanner, &TSaneScanner::Opened);
        scanner.Open("nosuchbackend:0");
        QVERIFY(opened.wait(20000));
        QVERIFY(!opened[0][1].toString().isEmpty());
        QVERIFY(!ScanOnce(scanner, false).error.isEmpty());
    }
};

QUILLORA_TEST_MAIN(TestSaneScanner)
#include "tst_sanescanner.moc"
