#pragma once
// An audio input queue: captured 16-bit interleaved PCM handed over in buffers of a fixed byte
// size, on a thread of the queue's own. pause() and start() leave out what is said meanwhile;
// stop() is synchronous and hands over the partly filled last buffer before it returns, after
// which no buffer is ever delivered again.
//
// The input is the file named by TALLOWMARK_AUDIO_INPUT (a 16-bit PCM WAV, heard as if it were
// being spoken from the first start on) or, without it, the system's default capture device.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/Format.hpp"

namespace audio {

struct Buffer {
    const std::int16_t* samples = nullptr;  // interleaved
    std::size_t byteCount = 0;
    double startSampleTime = 0;  // in frames since the first start, paused time left out
};

// Linear levels, 0 (silence) to 1 (full scale).
struct Level {
    float average = 0;  // root mean square
    float peak = 0;
};

class InputQueue {
  public:
    using Callback = std::function<void(const Buffer&)>;

    // The file input when the environment names one, else the capture device.
    static std::optional<std::string> fileInputPath();

    // Nothing when the input cannot take this format; `error` says why.
    static std::unique_ptr<InputQueue> open(const Format& format, std::size_t bufferBytes,
                                            Callback callback, std::string* error = nullptr);

    virtual ~InputQueue() = default;

    virtual bool start(std::string* error = nullptr) = 0;  // also resumes after pause()
    virtual void pause() = 0;
    // False, with `error`, when the input did not stop cleanly; nothing is delivered afterwards
    // either way.
    virtual bool stop(std::string* error = nullptr) = 0;
    // Lets go of the input (called once, after stop); false, with `error`, when it did not.
    virtual bool dispose(std::string* error = nullptr);
    virtual double sampleTime() const = 0;  // frames captured while running
    virtual bool running() const = 0;

    const Format& format() const { return format_; }
    std::size_t bufferBytes() const { return bufferBytes_; }

    // Levels of the last delivered buffer, per channel (at most two).
    bool setMetering(bool on, std::string* error = nullptr);
    bool metering() const { return metering_; }
    Level level(int channel) const;

    // Tests: the step reports a failure while `fail` is set, as a misbehaving device would: start
    // without starting, the others after doing their work.
    enum class Step { start, metering, stop, dispose };
    static void failStepForTests(Step step, bool fail);

  protected:
    // True (with `error` set) while a test makes `step` fail.
    static bool failsForTests(Step step, std::string* error);

    InputQueue(const Format& format, std::size_t bufferBytes, Callback callback);

    // On the queue's thread: measures the buffer, then hands it to the owner.
    void deliver(const Buffer& buffer);

  private:
    Format format_;
    std::size_t bufferBytes_;
    Callback callback_;
    std::atomic<bool> metering_{false};
    std::array<std::atomic<float>, 2> average_{};
    std::array<std::atomic<float>, 2> peak_{};
};

// dB full scale of a linear level, -120 for silence.
float decibels(float linear);

}  // namespace audio
