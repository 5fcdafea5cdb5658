// A voice memo from the composer to the playback panel, through the window as a user goes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bubbles/AudioPlayPanel.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/Mp3Info.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/FullDisk.hpp"
#include "support/PrivateSessionBus.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::AudioHelper;
using tallowmark::Main;
using tallowmark::MemoItem;

// The tone's sample rate, also used to turn encoder-delay and frame sample counts into seconds for
// the duration check.
constexpr double kRate = 44100;
constexpr double kEncoderDelay = 576;  // samples LAME puts before the first input sample
// Samples in one MP3 frame: 1152 / 44100 ≈ 0.026 s is the slack allowed for a recording that ends
// partway into its last frame.
constexpr double kFrame = 1152;

// Fixture for each voice memo test: English strings, audio output set to "null", and a 30-second
// 440 Hz mono tone at kRate written under the fresh data home and given as the recording input
// through the environment. The tests then record and play real sound with no microphone, and time
// passes only through `advance`.
class VoiceMemoTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<ui::TestHost> host;
    fs::path wav;

    void SetUp() override {
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        setenv("TALLOWMARK_AUDIO_OUTPUT", "null", 1);
        wav = dataHome / "voice.wav";
        // The tone is 30 s long, longer than any recording the tests make (at most 8 s of clock),
        // so the input does not run out mid-test.
        audiotest::writeToneWav(wav, int(kRate), 1, {{30.0, 440}});
        setenv("TALLOWMARK_AUDIO_INPUT", wav.c_str(), 1);
    }
    // The player and recorder belong to the shared AudioHelper, which outlives each test. They are
    // released and stopped before the window goes so the next test starts with none loaded or
    // running. Only the input variable is unset; SetUp sets it again each time.
    void TearDown() override {
        AudioHelper::shared().releaseSoundPlay();
        if (auto* recorder = AudioHelper::shared().audioRecorder())
            recorder->stop();
        host.reset();
        unsetenv("TALLOWMARK_AUDIO_INPUT");
        FreshData::TearDown();
    }

    // Replaces any earlier host, brings the window to the front and pumps once, so the first
    // layout and queued work are done before the test taps anything.
    Main& show() {
        host = std::make_unique<ui::TestHost>();
        Main& screen = host->show<Main>();
        host->host().makeForeground();
        host->pump();
        return screen;
    }
    // A missing element reads as "?", so the equality checks fail instead of the call throwing.
    std::string text(const std::string& id) { return host->textOf(ui::byId(id)).value_or("?"); }
    // Pumps after moving the clock so timers the clock fired can update the screen before the test
    // reads it.
    void tick(double seconds) {
        advance(seconds);
        host->pump();
    }
    // Record button, `seconds` of recording, stop: the naming prompt is up.
    void recordAndStop(double seconds) {
        // An ASSERT in this helper only leaves the helper, not the test. A caller that must stop
        // on failure has to check for it.
        ASSERT_TRUE(host->tap(ui::byId("composer.More_Rec")));
        ASSERT_TRUE(host->exists(ui::byId("recording.panel")));
        tick(seconds);
        ASSERT_TRUE(host->tap(ui::byId("recording.stop")));
        ASSERT_TRUE(host->alertShown());
    }
    // Reads the container duration as ffprobe reports it, so ffprobe must be on the path. If the
    // output is empty or unparsable, atof gives 0 and the caller's closeness check fails as well.
    double probedSeconds(const fs::path& file) {
        std::string out;
        EXPECT_TRUE(
            audiotest::runCommand("ffprobe -v error -show_entries format=duration -of "
                                  "default=noprint_wrappers=1:nokey=1 " +
                                      audiotest::quoted(file.string()),
                                  &out));
        return std::atof(out.c_str());
    }
};

