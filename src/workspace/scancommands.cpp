/*
 * Runs the scanner commands on top of SANE, started lazily by Scanner() on the first use. Listing
 * devices and opening one are asynchronous on the scanner's side; each call waits for its signal
 * in a local event loop that holds back user input, under a wait cursor. The chosen device and the
 * last scan's options are kept in the settings storage and restored on the next acquire. A
 * finished scan goes to TwainScanningDone, which asks for a file name; pages of a batch go to
 * SaveBatchPage, which reuses that answer's folder and format. Writing both ways goes through
 * WritePicture.
 */
#include "workspace/scancommands.h"

#include "acquisition/sanescanner.h"
#include "acquisition/scandialog.h"
#include "common/actionmanager.h"
#include "common/filedialogs.h"
#include "common/messagebox.h"
#include "imageview/imagewriters.h"
#include "imageview/imgview.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QScopeGuard>
#include <QUrlQuery>

namespace {
// Settings keys: the device name, and the last scan's options as a URL query. Changing the device
// empties the options, since they belong to one device.
const QString DeviceKey = QStringLiteral("TMainForm\\ScanDevice");
const QString OptionsKey = QStringLiteral("TMainForm\\ScanOptions");
// Jpg files of scans are written at this quality, whatever the pdf setting says.
constexpr int ScanJpegQuality = 95;

// The filter's entries are numbered from 1 in this order (jpg, bmp, png), matching Extension and
// WritePicture.
QString ScanFilter()
{
    return _("Jp(e)g files") + QStringLiteral(" (*.jpg;*.jpeg)|*.jpg;*.jpeg|") + _("Bmp files") +
           QStringLiteral(" (*.bmp)|*.bmp|") + _("Png files") + QStringLiteral(" (*.png)|*.png");
}

// Any index other than 2 or 3, 0 included, falls back to jpg.
QString Extension(int filterIndex)
{
    switch (filterIndex) {
    case 2: return QStringLiteral("bmp");
    case 3: return QStringLiteral("png");
    default: return QStringLiteral("jpg");
    }
}

// "page.png" with the jpg entry chosen becomes "page.jpg".
QString WithExtension(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    // A name without a suffix keeps its whole name: "page" becomes "page.jpg"; "a.tar.gz" keeps
    // "a.tar" and becomes "a.tar.jpg".
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QLatin1Char('.') + extension);
}

// Shows the wait cursor for its lifetime; the destructor restores it on every way out of the
// scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ScanCommands::ScanCommands(TVylImgView &view, ImagePaneCommands &images, TSettingsManager &settings,
                           QWidget *parent)
    : QObject(parent), m_view(view), m_images(images), m_settings(settings), m_parent(parent)
{
    setObjectName(QStringLiteral("ScanCommands"));
    m_acquire = new QAction(parent);
    m_acquire->setObjectName(QStringLiteral("GetTwainImage"));
    TActionManager::SetTexts(m_acquire, "Ac&quire image...", "Scan a page with the scanner");
    m_acquire->setIcon(TActionManager::ThemeIcon(QStringLiteral("scanner")));
    m_source = new QAction(parent);
    m_source->setObjectName(QStringLiteral("GetTwainSource"));
    TActionManager::SetTexts(m_source, "Select Twain source...", "Choose the scanner to use");
    connect(m_acquire, &QAction::triggered, this, &ScanCommands::GetTwainImageExecute);
    connect(m_source, &QAction::triggered, this, &ScanCommands::GetTwainSourceExecute);
}

ScanCommands::~ScanCommands() = default;

void ScanCommands::Retranslate()
{
    // The actions' texts are renewed with the window's other commands.
}

QString ScanCommands::Device() const
{
    // An empty string when no device was ever stored.
    return m_settings.Storage().readString(DeviceKey);
}

TSaneScanner &ScanCommands::Scanner()
{
    // SANE starts at the first use: loading its backends can take seconds.
    if (!m_scanner)
        m_scanner = std::make_unique<TSaneScanner>();
    return *m_scanner;
}

// error must not be null: the handler writes the scanner's message through it. The connection has
// the loop as context, so it ends when the loop goes out of scope at the return.
QList<TScanDevice> ScanCommands::ListDevices(QString *error)
{
    QList<TScanDevice> devices;
    QEventLoop loop;
    // The window stays alive meanwhile; only its input waits.
    WaitCursor wait;
    connect(&Scanner(), &TSaneScanner::DevicesListed, &loop,
            [&](const QList<TScanDevice> &listed, const QString &message) {
                devices = listed;
                *error = message;
                loop.quit();
            });
    Scanner().ListDevices();
    // Timers and the scanner's signals keep running in this loop, while clicks and keys wait until
    // it quits.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return devices;
}

