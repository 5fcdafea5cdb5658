/*
 * Drives a recording: it opens an input queue, runs the record, pause and stop cycle, and hands
 * each captured buffer to the subclass's sub steps while telling the delegate of each change. The
 * required order is construction, prepareToRecord, record, then any pause and record pairs, then
 * stop. A stopped recorder cannot be prepared again. Buffers arrive on the queue thread, and work
 * for the main thread goes through onMainQueue, which skips a recorder already destroyed. Smart
 * mode writes only loud buffers plus a trailing delay; a timed recording skips buffers before its
 * begin and signals its end once.
 */
#include "Tallowmark/audio/Recorder.hpp"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "Tallowmark/audio/Helper.hpp"
#include "Tallowmark/audio/MP3Recorder.hpp"
#include "platform/audio/Session.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace fs = std::filesystem;
using audio::Session;

namespace tallowmark {

namespace {

constexpr double kMeterInterval = 0.025;
constexpr unsigned kRecordOptions = Session::kMixWithOthers | Session::kDefaultToSpeaker |
                                    Session::kAllowBluetoothA2DP | Session::kAllowAirPlay;

// The fallback is used when the notice has no int under the key.
int intInfo(const foundation::Notification& notice, const std::string& key, int fallback) {
    const int* value = notice.info<int>(key);
    return value ? *value : fallback;
}

}  // namespace

// Every instance made by the factory is an MP3Recorder.
std::unique_ptr<Recorder> Recorder::createInstanceWithPath(const std::string& folder) {
    return std::make_unique<MP3Recorder>(folder);
}

Recorder::Recorder() : Recorder(NoInit{}) {
    initWithPath(Helper::shared().audioSavePath());
}

Recorder::Recorder(const std::string& folder) : Recorder(NoInit{}) {
    initWithPath(folder);
}

// Does nothing, so a subclass calls initWithPath from its own constructor, where its overrides are
// reachable.
Recorder::Recorder(NoInit) {}

Recorder::~Recorder() {
    *alive_ = nullptr;
    willTerminate();
}

void Recorder::initWithPath(const std::string& folder) {
    recordParams();
    // Leaving the foreground is treated the same whether the host backgrounds or only resigns
    // active.
    observers_.observe(kHostDidEnterBackground, [this](auto&) { didEnterBackground(); });
    observers_.observe(kHostWillResignActive, [this](auto&) { didEnterBackground(); });
    observers_.observe(kHostDidBecomeActive, [this](auto&) { didBecomeActive(); });
    observers_.observe(Session::kRouteChangeNotice, [this](auto& n) { routeChange(n); });
    run_ = 1;

    // validFileName turns the date's slashes into '-', giving "yyyy-MM-dd HH:mm:ss.mp3".
    auto started = foundation::formatDate(foundation::Date::now(), "yyyy/MM/dd HH:mm:ss");
    recordName_ = Helper::validFileName(started + "." + format());
    // When the folder cannot be made, recorderPath_ stays "" and prepareToRecord refuses.
    if (createDirectoryAtPathIfNotExists(folder)) {
        recorderPath_ = (fs::path(folder) / recordName_).string();
    }
}

void Recorder::renameRecording(const std::string& name, const std::string& path) {
    recordName_ = name;
    recorderPath_ = path;
}

std::string Recorder::recordURL() const {
    if (recorderPath_.empty())
        return "";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Every byte outside letters, digits and "/-._~" becomes %XX with upper-case hex, so a space
    // gives "%20" and ':' gives "%3A"; multi-byte characters are encoded byte by byte.
    for (unsigned char c : recorderPath_) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += char(c);
        } else {
            url += {'%', kHex[c >> 4], kHex[c & 0xF]};
        }
    }
    return url;
}

// ---- session ----

void Recorder::recordParams() {
    auto& session = Session::shared();
    auto inputs = session.availableInputs();
    std::string error;
    // The last listed input is preferred; a failure is only logged and recording goes on with the
    // current input.
    if (!inputs.empty() && !session.setPreferredInput(inputs.back(), &error)) {
        foundation::logError("Could not choose the audio input", error);
    }
    activeSession(kRecordOptions);
}