TEST_F(VoiceMemoTest, RecordedFromTheComposerNamedShownAndPlayedToItsEnd) {
    Main& screen = show();
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Rec")));
    EXPECT_TRUE(screen.isRecording());
    EXPECT_EQ(text("recording.name"), "Recording");
    EXPECT_EQ(text("recording.time"), "0:00:00");
    // The recording clock shows whole seconds: one tick gives 0:00:01, and two more give 0:00:03.
    tick(1);
    EXPECT_EQ(text("recording.time"), "0:00:01");
    tick(2);
    EXPECT_EQ(text("recording.time"), "0:00:03");

    ASSERT_TRUE(host->tap(ui::byId("recording.stop")));
    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Name");
    // The default name is the clock's date and time when stop is tapped, three seconds after the
    // start.
    EXPECT_EQ(host->textOf(ui::byId("alert.field")), "2024/05/06 12:00:03");
    tick(2);  // a paused recording does not grow while the prompt is up
    EXPECT_EQ(text("recording.time"), "0:00:03");
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    EXPECT_FALSE(screen.isRecording());
    EXPECT_FALSE(host->exists(ui::byId("recording.panel")));

    ASSERT_EQ(screen.memoList().items().size(), 1u);
    const MemoItem memo = screen.memoList().items().front();
    const std::string id = memo.id.uuidString();
    // A voice memo is stored with type "3", and its address field holds the displayed duration.
    EXPECT_EQ(memo.type, "3");
    EXPECT_EQ(memo.text, "2024/05/06 12:00:03");
    EXPECT_EQ(memo.address, "0:00:03");
    EXPECT_EQ(fs::path(memo.fileName).parent_path().filename(), "AudioFiles");
    ASSERT_TRUE(fs::exists(memo.fileName));
    // The file carries no tag telling players of the encoder's fixed start delay, so ffprobe
    // counts it; past that, the recording ends within the one frame that rounds it up.
    EXPECT_NEAR(probedSeconds(memo.fileName), 3.0 + kEncoderDelay / kRate, kFrame / kRate);

    // Each row's elements are found by the memo's uuid after "voice.name." and "voice.duration.".
    EXPECT_EQ(text("voice.name." + id), "2024/05/06 12:00:03");
    EXPECT_EQ(text("voice.duration." + id), "0:00:03");
    ASSERT_TRUE(host->tap(ui::byId("voice.name." + id)));
    EXPECT_TRUE(screen.isPlaying());
    EXPECT_EQ(text("playback.name"), "2024/05/06 12:00:03");
    EXPECT_EQ(text("playback.time"), "0:00:00");
    // Play_Pause is the picture shown while playing; Recording_Play is shown when not playing.
    EXPECT_TRUE(host->exists(ui::byPicture("Play_Pause")));
    tick(1);
    EXPECT_EQ(text("playback.time"), "0:00:01");
    // At 3.5 s, playback of the 3 s file has ended. The time shows the stored duration rather than
    // the elapsed clock, and the panel stays open.
    tick(2.5);
    EXPECT_EQ(text("playback.time"), "0:00:03") << "the stored duration at the end";
    EXPECT_TRUE(host->exists(ui::byPicture("Recording_Play")));
    EXPECT_TRUE(host->exists(ui::byId("playback.panel")));

    ASSERT_TRUE(host->tap(ui::byId("playback.close")));
    EXPECT_FALSE(screen.isPlaying());
    EXPECT_FALSE(host->exists(ui::byId("playback.panel")));
    // After closing, no item path is left set on the shared helper.
    EXPECT_EQ(AudioHelper::shared().itemPath(), "");
}

