/*
 * Exercises AudioHelper's recording and playback in the audio test environment. There, useInput
 * picks the WAV that acts as the microphone, scratch holds test files and Clock::advance moves
 * time by hand. SetUp drops any loaded player and empties the recordings folder. TearDown stops a
 * recorder left running and drops the player, because the helper is shared.
 * recordThroughTheService is the usual way to get a real recording, and later tests load it as a
 * player by path. DisplayTime and the record-name format are checked on their own.
 */
#include "Tallowmark/audio/AudioHelper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>

#include "Tallowmark/audio/Helper.hpp"
#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/foundation/NotificationCenter.hpp"

namespace fs = std::filesystem;
using foundation::Clock;
using foundation::MainQueue;
using tallowmark::AudioHelper;

namespace {

class AudioHelperTest : public audiotest::AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        helper.releaseSoundPlay();
        fs::remove_all(tallowmark::Helper::shared().audioSavePath());
    }

    void TearDown() override {
        if (helper.audioRecorder())
            helper.audioRecorder()->stop();
        helper.releaseSoundPlay();
        AudioTest::TearDown();
    }

    // Records `seconds` of a tone through the service and gives the recording's path.
    std::string recordThroughTheService(double seconds, double hz = 440) {
        // The tone runs one second longer than the recording, so the input never ends before stop.
        audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{seconds + 1, hz}});
        useInput(scratch / "tone.wav");
        helper.CreateAudioRecorder();
        EXPECT_TRUE(helper.audioRecorder() && helper.audioRecorder()->recording());
        Clock::advance(seconds);
        helper.audioRecorder()->stop();
        return helper.audioPath();
    }

    AudioHelper& helper = AudioHelper::shared();
};

}  // namespace

TEST_F(AudioHelperTest, ARecordingPlaysBackToItsFinishNotice) {
    auto path = recordThroughTheService(2.0);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(helper.mp3Path()));

    int notices = 0;
    foundation::Observers observers;
    // The finish notice carries no object and no user info.
    observers.observe(AudioHelper::kAudioPlayerDidFinishPlaying, [&](auto& notice) {
        EXPECT_FALSE(notice.object.has_value());
        EXPECT_TRUE(notice.userInfo.empty());
        ++notices;
    });

    // A memo stored by an earlier installation names another folder: only the name counts.
    auto stored = "/var/mobile/Containers/Data/old/Documents/AudioFiles/" +
                  fs::path(path).filename().string();
    helper.setPlayAudioPath(stored);
    helper.setItemPath(stored);
    helper.CreateAudioPlayer();
    EXPECT_EQ(helper.playAudioPath(), path);
    ASSERT_NE(helper.soundPlay(), nullptr);
    double duration = helper.soundPlay()->duration();
    // Allows 0.06 s for the encoder's frame rounding on a 2 s recording.
    EXPECT_NEAR(duration, 2.0, 0.06);

    EXPECT_EQ(helper.playAction(), 0);
    EXPECT_TRUE(helper.soundPlay()->playing());
    Clock::advance(1.0);
    EXPECT_EQ(helper.pauseAction(), 0);
    // Time moves only with the clock, so pausing after exactly 1.0 s gives exactly 1.0.
    EXPECT_DOUBLE_EQ(helper.soundPlay()->currentTime(), 1.0);
    helper.playAction();
    // Resumed at 1.0 s, so advancing by the whole duration runs past the end. runPending then
    // delivers the finish notice queued to the main queue.
    Clock::advance(duration);
    MainQueue::runPending();
    EXPECT_EQ(notices, 1);
    ASSERT_NE(helper.soundPlay(), nullptr);  // kept loaded, rewound
    EXPECT_DOUBLE_EQ(helper.soundPlay()->currentTime(), 0);
    EXPECT_FALSE(helper.soundPlay()->playing());
}

