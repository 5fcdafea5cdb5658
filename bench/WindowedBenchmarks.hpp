#pragma once
// The main function of a benchmark program that shows views: a Qt application on the offscreen
// platform (unless another is chosen), a data folder of the program's own, and the allocator
// tuned as the program tunes it at start (freed blocks kept for reuse), so that a large buffer
// costs what it costs the program rather than fresh pages each time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>

#include "PrivateDataHome.hpp"
#include "platform/foundation/Memory.hpp"

namespace benchdata {

// `beforeExit` runs after the benchmarks, while the application and the data folder still exist.
inline int runWindowedBenchmarks(int argc, char** argv,
                                 const std::function<void()>& beforeExit = {}) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    foundation::keepFreedMemoryForReuse();
    PrivateDataHome dataHome;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

}  // namespace benchdata
