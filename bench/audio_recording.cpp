// Recording speed: a long recording encoded through the recorder's write path (WAV input, LAME,
// file) against the lame command on the same PCM with the same settings, and the latency from a
// captured buffer to its MP3 bytes in the file.
//
// Run: build/bench/bench_audio_recording

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "Tallowmark/audio/MP3Recorder.hpp"
#include "platform/foundation/Clock.hpp"

namespace fs = std::filesystem;
using foundation::Clock;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kLongSeconds = 600;  // ten minutes

fs::path scratch() {
    static fs::path folder = [] {
        auto path = fs::temp_directory_path() / ("tallowmark-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

// Speech-like material: two drifting tones with some noise, so the encoder has work to do.
fs::path longWav() {
    static fs::path path = [] {
        auto file = scratch() / "long.wav";
        std::ofstream out(file, std::ios::binary);
        const auto frames = std::uint32_t(kLongSeconds * kRate);
        const std::uint32_t bytes = frames * kChannels * 2;
        out.write("RIFF", 4);
        put(out, 36 + bytes, 4);
        out.write("WAVEfmt ", 8);
        put(out, 16, 4);
        put(out, 1, 2);
        put(out, kChannels, 2);
        put(out, kRate, 4);
        put(out, kRate * kChannels * 2, 4);
        put(out, kChannels * 2, 2);
        put(out, 16, 2);
        out.write("data", 4);
        put(out, bytes, 4);
        std::uint32_t noise = 12345;
        std::vector<char> block;
        for (std::uint32_t f = 0; f < frames; ++f) {
            double t = double(f) / kRate;
            double hz = 220 + 80 * std::sin(t * 0.7);
            for (int c = 0; c < kChannels; ++c) {
                noise = noise * 1664525u + 1013904223u;
                double value = 0.3 * std::sin(2 * std::numbers::pi * hz * (c + 1) * t) +
                               0.05 * (double(noise >> 16) / 32768.0 - 1.0);
                auto sample = std::int16_t(std::lround(value * 32767));
                block.push_back(char(sample & 0xFF));
                block.push_back(char((sample >> 8) & 0xFF));
            }
        }
        out.write(block.data(), std::streamsize(block.size()));
        return file;
    }();
    return path;
}

void useInput(const fs::path& wav) {
    setenv("TALLOWMARK_AUDIO_INPUT", wav.c_str(), 1);
}

// The whole file captured at once: every buffer goes through the input queue, the buffer path,
// LAME and the file, as fast as the recorder can take them.
void BM_RecorderWritePath(benchmark::State& state) {
    useInput(longWav());
    auto folder = scratch() / "recordings";
    for (auto _ : state) {
        fs::remove_all(folder);
        Clock::useManual(1715000000);
        tallowmark::MP3Recorder recorder(folder.string());
        if (!recorder.prepareToRecord() || !recorder.record()) {
            state.SkipWithError("the recording did not start");
            return;
        }
        Clock::advance(kLongSeconds);
        recorder.stop();
        benchmark::DoNotOptimize(fs::file_size(recorder.recorderPath()));
    }
    Clock::useSystem();
    state.counters["x_realtime"] =
        benchmark::Counter(kLongSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecorderWritePath)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same PCM through the lame command: quality 7, CBR 128 kbit/s, plain stereo, input rate, no
// tag and no ReplayGain analysis (the library does neither by default).
void BM_LameCommand(benchmark::State& state) {
    auto wav = longWav();
    auto out = scratch() / "lame.mp3";
    std::string command = "lame --quiet -q 7 -b 128 --cbr -m s -t --noreplaygain '" + wav.string() +
                          "' '" + out.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("lame failed");
            return;
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kLongSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LameCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One buffer (one second of 44.1 kHz mono) becomes due; time until its MP3 bytes are in the file.
// Includes the input thread's clock poll (up to 2 ms).
void BM_CaptureToFileLatency(benchmark::State& state) {
    auto wav = scratch() / "mono.wav";
    {
        std::ofstream out(wav, std::ios::binary);
        const std::uint32_t frames = 30 * kRate;
        out.write("RIFF", 4);
        put(out, 36 + frames * 2, 4);
        out.write("WAVEfmt ", 8);
        put(out, 16, 4);
        put(out, 1, 2);
        put(out, 1, 2);
        put(out, kRate, 4);
        put(out, kRate * 2, 4);
        put(out, 2, 2);
        put(out, 16, 2);
        out.write("data", 4);
        put(out, frames * 2, 4);
        for (std::uint32_t f = 0; f < frames; ++f) {
            put(out, std::uint16_t(std::lround(9000 * std::sin(f * 0.0627))), 2);
        }
    }
    useInput(wav);
    auto folder = scratch() / "latency";
    fs::remove_all(folder);
    Clock::useManual(1715000000);
    auto recorder = std::make_unique<tallowmark::MP3Recorder>(folder.string());
    if (!recorder->prepareToRecord() || !recorder->record()) {
        state.SkipWithError("the recording did not start");
        return;
    }
    const std::string path = recorder->recorderPath();
    auto size = [&] {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_size;
    };
    for (auto _ : state) {
        auto before = size();
        auto start = std::chrono::steady_clock::now();
        Clock::advance(1.0);
        while (size() == before) {
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    recorder.reset();
    Clock::useSystem();
}
BENCHMARK(BM_CaptureToFileLatency)->Unit(benchmark::kMicrosecond)->Iterations(25)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_DATA_HOME", scratch().c_str(), 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch());
    return 0;
}