void Recorder::activeSession(unsigned options) {
    auto& session = Session::shared();
    std::string error;
    // The category is set only when it differs; activation is asked for every time.
    bool same = session.category() == Session::Category::PlayAndRecord &&
                session.categoryOptions() == options;
    if (!same && !session.setCategory(Session::Category::PlayAndRecord, options, &error)) {
        foundation::logError("Could not set the audio session category", error);
    }
    if (!session.setActive(true, &error)) {
        foundation::logError("Could not activate the audio session", error);
    }
}

double Recorder::sampleRate() const {
    return Session::shared().sampleRate();
}

std::uint32_t Recorder::inputNumberOfChannels() const {
    return std::uint32_t(Session::shared().inputChannels());
}

bool Recorder::inputGainSettable() const {
    return Session::shared().inputGainSettable();
}

void Recorder::setInputGainEnabled(bool enabled) {
    inputGainEnabled_ = enabled;
    std::string error;
    if (!Session::shared().setInputGain(enabled ? 1.0f : -1.0f, &error)) {
        foundation::logError("Could not set the input gain", error);
    }
}

bool Recorder::createDirectoryAtPathIfNotExists(const std::string& path) {
    std::error_code error;
    if (fs::exists(path, error))
        return true;
    fs::create_directories(path, error);
    if (error) {
        foundation::logError("Could not create " + path, error.message());
        return false;
    }
    return true;
}

// ---- the recording cycle ----

bool Recorder::prepareToRecord() {
    // A recorder already prepared answers true without reopening anything.
    if (isRecording_ || !isStoped_)
        return !isStoped_;
    // finished_ is set by stop and by a failed first record, so a finished recorder can never be
    // prepared again.
    if (finished_)
        return false;
    if (recorderPath_.empty()) {
        foundation::logError("Could not prepare the recording", "its folder is missing");
        return false;
    }
    audio::Format captureFormat;
    subDataFormat(captureFormat);
    dataFormat_ = captureFormat;
    // One buffer holds twice the rate in bytes, for example 96000 bytes at 48000 Hz.
    bufferBytes_ = std::uint64_t(2 * captureFormat.sampleRate);
    std::string error;
    queue_ = audio::InputQueue::open(
        captureFormat, bufferBytes_,
        [this](const audio::Buffer& buffer) {
            // Runs on the queue thread; empty buffers are ignored.
            if (buffer.byteCount > 0)
                processAudioBuffer(buffer);
        },
        &error);
    if (!queue_) {
        foundation::logError("Could not open the audio input", error);
        return false;
    }
    if (!queue_->setMetering(enableMetering_, &error))
        foundation::logError("Could not enable metering", error);
    // Reset before subStart, which may read it through aqc.
    recPtr_ = 0;
    if (!subStart()) {
        // The recorder stays stopped but not finished, so prepareToRecord can be tried again.
        queue_.reset();
        return false;
    }
    didEnd_ = false;
    didPause_ = false;
    isStoped_ = false;
    lastTime_ = 0;
    recordingTime_ = 0;
    // Interruptions are watched only between prepare and stop, or until an interruption ends.
    observers_.observe(Session::kInterruptionNotice, [this](auto& n) { handleInterruption(n); });
    isTiming_ = false;
    // Clears any timing set earlier, so startWithBeginTime must come after prepareToRecord and
    // before record.
    time_ = 0;
    duration_ = 0;
    return true;
}

