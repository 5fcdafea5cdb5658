// Pictures and videos for bubbles, and attaching big files:
// - a photo bubble's thumbnail (right way up) of a 12-megapixel JPEG: the decoder alone, and
//   through the thumbnail cache at the first showing and at later ones;
// - the thumbnail cache's memory after a hundred such pictures;
// - a video's duration and first frame, against `ffprobe` plus `ffmpeg -frames:v 1` and against
//   Qt Multimedia's player (the other library that could do it);
// - copying a 1 GB file into the files folder, against `cp`, and the main thread meanwhile.
// Fixtures are made once in $TMPDIR/tallowmark-bench-media (ImageMagick, ffmpeg).

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Tallowmark/bubbles/ImageListCell.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/media/FileCopy.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/media/Workers.hpp"
#include "support/JpegOrientation.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path fixtures() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(tmp ? tmp : "/tmp") / "tallowmark-bench-media";
    fs::create_directories(folder);
    return folder;
}

void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        std::abort();
}

// How a 12-megapixel fixture keeps its colour: ImageMagick at this quality keeps it in full
// (4:4:4), the worst case; a camera halves it both ways (4:2:0), leaving half the data to decode.
enum class Colour { full, camera };

// Stored 4000 × 3000 on its side, with the EXIF orientation that turns it upright (as a camera
// held upright writes it).
fs::path bigJpeg(Colour colour = Colour::full) {
    const std::string stem = colour == Colour::full ? "twelve-megapixels-on-its-side"
                                                    : "twelve-megapixels-on-its-side-4-2-0";
    fs::path path = fixtures() / (stem + ".jpg");
    if (!fs::exists(path)) {
        const fs::path made = fixtures() / "twelve-megapixels-being-made.jpg";
        run("convert -size 4000x3000 plasma:fractal -quality 92 " +
            std::string(colour == Colour::full ? "" : "-sampling-factor 4:2:0 ") + "'" +
            made.string() + "'");
        if (!testsupport::writeJpegOrientation(made, 6))
            std::abort();
        fs::rename(made, path);
    }
    return path;
}

fs::path hdVideo() {
    fs::path path = fixtures() / "ten-seconds-1080p.mp4";
    if (!fs::exists(path))
        run("ffmpeg -y -f lavfi -i testsrc2=duration=10:size=1920x1080:rate=30 -pix_fmt yuv420p "
            "-c:v libx264 -preset veryfast '" +
            path.string() + "'");
    return path;
}

constexpr std::uintmax_t kGigabyte = std::uintmax_t(1) << 30;

bool isGigabyte(const fs::path& path) {
    std::error_code error;
    return fs::file_size(path, error) == kGigabyte && !error;
}

// Random bytes, which nothing along the way can compress or skip.
fs::path gigabyte() {
    fs::path path = fixtures() / "one-gigabyte.bin";
    if (!isGigabyte(path)) {
        const fs::path made = fixtures() / "one-gigabyte-being-made.bin";
        if (std::system(
                ("head -c " + std::to_string(kGigabyte) + " /dev/urandom > '" + made.string() + "'")
                    .c_str()) != 0 ||
            !isGigabyte(made))
            std::abort();
        fs::rename(made, path);
    }
    return path;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The 4000 × 3000 fixture at the decoder's eighth, upright.
void checkBubbleThumbnail(benchmark::State& state, const QImage& picture) {
    if (std::max(picture.width(), picture.height()) != 500)
        state.SkipWithError("not scaled to the bubble's size");
    if (picture.height() < picture.width())
        state.SkipWithError("not turned upright");
}

// Asks `cache` for the bubble's thumbnail of `path` and turns the main queue until it arrives.
QImage loadInto(media::ThumbnailCache& cache, const std::string& path) {
    QImage result;
    bool arrived = false;
    cache.load(path, tallowmark::ImageListCell::kDecodeSide, [&](const QImage& picture) {
        result = picture;
        arrived = true;
    });
    while (!arrived)
        foundation::MainQueue::runPending();
    return result;
}

// The decoder alone, at the size a photo bubble asks for.
void BM_ThumbnailOf12MegapixelJpeg(benchmark::State& state, Colour colour) {
    const std::string path = bigJpeg(colour).string();
    for (auto _ : state) {
        QImage picture = media::decodePicture(path, tallowmark::ImageListCell::kDecodeSide);
        benchmark::DoNotOptimize(picture);
        checkBubbleThumbnail(state, picture);
    }
}
BENCHMARK_CAPTURE(BM_ThumbnailOf12MegapixelJpeg, fullColour, Colour::full)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ThumbnailOf12MegapixelJpeg, cameraColour, Colour::camera)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// How the decode worker stands when a bubble asks: running, as while the list is in use (a
// pool thread lives on for 30 s after its last job), or started afresh, as after a pause.
enum class Worker { running, afresh };

// Waits for the thumbnail's write, the job's last step, leaving the workers running.
void waitForIdleWorkers() {
    while (media::decodeWorkers().activeThreadCount() > 0)
        std::this_thread::yield();
}

