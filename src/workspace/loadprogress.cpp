#include "workspace/loadprogress.h"

#include "common/messagebox.h"
#include "common/translator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {
int delayMs = 1000;
// The window answers at least this often while a text is read.
constexpr qint64 EventsEveryMs = 40;
}

namespace {
// The control with the keyboard in the window of target (a widget or the window's
// QWindow), also while that window is not the active one.
QObject *FocusOfWindow(QObject *target)
{
    QWidget *window = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(target))
        window = widget->window();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!window && w->windowHandle() && w->windowHandle() == target)
            window = w;
    if (!window)
        return target;
    return window->focusWidget() ? window->focusWidget() : window;
}
}

void TLoadProgress::SetDelay(int ms)
{
    delayMs = ms;
}

int TLoadProgress::Delay()
{
    return delayMs;
}

TLoadProgress::TLoadProgress(QWidget *window, const QString &fileName) : m_window(window), m_fileName(fileName)
{
    m_clock.start();
    qApp->installEventFilter(this);
}

TLoadProgress::~TLoadProgress()
{
    qApp->removeEventFilter(this);
    delete m_dialog;
    if (m_keys.empty())
        return;
    // Queued, so they arrive after the caller has put the text, the caret and the focus
    // in place; each goes to the control that has the keyboard then. Early in the start
    // no control may have it yet: the keys wait for one, a second at most.
    Deliver(std::make_shared<std::vector<KeptKey>>(std::move(m_keys)), 20);
}

void TLoadProgress::Deliver(std::shared_ptr<std::vector<KeptKey>> keys, int tries)
{
    QTimer::singleShot(tries == 20 ? 0 : 50, qApp, [keys, tries] {
        if (!QApplication::focusWidget() && tries > 0) {
            Deliver(keys, tries - 1);
            return;
        }
        for (const KeptKey &k : *keys) {
            QObject *to = QApplication::focusWidget();
            if (!to)
                to = FocusOfWindow(k.Target);
            if (!to)
                continue;
            QKeyEvent event(k.Type, k.Key, k.Modifiers, k.ScanCode, k.VirtualKey, k.NativeModifiers, k.Text,
                            k.AutoRepeat);
            QCoreApplication::sendEvent(to, &event);
        }
    });
}

bool TLoadProgress::Step(qint64 done, qint64 total)
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastEvents >= EventsEveryMs) {
        m_lastEvents = now;
        if (!m_dialog && now >= delayMs)
            ShowWindow(done, total);
        if (m_dialog)
            m_dialog->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(EventsEveryMs / 2));
    }
    if (TerminationRequested())
        m_cancelled = true;
    return !m_cancelled;
}

void TLoadProgress::ShowWindow(qint64 done, qint64 total)
{
    m_focusBefore = QApplication::focusWidget();
    m_dialog = new QProgressDialog(m_window);
    m_dialog->setObjectName(QStringLiteral("LoadTextProgress"));
    m_dialog->setWindowTitle(_("Opening text"));
    m_dialog->setLabelText(
        _("Reading %s...").replace(QLatin1String("%s"), QDir::toNativeSeparators(QFileInfo(m_fileName).fileName())));
    m_dialog->setCancelButtonText(_("Cancel"));
    m_dialog->setRange(0, 1000);
    m_dialog->setValue(total > 0 ? int(done * 1000 / total) : 0);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    // The keyboard stays with the control the user types into: keys typed now reach
    // it after the text is read, and a space cannot press Cancel by accident.
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    m_dialog->setFocusPolicy(Qt::NoFocus);
    for (QPushButton *button : m_dialog->findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    connect(m_dialog, &QDialog::rejected, this, [this] { m_cancelled = true; });
    m_dialog->show();
}

bool TLoadProgress::InProgressWindow(QObject *object) const
{
    if (!m_dialog)
        return false;
    // Keys come to the window's QWindow first, which is no child of the dialog.
    if (m_dialog->windowHandle() && object == m_dialog->windowHandle())
        return true;
    for (QObject *o = object; o; o = o->parent())
        if (o == m_dialog)
            return true;
    return false;
}

bool TLoadProgress::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as the control's own key, so that no command's shortcut fires now;
        // the key itself comes next as a key press and is kept.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_dialog && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress)
                m_cancelled = true;
            return true;
        }
        // Taken here, the key goes no further up the parent chain: it is kept once.
        QObject *target = watched;
        if (InProgressWindow(watched))
            target = m_focusBefore ? m_focusBefore.data() : static_cast<QObject *>(m_window.data());
        if (target)
            m_keys.push_back({target, event->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                              key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers()});
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return !InProgressWindow(watched);
    case QEvent::Close:
        // Closing the main window while a text is read means: stop reading. The
        // end-of-program close goes through.
        if (watched == m_window && !TerminationRequested()) {
            m_cancelled = true;
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}
