// The conversation's answers to the event bus: renames, reminders, playback closing, and the
// cloud copy of the collection whenever the memo count changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tallowmark/app/ConversationEvents.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/DayHeaders.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/CloudPump.hpp"
#include "support/FreshData.hpp"
#include "support/FullDisk.hpp"
#include "support/MemoBuilder.hpp"

namespace {

namespace fs = std::filesystem;
using foundation::NotificationCenter;
using foundation::UserInfo;
using tallowmark::Main;
using tallowmark::MemoItem;

// Each test gets English strings and a cloud directory under the data home, published through
// TALLOWMARK_CLOUD_DIR. The TestHost is made per test, by show() or directly, and torn down after
// the cloud settles.
class ConversationEventsTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<ui::TestHost> host;
    fs::path cloudDir;

    void SetUp() override {
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        cloudDir = dataHome / "cloud";
        fs::create_directories(cloudDir);
        // The last argument 1 overwrites any value already set.
        setenv("TALLOWMARK_CLOUD_DIR", cloudDir.c_str(), 1);
    }
    void TearDown() override {
        // Cloud work settles while the host still exists; the variable is unset only afterwards,
        // so work finishing late still sees this test's directory.
        testsupport::settleCloud();
        host.reset();
        unsetenv("TALLOWMARK_CLOUD_DIR");
        FreshData::TearDown();
    }
    // Memo i is dated 60·i seconds before kStartWallTime, so Memo 0 is the newest, e.g. three
    // memos at 0, −60 and −120 s.
    static std::vector<MemoItem> memos(int count) {
        std::vector<MemoItem> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(
                testsupport::memoOf("1", "Memo " + std::to_string(i), kStartWallTime - 60 * i));
        }
        return made;
    }
    // Writes the encoded memos under the memo store's key in the standard preferences, before any
    // screen is shown.
    void store(const std::vector<MemoItem>& items) {
        foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(items));
    }
    // Pump, settle, pump: the screen appears with its startup cloud work done.
    Main& show() {
        host = std::make_unique<ui::TestHost>();
        Main& screen = host->show<Main>();
        host->pump();
        testsupport::settleCloud();
        host->pump();
        return screen;
    }
    fs::path cloudCopy() const { return cloudDir / "Documents" / "userinfo.info"; }
    // nullopt when no copy has been written; otherwise the decoded memos.
    std::optional<std::vector<MemoItem>> uploaded() const {
        std::ifstream in(cloudCopy(), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream bytes;
        bytes << in.rdbuf();
        return tallowmark::decodeMemoItems(bytes.str());
    }
    // The same sequence as show(), for use after an action.
    void settle() {
        host->pump();
        testsupport::settleCloud();
        host->pump();
    }
    static void post(const std::string& name, std::any object = {}, UserInfo info = {}) {
        NotificationCenter::defaultCenter().post(name, std::move(object), std::move(info));
    }
};

// A pass against the open store: the memos made elsewhere are inserted at their dates, one row
// each, and shown as they come; the store is never read again for them.
TEST_F(ConversationEventsTest, ACloudPassShowsMemosFromElsewhereWithoutReloadingTheStore) {
    auto local = memos(2);
    auto elsewhere = testsupport::memoOf("1", "Made elsewhere", kStartWallTime - 30);
    store(local);
    fs::create_directories(cloudCopy().parent_path());
    // The copy holds a memo dated at −30 s, between Memo 0 and Memo 1, plus Memo 1, which is
    // already stored, so only the first is new.
    std::ofstream(cloudCopy(), std::ios::binary)
        << tallowmark::encodeMemoItems({elsewhere, local[1]});
    host = std::make_unique<ui::TestHost>();
    Main& screen = host->show<Main>();
    std::vector<foundation::CollectionChange::Kind> changes;
    auto watching = screen.memoList().changes().subscribe(
        [&](const foundation::CollectionChange& change) { changes.push_back(change.kind); });
    settle();

    EXPECT_EQ(testsupport::textsOf(screen.memoList().items()),
              (std::vector<std::string>{"Memo 0", "Made elsewhere", "Memo 1"}));
    EXPECT_TRUE(host->exists(ui::byText("Made elsewhere")));
    // A single insertion: the copy's Memo 1 adds nothing, and the list is not reloaded.
    EXPECT_EQ(changes, std::vector{foundation::CollectionChange::Kind::inserted});
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    // A fresh Memo built from flushed storage shows the merge was saved, not just displayed.
    foundation::Preferences::resetStandardForTests();
    tallowmark::Memo reopened{tallowmark::FolderItem{}};
    EXPECT_EQ(testsupport::textsOf(reopened.items()),
              testsupport::textsOf(screen.memoList().items()));
    auto copy = uploaded();
    ASSERT_TRUE(copy);
    EXPECT_EQ(testsupport::textsOf(*copy), testsupport::textsOf(screen.memoList().items()));
}