// From a bubble asking the shared kind of cache for the picture to the picture in its hands on
// the main thread, as the first showing does (nothing kept yet: the picture is decoded) and as
// any later one does (a fresh cache in memory, as after a restart: the thumbnail kept on disk).
void BM_BubbleThumbnailReady(benchmark::State& state, bool keptOnDisk, Colour colour,
                             Worker worker) {
    const std::string path = bigJpeg(colour).string();
    const fs::path disk = fixtures() / "kept-thumbnails";
    fs::remove_all(disk);
    if (keptOnDisk) {
        media::ThumbnailCache first(media::ThumbnailCache::kMaxBytes, disk.string());
        loadInto(first, path);
    }
    media::waitForWorkersForTests();
    for (auto _ : state) {
        state.PauseTiming();
        if (!keptOnDisk)
            fs::remove_all(disk);
        media::ThumbnailCache cache(media::ThumbnailCache::kMaxBytes, disk.string());
        state.ResumeTiming();
        checkBubbleThumbnail(state, loadInto(cache, path));
        state.PauseTiming();
        if (worker == Worker::running)
            waitForIdleWorkers();
        else
            media::waitForWorkersForTests();  // ends the pool's threads
        state.ResumeTiming();
    }
    fs::remove_all(disk);
}
BENCHMARK_CAPTURE(BM_BubbleThumbnailReady, firstShowingFullColour, false, Colour::full,
                  Worker::running)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BubbleThumbnailReady, firstShowingFullColourWorkerAfresh, false, Colour::full,
                  Worker::afresh)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BubbleThumbnailReady, firstShowingCameraColour, false, Colour::camera,
                  Worker::running)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BubbleThumbnailReady, keptOnDisk, true, Colour::full, Worker::running)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ThumbnailCacheAfterAHundredPictures(benchmark::State& state) {
    const fs::path source = bigJpeg();
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        fs::path link = fixtures() / ("link-" + std::to_string(i) + ".jpg");
        fs::remove(link);  // may name an older fixture
        fs::create_symlink(source, link);
        paths.push_back(link.string());
    }
    std::int64_t peak = 0;
    for (auto _ : state) {
        media::ThumbnailCache cache;
        int done = 0;
        for (const auto& path : paths)
            cache.load(path, tallowmark::ImageListCell::kDecodeSide,
                       [&](const QImage&) { ++done; });
        while (done < int(paths.size())) {
            media::waitForWorkersForTests();
            foundation::MainQueue::runPending();
            peak = std::max(peak, cache.bytes());
        }
    }
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["limit_MB"] = double(media::ThumbnailCache::kMaxBytes) / (1 << 20);
}
BENCHMARK(BM_ThumbnailCacheAfterAHundredPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VideoFacts(benchmark::State& state) {
    const std::string path = hdVideo().string();
    for (auto _ : state) {
        auto facts = media::probeVideo(path);
        if (!facts || facts->firstFrame.isNull())
            state.SkipWithError("no facts");
        benchmark::DoNotOptimize(facts);
    }
}
BENCHMARK(BM_VideoFacts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same facts through Qt Multimedia: a player playing into a video sink, on an event loop,
// until both the duration and the first frame have arrived.
void BM_QtMultimediaVideoFacts(benchmark::State& state) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(hdVideo().string()));
    for (auto _ : state) {
        // The loop outlives the player and the sink: signals they send while they wind down may
        // still reach it (each connection also ends with it).
        QEventLoop loop;
        qint64 duration = 0;
        QImage frame;
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        auto check = [&] {
            if (duration > 0 && !frame.isNull())
                loop.quit();
        };
        QObject::connect(&player, &QMediaPlayer::durationChanged, &loop, [&](qint64 d) {
            duration = d;
            check();
        });
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& f) {
            if (frame.isNull())
                frame = f.toImage();
            check();
        });
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        player.setSource(url);
        player.play();
        loop.exec();
        player.stop();
        if (duration <= 0 || frame.isNull())
            state.SkipWithError("no facts from Qt Multimedia");
    }
}
BENCHMARK(BM_QtMultimediaVideoFacts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfprobePlusFfmpegFirstFrame(benchmark::State& state) {
    const std::string path = hdVideo().string();
    const std::string frame = (fixtures() / "frame.jpg").string();
    for (auto _ : state) {
        run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
        run("ffmpeg -v error -y -i '" + path + "' -frames:v 1 '" + frame + "'");
    }
}
BENCHMARK(BM_FfprobePlusFfmpegFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttachAGigabyte(benchmark::State& state) {
    const fs::path source = gigabyte();
    const fs::path target = fixtures() / "attached.bin";
    double longestMainTurn = 0;
    for (auto _ : state) {
        fs::remove(target);
        bool finished = false;
        Clock::time_point start = Clock::now();
        media::copyFileInBackground(source.string(), target.string(),
                                    [&](bool copied) { finished = copied; });
        longestMainTurn = std::max(longestMainTurn, ms(Clock::now() - start));
        while (!finished) {
            Clock::time_point turn = Clock::now();
            foundation::MainQueue::runPending();
            longestMainTurn = std::max(longestMainTurn, ms(Clock::now() - turn));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!isGigabyte(target))
            state.SkipWithError("the copy is not the whole gigabyte");
    }
    state.counters["longest_main_turn_ms"] = longestMainTurn;
    fs::remove(target);
}
BENCHMARK(BM_AttachAGigabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CpAGigabyte(benchmark::State& state) {
    const fs::path source = gigabyte();
    const fs::path target = fixtures() / "cp.bin";
    for (auto _ : state) {
        fs::remove(target);
        run("cp '" + source.string() + "' '" + target.string() + "' && sync '" + target.string() +
            "'");
        if (!isGigabyte(target))
            state.SkipWithError("the copy is not the whole gigabyte");
    }
    fs::remove(target);
}
BENCHMARK(BM_CpAGigabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
