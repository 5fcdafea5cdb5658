/*
 * Tests for attaching photos, videos and documents through the memo composer's "More_File" menu.
 * Picked photos and videos are copied by media workers and then held as pending media. The memo is
 * added only after a "Name" alert, shown about a second later, gets a caption. Documents are added
 * at once under their picked name. The tests also cover failed copies, cancelled captions and
 * pickers, empty captions, picks queued behind one another, store refusals, and copies made to a
 * cloud folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bubbles/ImageListCell.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/media/Workers.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/CloudPump.hpp"
#include "support/FreshData.hpp"
#include "support/MediaFixtures.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::AddMemo;
using tallowmark::AudioHelper;
using tallowmark::Memo;
using tallowmark::MemoItem;

// Reads the whole file as bytes; a missing file gives an empty string, which lets tests compare
// copies byte for byte.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AttachmentsTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<Memo> store;
    std::unique_ptr<ui::TestHost> host;
    // Points into the view owned by host, so it is valid only until TearDown resets host.
    AddMemo* composer = nullptr;
    fs::path picks;

    void SetUp() override {
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        // The window has zero edge insets; the composer is shown once per test and reused by every
        // pick in it.
        host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
        composer = &host->show<AddMemo>(AddMemo::Fields{},
                                        std::make_shared<tallowmark::LocationManager>(), *store);
        host->pump();
        // The source files for each test are made under picks, apart from the folders the
        // attachments are copied into.
        picks = dataHome / "picks";
        fs::create_directories(picks);
    }
    void TearDown() override {
        // Tests set the camera variable to different files, so it is cleared before the next test
        // can read it.
        unsetenv("TALLOWMARK_CAMERA_INPUT");
        host.reset();
        store.reset();
        FreshData::TearDown();
    }

    // Opens the attachment menu and picks an entry by its visible English text.
    void chooseFromMenu(const std::string& item) {
        ASSERT_TRUE(host->tap(ui::byId("composer.More_File")));
        ASSERT_TRUE(host->tap(ui::byText(item)));
    }
    // Lets the copy and the video facts finish, then runs what they hand back.
    void settle() {
        // The wait runs twice because work handed back on the first pump can start more worker
        // jobs, such as reading a video's facts after its copy.
        media::waitForWorkersForTests();
        host->pump();
        media::waitForWorkersForTests();
        host->pump();
    }
    void pick(const fs::path& file) {
        chooseFromMenu("Choose From Photo Library");
        ASSERT_TRUE(host->chooseFiles({file.string()}));
        settle();
    }
    // The caption prompt appears only after one second of clock time, so the clock is moved on
    // before the alert is expected.
    void answerCaption(const std::string& caption) {
        advance(1.0);
        host->pump();
        ASSERT_TRUE(host->alertShown());
        EXPECT_EQ(host->alertTitle(), "Name");
        ASSERT_TRUE(host->typeInAlert(caption));
        ASSERT_TRUE(host->tapAlertButton("OK"));
        host->pump();
    }
    // Each photo or video memo gets its own folder, keyed by the memo's UUID.
    fs::path memoFolder(const MemoItem& memo) {
        return AudioHelper::shared().imagePath(memo.id.uuidString());
    }
};

// A 64x32 photo is picked. The album closes and the photo is held as pending with no memo yet, and
// its thumbnail is already cached at the bubble's decode size. After the caption, the memo has
// text "Beach", image and file name "<id>.jpg", address "00:00", a single empty tag, and a
// byte-for-byte copy of the source.
TEST_F(AttachmentsTest, ALibraryPhotoIsStoredAndBecomesAMemoAfterItsCaption) {
    const fs::path photo = testsupport::makeSplitPicture(picks / "beach.jpg", 64, 32);
    pick(photo);
    EXPECT_FALSE(composer->isShowAlbum());
    ASSERT_TRUE(composer->pendingMedia());
    EXPECT_TRUE(store->items().empty());  // named first
    const MemoItem pending = *composer->pendingMedia();
    EXPECT_TRUE(media::ThumbnailCache::shared().cached(  // decoded for its bubble meanwhile
        (memoFolder(pending) / pending.fileName).string(), tallowmark::ImageListCell::kDecodeSide));
    answerCaption("Beach");

    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items().front();
    const std::string id = memo.id.uuidString();
    EXPECT_EQ(memo.type, "2");
    EXPECT_EQ(memo.text, "Beach");
    EXPECT_EQ(memo.image, std::vector<std::string>{id + ".jpg"});
    EXPECT_EQ(memo.fileName, id + ".jpg");
    EXPECT_EQ(memo.address, "00:00");
    EXPECT_EQ(memo.tag, std::vector<std::string>{""});
    EXPECT_EQ(readAll(memoFolder(memo) / (id + ".jpg")), readAll(photo));
    EXPECT_FALSE(composer->pendingMedia());  // cleared once added
}

// A 2-second .mp4 is stored as "<id>.mov" with address "0:00:02", and a 160x120 "<id>.jpg" taken
// from its first frame is listed as its image.
TEST_F(AttachmentsTest, AVideoGetsItsDurationAndAThumbnailOfItsFirstFrame) {
    const fs::path video = testsupport::makeVideo(picks / "trip.mp4", 2);
    pick(video);
    answerCaption("Trip");
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items().front();
    const std::string id = memo.id.uuidString();
    EXPECT_EQ(memo.type, "4");
    EXPECT_EQ(memo.fileName, id + ".mov");
    EXPECT_EQ(memo.address, "0:00:02");
    EXPECT_EQ(memo.image, std::vector<std::string>{id + ".jpg"});
    EXPECT_EQ(readAll(memoFolder(memo) / (id + ".mov")), readAll(video));
    EXPECT_EQ(QImage(QString::fromStdString((memoFolder(memo) / (id + ".jpg")).string())).size(),
              QSize(160, 120));
}

// 2048 'x' bytes cannot be decoded. The file is still stored and the memo added, but its image
// entry is empty and no .jpg is written.
TEST_F(AttachmentsTest, AVideoWithoutAReadableFrameStillBecomesAMemoWithoutThumbnail) {
    const fs::path broken = picks / "broken.mp4";
    std::ofstream(broken) << std::string(2048, 'x');
    pick(broken);
    answerCaption("Broken");
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items().front();
    EXPECT_EQ(memo.type, "4");
    EXPECT_EQ(memo.image, std::vector<std::string>{""});
    EXPECT_TRUE(fs::exists(memoFolder(memo) / memo.fileName));
    EXPECT_FALSE(fs::exists(memoFolder(memo) / (memo.id.uuidString() + ".jpg")));
}

TEST_F(AttachmentsTest, APickThatStoredNothingAsksNothingAndAddsNothing) {
    // A link to a file that does not exist makes the copy fail. Even after two seconds no prompt
    // appears and nothing is pending.
    fs::create_symlink(picks / "gone.jpg", picks / "dangling.jpg");
    pick(picks / "dangling.jpg");
    advance(2.0);
    host->pump();
    EXPECT_FALSE(host->alertShown());
    EXPECT_FALSE(composer->pendingMedia());
    // A caption arriving anyway adds nothing.
    foundation::NotificationCenter::defaultCenter().post("InputImageNAME", std::string("Stray"));
    host->pump();
    EXPECT_TRUE(store->items().empty());
}

// After the first caption nothing is pending, so a repeated notice is ignored; the next pick gets
// a fresh memo with its own id.
TEST_F(AttachmentsTest, OnePickNeverMakesTwoMemos) {
    pick(testsupport::makeSplitPicture(picks / "one.jpg", 16, 16));
    answerCaption("First");
    // The same caption notice again, with nothing pending, adds nothing.
    foundation::NotificationCenter::defaultCenter().post("InputImageNAME", std::string("Again"));
    host->pump();
    ASSERT_EQ(store->items().size(), 1u);
    pick(testsupport::makeSplitPicture(picks / "two.jpg", 16, 16));
    answerCaption("Second");
    ASSERT_EQ(store->items().size(), 2u);
    EXPECT_NE(store->items()[0].id, store->items()[1].id);
}

// Cancel adds no memo and clears the pending item, but the copied file stays in that item's
// folder.
TEST_F(AttachmentsTest, CancellingTheCaptionKeepsTheFileAndAddsNoMemo) {
    pick(testsupport::makeSplitPicture(picks / "kept.jpg", 16, 16));
    ASSERT_TRUE(composer->pendingMedia());
    const MemoItem pending = *composer->pendingMedia();
    advance(1.0);
    host->pump();
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(fs::exists(memoFolder(pending) / pending.fileName));
    EXPECT_FALSE(composer->pendingMedia());
}

// The store keeps no photo without a name: "OK" on an empty one brings the prompt back at once,
// saying why, rather than a second later without a word; a name then keeps the photo.
TEST_F(AttachmentsTest, AnEmptyCaptionIsAskedForAgainSayingWhy) {
    pick(testsupport::makeSplitPicture(picks / "unnamed.jpg", 16, 16));
    advance(1.0);
    host->pump();
    ASSERT_TRUE(host->alertShown());
    // The explanation is matched by its exact text; it must be absent on the first prompt and
    // present after an empty OK.
    const std::string why =
        "A picture or video is kept with a name: type one, or choose Cancel to leave it out.";
    EXPECT_FALSE(host->exists(ui::byText(why))) << "the first prompt only asks";
    ASSERT_TRUE(host->tapAlertButton("OK"));
    ASSERT_TRUE(host->alertShown()) << "asked again at once";
    EXPECT_EQ(host->alertTitle(), "Name");
    EXPECT_TRUE(host->exists(ui::byText(why)));
    EXPECT_TRUE(store->items().empty());
    ASSERT_TRUE(composer->pendingMedia());
    ASSERT_TRUE(host->typeInAlert("Harbour"));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    EXPECT_FALSE(host->alertShown());
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items().front().text, "Harbour");
    EXPECT_FALSE(composer->pendingMedia());
}

// A second pick made while the first is still being stored waits its turn: each is stored from
// its own file and named in its own prompt, in the order picked.
TEST_F(AttachmentsTest, APickMadeWhileAnotherIsStoredWaitsItsTurn) {
    const fs::path first = testsupport::makeSplitPicture(picks / "first.jpg", 40, 20);
    const fs::path second = testsupport::makeSplitPicture(picks / "second.jpg", 20, 40);
    chooseFromMenu("Choose From Photo Library");
    ASSERT_TRUE(host->chooseFiles({first.string()}));
    // Only a pump, not a settle, runs between the two picks, so the second arrives while the first
    // is still being copied; both then wait as pending, two in all.
    host->pump();
    chooseFromMenu("Choose From Photo Library");
    ASSERT_TRUE(host->chooseFiles({second.string()}));
    settle();
    EXPECT_EQ(composer->pendingMediaCount(), 2u);
    answerCaption("First");
    answerCaption("Second");

    ASSERT_EQ(store->items().size(), 2u);
    // The store lists the newest memo first, so index 0 is the second pick.
    const MemoItem& newest = store->items()[0];
    const MemoItem& oldest = store->items()[1];
    EXPECT_EQ(oldest.text, "First");
    EXPECT_EQ(newest.text, "Second");
    EXPECT_EQ(readAll(memoFolder(oldest) / oldest.fileName), readAll(first));
    EXPECT_EQ(readAll(memoFolder(newest) / newest.fileName), readAll(second));
    EXPECT_FALSE(composer->pendingMedia());
}

TEST_F(AttachmentsTest, TheCameraStandInTakesAPhoto) {
    const fs::path standIn = testsupport::makeSplitPicture(picks / "camera.jpg", 48, 24);
    // With TALLOWMARK_CAMERA_INPUT set to this picture, the photo button yields it; the stored
    // file keeps its 48x24 size and the video view is closed.
    setenv("TALLOWMARK_CAMERA_INPUT", standIn.c_str(), 1);
    chooseFromMenu("Take Photo or Video");
    ASSERT_TRUE(host->tap(ui::byId("camera.photo")));
    settle();
    EXPECT_FALSE(composer->isShowVideo());
    answerCaption("Snap");
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items().front();
    EXPECT_EQ(memo.type, "2");
    QImage written(QString::fromStdString((memoFolder(memo) / memo.fileName).string()));
    EXPECT_EQ(written.size(), QSize(48, 24));
}

// An empty file choice closes the album. The camera variable names a file that does not exist, so
// the camera view stays open until its cancel button closes it, and nothing is stored.
TEST_F(AttachmentsTest, CancellingThePickersClosesThem) {
    chooseFromMenu("Choose From Photo Library");
    ASSERT_TRUE(host->chooseFiles({}));
    EXPECT_FALSE(composer->isShowAlbum());
    setenv("TALLOWMARK_CAMERA_INPUT", "/nonexistent.jpg", 1);
    chooseFromMenu("Take Photo or Video");
    EXPECT_TRUE(composer->isShowVideo());
    ASSERT_TRUE(host->tap(ui::byId("camera.cancel")));
    EXPECT_FALSE(composer->isShowVideo());
    EXPECT_TRUE(store->items().empty());
}

TEST_F(AttachmentsTest, AnImportedFileIsCopiedThenAddedUnderItsOwnName) {
    struct Case {
        std::string picked;
        std::string extension;
    };
    // A name with no extension still gets a dot: "README" is stored as "<id>." with an empty
    // extension. The memo text is the picked name, and the bytes land in the shared files folder.
    for (const Case& c : {Case{"report.pdf", "pdf"}, Case{"README", ""}}) {
        const fs::path file = picks / c.picked;
        std::ofstream(file) << "contents of " << c.picked;
        chooseFromMenu("Choose Document");
        ASSERT_TRUE(host->chooseFiles({file.string()}));
        settle();
        ASSERT_FALSE(store->items().empty()) << c.picked;
        const MemoItem& memo = store->items().front();
        EXPECT_EQ(memo.type, "5");
        EXPECT_EQ(memo.text, c.picked);
        EXPECT_EQ(memo.fileName, memo.id.uuidString() + "." + c.extension);
        EXPECT_EQ(memo.image, std::vector<std::string>{""});
        EXPECT_EQ(readAll(fs::path(AudioHelper::shared().filePath()) / memo.fileName),
                  readAll(file));
    }
    EXPECT_EQ(store->items().size(), 2u);
}

// Choosing a file that does not exist adds no memo and leaves the files folder empty.
TEST_F(AttachmentsTest, AnImportThatCannotBeCopiedAddsNoMemo) {
    chooseFromMenu("Choose Document");
    ASSERT_TRUE(host->chooseFiles({(picks / "vanished.pdf").string()}));
    settle();
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(fs::is_empty(AudioHelper::shared().filePath()));
}

// The store refuses a file memo that repeats the one just added: the copy made for it goes, so
// that no file is left that no memo names.
TEST_F(AttachmentsTest, AnImportTheStoreRefusesLeavesNoCopiedFile) {
    const fs::path file = picks / "notes.txt";
    std::ofstream(file) << "notes";
    // The same file is imported twice. Only one memo survives, and the files folder holds exactly
    // that memo's file and nothing from the refused round.
    for (int round = 0; round < 2; ++round) {
        chooseFromMenu("Choose Document");
        ASSERT_TRUE(host->chooseFiles({file.string()}));
        settle();
    }
    ASSERT_EQ(store->items().size(), 1u);
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(AudioHelper::shared().filePath()))
        kept.push_back(entry.path().filename());
    EXPECT_EQ(kept, std::vector<fs::path>{store->items()[0].fileName});
}

// Every file an attachment stores is copied to the cloud folder under the same relative path.
TEST_F(AttachmentsTest, StoredAttachmentsAreCopiedToTheCloudFolder) {
    const fs::path cloudFolder = dataHome / "cloud";
    fs::create_directories(cloudFolder);
    // The cloud folder is set before any pick so every stored file is copied; settleCloud waits
    // for those copies before the variable is cleared.
    setenv("TALLOWMARK_CLOUD_DIR", cloudFolder.c_str(), 1);
    const fs::path photo = testsupport::makeSplitPicture(picks / "beach.jpg", 32, 16);
    const fs::path video = testsupport::makeVideo(picks / "trip.mp4", 1);
    const fs::path file = picks / "report.pdf";
    std::ofstream(file) << "%PDF report";
    pick(photo);
    answerCaption("Beach");
    pick(video);
    answerCaption("Trip");
    chooseFromMenu("Choose Document");
    ASSERT_TRUE(host->chooseFiles({file.string()}));
    settle();
    testsupport::settleCloud();
    unsetenv("TALLOWMARK_CLOUD_DIR");

    ASSERT_EQ(store->items().size(), 3u);
    // Newest first gives imported, trip, beach. Photos and videos go under Documents/Images/<id>/
    // with the video's thumbnail alongside, and documents go flat under Documents/Files.
    const fs::path documents = cloudFolder / "Documents";
    const MemoItem& imported = store->items()[0];
    const MemoItem& trip = store->items()[1];
    const MemoItem& beach = store->items()[2];
    const std::string tripId = trip.id.uuidString(), beachId = beach.id.uuidString();
    EXPECT_EQ(readAll(documents / "Images" / beachId / (beachId + ".jpg")), readAll(photo));
    EXPECT_EQ(readAll(documents / "Images" / tripId / (tripId + ".mov")), readAll(video));
    EXPECT_EQ(readAll(documents / "Images" / tripId / (tripId + ".jpg")),
              readAll(memoFolder(trip) / (tripId + ".jpg")));
    EXPECT_FALSE(readAll(documents / "Images" / tripId / (tripId + ".jpg")).empty());
    EXPECT_EQ(imported.fileName, imported.id.uuidString() + ".pdf");
    EXPECT_EQ(readAll(documents / "Files" / imported.fileName), readAll(file));
}

}  // namespace
