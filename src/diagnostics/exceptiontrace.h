#pragma once
// Stack traces of errors. Every C++ exception records its thrower's stack as it
// is thrown (a hook on the runtime's throw), so that whoever catches it later,
// the event loop or a worker's guard, can show where it came from. Traces keep
// raw addresses; names, files and lines are looked up only when a report is
// written (Boost.Stacktrace over libbacktrace, which reads the debug information).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

namespace Diagnostics {

struct TStackTrace {
    std::vector<void *> frames;
    QDateTime generated;
    bool isEmpty() const { return frames.empty(); }
};

// The stack of the calling thread now, without this function's own frame and `skip` more.
TStackTrace CaptureStack(int skip = 0);
// One line per frame: "[address] module: function at file:line" (what is known of each).
QStringList FormatStack(const TStackTrace &trace);

// The Linux thread id of the calling thread, and that of the main thread.
long CurrentThreadId();
long MainThreadId();

// Everything the error report says about one caught exception.
struct TExceptionRecord {
    QString className;        // demangled type of the thrown object
    QString message;          // what() of a std::exception; empty for other kinds
    bool hasMessage = false;
    QString threadDescription; // set when it was caught on a worker thread
    long threadId = 0;
    void *address = nullptr;  // where it was thrown (the throw's caller)
    TStackTrace stack;        // the thrower's stack (empty when the hook saw no throw)
    bool isEmpty() const { return className.isEmpty(); }
};

// Describes the exception being handled (call inside a catch block), with the
// stack recorded when it was thrown. threadDescription is empty on the main thread.
TExceptionRecord DescribeException(const std::exception_ptr &error, const QString &threadDescription = QString());

// Called by the throw hook (throwhook.cpp) for every exception as it is thrown.
void RecordThrow(void *object);

// Demangled name of a type as the compiler spells it.
QString DemangledName(const char *mangled);

}
