#pragma once
// TSaneScanner: the scanners of the system through SANE, on a worker thread of
// its own. Every request is queued to the worker and answered by a signal on
// the caller's thread, in the order of the requests, so the window never waits
// for the scanner. CancelScan is the one call that acts at once.
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

struct TScanDevice {
    QString name;   // "test:0"
    QString vendor;
    QString model;
    QString type;
    // "Noname frontend-tester (virtual device)".
    QString Label() const;
};

struct TScanOption {
    enum Kind { Bool, Int, Fixed, String, Button, Group };
    enum Constraint { NoConstraint, Range, WordList, StringList };
    int index = 0;
    QString name;
    QString title;
    QString description;
    Kind kind = Int;
    Constraint constraint = NoConstraint;
    int unit = 0;      // SANE_Unit: 0 none, 1 pixel, 2 bit, 3 mm, 4 dpi, 5 %, 6 us
    int count = 1;     // values of the option (above 1: an array the dialog does not show)
    bool active = true;
    bool settable = true;
    bool advanced = false;
    double min = 0;
    double max = 0;
    double quant = 0;
    QList<double> words;
    QStringList strings;
    QVariant value;    // bool, int, double or QString
};

Q_DECLARE_METATYPE(TScanDevice)
Q_DECLARE_METATYPE(TScanOption)

class TSaneWorker;

class TSaneScanner : public QObject {
    Q_OBJECT
public:
    explicit TSaneScanner(QObject *parent = nullptr);
    ~TSaneScanner() override;

    void ListDevices();
    // Opens the device (closing another); Opened, then OptionsChanged, answer.
    void Open(const QString &device);
    // OptionsChanged answers with every option as it stands.
    void RequestOptions();
    // OptionsChanged answers with every option read anew (one may change others).
    void SetOption(const QString &name, const QVariant &value);
    // A preview scans the whole area at a low resolution and leaves the options as they were.
    void Scan(bool preview);
    void CancelScan();
    void Close();

    // The error text of a scan that found the document feeder empty.
    static QString FeederEmptyText();
    // The named option of a list, or null.
    static const TScanOption *Find(const QList<TScanOption> &options, const QString &name);

signals:
    void DevicesListed(const QList<TScanDevice> &devices, const QString &error);
    void Opened(const QString &device, const QString &error);
    void OptionsChanged(const QList<TScanOption> &options);
    void OptionFailed(const QString &name, const QString &error);
    // area: the scanned area in the units of tl-x..br-y (empty when the device has none).
    void Scanned(const QImage &image, bool preview, const QRectF &area, const QString &error);

private:
    TSaneWorker *m_worker;
    std::atomic<bool> *m_cancel;
};
