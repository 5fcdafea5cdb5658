/*
 * Tests the recorder's life cycle as seen by its delegate and by the shared session. EventLog
 * turns each delegate callback into a string. The fixture feeds an 8 kHz mono input of one-second
 * segments, which the tests treat as one-second buffers of silence or tone. Tests drive record,
 * pause and stop, post interruptions, route changes and background notices, and run the main queue
 * to deliver queued hand-offs. They then compare the logged events and decode the file.
 * FailingInputTest switches input queue steps to fail and switches all four back in TearDown.
 */
#include "Tallowmark/audio/Recorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Tallowmark/audio/MP3Recorder.hpp"
#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/audio/Mp3Info.hpp"
#include "platform/audio/Session.hpp"
#include "platform/foundation/NotificationCenter.hpp"

using audio::Session;
using foundation::Clock;
using foundation::MainQueue;
using foundation::NotificationCenter;
using tallowmark::MP3Recorder;
using tallowmark::Recorder;

namespace {

class EventLog : public tallowmark::RecorderDelegate {
  public:
    void recorderDidRecord(Recorder&) override { events.push_back("record"); }
    void recorderDidPause(Recorder&) override { events.push_back("pause"); }
    void recorderDidStop(Recorder&) override { events.push_back("stop"); }
    void recorderBeginInterruption(Recorder&) override { events.push_back("interrupted"); }
    void recorderEndedInterruption(Recorder&, bool resume) override {
        events.push_back(resume ? "ended:resume" : "ended");
    }
    std::vector<std::string> events;
};

class RecorderTest : public audiotest::AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Six seconds: silence, 440 Hz, silence, two seconds of silence, 440 Hz. The tests below
        // rely on this order.
        audiotest::writeToneWav(scratch / "tone.wav", 8000, 1,
                                {{1.0, 0}, {1.0, 440}, {1.0, 0}, {2.0, 0}, {1.0, 440}}, 0.5);
        useInput(scratch / "tone.wav");
    }

    std::unique_ptr<MP3Recorder> makeRecorder() {
        auto recorder = std::make_unique<MP3Recorder>((scratch / "AudioFiles").string());
        // log is a fixture member, and the recorders returned here are destroyed with the test
        // body. The delegate pointer therefore never outlives log.
        recorder->setDelegate(&log);
        return recorder;
    }

    using Events = std::vector<std::string>;
    EventLog log;
};

}  // namespace

TEST_F(RecorderTest, TellsItsDelegateEachStepOfTheCycleOnce) {
    auto recorder = makeRecorder();
    // Stopping an unprepared recorder does nothing, and it already counts as stopped.
    recorder->stop();  // never prepared: nothing
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(recorder->isStoped());

    ASSERT_TRUE(recorder->prepareToRecord());
    EXPECT_FALSE(recorder->isStoped());
    ASSERT_TRUE(recorder->record());
    // A second record while recording returns true but sends no event. The second pause and second
    // stop below are likewise silent.
    EXPECT_TRUE(recorder->record());  // already recording: nothing more
    EXPECT_TRUE(recorder->recording());
    recorder->pause();
    recorder->pause();
    EXPECT_FALSE(recorder->recording());
    recorder->record();
    recorder->stop();
    recorder->stop();
    // stop while recording reports a pause before the stop, so one record and one stop give
    // "pause", "stop".
    EXPECT_EQ(log.events, (Events{"record", "pause", "record", "pause", "stop"}));
    // Once stopped, the recorder cannot be prepared again.
    EXPECT_FALSE(recorder->prepareToRecord());  // a finished recorder is not restarted
}

TEST_F(RecorderTest, InterruptionsPauseAndTellWhetherToResume) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    recorder->record();
    log.events.clear();

    // The arguments start an interruption without a resume option; the next call ends one with it.
    // The begin both pauses and reports, in that order.
    Session::shared().reportInterruption(true, false);
    EXPECT_FALSE(recorder->recording());
    Session::shared().reportInterruption(false, true);
    EXPECT_EQ(log.events, (Events{"pause", "interrupted", "ended:resume"}));

    // The end of an interruption stops the watching until the next recording is prepared.
    log.events.clear();
    // After the interruption has ended, a new begin no longer pauses. Watching resumes only when
    // the next recording is prepared.
    ASSERT_TRUE(recorder->interruptionRecord());
    Session::shared().reportInterruption(true, false);
    EXPECT_TRUE(recorder->recording());
    EXPECT_EQ(log.events, (Events{"record"}));
}