TEST_F(AudioHelperTest, LoadingAMissingRecordingDropsThePlayerLoadedBefore) {
    auto path = recordThroughTheService(1.0);
    helper.setPlayAudioPath(path);
    helper.CreateAudioPlayer();
    ASSERT_NE(helper.soundPlay(), nullptr);

    // Loading a missing file drops the player that was loaded before, rather than keeping it.
    helper.setPlayAudioPath("/elsewhere/AudioFiles/2020-01-01 00:00:00.mp3");
    helper.setItemPath("/elsewhere/AudioFiles/2020-01-01 00:00:00.mp3");
    helper.CreateAudioPlayer();
    EXPECT_EQ(helper.soundPlay(), nullptr);
    EXPECT_EQ(helper.playAction(), 0);  // nothing to play, nothing played

    // A path with no usable file name also clears playAudioPath.
    helper.setPlayAudioPath("..");
    helper.CreateAudioPlayer();
    EXPECT_EQ(helper.soundPlay(), nullptr);
    EXPECT_EQ(helper.playAudioPath(), "");
}

TEST_F(AudioHelperTest, ReleaseSoundPlayClearsThePaths) {
    helper.setItemPath("a");
    helper.setPlayAudioPath("b");
    helper.releaseSoundPlay();  // no player loaded
    EXPECT_EQ(helper.itemPath(), "");
    EXPECT_EQ(helper.playAudioPath(), "");
    EXPECT_EQ(helper.soundPlay(), nullptr);
}

TEST_F(AudioHelperTest, ARecordingThatCannotStartLeavesAudioPathEmpty) {
    // With no input file, no recording starts, audioPath stays empty and no file is left in the
    // recordings folder.
    useInput(scratch / "no-microphone.wav");
    helper.CreateAudioRecorder();
    EXPECT_EQ(helper.audioPath(), "");
    EXPECT_TRUE(fs::is_empty(helper.mp3Path()));
}

TEST_F(AudioHelperTest, ANewRecordingFinishesTheOneBefore) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{3.0, 440}});
    useInput(scratch / "tone.wav");
    helper.CreateAudioRecorder();
    auto first = helper.audioPath();
    Clock::advance(1.0);
    helper.CreateAudioRecorder();  // same second: a name of its own
    auto second = helper.audioPath();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    // Starting the second recording finished the first. It decodes to at least 44100 frames (1 s
    // at 44.1 kHz) and still carries the 440 Hz tone.
    auto decoded = audiotest::decode(first, 1);
    EXPECT_GE(decoded.frames(), 44100);
    EXPECT_GT(audiotest::toneStrength(decoded, 44100, 0, 440, 0.1, 0.9), 0.2);
}

struct DurationCase {
    double seconds;
    std::string text;
};

class DisplayTimeTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DisplayTimeTest, GivesPositionalHoursMinutesAndSeconds) {
    EXPECT_EQ(AudioHelper::DisplayTime(GetParam().seconds), GetParam().text);
}

// Seconds are rounded (59.6 gives 0:01:00), hours are not limited to two digits, a negative value
// gets a leading minus, and NaN or infinity give empty text.
INSTANTIATE_TEST_SUITE_P(
    Durations, DisplayTimeTest,
    testing::Values(DurationCase{0, "0:00:00"}, DurationCase{65, "0:01:05"},
                    DurationCase{3725, "1:02:05"}, DurationCase{59.6, "0:01:00"},
                    DurationCase{360000, "100:00:00"}, DurationCase{-65, "-0:01:05"},
                    DurationCase{std::nan(""), ""},
                    DurationCase{std::numeric_limits<double>::infinity(), ""}));

// Uses the shared helper, so this expects no earlier test to have left a selection, and it clears
// its own afterward.
TEST(AudioHelperStateTest, HoldsTheBulkSelectionAndPictureIndexAsGiven) {
    auto& helper = AudioHelper::shared();
    EXPECT_TRUE(helper.editSelectArray().empty());
    helper.setEditSelectArray({"A", "B"});
    EXPECT_EQ(helper.editSelectArray(), (std::vector<std::string>{"A", "B"}));
    helper.setEditSelectArray({});
    EXPECT_TRUE(helper.editSelectArray().empty());
    helper.setCurrentFileIndex(3);
    EXPECT_EQ(helper.currentFileIndex(), 3);
}

TEST(AudioHelperStateTest, CreateRecordNameIsTheDateAndTimeNow) {
    EXPECT_TRUE(std::regex_match(AudioHelper::createRecordName(),
                                 std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")));
}