bool Recorder::record() {
    // A second call while recording changes nothing; before prepareToRecord, or after stop, it
    // answers false.
    if (isRecording_)
        return true;
    if (isStoped_ || !queue_)
        return false;
    startTimer();
    didEnd_ = false;
    didPause_ = false;
    // Re-applied on every start and resume, since an interruption or a route change may have
    // altered the session.
    recordParams();
    std::string error;
    if (!queue_->start(&error)) {
        foundation::logError("Could not continue record", error);
        if (!everStarted_) {
            // Nothing was ever captured: leave no empty recording behind.
            stopTimer();
            isStoped_ = true;
            finished_ = true;
            run_ = 0;
            discardQueue();
            subAbandon();
            return false;
        }
        // A resume that fails keeps what was recorded so far; the owner still stops as usual.
    }
    // From here on a failed resume keeps the file instead of deleting it.
    everStarted_ = true;
    isRecording_ = true;
    if (delegate_)
        delegate_->recorderDidRecord(*this);
    return true;
}

bool Recorder::interruptionRecord() {
    // Clears the interruption flag, then resumes like record.
    isInterruptioned_ = false;
    return record();
}

void Recorder::pause() {
    if (!isRecording_)
        return;
    // The queue and the file stay open, so record can resume into the same file.
    queue_->pause();
    isRecording_ = false;
    if (delegate_)
        delegate_->recorderDidPause(*this);
}

void Recorder::stop() {
    // Repeated calls do nothing. The delegate hears a pause and then a stop.
    if (isStoped_)
        return;
    isStoped_ = true;
    finished_ = true;
    run_ = 0;
    discardQueue();  // synchronous: the tail is written before the file is finished
    observers_.stopObserving(Session::kInterruptionNotice);
    // Runs after the queue is gone, so no buffer can reach the subclass once it has closed its
    // file.
    subStop();
    isRecording_ = false;
    stopTimer();
    if (delegate_)
        delegate_->recorderDidPause(*this);
    if (delegate_)
        delegate_->recorderDidStop(*this);
}

void Recorder::discardQueue() {
    if (!queue_)
        return;
    std::string error;
    // Errors are logged only; the queue is let go of either way.
    if (!queue_->stop(&error))
        foundation::logError("Could not stop record", error);
    error.clear();
    if (!queue_->dispose(&error))
        foundation::logError("Could not dispose queue", error);
    queue_.reset();
}

void Recorder::willTerminate() {
    stop();
    run_ = 0;
}

// Ignored while recording.
void Recorder::startWithBeginTime(foundation::Date begin, foundation::Date end) {
    if (isRecording_)
        return;
    isTiming_ = true;
    double now = foundation::Date::now().sinceReferenceDate;
    // time_ is the wait until begin, or 0 when begin has passed; buffers are compared to it by
    // queue time. With begin 10 s ahead and end 70 s ahead, time_ is 10 and duration_ is 60.
    // Buffers ending before 10 s are dropped, and the first buffer ending at 70 s or later posts
    // end once.
    time_ = begin.sinceReferenceDate > now ? begin.sinceReferenceDate - now : 0;
    duration_ = end.sinceReferenceDate - begin.sinceReferenceDate;
}

AQCallbackStruct Recorder::aqc() const {
    // Atomics are read once each, so the snapshot is safe to take from the queue thread.
    return {dataFormat_, bufferBytes_, run_.load(), recPtr_.load()};
}

// ---- the buffer path (queue thread) ----

