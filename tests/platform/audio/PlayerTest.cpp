/*
 * Tests the MP3 header reader and the player against files that the lame command encodes from
 * generated tones. Header facts are checked against ffprobe and a full FFmpeg decode. Playback
 * runs on the silent output that the fixture selects, with the manual clock driving position and
 * the main queue delivering the finish callback. The finish must not fire while paused or after
 * the player is released.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/audio/Mp3Info.hpp"
#include "platform/audio/Player.hpp"

using audiotest::quoted;
using foundation::Clock;
using foundation::MainQueue;

namespace {

class PlayerTest : public audiotest::AudioTest {
  protected:
    // A 2-second MP3 made by the lame command.
    std::filesystem::path makeMp3(int rate, int channels) {
        // Both files have fixed names in scratch, so each call replaces the pair from the previous
        // call.
        auto wav = scratch / "tone.wav";
        auto mp3 = scratch / "tone.mp3";
        audiotest::writeToneWav(wav, rate, channels, {{2.0, 440}});
        // "-b 128 --cbr" asks for a constant 128 kbps, which the header test reads back as
        // bitrateKbps and constantBitrate.
        EXPECT_TRUE(audiotest::runCommand("lame --quiet -t -b 128 --cbr " + quoted(wav.string()) +
                                          " " + quoted(mp3.string())));
        return mp3;
    }
};

}  // namespace

TEST_F(PlayerTest, Mp3InfoAgreesWithFfprobe) {
    // The three cases vary the rate and the channel count.
    for (auto [rate, channels] : {std::pair{44100, 1}, std::pair{48000, 2}, std::pair{22050, 1}}) {
        auto mp3 = makeMp3(rate, channels);
        auto info = audio::Mp3Info::read(mp3.string());
        ASSERT_TRUE(info);
        auto probed = audiotest::probe(mp3);
        EXPECT_EQ(info->sampleRate, probed.sampleRate);
        EXPECT_EQ(info->channels, probed.channels);
        // ffprobe reports bits per second and Mp3Info reports kilobits, so 128 kbps must compare
        // as 128000.
        EXPECT_EQ(info->bitrateKbps * 1000, probed.bitRate);
        EXPECT_TRUE(info->constantBitrate);
        auto decoded = audiotest::decode(mp3, channels);
        // The header's sample count must match the frames of a real decode, which is the
        // interleaved sample count divided by channels.
        EXPECT_EQ(info->samplesPerChannel, decoded.frames());
    }
    // A file with no MP3 frames and a path that does not exist both give an empty result.
    std::ofstream(scratch / "junk.mp3") << "no frames in here";
    EXPECT_FALSE(audio::Mp3Info::read((scratch / "junk.mp3").string()));
    EXPECT_FALSE(audio::Mp3Info::read((scratch / "missing.mp3").string()));
}

TEST_F(PlayerTest, SilentOutputPlaysToTheEndAndFinishesOnTheMainQueue) {
    auto mp3 = makeMp3(44100, 1);
    auto player = audio::Player::open(mp3.string());
    ASSERT_TRUE(player);
    ASSERT_TRUE(audio::Player::usesSilentOutput());
    double duration = player->duration();
    // The 0.06 s tolerance lets the encoded length differ a little from the 2 s of tone written.
    EXPECT_NEAR(duration, 2.0, 0.06);
    int finished = 0;
    player->setOnFinish([&](bool ok) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(MainQueue::isMainThread());
        ++finished;
    });

    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->playing());
    Clock::advance(0.5);
    // With the manual clock, the position while playing equals exactly the time advanced.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    player->pause();
    // Even 10 s past the end, a paused player neither finishes nor moves.
    Clock::advance(10);
    MainQueue::runPending();
    EXPECT_EQ(finished, 0);  // a pause holds the finish back
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);

    player->play();
    player->setCurrentTime(1.5);
    // After seeking to 1.5 s, this lands 0.01 s short of the end, so no finish is posted yet.
    Clock::advance(duration - 1.5 - 0.01);
    MainQueue::runPending();
    EXPECT_EQ(finished, 0);
    // The next 0.02 s crosses the end, and the finish callback only runs once the main queue is
    // pumped.
    Clock::advance(0.02);
    MainQueue::runPending();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player->playing());
    // At the finish, playback stops and the position rests exactly at the duration.
    EXPECT_DOUBLE_EQ(player->currentTime(), duration);
}

// Dropping the player after play must cancel its finish, even once the clock passes the end and
// the main queue runs.
TEST_F(PlayerTest, ReleasedPlayerNeverFinishes) {
    auto player = audio::Player::open(makeMp3(48000, 2).string());
    ASSERT_TRUE(player);
    bool finished = false;
    player->setOnFinish([&](bool) { finished = true; });
    player->play();
    player.reset();
    Clock::advance(5);
    MainQueue::runPending();
    EXPECT_FALSE(finished);
}

TEST_F(PlayerTest, OpeningWhatCannotPlayGivesNothing) {
    std::string error;
    // A missing file gives no player and fills the error; a file without frames is refused too.
    EXPECT_FALSE(audio::Player::open((scratch / "missing.mp3").string(), &error));
    EXPECT_FALSE(error.empty());
    std::ofstream(scratch / "junk.mp3") << "no frames";
    EXPECT_FALSE(audio::Player::open((scratch / "junk.mp3").string(), &error));
}
