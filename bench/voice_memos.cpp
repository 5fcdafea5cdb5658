// Voice memos in the window with 10,000 stored memos: from the record tap to the first captured
// buffer's MP3 bytes in the file (WAV input; the clock is moved past the buffer at the tap, so
// the second of capture itself is not counted), and the main-thread work of one tick of the
// recording panel and of the playback panel.
//
// Run: build/bench/bench_voice_memos

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MemoCollection.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace fs = std::filesystem;
using foundation::Clock;

namespace {

constexpr int kStoredMemos = 10000;
constexpr int kRate = 44100;

// A per-process folder under the system temp directory, computed once. main creates it, points
// XDG_DATA_HOME at it and removes it at exit.
fs::path dataHome() {
    static fs::path folder =
        fs::temp_directory_path() / ("tallowmark-bench-voice-" + std::to_string(::getpid()));
    return folder;
}

// Writes the low byte first (little-endian), as the WAV header needs: 44100 in 4 bytes is 0x44
// 0xAC 0x00 0x00.
void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

// Ten minutes of a 44.1 kHz mono tone.
fs::path toneWav() {
    // The lambda runs on the first call only; later calls return the same path without rewriting
    // the file.
    static fs::path path = [] {
        auto file = dataHome() / "tone.wav";
        std::ofstream out(file, std::ios::binary);
        // 600 s × 44,100 gives 26,460,000 frames of 2 bytes, which is 52,920,000 bytes of data.
        // The RIFF size adds the 36 header bytes that follow it.
        const std::uint32_t frames = 600 * kRate;
        out.write("RIFF", 4);
        put(out, 36 + frames * 2, 4);
        out.write("WAVEfmt ", 8);
        // The PCM format chunk: format 1, one channel, kRate frames a second, 2 bytes a second per
        // frame rate, 2-byte frames and 16 bits per sample.
        put(out, 16, 4);
        put(out, 1, 2);
        put(out, 1, 2);
        put(out, kRate, 4);
        put(out, kRate * 2, 4);
        put(out, 2, 2);
        put(out, 16, 2);
        out.write("data", 4);
        put(out, frames * 2, 4);
        std::vector<char> block;
        block.reserve(frames * 2);
        for (std::uint32_t f = 0; f < frames; ++f) {
            // Samples swing up to ±9000. The cast keeps a negative sample's two's-complement bits,
            // which are written low byte first.
            auto sample = std::uint16_t(std::lround(9000 * std::sin(f * 0.0627)));
            block.push_back(char(sample & 0xFF));
            block.push_back(char(sample >> 8));
        }
        out.write(block.data(), std::streamsize(block.size()));
        return file;
    }();
    return path;
}

void storeMemos() {
    std::vector<tallowmark::MemoItem> memos;
    memos.reserve(kStoredMemos);
    double now = foundation::Date::now().unixTime();
    for (int i = 0; i < kStoredMemos; ++i) {
        tallowmark::MemoItem memo;
        // Every fifth memo (i = 0, 5, 10, …) is type "3", with an .mp3 file name and the address
        // "0:00:07". The rest are type "1", and their file name repeats their text.
        memo.type = i % 5 == 0 ? "3" : "1";
        memo.text = "Stored memo number " + std::to_string(i);
        memo.fileName = memo.type == "3" ? "missing-" + std::to_string(i) + ".mp3" : memo.text;
        memo.address = memo.type == "3" ? "0:00:07" : "";
        memo.image = {""};
        memo.tag = {""};
        // Memo i is 600·i seconds older than now, so the 10,000 memos span about 69 days.
        memo.createDate = foundation::Date::fromUnix(now - 600.0 * i);
        memos.push_back(std::move(memo));
    }
    benchdata::storeMemos(memos);
}

off_t fileSize(const std::string& path) {
    struct stat info {};
    // A failed stat counts as size 0, so a file not yet created is waited on like an empty one.
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

void post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name);
}