// The store refuses every new memo in a run that could not open it: a named recording still ends,
// "RECORD_END" takes the panel away and the recording stays in its file.
TEST_F(VoiceMemoTest, AVoiceMemoTheStoreRefusesStillEndsTheRecording) {
    // Errors printed while the store fails to open are captured here and thrown away at
    // GetCapturedStderr.
    testing::internal::CaptureStderr();
    Main* opened = nullptr;
    {
        // Preferences are reopened while the disk is full, so the open fails. The window is shown
        // in that state, and the store stays failed after the disk is freed at the end of this
        // scope.
        testsupport::FullDisk full;
        foundation::Preferences::resetStandardForTests();
        ASSERT_TRUE(foundation::Preferences::standard().openProblem());
        opened = &show();
    }
    Main& screen = *opened;
    // Dismisses every alert the failed open raised. The loop ends when none is shown or a tap
    // fails.
    while (host->alertShown() && host->tapAlertButton("OK"))
        host->pump();
    int ends = 0;
    foundation::Observers observers;
    observers.observe(tallowmark::NotificationName::RECORD_END,
                      [&](const foundation::Notification&) { ++ends; });

    recordAndStop(2);
    // Taken while the naming prompt is still up, so the file can be checked after the memo is
    // refused.
    const fs::path recording = AudioHelper::shared().audioPath();
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(screen.isRecording());
    EXPECT_FALSE(host->exists(ui::byId("recording.panel")));
    EXPECT_TRUE(screen.memoList().items().empty());
    EXPECT_GT(fs::file_size(recording), 0u);
    // The window goes first, then preferences are reset again, so later tests do not inherit the
    // failed store.
    host.reset();
    foundation::Preferences::resetStandardForTests();
}

// The disk fills up part-way through a recording: it ends there, the memo holds what the file
// holds (its duration the written one, not the time spent recording), and the user is told.
TEST_F(VoiceMemoTest, ARecordingCutShortByAFullDiskKeepsOnlyWhatWasWritten) {
    Main& screen = show();
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Rec")));
    testing::internal::CaptureStderr();
    {
        // Worked: 40 × 1024 = 40960 bytes at 16000 bytes per second (128 kbit/s) is about 2.56 s
        // of audio.
        testsupport::FullDisk full(40 * 1024);  // about two and a half seconds at 128 kbit/s
        tick(8);
        // The input's thread writes what the clock's eight seconds brought, until the file is
        // full.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !screen.isRecording(); }));
    }
    host->pump();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(screen.isRecording()) << "recording on into a full disk";
    EXPECT_FALSE(host->exists(ui::byId("recording.panel")));
    EXPECT_TRUE(host->exists(ui::byText("Recording cut short")));
    EXPECT_TRUE(host->exists(ui::byTextContaining("could not be written completely")));

    ASSERT_EQ(screen.memoList().items().size(), 1u);
    const MemoItem memo = screen.memoList().items().front();
    auto written = audio::Mp3Info::read(memo.fileName);
    ASSERT_TRUE(written);
    // These bounds bracket the ~2.56 s that fit, and exclude the 8 s of clock that passed.
    EXPECT_GT(written->duration(), 1.0);
    EXPECT_LT(written->duration(), 4.0);
    // The stored duration comes from the file. For example, 2.56 s rounds to "0:00:03".
    EXPECT_EQ(memo.address, AudioHelper::DisplayTime(written->duration()));
    // Once the disk is freed, preferences can still be written, so the full disk did not leave the
    // store broken.
    EXPECT_TRUE(foundation::Preferences::standard().flush());
}

// A disk with no room at all keeps nothing: no memo of a recording that cannot be played.
TEST_F(VoiceMemoTest, ARecordingOnAFullDiskMakesNoMemoAndSaysSo) {
    Main& screen = show();
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Rec")));
    testing::internal::CaptureStderr();
    {
        // With no size given, FullDisk leaves no room, so not even the first frames are written.
        testsupport::FullDisk full;
        tick(4);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !screen.isRecording(); }));
        host->pump();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(screen.isRecording());
    EXPECT_TRUE(host->exists(ui::byTextContaining("nothing of it could be kept")));
    EXPECT_TRUE(screen.memoList().items().empty());
}

