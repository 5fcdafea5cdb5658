// Deleting memos from the conversation: one from its row and the bulk selection, each confirmed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>

#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "support/FullDisk.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::MemoItem;

class DeletionTest : public apptest::ConversationFixture {};

TEST_F(DeletionTest, TheAlertNamesTheMemoByItsTextAsWritten) {
    MemoItem odd = memo("1", "50%@ of %n %d");
    store({odd});
    show();
    screen->rowDeleteAction(odd);
    host->pump();
    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Delete");
    EXPECT_TRUE(host->exists(ui::byText("Delete “50%@ of %n %d”?")));
}

TEST_F(DeletionTest, CancelLeavesMemoFolderAndReminder) {
    MemoItem reminder = memo("8", "Dentist");
    store({reminder});
    show();
    fs::path folder = giveFolder(reminder);
    scheduleReminder(reminder);
    screen->rowDeleteAction(reminder);
    host->pump();
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    EXPECT_FALSE(screen->isShowDeleteAlert());
    EXPECT_EQ(screen->memoList().items().size(), 1u);
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_TRUE(reminderPending(reminder));
}

TEST_F(DeletionTest, OkRemovesTheMemoItsFolderAndItsReminderOnly) {
    MemoItem reminder = memo("8", "Dentist", 1);
    MemoItem other = memo("2", "Beach", 2);
    store({reminder, other});
    show();
    fs::path folder = giveFolder(reminder);
    fs::path otherFolder = giveFolder(other);
    scheduleReminder(reminder);
    scheduleReminder(other);
    apptest::TrashRecorder trash;

    screen->rowDeleteAction(reminder);
    host->pump();
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    tallowmark::MemoFolder::waitForRemovals();

    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Beach"});
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(otherFolder));
    EXPECT_FALSE(reminderPending(reminder));
    EXPECT_TRUE(reminderPending(other));
    EXPECT_EQ(trash.texts, std::vector<std::string>{"Dentist"});
    // Stored as well: a new start reads only what is left.
    foundation::Preferences::standard().flush();
    tallowmark::Memo again(tallowmark::FolderItem{});
    ASSERT_EQ(again.items().size(), 1u);
    EXPECT_EQ(again.items()[0].text, "Beach");
}

// While the deletion cannot be stored, the memo would come back at the next start: its pictures
// stay until the store holds the deletion.
TEST_F(DeletionTest, TheFolderStaysUntilTheDeletionIsStored) {
    MemoItem photo = memo("2", "Beach", 1);
    store({photo, memo("1", "Kept", 2)});
    show();
    fs::path folder = giveFolder(photo);
    // What the start still had to write is stored first: failing under the full disk, it would
    // put its alert in place of the question.
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        screen->rowDeleteAction(photo);
        host->pump();
        ASSERT_EQ(host->alertTitle(), "Delete");
        ASSERT_TRUE(host->tapAlertButton("OK"));
        host->pump();
        EXPECT_FALSE(foundation::Preferences::standard().flush());
        tallowmark::MemoFolder::waitForRemovals();
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"Kept"});
        EXPECT_TRUE(fs::exists(folder)) << "the pictures went before the deletion was stored";
    }
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    tallowmark::MemoFolder::waitForRemovals();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(DeletionTest, TheComposerLetsGoOfTheMemoItWasEditing) {
    MemoItem edited = memo("1", "Draft one", 1);
    store({edited, memo("1", "Another", 2)});
    show();
    tallowmark::AddMemo* composer = screen->composer();
    ASSERT_NE(composer, nullptr);
    screen->tapTextBubble(edited);
    host->pump();
    ASSERT_EQ(composer->textItem().id, edited.id);

    screen->rowDeleteAction(edited);
    host->pump();
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    EXPECT_NE(composer->textItem().id, edited.id);
    ASSERT_TRUE(host->type(ui::byId("composer.editor"), "Written after"));
    ASSERT_TRUE(host->tap(ui::byId("composer.send")));
    host->pump();
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Written after", "Another"}))
        << "a new memo, not an update of the deleted one";
}

