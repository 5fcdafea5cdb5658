// The settings sheet: the stored switch, the review dialog and the pages shipped with the program.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "Tallowmark/app/MoreFunction.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/app/StoreReview.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestKeys.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

using tallowmark::MoreFunction;

// Every test in this fixture starts with one stored memo and the conversation on screen; the
// settings sheet is reached only through the helpers below.
class SettingsSheetTest : public apptest::ConversationFixture {
  protected:
    // The memo is stored before show(), so the screen opens over a store that already holds it.
    void SetUp() override {
        ConversationFixture::SetUp();
        store({memo("1", "hello")});
        show();
    }
    void TearDown() override {
        // Tests set TALLOWMARK_CLOUD_DIR with setenv, which lasts for the whole process; it is
        // cleared here so that a later test does not start with a cloud folder it never asked for.
        unsetenv("TALLOWMARK_CLOUD_DIR");
        ConversationFixture::TearDown();
    }
    // These helpers are void because gtest's ASSERT macros can only return from a void function; a
    // failed ASSERT here ends only the helper, and the calling test goes on.
    void openSettings() {
        ASSERT_TRUE(host->tap(ui::byId("nav.settings")));
        ASSERT_TRUE(host->exists(ui::byId("settings")));
    }
    void closeSettings() {
        ASSERT_TRUE(host->tap(ui::byId("settings.close")));
        ASSERT_FALSE(host->exists(ui::byId("settings")));
    }
    // Posts the same notification the sheet registers for, through the process-wide default
    // center, so it still reaches that registration after the sheet has closed.
    static void postScoreNotice() {
        foundation::NotificationCenter::defaultCenter().post(
            tallowmark::NotificationName::ShowScoreView);
    }
};

TEST_F(SettingsSheetTest, TheCloudSwitchIsStoredAndShownAgain) {
    auto& preferences = foundation::Preferences::standard();
    // The switch can be turned on only while a cloud folder is set, so one is pointed at the
    // test's data home before the sheet opens.
    setenv("TALLOWMARK_CLOUD_DIR", (dataHome / "cloud").c_str(), 1);
    openSettings();
    auto* sheet = screen->findChild<MoreFunction>("settings");
    ASSERT_NE(sheet, nullptr);
    // Nothing is stored yet, so the sheet shows the default, which is on.
    EXPECT_TRUE(sheet->isiCloud()) << "syncing runs until it is switched off";
    ASSERT_TRUE(host->tap(ui::byId("settings.icloud")));
    EXPECT_EQ(preferences.boolean("iCloud"), false);
    EXPECT_TRUE(tallowmark::CloudManager::isSwitchedOff());
    closeSettings();

    openSettings();
    sheet = screen->findChild<MoreFunction>("settings");
    EXPECT_FALSE(sheet->isiCloud()) << "shown as stored";
    ASSERT_TRUE(host->tap(ui::byId("settings.icloud")));
    EXPECT_EQ(preferences.boolean("iCloud"), true);
    closeSettings();
    // Stored directly while the sheet is closed, so the next open must show the stored value
    // rather than whatever the last tap left behind.
    preferences.setBoolean("iCloud", false);
    openSettings();
    EXPECT_FALSE(screen->findChild<MoreFunction>("settings")->isiCloud());
}

// Without a cloud folder nothing syncs, whatever is stored: the switch shows off, cannot be
// turned on, and the sheet says what turns syncing on.
TEST_F(SettingsSheetTest, WithoutACloudFolderTheSwitchShowsOffAndSaysWhatTurnsSyncingOn) {
    unsetenv("TALLOWMARK_CLOUD_DIR");
    auto& preferences = foundation::Preferences::standard();
    // First with nothing stored (the empty optional skips setBoolean), then with true stored; in
    // both cases the switch shows off, and the stored value is left exactly as it was.
    for (std::optional<bool> stored : {std::optional<bool>(), std::optional<bool>(true)}) {
        if (stored)
            preferences.setBoolean("iCloud", *stored);
        openSettings();
        auto* sheet = screen->findChild<MoreFunction>("settings");
        ASSERT_NE(sheet, nullptr);
        EXPECT_FALSE(sheet->isiCloud());
        EXPECT_TRUE(host->exists(ui::byId("settings.icloud.none")));
        // The tap's result is not asserted: the test only checks that the disabled switch stays
        // off and that nothing is written.
        host->tap(ui::byId("settings.icloud"));
        EXPECT_FALSE(sheet->isiCloud()) << "a disabled switch stays off";
        EXPECT_EQ(preferences.boolean("iCloud"), stored);
        closeSettings();
    }
}

