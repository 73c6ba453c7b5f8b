/*
 * Catches exceptions that escape event delivery and passes them to the error routing. It also sets
 * up test faults chosen by an environment variable. ScheduleTestFault arms a one-second timer that
 * fails in the requested way: in a slot, in a guarded worker thread, inside a nested event loop,
 * in a thread that lets an exception escape, or through a write to a null pointer.
 */
#include "diagnostics/quilloraapplication.h"

#include "diagnostics/exceptiondialog.h"
#include "diagnostics/exceptiontrace.h"
#include "diagnostics/workerguard.h"

#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <stdexcept>
#include <thread>

TQuilloraApplication::TQuilloraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TQuilloraApplication::notify(QObject *receiver, QEvent *event)
{
    Diagnostics::TExceptionRecord error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Only the record is kept, so nothing of the exception is still in use once the catch
        // block ends.
        error = Diagnostics::DescribeException(std::current_exception());
    }
    // Shown outside the catch block: the dialog runs an event loop of its own.
    Diagnostics::HandleException(error);
    // The failed event counts as not handled.
    return false;
}

namespace Diagnostics {

namespace {

[[noreturn]] void TestFaultThrow(const char *where)
{
    throw std::runtime_error(std::string("Test fault raised in ") + where);
}

void TestFaultInWorker()
{
    // The throw happens on the worker thread, inside RunGuarded, and never reaches notify.
    std::thread([] { RunGuarded(QStringLiteral("Test fault worker"), [] { TestFaultThrow("a worker thread"); }); })
        .detach();
}

void TestFaultInNestedLoop()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { TestFaultThrow("a nested event loop"); });
    // The second timer ends the nested loop, so exec returns after the first slot's error has been
    // routed.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

void TestFaultCrash()
{
    // volatile keeps the null write from being removed, so the crash handler really runs.
    int *volatile nowhere = nullptr;
    *static_cast<volatile int *>(nowhere) = 1;
}

}

void ScheduleTestFault()
{
    const QByteArray kind = qgetenv("QUILLORA_TEST_FAULT");
    if (kind.isEmpty())
        return;
    QTimer::singleShot(1000, qApp, [kind] {
        if (kind == "worker")
            TestFaultInWorker();
        else if (kind == "nested")
            TestFaultInNestedLoop();
        else if (kind == "terminate")
            std::thread([] { throw std::logic_error("Test fault: an exception left a thread"); }).detach();
        else if (kind == "crash")
            TestFaultCrash();
        else
            TestFaultThrow("a slot");
    });
}

}