TEST_F(VoiceMemoTest, CancelGoesOnRecordingAndAnEmptyNameTakesTheDate) {
    Main& screen = show();
    recordAndStop(2);
    // Cancel closes the prompt and the recording carries on: 2 s plus the 3 s that follow gives
    // 0:00:05.
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    EXPECT_TRUE(AudioHelper::shared().audioRecorder()->recording());
    tick(3);
    EXPECT_EQ(text("recording.time"), "0:00:05");
    ASSERT_TRUE(host->tap(ui::byId("recording.stop")));
    // With the name field cleared, OK falls back to the clock's date and time at the second stop.
    ASSERT_TRUE(host->clearText(ui::byId("alert.field")));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    ASSERT_EQ(screen.memoList().items().size(), 1u);
    EXPECT_EQ(screen.memoList().items()[0].address, "0:00:05");
    EXPECT_EQ(screen.memoList().items()[0].text, "2024/05/06 12:00:05");
}

TEST_F(VoiceMemoTest, EachRecordingHasOnePanelListeningAndAddsOneMemo) {
    Main& screen = show();
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (int round = 1; round <= 4; ++round) {
        recordAndStop(1);
        // While the prompt is up there is exactly one RECORD_RESUME observer. Panels left behind
        // from earlier rounds would raise this count.
        EXPECT_EQ(center.observerCount("RECORD_RESUME"), 1u) << round;
        ASSERT_TRUE(host->tapAlertButton("Cancel"));
        ASSERT_TRUE(host->tap(ui::byId("recording.stop")));
        ASSERT_TRUE(host->typeInAlert("Round " + std::to_string(round)));
        ASSERT_TRUE(host->tapAlertButton("OK"));
        host->pump();
        EXPECT_EQ(screen.memoList().items().size(), std::size_t(round));
        EXPECT_EQ(center.observerCount("RECORD_RESUME"), 0u) << "gone with its panel";
        EXPECT_EQ(center.observerCount("RECORD_NAME"), 0u);
    }
    // With no recording panel left, a stray RECORD_NAME has nobody to add a memo.
    center.post(tallowmark::NotificationName::RECORD_NAME, std::string("late"));
    host->pump();
    EXPECT_EQ(screen.memoList().items().size(), 4u) << "no panel, nothing added";
}

TEST_F(VoiceMemoTest, TheLaunchersRecordActionStartsOneRecording) {
    Main& screen = show();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(tallowmark::NotificationName::RECORD_START);
    host->pump();
    ASSERT_TRUE(screen.isRecording());
    // The recording's path identifies which recording is running; the second start must leave it
    // unchanged.
    const std::string first = AudioHelper::shared().audioPath();
    tick(1);
    center.post(tallowmark::NotificationName::RECORD_START);
    host->pump();
    EXPECT_EQ(AudioHelper::shared().audioPath(), first) << "a second start is ignored";
    EXPECT_TRUE(AudioHelper::shared().audioRecorder()->recording());
}

TEST_F(VoiceMemoTest, WithoutAnInputNoRecordingModeIsEntered) {
    // Pointing the input at a file that does not exist, before the window opens, makes starting a
    // recording fail.
    setenv("TALLOWMARK_AUDIO_INPUT", (dataHome / "missing.wav").c_str(), 1);
    Main& screen = show();
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Rec")));
    EXPECT_FALSE(screen.isRecording());
    EXPECT_FALSE(host->exists(ui::byId("recording.panel")));
    EXPECT_EQ(ui::shownNotice(host->host()),
              "Nothing can be recorded: no microphone answers (is a sound server running?)");
}

