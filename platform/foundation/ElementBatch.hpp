#pragma once
// Reading an array value kept element by element (see Preferences::readElements) without ever
// joining it: its rows are copied into a few batches that worker threads take while the next
// rows are read, and every batch is reused, so its memory is touched once however long the array.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace foundation {

// Consecutive elements of the array: `count` of them from index `first`, joined by commas as in
// the array and followed by a NUL that ends them for a parser working in place.
struct ElementBatch {
    std::size_t first = 0;
    std::size_t count = 0;
    std::string bytes;
    // Where each element ends in `bytes` (the next begins one past it, after the comma), so
    // that a batch that fails as a whole can be read element by element.
    std::vector<std::size_t> ends;

    // The elements without their closing NUL.
    char* elements() { return bytes.data(); }
    std::size_t length() const { return bytes.empty() ? 0 : bytes.size() - 1; }
};

// Called while the store is held for the reading: a reader never uses the store itself.
class ElementsReader {
  public:
    virtual ~ElementsReader() = default;
    // How many elements the array holds, told before any batch; returns how many threads may take
    // batches at once (0: the reading thread takes each batch itself).
    virtual std::size_t sized(std::size_t count) = 0;
    // One batch, on one of those threads; the bytes may be overwritten. False stops the reading.
    virtual bool take(ElementBatch& batch) = 0;
};

// The batches of one reading and the threads that take them.
class ElementBatches {
  public:
    // A batch is handed over once it holds this many bytes.
    static constexpr std::size_t kBatchBytes = 256 * 1024;

    ElementBatches(ElementsReader& reader, std::size_t workers);
    // Waits for the batches handed over; a take that threw is not rethrown from here.
    ~ElementBatches();
    ElementBatches(const ElementBatches&) = delete;
    ElementBatches& operator=(const ElementBatches&) = delete;

    // An empty batch to fill, once one is free.
    ElementBatch& next();
    // Hands a filled batch (ended by its NUL) over to be taken.
    void submit(ElementBatch& batch);
    // Whether a take has refused its batch (or thrown) so far: reading on is pointless.
    bool refused() const;
    // Waits until every batch handed over is taken: false when one was refused. Rethrows what a
    // take threw.
    bool finish();

  private:
    void work();
    void takeReady(std::unique_lock<std::mutex>& lock);
    void stop();

    ElementsReader& reader_;
    std::vector<std::unique_ptr<ElementBatch>> owned_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ElementBatch*> free_;
    std::deque<ElementBatch*> ready_;
    std::size_t taking_ = 0;
    bool refused_ = false;
    bool stopping_ = false;
    std::exception_ptr thrown_;
    std::vector<std::thread> workers_;
};

}  // namespace foundation
