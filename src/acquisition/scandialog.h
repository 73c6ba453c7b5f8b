#pragma once
// TScanDialog: the scanner's dialog, built from the options the device reports:
// mode, resolution and scan area first (the area also drawn on a preview scan,
// where it can be dragged out with the mouse), then the device's other options
// by type. Scan brings one page; the dialog closes with it.
#include "acquisition/sanescanner.h"
#include "common/vylform.h"

#include <QImage>
#include <QList>
#include <QRectF>

class QCheckBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QWidget;
class TScanPreview;

class TScanDialog : public TVylDialog {
    Q_OBJECT
public:
    // The scanner must have the device open (or be opening it).
    TScanDialog(TSaneScanner &scanner, const QString &deviceLabel, QWidget *parent = nullptr);

    // The page scanned (null until Scan brought one).
    QImage Image() const { return m_image; }
    // The options as they stand (what the caller remembers).
    QList<TScanOption> Options() const { return m_options; }
    // Scan one page after the other without closing.
    bool BatchMode() const;
    QPushButton *ScanButton() const { return m_scan; }
    QPushButton *PreviewButton() const { return m_preview; }
    bool OptionsKnown() const { return !m_options.isEmpty(); }

    void Retranslate() override;

signals:
    // In batch mode each page is handed on here and the dialog stays.
    void PageScanned(const QImage &image);

protected:
    void reject() override;

private:
    void OptionsChanged(const QList<TScanOption> &options);
    void Scanned(const QImage &image, bool preview, const QRectF &area, const QString &error);
    void StartScan(bool preview);
    void SetBusy(bool busy);
    QWidget *EditorFor(const TScanOption &option);
    void AreaDragged(const QRectF &area);
    // The device's source is its document feeder.
    bool FeederSelected() const;

    TSaneScanner &m_scanner;
    QList<TScanOption> m_options;
    QImage m_image;
    QLabel *m_device = nullptr;
    QLabel *m_state = nullptr;
    TScanPreview *m_previewView = nullptr;
    QWidget *m_form = nullptr;
    QFormLayout *m_formLayout = nullptr;
    QCheckBox *m_batch = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_close = nullptr;
    bool m_busy = false;
};