TEST_F(RecorderTest, InterruptionEndedWithoutResumeOptionSaysSo) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    // An end without a begin still reaches the delegate, here without the resume option.
    Session::shared().reportInterruption(false, false);
    EXPECT_EQ(log.events, (Events{"ended"}));
}

TEST_F(RecorderTest, TimedWindowWritesFromItsBeginAndSignalsItsEndOnce) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    auto now = foundation::Date::now();
    // A window from 1 s to 3 s after now: time() is the begin offset 1, and duration() is 3 − 1 =
    // 2.
    recorder->startWithBeginTime(now.addingSeconds(1), now.addingSeconds(3));
    EXPECT_TRUE(recorder->isTiming());
    EXPECT_DOUBLE_EQ(recorder->time(), 1);
    EXPECT_DOUBLE_EQ(recorder->duration(), 2);
    recorder->record();
    Clock::advance(6);
    recorder->stop();  // every buffer has gone through the path when stop returns
    EXPECT_EQ(log.events, (Events{"record", "pause", "stop"}));
    MainQueue::runPending();  // the window's end, handed to the main thread once
    // The window's end reaches the delegate as a second "stop", and only after the main queue
    // runs.
    EXPECT_EQ(log.events, (Events{"record", "pause", "stop", "stop"}));

    // Buffers of one second are written from the one that ends at the window's begin on; the
    // recording goes on after the window's end until the owner stops it.
    auto decoded = audiotest::decode(recorder->recorderPath(), 1);
    // More than six seconds are decoded. The buffer ending at 1 s is the first one, so nothing is
    // cut from the front.
    EXPECT_GT(double(decoded.frames()) / 8000, 6.0);
    EXPECT_GT(audiotest::toneStrength(decoded, 8000, 0, 440, 1.2, 1.9), 0.2);
}

TEST_F(RecorderTest, AHandOffQueuedForAReleasedRecorderDoesNothing) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    auto now = foundation::Date::now();
    recorder->startWithBeginTime(now, now.addingSeconds(1));
    recorder->record();
    Clock::advance(3);
    recorder->stop();  // the end of the window is now queued for the main thread
    log.events.clear();
    // The recorder is destroyed before the queued window end runs, and that hand-off must then
    // reach no delegate.
    recorder.reset();
    MainQueue::runPending();
    EXPECT_TRUE(log.events.empty());
}

TEST_F(RecorderTest, SmartModeWritesLoudBuffersAndTheSilenceAfterThemForAWhile) {
    auto recorder = makeRecorder();
    recorder->setIsSmart(true);
    // Buffers with a peak below 0.3 count as quiet.
    recorder->setSmartPeakPower(0.3f);
    // Quiet buffers go on being written for 1 s after the last loud one.
    recorder->setAutoStopDelay(1);
    ASSERT_TRUE(recorder->prepareToRecord());
    recorder->record();
    // Buffers of one second: silence, tone, silence, silence, silence, tone.
    Clock::advance(6);
    recorder->stop();
    // Written: the tone, the quiet buffer that starts the silence clock and the one still within
    // the delay, then the last tone; the leading silence and the late one are left out.
    EXPECT_FLOAT_EQ(recorder->recordingTime(), 4.0f);
    auto decoded = audiotest::decode(recorder->recorderPath(), 1);
    const double written = double(decoded.frames()) / 8000;
    // Four seconds are 32000 decoded frames at 8 kHz. The extra allowance covers the encoder's
    // delay and padding.
    EXPECT_GT(written, 4.0);
    EXPECT_LT(written, 4.4);
    EXPECT_GT(audiotest::toneStrength(decoded, 8000, 0, 440, 0.2, 0.9), 0.2);
    // In the output, seconds 1 to 3 are the two kept quiet buffers. The last tone follows them at
    // 3 to 4.
    EXPECT_LT(audiotest::toneStrength(decoded, 8000, 0, 440, 1.2, 2.9), 0.01);
    EXPECT_GT(audiotest::toneStrength(decoded, 8000, 0, 440, 3.2, 3.9), 0.2);
}

