// Merging the cloud copy of the collection into the stored one.

#include "Tallowmark/model/CloudCollection.hpp"
#include "Tallowmark/model/CloudFixture.hpp"
#include "Tallowmark/model/CloudMerge.hpp"
#include "platform/cloud/Worker.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace {

using tallowmark::CloudMerge;
using tallowmark::MemoItem;

using CloudMergePass = testsupport::CloudMachines;

// X and Y stay in their stored order. The memos whose ids the store lacks, P and Q, follow them,
// and X, present in both, is not added again.
TEST_F(CloudMergePass, AppendsCloudMemosWhoseIdIsAbsentNewestFirst) {
    auto x = memo("1", "X", 10);
    auto y = memo("1", "Y", 20);
    auto p = memo("1", "P", 0);
    auto q = memo("1", "Q", 30);
    store({x, y});
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({q, x, p}));
    runPass();
    EXPECT_EQ(texts(stored()), (std::vector<std::string>{"X", "Y", "P", "Q"}));
    auto uploaded = tallowmark::decodeMemoItems(read(cloudDocuments() / "userinfo.info").value());
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(texts(*uploaded), (std::vector<std::string>{"X", "Y", "P", "Q"}))
        << "the collection is uploaded after the merge, never before";
}

// The manager starts from X and Y, but before the pass settles the store becomes Z and X. The
// merge applies to the store as it is then, so Z stays, Y stays deleted, and P is appended.
TEST_F(CloudMergePass, KeepsWhatTheStoreHoldsWhenTheMergeApplies) {
    auto x = memo("1", "X", 10);
    auto y = memo("1", "Y", 20);
    auto z = memo("1", "Z", 0);
    auto p = memo("1", "P", 5);
    store({x, y});
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({p, x}));

    tallowmark::CloudManager manager;
    manager.loactItems = stored();
    manager.prepareContainer();
    manager.startQuery();
    store({z, x});  // the user added Z and deleted Y while the pass was under way
    testsupport::settleCloud();

    EXPECT_EQ(texts(stored()), (std::vector<std::string>{"Z", "X", "P"}));
    auto uploaded = tallowmark::decodeMemoItems(read(cloudDocuments() / "userinfo.info").value());
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(texts(*uploaded), (std::vector<std::string>{"Z", "X", "P"}));
}

// On the first FromiCloudOK only, the observer stores Z and X. The merge then meets a store that
// has changed and is built again on it, giving Z, X, P.
TEST_F(CloudMergePass, AMergeOverAStoreThatChangedMeanwhileIsRedoneOnTheNewValue) {
    auto x = memo("1", "X", 10);
    auto z = memo("1", "Z", 0);
    auto p = memo("1", "P", 5);
    store({x});
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({p, x}));
    // The copy of userinfo.info lands before the merge is applied; the user adds Z right then.
    foundation::Observers user;
    bool added = false;
    user.observe(tallowmark::NotificationName::FromiCloudOK, [&](const foundation::Notification&) {
        if (!added)
            store({z, x});
        added = true;
    });
    runPass();
    EXPECT_EQ(texts(stored()), (std::vector<std::string>{"Z", "X", "P"}));
}

// The collection changes after the worker read it for the merge and before the merge is applied:
// the merge is redone on the new value instead of storing over it.
TEST_F(CloudMergePass, AMergeOverAStoreThatChangedWhileItWasWorkedOutIsRedone) {
    auto x = memo("1", "X", 10);
    auto z = memo("1", "Z", 0);
    auto p = memo("1", "P", 5);
    store({x});
    put(cloudDocuments() / "userinfo.info", tallowmark::encodeMemoItems({p, x}));
    // When the cloud copy lands the merge is queued on the worker; once the worker has worked it
    // out, and before its result is applied, the collection is stored with Z.
    foundation::Observers user;
    bool queued = false;
    user.observe(tallowmark::NotificationName::FromiCloudOK, [&](const foundation::Notification&) {
        if (std::exchange(queued, true))
            return;
        // z and x are captured by value because the block runs after the observer has returned.
        // Waiting for the worker first puts the store between the working out of the merge and its
        // application.
        foundation::MainQueue::async([z, x] {
            cloud::Worker::waitUntilIdle();
            store({z, x});
        });
    });
    runPass();
    EXPECT_EQ(texts(stored()), (std::vector<std::string>{"Z", "X", "P"}));
}

