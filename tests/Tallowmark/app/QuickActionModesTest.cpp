// Quick actions the composer answers (to-do list, location), chosen from the desktop entry while
// bulk edit or the search panel has the composer's place: the mode ends and the action runs.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/app/TallowmarkApp.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "platform/app/Application.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

// The fixture gives each test its own TallowmarkApp and installs its delegate on the shared
// Application. It then wires the scene, shortcut items and screens, and stores one memo, "hello".
// The shared Application is reset in both SetUp and TearDown, so no state carries over from one
// test to the next.
class QuickActionModesTest : public apptest::ConversationFixture {
  protected:
    tallowmark::TallowmarkApp program;
    app::Application& application = app::Application::shared();

    void SetUp() override {
        ConversationFixture::SetUp();
        application.resetForTests();
        application.setDelegate(&program.appDelegate());
        application.connectScene({});
        tallowmark::TallowmarkApp::installShortcutItems();
        tallowmark::connectScreens();
        store({memo("1", "hello")});
    }
    void TearDown() override {
        application.resetForTests();
        // The composer's editors and the row editor are reached through static accessors. They are
        // cleared here so that no editor from this test is still set when the next test starts.
        tallowmark::AddMemo::editors() = {};
        tallowmark::Main::rowEditor() = nullptr;
        ConversationFixture::TearDown();
    }
    // Runs three rounds of pumping and finishing animations, then pumps once more. Work queued
    // when one animation ends can start another, and the extra rounds let that run out too.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            host->pump();
            host->finishAnimations();
        }
        host->pump();
    }
};

TEST_F(QuickActionModesTest, AnActionDuringBulkEditOrSearchLeavesThatModeAndRuns) {
    struct Mode {
        const char* name;
        std::function<void()> enter;
        std::function<bool(tallowmark::Main&)> isOn;
    };
    // Each mode is entered through the UI and read back from Main, so the test can check both that
    // it starts and that it ends.
    const Mode modes[] = {
        {"bulk edit", [this] { ASSERT_TRUE(host->tap(ui::byId("nav.edit"))); },
         [](tallowmark::Main& s) { return s.isEdit(); }},
        {"search", [this] { ASSERT_TRUE(host->focus(ui::byId("search.field"))); },
         [](tallowmark::Main& s) { return s.isSearching(); }},
    };
    struct Action {
        const char* name;
        std::function<bool()> ran;
    };
    const Action actions[] = {
        {"todo", [this] { return host->exists(ui::byId("todo.done")); }},
        {"location", [this] { return host->alertShown() && host->alertTitle() == "Location"; }},
    };
    for (const Mode& mode : modes) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(mode.name) + " / " + action.name);
            show();
            host->host().makeForeground();
            mode.enter();
            host->pump();
            ASSERT_TRUE(mode.isOn(*screen));
            // The mode must have taken the composer's place. A non-null composer afterwards then
            // shows that the action brought the composer back.
            ASSERT_EQ(screen->composer(), nullptr);

            application.handleRequest(std::string("action ") + action.name);
            settle();
            EXPECT_FALSE(mode.isOn(*screen));
            EXPECT_NE(screen->composer(), nullptr);
            EXPECT_TRUE(action.ran());
            // Drops the host so that show() builds a fresh screen for the next mode and action
            // pair.
            host.reset();
        }
    }
}

}  // namespace