void ScanCommands::GetTwainSourceExecute()
{
    QString error;
    const QList<TScanDevice> devices = ListDevices(&error);
    if (devices.isEmpty()) {
        ShowMessage(_("No scanner was found.") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                    _("Select Twain source..."), QMessageBox::Ok, QMessageBox::Warning, m_parent);
        return;
    }
    QStringList labels;
    // The stored device is preselected; when it is no longer listed, the first entry is.
    int current = 0;
    for (const TScanDevice &d : devices) {
        if (d.name == Device())
            current = int(labels.size());
        labels << d.Label() + QStringLiteral(" [") + d.name + QLatin1Char(']');
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_parent, _("Select Twain source..."), _("Scanner:"), labels,
                                                 current, false, &ok);
    if (ok) {
        // The chosen label is mapped back to its device by position in labels, which were built in
        // the devices' order.
        const TScanDevice &device = devices[int(labels.indexOf(chosen))];
        // A different device drops the stored options, which would not fit it.
        if (device.name != Device())
            m_settings.Storage().writeString(OptionsKey, QString());
        m_settings.Storage().writeString(DeviceKey, device.name);
    }
    if (m_focusEditor)
        m_focusEditor();
}

// Stores only the options that can be set again as one value each: active, settable,
// single-valued, named, not buttons or groups, and not "preview". They are kept in the order the
// dialog gives them, as name=value pairs of a URL query.
void ScanCommands::RememberOptions(const TScanDialog &dialog)
{
    QUrlQuery query;
    for (const TScanOption &o : dialog.Options()) {
        if (!o.active || !o.settable || o.count != 1 || o.kind == TScanOption::Button ||
            o.kind == TScanOption::Group || o.name.isEmpty() || o.name == QLatin1String("preview"))
            continue;
        query.addQueryItem(o.name, o.value.toString());
    }
    m_settings.Storage().writeString(OptionsKey, query.toString(QUrl::FullyEncoded));
}

