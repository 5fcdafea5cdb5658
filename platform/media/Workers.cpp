#include "platform/media/Workers.hpp"

#include <sys/resource.h>
#include <unistd.h>
#include <QThreadPool>
#include <algorithm>

#include "platform/foundation/PoolJob.hpp"

namespace media {
namespace {

// Background work runs this much nicer than the main thread, as decoders of pictures on phones
// run, yet never starved while the cores are free. Relative, so that a program started under
// `nice` still keeps its window ahead of its workers.
constexpr int kBackgroundNiceOffset = 10;
constexpr int kNicest = 19;

// Linux keeps a nice value per thread; a pool thread keeps it for every later job. The process
// id names the main thread.
void lowerThisThreadOnce() {
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                std::min(kNicest, mainNice + kBackgroundNiceOffset));
}

}  // namespace

QThreadPool& decodeWorkers() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

QThreadPool& copyWorkers() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

void startInBackground(QThreadPool& pool, std::function<void()> job) {
    foundation::startInPool(pool, [job = std::move(job)] {
        lowerThisThreadOnce();
        job();
    });
}

void waitForWorkersForTests() {
    foundation::waitForPool(copyWorkers());
    foundation::waitForPool(decodeWorkers());
}

}  // namespace media
