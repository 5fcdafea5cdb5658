/*
 * Plays a WAV file as if it were a live microphone. A background thread compares fileCursor_ with
 * the frame the clock says is being spoken now, reads file frames in bounded chunks, converts
 * their channels into pending_, and queues each full buffer in filled_, which it then delivers
 * with mutex_ released. start, pause and stop only move the target: while running it follows the
 * clock, otherwise capture goes on up to captureLimit_. mutex_ guards all state; wake_ nudges the
 * thread, and caughtUp_ tells start that capture has reached its target.
 */
#include "platform/audio/WavInput.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/foundation/Clock.hpp"

namespace audio {

namespace {
// How often the queue's thread looks at the clock; only matters for latency.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Caps one file read so scratch_ stays bounded whatever the buffer size is.
constexpr std::int64_t kReadChunkFrames = 8192;
}  // namespace

// There is no resampling, so the rates must match; a different channel count is handled later by
// appendConverted.
std::unique_ptr<InputQueue> WavInput::open(const std::string& path, const Format& format,
                                           std::size_t bufferBytes, Callback callback,
                                           std::string* error) {
    auto file = WavFile::open(path, error);
    if (!file)
        return nullptr;
    if (file->format().sampleRate != format.sampleRate) {
        if (error)
            *error = path + " is not recorded at " + std::to_string(format.sampleRate) + " Hz";
        return nullptr;
    }
    return std::unique_ptr<InputQueue>(
        new WavInput(std::move(*file), format, bufferBytes, std::move(callback)));
}

WavInput::WavInput(WavFile file, const Format& format, std::size_t bufferBytes, Callback callback)
    : InputQueue(format, bufferBytes, std::move(callback)), file_(std::move(file)) {
    // Buffer sizes are in bytes and every sample takes two, so a 4096-byte buffer holds 2048
    // samples.
    pending_.reserve(this->bufferBytes() / 2);
}

// The thread runs on this object, so it must be joined before any member is destroyed.
WavInput::~WavInput() {
    stop();
}

std::int64_t WavInput::liveFrame() const {
    double elapsed = foundation::Clock::monotonic() - firstStart_;
    // Elapsed seconds times the rate, floored with a little slack: 0.5 s at 16000 Hz gives 8000
    // even if the subtraction comes out as 0.49999999999. The count keeps going during pauses, and
    // a clock reading before the first start counts as zero.
    return std::int64_t(std::floor(std::max(0.0, elapsed) * format().sampleRate + 1e-6));
}

bool WavInput::start(std::string* error) {
    // An injected failure returns before any state changes.
    if (failsForTests(Step::start, error))
        return false;
    std::unique_lock lock(mutex_);
    if (stopped_) {
        if (error)
            *error = "the input queue was stopped";
        return false;
    }
    if (running_)
        return true;
    // The thread and firstStart_ are set only once, so the file's timeline never restarts on a
    // later start.
    if (!started_) {
        started_ = true;
        firstStart_ = foundation::Clock::monotonic();
        thread_ = std::thread([this] { run(); });
    }
    // What was said before the pause is captured before the paused stretch is skipped.
    caughtUp_.wait(lock, [this] { return fileCursor_ >= captureLimit_; });
    // Frames between the limit and now fell in the pause and are skipped; max keeps the cursor
    // from moving back.
    fileCursor_ = std::max(fileCursor_, liveFrame());
    running_ = true;
    wake_.notify_all();
    return true;
}

void WavInput::pause() {
    std::lock_guard lock(mutex_);
    if (!running_)
        return;
    // Freezes the target at the moment of the pause so the thread still captures everything spoken
    // before it.
    captureLimit_ = liveFrame();
    running_ = false;
    wake_.notify_all();
}

bool WavInput::stop(std::string* error) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return true;
        // Stopping is final: a later start fails.
        stopped_ = true;
        if (running_)
            captureLimit_ = liveFrame();
        running_ = false;
        // Tells run to queue the partial buffer once capture has caught up, and then to exit.
        finishing_ = true;
        wake_.notify_all();
    }
    // The join happens outside the lock because run needs mutex_ to finish.
    if (thread_.joinable())
        thread_.join();
    return !failsForTests(Step::stop, error);
}

std::int64_t WavInput::targetFrame() const {
    return running_ ? liveFrame() : captureLimit_;
}

double WavInput::sampleTime() const {
    std::lock_guard lock(mutex_);
    // Captured frames plus frames due but not yet read, so the time follows the clock between
    // buffers: 8192 captured with the cursor at 8192 and the target at 8300 gives 8300. When not
    // running, the target is frozen, so the time stops.
    return double(capturedFrames_ + std::max<std::int64_t>(0, targetFrame() - fileCursor_));
}

bool WavInput::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void WavInput::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // At most one buffer per pass, so deliveries interleave with capture and state is checked
        // again between them.
        bool more = captureOneBuffer(targetFrame());
        if (!more) {
            caughtUp_.notify_all();
            if (finishing_ && !pending_.empty())
                queuePending();
        }
        if (!filled_.empty()) {
            Filled next = std::move(filled_.front());
            filled_.pop_front();
            // The callback runs without mutex_, so it may call methods that take the lock.
            lock.unlock();
            // The size is passed in bytes: two per sample.
            deliver({next.samples.data(), next.samples.size() * 2, next.startSampleTime});
            lock.lock();
            continue;  // pause or stop may have come meanwhile
        }
        // Exits only once nothing is left to deliver and capture has reached the stop limit.
        if (finishing_ && !more)
            return;
        if (!more)
            wake_.wait_for(lock, kPollInterval);
    }
}

bool WavInput::captureOneBuffer(std::int64_t frame) {
    const std::size_t samplesPerBuffer = bufferBytes() / 2;
    while (fileCursor_ < frame) {
        // A new buffer's start time is the number of frames captured before its first frame.
        if (pending_.empty())
            pendingStart_ = double(capturedFrames_);
        // Free room is counted in output frames: 2048 samples with 1000 pending in stereo gives
        // 524 frames.
        std::int64_t room = std::int64_t(samplesPerBuffer - pending_.size()) / format().channels;
        std::int64_t count = std::min({frame - fileCursor_, room, kReadChunkFrames});
        file_.read(fileCursor_, count, scratch_);
        appendConverted(scratch_, count);
        fileCursor_ += count;
        capturedFrames_ += count;
        if (pending_.size() == samplesPerBuffer) {
            queuePending();
            // True when the buffer filled up before the target was reached.
            return fileCursor_ < frame;
        }
    }
    // Reaching the target leaves a partial buffer in pending_ for the next pass.
    return false;
}

void WavInput::appendConverted(const std::vector<std::int16_t>& fileSamples, std::int64_t frames) {
    const int from = file_.format().channels;
    const int to = format().channels;
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int16_t* frame = fileSamples.data() + f * from;
        for (int c = 0; c < to; ++c)
            pending_.push_back(frame[std::min(c, from - 1)]);
    }
}

void WavInput::queuePending() {
    filled_.push_back({std::move(pending_), pendingStart_});
    // Resets the moved-from vector to a known empty state before reserving a full buffer again.
    pending_ = {};
    pending_.reserve(bufferBytes() / 2);
}

}  // namespace audio