void ScanCommands::GetTwainImageExecute()
{
    QString device = Device();
    // No device stored yet: a single device is taken and stored silently, several make the user
    // choose, and none ends with a message.
    if (device.isEmpty()) {
        QString error;
        const QList<TScanDevice> devices = ListDevices(&error);
        if (devices.isEmpty()) {
            ShowMessage(_("No scanner was found.") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                        _("Acquire image"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
            return;
        }
        if (devices.size() > 1) {
            GetTwainSourceExecute();
            device = Device();
            // The user cancelled the choice.
            if (device.isEmpty())
                return;
        } else {
            device = devices.first().name;
            m_settings.Storage().writeString(DeviceKey, device);
        }
    }

    TSaneScanner &scanner = Scanner();
    QString openError;
    bool opened = false;
    {
        QEventLoop loop;
        WaitCursor wait;
        connect(&scanner, &TSaneScanner::Opened, &loop, [&](const QString &, const QString &error) {
            openError = error;
            opened = error.isEmpty();
            loop.quit();
        });
        scanner.Open(device);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The open failed: the devices are listed again to tell a vanished scanner from one that
    // refused.
    if (!opened) {
        // A scanner switched off, unplugged or taken by another program: SANE's own
        // status ("Invalid argument") tells the user nothing, the list of scanners does.
        QString error;
        bool listed = false;
        for (const TScanDevice &d : ListDevices(&error))
            listed = listed || d.name == device;
        QString text = _("The scanner %1 is not available: it is switched off, disconnected or in use by another "
                         "program.").arg(device);
        // The scanner's own message is added only when the device is still listed, as it then says
        // more than the absence would.
        if (listed)
            text += QLatin1Char(' ') + _("(The scanner said: %1)").arg(openError);
        if (ShowMessage(text + QStringLiteral("\n\n") + _("Choose a scanner from the list of those available now?"),
                        _("Acquire image"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                        m_parent) == QMessageBox::Yes) {
            GetTwainSourceExecute();
            // Another scanner chosen: acquire from it now.
            if (!Device().isEmpty() && Device() != device) {
                GetTwainImageExecute();
                return;
            }
        }
        if (m_focusEditor)
            m_focusEditor();
        return;
    }
    // The options of the last scan, in the device's order.
    const QUrlQuery remembered(m_settings.Storage().readString(OptionsKey));
    // Each stored option is set on the opened device before the dialog asks for its options.
    for (const auto &[name, value] : remembered.queryItems(QUrl::FullyDecoded))
        scanner.SetOption(name, value);

    TScanDialog dialog(scanner, device, m_parent);
    // Pages of a batch arrive through PageScanned while the dialog is open; each is saved at once
    // by SaveBatchPage.
    connect(&dialog, &TScanDialog::PageScanned, this, &ScanCommands::SaveBatchPage);
    scanner.RequestOptions();
    emit ScanDialogShown(&dialog);
    const bool scanned = dialog.exec() == QDialog::Accepted;
    // The options are remembered even when the dialog was cancelled. The scanner is closed before
    // the save question, so it is free while the user answers.
    RememberOptions(dialog);
    scanner.Close();
    if (scanned)
        TwainScanningDone(dialog.Image());
    else if (m_focusEditor)
        m_focusEditor();
}

bool ScanCommands::WritePicture(const QImage &picture, QString &fileName, int filterIndex)
{
    // The file name is changed in place, so the caller sees the name actually written.
    fileName = WithExtension(fileName, Extension(filterIndex));
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        // Bmp writes the view's own bitmap when it has one, and otherwise the page; png and jpg
        // always write the page, jpg at ScanJpegQuality.
        if (filterIndex == 2)
            written = SaveBmp(m_view.Bitmap().isNull() ? picture : m_view.Bitmap(), fileName, &error);
        else if (filterIndex == 3)
            written = SavePng(picture, fileName, &error);
        else
            written = SaveJpeg(picture, fileName, ScanJpegQuality, &error);
    }
    if (!written)
        ShowMessage(_("The scanned image could not be saved as %1:").arg(fileName) + QLatin1Char('\n') + error,
                    _("Acquire image"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
    return written;
}

void ScanCommands::TwainScanningDone(const QImage &picture)
{
    // The window comes to the front again after the scanner's dialog.
    if (m_parent) {
        m_parent->raise();
        m_parent->activateWindow();
    }
    if (picture.isNull())
        return;
    // Each way out after this point gives the focus back to the editor.
    const auto focus = qScopeGuard([this] {
        if (m_focusEditor)
            m_focusEditor();
    });
    // The counter goes up before the save question, so the proposed name is Scan1 for the first
    // page and a cancelled page still uses up its number.
    ++m_counter;
    m_view.AssignPicture(picture);

    FileDialogOptions options;
    options.mode = FileDialogOptions::Save;
    options.caption = _("Save scanned image");
    options.filter = ScanFilter();
    options.filterIndex = 1;
    options.defaultExtension = QStringLiteral("jpg");
    options.fileName = QStringLiteral("Scan") + QString::number(m_counter);
    const QString last = m_settings.LastPictFile();
    // The folder of the last picture opened is preferred; without one, the image pane's remembered
    // folder is used.
    options.directory = last.isEmpty() ? m_images.RememberedFolder() : QFileInfo(last).absolutePath();
    options.confirmOverwrite = true;
    const FileDialogResult result = ShowFileDialog(options, m_parent);
    if (!result.accepted || result.fileName.isEmpty())
        return; // the scan stays on view; the image list and the current image stay as they were
    QString fileName = result.fileName;
    if (!WritePicture(picture, fileName, result.filterIndex))
        return;
    // Only a successful save records the format and folder that later batch pages will use.
    m_batchFilter = result.filterIndex;
    m_batchFolder = QFileInfo(fileName).absolutePath();
    m_images.OpenImageFile(fileName, 1);
}

void ScanCommands::SaveBatchPage(const QImage &picture)
{
    ++m_counter;
    m_view.AssignPicture(picture);
    QString folder = m_batchFolder;
    // Folder fallbacks in order: the last save's folder, the last picture's folder, the remembered
    // folder, then the home folder.
    if (folder.isEmpty()) {
        const QString last = m_settings.LastPictFile();
        folder = last.isEmpty() ? m_images.RememberedFolder() : QFileInfo(last).absolutePath();
    }
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The next free ScanN: a batch never writes over an earlier page.
    QString fileName;
    // With Scan3.jpg taken and the counter at 3, the loop moves on to Scan4.jpg, and so on; the
    // counter keeps the number used.
    do {
        fileName = QDir(folder).filePath(QStringLiteral("Scan%1.%2").arg(m_counter).arg(Extension(m_batchFilter)));
    } while (QFileInfo::exists(fileName) && ++m_counter);
    if (WritePicture(picture, fileName, m_batchFilter))
        m_images.OpenImageFile(fileName, 1);
}
