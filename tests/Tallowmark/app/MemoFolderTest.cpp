/*
 * Tests MemoFolder, which deletes the folder named by a memo's id under the documents folder's
 * Images directory, together with the thumbnails kept for pictures in that folder. Each test
 * builds its files under the fixture's dataHome, often including an outside folder holding
 * precious.txt, and then checks that removal never reaches through a symbolic link into it. remove
 * returns true when the folder is gone or never existed, and false when it refuses to act.
 * removeLater and removeStraysLater queue work on a worker, so waitForRemovals must be called
 * before checking their results; removeStrays returns a count.
 */
#include "Tallowmark/app/MemoFolder.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Paths.hpp"
#include "platform/media/ThumbnailFiles.hpp"
#include "support/FreshData.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::MemoFolder;

// images() is where memo folders are looked up. outside() builds a folder that must survive every
// removal, and intact() checks that its file is still there.
class MemoFolderTest : public testsupport::FreshData {
  protected:
    foundation::Uuid id = foundation::Uuid::make();
    fs::path images() const { return foundation::paths::documentsDirectory() / "Images"; }
    fs::path outside() const {
        fs::path folder = dataHome / "outside";
        fs::create_directories(folder);
        std::ofstream(folder / "precious.txt") << "keep me";
        return folder;
    }
    static bool intact(const fs::path& folder) { return fs::exists(folder / "precious.txt"); }
};

TEST_F(MemoFolderTest, RemovesTheMemosFolderWithEverythingInIt) {
    fs::path folder = images() / id.uuidString();
    fs::create_directories(folder / "inner");
    std::ofstream(folder / "a.jpg") << "x";
    std::ofstream(folder / "inner" / "b.txt") << "y";
    // A sibling with another id shows that only the named folder is deleted.
    auto neighbour = images() / foundation::Uuid::make().uuidString();
    fs::create_directories(neighbour);

    EXPECT_TRUE(MemoFolder::remove(id));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(neighbour));
}

// The picture is written at the smallest size that gets a kept thumbnail, so slotFor yields a
// slot. Only the thumbnail of the removed memo's picture is expected to go.
TEST_F(MemoFolderTest, TheThumbnailsKeptOfItsPicturesGoWithIt) {
    const media::ThumbnailFiles thumbnails(media::ThumbnailFiles::defaultFolder());
    auto keepThumbnailOf = [&](const fs::path& picture) {
        fs::create_directories(picture.parent_path());
        std::ofstream(picture, std::ios::binary)
            << std::string(media::ThumbnailFiles::kSmallestKeptPicture, 'x');
        const auto slot = thumbnails.slotFor(picture.string(), 400);
        EXPECT_TRUE(slot);
        QImage thumbnail(8, 8, QImage::Format_RGB32);
        thumbnail.fill(Qt::red);
        thumbnails.write(*slot, thumbnail);
        EXPECT_TRUE(fs::exists(slot->path));
        return slot->path;
    };
    const std::string mine = keepThumbnailOf(images() / id.uuidString() / "a.jpg");
    const std::string neighbours =
        keepThumbnailOf(images() / foundation::Uuid::make().uuidString() / "b.jpg");

    EXPECT_TRUE(MemoFolder::remove(id));
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(neighbours));
}

// Succeeds both before Images exists and after it exists without the memo's folder.
TEST_F(MemoFolderTest, AMemoWithoutAFolderIsFine) {
    EXPECT_TRUE(MemoFolder::remove(id));
    fs::create_directories(images());
    EXPECT_TRUE(MemoFolder::remove(id));
    EXPECT_FALSE(fs::exists(images() / id.uuidString()));
}

TEST_F(MemoFolderTest, ALinkInTheFoldersPlaceGoesAsALink) {
    fs::path target = outside();
    fs::create_directories(images());
    fs::create_directory_symlink(target, images() / id.uuidString());

    EXPECT_TRUE(MemoFolder::remove(id));
    // symlink_status inspects the link itself, so this passes only if the link is gone, not merely
    // broken.
    EXPECT_FALSE(fs::exists(fs::symlink_status(images() / id.uuidString())));
    EXPECT_TRUE(intact(target));
}

