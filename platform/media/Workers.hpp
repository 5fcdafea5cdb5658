#pragma once
// The worker threads of media work (decoding, probing, copying), kept off the main thread and
// apart from other pools so that a long copy never starves picture decoding of threads.
//
// Work started with startInBackground runs at a lower scheduling priority than the main thread:
// while a decode and the window's painting want the same cores, the painting (the main thread
// and the helper threads Qt's painter splits big fills across) goes first, and the decode takes
// whatever is left. On an idle machine the work runs at full speed.

#include <functional>

class QThreadPool;

namespace media {

QThreadPool& decodeWorkers();  // pictures and video facts
QThreadPool& copyWorkers();    // file copies, one at a time

// Starts `job` on `pool` at the background priority.
void startInBackground(QThreadPool& pool, std::function<void()> job);

// Tests: waits until both pools are idle (work already queued included).
void waitForWorkersForTests();

}  // namespace media
