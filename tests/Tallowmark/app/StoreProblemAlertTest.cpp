// A memo sent while the disk is full is kept on screen, and the conversation tells why it is not
// saved yet; a memo kept aside at start is told once.

#include <gtest/gtest.h>

#include <filesystem>

#include "Tallowmark/app/Main.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/FullDisk.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::Main;
using tallowmark::Memo;

class StoreProblemAlertTest : public testsupport::FreshData {
  protected:
    void send(ui::TestHost& host, const std::string& text) {
        ASSERT_TRUE(host.type(ui::byId("composer.editor"), text));
        ASSERT_TRUE(host.tap(ui::byId("composer.send")));
        host.pump();
    }
    // Every alert on screen, dismissed one by one; how many there were.
    static int dismissAll(ui::TestHost& host) {
        int shown = 0;
        while (host.alertShown() && shown < 100) {
            EXPECT_TRUE(host.tapAlertButton("OK"));
            host.pump();
            ++shown;
        }
        return shown;
    }
};

TEST_F(StoreProblemAlertTest, AMemoThatCannotBeSavedIsToldInTheConversation) {
    foundation::setLanguageForTests("en");
    ui::TestHost host;
    Main& screen = host.show<Main>();
    host.pump();
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    EXPECT_FALSE(host.alertShown());
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        ASSERT_TRUE(host.type(ui::byId("composer.editor"), "Written on a full disk"));
        ASSERT_TRUE(host.tap(ui::byId("composer.send")));
        host.pump();
        EXPECT_FALSE(foundation::Preferences::standard().flush());
        host.pump();
    }
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.alertTitle(), "Memos not saved");
    EXPECT_TRUE(host.exists(ui::byText("Written on a full disk")));
    ASSERT_EQ(screen.memoList().items().size(), 1u);
    EXPECT_TRUE(foundation::Preferences::standard().flush());
}

// A memo row that cannot be read is kept aside at start, and the window says so once: where it
// is kept, while the other memos are shown.
TEST_F(StoreProblemAlertTest, AMemoKeptAsideIsToldInTheWindowOnce) {
    foundation::setLanguageForTests("en");
    auto& prefs = foundation::Preferences::standard();
    prefs.setData(Memo::kStorageKey, tallowmark::encodeMemoItems(testsupport::mixedCollection(3)));
    prefs.keepAsElementsLater(Memo::kStorageKey);
    prefs.replaceElementLater(Memo::kStorageKey, 1, "{\"id\":garbage");
    ASSERT_TRUE(prefs.flush());
    foundation::Preferences::resetStandardForTests();

    testing::internal::CaptureStderr();
    ui::TestHost host;
    Main& screen = host.show<Main>();
    host.pump();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.alertTitle(), "Memos kept aside");
    EXPECT_NE(screen.memoList().storeNotice().find("88888-88888.unreadable-20240506T120000Z-row2"),
              std::string::npos);
    EXPECT_EQ(screen.memoList().items().size(), 2u);
    ASSERT_TRUE(host.tapAlertButton("OK"));
    host.pump();
    EXPECT_FALSE(host.alertShown());

    screen.memoList().load();  // nothing more is kept aside: nothing more is said
    host.pump();
    EXPECT_FALSE(host.alertShown());
    EXPECT_EQ(screen.memoList().items().size(), 2u);
}

// However often the retries fail, a run of failed saves shows one alert, and it goes away by
// itself once the memos are saved; the next run of failures shows one again.
TEST_F(StoreProblemAlertTest, ARunOfFailedSavesShowsOneAlertThatGoesOnceSaved) {
    foundation::setLanguageForTests("en");
    ui::TestHost host;
    host.show<Main>();
    host.pump();
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        for (int i = 0; i < 4; ++i) {
            send(host, "Written on a full disk " + std::to_string(i));
            EXPECT_FALSE(foundation::Preferences::standard().flush());
            host.pump();
        }
        ASSERT_TRUE(host.alertShown());
        EXPECT_EQ(host.alertTitle(), "Memos not saved");
        EXPECT_FALSE(foundation::Preferences::standard().flush());
        host.pump();
    }
    EXPECT_TRUE(foundation::Preferences::standard().flush());
    host.pump();
    EXPECT_FALSE(host.alertShown()) << "the alert outlived the recovery";
    EXPECT_EQ(dismissAll(host), 0);

    {
        testsupport::FullDisk full;
        send(host, "Once more on a full disk");
        EXPECT_FALSE(foundation::Preferences::standard().flush());
        host.pump();
        EXPECT_EQ(dismissAll(host), 1);
        // Dismissed, the episode stays told: further failures show nothing new.
        send(host, "And again");
        EXPECT_FALSE(foundation::Preferences::standard().flush());
        host.pump();
        EXPECT_FALSE(host.alertShown());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(foundation::Preferences::standard().flush());
}

