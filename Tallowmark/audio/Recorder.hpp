#pragma once
// The microphone recorder: sets the audio session up for recording, runs an input queue, carries
// each filled buffer through the background limit, the voice-activated filter and the timed
// window, and hands what survives to the write step of a subclass, which owns the file.
//
// All public operations run on the main thread; the buffer path and the write step run on the
// input queue's thread. The capture format is fixed when the recording is prepared.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Tallowmark/audio/RecorderDelegate.hpp"
#include "platform/audio/Format.hpp"
#include "platform/audio/InputQueue.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RepeatingTimer.hpp"

namespace tallowmark {

// The queue's record, copied whole when read.
struct AQCallbackStruct {
    audio::Format mDataFormat;    // fixed at prepareToRecord
    std::uint64_t frameSize = 0;  // bytes per buffer
    int run = 0;                  // 1 while buffers may go back to the queue
    std::int64_t recPtr = 0;
};

class Recorder {
  public:
    // Notices of the host application that the recorder follows.
    static constexpr const char* kHostDidEnterBackground = "HostDidEnterBackground";
    static constexpr const char* kHostWillResignActive = "HostWillResignActive";
    static constexpr const char* kHostDidBecomeActive = "HostDidBecomeActive";
    static constexpr double kBackgroundLimitSeconds = 86400;
    // Posted (on the main queue) the first time the recording's file cannot take more; the
    // recorder carries on, but nothing more reaches the file.
    static constexpr const char* kWriteFailedNotice = "RecorderWriteFailed";

    // A new MP3 recorder writing into `folder`.
    static std::unique_ptr<Recorder> createInstanceWithPath(const std::string& folder);

    Recorder();  // in the recordings folder
    explicit Recorder(const std::string& folder);
    virtual ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The recording cycle. prepareToRecord and record answer whether the recorder is ready or
    // running; a recorder whose folder, input or encoder failed never starts. Failures of a
    // started recorder (a resume, metering, stopping the input) are logged and it carries on.
    bool prepareToRecord();
    bool record();
    void pause();
    void stop();
    bool interruptionRecord();
    void startWithBeginTime(foundation::Date begin, foundation::Date end);
    void willTerminate();

    float currentTime() const;
    // Why the file could not take the whole recording, or "" (read once stopped).
    std::string writeProblem() const;
    float realCurrentTime() const;

    void recordParams();
    void setInputGainEnabled(bool enabled);
    bool inputGainEnabled() const { return inputGainEnabled_; }
    bool inputGainSettable() const;
    static bool createDirectoryAtPathIfNotExists(const std::string& path);

    // Handlers of the notices (also callable directly).
    void didEnterBackground();
    void didBecomeActive();
    void routeChange(const foundation::Notification& notice);
    void handleInterruption(const foundation::Notification& notice);

    // State.
    bool isStoped() const { return isStoped_; }
    bool recording() const { return isRecording_; }
    bool interruptioned() const { return isInterruptioned_; }
    bool isSmart() const { return isSmart_; }
    void setIsSmart(bool smart) { isSmart_ = smart; }
    bool isTiming() const { return isTiming_; }
    bool inBackground() const { return inBackground_; }
    bool enableMetering() const { return enableMetering_; }
    void setEnableMetering(bool on) { enableMetering_ = on; }
    bool needStop() const { return needStop_; }
    float smartPeakPower() const { return smartPeakPower_; }
    void setSmartPeakPower(float power) { smartPeakPower_ = power; }
    float lastTime() const { return lastTime_; }
    float recordingTime() const { return recordingTime_; }
    std::uint64_t autoStopDelay() const { return autoStopDelay_; }
    void setAutoStopDelay(std::uint64_t seconds) { autoStopDelay_ = seconds; }
    double autoStopTime() const { return autoStopTime_; }
    double time() const { return time_; }
    double duration() const { return duration_; }
    double backgroundTime() const { return backgroundTime_; }
    RecorderDelegate* delegate() const { return delegate_; }
    void setDelegate(RecorderDelegate* delegate) { delegate_ = delegate; }