// Copying the link says it was copied.
TEST_F(SettingsSheetTest, CopyingTheLinkSaysSo) {
    foundation::Preferences::standard().setString(MoreFunction::kShareLinkKey,
                                                  "https://example.org/tallowmark");
    openSettings();
    ASSERT_TRUE(host->tap(ui::byId("settings.row0")));
    // No notice shows after the share sheet opens, so the "Link copied" checked below can only
    // come from the copy.
    EXPECT_EQ(ui::shownNotice(host->host()), "");
    ASSERT_TRUE(host->tap(ui::byId("settings.copylink")));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "https://example.org/tallowmark");
    EXPECT_EQ(ui::shownNotice(host->host()), "Link copied");
}

// The cards span the sheet but for their margins, so that every label is shown whole.
TEST_F(SettingsSheetTest, TheCardsSpanTheSheetAndShowTheirLabelsWhole) {
    openSettings();
    auto sheet = host->frame(ui::byId("settings"));
    auto toggle = host->frame(ui::byId("settings.icloud"));
    ASSERT_TRUE(sheet && toggle);
    // The switch's right edge must lie within 60 units of the sheet's right edge; for a sheet
    // whose right edge is at 400, the toggle must reach past 340.
    EXPECT_GT(toggle->right(), sheet->right() - 60) << "the switch sits at the card's far end";
    for (const char* key : {"iCloud", "Terms of use", "Privacy policy"}) {
        const std::string word = foundation::localized(key);
        auto label = host->frame(ui::byText(word));
        ASSERT_TRUE(label) << key;
        // The half unit allows for rounding between layout and measurement; a frame 119.8 wide
        // still passes against a measured width of 120.3.
        EXPECT_GE(label->width() + 0.5,
                  ui::measureText(word, ui::Font::body(), std::nullopt).width())
            << key << " is cut short";
    }
}

TEST_F(SettingsSheetTest, ReviewNoticeWorksOnceTheSheetHasAppearedAndStoresScoreOK) {
    // The notice's registration outlives the sheet for the rest of the process, so this test
    // only counts dialogs from here on.
    auto& preferences = foundation::Preferences::standard();
    openSettings();
    // The count is read only after the sheet opens, so dialogs requested by earlier tests in the
    // process do not shift the expected numbers.
    int shown = app::StoreReview::requestsShown();
    ASSERT_TRUE(host->tap(ui::byId("settings.row1")));
    EXPECT_EQ(app::StoreReview::requestsShown(), shown + 1);
    EXPECT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Enjoying Tallowmark?");
    // Tapping the row shows the dialog but leaves scoreOK unset; only the notice path, checked at
    // the end, stores it.
    EXPECT_FALSE(preferences.boolean("scoreOK").has_value()) << "Grade never stores it";
    ASSERT_TRUE(host->tapAlertButton("OK"));
    closeSettings();

    // The sheet is already closed, yet the notice still raises a second dialog and stores scoreOK
    // as true.
    postScoreNotice();
    host->pump();
    EXPECT_EQ(app::StoreReview::requestsShown(), shown + 2);
    EXPECT_EQ(preferences.boolean("scoreOK"), true);
}

TEST_F(SettingsSheetTest, TermsAndPrivacyOpenThePagesShippedWithTheProgram) {
    openSettings();
    ASSERT_TRUE(host->tap(ui::byId("settings.terms")));
    EXPECT_TRUE(host->exists(ui::byTextContaining("Tallowmark — Terms of use")));
    ASSERT_TRUE(host->tap(ui::byId("settings.page.close")));
    EXPECT_FALSE(host->exists(ui::byTextContaining("Tallowmark — Terms of use")));
    ASSERT_TRUE(host->tap(ui::byId("settings.privacy")));
    EXPECT_TRUE(host->exists(ui::byTextContaining("Tallowmark — Privacy policy")));
}

