// One pass of the synchroniser: what it downloads, what it uploads, and when it does nothing.

#include <sys/stat.h>

#include <fstream>
#include <future>

#include "Tallowmark/model/ChatDocument.hpp"
#include "Tallowmark/model/CloudFixture.hpp"

namespace {

using tallowmark::CloudManager;
using tallowmark::MemoItem;

using CloudPass = testsupport::CloudMachines;

// The cloud holds a picture, the collection, and a path without an extension. The pass copies the
// first two to the same relative paths and skips the third. Because the store was empty, it stores
// the collection bytes exactly as they came.
TEST_F(CloudPass, DownloadsMissingFilesToTheSameRelativePaths) {
    auto photo = memo("2", "cat", 0);
    auto picture = mediaOf(photo)[0];
    put(cloudDocuments() / picture, "cloud picture");
    auto collection = tallowmark::encodeMemoItems({photo});
    put(cloudDocuments() / "userinfo.info", collection);
    put(cloudDocuments() / "Images/folder-without-extension", "ignored");

    runPass({});
    EXPECT_EQ(read(documents() / picture), "cloud picture");
    EXPECT_EQ(read(documents() / "userinfo.info"), collection) << "at the top, not under Files";
    EXPECT_FALSE(std::filesystem::exists(documents() / "Images/folder-without-extension"));
    EXPECT_EQ(storedBytes(), collection) << "an empty store takes the cloud bytes unchanged";
    EXPECT_EQ(loadedNotices, 3) << "one per file written and one for the merge";
    EXPECT_EQ(snapshot(cloudDocuments()).size(), 3u) << "an empty memo list uploads nothing";
}

// Both copies exist; the local one is kept, and as nothing is written, no notice is posted.
TEST_F(CloudPass, ALocalFileIsNeverOverwritten) {
    auto photo = memo("2", "cat", 0);
    auto picture = mediaOf(photo)[0];
    put(cloudDocuments() / picture, "cloud version");
    put(documents() / picture, "local version");
    runPass({});
    EXPECT_EQ(read(documents() / picture), "local version");
    EXPECT_EQ(loadedNotices, 0);
}

// Each media file the cloud lacks is uploaded, also when another file of its memo is there (a
// video whose thumbnail arrived but not the video itself is tried again); a file it holds is left
// as it is.
TEST_F(CloudPass, UploadsEveryMediaFileTheCloudLacks) {
    auto a = memo("2", "A", 0);
    auto b = memo("2", "B", 1);
    auto c = memo("4", "C", 2);
    auto d = memo("6", "D", 3);
    for (const auto& item : {a, b, c, d})
        writeMedia(item);
    put(cloudDocuments() / mediaOf(b)[0], "B is known");
    put(cloudDocuments() / mediaOf(c)[1], "C's thumbnail arrived");
    put(cloudDocuments() / "Images" / d.id.uuidString() / "no-extension", "not counted");
    store({a, b, c, d});

    runPass();
    for (const auto& item : {a, d}) {
        for (const auto& relative : mediaOf(item))
            EXPECT_EQ(read(cloudDocuments() / relative), "bytes of " + relative) << relative;
    }
    EXPECT_EQ(read(cloudDocuments() / mediaOf(c)[0]), "bytes of " + mediaOf(c)[0])
        << "the video the cloud lacks";
    EXPECT_EQ(read(cloudDocuments() / mediaOf(c)[1]), "C's thumbnail arrived");
    EXPECT_EQ(read(cloudDocuments() / mediaOf(b)[0]), "B is known");
    // The collection goes both to the cloud's top level and to Files in the documents folder.
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), storedBytes());
    EXPECT_EQ(read(documents() / "Files/userinfo.info"), storedBytes());
}

// A file past a gibibyte (a sparse one here: the test writes kilobytes) reaches the cloud folder
// and from there another computer, whole and no larger on disk than its source.
TEST_F(CloudPass, FilesLargerThanAGibibyteAreCopiedBothWays) {
    auto film = memo("5", "film", 0);
    const auto relative = mediaOf(film)[0];
    const std::uintmax_t size = (std::uintmax_t(1) << 30) + (std::uintmax_t(1) << 20) + 4;
    put(documents() / relative, "head");
    // Extends the file without writing its middle.
    std::filesystem::resize_file(documents() / relative, size);
    {
        std::fstream tail(documents() / relative, std::ios::in | std::ios::out | std::ios::binary);
        // The last four bytes start at size - 4.
        tail.seekp(std::streamoff(size - 4));
        tail << "tail";
    }
    // The first four and the last four bytes together show that both ends arrived in their places.
    auto ends = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string head(4, '\0'), tail(4, '\0');
        in.read(head.data(), 4);
        in.seekg(-4, std::ios::end);
        in.read(tail.data(), 4);
        return head + tail;
    };
    // The bytes allocated on disk, as st_blocks in 512-byte units, or 0 if stat fails.
    auto diskBytes = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? std::uintmax_t(info.st_blocks) * 512 : 0;
    };
    store({film});

    runPass();
    const auto cloudCopy = cloudDocuments() / relative;
    ASSERT_TRUE(std::filesystem::exists(cloudCopy));
    EXPECT_EQ(std::filesystem::file_size(cloudCopy), size);
    EXPECT_EQ(ends(cloudCopy), "headtail");
    // The cloud copy may occupy at most 1 MiB more than its source, so a copy that wrote out the
    // whole middle would fail this check.
    EXPECT_LE(diskBytes(cloudCopy), diskBytes(documents() / relative) + (1u << 20));

    // Machine B pulls the file down from the cloud folder into its own documents.
    useMachine("B");
    runPass({});
    ASSERT_TRUE(std::filesystem::exists(documents() / relative));
    EXPECT_EQ(std::filesystem::file_size(documents() / relative), size);
    EXPECT_EQ(ends(documents() / relative), "headtail");
}

