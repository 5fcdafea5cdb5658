// A memo sent while the disk is full is kept on screen, and the conversation tells why it is not
// saved yet.

#include <gtest/gtest.h>

#include "Tallowmark/app/Main.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "support/FreshData.hpp"
#include "support/FullDisk.hpp"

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

}  // namespace
