#pragma once
// A notification centre on a private session bus with the test's own notification server, a
// fresh data folder, the manual clock, and a delegate and sound output that record what they get.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "support/FreshData.hpp"
#include "support/PrivateSessionBus.hpp"
#include "support/TestNotificationServer.hpp"
#include "tests/platform/notify/NotifyTestSupport.hpp"

namespace notifytest {

class RecordingDelegate : public notify::NotificationCenterDelegate {
  public:
    unsigned presentation = notify::kPresentBanner | notify::kPresentSound;
    std::vector<notify::Notification> presented;
    std::vector<double> presentedAt;  // wall clock at each will-present
    std::vector<notify::Response> received;

    void willPresent(const notify::Notification& notification,
                     std::function<void(unsigned)> completion) override {
        presented.push_back(notification);
        presentedAt.push_back(foundation::Clock::now());
        completion(presentation);
    }
    void didReceive(const notify::Response& response, std::function<void()> completion) override {
        received.push_back(response);
        completion();
    }
};

class CenterFixture : public testsupport::FreshData {
  protected:
    std::unique_ptr<testsupport::PrivateSessionBus> bus;
    testsupport::TestNotificationServer server;
    QDBusConnection serverBus{QString()};
    QDBusConnection clientBus{QString()};
    RecordingDelegate delegate;
    std::vector<std::string> sounds;
    std::unique_ptr<notify::NotificationCenter> center;

    void SetUp() override {
        FreshData::SetUp();
        bus = std::make_unique<testsupport::PrivateSessionBus>();
        ASSERT_TRUE(bus->running()) << bus->failure().toStdString();
        serverBus = bus->connect();
        ASSERT_TRUE(server.registerOn(serverBus));
        clientBus = bus->connect();
        center = makeCenter();
    }

    void TearDown() override {
        center.reset();
        server.unregister();
        bus.reset();
        FreshData::TearDown();
    }

    // The program starting: a centre reading the requests on disk, with the delegate set first.
    // Watching the clock listens for logind on the private bus instead of the system's.
    std::unique_ptr<notify::NotificationCenter> makeCenter(bool watchSystemClock = false) {
        notify::NotificationCenter::Options options;
        options.connection = clientBus;
        options.playSound = [this](const std::string& name) { sounds.push_back(name); };
        options.watchSystemClock = watchSystemClock;
        options.systemConnection = clientBus;
        auto made = std::make_unique<notify::NotificationCenter>(options);
        made->setDelegate(&delegate);
        made->start();
        return made;
    }

    // Lets queued writes land and their answers run.
    void settle() {
        do {
            center->flush();
        } while (foundation::MainQueue::runPending() > 0);
    }

    // Adds and waits for the centre's answer; returns the error ("" when accepted).
    std::string add(const notify::Request& request) {
        std::optional<std::string> answer;
        center->add(request, [&](const std::string& error) { answer = error; });
        settle();
        EXPECT_TRUE(answer) << "no answer for " << request.identifier;
        return answer.value_or("no answer");
    }

    // Moves the clock to just before the request's next delivery, then to it.
    void advanceTo(foundation::Date when) {
        double wait = when.unixTime() - foundation::Clock::now();
        ASSERT_GE(wait, 1.0);
        advance(wait - 1.0);
        settle();
        advance(1.0);
        settle();
    }

    bool waitForNotifyCalls(std::size_t count) {
        return testsupport::pumpUntil([&] { return server.calls().size() >= count; });
    }

    std::vector<std::string> identifiers() const {
        std::vector<std::string> ids;
        for (const auto& request : center->pendingRequests())
            ids.push_back(request.identifier);
        return ids;
    }
};

}  // namespace notifytest
