/*
 * Tests WAV reading and the input queue that plays a WAV file as if it were a microphone. The
 * manual clock decides how much is captured: each advance adds elapsed seconds times rate frames.
 * Full buffers are delivered as they fill and the partial tail at stop. Frames that pass while
 * paused are skipped. The fixture gathers each delivered buffer's samples, byte count and start
 * sample time under a mutex, since deliveries come from the queue's thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/audio/InputQueue.hpp"
#include "platform/audio/WavFile.hpp"

using audio::Format;
using audio::InputQueue;
using foundation::Clock;

namespace {

// Fields are written by the delivery callback; tests read them only after stop has waited for
// deliveries.
struct Collected {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    std::vector<std::size_t> bufferBytes;
    std::vector<double> startTimes;
};

class WavInputTest : public audiotest::AudioTest {
  protected:
    std::unique_ptr<InputQueue> open(const Format& format, std::size_t bufferBytes,
                                     std::string* error = nullptr) {
        return InputQueue::open(
            format, bufferBytes,
            [this](const audio::Buffer& buffer) {
                std::lock_guard lock(collected.mutex);
                collected.samples.insert(collected.samples.end(), buffer.samples,
                                         buffer.samples + buffer.byteCount / 2);
                collected.bufferBytes.push_back(buffer.byteCount);
                collected.startTimes.push_back(buffer.startSampleTime);
            },
            error);
    }

    Collected collected;
};

}  // namespace

TEST_F(WavInputTest, ReadsTheHeaderOfMonoAndStereoFiles) {
    struct Case {
        int rate, channels;
    };
    for (Case c : {Case{44100, 1}, Case{48000, 2}}) {
        auto path = scratch / "ramp.wav";
        audiotest::writeRampWav(path, c.rate, c.channels, 1000);
        auto file = audio::WavFile::open(path.string());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->format(), (Format{c.rate, c.channels}));
        EXPECT_EQ(file->frameCount(), 1000);
        std::vector<std::int16_t> out;
        // Four frames from 998 in a 1000-frame file: frames 1000 and 1001 come back as zeros, so
        // out[3 * channels], the first sample of frame 1001, is 0.
        file->read(998, 4, out);  // two frames past the end read as silence
        ASSERT_EQ(out.size(), std::size_t(4 * c.channels));
        EXPECT_EQ(out[0], audiotest::rampSample(998, 0));
        EXPECT_EQ(out[std::size_t(3 * c.channels)], 0);
    }
}

TEST_F(WavInputTest, RefusesFilesItCannotUse) {
    std::string error;
    EXPECT_FALSE(audio::WavFile::open((scratch / "missing.wav").string(), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    std::ofstream(scratch / "text.wav") << "not a wave file at all";
    EXPECT_FALSE(audio::WavFile::open((scratch / "text.wav").string(), &error));

    audiotest::writeRampWav(scratch / "ramp.wav", 96000, 1, 10);
    useInput(scratch / "ramp.wav");
    // A 96000 Hz file asked for at 44100 is refused rather than resampled.
    EXPECT_FALSE(open({44100, 1}, 88200, &error));  // the file is not at the asked rate
    EXPECT_FALSE(open({96000, 3}, 88200, &error));  // more than two channels
}

TEST_F(WavInputTest, DeliversFullBuffersAsTheClockRunsAndTheTailAtStop) {
    const int rate = 8000;
    audiotest::writeRampWav(scratch / "ramp.wav", rate, 2, rate * 3);
    useInput(scratch / "ramp.wav");
    // 4000 bytes / (2 channels × 2 bytes) = 1000 frames per buffer.
    auto queue = open({rate, 2}, 4000);  // 1000 frames per buffer
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->start());
    // 0.3 s × 8000 = 2400 frames: two full buffers starting at frames 0 and 1000, and 400 frames
    // left over.
    Clock::advance(0.3);  // 2400 frames
    EXPECT_DOUBLE_EQ(queue->sampleTime(), 2400);
    queue->stop();

    // The stop flushes the 400-frame tail as 400 × 2 × 2 = 1600 bytes, starting at frame 2000.
    EXPECT_EQ(collected.bufferBytes, (std::vector<std::size_t>{4000, 4000, 1600}));
    EXPECT_EQ(collected.startTimes, (std::vector<double>{0, 1000, 2000}));
    ASSERT_EQ(collected.samples.size(), 4800u);
    for (int f = 0; f < 2400; ++f) {
        // This checks the right channel, which the ramp offsets by 7, so swapped or shifted
        // channels would fail.
        ASSERT_EQ(collected.samples[std::size_t(2 * f + 1)], audiotest::rampSample(f, 1)) << f;
    }
    std::string error;
    // A stopped queue cannot be started again, and stopping it twice delivers nothing more.
    EXPECT_FALSE(queue->start(&error));
    queue->stop();  // a second stop does nothing
    EXPECT_EQ(collected.bufferBytes.size(), 3u);
}

TEST_F(WavInputTest, LeavesOutWhatIsSaidWhilePaused) {
    const int rate = 8000;
    audiotest::writeRampWav(scratch / "ramp.wav", rate, 1, rate * 3);
    useInput(scratch / "ramp.wav");
    // 16000 bytes of mono is 8000 frames, one second per buffer, so everything here arrives as the
    // tail at stop.
    auto queue = open({rate, 1}, 2 * rate);
    ASSERT_TRUE(queue);
    queue->start();
    Clock::advance(0.5);
    queue->pause();
    Clock::advance(1.0);  // frames 4000..11999 are spoken while paused
    // The sample time counts captured frames only: 0.5 s × 8000 = 4000, unchanged while paused.
    EXPECT_DOUBLE_EQ(queue->sampleTime(), 4000);
    queue->start();
    Clock::advance(0.25);
    queue->stop();

    ASSERT_EQ(collected.samples.size(), 6000u);
    for (int f = 0; f < 4000; ++f)
        ASSERT_EQ(collected.samples[f], audiotest::rampSample(f, 0));
    for (int f = 4000; f < 6000; ++f) {
        // Capture resumes where the clock stands, 1.5 s = frame 12000, so captured frame 4000
        // holds file frame 12000.
        ASSERT_EQ(collected.samples[f], audiotest::rampSample(f + 8000, 0)) << f;
    }
}

TEST_F(WavInputTest, MapsChannelsAndIsSilentPastTheEnd) {
    const int rate = 8000;
    audiotest::writeRampWav(scratch / "ramp.wav", rate, 1, 100);
    useInput(scratch / "ramp.wav");
    // 32000 bytes of stereo is 8000 frames per buffer, so the 200 frames all come at stop.
    auto queue = open({rate, 2}, 4 * rate);
    ASSERT_TRUE(queue);
    queue->start();
    Clock::advance(0.025);  // 200 frames, half of them past the end
    queue->stop();
    ASSERT_EQ(collected.samples.size(), 400u);
    EXPECT_EQ(collected.samples[2 * 50], audiotest::rampSample(50, 0));
    // The mono file is copied into both channels of each stereo frame.
    EXPECT_EQ(collected.samples[2 * 50 + 1], audiotest::rampSample(50, 0));
    // Frame 150 lies past the file's 100 frames, so it is silent.
    EXPECT_EQ(collected.samples[2 * 150], 0);
}

TEST_F(WavInputTest, MetersTheLastBuffer) {
    const int rate = 8000;
    audiotest::writeToneWav(scratch / "tone.wav", rate, 1, {{1.0, 1000}, {1.0, 0}}, 0.5);
    useInput(scratch / "tone.wav");
    // 8000 bytes of mono is 4000 frames, half a second, so one second fills exactly two buffers,
    // both within the tone.
    auto queue = open({rate, 1}, 2 * rate / 2);  // half a second per buffer
    ASSERT_TRUE(queue);
    queue->setMetering(true);
    queue->start();
    Clock::advance(1.0);  // two tone buffers; the silence is never captured
    queue->stop();        // waits for the deliveries on the queue's thread
    // Levels describe the last buffer: a peak of 0.5 and an average of 0.5/√2 ≈ 0.354, the RMS of
    // a sine at that amplitude.
    EXPECT_NEAR(queue->level(0).peak, 0.5, 0.01);
    EXPECT_NEAR(queue->level(0).average, 0.5 / std::sqrt(2.0), 0.01);
    // 20·log10(0.5) ≈ −6.02 dB, while zero is floored at −120 dB rather than minus infinity.
    EXPECT_NEAR(audio::decibels(queue->level(0).peak), -6.02, 0.1);
    EXPECT_EQ(audio::decibels(0), -120.f);
    // A channel the buffer lacks reads as zero.
    EXPECT_EQ(queue->level(1).peak, 0.f);  // no second channel
}

TEST_F(WavInputTest, StartingWithoutAnUsableInputFailsCleanly) {
    useInput(scratch / "no-such-file.wav");
    std::string error;
    EXPECT_FALSE(open({44100, 1}, 88200, &error));
    EXPECT_FALSE(error.empty());
}
