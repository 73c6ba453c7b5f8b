/*
 * Records fatal crashes to a file named after the process and reads those files back on a later
 * run. InstallCrashHandler prepares everything the signal handler needs in advance: the report
 * path in a fixed buffer, a libbacktrace state warmed on a background thread, and an alternate
 * signal stack. It then registers OnFatalSignal, which writes header lines, one "[pc] function at
 * file:line" line per frame and a copy of /proc/self/maps using only write-based helpers, then
 * re-raises the signal. WriteCrashReport writes the same layout from ordinary code, and
 * ReadCrashReport turns a file into display lines, naming each frame's module from the saved
 * memory map. The crashing flag, set by either writer, stops the handler from writing over a
 * report already made.
 */
#include "diagnostics/crashreport.h"

#include "diagnostics/exceptiontrace.h"
#include "editor/recoveryfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <backtrace.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>

#include <thread>
#include <unistd.h>

namespace Diagnostics {

namespace {

// Each of these signals gets OnFatalSignal in InstallCrashHandler; every other signal keeps its
// default handling.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is made before a crash can happen.
char reportPath[4096] = {};
// Created once at install; when libbacktrace could not create a state it stays null and the
// report's Stack section is left empty.
backtrace_state *traceState = nullptr;
// A second fault while the handler is still writing finds this set, skips writing and goes
// straight to the default action.
volatile sig_atomic_t crashing = 0;

// ---- async-signal-safe writing: no allocation, no locks, no stdio
void Put(int fd, const char *text)
{
    size_t length = std::strlen(text);
    // write may accept fewer bytes than asked, so the loop advances by what was written; an error
    // or a zero-byte write ends it silently, as nothing can be reported from inside a handler.
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void PutNumber(int fd, unsigned long long value, int base, int minDigits = 1)
{
    char digits[32];
    int count = 0;
    // Digits come out least significant first; do-while makes zero print as "0". Example: 255 in
    // base 16 with minDigits 4 gives "ff", padded to "ff00", reversed below to "00ff".
    do {
        const int digit = static_cast<int>(value % static_cast<unsigned>(base));
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= static_cast<unsigned>(base);
    } while (value && count < 30);
    // The 30-digit cap keeps count plus the terminator within text[33].
    while (count < minDigits && count < 30)
        digits[count++] = '0';
    char text[33];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    Put(fd, text);
}

const char *SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (Segmentation fault)";
    case SIGBUS: return "SIGBUS (Bus error)";
    case SIGFPE: return "SIGFPE (Arithmetic error)";
    case SIGILL: return "SIGILL (Illegal instruction)";
    case SIGABRT: return "SIGABRT (Aborted)";
    default: return "signal";
    }
}

// Callback for backtrace_full: data points at the report's descriptor. The pc is printed as
// exactly 16 hex digits, the form ReadCrashReport's frame pattern expects; returning 0 continues
// the walk.
int WriteFrame(void *data, uintptr_t pc, const char *file, int line, const char *function)
{
    const int fd = *static_cast<int *>(data);
    Put(fd, "[");
    PutNumber(fd, pc, 16, 16);
    Put(fd, "] ");
    Put(fd, function ? function : "??");
    if (file) {
        Put(fd, " at ");
        Put(fd, file);
        Put(fd, ":");
        PutNumber(fd, static_cast<unsigned long long>(line), 10);
    }
    Put(fd, "\n");
    return 0;
}

void TraceError(void *data, const char *message, int)
{
    // No debug information: the addresses alone, resolved by module at the next start.
    const int fd = *static_cast<int *>(data);
    // The parenthesised line does not match the frame pattern, so ReadCrashReport keeps it as a
    // plain line.
    Put(fd, "(");
    Put(fd, message ? message : "no stack information");
    Put(fd, ")\n");
}

// Streams a file in 4 KiB chunks using only open, read and write. A failed open leaves the section
// empty; a short write is retried for the rest of the chunk.
void CopyFile(int fd, const char *path)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0)
            break;
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0)
                break;
            done += w;
        }
    }
    ::close(in);
}

