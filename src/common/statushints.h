#pragma once
// A hint shown in the status bar while the pointer is over a control or a menu
// entry goes when the pointer leaves the control or the menu closes: a hint
// left behind would describe a control the user is no longer looking at.
#include <QObject>

class QStatusBar;

class TStatusHints : public QObject {
    Q_OBJECT
public:
    // Watches the application's widgets on behalf of this status bar.
    explicit TStatusHints(QStatusBar *statusBar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStatusBar *m_statusBar;
};