void Recorder::processAudioBuffer(const audio::Buffer& buffer) {
    // After kBackgroundLimitSeconds in the background, every buffer is dropped. The exchange
    // starts an interruption on the main queue only once, until prepare or record clears
    // didPause_.
    if (inBackground_ && foundation::Clock::now() - backgroundTime_ >= kBackgroundLimitSeconds) {
        if (!didPause_.exchange(true))
            onMainQueue(&Recorder::recorderBeginInterruption);
        return;
    }
    // The queue time at the end of this buffer: what the buffer path decides by, however late
    // the buffer is delivered.
    const double rate = subSamplingRate();
    const std::size_t frames = buffer.byteCount / std::size_t(dataFormat_.bytesPerFrame());
    // For a buffer starting at sample 96000 with 24000 frames at 48000 Hz, now is 2.5 s.
    const float now = float((buffer.startSampleTime + double(frames)) / rate);
    if (!isSmart_) {
        wirteAudioBuffer(buffer, now);
        return;
    }
    // A loud buffer clears the silence mark and is written. The first quiet buffer marks when
    // silence began, and quiet buffers go on being written until autoStopDelay has passed. With a
    // delay of 2 s and silence from 5.0 s, quiet buffers up to 7.0 s are written and later ones
    // are dropped until sound returns.
    float peak = innerPeakPower();
    if (peak >= smartPeakPower_) {
        needStop_ = false;
        autoStopTime_ = 0;
        writeCounted(buffer, now);
    } else {
        if (!needStop_ && std::trunc(autoStopTime_.load()) >= 0) {
            needStop_ = true;
            autoStopTime_ = now;
        }
        if (now - autoStopTime_ <= double(autoStopDelay_) &&
            std::trunc(autoStopTime_.load()) >= 0) {
            writeCounted(buffer, now);
        }
    }
    // Updated for every smart buffer, written or not, so recordingTime_ grows only by gaps that
    // end in a written buffer.
    lastTime_ = now;
}

void Recorder::writeCounted(const audio::Buffer& buffer, float queueTime) {
    wirteAudioBuffer(buffer, queueTime);
    recordingTime_ = recordingTime_ + (queueTime - lastTime_);
}

void Recorder::wirteAudioBuffer(const audio::Buffer& buffer, double now) {
    // Buffers before time_ are skipped.
    if (time_ <= now)
        subWriteAudioBuffer(buffer);
    // With no duration, the recording never ends by itself; didEnd_ makes end run once per record.
    if (duration_ > 0 && now - time_ >= duration_ && !didEnd_.exchange(true)) {
        onMainQueue(&Recorder::end);
    }
}

void Recorder::onMainQueue(void (Recorder::*step)()) {
    // The weak pointer fails to lock, or finds a null pointer, once the recorder is gone, so the
    // step is skipped.
    std::weak_ptr<Recorder*> alive = alive_;
    foundation::MainQueue::async([alive, step] {
        auto recorder = alive.lock();
        if (recorder && *recorder)
            ((*recorder)->*step)();
    });
}

void Recorder::end() {
    // Only tells the delegate; capture goes on until the owner calls stop.
    if (delegate_)
        delegate_->recorderDidStop(*this);
}

void Recorder::reportWriteFailure(const std::string& why) {
    {
        std::lock_guard lock(writeProblemMutex_);
        // Only the first failure is kept and posted; the lock guards writeProblem_ between the
        // queue and main threads.
        if (!writeProblem_.empty())
            return;
        writeProblem_ = why.empty() ? std::string("the file could not be written") : why;
    }
    // Posted outside the lock, with the recording's path.
    foundation::NotificationCenter::defaultCenter().post(kWriteFailedNotice, recorderPath_);
}

std::string Recorder::writeProblem() const {
    std::lock_guard lock(writeProblemMutex_);
    return writeProblem_;
}

// ---- times and levels ----

double Recorder::subSamplingRate() const {
    // The stored format's rate once prepared, else the session's.
    return dataFormat_.valid() ? dataFormat_.sampleRate : sampleRate();
}

float Recorder::realCurrentTime() const {
    double rate = subSamplingRate();
    if (!queue_ || rate <= 0)
        return 0;
    return float(queue_->sampleTime() / rate);
}

float Recorder::currentTime() const {
    float real = realCurrentTime();
    // Smart mode past the begin time gives the time actually written. Otherwise the result is
    // counted from the begin, so with time_ 10 and real 4 it gives -6.
    if (isSmart_ && time_ < real)
        return recordingTime_;
    return float(real - time_);
}

float Recorder::innerPeakPower() const {
    // -120 stands for no level whenever metering is off.
    if (!queue_ || !queue_->metering())
        return -120;
    return queue_->level(0).peak;
}

float Recorder::rePower() const {
    return queue_ ? queue_->level(0).average : 0;
}

