#pragma once
// The window's side of reading a long text: while the reader works, the event loop
// runs every few tens of milliseconds (repaints, the end-of-program signal), a window
// with the progress and "Cancel" appears after a second, and whatever the user types
// meanwhile is kept and handed, in order, to the control it was typed into once the
// text is in place. Clicks, shortcuts and drops elsewhere wait for nothing: they are
// swallowed, so no command runs on a text that is half read.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QProgressDialog;
class QWidget;

class TLoadProgress : public QObject {
    Q_OBJECT
public:
    TLoadProgress(QWidget *window, const QString &fileName);
    // Closes the progress window and posts the kept keys to their controls.
    ~TLoadProgress() override;

    // The reader's question now and then: false when the user cancelled or the
    // program is asked to end.
    bool Step(qint64 done, qint64 total);
    bool Cancelled() const { return m_cancelled; }

    // Milliseconds of reading before the progress window shows (tests shorten it).
    static void SetDelay(int ms);
    static int Delay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeptKey {
        QPointer<QObject> Target;
        QEvent::Type Type;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool AutoRepeat;
        quint32 ScanCode, VirtualKey, NativeModifiers;
    };
    static void Deliver(std::shared_ptr<std::vector<KeptKey>> keys, int tries);
    bool InProgressWindow(QObject *object) const;
    void ShowWindow(qint64 done, qint64 total);

    QPointer<QWidget> m_window;
    QString m_fileName;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    QProgressDialog *m_dialog = nullptr;
    QPointer<QObject> m_focusBefore;
    bool m_cancelled = false;
    std::vector<KeptKey> m_keys;
};
