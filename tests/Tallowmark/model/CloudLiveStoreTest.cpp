// A pass with the conversation's store open: the memos made elsewhere enter that store as
// insertions, one row each, through its usual saves (retried while the disk is full); a cloud copy
// that cannot be read whole gives what it can and is kept aside, never written over; a recording
// the cloud already holds at the same size is not copied again.

#include <set>

#include "Tallowmark/model/CloudFixture.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "support/FullDisk.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using foundation::CollectionChange;
using tallowmark::Memo;
using tallowmark::MemoItem;
using testsupport::textsOf;

// Extends the cloud machines fixture with a live Memo store whose published change kinds are
// recorded, so a test can check how a pass reaches an open store and not only the bytes it leaves
// in preferences.
class CloudLiveStore : public testsupport::CloudMachines {
  protected:
    // The store is released before the base fixture's teardown runs.
    void TearDown() override {
        store_.reset();
        CloudMachines::TearDown();
    }

    // Replaces any earlier store with a fresh one built from an empty folder item. The new
    // subscription replaces the old one in the member, so the callback stays attached for as long
    // as this store lives. Called again after resetStandardForTests, the store it returns reflects
    // what preferences then hold, which is how the tests check persistence.
    Memo& openStore() {
        store_ = std::make_unique<Memo>(tallowmark::FolderItem{});
        subscription_ = store_->changes().subscribe(
            [this](const CollectionChange& change) { changes.push_back(change.kind); });
        return *store_;
    }

    // One pass as the conversation screen runs it, with its store open.
    void runPassIntoStore() {
        // The manager gets the store's items newest first as its local list, plus a pointer to the
        // store itself, so the merge can reach the open store through its own methods. settleCloud
        // is awaited so every effect of the pass has happened before the test looks.
        tallowmark::CloudManager manager;
        manager.loactItems = store_->items().newestFirst();
        manager.memoStore = store_.get();
        manager.prepareContainer();
        manager.startQuery();
        testsupport::settleCloud();
    }

    // The names of the files beside the cloud's "userinfo.info" that keep an unreadable copy.
    std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(cloudDocuments())) {
            if (entry.path().filename().string().starts_with("userinfo.unreadable-"))
                found.push_back(entry.path());
        }
        return found;
    }

    // Nothing clears this vector, so it collects the changes of every store opened during a test,
    // in the order they were published.
    std::vector<CollectionChange::Kind> changes;

  private:
    std::unique_ptr<Memo> store_;
    foundation::Subscription subscription_;
};

// X and Y are stored; the cloud holds Q, X, between and P. X is already present, so only three
// memos are new, and each lands at its place by date: P before X, between between X and Y, Q after
// Y. That gives three insertion changes and nothing else.
TEST_F(CloudLiveStore, MemosFromElsewhereAreInsertedAtTheirDatesOneRowEach) {
    auto x = memo("1", "X", 10);
    auto y = memo("1", "Y", 20);
    auto p = memo("1", "P", 0);
    auto q = memo("1", "Q", 30);
    auto between = memo("1", "between", 15);
    store({x, y});
    Memo& memos = openStore();
    // The cloud copy is written after the store is open, so only the pass can bring its memos in.
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({q, x, between, p}));

    runPassIntoStore();
    const std::vector<std::string> expected{"P", "X", "between", "Y", "Q"};
    EXPECT_EQ(textsOf(memos.items()), expected);
    EXPECT_EQ(changes, std::vector<CollectionChange::Kind>(3, CollectionChange::Kind::inserted))
        << "insertions only: no reset and no reload of the store";
    EXPECT_EQ(loadedNotices, 2) << "one for userinfo.info written locally, one for the merge";
    // Flushed so that the rows read back raw are the ones the store's saves produced.
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    auto rows = tallowmark::readMemoRows(foundation::Preferences::standard(), Memo::kStorageKey);
    ASSERT_TRUE(rows) << "the collection stays one row per memo";
    EXPECT_FALSE(rows->rowsHoldSeveral);
    EXPECT_TRUE(rows->unreadable.empty());
    // The persisted rows are held in the reverse of items() order, so they are reversed before
    // being compared with the same expected list.
    EXPECT_EQ(textsOf(std::vector<MemoItem>(rows->oldestFirst.rbegin(), rows->oldestFirst.rend())),
              expected);
    auto uploaded = tallowmark::decodeMemoItems(read(cloudDocuments() / "userinfo.info").value());
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(texts(*uploaded), expected) << "the collection is uploaded after the merge";

    // The store reopened, as at the next start, holds the same.
    foundation::Preferences::resetStandardForTests();
    EXPECT_EQ(textsOf(openStore().items()), expected);
}

