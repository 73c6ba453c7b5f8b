#pragma once
// ScanCommands: "Select Twain source..." and "Acquire image..." over SANE. The
// source is chosen from the devices SANE lists; acquiring shows the scanner's
// dialog, shows the page at once and offers to save it (Scan1, Scan2 ... as
// jpg, bmp or png) in the current image's folder, after which it is the current
// image. In batch mode each page is saved without a dialog.
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class ImagePaneCommands;
class TSaneScanner;
class TScanDialog;
class TSettingsManager;
class TVylImgView;
struct TScanDevice;

class ScanCommands : public QObject {
    Q_OBJECT
public:
    ScanCommands(TVylImgView &view, ImagePaneCommands &images, TSettingsManager &settings, QWidget *parent);
    ~ScanCommands() override;

    QAction *GetTwainImage() const { return m_acquire; }
    QAction *GetTwainSource() const { return m_source; }
    QList<QAction *> Actions() const { return {m_acquire, m_source}; }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }

    // The device used by Acquire: the one chosen last ("test:0"); empty: none yet.
    QString Device() const;
    int ScanCounter() const { return m_counter; }

    void GetTwainSourceExecute();
    void GetTwainImageExecute();
    // A page arrived: shown at once, then the save question.
    void TwainScanningDone(const QImage &picture);
    void Retranslate();

signals:
    // The scanner's dialog is open (tests drive it from here).
    void ScanDialogShown(TScanDialog *dialog);

private:
    TSaneScanner &Scanner();
    QList<TScanDevice> ListDevices(QString *error);
    // Writes the page by the filter entry (1 jpg, 2 bmp, 3 png); false after a message.
    bool WritePicture(const QImage &picture, QString &fileName, int filterIndex);
    void SaveBatchPage(const QImage &picture);
    void RememberOptions(const TScanDialog &dialog);

    TVylImgView &m_view;
    ImagePaneCommands &m_images;
    TSettingsManager &m_settings;
    QWidget *m_parent;
    QAction *m_acquire = nullptr;
    QAction *m_source = nullptr;
    std::unique_ptr<TSaneScanner> m_scanner;
    int m_counter = 0;
    // The save dialog's last choice, proposed again for the next scan in this run.
    int m_batchFilter = 1;
    QString m_batchFolder;
    std::function<void()> m_focusEditor;
};
