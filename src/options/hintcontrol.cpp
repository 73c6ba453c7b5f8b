/*
 * Applies the hint switch and pause through one event filter on the application, which sees every
 * ToolTip event. With hints off it swallows them. Otherwise it shows a widget's own tooltip with
 * the pause as its display time. Any other tip is left to the widget, and a timer hides it after
 * the pause.
 */
#include "options/hintcontrol.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace {
class THintFilter : public QObject {
public:
    bool enabled = true;
    int pause = 4000;

    THintFilter()
    {
        m_hide.setSingleShot(true);
        QObject::connect(&m_hide, &QTimer::timeout, [] { QToolTip::hideText(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        // The event is consumed, so the widget never shows a tip.
        if (!enabled) {
            QToolTip::hideText();
            event->accept();
            return true;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && !widget->toolTip().isEmpty()) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), pause);
            event->accept();
            return true;
        }
        // Tips a widget composes itself (menu entries, list items, tab captions):
        // the widget shows them, the pause hides them.
        m_hide.start(pause);
        return false;
    }

private:
    QTimer m_hide;
};

THintFilter *filter()
{
    // The filter is created on first use and parented to the application. If there is no
    // application at that moment, it is never installed.
    static THintFilter *instance = [] {
        auto *f = new THintFilter;
        if (qApp) {
            f->setParent(qApp);
            qApp->installEventFilter(f);
        }
        return f;
    }();
    return instance;
}
}

namespace HintControl {

void Apply(bool show, int hidePauseMilliseconds)
{
    THintFilter *f = filter();
    f->enabled = show;
    f->pause = hidePauseMilliseconds > 0 ? hidePauseMilliseconds : 4000;
    if (!show)
        QToolTip::hideText();
}

bool Enabled()
{
    return filter()->enabled;
}

int HidePause()
{
    return filter()->pause;
}

}
