/*
 * Tests the kept-thumbnail folder under the scratch folder, both through a ThumbnailCache given
 * that folder and through ThumbnailFiles directly. loadAfresh builds a new cache for every load,
 * so memory holds nothing and any reuse must come from disk. fillKept paints a kept file a solid
 * colour, so a later load shows whether it was read from that file. The cases cover which pictures
 * are kept, reuse until the source changes, recovery when the folder is broken or blocked, pruning
 * by last use, pruning while the decoders write, forgetting a folder, and refusing slots.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/media/ThumbnailFiles.hpp"
#include "platform/media/Workers.hpp"
#include "support/MediaFixtures.hpp"
#include "support/ScratchFolder.hpp"
#include "support/ThumbnailLoading.hpp"

namespace {

namespace fs = std::filesystem;

// Samples the pixel at (10, 10). Green above 200 with red and blue under 60 can only be a file
// painted green by fillKept, since the noise pictures are grey.
bool looksGreen(const QImage& picture) {
    const QColor c = picture.pixelColor(10, 10);
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

// Lists every regular file below folder. The error_code overload turns a missing folder into an
// empty list instead of an exception, which the tests rely on after remove_all.
std::vector<fs::path> keptIn(const fs::path& folder) {
    std::vector<fs::path> kept;
    std::error_code missing;
    for (const auto& entry : fs::recursive_directory_iterator(folder, missing))
        if (entry.is_regular_file())
            kept.push_back(entry.path());
    return kept;
}

class ThumbnailFilesTest : public testsupport::ScratchFolder {
  protected:
    // Not created by the fixture; the code under test makes it, and its permissions are checked.
    fs::path disk;

    void SetUp() override {
        ScratchFolder::SetUp();
        disk = folder / "thumbnails";
    }

    // A picture whose file is big enough to keep a thumbnail of (noise compresses badly).
    fs::path bigPicture(const std::string& name, const std::string& format = "jpg",
                        const std::string& size = "1600x1200", const std::string& extra = "") {
        const fs::path path = folder / (name + "." + format);
        const std::string command = "convert -size " + size + " xc:gray +noise Random " + extra +
                                    " -quality 95 '" + path.string() + "'";
        EXPECT_TRUE(testsupport::runTool(command)) << command;
        // Without reaching kSmallestKeptPicture the keeping tests would keep nothing. Random noise
        // at quality 95 compresses badly enough to stay above it.
        EXPECT_GE(std::int64_t(fs::file_size(path)), media::ThumbnailFiles::kSmallestKeptPicture);
        return path;
    }

    // Loads through a cache fresh in memory, as after the program started again.
    QImage loadAfresh(const fs::path& picture, int side) {
        // A new cache with the default memory bound on every call, so nothing carries over in
        // memory from an earlier load.
        media::ThumbnailCache cache(media::ThumbnailCache::kMaxBytes, disk.string());
        return testsupport::loadNow(cache, picture, side);
    }

    static void fillKept(const fs::path& kept, Qt::GlobalColor colour, QSize size) {
        QImage mark(size, QImage::Format_RGB32);
        mark.fill(colour);
        // Written as a valid JPEG of the given size, so the store can read it back as a thumbnail.
        ASSERT_TRUE(mark.save(QString::fromStdString(kept.string()), "JPEG"));
    }
};

TEST_F(ThumbnailFilesTest, ABigPictureShowsAgainFromItsKeptThumbnailUntilItChanges) {
    const fs::path picture = bigPicture("big");
    const QImage first = loadAfresh(picture, 300);
    // 1600 × 1200 asked at side 300: the shorter side 1200 divided by 4 lands on 300, and the
    // longer side becomes 1600 / 4 = 400.
    EXPECT_EQ(first.size(), QSize(400, 300));  // the decoder's quarter
    const auto kept = keptIn(disk);
    ASSERT_EQ(kept.size(), 1u);
    // The folder is owner-only: read, write and search for the owner, nothing for group or others.
    EXPECT_EQ(fs::status(disk).permissions() & fs::perms::all, fs::perms::owner_all);

    // What is kept is what shows: mark it and ask again with nothing in memory.
    fillKept(kept[0], Qt::green, first.size());
    // With nothing in memory, a green result can only have come from the kept file.
    EXPECT_TRUE(looksGreen(loadAfresh(picture, 300)));

    // Another size, or the picture written again, is another thumbnail.
    EXPECT_FALSE(looksGreen(loadAfresh(picture, 100)));
    // New noise rewrites big.jpg, so its old slot no longer matches and a new thumbnail is made.
    // The stale file stays, which gives three: 300 old, 100, and 300 new.
    bigPicture("big");
    EXPECT_FALSE(looksGreen(loadAfresh(picture, 300)));
    EXPECT_EQ(keptIn(disk).size(), 3u);
}

TEST_F(ThumbnailFilesTest, OnlyBigOpaquePicturesAreKept) {
    struct Case {
        const char* what;
        fs::path picture;
        bool kept;
    };
    // Only the big opaque JPEG is kept. The 800 × 600 split JPEG is too small, and the PNG is big
    // enough but half transparent.
    const Case cases[] = {
        {"a big JPEG", bigPicture("photo"), true},
        {"a small JPEG", testsupport::makeSplitPicture(folder / "small.jpg", 800, 600), false},
        {"a big PNG with transparency",
         bigPicture("clear", "png", "800x600", "-alpha set -channel A -evaluate set 50% +channel"),
         false},
    };
    for (const Case& c : cases) {
        // The folder is cleared between cases, so each count reflects only that case's picture.
        fs::remove_all(disk);
        EXPECT_FALSE(loadAfresh(c.picture, 200).isNull()) << c.what;
        EXPECT_EQ(keptIn(disk).size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST_F(ThumbnailFilesTest, ABrokenOrUnwritableKeepingOnlyMeansDecodingAgain) {
    const fs::path picture = bigPicture("big");
    const QImage decoded = loadAfresh(picture, 300);
    const fs::path kept = keptIn(disk).at(0);
    // The kept file is corrupted in place. The next load must still give the decoded size, and the
    // file must end up a readable picture again.
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << "not a picture";
    EXPECT_EQ(loadAfresh(picture, 300).size(), decoded.size());
    EXPECT_EQ(QImage(QString::fromStdString(kept.string())).size(), decoded.size());  // rewritten

    fs::remove_all(disk);
    // A plain file where the folder should be blocks any keeping. The load still succeeds by
    // decoding, and the file is left as it was.
    std::ofstream(disk) << "a file where the folder should be";
    EXPECT_EQ(loadAfresh(picture, 300).size(), decoded.size());
    EXPECT_TRUE(fs::is_regular_file(disk));
}

TEST_F(ThumbnailFilesTest, PruningRemovesThoseUsedLongestAgoFirst) {
    // Works on ThumbnailFiles directly. slotFor gives a path for each picture and side; the test
    // writes the files by hand and ages them through their modification times.
    const media::ThumbnailFiles files(disk.string());
    const fs::path picture = bigPicture("big");
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> made;
    for (int side = 1; side <= 4; ++side) {  // made oldest first, each a day apart
        const auto slot = files.slotFor(picture.string(), side);
        ASSERT_TRUE(slot);
        fs::create_directories(fs::path(slot->path).parent_path());
        fillKept(slot->path, Qt::red, QSize(64, 64));
        // side 1 is four days old, side 4 is one day old.
        fs::last_write_time(slot->path, now - std::chrono::hours(24 * (5 - side)));
        made.push_back(slot->path);
    }
    EXPECT_FALSE(files.read(*files.slotFor(picture.string(), 1)).isNull());  // the oldest, used now

    const auto bytes = std::int64_t(fs::file_size(made[0]));
    // All four files are the same 64 × 64 red JPEG, so a bound of two and a half files keeps two.
    // made[1] and made[2], least recently used, are removed. made[0] stays because it was just
    // read, and made[3] is the newest written.
    files.prune(2 * bytes + bytes / 2);
    EXPECT_TRUE(fs::exists(made[0]));
    EXPECT_FALSE(fs::exists(made[1]));
    EXPECT_FALSE(fs::exists(made[2]));
    EXPECT_TRUE(fs::exists(made[3]));
}

// At start the folder is pruned on the copy worker while both decoders keep the first screen's
// thumbnails in it. Whichever comes first, every picture shows whole and what the prune found
// goes.
TEST_F(ThumbnailFilesTest, PruningOnTheCopyWorkerWhileTheDecodersKeepThumbnails) {
    const media::ThumbnailFiles files(disk.string());
    const std::vector<fs::path> pictures = {bigPicture("one"), bigPicture("two")};
    const std::vector<int> sides = {100, 200, 300};
    std::vector<fs::path> old;  // used a month ago, in the folders the decoders write to
    for (const fs::path& picture : pictures) {
        for (int side = 1; side <= 4; ++side) {
            const auto slot = files.slotFor(picture.string(), side);
            ASSERT_TRUE(slot);
            fs::create_directories(fs::path(slot->path).parent_path());
            fillKept(slot->path, Qt::red, QSize(64, 64));
            // Thirty days old, so they are among what prune(0) finds and removes.
            fs::last_write_time(slot->path,
                                fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
            old.push_back(slot->path);
        }
    }

    media::ThumbnailCache cache(media::ThumbnailCache::kMaxBytes, disk.string());
    // prune(0) runs on the copy worker, concurrently with the six loads below on the decode
    // workers. files is captured by copy.
    media::startInBackground(media::copyWorkers(), [files] { files.prune(0); });
    std::vector<QImage> shown(pictures.size() * sides.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        cache.load(pictures[i / sides.size()].string(), sides[i % sides.size()],
                   [&shown, i](const QImage& picture) { shown[i] = picture; });
    }
    // Waits for both pools, then runs the main queue so the load callbacks fill shown.
    media::waitForWorkersForTests();
    foundation::MainQueue::runPending();

    // Whatever order the prune and the thumbnail writes took, each shown picture must match a
    // direct decode at its side.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QImage decoded =
            media::decodePicture(pictures[i / sides.size()].string(), sides[i % sides.size()]);
        EXPECT_EQ(shown[i].size(), decoded.size()) << i;
    }
    for (const fs::path& gone : old)
        EXPECT_FALSE(fs::exists(gone)) << gone;
    // Whatever the prune left, including thumbnails written meanwhile, must read back as a
    // picture.
    for (const fs::path& kept : keptIn(disk))
        EXPECT_FALSE(QImage(QString::fromStdString(kept.string())).isNull()) << kept;
    // Fresh caches must give the same sizes, whether from a kept file or by decoding again.
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(loadAfresh(pictures[i / sides.size()], sides[i % sides.size()]).size(),
                  shown[i].size());
}

TEST_F(ThumbnailFilesTest, ForgettingAFolderRemovesItsPicturesThumbnailsAlone) {
    const fs::path picture = bigPicture("big");
    fs::create_directories(folder / "other");
    // copy_file returns false if it copied nothing. neighbour would then be empty, and the
    // three-file assertion below would not hold.
    const fs::path neighbour = fs::copy_file(picture, folder / "other" / "big.jpg")
                                   ? folder / "other" / "big.jpg"
                                   : fs::path();
    loadAfresh(picture, 300);
    loadAfresh(picture, 100);
    loadAfresh(neighbour, 300);
    ASSERT_EQ(keptIn(disk).size(), 3u);
    // The path contains . and .. yet names folder itself. It removes big.jpg's two thumbnails but
    // not other/big.jpg's, so the path is normalised and the match does not reach into subfolders.
    media::ThumbnailFiles(disk.string()).forgetFolder((folder / "." / "other" / "..").string());
    EXPECT_EQ(keptIn(disk).size(), 1u);
    media::ThumbnailFiles(disk.string()).forgetFolder((folder / "other").string());
    EXPECT_EQ(keptIn(disk).size(), 0u);
}

TEST_F(ThumbnailFilesTest, NothingIsKeptWithoutAFolderOrForAMissingPicture) {
    // No slot is given for an empty store path, a missing picture, or a directory.
    EXPECT_FALSE(media::ThumbnailFiles("").slotFor(bigPicture("big").string(), 100));
    EXPECT_FALSE(media::ThumbnailFiles(disk.string()).slotFor((folder / "gone.jpg").string(), 100));
    EXPECT_FALSE(media::ThumbnailFiles(disk.string()).slotFor(folder.string(), 100));
}

}  // namespace