TEST(SettingsAddresses, OnlyPlainPageNamesAreShippedPages) {
    // Only the three default addresses resolve to shipped pages; every address in the refused list
    // yields nothing.
    EXPECT_TRUE(MoreFunction::shippedPage(MoreFunction::kDefaultTerms).has_value());
    EXPECT_TRUE(MoreFunction::shippedPage(MoreFunction::kDefaultPrivacy).has_value());
    EXPECT_TRUE(MoreFunction::shippedPage(MoreFunction::kDefaultShareLink).has_value());
    for (const char* refused : {"tallowmark:../assets/colors", "tallowmark:", "tallowmark:none",
                                "https://example.org/terms", "tallowmark:Terms"})
        EXPECT_FALSE(MoreFunction::shippedPage(refused).has_value()) << refused;
}

// The page view wraps the text to the sheet's width; a line break inside a paragraph would end
// its lines raggedly wherever the file's author happened to break them.
TEST(SettingsAddresses, ShippedPagesHoldEachParagraphOnOneLine) {
    for (const char* address : {MoreFunction::kDefaultTerms, MoreFunction::kDefaultPrivacy,
                                MoreFunction::kDefaultShareLink}) {
        std::string page = MoreFunction::shippedPage(address).value();
        // Visits every newline in the page, each search starting just past the previous match.
        for (std::size_t at = page.find('\n'); at != std::string::npos;
             at = page.find('\n', at + 1)) {
            // A newline is allowed as the page's last character, before another newline, or right
            // after one. In "a\n\nb" both newlines pass; in "a\nb" the single newline fails.
            bool endsParagraph =
                at + 1 == page.size() || page[at + 1] == '\n' || (at > 0 && page[at - 1] == '\n');
            EXPECT_TRUE(endsParagraph) << address << ": a line ends inside a paragraph at "
                                       << page.substr(at > 30 ? at - 30 : 0, 40);
        }
    }
}

TEST_F(SettingsSheetTest, TheShareSheetOffersTheStoredLink) {
    foundation::Preferences::standard().setString(MoreFunction::kShareLinkKey,
                                                  "https://example.org/tallowmark");
    openSettings();
    ASSERT_TRUE(host->tap(ui::byId("settings.row0")));
    EXPECT_TRUE(host->exists(ui::byText("https://example.org/tallowmark")));
}

// The "Share Tallowmark" sheet closes by its Close button, by Escape and by a click on the dimmed
// window above it; its Open shows the shipped page on top of it.
TEST_F(SettingsSheetTest, TheShareSheetHasEveryWayOut) {
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close", [this] { ASSERT_TRUE(host->tap(ui::byId("settings.share.close"))); }},
        {"Escape", [this] { ui::pressKey(*host, Qt::Key_Escape); }},
        {"the backdrop", [this] { host->tapAt(QPointF(200, 20)); }},
    };
    openSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The share sheet is reopened for each case, since every case closes it.
        ASSERT_TRUE(host->tap(ui::byId("settings.row0")));
        ASSERT_TRUE(host->exists(ui::byId("settings.sharelink")));
        c.close();
        EXPECT_FALSE(host->exists(ui::byId("settings.sharelink")));
        EXPECT_TRUE(host->exists(ui::byId("settings"))) << "the settings stay";
    }
    ASSERT_TRUE(host->tap(ui::byId("settings.row0")));
    ASSERT_TRUE(host->tap(ui::byId("settings.openlink")));
    // Searches only the topmost layer tree, so it tells which view is on top rather than merely
    // whether a view exists anywhere.
    auto onTop = [this](const std::string& id) {
        // holds captures itself by reference so that it can recurse into every child node; it
        // lives only for this call of onTop.
        std::function<bool(ui::Node&)> holds = [&](ui::Node& node) {
            if (node.accessibilityId == id)
                return true;
            for (const auto& child : node.children())
                if (holds(*child))
                    return true;
            return false;
        };
        return holds(*host->host().layerTrees().back());
    };
    EXPECT_TRUE(onTop("settings.page")) << "the page shows over the share sheet";
    // Escape closes only the topmost layer, the page, which leaves the share sheet showing beneath
    // it.
    ui::pressKey(*host, Qt::Key_Escape);
    EXPECT_TRUE(onTop("settings.sharelink")) << "closing the page goes back to the share sheet";
}

}  // namespace
