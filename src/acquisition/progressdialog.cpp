/*
 * Builds and runs the extraction progress window: a grid of caption and value labels, a progress
 * bar and a Cancel button. The owner feeds it through SetPdfFile, SetStatus, SetMin, SetMax and
 * SetPosition, and calls Start to begin the one-second clock that fills in the time spent. Value
 * labels still empty when the window is shown read "Unknown" and carry a flag, so Retranslate can
 * give that word in a new language until a setter replaces it. closeEvent and reject keep the
 * window open until Release is called.
 */
#include "acquisition/progressdialog.h"

#include "common/translator.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// Set on a value label while it shows "Unknown".
const char *const UnknownProperty = "quilloraUnknown";
}

// The hints leave no close button on the title bar and keep the window above the editor. With
// WA_ShowWithoutActivating, set below, showing the window does not take the focus from the main
// window.
TVylProgressDialog::TVylProgressDialog(QWidget *parent)
    : TVylDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowMinMaxButtonsHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TVylProgressDialog"));
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    // Each label is named after its role and parented to the dialog, which deletes it.
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_pdfCaption = label("lblPdfCaption");
    m_statusCaption = label("lblStatusCaption");
    m_timeLeftCaption = label("lblTimeLeftCaption");
    m_timeSpentCaption = label("lblTimeSpentCaption");
    lblPdf = label("lblPdf");
    lblStatus = label("lblStatus");
    lblTimeLeft = label("lblTimeLeft");
    lblTimeSpent = label("lblTimeSpent");
    // Plain text, so a pdf name is shown as written and is never read as rich text.
    lblPdf->setTextFormat(Qt::PlainText);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    Progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: palette(window); }"
                                           "QProgressBar::chunk { background: rgb(173, 239, 173); }"));
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Not a default button, so pressing Enter in the dialog does not cancel.
    m_cancel->setAutoDefault(false);
    // The button disables itself, so one click sends one CancelRequested; nothing in this file
    // enables it again.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        emit CancelRequested();
    });

    grid->addWidget(m_pdfCaption, 0, 0);
    grid->addWidget(lblPdf, 0, 1, 1, 3);
    grid->addWidget(m_statusCaption, 1, 0);
    grid->addWidget(lblStatus, 1, 1, 1, 3);
    grid->addWidget(m_timeLeftCaption, 2, 0);
    grid->addWidget(lblTimeLeft, 2, 1);
    grid->addWidget(m_timeSpentCaption, 2, 2);
    grid->addWidget(lblTimeSpent, 2, 3);
    grid->addWidget(Progress, 3, 0, 1, 4);
    grid->addWidget(m_cancel, 4, 3, Qt::AlignRight);
    // Columns 1 and 3 hold the values and share the spare width; the caption columns keep their
    // own width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    resize(384, 118);

    // Created stopped; Start runs it, and each tick rewrites the time spent.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TVylProgressDialog::Timer1Timer);
    Retranslate();
}

TVylProgressDialog::~TVylProgressDialog()
{
    Timer1->stop();
}

void TVylProgressDialog::Retranslate()
{
    setWindowTitle(_("Extracting images from Pdf"));
    const QString hint =
        _("This dialog shows the progress of the image extraction from a pdf file. Cancel stops the extraction "
          "after the page being extracted. You can focus the editor window and start typing once the first page "
          "has been extracted.");
    setToolTip(hint);
    setWhatsThis(hint);
    m_pdfCaption->setText(_("Source pdf:"));
    m_statusCaption->setText(_("Status:"));
    m_timeLeftCaption->setText(_("Time left:"));
    m_timeSpentCaption->setText(_("Time spent:"));
    lblStatus->setToolTip(_("Status of image extraction. Shows how many images have been extracted and the total "
                            "number of images."));
    lblTimeLeft->setToolTip(_("Estimation of the time needed to extract the remaining images."));
    lblTimeSpent->setToolTip(_("Amount of time used to extract the images."));
    m_cancel->setText(_("Cancel"));
    m_cancel->setToolTip(_("Stops the extraction after the page being extracted; the pages done stay."));
    // A value not known yet says so in the new language too.
    for (QLabel *value : {lblPdf, lblStatus, lblTimeLeft})
        if (value->property(UnknownProperty).toBool())
            value->setText(_("Unknown"));
}

