/*
 * Records, through a notification observer, every host-activity notice posted on the bus.
 * HostActivity is a state machine that posts only when its state changes, and HostNotices feeds it
 * from a real window's activation and minimise events. The step table applies events one at a time
 * and lists exactly what each must post, repeats included.
 */
#include "platform/app/HostNotices.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"

namespace {

using app::HostActivity;

class HostNoticesTest : public testing::Test {
  protected:
    std::vector<std::string> posted;
    foundation::Observers observers;

    void SetUp() override {
        for (const char* name : {HostActivity::kDidEnterBackground, HostActivity::kWillResignActive,
                                 HostActivity::kDidBecomeActive}) {
            // Each observer appends the notice's name, so the order of posts across all three
            // names is kept.
            observers.observe(
                name, [this](const foundation::Notification& n) { posted.push_back(n.name); });
        }
    }
};

TEST_F(HostNoticesTest, EachChangeOfStateIsPostedOnce) {
    struct Step {
        void (HostActivity::*event)();
        std::vector<std::string> posts;
    };
    // A repeated event posts nothing. Minimising from active posts both resigning and entering the
    // background, but from inactive only the background notice. Restoring posts nothing, and the
    // activation after it posts becoming active.
    const std::vector<Step> steps = {
        {&HostActivity::activated, {}},
        {&HostActivity::deactivated, {"HostWillResignActive"}},
        {&HostActivity::deactivated, {}},
        {&HostActivity::activated, {"HostDidBecomeActive"}},
        {&HostActivity::minimised, {"HostWillResignActive", "HostDidEnterBackground"}},
        {&HostActivity::deactivated, {}},
        {&HostActivity::minimised, {}},
        {&HostActivity::restored, {}},
        {&HostActivity::activated, {"HostDidBecomeActive"}},
        {&HostActivity::deactivated, {"HostWillResignActive"}},
        {&HostActivity::minimised, {"HostDidEnterBackground"}},
        {&HostActivity::activated, {"HostDidBecomeActive"}},
    };
    HostActivity activity;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        posted.clear();
        (activity.*steps[i].event)();
        EXPECT_EQ(posted, steps[i].posts) << "step " << i;
    }
}

TEST_F(HostNoticesTest, WindowEventsReachTheBus) {
    QWidget window;
    app::HostNotices notices(window);
    // The deactivation comes first, so the minimise that follows posts only the background notice,
    // matching the step table.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    window.setWindowState(Qt::WindowMinimized);  // sends the state change itself
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(posted, (std::vector<std::string>{"HostWillResignActive", "HostDidEnterBackground",
                                                "HostDidBecomeActive"}));
}

}  // namespace