// With the store unopenable, a typed memo is refused with the reason and stays in the composer;
// nothing is shown that would be gone at the next start.
TEST_F(StoreProblemAlertTest, WhileTheStoreCannotBeOpenedANewMemoIsRefusedWithTheReason) {
    foundation::setLanguageForTests("en");
    {
        ui::TestHost host;
        host.show<Main>();
        host.pump();
        send(host, "Stored before");
        ASSERT_TRUE(foundation::Preferences::standard().flush());
    }
    foundation::Preferences::resetStandardForTests();
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        foundation::Preferences::resetStandardForTests();
        ASSERT_TRUE(foundation::Preferences::standard().openProblem());
        ui::TestHost host;
        Main& screen = host.show<Main>();
        host.pump();
        ASSERT_TRUE(host.alertShown());
        EXPECT_EQ(host.alertTitle(), Memo::kStoreProblemOpenTitle);
        EXPECT_TRUE(host.exists(ui::byTextContaining("start Tallowmark again")));
        // The disk has room: the session's file-size limit is what stops the store.
        EXPECT_TRUE(host.exists(ui::byTextContaining(
            "(its file-size limit, ulimit -f): raise that limit and start Tallowmark again.")));
        EXPECT_FALSE(host.exists(ui::byTextContaining("free some space")));
        EXPECT_EQ(dismissAll(host), 1);

        send(host, "Typed while it cannot open");
        ASSERT_TRUE(host.alertShown());
        EXPECT_EQ(host.alertTitle(), Memo::kStoreProblemOpenTitle);
        EXPECT_TRUE(host.exists(ui::byTextContaining("no new memo can be added")));
        EXPECT_EQ(dismissAll(host), 1);
        EXPECT_TRUE(screen.memoList().items().empty());
        EXPECT_EQ(host.textOf(ui::byId("composer.editor")), "Typed while it cannot open");
    }
    testing::internal::GetCapturedStderr();
    foundation::Preferences::resetStandardForTests();
    Memo reopened{tallowmark::FolderItem{}};
    ASSERT_EQ(reopened.items().size(), 1u);
    EXPECT_EQ(reopened.items()[0].text, "Stored before");
}

// A folder where the store's file belongs keeps the store from opening: the alert names the folder
// and asks for it to be moved, not for space on a disk that has plenty.
TEST_F(StoreProblemAlertTest, AFolderInTheStoresPlaceIsNamedAsTheCause) {
    foundation::setLanguageForTests("en");
    const std::filesystem::path store = dataHome / "tallowmark/preferences.sqlite3";
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    testing::internal::CaptureStderr();
    for (const char* companion : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + companion);
    std::filesystem::create_directories(store / "inside");
    foundation::Preferences::resetStandardForTests();
    ASSERT_TRUE(foundation::Preferences::standard().openProblem());
    {
        ui::TestHost host;
        host.show<Main>();
        host.pump();
        ASSERT_TRUE(host.alertShown());
        EXPECT_EQ(host.alertTitle(), Memo::kStoreProblemOpenTitle);
        EXPECT_TRUE(host.exists(ui::byTextContaining(
            "a folder stands where the store's file belongs (" + store.string() +
            "): move that folder elsewhere and start Tallowmark again.")));
        EXPECT_FALSE(host.exists(ui::byTextContaining("free some space")));
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_directory(store / "inside"));
    std::filesystem::remove_all(store);
    foundation::Preferences::resetStandardForTests();
}

}  // namespace
