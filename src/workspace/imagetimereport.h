#pragma once
// The time-per-image report of a project: per image the time, the lines typed and the
// lines per hour, with the project's totals, and an export to CSV.
#include "common/vylform.h"
#include "workspace/imagetimelog.h"

class QLabel;
class QPushButton;
class QTableWidget;

class TImageTimeReportForm : public TVylDialog {
    Q_OBJECT
public:
    TImageTimeReportForm(const ImageTimeLog &log, const QString &project, QWidget *parent = nullptr);

    QTableWidget *Table() const { return m_table; }
    QLabel *TotalsLabel() const { return m_totals; }
    // Asks for a file name and writes the CSV; false when cancelled or failed.
    bool ExportCsv();

private:
    // The log as it stood when the report opened: the table and the export show the same.
    const ImageTimeLog m_log;
    QString m_project;
    QTableWidget *m_table = nullptr;
    QLabel *m_totals = nullptr;
};
