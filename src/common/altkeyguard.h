#pragma once
// Alt with a letter is a command key on the desktop (a menu's or a control's
// underlined letter). Qt's text fields take an Alt+letter that nothing claims
// as typing; this guard, installed on the application, keeps such a key out of
// every editable text field, so that a mistyped command never changes the text.
#include <QObject>

class TAltKeyGuard : public QObject {
    Q_OBJECT
public:
    explicit TAltKeyGuard(QObject *parent = nullptr);
    // True for a key press that carries Alt (not AltGr, not with Ctrl or Meta) and
    // would type a printable character.
    static bool IsUnboundAltText(const class QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
