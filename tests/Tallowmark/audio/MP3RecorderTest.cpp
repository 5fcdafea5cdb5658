/*
 * Tests the MP3 recorder from start to finish. Each recording test writes a tone or ramp WAV into
 * the scratch folder and routes it in with useInput. It then drives the recorder through
 * prepareToRecord, record, pause and stop while Clock::advance sets how much input passes, and
 * probes or decodes the file that results. Length checks use the encoder delay and padding bounds
 * declared at the top. Tone checks measure one frequency in one channel over a window of seconds.
 * ProbedRecorder overrides the encoder hooks to log each call's frame count and output room, or to
 * make start and encode fail.
 */
#include "Tallowmark/audio/MP3Recorder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "Tallowmark/audio/Helper.hpp"
#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/audio/Mp3Info.hpp"

namespace fs = std::filesystem;
using foundation::Clock;
using tallowmark::MP3Recorder;

namespace {

constexpr int kEncoderDelay = 576;  // samples LAME puts before the first input sample
// Samples in one MP3 frame at the 44.1 and 48 kHz rates these tests check by length, so
// kMaxPadding comes to 1152 + 576 = 1728 samples.
constexpr int kFrameSamples = 1152;
// LAME ends on a whole frame and keeps at least half a frame after the input for the decoder, so
// a file holds the delay, the input and less than one and a half frames more.
constexpr int kMaxPadding = kFrameSamples + kFrameSamples / 2;

// All recordings go to scratch/AudioFiles. The scratch folder and useInput come from the audio
// test base.
class MP3RecorderTest : public audiotest::AudioTest {
  protected:
    fs::path folder() const { return scratch / "AudioFiles"; }

    // Records `seconds` of clock time from a fresh recorder and stops it.
    fs::path recordFor(double seconds) {
        // The recorder lives only inside this call, and its path is read after stop. Callers
        // therefore get a path whose recorder has already been stopped and destroyed.
        MP3Recorder recorder(folder().string());
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the path.
        EXPECT_TRUE(recorder.prepareToRecord());
        EXPECT_TRUE(recorder.record());
        // The length of the recording is set by how far the clock is moved, not by real waiting.
        // With 0 the recorder is stopped before any input passes.
        Clock::advance(seconds);
        recorder.stop();
        return recorder.recorderPath();
    }
};

// Sample rate in Hz and channel count of the WAV input for one run of the parameterised test.
struct FormatCase {
    int rate;
    int channels;
};

class MP3RecorderFormatTest : public MP3RecorderTest,
                              public testing::WithParamInterface<FormatCase> {};

}  // namespace

TEST_P(MP3RecorderFormatTest, RecordsConstant128kMp3AtTheInputsRateAndChannels) {
    const auto [rate, channels] = GetParam();
    auto wav = scratch / "tone.wav";
    // One 3-second segment, longer than the 2.5 s recorded, so the input never runs out. The
    // checks below expect 440 Hz on channel 0 and 660 Hz on channel 1.
    audiotest::writeToneWav(wav, rate, channels, {{3.0, 440, 660}});
    useInput(wav);

    auto mp3 = recordFor(2.5);
    auto probed = audiotest::probe(mp3);
    EXPECT_EQ(probed.codec, "mp3");
    EXPECT_EQ(probed.sampleRate, rate);
    EXPECT_EQ(probed.channels, channels);
    // Bitrate and the constant-bitrate flag are both checked, so variable-bitrate output fails
    // even if its average came out at 128 kbit/s.
    EXPECT_EQ(probed.bitRate, 128000);
    auto info = audio::Mp3Info::read(mp3.string());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->constantBitrate);

    // The input plus the encoder's fixed delay, rounded up to whole frames.
    auto decoded = audiotest::decode(mp3, channels);
    // For 44.1 kHz, input is 110250 frames. The decoded length must then lie in [110826, 112554).
    // For 48 kHz it is 120000 frames, giving [120576, 122304).
    const std::int64_t input = std::int64_t(2.5 * rate);
    EXPECT_GE(decoded.frames(), input + kEncoderDelay);
    EXPECT_LT(decoded.frames(), input + kEncoderDelay + kMaxPadding);

    // The window starts after the encoder delay (576 / 44100 ≈ 0.013 s) plus a 0.1 s margin, and
    // ends at 2.4 s, before the recording's end.
    double start = double(kEncoderDelay) / rate + 0.1;
    EXPECT_GT(audiotest::toneStrength(decoded, rate, 0, 440, start, 2.4), 0.2);
    // No 660 Hz on channel 0 shows the channels were not mixed. For mono input there is no second
    // tone at all.
    EXPECT_LT(audiotest::toneStrength(decoded, rate, 0, 660, start, 2.4), 0.01);
    if (channels == 2) {
        EXPECT_GT(audiotest::toneStrength(decoded, rate, 1, 660, start, 2.4), 0.2);
        EXPECT_LT(audiotest::toneStrength(decoded, rate, 1, 440, start, 2.4), 0.01);
    }
}

