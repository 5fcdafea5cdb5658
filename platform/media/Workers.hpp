#pragma once
// The worker threads of media work (decoding, probing, copying), kept off the main thread and
// apart from other pools so that a long copy never starves picture decoding of threads.

class QThreadPool;

namespace media {

QThreadPool& decodeWorkers();  // pictures and video facts
QThreadPool& copyWorkers();    // file copies, one at a time

// Tests: waits until both pools are idle (work already queued included).
void waitForWorkersForTests();

}  // namespace media
