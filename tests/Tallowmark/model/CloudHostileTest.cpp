// A cloud folder written by someone else is outside input: whatever it holds, the stored
// collection and every file outside the documents folder stay as they were.

#include <sys/stat.h>
#include <unistd.h>

#include "Tallowmark/model/CloudFixture.hpp"

namespace {

using tallowmark::MemoItem;

class CloudHostile : public testsupport::CloudMachines {
  protected:
    std::filesystem::path outside() { return scratch / "outside"; }

    void SetUp() override {
        CloudMachines::SetUp();
        put(outside() / "secret.txt", "secret");
        put(outside() / "victim.jpg", "victim");
        put(container / "notes.txt", "beside Documents");
        local = memo("2", "local photo", 0);
        writeMedia(local);
        store({local});
        storedBefore = storedBytes();
    }

    // Files that a pass must never change: everything outside this machine's documents folder
    // and outside the cloud "Documents" folder.
    std::map<std::string, std::string> untouchable() {
        auto files = snapshot(outside());
        files["container notes"] = read(container / "notes.txt").value_or("<missing>");
        return files;
    }

    MemoItem local;
    std::optional<std::string> storedBefore;
};

TEST_F(CloudHostile, UnreadableCloudCollectionsLeaveTheStoreUntouched) {
    auto valid = memo("1", "valid", 0);
    auto json = tallowmark::encodeMemoItems({valid});
    auto key = json.find(",\"dateStr\":\"");
    ASSERT_NE(key, std::string::npos) << json;
    auto withoutDateStr = json.substr(0, key) + json.substr(json.find('"', key + 12) + 1);
    ASSERT_EQ(tallowmark::decodeMemoItems(withoutDateStr), std::nullopt) << withoutDateStr;

    const std::string contents[] = {
        "this is not JSON", "{\"id\":1}",           "null", "[null]", "[{\"id\":\"..\"}]",
        withoutDateStr,     std::string("[\0]", 3),
    };
    auto before = untouchable();
    for (const auto& bytes : contents) {
        put(cloudDocuments() / "userinfo.info", bytes);
        loadedNotices = 0;
        runPass();
        EXPECT_EQ(storedBytes(), storedBefore) << bytes;
        EXPECT_EQ(untouchable(), before) << bytes;
        // The rewrite then replaces the bad cloud copy with the good local one.
        EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), storedBefore) << bytes;
    }
}

TEST_F(CloudHostile, LinksAndSpecialFilesAreNotDownloadedAndHugeOnesStaySparse) {
    auto id = memo("2", "cloud photo", 0).id.uuidString();
    auto images = cloudDocuments() / "Images" / id;
    put(images / "good.jpg", "good");
    std::filesystem::create_directory_symlink(outside(), cloudDocuments() / "Images/escape");
    std::filesystem::create_symlink(outside() / "secret.txt", images / "link.jpg");
    ASSERT_EQ(::mkfifo((images / "pipe.jpg").c_str(), 0644), 0);
    put(images / "locked.jpg", "locked");
    ::chmod((images / "locked.jpg").c_str(), 0);
    put(images / "huge.mov", "");
    std::filesystem::resize_file(images / "huge.mov", cloud::kMaxFileBytes + 1);  // sparse

    auto before = untouchable();
    runPass();
    auto localImages = documents() / "Images" / id;
    EXPECT_EQ(read(localImages / "good.jpg"), "good");
    for (const char* name : {"link.jpg", "pipe.jpg"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(localImages / name)))
            << name;
    // Copied as the sync tool stored it: its hole takes no room here either.
    struct stat huge {};
    ASSERT_EQ(::lstat((localImages / "huge.mov").c_str(), &huge), 0);
    EXPECT_TRUE(S_ISREG(huge.st_mode));
    EXPECT_EQ(std::uintmax_t(huge.st_size), cloud::kMaxFileBytes + 1);
    EXPECT_LT(std::uintmax_t(huge.st_blocks) * 512, std::uintmax_t(1) << 20);
    if (::geteuid() != 0) {  // the superuser reads a file whatever its mode
        EXPECT_FALSE(std::filesystem::exists(localImages / "locked.jpg"));
    }
    EXPECT_FALSE(std::filesystem::exists(documents() / "Images/escape"));
    EXPECT_EQ(storedBytes(), storedBefore);
    EXPECT_EQ(untouchable(), before);
}

TEST_F(CloudHostile, LinksPlantedInTheCloudFolderAreNotWrittenThrough) {
    // The cloud has a link where this machine's memo folder would go.
    std::filesystem::create_directories(cloudDocuments() / "Images");
    std::filesystem::create_directory_symlink(outside(),
                                              cloudDocuments() / "Images" / local.id.uuidString());
    std::filesystem::create_directory_symlink(outside(), cloudDocuments() / "Files");
    auto before = untouchable();
    runPass();
    EXPECT_EQ(untouchable(), before);
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), storedBefore);
}

TEST_F(CloudHostile, ADocumentsFolderThatIsALinkIsRefused) {
    std::filesystem::create_directory_symlink(outside(), cloudDocuments());
    auto before = untouchable();
    tallowmark::CloudManager manager;
    manager.loactItems = stored();
    manager.prepareContainer();
    EXPECT_FALSE(manager.iCloudubiquityURL);
    manager.startQuery();
    manager.upload(documents() / mediaOf(local)[0], mediaOf(local)[0]);
    testsupport::settleCloud();
    EXPECT_EQ(untouchable(), before);
}

TEST_F(CloudHostile, FileNamesFromMergedMemosNeverReachOutsideTheDocumentsFolder) {
    auto sneaky = memo("2", "sneaky", 1);
    sneaky.fileName = "../../../outside/secret.txt";
    auto thumbnail = memo("4", "thumbnail", 2);
    thumbnail.image = {"../../../../outside/victim.jpg"};
    auto voice = memo("3", "voice", 3);
    voice.fileName = (outside() / "secret.txt").string();  // only its last component is used
    auto file = memo("5", "file", 4);
    file.fileName = "../../outside/secret.txt";
    put(cloudDocuments() / "userinfo.info",
        tallowmark::encodeMemoItems({sneaky, thumbnail, voice, file}));

    auto before = untouchable();
    runPass();
    ASSERT_EQ(stored().size(), 5u) << "the memos themselves are valid and merged";
    runPass();  // a second pass uploads the media of the merged memos
    EXPECT_EQ(untouchable(), before);
    for (const auto& [path, bytes] : snapshot(cloudDocuments())) {
        EXPECT_NE(bytes, "secret") << path;
        EXPECT_NE(bytes, "victim") << path;
    }
}

}  // namespace