void TVylProgressDialog::SetPdfFile(const QString &name)
{
    lblPdf->setText(name);
    lblPdf->setProperty(UnknownProperty, false);
    lblPdf->setToolTip(name);
}

void TVylProgressDialog::SetStatus(const QString &status)
{
    lblStatus->setText(status);
    lblStatus->setProperty(UnknownProperty, false);
}

void TVylProgressDialog::SetMin(int value)
{
    Progress->setMinimum(value);
}

void TVylProgressDialog::SetMax(int value)
{
    Progress->setMaximum(value);
    // The time-left estimate measures from here, so calling SetMax again restarts the pace.
    m_maxKnown.start();
}

void TVylProgressDialog::SetPosition(int value)
{
    Progress->setValue(value);
    // No estimate at the minimum, because no pace has been seen yet.
    if (value > Progress->minimum() && m_maxKnown.isValid())
        lblTimeLeft->setText(FormatTime(TimeLeftSeconds(Progress->maximum(), value, m_maxKnown.elapsed())));
        lblTimeLeft->setProperty(UnknownProperty, false);
}

void TVylProgressDialog::Start()
{
    m_started.start();
    Timer1->start();
}

QString TVylProgressDialog::PdfFile() const
{
    return lblPdf->text();
}

QString TVylProgressDialog::Status() const
{
    return lblStatus->text();
}

int TVylProgressDialog::Position() const
{
    return Progress->value();
}

int TVylProgressDialog::Min() const
{
    return Progress->minimum();
}

int TVylProgressDialog::Max() const
{
    return Progress->maximum();
}

QString TVylProgressDialog::FormatTime(qint64 seconds)
{
    // Negative input shows as 0:00:00. Example: 3725 seconds gives 1:02:05; hours do not wrap, so
    // 90000 seconds gives 25:00:00.
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 TVylProgressDialog::TimeLeftSeconds(int max, int position, qint64 msSinceMax)
{
    // Guards the division below, since a zero position has no pace to scale.
    if (position <= 0)
        return 0;
    // Remaining pages times the mean time per page so far, multiplied before dividing and in 64
    // bits to keep precision. Example: max 10, position 4 and 8000 ms give 6 × 8000 / 4 / 1000 =
    // 12 seconds.
    return qint64(max - position) * msSinceMax / position / 1000;
}

void TVylProgressDialog::Timer1Timer()
{
    // Whole seconds since Start, truncated; the validity check gives zero if m_started was never
    // started.
    lblTimeSpent->setText(FormatTime(m_started.isValid() ? m_started.elapsed() / 1000 : 0));
}

void TVylProgressDialog::showEvent(QShowEvent *event)
{
    TVylDialog::showEvent(event);
    // Values the owner has not set by the time of the show read "Unknown" and are flagged, so
    // Retranslate translates them again and a setter clears the flag.
    for (QLabel *value : {lblPdf, lblStatus, lblTimeLeft}) {
        if (value->text().isEmpty()) {
            value->setText(_("Unknown"));
            value->setProperty(UnknownProperty, true);
        }
    }
    // The time spent starts at 0:00:00 rather than "Unknown", and it is not flagged.
    if (lblTimeSpent->text().isEmpty())
        lblTimeSpent->setText(FormatTime(0));
}

void TVylProgressDialog::closeEvent(QCloseEvent *event)
{
    // The user's close is refused until Release; only after that may the window close.
    if (m_closable)
        event->accept();
    else
        event->ignore();
}

void TVylProgressDialog::reject()
{
    // Escape does not close it either.
    if (m_closable)
        TVylDialog::reject();
}
