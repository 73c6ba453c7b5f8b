#pragma once
// TVylProgressDialog: the non-modal window that follows a pdf extraction: the
// pdf's name, the pages done, the time spent and the time left. The user cannot
// close it, but may leave it and keep working in the main window; its Cancel
// button asks the extraction to stop after the page being rendered.
#include "common/vylform.h"

#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TVylProgressDialog : public TVylDialog {
    Q_OBJECT
public:
    explicit TVylProgressDialog(QWidget *parent = nullptr);
    ~TVylProgressDialog() override;

    void SetPdfFile(const QString &name);
    void SetStatus(const QString &status);
    void SetMin(int value);
    // Also the reference time of the time-left estimate.
    void SetMax(int value);
    // Moves the bar and, past Min, estimates the time left.
    void SetPosition(int value);
    // Records the start time and starts the one-second clock.
    void Start();
    // Lets the dialog go (a close that is not the user's).
    void Release() { m_closable = true; }

    QString PdfFile() const;
    QString Status() const;
    int Position() const;
    int Min() const;
    int Max() const;
    QPushButton *CancelButton() const { return m_cancel; }

    // "h:nn:ss", hours without leading zero.
    static QString FormatTime(qint64 seconds);
    // Seconds left for the pages from position to max, at the pace since max became known.
    static qint64 TimeLeftSeconds(int max, int position, qint64 msSinceMax);

    void Retranslate() override;

signals:
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Timer1Timer();

    QLabel *m_pdfCaption = nullptr;
    QLabel *m_statusCaption = nullptr;
    QLabel *m_timeLeftCaption = nullptr;
    QLabel *m_timeSpentCaption = nullptr;
    QLabel *lblPdf = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblTimeLeft = nullptr;
    QLabel *lblTimeSpent = nullptr;
    QProgressBar *Progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *Timer1 = nullptr;
    QElapsedTimer m_started;
    QElapsedTimer m_maxKnown;
    bool m_closable = false;
};
