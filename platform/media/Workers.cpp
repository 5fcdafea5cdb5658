#include "platform/media/Workers.hpp"

#include <sys/resource.h>
#include <unistd.h>
#include <QThreadPool>

namespace media {
namespace {

// The nice value of background work: well below the main thread (0), as decoders of pictures
// on phones run, yet never starved while the cores are free.
constexpr int kBackgroundNice = 10;

// Linux keeps a nice value per thread; a pool thread keeps it for every later job.
void lowerThisThreadOnce() {
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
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
    pool.start([job = std::move(job)] {
        lowerThisThreadOnce();
        job();
    });
}

void waitForWorkersForTests() {
    copyWorkers().waitForDone();
    decodeWorkers().waitForDone();
}

}  // namespace media