// FromiCloudOK is first posted while the pass is under way. std::exchange makes only that first
// notice act, so the queued block runs exactly once. It re-inserts P, which is also arriving from
// the cloud, and adds Z, so the merge must neither drop Z nor write P twice.
TEST_F(CloudLiveStore, AMemoAddedMeanwhileIsNeitherLostNorAddedTwice) {
    auto x = memo("1", "X", 10);
    auto p = memo("1", "P", 5);
    store({x});
    Memo& memos = openStore();
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({p, x}));
    // Right after the worker has read the store for the merge, the same memo arrives by another
    // road and the user adds one.
    foundation::Observers user;
    bool changed = false;
    user.observe(tallowmark::NotificationName::FromiCloudOK, [&](const foundation::Notification&) {
        if (std::exchange(changed, true))
            return;
        foundation::MainQueue::async([&] {
            memos.insertByDate({p});
            memos.addMemo(memo("1", "Z", 0));
        });
    });
    runPassIntoStore();
    // Z, with date 0, sorts first. P appears once although it came both through insertByDate and
    // from the cloud copy.
    EXPECT_EQ(textsOf(memos.items()), (std::vector<std::string>{"Z", "P", "X"}));
}

// While FullDisk lives, saves fail. The add still succeeds in memory, flushing fails, and the pass
// still merges P into the open store. Once the scope ends, the flush succeeds and the reopened
// store holds all three memos, so the saves that failed were kept and retried rather than dropped.
TEST_F(CloudLiveStore, AMemoAddedOnAFullDiskSurvivesAMergeAndIsSavedOnceThereIsRoom) {
    auto x = memo("1", "X", 10);
    auto p = memo("1", "P", 5);
    store({x});
    Memo& memos = openStore();
    // Flushed first, so that X is on disk before the disk is made full.
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({p, x}));
    auto typed = memo("1", "typed on a full disk", 0);
    // Captured and then discarded, so anything printed while the disk is full stays out of the
    // test output.
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        ASSERT_TRUE(memos.addMemo(typed));
        // Lets the work that the add queued on the main queue run while the disk is still full.
        foundation::MainQueue::runPending();
        EXPECT_FALSE(foundation::Preferences::standard().flush());
        runPassIntoStore();
        EXPECT_FALSE(foundation::Preferences::standard().flush());
    }
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected{"typed on a full disk", "P", "X"};
    EXPECT_EQ(textsOf(memos.items()), expected);
    ASSERT_TRUE(foundation::Preferences::standard().flush()) << "the retried saves succeed";
    foundation::Preferences::resetStandardForTests();
    EXPECT_EQ(textsOf(openStore().items()), expected);
}