// Memos made elsewhere arriving in one pass, newer than everything, just above the row at the top
// of the list and below it: each enters the store at its date in a row of its own, the day
// headers follow, and the list stays where the user left it.
TEST_F(ConversationEventsTest, AMergeOfManyMemosKeepsTheListsPlaceAndOneRowPerMemo) {
    std::vector<MemoItem> local;
    // 400 memos three hours apart, index 0 newest.
    for (int i = 0; i < 400; ++i) {
        local.push_back(
            testsupport::memoOf("1", "Memo " + std::to_string(i), kStartWallTime - 3 * 3600.0 * i));
    }
    store(local);
    Main& screen = show();
    // Scrolls far down so the top row sits well away from index 0.
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 6007));
    struct TopRow {
        std::string id;
        double depth = 0;
        std::size_t index = 0;
    };
    // Finds the first row whose bottom lies below the list's top edge, recording its id, how far
    // its top sits above that edge and its index. Rows with no frame are not laid out and are
    // skipped.
    auto topRow = [&] {
        host->finishAnimations();
        host->pump();
        double listTop = host->frame(ui::byId("memo.list"))->top();
        std::size_t index = 0;
        for (const MemoItem& memo : screen.memoList().itemsTemp) {
            auto frame = host->frame(ui::byId("row." + memo.id.uuidString()));
            // The 0.01 margin skips a row whose bottom only touches the edge.
            if (frame && frame->bottom() > listTop + 0.01)
                return TopRow{memo.id.uuidString(), listTop - frame->top(), index};
            ++index;
        }
        return TopRow{};
    };
    const TopRow before = topRow();
    ASSERT_FALSE(before.id.empty());
    ASSERT_GT(before.index, 20u);

    auto copy = local;
    auto madeElsewhere = [&](const std::string& name, double unix) {
        copy.push_back(testsupport::memoOf("1", name, unix));
    };
    // Thirty memos: ten newer than all, ten a minute apart just after the row three above the top
    // one, and ten 25 hours older than rows further down, e.g. i=0 goes with index
    // before.index+10.
    for (int i = 0; i < 10; ++i) {
        madeElsewhere("Newest " + std::to_string(i), kStartWallTime + 60.0 * (i + 1));
        madeElsewhere("Above " + std::to_string(i),
                      local[before.index - 3].createDate.unixTime() + 60.0 * i);
        madeElsewhere("Below " + std::to_string(i),
                      local[before.index + 10 + 5 * i].createDate.unixTime() - 25 * 3600.0);
    }
    std::ofstream(cloudCopy(), std::ios::binary) << tallowmark::encodeMemoItems(copy);
    std::vector<foundation::CollectionChange::Kind> changes;
    auto watching = screen.memoList().changes().subscribe(
        [&](const foundation::CollectionChange& change) { changes.push_back(change.kind); });
    // The cloud query is started directly rather than by an event.
    screen.cloudM().startQuery();
    settle();

    const auto& items = screen.memoList().items();
    ASSERT_EQ(items.size(), 430u);
    // One insertion per new memo, 30 in all, with no reload.
    EXPECT_EQ(changes, std::vector(30, foundation::CollectionChange::Kind::inserted));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.createDate > b.createDate;
    }));
    EXPECT_EQ(screen.memoList().showDateArray, tallowmark::dayHeaders(items));
    const TopRow after = topRow();
    EXPECT_EQ(after.id, before.id);
    EXPECT_NEAR(after.depth, before.depth, 0.5);
    // Twenty new memos land above the top row, so its index grows by 20 while its position on
    // screen holds within 0.5.
    EXPECT_EQ(after.index, before.index + 20) << "the newest and those just above it";
    const auto& days = screen.memoList().showDateArray;
    int rowsOnScreen = 0;
    // For each row laid out, a day header shows exactly when that row's id is in showDateArray.
    for (const MemoItem& memo : items) {
        const std::string id = memo.id.uuidString();
        if (!host->frame(ui::byId("row." + id)))
            continue;
        ++rowsOnScreen;
        EXPECT_EQ(host->exists(ui::byId("day." + id)),
                  std::find(days.begin(), days.end(), id) != days.end())
            << memo.text;
    }
    EXPECT_GT(rowsOnScreen, 3);
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    auto rows = tallowmark::readMemoRows(foundation::Preferences::standard(),
                                         tallowmark::Memo::kStorageKey);
    ASSERT_TRUE(rows);
    // One memo per stored row, oldest first, so reversing it gives the list's order.
    EXPECT_FALSE(rows->rowsHoldSeveral);
    EXPECT_EQ(testsupport::textsOf(
                  std::vector<MemoItem>(rows->oldestFirst.rbegin(), rows->oldestFirst.rend())),
              testsupport::textsOf(items));
}

