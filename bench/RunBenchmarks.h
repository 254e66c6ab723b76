#pragma once

#include <benchmark/benchmark.h>

#include "platform/graphics/GraphicsApplication.h"

// The body of a benchmark program's main() once its set-up is done: makes the application object
// that drawing needs (on the main thread, unless the program made one), then runs the benchmarks
// the command line selects; 1 for an argument the library does not know.
inline int runBenchmarks(int argc, char** argv)
{
    const std::shared_ptr<void> application = GraphicsApplication::create(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