// Stored or synced data can hold two memos with one identifier: the Delete button of either
// row, swiped open, deletes the memo that row shows and leaves its twin, with the pictures and
// the reminder of their identifier.
TEST_F(DeletionTest, DeletingOneOfTwoMemosSharingAnIdentifierLeavesTheOther) {
    MemoItem first = memo("1", "First twin", 1);
    MemoItem second = memo("1", "Second twin", 2);
    second.id = first.id;
    const struct {
        std::size_t row;
        const char* deleted;
        const char* kept;
    } cases[] = {{0, "First twin", "Second twin"}, {1, "Second twin", "First twin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        store({first, second, memo("1", "Third", 3)});
        show();
        fs::path folder = giveFolder(first);
        scheduleReminder(first);
        ui::Node* body = host->findAll(ui::byText(c.deleted)).at(0);
        QPointF from(300, body->frame().center().y());
        host->dragAt(from, from + QPointF(-100, 0));
        host->finishAnimations();
        host->pump();
        ui::Node* remove = nullptr;
        for (ui::Node* button : host->findAll(ui::byPicture("Left_Delete")))
            if (std::abs(button->frame().center().y() - from.y()) < 30)
                remove = button;
        ASSERT_NE(remove, nullptr);
        host->tapAt(remove->frame().center());
        ASSERT_TRUE(host->alertShown());
        EXPECT_TRUE(host->exists(ui::byText(std::string("Delete “") + c.deleted + "”?")));
        ASSERT_TRUE(host->tapAlertButton("OK"));
        host->pump();
        EXPECT_EQ(shownTexts(), (std::vector<std::string>{c.kept, "Third"}));
        ASSERT_TRUE(foundation::Preferences::standard().flush());
        tallowmark::MemoFolder::waitForRemovals();
        EXPECT_TRUE(fs::exists(folder)) << "the twin that stays lost its pictures";
        EXPECT_TRUE(reminderPending(first)) << "the twin that stays lost its reminder";
        tallowmark::Memo again(tallowmark::FolderItem{});
        ASSERT_EQ(again.items().size(), 2u);
        EXPECT_EQ(again.items()[0].text, c.kept);
    }
}

TEST_F(DeletionTest, BulkDeletionTakesTheSelectionInOneChange) {
    std::vector<MemoItem> memos;
    for (int i = 0; i < 6; ++i)
        memos.push_back(memo(i % 2 ? "8" : "2", "memo " + std::to_string(i), i));
    store(memos);
    // Tall enough for every row to be tapped without scrolling.
    host = std::make_unique<ui::TestHost>(QSizeF{ui::windowWidth, 1600});
    screen = &host->show<tallowmark::Main>();
    host->pump();
    for (const MemoItem& m : memos) {
        giveFolder(m);
        scheduleReminder(m);
    }
    apptest::TrashRecorder trash;
    std::vector<std::string> chosen{memos[1].id.uuidString(), memos[2].id.uuidString(),
                                    memos[5].id.uuidString()};
    screen->toggleEditMode();
    host->pump();
    for (const std::string& key : chosen)
        ASSERT_TRUE(host->tap(ui::byId("select." + key)));
    ASSERT_EQ(screen->editSelectArray(), chosen);

    int changes = 0;
    auto counting = screen->memoList().changes().subscribe(
        [&](const foundation::CollectionChange&) { ++changes; });
    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    ASSERT_TRUE(host->alertShown());
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();

    ASSERT_TRUE(foundation::Preferences::standard().flush());
    tallowmark::MemoFolder::waitForRemovals();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"memo 0", "memo 3", "memo 4"}));
    for (std::size_t i = 0; i < memos.size(); ++i) {
        SCOPED_TRACE(i);
        bool gone = i == 1 || i == 2 || i == 5;
        EXPECT_EQ(fs::exists(imagesFolder() / memos[i].id.uuidString()), !gone);
        EXPECT_EQ(reminderPending(memos[i]), !gone);
    }
    EXPECT_EQ(trash.texts, (std::vector<std::string>{"memo 1", "memo 2", "memo 5"}));
    // The deleted memos have left the selection; a second deletion removes nothing more.
    EXPECT_TRUE(screen->editSelectArray().empty());
    screen->deleteSelection();
    host->pump();
    EXPECT_EQ(screen->memoList().items().size(), 3u);
}

TEST_F(DeletionTest, BulkCancelAndAHostileFolderLeaveEverythingElse) {
    MemoItem linked = memo("2", "Linked", 1);
    store({linked, memo("1", "Plain", 2)});
    show();
    fs::path target = dataHome / "elsewhere";
    fs::create_directories(target);
    std::ofstream(target / "precious.txt") << "keep";
    fs::create_directories(imagesFolder());
    fs::create_directory_symlink(target, imagesFolder() / linked.id.uuidString());

    screen->toggleEditMode();
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("select." + linked.id.uuidString())));
    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    EXPECT_EQ(screen->memoList().items().size(), 2u);

    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    tallowmark::MemoFolder::waitForRemovals();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Plain"});
    EXPECT_TRUE(fs::exists(target / "precious.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(imagesFolder() / linked.id.uuidString())));
}

// A deletion of more memos than one turn tells of: every memo goes in one change, each is told
// ("TRASH_ITEM") over the next turns, and every reminder is withdrawn, also those of the memos
// told last.
TEST_F(DeletionTest, ALargeBulkDeletionTellsOfEveryMemoOverSeveralTurns) {
    const std::size_t count = tallowmark::MemoDeletion::kTrashNoticesPerTurn + 500;
    std::vector<MemoItem> memos;
    for (std::size_t i = 0; i < count; ++i)
        memos.push_back(memo("8", "memo " + std::to_string(i), int(i)));
    store(memos);
    show();
    scheduleReminder(memos.front());
    scheduleReminder(memos.back());
    apptest::TrashRecorder trash;
    screen->toggleEditMode();
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("edit.all")));
    host->pump();
    ASSERT_EQ(screen->editSelectArray().size(), count);
    int changes = 0;
    auto counting = screen->memoList().changes().subscribe(
        [&](const foundation::CollectionChange&) { ++changes; });

    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();

    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(screen->memoList().items().empty());
    EXPECT_TRUE(screen->editSelectArray().empty());
    ASSERT_EQ(trash.texts.size(), count);
    EXPECT_EQ(trash.texts.front(), "memo 0");
    EXPECT_FALSE(reminderPending(memos.front()));
    EXPECT_FALSE(reminderPending(memos.back()));
}

