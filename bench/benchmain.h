#pragma once
// The main of a benchmark program: an application offscreen (unless QT_QPA_PLATFORM names a
// platform), then prepare (fixtures that need the application), then the benchmarks.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

inline int RunBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
