#pragma once
// Crash reports: when the program dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) its handler writes the signal and the stack into
// $XDG_STATE_HOME/Quillora/crash-<pid>.txt, beside the recovery copies, using
// only async-signal-safe calls. The next start finds the file and shows it in
// the error report dialog, so that the user can send it.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Diagnostics {

// Installs the signal handlers (once; later calls do nothing).
void InstallCrashHandler();
// The folder the reports are written to.
QString CrashReportFolder();
// The file this process writes when it crashes.
QString CrashReportFileOfThisRun();
// Writes a report outside a signal handler (std::terminate); true when written.
bool WriteCrashReport(const QString &headline, const QStringList &lines);

struct TCrashReport {
    QString file;
    QString headline;     // "Signal SIGSEGV (Segmentation fault)" or the error's description
    QDateTime time;       // when it crashed (local time)
    QStringList lines;    // the report, names demangled, addresses given with their module
};
// Reports left by earlier runs, oldest first (never this run's own).
QStringList PendingCrashReports();
TCrashReport ReadCrashReport(const QString &file);
// How old the newest recovery copy was when the program crashed, as a report line.
QString RecoveryCopyLine(const QDateTime &crashTime);

}