float Recorder::realAveragePower() const {
    if (!queue_ || !queue_->metering())
        return -120;
    // In smart mode a quiet buffer reads as the floor, so meters drop while nothing is written.
    if (isSmart_ && innerPeakPower() < smartPeakPower_)
        return -120;
    return audio::decibels(queue_->level(0).average);
}

float Recorder::realPeakPower() const {
    if (!queue_ || !queue_->metering())
        return -120;
    if (isSmart_ && innerPeakPower() < smartPeakPower_)
        return -120;
    return audio::decibels(queue_->level(0).peak);
}

void Recorder::recorderNeedUpdateStatus() {
    if (!delegate_)
        return;
    // Each tick turns decibels into amplitude, 10^(dB/20), and blends 5% of it into 95% of the
    // last value. At -20 dB from 0, peakPower_ becomes 0.005 after one tick.
    peakPower_ = float(0.05 * std::pow(10.0, 0.05 * realPeakPower()) + 0.95 * peakPower_);
    averagePower_ = float(0.05 * std::pow(10.0, 0.05 * realAveragePower()) + 0.95 * averagePower_);
    delegate_->recorderNeedUpdateStatus(*this);
}

void Recorder::startTimer() {
    if (recordingTimer_)
        return;
    recorderNeedUpdateStatus();
    // Every 25 ms, but only while recording; a second startTimer does nothing.
    recordingTimer_ = std::make_unique<foundation::RepeatingTimer>(kMeterInterval, [this] {
        if (recordingTimer_ && isRecording_)
            recorderNeedUpdateStatus();
    });
}

void Recorder::stopTimer() {
    if (!recordingTimer_)
        return;
    recordingTimer_.reset();
    // One last update after the timer is gone, so observers see the final level.
    recorderNeedUpdateStatus();
}

// ---- notices ----

void Recorder::didEnterBackground() {
    backgroundTime_ = foundation::Clock::now();
    inBackground_ = true;
}

void Recorder::didBecomeActive() {
    inBackground_ = false;
    // Foreground return clears the background state, so the time limit restarts on the next
    // backgrounding.
    backgroundTime_ = foundation::Clock::now();
}

void Recorder::routeChange(const foundation::Notification& notice) {
    int reason = intInfo(notice, "reason", 0);
    if (reason == Session::kNewDeviceAvailable || reason == Session::kOldDeviceUnavailable) {
        // Adding or removing a device re-selects the input and re-applies the session.
        recordParams();
    }
}

void Recorder::handleInterruption(const foundation::Notification& notice) {
    int type = intInfo(notice, "type", -1);
    if (type == Session::kInterruptionBegan) {
        recorderBeginInterruption();
    } else if (type == Session::kInterruptionEnded) {
        // The resume hint goes to the delegate; the recorder resumes only when interruptionRecord
        // is called.
        recorderEndedInterruption(intInfo(notice, "options", 0) == Session::kShouldResume);
    }
}

void Recorder::recorderBeginInterruption() {
    // Pauses the queue without closing it, so the file stays open for a resume.
    if (queue_)
        queue_->pause();
    isRecording_ = false;
    stopTimer();
    if (delegate_)
        delegate_->recorderDidPause(*this);
    if (delegate_)
        delegate_->recorderBeginInterruption(*this);
}

void Recorder::recorderEndedInterruption(bool shouldResume) {
    observers_.stopObserving(Session::kInterruptionNotice);
    if (delegate_)
        delegate_->recorderEndedInterruption(*this, shouldResume);
}

// ---- base steps ----

void Recorder::subDataFormat(audio::Format&) const {}

bool Recorder::subStart() {
    // The base step succeeds only when subFileTypeID gives 0.
    if (subFileTypeID() == 0)
        return true;
    foundation::logError("Could not create file", "no audio file type is supported here");
    return false;
}

void Recorder::subWriteAudioBuffer(const audio::Buffer& buffer) {
    // Counts frames in recPtr_; the max with 1 avoids dividing by zero before a format is known.
    recPtr_ += std::int64_t(buffer.byteCount / std::max(1, dataFormat_.bytesPerFrame()));
}

}  // namespace tallowmark
