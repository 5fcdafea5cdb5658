// Trimming a video in place by stream copy, beside the ffmpeg command doing the same copy
// (`ffmpeg -ss START -to END -i IN -c copy OUT`): one minute of 1280 × 720 H.264 at 30 frames a
// second with a key frame every two seconds and AAC sound, trimmed to the 40 seconds from 10 s.
// Ours includes the flush to disk and the rename that make the write atomic.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/preview/VideoTrim.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kStart = 10;
constexpr double kEnd = 50;

struct Fixture {
    fs::path root =
        fs::temp_directory_path() / ("tallowmark-bench-preview-" + std::to_string(::getpid()));
    fs::path source = root / "source.mp4";

    Fixture() {
        fs::create_directories(root);
        std::string command =
            "ffmpeg -y -v error -f lavfi -i testsrc2=size=1280x720:rate=30:duration=60 "
            "-f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset ultrafast -g 60 "
            "-pix_fmt yuv420p -c:a aac -shortest '" +
            source.native() + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void BM_TrimInPlace(benchmark::State& state) {
    auto& f = fixture();
    fs::path work = f.root / "work.mp4";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(f.source, work, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        std::string error;
        if (!preview::trimVideo(work, kStart, kEnd, &error))
            state.SkipWithError(error.c_str());
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(f.source)) / (1 << 20);
}
BENCHMARK(BM_TrimInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FfmpegStreamCopy(benchmark::State& state) {
    auto& f = fixture();
    fs::path out = f.root / "ffmpeg.mp4";
    std::string command = "ffmpeg -y -v error -ss " + std::to_string(kStart) + " -to " +
                          std::to_string(kEnd) + " -i '" + f.source.native() + "' -c copy '" +
                          out.native() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_FfmpegStreamCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
