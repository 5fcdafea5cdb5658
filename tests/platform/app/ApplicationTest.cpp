#include "platform/app/Application.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes into the delegate's vector through a pointer, so what the scene built by the factory is
// handed shows up in the fixture.
struct RecordingScene : app::SceneDelegate {
    std::vector<std::string>* seen;
    explicit RecordingScene(std::vector<std::string>* s) : seen(s) {}
    void performActionForShortcutItem(const app::ShortcutItem& item) override {
        seen->push_back(item.type);
    }
};

struct TestDelegate : app::ApplicationDelegate {
    std::vector<std::string> seen;
    std::optional<app::ShortcutItem> launchItem;
    app::SceneConfiguration configurationForConnectingScene(
        const app::SceneConnectionOptions& options) override {
        // Keeps the launch action from the connection options, so a test can see it arrived here
        // rather than at the scene.
        launchItem = options.shortcutItem;
        return {"Test", "window-application",
                [this] { return std::make_unique<RecordingScene>(&seen); }};
    }
};

class ApplicationTest : public ::testing::Test {
  protected:
    TestDelegate delegate;
    app::Application& application = app::Application::shared();
    int activations = 0;

    void SetUp() override {
        // The application is one shared object, so resetting it before and after each test keeps
        // one test's delegate, scene and actions out of the next. The reset in TearDown also runs
        // before the fixture's delegate is destroyed.
        application.resetForTests();
        application.setDelegate(&delegate);
        application.setActivateWindow([this] { ++activations; });
        application.setShortcutItems(
            {app::launchShortcutItem("todo"), app::launchShortcutItem("record")});
    }
    void TearDown() override { application.resetForTests(); }
};

TEST_F(ApplicationTest, RequestsReachTheSceneDelegateOnlyWhenUnderstood) {
    application.connectScene({});
    struct Case {
        const char* request;
        std::vector<std::string> seen;
        int activations;
    };
    // A trailing newline is accepted, but names must match the installed list exactly. A different
    // case, a path or an unknown verb neither reaches the scene nor raises the window, while
    // "open" only raises it.
    const Case cases[] = {
        {"action record\n", {"record"}, 1},
        {"action todo", {"todo"}, 1},
        {"open", {}, 1},
        {"action remind", {}, 0},  // not in the installed list
        {"action Record", {}, 0},
        {"action ../x", {}, 0},
        {"delete everything", {}, 0},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        delegate.seen.clear();
        activations = 0;
        application.handleRequest(c.request);
        EXPECT_EQ(delegate.seen, c.seen) << c.request;
        EXPECT_EQ(activations, c.activations) << c.request;
    }
}

TEST_F(ApplicationTest, SceneConnectionHandsTheLaunchActionToTheDelegateOnly) {
    // The launch action goes to configurationForConnectingScene through the connection options and
    // is not also replayed to the scene's shortcut handler.
    application.connectScene({app::launchShortcutItem("record")});
    ASSERT_TRUE(delegate.launchItem.has_value());
    EXPECT_EQ(std::any_cast<std::string>(delegate.launchItem->userInfo.at("name")), "record");
    EXPECT_TRUE(delegate.seen.empty());
    EXPECT_EQ(application.sceneConfigurationName(), "Test");
}

TEST_F(ApplicationTest, QuickActionBeforeASceneIsConnectedIsDropped) {
    // No scene has been connected, so there is nothing to deliver the action to.
    application.handleRequest("action record");
    EXPECT_TRUE(delegate.seen.empty());
}

TEST(OpenURL, RefusesEverythingButWebAddresses) {
    EXPECT_FALSE(app::Application::openURL("file:///etc/passwd"));
    EXPECT_FALSE(app::Application::openURL("app-settings:"));
    EXPECT_FALSE(app::Application::openURL("not a url at all"));
}

}  // namespace