TEST_F(RecorderTest, RouteChangesReapplyTheSessionSetUpExceptForCategoryChanges) {
    auto recorder = makeRecorder();
    auto& session = Session::shared();
    session.setCategory(Session::Category::Playback, 0);
    NotificationCenter::defaultCenter().post(Session::kRouteChangeNotice, {},
                                             {{"reason", Session::kCategoryChange}});
    EXPECT_EQ(session.category(), Session::Category::Playback);
    NotificationCenter::defaultCenter().post(Session::kRouteChangeNotice, {},
                                             {{"reason", Session::kNewDeviceAvailable}});
    // Any other route change reapplies the recorder's own session set-up, category and options
    // alike.
    EXPECT_EQ(session.category(), Session::Category::PlayAndRecord);
    EXPECT_EQ(session.categoryOptions(), 0x69u);
}

TEST_F(RecorderTest, BackgroundLimitDropsBuffersAndPausesOnce) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    recorder->record();
    NotificationCenter::defaultCenter().post(Recorder::kHostDidEnterBackground);
    EXPECT_TRUE(recorder->inBackground());
    // A day passes on the wall clock while the monotonic clock, which the input runs on, has not
    // moved yet; then two seconds are spoken.
    Clock::useManual(Clock::now() + Recorder::kBackgroundLimitSeconds + 1);
    Clock::advance(2);
    recorder->stop();
    MainQueue::runPending();
    // Several buffers come after the limit, yet the interruption is reported only once.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "interrupted"), 1);
    auto info = audio::Mp3Info::read(recorder->recorderPath());
    ASSERT_TRUE(info);
    EXPECT_LE(info->frames, 2);  // every buffer past the limit was dropped
}

namespace {

// A recorder whose input misbehaves: each failure is logged and the recording goes on.
class FailingInputTest : public RecorderTest {
  protected:
    // The failure switches are set on InputQueue itself, not on one recorder. Every step is
    // switched back here so none carries into a later test.
    void TearDown() override {
        for (auto step : {Step::start, Step::metering, Step::stop, Step::dispose})
            audio::InputQueue::failStepForTests(step, false);
        RecorderTest::TearDown();
    }
    using Step = audio::InputQueue::Step;
};

}  // namespace

TEST_F(FailingInputTest, MeteringThatCannotBeSwitchedOnIsLoggedAndTheRecordingGoesOn) {
    // Switched on before the recorder exists, so preparation meets the failure.
    audio::InputQueue::failStepForTests(Step::metering, true);
    auto recorder = makeRecorder();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(recorder->prepareToRecord());
    auto printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Could not enable metering"), std::string::npos) << printed;
    EXPECT_TRUE(recorder->record());
    Clock::advance(1.0);
    recorder->stop();
    // More than ten frames after one second shows that recording went on without metering.
    EXPECT_GT(audio::Mp3Info::read(recorder->recorderPath())->frames, 10);
}

TEST_F(FailingInputTest, AResumeThatFailsIsLoggedAndTheRecorderCarriesOn) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    ASSERT_TRUE(recorder->record());
    Clock::advance(1.0);
    recorder->pause();
    // Only the start of the resumed input fails. The pause before it went through.
    audio::InputQueue::failStepForTests(Step::start, true);
    testing::internal::CaptureStderr();
    // record still returns true and the recorder counts as recording, so the owner sees no failure
    // beyond the log.
    EXPECT_TRUE(recorder->record());
    auto printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Could not continue record"), std::string::npos) << printed;
    EXPECT_TRUE(recorder->recording());
    EXPECT_FALSE(recorder->isStoped());
    recorder->stop();
    // The failed resume still sends "record", and the stop that follows reports "pause" and
    // "stop".
    EXPECT_EQ(log.events, (Events{"record", "pause", "record", "pause", "stop"}));
    auto info = audio::Mp3Info::read(recorder->recorderPath());
    ASSERT_TRUE(info) << "what was recorded before the pause is kept";
    EXPECT_GT(info->frames, 10);
}

TEST_F(FailingInputTest, AStopOrReleaseThatFailsIsLoggedAndTheFileIsStillFinished) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    ASSERT_TRUE(recorder->record());
    Clock::advance(1.0);
    // Both the stop and the dispose of the input queue fail. The recorder must still end stopped
    // with a readable file.
    audio::InputQueue::failStepForTests(Step::stop, true);
    audio::InputQueue::failStepForTests(Step::dispose, true);
    testing::internal::CaptureStderr();
    recorder->stop();
    auto printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Could not stop record"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Could not dispose queue"), std::string::npos) << printed;
    EXPECT_TRUE(recorder->isStoped());
    EXPECT_EQ(log.events, (Events{"record", "pause", "stop"}));
    auto info = audio::Mp3Info::read(recorder->recorderPath());
    ASSERT_TRUE(info);
    EXPECT_GT(info->frames, 10);
}