// Every pairing of the two common rates with mono and stereo.
INSTANTIATE_TEST_SUITE_P(Formats, MP3RecorderFormatTest,
                         testing::Values(FormatCase{44100, 1}, FormatCase{44100, 2},
                                         FormatCase{48000, 1}, FormatCase{48000, 2}));

TEST_F(MP3RecorderTest, PauseLeavesOutThePausedAudio) {
    const int rate = 44100;
    // Three one-second segments: 440 Hz, 1000 Hz, 440 Hz. The pause covers exactly the middle one.
    audiotest::writeToneWav(scratch / "tones.wav", rate, 1, {{1.0, 440}, {1.0, 1000}, {1.0, 440}});
    useInput(scratch / "tones.wav");
    fs::path mp3;
    {
        MP3Recorder recorder(folder().string());
        ASSERT_TRUE(recorder.prepareToRecord());
        recorder.record();
        Clock::advance(1.0);
        recorder.pause();
        // currentTime counts recorded time only. It holds at 1.0 across the paused second and
        // reaches 2.0 after one more recorded second.
        EXPECT_FLOAT_EQ(recorder.currentTime(), 1.0f);
        Clock::advance(1.0);  // the 1000 Hz second
        EXPECT_FLOAT_EQ(recorder.currentTime(), 1.0f);
        recorder.record();
        Clock::advance(1.0);
        EXPECT_FLOAT_EQ(recorder.currentTime(), 2.0f);
        recorder.stop();
        mp3 = recorder.recorderPath();
    }
    auto decoded = audiotest::decode(mp3, 1);
    // Two recorded seconds are 88200 frames. Add the 576 delay for the lower bound, and at most
    // 1728 padding frames for the upper.
    EXPECT_GE(decoded.frames(), 2 * rate + kEncoderDelay);
    EXPECT_LT(decoded.frames(), 2 * rate + kEncoderDelay + kMaxPadding);
    EXPECT_GT(audiotest::toneStrength(decoded, rate, 0, 440, 0.1, 0.9), 0.2);
    EXPECT_GT(audiotest::toneStrength(decoded, rate, 0, 440, 1.1, 1.9), 0.2);
    // Checked over the whole two decoded seconds, so no part of the paused tone may leak in.
    EXPECT_LT(audiotest::toneStrength(decoded, rate, 0, 1000, 0, 2.0), 0.01);
}

TEST_F(MP3RecorderTest, NamesTheFileByItsStartTimeAndNeverOverwritesAnother) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{1.0, 440}});
    useInput(scratch / "tone.wav");
    fs::create_directories(folder());
    // probe is never prepared. Its recordName gives the start-time name the two recorders below
    // start from, since the clock does not move between them.
    MP3Recorder probe(folder().string());
    const std::string name = probe.recordName();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.mp3)")))
        << name;
    // Occupies the plain name, so the recorders below must pick numbered names and leave this file
    // alone.
    std::ofstream(folder() / name) << "an earlier recording";

    MP3Recorder first(folder().string());
    MP3Recorder second(folder().string());
    // first takes " 2" and second then takes " 3", so preparing claims a name that the next
    // recorder's preparation sees as taken.
    ASSERT_TRUE(first.prepareToRecord());
    ASSERT_TRUE(second.prepareToRecord());
    // name minus its 4-character ".mp3" ending, then " 2.mp3".
    EXPECT_EQ(first.recordName(), name.substr(0, name.size() - 4) + " 2.mp3");
    EXPECT_EQ(second.recordName(), name.substr(0, name.size() - 4) + " 3.mp3");
    EXPECT_EQ(fs::path(second.recorderPath()), folder() / second.recordName());
    EXPECT_EQ(second.recordURL().substr(0, 7), "file://");
    // The blank before the counter appears as %20 in the file URL.
    EXPECT_NE(second.recordURL().find("%20"), std::string::npos);  // the blank, escaped
    first.record();
    second.record();
    Clock::advance(0.5);
    first.stop();
    second.stop();

    // After both recordings finish, the file that held the plain name still has its original text.
    std::ifstream earlier(folder() / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier recording");
    EXPECT_TRUE(audio::Mp3Info::read(first.recorderPath()));
    EXPECT_TRUE(audio::Mp3Info::read(second.recorderPath()));
}