// Links to a folder and to a file inside the memo folder are removed without touching their
// targets.
TEST_F(MemoFolderTest, LinksInsideTheFolderAreNotFollowed) {
    fs::path target = outside();
    fs::path folder = images() / id.uuidString();
    fs::create_directories(folder);
    fs::create_directory_symlink(target, folder / "to-folder");
    fs::create_symlink(target / "precious.txt", folder / "to-file");

    EXPECT_TRUE(MemoFolder::remove(id));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(intact(target));
}

// When Images itself is a link, remove returns false and the folder behind it keeps its file.
TEST_F(MemoFolderTest, ImagesThatIsALinkIsNeverEntered) {
    fs::path target = outside();
    fs::create_directories(target / id.uuidString());
    std::ofstream(target / id.uuidString() / "precious.txt") << "keep";
    fs::create_directories(images().parent_path());
    fs::create_directory_symlink(target, images());

    EXPECT_FALSE(MemoFolder::remove(id));
    EXPECT_TRUE(intact(target / id.uuidString()));
}

// Empty and dot names, paths that climb out or are absolute, and the lowercase spelling of a valid
// id are all refused, even though a lowercase folder really exists. Only the exact uuidString form
// is accepted.
TEST_F(MemoFolderTest, OnlyACanonicalIdentifierNamesAFolder) {
    fs::path target = outside();
    fs::create_directories(images());
    std::string lower = id.uuidString();
    for (auto& c : lower)
        c = char(std::tolower(c));
    fs::create_directories(images() / lower);
    const std::string refused[] = {
        "", ".", "..", "../outside", "../../outside", lower, id.uuidString() + "/..", "/tmp"};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MemoFolder::remove(name));
    }
    EXPECT_TRUE(fs::exists(images() / lower));
    EXPECT_TRUE(intact(target));
    fs::create_directories(images() / id.uuidString());
    EXPECT_TRUE(MemoFolder::remove(id.uuidString()));
    EXPECT_FALSE(fs::exists(images() / id.uuidString()));
}

// The folders of memos no longer stored go on the removals' worker, after the removals asked for
// before; a link in Images whose memo is gone leads nowhere it could remove, and "Images" itself
// behind a link is left alone.
TEST_F(MemoFolderTest, StraysGoAfterEarlierRemovalsWithoutFollowingLinks) {
    const foundation::Uuid kept = foundation::Uuid::make();
    const foundation::Uuid stray = foundation::Uuid::make();
    const foundation::Uuid linked = foundation::Uuid::make();
    for (const foundation::Uuid& each : {id, kept, stray}) {
        fs::create_directories(images() / each.uuidString() / "inner");
        std::ofstream(images() / each.uuidString() / "inner/a.jpg") << "x";
    }
    fs::path target = outside();
    fs::create_directory_symlink(target, images() / linked.uuidString());
    timespec later{};
    clock_gettime(CLOCK_REALTIME, &later);
    later.tv_sec += 60;  // everything here counts as left by an earlier run

    MemoFolder::removeLater({id});
    // id is already queued for removal and kept is still stored. stray is in neither list, so it
    // goes, and linked's link goes without its target being entered.
    MemoFolder::removeStraysLater({kept, id}, later);
    MemoFolder::waitForRemovals();

    EXPECT_FALSE(fs::exists(images() / id.uuidString()));
    EXPECT_FALSE(fs::exists(images() / stray.uuidString()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(images() / linked.uuidString())));
    EXPECT_TRUE(fs::exists(images() / kept.uuidString() / "inner/a.jpg"));
    EXPECT_TRUE(intact(target));

    // The synchronous removeStrays, with Images behind a link, removes nothing and reports 0.
    fs::remove_all(images());
    fs::path elsewhere = outside() / "Images";
    fs::create_directories(elsewhere / stray.uuidString());
    fs::create_directory_symlink(elsewhere, images());
    EXPECT_EQ(MemoFolder::removeStrays({}, later), 0u);
    EXPECT_TRUE(fs::exists(elsewhere / stray.uuidString()));
}

}  // namespace