// The stored bytes do not decode as memos. The pass must keep them, leave the good cloud copy,
// write no Files copy and post no notice. A top-level local userinfo.info already exists, so its
// download writes nothing.
TEST_F(CloudMergePass, AnUndecodableStoredCollectionIsNeitherReplacedNorUploaded) {
    const std::string unreadable = "[{\"id\":\"not a memo\"}]";
    foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey, unreadable);
    auto good = tallowmark::encodeMemoItems({memo("1", "safe in the cloud", 0)});
    put(cloudDocuments() / "userinfo.info", good);
    put(documents() / "userinfo.info", "already here");

    runPass({memo("1", "shown on screen", 0)});
    EXPECT_EQ(storedBytes(), unreadable);
    EXPECT_EQ(read(cloudDocuments() / "userinfo.info"), good);
    EXPECT_FALSE(std::filesystem::exists(documents() / "Files/userinfo.info"));
    EXPECT_EQ(loadedNotices, 0);
}

// Each case gives CloudMerge::make the stored bytes (nullopt when nothing is stored), the memos
// CloudCollection::read recovered, the raw cloud bytes, and whether those bytes read whole. A
// storeBytes of nullopt means the store is left as it is.
TEST_F(CloudMergePass, MergeDecidesWhatToStore) {
    auto x = memo("1", "X", 10);
    auto p = memo("1", "P", 0);
    auto cloudBytes = tallowmark::encodeMemoItems({p, x});
    auto withBadRecord = cloudBytes;
    // Inserted just after the opening bracket, so the list starts with a record that lacks a
    // memo's fields.
    withBadRecord.insert(1, "{\"id\":\"not a memo\"},");
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string cloud;
        bool announce;
        std::optional<std::string> storeBytes;
    };
    // When the store already covers the cloud list, nothing is stored but announce is still true.
    // An empty, null or non-JSON cloud copy, or an unreadable store, announces nothing. With a bad
    // record, an empty store gets the records re-encoded instead of the raw bytes.
    const Case cases[] = {
        {"nothing stored takes the cloud bytes", std::nullopt, cloudBytes, true, cloudBytes},
        {"an empty store takes the cloud bytes", "[]", cloudBytes, true, cloudBytes},
        {"new memos are appended", tallowmark::encodeMemoItems({x}), cloudBytes, true,
         tallowmark::encodeMemoItems({x, p})},
        {"nothing new stores nothing", cloudBytes, tallowmark::encodeMemoItems({x}), true,
         std::nullopt},
        {"an empty cloud list does nothing", cloudBytes, "[]", false, std::nullopt},
        {"a cloud copy that is not JSON", cloudBytes, "<html>", false, std::nullopt},
        {"a cloud copy that is null", cloudBytes, "null", false, std::nullopt},
        {"an unreadable store is left alone", "garbage", cloudBytes, false, std::nullopt},
        {"a bad record costs only itself", tallowmark::encodeMemoItems({x}), withBadRecord, true,
         tallowmark::encodeMemoItems({x, p})},
        {"an empty store takes the records that read", std::nullopt, withBadRecord, true,
         tallowmark::encodeMemoItems({p, x})},
    };
    for (const auto& c : cases) {
        auto cloud = tallowmark::CloudCollection::read(c.cloud);
        auto result = CloudMerge::make(c.stored, cloud.memos, c.cloud, cloud.readable);
        EXPECT_EQ(result.announce, c.announce) << c.what;
        EXPECT_EQ(result.storeBytes, c.storeBytes) << c.what;
    }
}

// The cloud list holds P twice, and P is appended once after X. The raw bytes are empty and marked
// readable, so the memo list alone decides the result.
TEST_F(CloudMergePass, MergeAppendsEachAbsentIdentifierOnce) {
    auto x = memo("1", "X", 10);
    auto p = memo("1", "P", 0);
    auto result = CloudMerge::make(tallowmark::encodeMemoItems({x}), {p, p, x}, "", true);
    ASSERT_TRUE(result.storeBytes);
    auto merged = tallowmark::decodeMemoItems(*result.storeBytes);
    ASSERT_TRUE(merged);
    EXPECT_EQ(texts(*merged), (std::vector<std::string>{"X", "P"}));
}

}  // namespace
