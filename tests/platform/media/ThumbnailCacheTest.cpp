/*
 * Tests the thumbnail cache from outside. Each test writes pictures into the scratch folder and
 * loads them, either through the blocking helper loadNow or through the asynchronous load, whose
 * callbacks are collected only after the workers drain and the main queue is run. The tests then
 * read back sizes, byte use, which entries are still cached, and pixel colours. These pictures are
 * red on the left and blue on the right.
 */
#include "platform/media/ThumbnailCache.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/media/Workers.hpp"
#include "support/MediaFixtures.hpp"
#include "support/ScratchFolder.hpp"
#include "support/ThumbnailLoading.hpp"

namespace {

namespace fs = std::filesystem;

class ThumbnailCacheTest : public testsupport::ScratchFolder {};

TEST_F(ThumbnailCacheTest, KeepsPicturesWithinItsBoundAndDecodesChangedFilesAgain) {
    // Eight loads at one side against a bound that holds three mean at least five entries must be
    // let go. The bound is checked after every single load, not only at the end.
    media::ThumbnailCache cache(2 * 1024 * 1024);  // room for three 400 × 400 pictures
    for (int i = 0; i < 8; ++i) {
        const fs::path path =
            testsupport::makeSplitPicture(folder / ("p" + std::to_string(i) + ".jpg"), 400, 400);
        EXPECT_EQ(testsupport::loadNow(cache, path, 400).size(), QSize(400, 400));
        EXPECT_LE(cache.bytes(), cache.maxBytes());
    }
    EXPECT_GT(cache.bytes(), 0);
    EXPECT_TRUE(cache.cached((folder / "p7.jpg").string(), 400));
    // p0 was the first of eight, so with room for three it has been dropped, while p7, the last,
    // is still held.
    EXPECT_FALSE(cache.cached((folder / "p0.jpg").string(), 400));  // let go for newer ones

    const fs::path changing = testsupport::makeSplitPicture(folder / "c.png", 40, 20);
    // A picture smaller than the side asked for comes back at its own size, 40 × 20 for side 100,
    // and is not scaled up.
    EXPECT_EQ(testsupport::loadNow(cache, changing, 100).size(), QSize(40, 20));
    // The same path is rewritten at another size. The next load at the same side must give 30 ×
    // 30, so an entry for a changed file is not reused.
    testsupport::makeSplitPicture(folder / "c.png", 30, 30);
    EXPECT_EQ(testsupport::loadNow(cache, changing, 100).size(), QSize(30, 30));
    // A missing file gives a null image rather than an error.
    EXPECT_TRUE(testsupport::loadNow(cache, folder / "none.png", 100).isNull());
    EXPECT_EQ(media::ThumbnailCache::shared().maxBytes(), 64 * 1024 * 1024);
}

// A screenful of bubbles asks for its pictures at once, some twice: both decoders work while the
// main thread asks, and every bubble gets its own picture on the main thread.
TEST_F(ThumbnailCacheTest, PicturesAskedAtOnceAreDecodedTogetherAndEachArrives) {
    struct Asked {
        QSize size;
        QImage arrived;
        bool called = false;
    };
    media::ThumbnailCache cache;
    std::vector<fs::path> pictures;
    std::vector<Asked> asked;
    for (int i = 0; i < 4; ++i) {
        const int width = 200 + 40 * i;
        pictures.push_back(
            testsupport::makeSplitPicture(folder / ("p" + std::to_string(i) + ".png"), width, 100));
        asked.push_back({QSize(width, 100), QImage(), false});
        // The second request for the same path is made before the first decode is done. Each
        // caller must still get its own callback.
        asked.push_back({QSize(width, 100), QImage(), false});  // again, while it is decoding
    }
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // i / 2 maps both requests of a picture to one path. Capturing i by value makes each
        // callback fill its own slot in asked.
        cache.load(pictures[i / 2].string(), 400, [&asked, i](const QImage& picture) {
            EXPECT_TRUE(foundation::MainQueue::isMainThread());
            asked[i].arrived = picture;
            asked[i].called = true;
        });
    }
    // The decoders are drained first. The callbacks only run once the main queue is run, so
    // checking before runPending would find none called.
    media::waitForWorkersForTests();
    foundation::MainQueue::runPending();
    for (const Asked& one : asked) {
        ASSERT_TRUE(one.called);
        EXPECT_EQ(one.arrived.size(), one.size);
        const QColor left = one.arrived.pixelColor(5, 50),
                     right = one.arrived.pixelColor(one.size.width() - 5, 50);
        EXPECT_GT(left.red(), 180);
        EXPECT_GT(right.blue(), 180);
    }
    for (const fs::path& picture : pictures)
        EXPECT_TRUE(cache.cached(picture.string(), 400)) << picture;
}

}  // namespace