    const std::string& recordName() const { return recordName_; }
    const std::string& recorderPath() const { return recorderPath_; }
    std::string recordURL() const;  // file URL of recorderPath, "" without one
    AQCallbackStruct aqc() const;

    // The session's input as it is now; the recording itself uses aqc().mDataFormat.
    double sampleRate() const;
    std::uint32_t inputNumberOfChannels() const;
    std::uint32_t bytesPerFrame() const { return inputNumberOfChannels() * 2; }
    std::uint64_t frameSize() const { return std::uint64_t(2 * sampleRate()); }

    // Levels: linear smoothed values, and the meters of the input queue.
    float averagePower() const { return averagePower_; }
    float peakPower() const { return peakPower_; }
    float innerPeakPower() const;
    float recordPeakPower() const { return innerPeakPower(); }
    float rePower() const;
    float realAveragePower() const;
    float realPeakPower() const;

    // Steps a subclass replaces.
    virtual std::string format() const { return ""; }
    virtual void subDataFormat(audio::Format& format) const;
    virtual std::uint32_t subFileTypeID() const { return 0; }
    virtual bool subStart();
    virtual void subWriteAudioBuffer(const audio::Buffer& buffer);
    virtual void subStop() {}
    virtual double subSamplingRate() const;

  protected:
    struct NoInit {};
    explicit Recorder(NoInit);
    void initWithPath(const std::string& folder);

    // A subclass that had to change the file's name while creating it says so here.
    void renameRecording(const std::string& name, const std::string& path);
    // Undoes a subStart whose recording never began; base: nothing.
    virtual void subAbandon() {}
    // The write step's report that the file cannot take more (any thread; told once).
    void reportWriteFailure(const std::string& why);

  private:
    void activeSession(unsigned options);
    void processAudioBuffer(const audio::Buffer& buffer);
    void wirteAudioBuffer(const audio::Buffer& buffer, double queueTime);
    void writeCounted(const audio::Buffer& buffer, float queueTime);
    void recorderBeginInterruption();
    void recorderEndedInterruption(bool shouldResume);
    void end();
    void startTimer();
    void stopTimer();
    void recorderNeedUpdateStatus();
    void onMainQueue(void (Recorder::*step)());
    void discardQueue();

    // Main thread only.
    bool isStoped_ = true;
    bool finished_ = false;  // stopped after being prepared: never prepared again
    bool everStarted_ = false;
    bool inputGainEnabled_ = false;
    bool enableMetering_ = true;
    bool isTiming_ = false;
    RecorderDelegate* delegate_ = nullptr;
    std::string recordName_;
    std::string recorderPath_;
    float averagePower_ = 0;
    float peakPower_ = 0;
    std::unique_ptr<foundation::RepeatingTimer> recordingTimer_;
    foundation::Observers observers_;
    std::unique_ptr<audio::InputQueue> queue_;
    // Hand-offs to the main thread check this before touching the recorder.
    std::shared_ptr<Recorder*> alive_ = std::make_shared<Recorder*>(this);

    // Shared with the queue's thread.
    std::atomic<bool> isRecording_{false};
    std::atomic<bool> isInterruptioned_{false};
    std::atomic<bool> didEnd_{false};
    std::atomic<bool> didPause_{false};
    std::atomic<bool> isSmart_{false};
    std::atomic<bool> inBackground_{false};
    std::atomic<bool> needStop_{false};
    std::atomic<float> smartPeakPower_{0};
    std::atomic<float> lastTime_{0};
    std::atomic<float> recordingTime_{0};
    std::atomic<std::uint64_t> autoStopDelay_{2};
    std::atomic<double> time_{0};
    std::atomic<double> duration_{0};
    std::atomic<double> backgroundTime_{0};
    std::atomic<double> autoStopTime_{-1.0};
    std::atomic<int> run_{0};
    std::atomic<std::int64_t> recPtr_{0};
    mutable std::mutex writeProblemMutex_;
    std::string writeProblem_;
    audio::Format dataFormat_;       // written before the queue starts, then only read
    std::uint64_t bufferBytes_ = 0;  // likewise
};

}  // namespace tallowmark
