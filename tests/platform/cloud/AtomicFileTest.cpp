/*
 * Tests the cloud file helpers in a scratch folder. Whole-file reads refuse links, folders, pipes,
 * missing paths and files over a size limit. Replacing writes and write-if-missing leave no
 * temporary file and replace a link instead of writing through it. Chunked copies keep sparse
 * holes, and content comparisons are checked too. A hook makes writes fail after a set number of
 * bytes to drive the interrupted cases; TearDown clears it so it cannot carry into later tests.
 */
#include "platform/cloud/AtomicFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/CloudPump.hpp"

namespace fs = std::filesystem;

namespace {

class AtomicFile : public testsupport::CloudScratchFolder {
  protected:
    void TearDown() override {
        cloud::failWritesAfterForTests(std::nullopt);
        CloudScratchFolder::TearDown();
    }
    void put(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Counts every entry, links included, so a leftover temporary file or stray target shows up.
    static std::size_t entries(const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    }
};

TEST_F(AtomicFile, ReadsARegularFileWhole) {
    // The explicit length 5 keeps the embedded NUL, so the read must not stop at it or change the
    // newline.
    std::string bytes("a\0b\nc", 5);
    put(scratch / "file.bin", bytes);
    EXPECT_EQ(cloud::readRegularFile(scratch / "file.bin"), bytes);
}

TEST_F(AtomicFile, RefusesWhatIsNotAPlainFileWithinTheLimit) {
    put(scratch / "target.txt", "secret");
    fs::create_symlink(scratch / "target.txt", scratch / "link.txt");
    fs::create_directory(scratch / "folder.jpg");
    // The names carry media extensions, but each path must be refused by its type, not its name.
    ASSERT_EQ(::mkfifo((scratch / "pipe.jpg").c_str(), 0644), 0);
    put(scratch / "big.mov", "");
    fs::resize_file(scratch / "big.mov", 4096);  // sparse: costs no disk

    for (const char* name : {"link.txt", "folder.jpg", "pipe.jpg", "missing.jpg"}) {
        std::string error;
        EXPECT_FALSE(cloud::readRegularFile(scratch / name, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    // A 1024-byte limit refuses the 4096-byte file with a "larger" error, while a limit of exactly
    // 4096 admits it, so a size equal to the limit passes.
    EXPECT_FALSE(cloud::readRegularFile(scratch / "big.mov", &error, 1024));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    EXPECT_TRUE(cloud::readRegularFile(scratch / "big.mov", nullptr, 4096));
}

TEST_F(AtomicFile, WriteReplacingSwapsTheWholeFile) {
    put(scratch / "userinfo.info", "old and longer contents");
    ASSERT_TRUE(cloud::writeReplacing(scratch / "userinfo.info", "new"));
    EXPECT_EQ(cloud::readRegularFile(scratch / "userinfo.info"), "new");
    // The only entry is the target, so the new contents replaced it without leaving a temporary
    // file beside it.
    EXPECT_EQ(entries(scratch), 1u) << "no temporary file is left beside it";
}

TEST_F(AtomicFile, WriteReplacingReplacesALinkInsteadOfWritingThroughIt) {
    fs::create_directory(scratch / "outside");
    put(scratch / "outside/victim.txt", "keep me");
    fs::create_symlink(scratch / "outside/victim.txt", scratch / "photo.jpg");
    ASSERT_TRUE(cloud::writeReplacing(scratch / "photo.jpg", "picture"));
    // The link itself is replaced by a plain file, and the file it pointed at keeps its contents.
    EXPECT_EQ(cloud::readRegularFile(scratch / "outside/victim.txt"), "keep me");
    EXPECT_EQ(cloud::readRegularFile(scratch / "photo.jpg"), "picture");
}

TEST_F(AtomicFile, WriteIfMissingNeverTouchesWhatIsThere) {
    put(scratch / "kept.jpg", "local");
    fs::create_symlink(scratch / "nowhere", scratch / "dangling.jpg");
    EXPECT_EQ(cloud::writeIfMissing(scratch / "kept.jpg", "cloud"),
              cloud::WriteResult::alreadyThere);
    // A dangling link counts as already there, and the missing file it names is not created
    // through it.
    EXPECT_EQ(cloud::writeIfMissing(scratch / "dangling.jpg", "cloud"),
              cloud::WriteResult::alreadyThere);
    EXPECT_EQ(cloud::readRegularFile(scratch / "kept.jpg"), "local");
    EXPECT_FALSE(fs::exists(scratch / "nowhere"));

    EXPECT_EQ(cloud::writeIfMissing(scratch / "new.jpg", "cloud"), cloud::WriteResult::written);
    EXPECT_EQ(cloud::readRegularFile(scratch / "new.jpg"), "cloud");
    // Three entries: kept.jpg, the dangling link and new.jpg.
    EXPECT_EQ(entries(scratch), 3u);
}

TEST_F(AtomicFile, AnInterruptedWriteLeavesNothingBehind) {
    // Writes fail after 3 bytes, partway through the 10-byte contents.
    cloud::failWritesAfterForTests(3);
    std::string error;
    EXPECT_EQ(cloud::writeIfMissing(scratch / "torn.jpg", "0123456789", &error),
              cloud::WriteResult::failed);
    EXPECT_FALSE(error.empty());
    put(scratch / "kept.txt", "before");
    EXPECT_FALSE(cloud::writeReplacing(scratch / "kept.txt", "0123456789"));
    EXPECT_EQ(cloud::readRegularFile(scratch / "kept.txt"), "before");
    // Only kept.txt remains, still holding its old bytes.
    EXPECT_EQ(entries(scratch), 1u) << "neither the target nor a temporary file may remain";
}

// Copies stream a file of several chunks, never read through a link, and stop cleanly.
TEST_F(AtomicFile, CopiesMoveEveryChunkAndRefuseWhatIsNotAPlainFile) {
    // Two full chunks and 12345 more bytes, so the copy must also move a partial third chunk.
    std::string big(cloud::kCopyChunkBytes * 2 + 12345, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 4096);
    put(scratch / "big.mov", big);
    EXPECT_EQ(cloud::copyIfMissing(scratch / "big.mov", scratch / "copy.mov"),
              cloud::WriteResult::written);
    EXPECT_EQ(cloud::readRegularFile(scratch / "copy.mov"), big);
    EXPECT_TRUE(cloud::sameContents(scratch / "big.mov", scratch / "copy.mov"));
    EXPECT_TRUE(cloud::holdsBytes(scratch / "copy.mov", big));
    EXPECT_EQ(cloud::copyIfMissing(scratch / "big.mov", scratch / "copy.mov"),
              cloud::WriteResult::alreadyThere);

    std::string lastByteDiffers = big;
    // Only the last byte differs, so a comparison must read to the very end.
    lastByteDiffers.back() ^= 1;
    put(scratch / "other.mov", lastByteDiffers);
    EXPECT_FALSE(cloud::sameContents(scratch / "big.mov", scratch / "other.mov"));
    EXPECT_FALSE(cloud::holdsBytes(scratch / "big.mov", lastByteDiffers));
    // A string one byte shorter must fail, so length counts as well as the bytes.
    EXPECT_FALSE(cloud::holdsBytes(scratch / "big.mov", big.substr(1)));
    EXPECT_TRUE(cloud::copyReplacing(scratch / "other.mov", scratch / "copy.mov"));
    EXPECT_EQ(cloud::readRegularFile(scratch / "copy.mov"), lastByteDiffers);

    fs::create_symlink(scratch / "big.mov", scratch / "link.mov");
    // Comparing through a link is refused even though it names the same file.
    EXPECT_FALSE(cloud::sameContents(scratch / "link.mov", scratch / "big.mov"));
    EXPECT_EQ(cloud::copyIfMissing(scratch / "link.mov", scratch / "fromlink.mov"),
              cloud::WriteResult::failed);
    EXPECT_EQ(cloud::copyIfMissing(scratch / "missing.mov", scratch / "frommissing.mov"),
              cloud::WriteResult::failed);
    // Four entries: big.mov, copy.mov, other.mov and the link; the refused copies created nothing.
    EXPECT_EQ(entries(scratch), 4u);
}

// Copies have no size limit, and keep a sparse file's holes: a file past the limit of whole
// reads, sparse so that the test writes kilobytes, is copied both ways whole.
TEST_F(AtomicFile, CopiesTakeFilesPastTheReadLimitAndKeepTheirHoles) {
    // The size passes the whole-read limit by three chunks and 7 bytes.
    const auto size = static_cast<off_t>(cloud::kMaxFileBytes + 3 * cloud::kCopyChunkBytes + 7);
    put(scratch / "long.mov", "start");
    fs::resize_file(scratch / "long.mov", std::uintmax_t(size));
    {
        // Writes "middle" at offset kMaxFileBytes, so data sits both at the start and past the
        // limit, with holes between.
        std::fstream middle(scratch / "long.mov", std::ios::in | std::ios::out | std::ios::binary);
        middle.seekp(std::streamoff(cloud::kMaxFileBytes));
        middle << "middle";
    }
    EXPECT_FALSE(cloud::readRegularFile(scratch / "long.mov")) << "never read whole";
    EXPECT_EQ(cloud::copyIfMissing(scratch / "long.mov", scratch / "copy.mov"),
              cloud::WriteResult::written);
    EXPECT_TRUE(cloud::copyReplacing(scratch / "long.mov", scratch / "replaced.mov"));
    for (const char* name : {"copy.mov", "replaced.mov"}) {
        struct stat info {};
        ASSERT_EQ(::stat((scratch / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_size, size) << name;
        // st_blocks counts 512-byte units; under 4 MiB allocated means the holes stayed holes.
        EXPECT_LT(info.st_blocks * 512, 4 << 20) << name << ": its holes were written out";
        std::ifstream in(scratch / name, std::ios::binary);
        std::string start(5, '\0'), middle(6, '\0');
        in.read(start.data(), 5);
        in.seekg(std::streamoff(cloud::kMaxFileBytes));
        in.read(middle.data(), 6);
        EXPECT_EQ(start + middle, "startmiddle") << name;
    }
}

TEST_F(AtomicFile, ACopyInterruptedInALaterChunkLeavesNothingBehind) {
    put(scratch / "big.mov", std::string(cloud::kCopyChunkBytes * 3, 'v'));
    put(scratch / "kept.mov", "before");
    // Writes fail 10 bytes into the third chunk, after two chunks have been written.
    cloud::failWritesAfterForTests(cloud::kCopyChunkBytes * 2 + 10);
    std::string error;
    EXPECT_EQ(cloud::copyIfMissing(scratch / "big.mov", scratch / "torn.mov", &error),
              cloud::WriteResult::failed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(cloud::copyReplacing(scratch / "big.mov", scratch / "kept.mov"));
    EXPECT_EQ(cloud::readRegularFile(scratch / "kept.mov"), "before");
    // Only big.mov and kept.mov remain.
    EXPECT_EQ(entries(scratch), 2u) << "neither the target nor a temporary file may remain";
}

}  // namespace
