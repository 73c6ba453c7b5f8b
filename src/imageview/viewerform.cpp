/*
 * Implements a second image window: one TVylImgView as its central widget, a toolbar with open and
 * close, and window-local shortcuts to rotate and to step through the images in the current file's
 * folder. The window saves its current file in the settings and loads the remembered file once, on
 * first show. An event filter on the view turns unmodified keys into scrolling, left-button drags
 * into panning and wheel notches into scrolling or Ctrl zoom. Instance returns the most recently
 * constructed window until that window is destroyed.
 */
#include "imageview/viewerform.h"

#include "common/actionmanager.h"
#include "common/filedialogs.h"
#include "common/messagebox.h"
#include "imageview/imagelist.h"
#include "imageview/imageformats.h"
#include "imageview/imgview.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QWheelEvent>

namespace {
// Set by every constructor and cleared only by the destructor of the window it points to, so a
// newer window replaces an older one here.
TVylViewerForm *g_viewer = nullptr;

QString FolderOf(const QString &file)
{
    // An empty file gives an empty folder, which the file dialog then gets as its starting
    // directory.
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}
}

TVylViewerForm::TVylViewerForm(TSettingsManager &settings, QWidget *parent)
    : TVylMainWindow(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("VylViewerForm"));
    // The window deletes itself when closed, so the destructor runs and clears g_viewer.
    setAttribute(Qt::WA_DeleteOnClose);
    g_viewer = this;

    m_actionManager = new TActionManager(this);
    m_view = new TVylImgView(this);
    m_view->setObjectName(QStringLiteral("ImgView"));
    m_view->SetCentered(false);
    m_view->SetScale(1);
    m_view->SetSizeGrip(TSizeGripStyle::sgAuto);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->SetRememberImageSettings(false);
    m_view->SetPageScrollOverlap(15);
    m_view->SetHorOverSize(0);
    m_view->SetVertOverSize(0);
    m_view->SetRulerVisible(false);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setCursor(Qt::OpenHandCursor);
    // Key, mouse and wheel events for the view pass through eventFilter before the view sees them.
    m_view->installEventFilter(this);
    setCentralWidget(m_view);

    connect(Make("actImgFileOpen", "Open image...", "Open image file...", Qt::CTRL | Qt::ALT | Qt::Key_O,
                 "document-open"),
            &QAction::triggered, this, &TVylViewerForm::actImgFileOpenExecute);
    connect(Make("actClose", "Close", "Close extra image viewer", QKeySequence(), "window-close"),
            &QAction::triggered, this, &QWidget::close);
    connect(Make("actRotateLeft", "Rotate &left", nullptr, Qt::CTRL | Qt::Key_F5, "object-rotate-left"),
            &QAction::triggered, this, &TVylViewerForm::actRotateLeftExecute);
    connect(Make("actRotateRight", "Rotate &right", nullptr, Qt::CTRL | Qt::Key_F6, "object-rotate-right"),
            &QAction::triggered, this, &TVylViewerForm::actRotateRightExecute);
    connect(Make("actNextImage", "&Next image", nullptr, Qt::Key_F6, "go-next"), &QAction::triggered, this,
            &TVylViewerForm::actNextImageExecute);
    connect(Make("actPrevImage", "&Previous image", nullptr, Qt::Key_F5, "go-previous"), &QAction::triggered,
            this, &TVylViewerForm::actPrevImageExecute);
    // All actions are added to the window itself, so their shortcuts work even though only two
    // appear on the toolbar.
    addActions(m_actions);

    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->addAction(Action(QStringLiteral("actImgFileOpen")));
    m_toolBar->addAction(Action(QStringLiteral("actClose")));

    // The remembered file is only stored here; loading waits until showEvent.
    m_currentFile = settings.ViewerCurrentImage();
    resize(DesignWidth, DesignHeight);
    // Centres the window on the primary screen's available area; without a screen, Qt's placement
    // stands.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Retranslate();
}

TVylViewerForm::~TVylViewerForm()
{
    if (g_viewer == this)
        g_viewer = nullptr;
}

TVylViewerForm *TVylViewerForm::Instance()
{
    return g_viewer;
}

QAction *TVylViewerForm::Make(const char *name, const char *caption, const char *hint, const QKeySequence &key,
                              const char *icon)
{
    QAction *action = m_actionManager->Create(QString::fromLatin1(name), caption, hint, key, QString::fromLatin1(icon));
    // The shortcuts belong to this window alone, not to the main window beside it.
    action->setShortcutContext(Qt::WindowShortcut);
    m_actions.append(action);
    return action;
}

QAction *TVylViewerForm::Action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TVylViewerForm::Retranslate()
{
    m_toolBar->setWindowTitle(_("Extra image window"));
    m_actionManager->Retranslate();
    // The title stays empty until a picture is actually shown, even when a file name is
    // remembered.
    setWindowTitle(m_currentFile.isEmpty() || m_view->BitmapEmpty() ? QString() : m_currentFile);
}

void TVylViewerForm::showEvent(QShowEvent *event)
{
    TVylMainWindow::showEvent(event);
    // showEvent runs on every show, for instance after the window is minimised, and m_shownOnce
    // limits the load to the first one.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!m_currentFile.isEmpty())
        LoadFile(m_currentFile);
    else
        setWindowTitle(QString());
}

void TVylViewerForm::closeEvent(QCloseEvent *event)
{
    // The callback sees the window before the base class handles the close.
    if (m_onClose)
        m_onClose(this);
    TVylMainWindow::closeEvent(event);
}