// Nearly all of a few thousand memos chosen (all, less the few on screen unticked again): exactly
// the unticked ones stay, shown and stored, and the deleted ones leave the selection.
TEST_F(DeletionTest, ABulkDeletionOfNearlyAllLeavesExactlyTheUntickedMemos) {
    const std::size_t count = 2500;
    std::vector<MemoItem> memos;
    for (std::size_t i = 0; i < count; ++i)
        memos.push_back(memo("1", "memo " + std::to_string(i), int(i)));
    store(memos);
    show();
    screen->toggleEditMode();
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("edit.all")));
    host->pump();
    ASSERT_EQ(screen->editSelectArray().size(), count);
    std::vector<std::string> unticked;
    for (const MemoItem& m : memos) {
        const ui::Query box = ui::byId("select." + m.id.uuidString());
        if (unticked.size() < 3 && host->exists(box)) {
            ASSERT_TRUE(host->tap(box));
            unticked.push_back(m.text);
        }
    }
    ASSERT_EQ(unticked.size(), 3u);
    ASSERT_EQ(screen->editSelectArray().size(), count - 3);

    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();

    std::vector<std::string> shown = shownTexts();
    std::sort(shown.begin(), shown.end());
    std::sort(unticked.begin(), unticked.end());
    EXPECT_EQ(shown, unticked);
    EXPECT_TRUE(screen->editSelectArray().empty());
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    tallowmark::Memo again(tallowmark::FolderItem{});
    std::vector<std::string> stored;
    for (const MemoItem& m : again.items())
        stored.push_back(m.text);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, unticked);
}

// What a run left behind when it ended between storing a deletion and removing the memo's
// folder, as the next start finds it. Entries are dated an hour back unless made "now".
class StrayFolderTest : public DeletionTest {
  protected:
    fs::path outside;

    void SetUp() override {
        DeletionTest::SetUp();
        outside = dataHome / "outside";
        fs::create_directories(outside);
        std::ofstream(outside / "precious.txt") << "keep me";
    }
    static void dateBack(const fs::path& entry) {
        timespec times[2] = {};
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, entry.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << entry;
    }
    fs::path oldFolder(const std::string& name) {
        fs::path folder = imagesFolder() / name;
        fs::create_directories(folder);
        std::ofstream(folder / "picture.jpg") << "picture";
        dateBack(folder);
        return folder;
    }
    static std::string strayId() { return foundation::Uuid::make().uuidString(); }
};

// At start, the folders named for memos the store no longer holds go; the folders of stored memos,
// a folder made in the last moments (a memo being made keeps its pictures there before it is
// stored), "zip", names that are no memo's identifier, and whatever a link leads to all stay. A
// link in a gone memo's place goes as a link.
TEST_F(StrayFolderTest, AtStartTheFoldersOfMemosNoLongerStoredGo) {
    MemoItem kept = memo("2", "Kept", 1);
    store({kept});
    const fs::path keptFolder = oldFolder(kept.id.uuidString());
    const fs::path gone = oldFolder(strayId());
    fs::create_directories(gone / "inner");
    dateBack(gone);
    const fs::path link = imagesFolder() / strayId();
    fs::create_directory_symlink(outside, link);
    dateBack(link);
    const fs::path beingMade = imagesFolder() / strayId();
    fs::create_directories(beingMade);
    const fs::path zip = oldFolder("zip");
    std::string lower = strayId();
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const fs::path notCanonical = oldFolder(lower);
    const fs::path other = oldFolder("notes");

    show();
    tallowmark::MemoFolder::waitForRemovals();

    EXPECT_FALSE(fs::exists(fs::symlink_status(gone)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    for (const fs::path& stays : {keptFolder, beingMade, zip, notCanonical, other})
        EXPECT_TRUE(fs::exists(stays)) << stays;
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Kept"});
}

// A store that did not load whole cannot tell which memos are gone: a collection kept aside, or
// no collection at all (a new store beside old media), removes no folder.
TEST_F(StrayFolderTest, AStoreThatDidNotLoadWholeRemovesNoFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
    };
    for (const Case& given : {Case{"kept aside", std::string("[{\"not\": \"a memo\"")},
                              Case{"no collection", std::nullopt}}) {
        SCOPED_TRACE(given.name);
        auto& preferences = foundation::Preferences::standard();
        if (given.stored)
            preferences.setData(tallowmark::Memo::kStorageKey, *given.stored);
        else
            preferences.remove(tallowmark::Memo::kStorageKey);
        const fs::path folder = oldFolder(strayId());
        testing::internal::CaptureStderr();
        show();
        tallowmark::MemoFolder::waitForRemovals();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::exists(folder / "picture.jpg"));
        host.reset();
    }
}

}  // namespace