void BM_RecordTapToFirstBufferWritten(benchmark::State& state) {
    setenv("TALLOWMARK_AUDIO_INPUT", toneWav().c_str(), 1);
    storeMemos();
    Clock::useManual(1715000000);
    ui::TestHost host;
    auto& screen = host.show<tallowmark::Main>();
    host.pump();
    auto& audio = tallowmark::AudioHelper::shared();
    for (auto _ : state) {
        // With manual time, each iteration's time is the steady-clock span from posting the start
        // to the first bytes in the file, not the clock the app reads.
        auto start = std::chrono::steady_clock::now();
        post(tallowmark::NotificationName::RECORD_START);
        Clock::advance(1.0);  // the first buffer is captured
        const std::string path = audio.audioPath();
        // An empty path means no recording file was named; the run stops with an error.
        if (path.empty()) {
            state.SkipWithError("the recording did not start");
            break;
        }
        // Spins until the recording file holds at least one byte.
        while (fileSize(path) == 0) {
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Stopping, ending the recording, pumping and deleting the file are untimed, so each round
        // starts from an idle panel and a new file.
        state.PauseTiming();
        audio.audioRecorder()->stop();
        post(tallowmark::NotificationName::RECORD_END);
        host.pump();
        fs::remove(path);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(screen.isRecording());
    Clock::useSystem();
}
BENCHMARK(BM_RecordTapToFirstBufferWritten)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

// One second of the clock: the ticker's block, the panel's new time and the update it causes.
void measureTicks(benchmark::State& state, ui::TestHost& host) {
    // Counts start at zero here, so bodies_per_tick covers only the timed ticks.
    ui::resetEvaluationStats();
    for (auto _ : state) {
        Clock::advance(1.0);
        foundation::MainQueue::runPending();
        host.host().update();
    }
    state.counters["bodies_per_tick"] =
        double(ui::evaluationStats().bodies) / double(state.iterations());
}

void BM_RecordingPanelTick(benchmark::State& state) {
    setenv("TALLOWMARK_AUDIO_INPUT", toneWav().c_str(), 1);
    storeMemos();
    Clock::useManual(1715000000);
    ui::TestHost host;
    auto& screen = host.show<tallowmark::Main>();
    host.pump();
    post(tallowmark::NotificationName::RECORD_START);
    host.pump();
    // The start notification and a pump must have put the screen into recording; otherwise the
    // benchmark is skipped.
    if (!screen.isRecording()) {
        state.SkipWithError("the recording did not start");
        return;
    }
    measureTicks(state, host);
    tallowmark::AudioHelper::shared().audioRecorder()->stop();
    Clock::useSystem();
}
BENCHMARK(BM_RecordingPanelTick)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_PlaybackPanelTick(benchmark::State& state) {
    setenv("TALLOWMARK_AUDIO_INPUT", toneWav().c_str(), 1);
    setenv("TALLOWMARK_AUDIO_OUTPUT", "null", 1);
    storeMemos();
    Clock::useManual(1715000000);
    ui::TestHost host;
    auto& screen = host.show<tallowmark::Main>();
    host.pump();
    // A ten-minute recording to play.
    auto& audio = tallowmark::AudioHelper::shared();
    audio.CreateAudioRecorder();
    // The 600 s advance matches the tone's ten minutes.
    Clock::advance(600);
    audio.audioRecorder()->stop();
    tallowmark::MemoItem memo;
    memo.type = "3";
    memo.text = "Long";
    // The bubble's memo points at the file just recorded.
    memo.fileName = audio.audioPath();
    screen.tapVoiceBubble(memo);
    host.pump();
    // Both the screen's flag and the helper's player must report playback, or the run is skipped.
    if (!screen.isPlaying() || !audio.soundPlay()) {
        state.SkipWithError("the playback did not start");
        return;
    }
    measureTicks(state, host);
    // Releases the player and returns to system time before the next benchmark.
    audio.releaseSoundPlay();
    Clock::useSystem();
}
BENCHMARK(BM_PlaybackPanelTick)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The folder exists, and XDG_DATA_HOME is set, before the QApplication is made.
    fs::create_directories(dataHome());
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // Removes the folder with the stored memos, the tone and any recordings; errors are ignored.
    fs::remove_all(dataHome(), ignored);
    return 0;
}