// The bad record's id is overwritten in place. rfind finds the nearest id key before that record's
// text, and the +6 skips the six characters of "id":" to reach the 36-character UUID string. The
// id becomes one the decoder rejects.
TEST_F(CloudLiveStore, AnUnreadableCloudCopyGivesItsReadableMemosAndIsKeptAside) {
    auto x = memo("1", "X", 10);
    auto good = memo("1", "good", 5);
    auto json = tallowmark::encodeMemoItems({good, memo("1", "bad", 6), x});
    auto badId = memo("1", "bad", 6).id.uuidString();
    auto at = json.find("\"text\":\"bad\"");
    ASSERT_NE(at, std::string::npos);
    auto idAt = json.rfind("\"id\":\"", at);
    json.replace(idAt + 6, 36, "not-a-uuid");
    ASSERT_FALSE(tallowmark::decodeMemoItems(json)) << "one bad record spoils the whole copy";
    store({x});
    Memo& memos = openStore();
    put(cloudDocuments() / "userinfo.info", json);

    runPassIntoStore();
    // good is recovered although the copy as a whole does not decode; bad is lost, and X, already
    // stored, is not doubled.
    EXPECT_EQ(textsOf(memos.items()), (std::vector<std::string>{"good", "X"}));
    auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), json) << "kept byte for byte";
    // The copy kept aside keeps the .info extension of the file it came from.
    EXPECT_EQ(aside[0].extension(), ".info");
    auto uploaded = tallowmark::decodeMemoItems(read(cloudDocuments() / "userinfo.info").value());
    ASSERT_TRUE(uploaded);
    // The upload after the merge writes a readable collection in the place the unreadable copy was
    // moved from.
    EXPECT_EQ(texts(*uploaded), (std::vector<std::string>{"good", "X"}));
}

// A readable copy is uploaded first and then replaced by one this program cannot decode. The
// upload that follows the addition of Y must first move that copy aside, and only then write the
// stored bytes over its place.
TEST_F(CloudLiveStore, TheUploadOnACountChangeNeverWritesOverAnUnreadableCloudCopy) {
    store({memo("1", "X", 10)});
    Memo& memos = openStore();
    tallowmark::CloudManager manager;
    manager.prepareContainer();
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    ASSERT_TRUE(read(cloudDocuments() / "userinfo.info"));

    // Another computer leaves a copy this one cannot read; then a memo is added here.
    const std::string theirs = "[{\"id\":\"from a newer program\",\"text\":\"theirs\"}]";
    put(cloudDocuments() / "userinfo.info", theirs);
    ASSERT_TRUE(memos.addMemo(memo("1", "Y", 0)));
    // Runs the work that the add queued on the main queue before the upload reads the stored
    // collection.
    foundation::MainQueue::runPending();
    manager.uploadStoredCollection();
    testsupport::settleCloud();
    auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), theirs);
    // storedBytes now includes Y, and it is written in place of the copy that was moved aside.
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), storedBytes());

    // A readable copy, and null, are replaced as before: nothing of them would be lost.
    for (const std::string& readable :
         {tallowmark::encodeMemoItems({memo("1", "old", 30)}), std::string("null")}) {
        put(cloudDocuments() / "userinfo.info", readable);
        manager.uploadStoredCollection();
        testsupport::settleCloud();
        EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), storedBytes()) << readable;
        EXPECT_EQ(keptAside().size(), 1u) << readable;
    }
}

// Only sizes decide. "local take" and "cloud take" are both 10 bytes, so the cloud copy stays
// although its contents differ. "short" is 5 bytes against the 19 of "a longer local take", so
// grown is copied up.
TEST_F(CloudLiveStore, ARecordingTheCloudHoldsAtTheSameSizeIsNotCopiedAgain) {
    auto same = memo("3", "same size", 0);
    auto grown = memo("3", "grown", 1);
    put(documents() / "AudioFiles/same size.mp3", "local take");
    put(cloudDocuments() / "AudioFiles/same size.mp3", "cloud take");
    put(documents() / "AudioFiles/grown.mp3", "a longer local take");
    put(cloudDocuments() / "AudioFiles/grown.mp3", "short");
    store({same, grown});
    openStore();
    runPassIntoStore();
    EXPECT_EQ(read(cloudDocuments() / "AudioFiles/same size.mp3"), "cloud take");
    EXPECT_EQ(read(cloudDocuments() / "AudioFiles/grown.mp3"), "a longer local take");
}

}  // namespace
