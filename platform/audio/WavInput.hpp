#pragma once
// A WAV file heard as a live microphone: from the first start on, the file plays on at the pace of
// foundation::Clock::monotonic() (a manual clock in tests), whether the queue runs or not, so what
// falls in a pause is never captured. Past the file's end the input is silent.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/InputQueue.hpp"
#include "platform/audio/WavFile.hpp"

namespace audio {

class WavInput : public InputQueue {
  public:
    static std::unique_ptr<InputQueue> open(const std::string& path, const Format& format,
                                            std::size_t bufferBytes, Callback callback,
                                            std::string* error);
    ~WavInput() override;

    bool start(std::string* error = nullptr) override;
    void pause() override;
    bool stop(std::string* error = nullptr) override;
    double sampleTime() const override;
    bool running() const override;

  private:
    WavInput(WavFile file, const Format& format, std::size_t bufferBytes, Callback callback);

    struct Filled {
        std::vector<std::int16_t> samples;
        double startSampleTime = 0;
    };

    void run();
    std::int64_t liveFrame() const;             // file frame being spoken now
    std::int64_t targetFrame() const;           // with mutex_ held: where capture has to reach
    bool captureOneBuffer(std::int64_t frame);  // with mutex_ held; true when more is due
    void appendConverted(const std::vector<std::int16_t>& fileSamples, std::int64_t frames);
    void queuePending();

    WavFile file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable caughtUp_;
    std::thread thread_;
    bool started_ = false;
    bool running_ = false;
    bool finishing_ = false;
    bool stopped_ = false;
    double firstStart_ = 0;          // monotonic seconds
    std::int64_t fileCursor_ = 0;    // next file frame to capture
    std::int64_t captureLimit_ = 0;  // while not running: capture goes on up to here
    std::int64_t capturedFrames_ = 0;
    std::vector<std::int16_t> pending_;  // the buffer being filled
    double pendingStart_ = 0;
    std::deque<Filled> filled_;
    std::vector<std::int16_t> scratch_;
};

}  // namespace audio