bool TVylViewerForm::LoadFile(const QString &file)
{
    // A missing file gives a warning and false, and leaves m_currentFile and the settings
    // unchanged.
    if (!QFileInfo(file).isFile()) {
        ShowMessage(MissingImageText(file), _("Error loading image"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_view->LoadImageFile(file, 1);
    QApplication::restoreOverrideCursor();
    // Once the file exists, its path becomes current and is saved even if the view fails to decode
    // it, so stepping still starts from it.
    m_currentFile = QFileInfo(file).absoluteFilePath();
    setWindowTitle(m_currentFile);
    m_settings.SetViewerCurrentImage(m_currentFile);
    return loaded;
}

void TVylViewerForm::actImgFileOpenExecute()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Open;
    options.caption = _("Open image...");
    options.directory = FolderOf(m_currentFile);
    options.filter = TSettingsManager::ImageFilterList(false, false);
    options.filterIndex = 1;
    options.defaultExtension = QStringLiteral("jpg");
    options.fileMustExist = true;
    const FileDialogResult result = ShowFileDialog(options, this);
    if (result.accepted && !result.fileName.isEmpty())
        LoadFile(result.fileName);
}

void TVylViewerForm::actRotateLeftExecute()
{
    const int r = static_cast<int>(m_view->Rotation());
    // The arithmetic treats the rotation's value as a quarter-turn count from 0 to 3; adding 3
    // modulo 4 steps back one turn without going negative, so 0 gives 3.
    m_view->SetRotation(static_cast<TVylRotation>((r + 3) % 4));
}

void TVylViewerForm::actRotateRightExecute()
{
    const int r = static_cast<int>(m_view->Rotation());
    m_view->SetRotation(static_cast<TVylRotation>((r + 1) % 4));
}

void TVylViewerForm::actNextImageExecute()
{
    StepImage(1);
}

void TVylViewerForm::actPrevImageExecute()
{
    StepImage(-1);
}

void TVylViewerForm::StepImage(int direction)
{
    if (m_currentFile.isEmpty()) {
        Beep();
        return;
    }
    ImageList list;
    // The folder is listed again on every step, so files added or removed in the meantime are
    // seen.
    list.Assign(FindImageFiles(FolderOf(m_currentFile), false));
    int index = list.IndexOf(m_currentFile);
    // A current file that is absent from the listing is added, so stepping can start from it, and
    // where Add places it decides its neighbours.
    if (index < 0)
        index = list.Add(m_currentFile);
    const int next = index + direction;
    // At either end of the list nothing is loaded and the window beeps.
    if (next < 0 || next >= list.Count()) {
        Beep();
        return;
    }
    LoadFile(list.At(next));
}

void TVylViewerForm::Beep()
{
    QApplication::beep();
    emit Beeped();
}

bool TVylViewerForm::ViewKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp: m_view->PageUp(); return true;
    case Qt::Key_PageDown: m_view->PageDown(); return true;
    case Qt::Key_Home: m_view->ScrollToTop(); return true;
    case Qt::Key_End: m_view->ScrollToBottom(); return true;
    case Qt::Key_Up: m_view->ScrollUp(); return true;
    case Qt::Key_Down: m_view->ScrollDown(); return true;
    case Qt::Key_Left: m_view->ScrollLeft(); return true;
    case Qt::Key_Right: m_view->ScrollRight(); return true;
    default: return false;
    }
}

bool TVylViewerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return TVylMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is ignored, so keypad arrows and page keys scroll too. Keys with any
        // other modifier go on to the view and to the shortcuts.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        return mods == Qt::NoModifier && ViewKey(key->key());
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is stored on every press, so a drag starts from the press point. Ctrl+left
        // and the other buttons go on to the view.
        m_lastPos = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & Qt::ControlModifier)) {
            m_dragging = true;
            m_view->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The view scrolls by the pointer's movement reversed: dragging 10 pixels to the right
        // scrolls 10 to the left, so the picture moves with the pointer.
        const QPoint pos = mouse->position().toPoint();
        // The image follows the pointer.
        m_view->ScrollBy(m_lastPos.x() - pos.x(), m_lastPos.y() - pos.y());
        m_lastPos = pos;
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        m_dragging = false;
        m_view->setCursor(Qt::OpenHandCursor);
        // A release ends a drag only when one was started here; other releases go on to the view.
        return true;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Deltas collect in m_wheelRest, so small touchpad steps add up to whole 120-unit notches,
        // and the remainder carries over to the next event. Division truncates toward zero: a rest
        // of 250 gives 2 notches with 10 left, and -130 gives -1 notch with -10 left.
        m_wheelRest += wheel->angleDelta().y();
        const int notches = m_wheelRest / 120;
        m_wheelRest -= notches * 120;
        // Only Shift, Ctrl, Alt and Meta are compared, so other modifier flags do not block
        // scrolling.
        const Qt::KeyboardModifiers mods = wheel->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                                 Qt::AltModifier | Qt::MetaModifier);
        for (int i = 0; i < std::abs(notches); ++i) {
            const bool up = notches > 0;
            if (mods == Qt::NoModifier) {
                up ? m_view->ScrollUp() : m_view->ScrollDown();
            } else if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
                // Each notch adds or takes away the zoom step from the settings, starting from the
                // view's current zoom. A step that would leave 20 to 1000 is not applied.
                const int zoom = m_view->Zoom() + (up ? 1 : -1) * m_settings.ZoomStep();
                // Beyond the zoom range nothing happens.
                if (zoom >= 20 && zoom <= 1000)
                    m_view->ZoomAt(zoom, wheel->position().toPoint());
            }
        }
        // The event is consumed whatever the modifiers, so other combinations, such as Shift or
        // Alt alone, do nothing at all.
        wheel->accept();
        return true;
    }
    default:
        return false;
    }
}