// The copy of the collection kept aside as unreadable is for the user to recover in the cloud
// folder: no computer takes it into its documents folder, the one that kept it aside nor another.
TEST_F(CloudPass, ACopyKeptAsideStaysInTheCloudFolderOnly) {
    auto keptAside = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cloudDocuments())) {
            if (entry.path().filename().string().starts_with("userinfo.unreadable-"))
                names.push_back(entry.path().filename().string());
        }
        return names;
    };
    store({memo("1", "X", 10)});
    put(cloudDocuments() / "userinfo.info", "[{\"id\":\"from a newer program\"}]");
    runPass();
    ASSERT_EQ(keptAside().size(), 1u);
    const std::string name = keptAside()[0];
    runPass();
    EXPECT_FALSE(std::filesystem::exists(documents() / name));

    useMachine("B");
    store({memo("1", "Y", 5)});
    runPass();
    EXPECT_FALSE(std::filesystem::exists(documents() / name)) << "downloaded on another computer";
    EXPECT_TRUE(read(documents() / "userinfo.info")) << "the readable copy is downloaded";
    // Still only that one copy: B's pass kept nothing more aside.
    EXPECT_EQ(keptAside(), std::vector<std::string>{name});
}

TEST_F(CloudPass, UploadsRecordingsAndImportedFilesUnderTheirFolders) {
    auto voice = memo("3", "meeting", 0);
    auto file = memo("5", "report", 1);
    writeMedia(voice);
    writeMedia(file);
    store({voice, file});
    runPass();
    EXPECT_EQ(read(cloudDocuments() / "AudioFiles/meeting.mp3"), "bytes of AudioFiles/meeting.mp3");
    EXPECT_EQ(read(cloudDocuments() / mediaOf(file)[0]), "bytes of " + mediaOf(file)[0]);
}

// upload writes over an existing cloud file. A source that does not exist creates nothing at the
// cloud path and does not stop the other upload.
TEST_F(CloudPass, UploadOverwritesTheCloudCopy) {
    put(documents() / "Files/x.pdf", "new contents");
    put(cloudDocuments() / "Files/x.pdf", "old");
    CloudManager manager;
    manager.prepareContainer();
    manager.upload(documents() / "Files/x.pdf", "Files/x.pdf");
    manager.upload(documents() / "Files/missing.pdf", "Files/missing.pdf");
    testsupport::settleCloud();
    EXPECT_EQ(read(cloudDocuments() / "Files/x.pdf"), "new contents");
    EXPECT_FALSE(std::filesystem::exists(cloudDocuments() / "Files/missing.pdf"));
}

// Unset and true both let the pass run. Only an explicit false stops the pass, the composer's
// upload and the collection upload. Each case clears the container and uses a fresh machine named
// after the case.
TEST_F(CloudPass, TheSwitchDecidesWhetherPassesRun) {
    struct Case {
        std::optional<bool> stored;
        bool runs;
    };
    for (const auto& c : {Case{std::nullopt, true}, Case{true, true}, Case{false, false}}) {
        std::filesystem::remove_all(container);
        useMachine(c.stored ? (*c.stored ? "on" : "off") : "unset");
        if (c.stored)
            foundation::Preferences::standard().setBoolean(CloudManager::kSwitchKey, *c.stored);
        auto local = memo("2", "local", 0);
        writeMedia(local);
        store({local});
        auto fromCloud = memo("1", "from cloud", 1);
        put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({fromCloud}));

        runPass();
        CloudManager composer;
        composer.prepareContainer();
        composer.upload(documents() / mediaOf(local)[0], mediaOf(local)[0]);
        composer.uploadStoredCollection();
        testsupport::settleCloud();

        EXPECT_EQ(std::filesystem::exists(cloudDocuments() / mediaOf(local)[0]), c.runs);
        // Two memos when the pass merged the cloud memo in, one when it did not.
        EXPECT_EQ(stored().size(), c.runs ? 2u : 1u);
        EXPECT_EQ(std::filesystem::exists(documents() / "userinfo.info"), c.runs);
    }
}