TEST_F(MP3RecorderTest, DoesNotStartWithoutFolderInputOrUsableFormat) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{1.0, 440}});
    audiotest::writeToneWav(scratch / "odd-rate.wav", 96000, 1, {{0.1, 440}});

    // A plain file stands where a folder is needed, so no AudioFiles folder can be created under
    // it.
    std::ofstream(scratch / "a-file") << "in the way";
    useInput(scratch / "tone.wav");
    MP3Recorder noFolder((scratch / "a-file" / "AudioFiles").string());
    // An unusable folder gives an empty path even before preparing.
    EXPECT_EQ(noFolder.recorderPath(), "");
    EXPECT_FALSE(noFolder.prepareToRecord());
    EXPECT_FALSE(noFolder.record());

    // The named input file does not exist.
    useInput(scratch / "missing.wav");
    MP3Recorder noInput(folder().string());
    EXPECT_FALSE(noInput.prepareToRecord());
    EXPECT_FALSE(noInput.record());

    useInput(scratch / "odd-rate.wav");  // not a rate MP3 can carry
    MP3Recorder oddRate(folder().string());
    EXPECT_FALSE(oddRate.prepareToRecord());

    // The folder has to exist for is_empty to succeed. The failed preparations must leave no file
    // in it.
    EXPECT_TRUE(fs::is_empty(folder()));  // no empty recording left behind
}

TEST_F(MP3RecorderTest, StopRightAfterRecordStillFinishesTheFile) {
    audiotest::writeToneWav(scratch / "tone.wav", 48000, 2, {{1.0, 440}});
    useInput(scratch / "tone.wav");
    // Zero seconds: stop is called at once after record, with no input passed.
    auto mp3 = recordFor(0);
    auto info = audio::Mp3Info::read(mp3.string());
    ASSERT_TRUE(info);  // the encoder's flushed frames, and nothing else
    EXPECT_EQ(info->channels, 2);
    // Only what the encoder flushes at stop: the channel count is kept, and there are at most two
    // frames.
    EXPECT_LE(info->frames, 2);
}

TEST_F(MP3RecorderTest, ReleasingARecordingRecorderFinishesItsFile) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{2.0, 440}});
    useInput(scratch / "tone.wav");
    std::string path;
    {
        // Made through the base-class factory and released at the end of this block without stop.
        // Only the path is read beforehand.
        auto recorder = tallowmark::Recorder::createInstanceWithPath(folder().string());
        ASSERT_TRUE(recorder->prepareToRecord());
        recorder->record();
        Clock::advance(1.0);
        path = recorder->recorderPath();
    }
    // A decodable file at least one second long shows that releasing alone flushed and finished
    // it.
    auto decoded = audiotest::decode(path, 1);
    EXPECT_GE(decoded.frames(), 44100 + kEncoderDelay);
    EXPECT_GT(audiotest::toneStrength(decoded, 44100, 0, 440, 0.1, 0.9), 0.2);
}

TEST_F(MP3RecorderTest, FixesTheFormatWhenPrepared) {
    audiotest::writeToneWav(scratch / "stereo.wav", 48000, 2, {{1.0, 440}});
    audiotest::writeToneWav(scratch / "mono.wav", 44100, 1, {{1.0, 440}});
    useInput(scratch / "stereo.wav");
    MP3Recorder recorder(folder().string());
    ASSERT_TRUE(recorder.prepareToRecord());
    // Changing the input after prepareToRecord must not change the format already fixed.
    useInput(scratch / "mono.wav");  // the route changes under a prepared recording
    EXPECT_EQ(recorder.aqc().mDataFormat, (audio::Format{48000, 2}));
    // frameSize also stays at the value computed for the 48 kHz stereo format.
    EXPECT_EQ(recorder.aqc().frameSize, 96000u);
    recorder.record();
    Clock::advance(0.5);
    recorder.stop();
    auto probed = audiotest::probe(recorder.recorderPath());
    EXPECT_EQ(probed.sampleRate, 48000);
    EXPECT_EQ(probed.channels, 2);
}

TEST_F(MP3RecorderTest, RecordsTheFirstTwoChannelsOfAWiderInput) {
    // A three-channel 48 kHz input. Only two channels are captured, as captureFormat caps the
    // count.
    audiotest::writeRampWav(scratch / "three.wav", 48000, 3, 48000);
    useInput(scratch / "three.wav");
    MP3Recorder recorder(folder().string());
    ASSERT_TRUE(recorder.prepareToRecord());
    EXPECT_EQ(recorder.aqc().mDataFormat, (audio::Format{48000, 2}));
    recorder.record();
    Clock::advance(0.5);
    recorder.stop();
    EXPECT_EQ(audiotest::probe(recorder.recorderPath()).channels, 2);
}

TEST(MP3RecorderBufferTest, WorstCaseRuleIsAQuarterMoreThanTheFramesPlus7200) {
    // 88200 / 4 = 22050. For 1 frame the quarter is counted as 1, so the quarter is rounded up.
    EXPECT_EQ(MP3Recorder::worstCaseBytes(88200), 88200u + 22050u + 7200u);
    EXPECT_EQ(MP3Recorder::worstCaseBytes(1), 1u + 1u + 7200u);
}