void OnFatalSignal(int sig, siginfo_t *info, void *)
{
    // Runs on the alternate stack. It writes only when no report was made yet and a path was
    // stored; reportPath stays empty when the path did not fit the buffer.
    if (!crashing && reportPath[0]) {
        crashing = 1;
        // Mode 0600 makes the file readable by its owner only; O_TRUNC replaces an older file left
        // by a process with the same pid.
        const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            Put(fd, "Quillora crash report\nSignal: ");
            Put(fd, SignalName(sig));
            Put(fd, "\nFault address: ");
            PutNumber(fd, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16, 16);
            Put(fd, "\nTime: ");
            PutNumber(fd, static_cast<unsigned long long>(::time(nullptr)), 10);
            Put(fd, "\nMain thread ID = ");
            PutNumber(fd, static_cast<unsigned long long>(::getpid()), 10);
            Put(fd, "\nCrash thread ID = ");
            PutNumber(fd, static_cast<unsigned long long>(::gettid()), 10);
            Put(fd, "\nStack:\n");
            // backtrace_full passes a void pointer through to its callbacks, so a local copy of
            // the descriptor is handed over.
            int data = fd;
            if (traceState)
                backtrace_full(traceState, 0, WriteFrame, TraceError, &data);
            // ReadCrashReport treats everything after this exact line as the memory map, so it
            // must come after the stack.
            Put(fd, "Memory map:\n");
            CopyFile(fd, "/proc/self/maps");
            ::fsync(fd);
            ::close(fd);
        }
    }
    // Die of the same signal, as if no handler had been there.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// No-op callbacks for the warm-up walk, whose frames and errors are discarded.
void NoTraceError(void *, const char *, int) {}
int IgnoreFrame(void *, uintptr_t, const char *, int, const char *) { return 0; }

}

// The directory that contains Recovery::Folder(), not that folder itself.
QString CrashReportFolder()
{
    return QFileInfo(Recovery::Folder()).absolutePath();
}

QString CrashReportFileOfThisRun()
{
    // Example: process 4242 writes "<folder>/crash-4242.txt"; the pid keeps each run's file apart,
    // so PendingCrashReports can leave out this run's own.
    return CrashReportFolder() + QStringLiteral("/crash-%1.txt").arg(::getpid());
}

void InstallCrashHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The handler only opens the file, so the folder has to exist beforehand.
    QDir().mkpath(CrashReportFolder());
    const QByteArray path = QFile::encodeName(CrashReportFileOfThisRun());
    // The encoded path plus its terminating null must fit the 4096-byte buffer; the +1 copies that
    // null. A longer path leaves reportPath empty.
    if (path.size() < static_cast<int>(sizeof reportPath))
        std::memcpy(reportPath, path.constData(), static_cast<size_t>(path.size()) + 1);
    // Threaded mode 1, because the warm-up thread and a later crashing thread may both use the
    // state.
    traceState = backtrace_create_state(nullptr, 1, NoTraceError, nullptr);
    // The first look-up reads the debug information (and allocates): do it now, in
    // the background, so that the handler later only reads what is there.
    if (traceState)
        std::thread([] {
            // Seconds of work on a build with full debug information: at the lowest
            // priority, so that it never holds up the window starting beside it.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            backtrace_full(traceState, 0, IgnoreFrame, NoTraceError, nullptr);
        }).detach();

    // A stack of its own for the handler, so that a stack overflow can be reported too.
    static char alternateStack[64 * 1024];
    // Without this separate stack, a handler started by a stack overflow would have no stack to
    // run on.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_SIGINFO delivers siginfo_t, which carries the fault address; SA_ONSTACK runs the handler
    // on the stack set above.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : FatalSignals)
        ::sigaction(sig, &action, nullptr);
}

// Uses the handler's file and layout, but with "Error:" instead of "Signal:" and no memory map.
// Returns false when the file cannot be opened or when not every byte was written and flushed;
// fsync then pushes the data to disk.
bool WriteCrashReport(const QString &headline, const QStringList &lines)
{
    // Marks the run as reported, so that the abort that follows does not write over it.
    crashing = 1;
    QFile file(CrashReportFileOfThisRun());
    QDir().mkpath(CrashReportFolder());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "Quillora crash report\nError: " + headline.toUtf8() + "\nTime: " +
                      QByteArray::number(QDateTime::currentSecsSinceEpoch()) + "\nReport:\n";
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    const bool ok = file.write(text) == text.size() && file.flush();
    ::fsync(file.handle());
    return ok;
}

// QDir::Time sorts newest first and Reversed turns that around, so the oldest report comes first.
QStringList PendingCrashReports()
{
    QDir folder(CrashReportFolder());
    QStringList files;
    const QFileInfoList entries =
        folder.entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries)
        if (entry.absoluteFilePath() != CrashReportFileOfThisRun())
            files << entry.absoluteFilePath();
    return files;
}

