// A memo sent while the disk is full is kept on screen, and the conversation tells why it is not
// saved yet; a memo kept aside at start is told once.

#include <gtest/gtest.h>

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

class StoreProblemAlertTest : public testsupport::FreshData {};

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

}  // namespace