// However many files arrive in one turn, each row with media on screen is built again once, so
// that a picture that has just arrived shows; text rows stay as they are, and the store is not
// read again.
TEST_F(ConversationEventsTest, FilesArrivingFromTheCloudRedrawTheRowsWithMediaOncePerTurn) {
    auto shown = memos(3);
    // Two memos of other kinds are inserted at position 1, titled Photo and Document.
    shown.insert(shown.begin() + 1, {testsupport::memoOf("2", "Photo", kStartWallTime - 30),
                                     testsupport::memoOf("5", "Document", kStartWallTime - 90)});
    store(shown);
    Main& screen = show();
    // The store changes after showing, so a reload would shrink the list; a count still at 5 shows
    // none happened.
    store(memos(1));  // what a reload would show
    host->resetCounts();
    // Five notifications in one turn.
    for (int i = 0; i < 5; ++i)
        post(tallowmark::NotificationName::FromiCloudOK, &screen.cloudM());
    host->pump();
    EXPECT_EQ(host->rowMeasurements(), 2u) << "the photo and the document";
    EXPECT_EQ(screen.memoList().items().size(), 5u);
    host->resetCounts();
    // A second pump with nothing posted measures no row.
    host->pump();
    EXPECT_EQ(host->rowMeasurements(), 0u);
    post(tallowmark::NotificationName::FromiCloudOK, &screen.cloudM());
    host->pump();
    EXPECT_EQ(host->rowMeasurements(), 2u) << "a later turn draws again";
}

TEST_F(ConversationEventsTest, RenameReplacesTheChosenMemoUnlessTheNameIsEmpty) {
    store(memos(3));
    Main& screen = show();
    const MemoItem chosen = screen.memoList().items()[1];
    screen.setEditMemoItem(chosen);
    // An empty string, an empty any and a non-string each leave the name as it was.
    for (const std::any& nothing : {std::any(std::string()), std::any(), std::any(42)}) {
        post("RECORD_RENAME", nothing);
        host->pump();
        EXPECT_EQ(screen.memoList().items()[1].text, "Memo 1");
    }
    post("RECORD_RENAME", std::string("Standup"));
    host->pump();
    ASSERT_EQ(screen.memoList().items().size(), 3u);
    EXPECT_EQ(screen.memoList().items()[1].id, chosen.id);
    EXPECT_EQ(screen.memoList().items()[1].text, "Standup");
    // The chosen copy kept by the screen keeps the old text; only the list item changes.
    EXPECT_EQ(screen.editMemoItem().text, "Memo 1");
}

// The reminder's memo is the one scrolled to, even when memos arrive before the scroll runs.
TEST_F(ConversationEventsTest, ReminderScrollFollowsItsMemoNotItsPlace) {
    store(memos(40));
    Main& screen = show();
    const MemoItem target = screen.memoList().items()[30];
    // The reminder names the memo by id. The twenty insertions at index 0 then shift it from 30 to
    // 50 before the scroll runs.
    post("RemindDidReceive", {}, UserInfo{{"remind_id", target.id.uuidString()}});
    for (int i = 0; i < 20; ++i) {
        screen.memoList().insertItem(
            testsupport::memoOf("1", "New " + std::to_string(i), kStartWallTime + i), 0);
    }
    host->pump();
    advance(0.1);
    host->pump();
    advance(0.35);  // the animated scroll
    host->pump();
    EXPECT_TRUE(host->exists(ui::byText("Memo 30")));
}

TEST_F(ConversationEventsTest, ClosingPlaybackTogglesThePlayingFlag) {
    Main& screen = show();
    // Each post flips the flag, starting from false.
    EXPECT_FALSE(screen.isPlaying());
    post("Play_End_NotificationName");
    host->pump();
    EXPECT_TRUE(screen.isPlaying());
    post("Play_End_NotificationName");
    host->pump();
    EXPECT_FALSE(screen.isPlaying());
}