namespace {

// One file-backed range from /proc/self/maps: the addresses [start, end), the file offset of
// start, and the path.
struct TMapping {
    quint64 start = 0, end = 0, offset = 0;
    QString path;
};

QList<TMapping> ParseMaps(const QStringList &lines)
{
    QList<TMapping> maps;
    // Only lines ending in an absolute path match, so anonymous and bracketed ranges such as the
    // stack are dropped.
    static const QRegularExpression line(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ ([0-9a-f]+) \\S+ \\d+\\s+(/.*)$"));
    for (const QString &text : lines) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            maps << TMapping{m.captured(1).toULongLong(nullptr, 16), m.captured(2).toULongLong(nullptr, 16),
                             m.captured(3).toULongLong(nullptr, 16), m.captured(4)};
    }
    return maps;
}

// Replaces each word starting with _Z by DemangledName's result.
QString DemangleWords(const QString &text)
{
    static const QRegularExpression mangled(QStringLiteral("\\b_Z[A-Za-z0-9_.$]+"));
    QString result = text;
    QRegularExpressionMatchIterator it = mangled.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches << it.next();
    // Replacing from the last match back keeps the earlier matches' start offsets valid while
    // lengths change.
    for (auto m = matches.crbegin(); m != matches.crend(); ++m)
        result.replace(m->capturedStart(), m->capturedLength(), DemangledName(m->captured().toLatin1().constData()));
    return result;
}

}

// An unreadable file yields a report with only the file set. Otherwise only lines before "Memory
// map:" become report lines, and the lines below it are parsed as mappings. "Signal:" and "Error:"
// set the headline, and "Time:" is shown in ISO form.
TCrashReport ReadCrashReport(const QString &fileName)
{
    TCrashReport report;
    report.file = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return report;
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const int mapStart = all.indexOf(QStringLiteral("Memory map:"));
    const QList<TMapping> maps = ParseMaps(mapStart >= 0 ? all.mid(mapStart + 1) : QStringList());
    static const QRegularExpression frame(QStringLiteral("^\\[([0-9a-f]{16})\\] (.*)$"));
    for (int i = 0; i < all.size() && (mapStart < 0 || i < mapStart); ++i) {
        const QString &line = all[i];
        if (line.startsWith(QLatin1String("Signal: "))) {
            report.headline = line.mid(8);
            report.lines << line;
        } else if (line.startsWith(QLatin1String("Error: "))) {
            report.headline = line.mid(7);
            report.lines << line;
        } else if (line.startsWith(QLatin1String("Time: "))) {
            report.time = QDateTime::fromSecsSinceEpoch(line.mid(6).toLongLong());
            report.lines << QStringLiteral("Time: ") + report.time.toString(Qt::ISODate);
        } else if (i == 0 || line == QLatin1String("Report:")) {
            continue;
        } else {
            const QRegularExpressionMatch m = frame.match(line);
            if (!m.hasMatch()) {
                // Keeps blank lines except the empty piece after the file's final newline.
                if (!line.isEmpty() || i + 1 < all.size())
                    report.lines << DemangleWords(line);
                continue;
            }
            // Name the module of each address; where no name was found, the offset in it.
            const quint64 pc = m.captured(1).toULongLong(nullptr, 16);
            QString text = QStringLiteral("[%1]").arg(m.captured(1));
            for (const TMapping &map : maps) {
                if (pc >= map.start && pc < map.end) {
                    text += QLatin1Char(' ') + QFileInfo(map.path).fileName() + QLatin1Char(':');
                    if (m.captured(2) == QLatin1String("??"))
                        text += QStringLiteral(" +0x%1").arg(pc - map.start + map.offset, 0, 16);
                    break;
                }
            }
            if (m.captured(2) != QLatin1String("??") || !text.contains(QLatin1Char('+')))
                text += QLatin1Char(' ') + DemangleWords(m.captured(2));
            report.lines << text;
        }
    }
    // A report without a readable Time line takes the file's modification time.
    if (!report.time.isValid())
        report.time = QFileInfo(fileName).lastModified();
    return report;
}

// Picks the newest recovery file written no later than one second after the crash. Example: crash
// at 12:00:10 and a copy at 12:00:04 give "6 seconds before"; a copy within the second after gives
// 0.
QString RecoveryCopyLine(const QDateTime &crashTime)
{
    QDateTime newest;
    const QFileInfoList copies = QDir(Recovery::Folder()).entryInfoList(QDir::Files);
    for (const QFileInfo &copy : copies)
        if (copy.lastModified() <= crashTime.addSecs(1) && (!newest.isValid() || copy.lastModified() > newest))
            newest = copy.lastModified();
    if (!newest.isValid())
        return QStringLiteral("No recovery copy of a modified text was kept.");
    return QStringLiteral("Newest recovery copy of the text: written %1 seconds before the crash.")
        .arg(std::max<qint64>(0, newest.secsTo(crashTime)));
}

}
