#include "platform/foundation/PoolJob.hpp"

#include <QRunnable>
#include <QThreadPool>
#include <utility>

#include "platform/foundation/ThreadHandOff.hpp"

namespace foundation {
namespace {

// Every job marks its end here, for those who wait for its pool.
const char jobsDone = 0;

// Made whole before it is handed over: the pool's thread runs it and deletes it.
class PoolJob final : public QRunnable {
  public:
    explicit PoolJob(std::function<void()> job) : job_(std::move(job)) {}

    void run() override {
        tookOver(this);
        job_();
        job_ = nullptr;  // what the job holds goes before the pool counts it done
        handOver(&jobsDone);
    }

  private:
    std::function<void()> job_;
};

}  // namespace

void startInPool(QThreadPool& pool, std::function<void()> job) {
    auto* runnable = new PoolJob(std::move(job));
    handOver(runnable);
    pool.start(runnable);
}

void waitForPool(QThreadPool& pool) {
    pool.waitForDone();
    tookOver(&jobsDone);
}

}  // namespace foundation
