/*
 * Keeps a small ring of recent throws for each thread, each with its thrower's raw stack, and
 * matches a caught exception to its entry by the thrown object's address. RecordThrow fills the
 * ring as each exception is thrown. DescribeException, given the caught exception_ptr later, reads
 * the object address out of it, searches the ring newest first and copies the stored trace into
 * the record. Only addresses are stored; FormatStack looks up modules, names and source lines when
 * a report is written.
 */
#include "diagnostics/exceptiontrace.h"

#include <boost/stacktrace.hpp>

#include <QFileInfo>

#include <array>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <typeinfo>
#include <unistd.h>

namespace Diagnostics {

namespace {

// The last few throws of this thread, newest last. A handler that throws and
// catches on its own while the first error is on its way keeps it among them.
struct TThrowRecord {
    void *object = nullptr;
    TStackTrace trace;
};
// With eight slots, the ninth throw on a thread overwrites the oldest, so an error caught after
// eight further throws on its thread has no stack.
constexpr std::size_t ThrowHistory = 8;
thread_local std::array<TThrowRecord, ThrowHistory> throws;
thread_local std::size_t nextThrow = 0;
// Blocks re-entry: a throw made while a record is being filled, for example by the capture's own
// allocation, is not recorded.
thread_local bool recording = false;

// getpid is the same on every thread, and on Linux it equals the gettid value of the initial
// thread.
const long mainThreadId = ::getpid();

}

void RecordThrow(void *object)
{
    if (recording)
        return;
    recording = true;
    try {
        // nextThrow counts recorded throws, and modulo 8 it picks the slot to overwrite: the tenth
        // throw (nextThrow 9) reuses slot 1.
        TThrowRecord &record = throws[nextThrow % ThrowHistory];
        record.object = object;
        // Skip RecordThrow and the hook itself: the first frame is the thrower.
        record.trace = CaptureStack(2);
        ++nextThrow;
    } catch (...) {
    }
    recording = false;
}

namespace {

const TThrowRecord *FindThrow(void *object)
{
    for (std::size_t i = 0; i < ThrowHistory; ++i) {
        // Walks back from the newest slot. Adding ThrowHistory keeps the unsigned index from
        // wrapping when nextThrow is 0 (i = 0 then reads slot 7).
        const TThrowRecord &record = throws[(nextThrow + ThrowHistory - 1 - i) % ThrowHistory];
        if (record.object && record.object == object)
            return &record;
    }
    return nullptr;
}

// libstdc++ keeps the thrown object's address as the exception_ptr's only member.
void *ThrownObject(const std::exception_ptr &error)
{
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    void *object = nullptr;
    std::memcpy(&object, &error, sizeof object);
    return object;
}

QString ModuleOf(void *address)
{
    Dl_info info{};
    if (::dladdr(address, &info) && info.dli_fname && *info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    return QString();
}

}

TStackTrace CaptureStack(int skip)
{
    TStackTrace trace;
    trace.generated = QDateTime::currentDateTime();
    // skip + 1 also drops CaptureStack's own frame; at most 128 frames are kept.
    const boost::stacktrace::stacktrace stack(static_cast<std::size_t>(skip) + 1, 128);
    trace.frames.reserve(stack.size());
    for (const boost::stacktrace::frame &frame : stack)
        trace.frames.push_back(const_cast<void *>(frame.address()));
    return trace;
}

QStringList FormatStack(const TStackTrace &trace)
{
    QStringList lines;
    for (void *address : trace.frames) {
        const boost::stacktrace::frame frame(address);
        QString line = QStringLiteral("[%1]").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0'));
        const QString module = ModuleOf(address);
        if (!module.isEmpty())
            line += QLatin1Char(' ') + module + QLatin1Char(':');
        const std::string name = frame.name();
        line += QLatin1Char(' ') + (name.empty() ? QStringLiteral("??") : QString::fromStdString(name));
        const std::string file = frame.source_file();
        if (!file.empty())
            line += QStringLiteral(" at %1:%2").arg(QString::fromStdString(file)).arg(frame.source_line());
        lines << line;
    }
    return lines;
}

long CurrentThreadId()
{
    return static_cast<long>(::gettid());
}

long MainThreadId()
{
    return mainThreadId;
}

QString DemangledName(const char *mangled)
{
    if (!mangled)
        return QString();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

TExceptionRecord DescribeException(const std::exception_ptr &error, const QString &threadDescription)
{
    TExceptionRecord record;
    if (!error)
        return record;
    record.threadDescription = threadDescription;
    record.threadId = CurrentThreadId();
    // libstdc++ extension that names the thrown type without rethrowing; a null type gives the
    // generic name.
    const std::type_info *type = error.__cxa_exception_type();
    record.className = type ? DemangledName(type->name()) : QStringLiteral("unknown exception");
    try {
        // Rethrowing is the only way to reach what(); other kinds keep an empty message and
        // hasMessage false.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        record.message = QString::fromUtf8(e.what());
        record.hasMessage = true;
    } catch (...) {
    }
    // The ring is thread_local, so a match is found only when the exception was thrown on this
    // thread; otherwise stack and address stay empty.
    if (const TThrowRecord *thrown = FindThrow(ThrownObject(error))) {
        record.stack = thrown->trace;
        if (!record.stack.frames.empty())
            record.address = record.stack.frames.front();
    }
    return record;
}

}
