/*
 * Chooses the capture source, checks the format, and runs the part shared by every queue:
 * per-channel metering on the delivering thread and a process-wide bit mask that lets tests make
 * any step fail. Subclasses capture and call deliver. Levels are stored atomically, so another
 * thread can read them while buffers arrive.
 */
#include "platform/audio/InputQueue.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/audio/DeviceInput.hpp"
#include "platform/audio/WavInput.hpp"

namespace audio {

std::optional<std::string> InputQueue::fileInputPath() {
    const char* path = std::getenv("TALLOWMARK_AUDIO_INPUT");
    // An empty variable counts as unset.
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    return std::string(path);
}

std::unique_ptr<InputQueue> InputQueue::open(const Format& format, std::size_t bufferBytes,
                                             Callback callback, std::string* error) {
    // More than two channels is refused because levels are kept for two at most, and the buffer
    // must hold at least one whole frame.
    if (!format.valid() || format.channels > 2 ||
        bufferBytes < std::size_t(format.bytesPerFrame())) {
        if (error)
            *error = "unsupported capture format";
        return nullptr;
    }
    if (auto path = fileInputPath()) {
        return WavInput::open(*path, format, bufferBytes, std::move(callback), error);
    }
    return DeviceInput::open(format, bufferBytes, std::move(callback), error);
}

InputQueue::InputQueue(const Format& format, std::size_t bufferBytes, Callback callback)
    : format_(format),
      bufferBytes_(bufferBytes - bufferBytes % format.bytesPerFrame()),
      callback_(std::move(callback)) {}

namespace {

std::atomic<unsigned> failingSteps{0};

unsigned bit(InputQueue::Step step) {
    // Each step owns one bit, so Step::stop is 4.
    return 1u << static_cast<unsigned>(step);
}

}  // namespace

void InputQueue::failStepForTests(Step step, bool fail) {
    if (fail)
        failingSteps |= bit(step);
    else
        failingSteps &= ~bit(step);
}

bool InputQueue::failsForTests(Step step, std::string* error) {
    if ((failingSteps & bit(step)) == 0)
        return false;
    if (error)
        *error = "the input reported a failure";
    return true;
}

bool InputQueue::setMetering(bool on, std::string* error) {
    // The flag changes even when the step then reports a failure.
    metering_ = on;
    return !failsForTests(Step::metering, error);
}

bool InputQueue::dispose(std::string* error) {
    return !failsForTests(Step::dispose, error);
}

Level InputQueue::level(int channel) const {
    if (channel < 0 || channel >= format_.channels)
        return {};
    return {average_[channel].load(), peak_[channel].load()};
}

void InputQueue::deliver(const Buffer& buffer) {
    if (metering_) {
        const int channels = format_.channels;
        const std::size_t frames = buffer.byteCount / format_.bytesPerFrame();
        for (int c = 0; c < channels; ++c) {
            double sumSquares = 0;
            int peak = 0;
            for (std::size_t f = 0; f < frames; ++f) {
                int sample = buffer.samples[f * channels + c];
                sumSquares += double(sample) * sample;
                peak = std::max(peak, std::abs(sample));
            }
            // Root mean square and peak are scaled by 32768: a buffer of constant 16384 gives 0.5
            // for both, and a sample of -32768 peaks at exactly 1. A buffer with no frames leaves
            // the average at 0.
            average_[c] = frames ? float(std::sqrt(sumSquares / frames) / 32768.0) : 0.f;
            peak_[c] = float(peak / 32768.0);
        }
    }
    if (callback_)
        callback_(buffer);
}

float decibels(float linear) {
    if (linear <= 0.000001f)
        return -120.f;
    // A level of 0.5 gives about -6 dB; anything at or below a millionth reads as the -120 floor.
    return std::max(-120.f, 20.f * std::log10(linear));
}

}  // namespace audio
