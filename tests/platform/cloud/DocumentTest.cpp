/*
 * Tests cloud documents through a subclass that holds raw bytes. Opening reads the file in the
 * background, then calls load and the completion on the main thread. A missing file fails. A save
 * still completes after the caller drops its last reference and replaces the file, and saving into
 * a missing folder fails.
 */
#include "platform/cloud/Document.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/cloud/AtomicFile.hpp"
#include "platform/cloud/Worker.hpp"
#include "support/CloudPump.hpp"

namespace fs = std::filesystem;

namespace {

// contents supplies the bytes to save; load takes the bytes read and records whether it ran on the
// main thread.
class BytesDocument : public cloud::Document {
  public:
    using cloud::Document::Document;
    std::string bytes;
    bool loadedOnMainThread = false;

  protected:
    std::string contents() override { return bytes; }
    bool load(std::string loaded) override {
        loadedOnMainThread = foundation::MainQueue::isMainThread();
        bytes = std::move(loaded);
        return true;
    }
};

using Document = testsupport::CloudScratchFolder;

TEST_F(Document, OpenReadsInTheBackgroundAndCompletesOnTheMainThread) {
    std::ofstream(scratch / "note.txt") << "hello";
    auto document = std::make_shared<BytesDocument>(scratch / "note.txt");
    std::optional<bool> result;
    bool completedOnMainThread = false;
    document->open([&](bool success) {
        result = success;
        completedOnMainThread = foundation::MainQueue::isMainThread();
    });
    cloud::Worker::waitUntilIdle();
    // The worker has finished reading, yet the completion has not run, since it waits on the main
    // queue.
    EXPECT_FALSE(result) << "the completion waits for the main queue";
    testsupport::settleCloud();
    ASSERT_EQ(result, true);
    EXPECT_TRUE(completedOnMainThread);
    EXPECT_TRUE(document->loadedOnMainThread);
    EXPECT_EQ(document->bytes, "hello");
    // The type name is the file's extension without its dot.
    EXPECT_EQ(document->typeName(), "txt");
}

TEST_F(Document, OpeningAMissingFileFails) {
    auto document = std::make_shared<BytesDocument>(scratch / "missing.txt");
    std::optional<bool> result;
    document->open([&](bool success) { result = success; });
    testsupport::settleCloud();
    EXPECT_EQ(result, false);
}

TEST_F(Document, SaveOverwritesAndOutlivesItsCaller) {
    std::ofstream(scratch / "photo.jpg") << "old";
    std::optional<bool> result;
    {
        // The only shared_ptr is dropped before the cloud work is settled, yet the save must still
        // finish and report success.
        auto document = std::make_shared<BytesDocument>(scratch / "photo.jpg");
        document->bytes = "new picture";
        document->save([&](bool success) { result = success; });
    }
    testsupport::settleCloud();
    EXPECT_EQ(result, true);
    EXPECT_EQ(cloud::readRegularFile(scratch / "photo.jpg"), "new picture");
}

TEST_F(Document, SaveIntoAMissingFolderFails) {
    // The parent folder does not exist, so the save must report failure instead of creating the
    // folder.
    auto document = std::make_shared<BytesDocument>(scratch / "absent/photo.jpg");
    std::optional<bool> result;
    document->save([&](bool success) { result = success; });
    testsupport::settleCloud();
    EXPECT_EQ(result, false);
}

}  // namespace
