#pragma once
// Worker threads of the program run their bodies through RunGuarded: an
// exception that would end the thread (and the program) is described on the
// worker, with the thrower's stack, and handed to the error report on the
// user-interface thread; the worker's body ends there.
#include "diagnostics/exceptiontrace.h"

#include <QString>

#include <functional>

namespace Diagnostics {
using ExceptionSink = std::function<void(const TExceptionRecord &)>;
// The error routing registers where worker errors go (called on the worker thread).
void SetWorkerExceptionSink(ExceptionSink sink);
// Runs body; an exception is described as raised in the thread `description`.
void RunGuarded(const QString &description, const std::function<void()> &body);
}