// With TALLOWMARK_CLOUD_DIR unset, the notice is printed once for the run even when a second
// manager prepares, and the cloud URL stays empty. The later calls then queue nothing on the
// worker or the main queue.
TEST_F(CloudPass, WithoutACloudAccountNothingHappens) {
    unsetenv("TALLOWMARK_CLOUD_DIR");
    store({memo("1", "hello", 0)});
    // Clears the once-a-run state, so that this test sees the notice printed.
    CloudManager::forgetSyncOffNoticeForTests();
    CloudManager manager;
    manager.loactItems = stored();
    testing::internal::CaptureStderr();
    manager.prepareContainer();
    CloudManager().prepareContainer();  // another screen's synchroniser: told once a run
    auto printed = testing::internal::GetCapturedStderr();
    const std::string notice =
        "Syncing is off: set TALLOWMARK_CLOUD_DIR to a folder that your sync tool keeps in step to "
        "turn it on\n";
    auto first = printed.find(notice);
    EXPECT_NE(first, std::string::npos) << printed;
    EXPECT_EQ(printed.find(notice, first + 1), std::string::npos) << printed;
    EXPECT_EQ(printed.find("iCloud"), std::string::npos) << printed;
    EXPECT_FALSE(manager.iCloudubiquityURL);
    manager.startQuery();
    manager.uploadStoredCollection();
    EXPECT_EQ(cloud::Worker::pendingJobs(), 0u);
    EXPECT_EQ(foundation::MainQueue::runPending(), 0);
    EXPECT_FALSE(std::filesystem::exists(documents() / "Files/userinfo.info"));
}

// Nothing stored uploads nothing, and a decodable store is written to the cloud. An undecodable
// store leaves both the cloud copy and the local Files copy at the last good bytes.
TEST_F(CloudPass, TheCountChangeUploadWritesTheStoredCollectionOnlyWhenItDecodes) {
    CloudManager manager;
    manager.prepareContainer();
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    EXPECT_FALSE(std::filesystem::exists(cloudDocuments() / "userinfo.info")) << "nothing stored";

    store({memo("1", "first", 0)});
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), storedBytes());
    auto good = read(cloudDocuments() / "userinfo.info");

    foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey, "[{\"id\":1}]");
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), good) << "the good cloud copy survives";
    EXPECT_EQ(read(documents() / "Files/userinfo.info"), good);
}

TEST_F(CloudPass, ACollectionThatCannotBeWrittenLocallyUploadsNothing) {
    CloudManager manager;
    manager.prepareContainer();
    store({memo("1", "first", 0)});
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    auto stale = read(documents() / "Files/userinfo.info");
    ASSERT_TRUE(stale);
    auto fromElsewhere = tallowmark::encodeMemoItems({memo("1", "from another computer", 1)});
    put(cloudDocuments() / "userinfo.info", fromElsewhere);

    // The new collection is too long to be written; the stale local copy is short enough that
    // uploading it would succeed, so only the refusal to upload keeps the cloud copy.
    store({memo("1", std::string(4000, 'x'), 2)});
    // Writes fail beyond the stale copy's size plus 100 bytes, which the 4000-character memo
    // exceeds. The limit is cleared afterwards, so later writes behave normally.
    cloud::failWritesAfterForTests(stale->size() + 100);
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    cloud::failWritesAfterForTests(std::nullopt);

    // The local Files copy stays stale, and the cloud keeps the other computer's copy.
    EXPECT_EQ(read(documents() / "Files/userinfo.info"), stale);
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), fromElsewhere);
}

// The worker is blocked, so the listing waits while the main queue is drained. Once released, the
// worker finishes and posts the completion, the manager is destroyed at the end of the block, and
// settleCloud runs the completion with no manager left. It must download nothing and post no
// notice.
TEST_F(CloudPass, AManagerGoneBeforeItsPassEndsLeavesTheRestUndone) {
    auto photo = memo("2", "cat", 0);
    put(cloudDocuments() / mediaOf(photo)[0], "cloud picture");
    {
        CloudManager manager;
        manager.prepareContainer();
        // The worker is held until the main queue has run, so that the listing's completion is
        // still waiting there when the manager goes.
        std::promise<void> release;
        cloud::Worker::run([held = release.get_future().share()] { held.wait(); });
        manager.startQuery();
        foundation::MainQueue::runPending();
        release.set_value();
        cloud::Worker::waitUntilIdle();
    }
    testsupport::settleCloud();
    EXPECT_FALSE(std::filesystem::exists(documents() / mediaOf(photo)[0]));
    EXPECT_EQ(loadedNotices, 0);
}

// A document made from a path holds no bytes until it is loaded. loadFromContents keeps the bytes
// in data, contentsForType returns them here for a type other than the one loaded, and loading
// bytes sets no image data.
TEST(ChatDocument, CarriesItsBytes) {
    tallowmark::ChatDocument document("/nowhere/a.jpg");
    EXPECT_EQ(document.contentsForType("jpg"), "");
    EXPECT_TRUE(document.loadFromContents("picture", "jpg"));
    EXPECT_EQ(document.data, "picture");
    EXPECT_EQ(document.contentsForType("public.data"), "picture");
    EXPECT_FALSE(document.imgData);
}

}  // namespace