TEST_F(ConversationEventsTest, EveryNameHasOneObserverHoweverOftenTheScreenAppears) {
    store(memos(3));  // the list comes on screen as well as the screen
    show();
    auto& center = NotificationCenter::defaultCenter();
    // After the screen and its list appear, every name in both event tables has exactly one
    // observer.
    for (const auto* table : {&tallowmark::screenEvents(), &tallowmark::listEvents()}) {
        for (const auto& event : *table)
            EXPECT_EQ(center.observerCount(event.name), 1u) << event.name;
    }
}

TEST_F(ConversationEventsTest, TheCloudCopyFollowsTheMemoCount) {
    store(memos(3));
    Main& screen = show();
    // Removed so each later check sees only copies written from here on.
    fs::remove(cloudCopy());

    // A replace made as remove and insert leaves the count as it was.
    MemoItem changed = screen.memoList().items()[1];
    changed.text = "Changed";
    post("CheckFreshNotification", {}, UserInfo{{"memoItem", changed}});
    settle();
    EXPECT_FALSE(fs::exists(cloudCopy()));

    ASSERT_TRUE(screen.memoList().addMemo(testsupport::memoOf("1", "Fourth", kStartWallTime)));
    settle();
    auto copy = uploaded();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), 4u) << "the whole stored collection";

    // Two deletions in one turn: the copy holds what is left after both.
    screen.memoList().removeItem(0);
    screen.memoList().removeItem(0);
    settle();
    copy = uploaded();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), 2u);
}

TEST_F(ConversationEventsTest, NoCloudCopyWhenSwitchedOff) {
    store(memos(2));
    Main& screen = show();
    fs::remove(cloudCopy());
    // With the switch off a deletion writes no copy; once it is switched back on, the next
    // deletion does.
    foundation::Preferences::standard().setBoolean(tallowmark::CloudManager::kSwitchKey, false);
    screen.memoList().removeItem(0);
    settle();
    EXPECT_FALSE(fs::exists(cloudCopy()));

    foundation::Preferences::standard().setBoolean(tallowmark::CloudManager::kSwitchKey, true);
    screen.memoList().removeItem(0);
    settle();
    EXPECT_TRUE(fs::exists(cloudCopy()));
}

// Pictures of the cloud that do not fit on the disk leave their bubbles empty: the notice band
// says how many and why, rather than the log alone; those that fit arrive as usual.
TEST_F(ConversationEventsTest, CloudPicturesThatDoNotFitAreToldInTheNoticeBand) {
    std::vector<MemoItem> photos;
    for (int i = 0; i < 3; ++i) {
        MemoItem photo = testsupport::memoOf("2", "Photo " + std::to_string(i), kStartWallTime - i);
        // Each photo names picture.jpg, placed in the cloud folder under its own id.
        photo.image = {"picture.jpg"};
        photo.fileName = "picture.jpg";
        photos.push_back(photo);
        fs::path picture = cloudDir / "Documents/Images" / photo.id.uuidString() / "picture.jpg";
        fs::create_directories(picture.parent_path());
        // The first is small enough for the room left; the others are not.
        std::ofstream(picture, std::ios::binary) << std::string(i == 0 ? 100 : 200000, 'p');
    }
    store(photos);
    fs::create_directories(cloudCopy().parent_path());
    std::ofstream(cloudCopy(), std::ios::binary) << tallowmark::encodeMemoItems(photos);
    host = std::make_unique<ui::TestHost>();
    {
        // The full-disk condition holds only within this scope, which covers the screen's start
        // and the cloud settle.
        testsupport::FullDisk full(4096);
        host->show<Main>();
        settle();
    }
    const fs::path images = dataHome / "tallowmark/Documents/Images";
    // Only the first picture reaches the local images folder.
    EXPECT_TRUE(fs::exists(images / photos[0].id.uuidString() / "picture.jpg"));
    EXPECT_FALSE(fs::exists(images / photos[1].id.uuidString() / "picture.jpg"));
    const std::string notice = ui::shownNotice(host->host());
    // Two of the three failed, and the reason appears inside the parentheses.
    EXPECT_TRUE(notice.starts_with("2 files from iCloud could not be saved here (")) << notice;
    EXPECT_NE(notice.find("File too large"), std::string::npos) << notice;
    EXPECT_TRUE(notice.ends_with("their memos show them empty until there is room for them."))
        << notice;
}

}  // namespace