TEST(MP3RecorderFormatChoice, AsksADeviceAtAnUnusableRateFor48kHz) {
    struct Case {
        audio::Format input;
        bool fromFile;
        audio::Format asked;
    };
    // Device inputs above the rates MP3 carries are asked for at 48000, and rates MP3 carries pass
    // unchanged. A file keeps its 96000, since it cannot be resampled. Four channels become two,
    // and an all-zero format stays zero.
    const Case cases[] = {
        {{96000, 1}, false, {48000, 1}},  // the sound server resamples for us
        {{192000, 2}, false, {48000, 2}},
        {{44100, 2}, false, {44100, 2}},
        {{22050, 1}, false, {22050, 1}},
        {{96000, 1}, true, {96000, 1}},  // a file cannot be resampled: refused when started
        {{48000, 4}, false, {48000, 2}},
        {{0, 0}, false, {0, 0}},  // no input at all stays invalid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MP3Recorder::captureFormat(c.input, c.fromFile), c.asked)
            << c.input.sampleRate << " Hz, " << c.input.channels << " channels, file "
            << c.fromFile;
    }
}

namespace {

// An MP3 recorder whose encoder steps can be watched or made to fail.
class ProbedRecorder : public MP3Recorder {
  public:
    using MP3Recorder::MP3Recorder;
    // Makes startEncoder report failure even after the real start succeeded.
    bool failStart = false;
    // Makes every encode return -1 without calling the real encoder.
    bool failEncoding = false;
    // One entry per encode call: the frames passed and the output room at that moment.
    std::vector<std::pair<std::size_t, std::size_t>> calls;  // frames, output capacity

  protected:
    // The real start always runs first. failStart only turns its success into failure.
    bool startEncoder() override { return MP3Recorder::startEncoder() && !failStart; }
    int encode(const audio::Buffer& buffer, std::size_t frames) override {
        // Logged before the failure check, so failed calls are counted too.
        calls.emplace_back(frames, outputCapacity());
        return failEncoding ? -1 : MP3Recorder::encode(buffer, frames);
    }
};

}  // namespace

TEST_F(MP3RecorderTest, EveryEncoderCallGetsTheWorstCaseOutputRoom) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 2, {{3.0, 440}});
    useInput(scratch / "tone.wav");
    ProbedRecorder recorder(folder().string());
    ASSERT_TRUE(recorder.prepareToRecord());
    // The test takes a quarter of frameSize as the frames one input buffer holds. The output room
    // must match worstCaseBytes for that count.
    const std::size_t framesPerBuffer = recorder.aqc().frameSize / 4;
    EXPECT_EQ(recorder.outputCapacity(), MP3Recorder::worstCaseBytes(framesPerBuffer));
    recorder.record();
    Clock::advance(2.5);
    recorder.stop();
    // 2.5 s of input has to come through as more than one buffer, or the loop below proves little.
    ASSERT_GE(recorder.calls.size(), 2u);
    for (auto [frames, capacity] : recorder.calls)
        EXPECT_GE(capacity, MP3Recorder::worstCaseBytes(frames)) << frames << " frames";
}

TEST_F(MP3RecorderTest, AnEncoderErrorIsLoggedAndNothingOfItIsWritten) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{2.0, 440}});
    useInput(scratch / "tone.wav");
    ProbedRecorder recorder(folder().string());
    recorder.failEncoding = true;
    ASSERT_TRUE(recorder.prepareToRecord());
    // Captures stderr from record through stop, where every encode happens.
    testing::internal::CaptureStderr();
    recorder.record();
    Clock::advance(1.5);
    recorder.stop();
    auto printed = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_NE(printed.find("MP3 encoding failed"), std::string::npos) << printed;
    // No write error means the failed encode output never reached the file writer.
    EXPECT_EQ(printed.find("Could not write"), std::string::npos) << printed;
    // At most the encoder's closing frames (about 420 bytes each) reach the file.
    EXPECT_LT(fs::file_size(recorder.recorderPath()), 1000u);
}

TEST_F(MP3RecorderTest, AnEncoderThatDoesNotStartLeavesNoFileAndNeverRecords) {
    audiotest::writeToneWav(scratch / "tone.wav", 44100, 1, {{1.0, 440}});
    useInput(scratch / "tone.wav");
    ProbedRecorder recorder(folder().string());
    recorder.failStart = true;
    // A failing encoder start fails preparation. record then refuses, no file is created, and
    // encode is never reached.
    EXPECT_FALSE(recorder.prepareToRecord());
    EXPECT_FALSE(recorder.record());
    EXPECT_TRUE(fs::is_empty(folder()));
    EXPECT_TRUE(recorder.calls.empty());
}
