#include "platform/app/SingleInstance.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QTemporaryDir>
#include <future>
#include <string>
#include <vector>

namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString socketPath() const { return dir.path() + "/instance.sock"; }

    // The second start runs on its own thread, as it would in its own process, while this
    // thread runs the first start's event loop until the answer is in.
    bool sendWhilePumping(const app::SingleInstance& second, const std::string& request) {
        auto answer = std::async(std::launch::async, [&] { return second.sendToPrimary(request); });
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return answer.get();
    }
};

TEST_F(SingleInstanceTest, FirstStartBecomesPrimaryAndSecondHandsOverItsRequest) {
    app::SingleInstance first(socketPath());
    std::vector<std::string> received;
    first.onRequest([&](const std::string& request) { received.push_back(request); });
    ASSERT_TRUE(first.becomePrimary());

    app::SingleInstance second(socketPath());
    EXPECT_FALSE(second.becomePrimary());
    EXPECT_TRUE(sendWhilePumping(second, "action record"));
    EXPECT_TRUE(sendWhilePumping(second, "open"));

    EXPECT_EQ(received, (std::vector<std::string>{"action record", "open"}));
}

TEST_F(SingleInstanceTest, SocketLeftByADeadProgramDoesNotBlockTheNextStart) {
    {
        // A server that is gone but whose socket file stays behind.
        QLocalServer stale;
        stale.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(stale.listen(socketPath()));
    }
    app::SingleInstance next(socketPath());
    EXPECT_TRUE(next.becomePrimary());
}

TEST_F(SingleInstanceTest, NoRunningProgramMeansTheRequestIsNotTaken) {
    app::SingleInstance lone(socketPath());
    EXPECT_FALSE(lone.sendToPrimary("open", 200));
}

TEST_F(SingleInstanceTest, OverlongRequestIsDroppedWithoutReachingTheHandler) {
    app::SingleInstance first(socketPath());
    int calls = 0;
    first.onRequest([&](const std::string&) { ++calls; });
    ASSERT_TRUE(first.becomePrimary());
    app::SingleInstance second(socketPath());
    std::string huge(app::SingleInstance::kMaxRequestBytes * 4, 'a');
    EXPECT_FALSE(sendWhilePumping(second, huge));
    EXPECT_EQ(calls, 0);
}

TEST(SingleInstanceDefaultPath, DependsOnTheDataFolder) {
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/one");
    QString one = app::SingleInstance::defaultSocketPath();
    qputenv("XDG_DATA_HOME", "/tmp/two");
    QString two = app::SingleInstance::defaultSocketPath();
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_NE(one, two);
    EXPECT_TRUE(one.endsWith(".sock"));
}

}  // namespace
