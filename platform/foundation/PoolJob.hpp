#pragma once
// Jobs on a Qt thread pool, handed over so that ThreadSanitizer can follow them (ThreadHandOff):
// everything the starting thread did before `startInPool` is seen by the job, and everything the
// jobs did is seen by the caller of `waitForPool`. Work given to a pool any other way (its own
// start, QtConcurrent) is invisible to the sanitizer and shows as races.

#include <functional>

class QThreadPool;

namespace foundation {

void startInPool(QThreadPool& pool, std::function<void()> job);

// Waits until `pool` has no job running or queued.
void waitForPool(QThreadPool& pool);

}  // namespace foundation