// A memo whose recording is gone never plays the recording loaded before it.
TEST_F(VoiceMemoTest, AMemoWithoutItsRecordingPlaysNothing) {
    Main& screen = show();
    recordAndStop(2);
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    MemoItem real = screen.memoList().items().front();
    // Copies the saved memo with a new id and a file name in the same folder that does not exist.
    MemoItem lost = real;
    lost.id = foundation::Uuid::make();
    lost.text = "Lost";
    lost.fileName = (fs::path(real.fileName).parent_path() / "gone.mp3").string();
    ASSERT_TRUE(screen.memoList().addMemo(lost));
    host->pump();

    ASSERT_TRUE(host->tap(ui::byId("voice.name." + real.id.uuidString())));
    // The real recording is loaded first, so the next tap shows whether a missing file leaves that
    // player in place.
    ASSERT_TRUE(AudioHelper::shared().soundPlay());
    ASSERT_TRUE(host->tap(ui::byId("voice.name." + lost.id.uuidString())));
    EXPECT_EQ(AudioHelper::shared().soundPlay(), nullptr);
    EXPECT_TRUE(screen.isPlaying());
    EXPECT_EQ(text("playback.name"), "Lost");
    EXPECT_TRUE(host->exists(ui::byPicture("Recording_Play")));
    ASSERT_TRUE(host->tap(ui::byId("playback.play")));
    EXPECT_TRUE(host->exists(ui::byPicture("Recording_Play"))) << "nothing plays";
    tick(2);
    EXPECT_EQ(text("playback.time"), "0:00:00");
}

TEST_F(VoiceMemoTest, PauseHoldsTheTimeAndTheButtonFollowsThePlayer) {
    Main& screen = show();
    recordAndStop(4);
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    const std::string id = screen.memoList().items().front().id.uuidString();
    ASSERT_TRUE(host->tap(ui::byId("voice.name." + id)));
    // Timeline: play from 0, pause at 2 s, wait 3 s and the time holds. Re-tapping the same memo
    // does not reload it, and resuming for 1 s reaches 0:00:03.
    tick(2);
    ASSERT_TRUE(host->tap(ui::byId("playback.play")));
    EXPECT_TRUE(host->exists(ui::byPicture("Recording_Play")));
    tick(3);
    EXPECT_EQ(text("playback.time"), "0:00:02");
    ASSERT_TRUE(host->tap(ui::byId("voice.name." + id)));
    EXPECT_EQ(text("playback.time"), "0:00:02") << "tapping the loaded memo changes nothing";
    ASSERT_TRUE(host->tap(ui::byId("playback.play")));
    EXPECT_TRUE(host->exists(ui::byPicture("Play_Pause")));
    tick(1);
    EXPECT_EQ(text("playback.time"), "0:00:03");
}

// A bare manual-clock fixture: the panel is shown without the app window, memo store or recorder.
class AudioPlayPanelTicker : public testsupport::ManualTime {};

// The panel's clock ticks once a second however often it was started (on appearance and again
// for each recording loaded into it), and not at all once the panel is closed.
TEST_F(AudioPlayPanelTicker, StopsWhenClosedAndRunsOncePerPanel) {
    ui::TestHost host;
    // An empty memo with no file, so the panel has no player and its ticks change nothing on
    // screen.
    auto memo = std::make_shared<tallowmark::MemoItem_Class>();
    auto& panel = host.show<tallowmark::AudioPlayPanel>(tallowmark::AudioPlayPanelInputs{memo},
                                                        "0:00:00", "Recording_Play", true);
    host.pump();
    EXPECT_TRUE(panel.tickerRunning());
    // A second start after the one made on appearance. Pumping and running pending main-queue work
    // would expose any extra timer as extra ticks below.
    panel.start();
    host.pump();
    foundation::MainQueue::runPending();
    // Without a player a tick changes nothing on screen: each second runs exactly the ticks.
    EXPECT_EQ(advance(1.0), 1);
    EXPECT_EQ(advance(1.0), 1);
    int closes = 0;
    foundation::Observers observers;
    // Closing the panel posts this name once.
    observers.observe("Play_End_NotificationName",
                      [&](const foundation::Notification&) { ++closes; });
    ASSERT_TRUE(host.tap(ui::byId("playback.close")));
    EXPECT_FALSE(panel.tickerRunning());
    EXPECT_EQ(closes, 1);
    host.pump();
    foundation::MainQueue::runPending();
    // After closing and draining queued work, three seconds run no ticks at all.
    EXPECT_EQ(advance(3.0), 0);
}

}  // namespace
