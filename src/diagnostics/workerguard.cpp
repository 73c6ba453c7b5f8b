/*
 * Catches whatever a worker body throws, turns it into a record with DescribeException and hands
 * it to the one registered sink; the sink is set and copied under the same mutex.
 */
#include "diagnostics/workerguard.h"

#include <mutex>

namespace Diagnostics {

namespace {
std::mutex sinkLock;
ExceptionSink &Sink()
{
    static ExceptionSink sink;
    return sink;
}
}

void SetWorkerExceptionSink(ExceptionSink sink)
{
    std::lock_guard lock(sinkLock);
    Sink() = std::move(sink);
}

void RunGuarded(const QString &description, const std::function<void()> &body)
{
    TExceptionRecord record;
    ExceptionSink sink;
    try {
        body();
        return;
    } catch (...) {
        {
            std::lock_guard lock(sinkLock);
            sink = Sink();
        }
        // Nobody to tell: the terminate handler reports it, with the error still current.
        if (!sink)
            std::terminate();
        record = DescribeException(std::current_exception(), description);
    }
    // Called after the catch block has ended and outside the lock.
    sink(record);
}

}
