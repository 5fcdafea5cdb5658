/*
 * Exercises presentTextInputAlert, which shows a titled alert with one text field above the
 * topmost view controller and answers its buttons by posting notifications. The fixture observes
 * every name involved and records each post's name, object text and whether an object was
 * attached. OK posts the given name with the field text as typed or prefilled; Cancel posts
 * RECORD_RESUME only for RECORD_NAME; with no foreground window nothing is shown, kept or posted.
 */
#include "Tallowmark/bridges/TextInputAlert.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tallowmark/bridges/TopViewController.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"

namespace {

// One received notification; hasObject tells a post carrying text apart from a bare one.
struct Posted {
    std::string name;
    std::string text;
    bool hasObject;
};

class TextInputAlertTest : public testsupport::ManualTime {
  protected:
    ui::TestHost host;
    foundation::Observers observers;
    std::vector<Posted> posted;

    void SetUp() override {
        ManualTime::SetUp();
        foundation::setLanguageForTests("en");
        host.show([] { return ui::Spacer(); });
        host.host().makeForeground();
        // RECORD_RESUME is observed too, since it is the one name posted by Cancel rather than
        // handed to the alert.
        for (const char* name :
             {"RECORD_NAME", "RECORD_RESUME", "RECORD_RENAME", "LocationName", "InputImageNAME"}) {
            observers.observe(name, [this](const foundation::Notification& n) {
                posted.push_back({n.name, n.objectText(), n.object.has_value()});
            });
        }
    }
};

TEST_F(TextInputAlertTest, OkPostsTheNameWithTheEnteredTextUnchanged) {
    tallowmark::presentTextInputAlert("Location", "Remark", "LocationName", "");
    host.pump();
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.alertTitle(), "Location");
    ASSERT_TRUE(host.typeInAlert("  by the river "));
    ASSERT_TRUE(host.tapAlertButton("OK"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "LocationName");
    // Leading and trailing spaces survive, so the text is posted untrimmed.
    EXPECT_EQ(posted[0].text, "  by the river ");
    EXPECT_FALSE(host.alertShown());
}

TEST_F(TextInputAlertTest, PrefilledTextIsPostedEvenWhenClearedToEmpty) {
    tallowmark::presentTextInputAlert("Name", "", "RECORD_RENAME", "Old name");
    host.pump();
    // Without any typing, OK posts the prefilled text.
    ASSERT_TRUE(host.tapAlertButton("OK"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].text, "Old name");

    posted.clear();
    tallowmark::presentTextInputAlert("Name", "", "InputImageNAME", "Caption");
    host.pump();
    ASSERT_TRUE(host.clearText(ui::byId("alert.field")));
    ASSERT_TRUE(host.tapAlertButton("OK"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "InputImageNAME");
    // Clearing the field still posts, with an empty string as its object rather than no object.
    EXPECT_EQ(posted[0].text, "");
    EXPECT_TRUE(posted[0].hasObject);
}

TEST_F(TextInputAlertTest, CancelResumesOnlyARecordingBeingNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> posts;
    };
    // Only a recording being named is resumed on Cancel; every other name posts nothing at all.
    const Case cases[] = {{"RECORD_NAME", {"RECORD_RESUME"}},
                          {"RECORD_RENAME", {}},
                          {"LocationName", {}},
                          {"InputImageNAME", {}}};
    for (const Case& c : cases) {
        posted.clear();
        tallowmark::presentTextInputAlert("Name", "", c.name, "");
        host.pump();
        ASSERT_TRUE(host.tapAlertButton("Cancel")) << c.name;
        std::vector<std::string> names;
        for (const auto& p : posted)
            names.push_back(p.name);
        EXPECT_EQ(names, c.posts) << c.name;
        // Any post made on Cancel is bare, with no object attached.
        for (const auto& p : posted)
            EXPECT_FALSE(p.hasObject) << c.name;
    }
}

TEST_F(TextInputAlertTest, ShowsAboveAPresentedSheet) {
    auto presented = std::make_shared<bool>(true);
    host.show([presented] {
        return ui::Spacer().sheet(ui::Binding<bool>([presented] { return *presented; },
                                                    [presented](bool on) { *presented = on; }),
                                  [] { return ui::Text("Sheet content"); });
    });
    host.pump();
    ASSERT_TRUE(host.exists(ui::byText("Sheet content")));
    // Here the topmost controller is the sheet; after presenting, the alert must take its place,
    // and OK must leave the sheet showing.
    ui::Node* before = tallowmark::topMostViewController(host.host());
    tallowmark::presentTextInputAlert("Name", "", "RECORD_RENAME", "x");
    host.pump();
    ASSERT_TRUE(host.alertShown());
    EXPECT_NE(tallowmark::topMostViewController(host.host()), before);
    ASSERT_TRUE(host.tapAlertButton("OK"));
    EXPECT_TRUE(host.exists(ui::byText("Sheet content")));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].text, "x");
}

TEST(TextInputAlertWithoutWindow, ShowsAndPostsNothing) {
    // No host exists in this test: there is no window in front.
    ASSERT_EQ(ui::Host::foreground(), nullptr);
    foundation::Observers observers;
    int posts = 0;
    observers.observe("LocationName", [&](const foundation::Notification&) { ++posts; });
    tallowmark::presentTextInputAlert("Location", "Remark", "LocationName", "");
    // Nothing was kept for a window that comes up later.
    ui::TestHost later;
    later.show([] { return ui::Spacer(); });
    later.host().makeForeground();
    later.pump();
    // Checked after a pump, so a presentation deferred to the new window would have had its chance
    // to appear.
    EXPECT_FALSE(later.alertShown());
    EXPECT_EQ(posts, 0);
}

}  // namespace
