#pragma once
// The system's capture device (PipeWire or PulseAudio through Qt Multimedia), read on a thread of
// its own. A capture stream that dies while running is reported as an interruption.

#include <QThread>
#include <atomic>
#include <vector>

#include "platform/audio/InputQueue.hpp"

class QAudioSource;
class QIODevice;

namespace audio {

class DeviceInput : public InputQueue {
  public:
    static std::unique_ptr<InputQueue> open(const Format& format, std::size_t bufferBytes,
                                            Callback callback, std::string* error);
    ~DeviceInput() override;

    bool start(std::string* error = nullptr) override;
    void pause() override;
    bool stop(std::string* error = nullptr) override;
    double sampleTime() const override;
    bool running() const override;

  private:
    DeviceInput(const Format& format, std::size_t bufferBytes, Callback callback);

    // Runs on the capture thread.
    bool openSource(std::string* error);
    void readAvailable();
    void deliverPending();
    void sourceStateChanged();

    template <typename Fn>
    void onCaptureThread(Fn fn);

    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    std::vector<std::int16_t> pending_;
    std::int64_t deliveredFrames_ = 0;
    std::atomic<std::int64_t> capturedFrames_{0};
    std::atomic<bool> running_{false};
    bool stopped_ = false;
    bool stopping_ = false;
};

}  // namespace audio
