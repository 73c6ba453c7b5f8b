/*
 * Shows one project's time per image in a dialog, built from the log copied into m_log when the
 * dialog opens. That copy feeds a read-only table with one row per entry, a totals label below it,
 * and the CSV export, so all three agree even if the live log keeps counting. ExportCsv asks for a
 * save file name and writes the log's CSV as UTF-8 in one atomic save. If the write fails, it
 * shows a warning with the reason.
 */
#include "workspace/imagetimereport.h"

#include "common/filedialogs.h"
#include "common/fileutil.h"
#include "common/messagebox.h"
#include "common/translator.h"
#include "workspace/imagetimelog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TImageTimeReportForm::TImageTimeReportForm(const ImageTimeLog &log, const QString &project, QWidget *parent)
    : TVylDialog(parent), m_log(log), m_project(project)
{
    setObjectName(QStringLiteral("ImageTimeReportForm"));
    setWindowTitle(_("Time per image") + QStringLiteral(" - ") + project);
    resize(640, 420);

    const QList<ImageTimeEntry> entries = m_log.Entries();
    // The row count is fixed from the entries up front, and each row is then filled with setItem.
    m_table = new QTableWidget(int(entries.size()), 4, this);
    m_table->setObjectName(QStringLiteral("ReportTable"));
    m_table->setHorizontalHeaderLabels({_("Image"), _("Time"), _("Lines"), _("Lines per hour")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Numeric cells are right-aligned so that the digits line up down a column.
    const auto number = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int row = 0; row < entries.size(); ++row) {
        const ImageTimeEntry &e = entries[row];
        // The cell shows only the file name, and the tooltip keeps the full path.
        auto *name = new QTableWidgetItem(QFileInfo(e.image).fileName());
        name->setToolTip(e.image);
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, number(ImageTimeLog::FormatSeconds(e.seconds)));
        m_table->setItem(row, 2, number(QString::number(e.lines)));
        // Lines per hour is shown with one decimal, for example 30 lines in 1800 seconds gives
        // 60.0. LinesPerHour returns 0 below one second.
        m_table->setItem(row, 3, number(QString::number(ImageTimeLog::LinesPerHour(e.seconds, e.lines), 'f', 1)));
    }
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("TotalsLabel"));
    // The totals come from the log's own sums rather than from the table's cells. The image count
    // is the number of entries.
    m_totals->setText(_("Total: %1 images, %2, %3 lines, %4 lines per hour")
                          .arg(entries.size())
                          .arg(ImageTimeLog::FormatSeconds(m_log.TotalSeconds()))
                          .arg(m_log.TotalLines())
                          .arg(QString::number(ImageTimeLog::LinesPerHour(m_log.TotalSeconds(), m_log.TotalLines()),
                                               'f', 1)));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // An ActionRole button does not close the dialog, so several exports are possible. The click
    // ignores ExportCsv's result.
    QPushButton *exportButton = buttons->addButton(_("&Export CSV..."), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("ExportBtn"));
    connect(exportButton, &QPushButton::clicked, this, [this] { ExportCsv(); });
    // Close maps to rejected, which closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // Stretch 1 gives all spare height to the table.
    layout->addWidget(m_table, 1);
    layout->addWidget(m_totals);
    layout->addWidget(buttons);
}

bool TImageTimeReportForm::ExportCsv()
{
    FileDialogOptions options;
    options.mode = FileDialogOptions::Save;
    options.caption = _("Export time per image");
    options.directory = QDir::homePath();
    // Suggests a file in the home folder, for example project "Letters" gives "Letters - time per
    // image.csv".
    options.fileName = m_project + QStringLiteral(" - time per image.csv");
    options.filter = _("CSV files") + QStringLiteral(" (*.csv)|*.csv");
    options.defaultExtension = QStringLiteral("csv");
    options.confirmOverwrite = true;
    const FileDialogResult chosen = ShowFileDialog(options, this);
    // A cancelled dialog returns false without any message.
    if (!chosen.accepted)
        return false;
    QString reason;
    // On failure SaveBytesAtomically fills reason, which goes into the warning under the file
    // name.
    if (!SaveBytesAtomically(chosen.fileName, m_log.Csv().toUtf8(), &reason)) {
        ShowMessage(_("The file %1 could not be written:").arg(chosen.fileName) + QLatin1Char('\n') + reason,
                    _("Export time per image"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    return true;
}
