#include "platform/foundation/ElementBatch.hpp"

namespace foundation {

ElementBatches::ElementBatches(ElementsReader& reader, std::size_t workers) : reader_(reader) {
    // Each worker has one batch to take while the next one is filled, and one is left to fill.
    std::size_t batches = workers == 0 ? 1 : 2 * workers + 1;
    for (std::size_t i = 0; i < batches; ++i) {
        owned_.push_back(std::make_unique<ElementBatch>());
        owned_.back()->bytes.reserve(kBatchBytes + kBatchBytes / 4);
        free_.push_back(owned_.back().get());
    }
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
}

ElementBatches::~ElementBatches() {
    {
        std::lock_guard lock(mutex_);
        refused_ = true;  // batches still waiting are dropped untaken
    }
    stop();
}

ElementBatch& ElementBatches::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !free_.empty(); });
    ElementBatch* batch = free_.front();
    free_.pop_front();
    batch->first = 0;
    batch->count = 0;
    batch->bytes.clear();
    batch->ends.clear();
    return *batch;
}

void ElementBatches::submit(ElementBatch& batch) {
    if (workers_.empty()) {
        bool taken = reader_.take(batch);
        std::lock_guard lock(mutex_);
        refused_ = refused_ || !taken;
        free_.push_back(&batch);
        return;
    }
    std::lock_guard lock(mutex_);
    ready_.push_back(&batch);
    changed_.notify_all();
}

bool ElementBatches::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

// Takes the oldest ready batch with `lock` released meanwhile. A batch after a refusal is only
// given back: the reading has failed anyway.
void ElementBatches::takeReady(std::unique_lock<std::mutex>& lock) {
    ElementBatch* batch = ready_.front();
    ready_.pop_front();
    ++taking_;
    bool skip = refused_;
    lock.unlock();
    bool taken = false;
    std::exception_ptr thrown;
    if (!skip) {
        try {
            taken = reader_.take(*batch);
        } catch (...) {
            thrown = std::current_exception();
        }
    }
    lock.lock();
    --taking_;
    refused_ = refused_ || !taken;
    if (thrown && !thrown_)
        thrown_ = thrown;
    free_.push_back(batch);
    changed_.notify_all();
}

void ElementBatches::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
        if (ready_.empty())
            return;
        takeReady(lock);
    }
}

// The reading thread takes batches too once it has read everything, instead of only waiting.
bool ElementBatches::finish() {
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!ready_.empty()) {
                takeReady(lock);
                continue;
            }
            if (taking_ == 0)
                break;
            changed_.wait(lock);
        }
    }
    stop();
    if (thrown_)
        std::rethrow_exception(thrown_);
    return !refused_;
}

void ElementBatches::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    for (auto& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

}  // namespace foundation
