#include "platform/app/SingleInstance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/ManualTime.hpp"

namespace {

class SingleInstanceTest : public testsupport::ManualTime {
  protected:
    QTemporaryDir dir;
    QString socketPath() const { return dir.path() + "/instance.sock"; }
    std::filesystem::path lockPath() const { return dir.path().toStdString() + "/store.lock"; }

    // The second start runs on its own thread, as it would in its own process, while this
    // thread runs the first start's event loop until the answer is in.
    bool sendWhilePumping(const app::SingleInstance& second, const std::string& request) {
        auto answer = std::async(std::launch::async, [&] { return second.sendToPrimary(request); });
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return answer.get();
    }

    // The running program: listening, and keeping the requests it is handed in `received`.
    std::unique_ptr<app::SingleInstance> startFirst() {
        auto first = std::make_unique<app::SingleInstance>(socketPath(), lockPath());
        first->onRequest([this](const std::string& request) { received.push_back(request); });
        EXPECT_TRUE(first->becomePrimary());
        return first;
    }
    std::vector<std::string> received;

    // Runs the event loop until `done` holds. The limit only keeps a broken build from hanging;
    // the tick lets `done` look at things that are no Qt event, such as a pipe.
    static bool pumpUntil(const std::function<bool()>& done) {
        QTimer tick;
        tick.start(5);
        QDeadlineTimer limit(std::chrono::seconds(60));
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }
};

TEST_F(SingleInstanceTest, FirstStartBecomesPrimaryAndSecondHandsOverItsRequest) {
    auto first = startFirst();

    app::SingleInstance second(socketPath(), lockPath());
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
    app::SingleInstance next(socketPath(), lockPath());
    EXPECT_TRUE(next.becomePrimary());
}

// Only this user may hand the program requests: the socket is no one else's to open, from the
// moment it appears, and nothing of its making is left beside it.
TEST_F(SingleInstanceTest, TheSocketIsOpenToItsUserAlone) {
    auto first = startFirst();
    struct stat facts {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &facts), 0);
    EXPECT_TRUE(S_ISSOCK(facts.st_mode));
    EXPECT_EQ(facts.st_uid, ::getuid());
    EXPECT_EQ(facts.st_mode & (S_IRWXG | S_IRWXO), 0u);
    QStringList entries =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries.join(" ").toStdString(), "instance.sock store.lock");
}

TEST_F(SingleInstanceTest, NoRunningProgramMeansTheRequestIsNotTaken) {
    app::SingleInstance lone(socketPath(), lockPath());
    EXPECT_FALSE(lone.sendToPrimary("open", 200));
}

TEST_F(SingleInstanceTest, OverlongRequestIsDroppedWithoutReachingTheHandler) {
    app::SingleInstance first(socketPath(), lockPath());
    int calls = 0;
    first.onRequest([&](const std::string&) { ++calls; });
    ASSERT_TRUE(first.becomePrimary());
    app::SingleInstance second(socketPath(), lockPath());
    std::string huge(app::SingleInstance::kMaxRequestBytes * 4, 'a');
    EXPECT_FALSE(sendWhilePumping(second, huge));
    EXPECT_EQ(calls, 0);
}

TEST_F(SingleInstanceTest, LaterStartNeverRunsBesideAProgramItCannotReach) {
    app::SingleInstance first(socketPath(), lockPath());
    ASSERT_TRUE(first.becomePrimary());
    QLocalServer::removeServer(socketPath());  // the first one can no longer be reached

    app::SingleInstance second(socketPath(), lockPath());
    EXPECT_EQ(second.start("open", 100), app::SingleInstance::Start::unreachable);
    EXPECT_FALSE(second.isListening());
}

TEST_F(SingleInstanceTest, StartHandsTheRequestToTheRunningProgram) {
    app::SingleInstance first(socketPath(), lockPath());
    std::vector<std::string> received;
    first.onRequest([&](const std::string& request) { received.push_back(request); });
    ASSERT_EQ(first.start("open"), app::SingleInstance::Start::primary);

    app::SingleInstance second(socketPath(), lockPath());
    auto outcome = std::async(std::launch::async, [&] { return second.start("action todo"); });
    ASSERT_TRUE(pumpUntil(
        [&] { return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(outcome.get(), app::SingleInstance::Start::handedOver);
    EXPECT_EQ(received, std::vector<std::string>{"action todo"});
}

// A start that takes the store lock first thing, before the application listens, becomes the
// primary once it starts; a later start cannot take the lock and hands its request over.
TEST_F(SingleInstanceTest, AStartThatLockedTheStoreEarlyIsThePrimaryAndTakesLaterRequests) {
    app::SingleInstance first(socketPath(), lockPath());
    std::vector<std::string> received;
    first.onRequest([&](const std::string& request) { received.push_back(request); });
    ASSERT_TRUE(first.lockStoreEarly());
    EXPECT_FALSE(first.isListening());

    app::SingleInstance second(socketPath(), lockPath());
    EXPECT_FALSE(second.lockStoreEarly());
    ASSERT_EQ(first.start("open"), app::SingleInstance::Start::primary);
    EXPECT_TRUE(first.isListening());

    auto outcome = std::async(std::launch::async, [&] { return second.start("action todo"); });
    ASSERT_TRUE(pumpUntil(
        [&] { return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(outcome.get(), app::SingleInstance::Start::handedOver);
    EXPECT_EQ(received, std::vector<std::string>{"action todo"});
}

TEST_F(SingleInstanceTest, SilentConnectionIsClosedAtItsDeadline) {
    app::SingleInstance first(socketPath(), lockPath());
    ASSERT_TRUE(first.becomePrimary());
    QLocalSocket silent;
    silent.connectToServer(socketPath());
    ASSERT_TRUE(silent.waitForConnected(1000));
    ASSERT_TRUE(pumpUntil([&] { return first.pendingConnectionCount() == 1; }));

    advance(app::SingleInstance::kRequestDeadlineSeconds - 0.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.pendingConnectionCount(), 1u);
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);

    advance(1.0);
    EXPECT_EQ(first.pendingConnectionCount(), 0u);
    EXPECT_TRUE(pumpUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }));
}

// Another process that opens many connections to the socket and never says a word on them.
class SilentClients {
  public:
    SilentClients(const QString& socketPath, int count) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(),
                    std::min<std::size_t>(path.size(), sizeof(address.sun_path) - 1));
        if (::pipe(report_) != 0)
            ADD_FAILURE() << "pipe";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report_[0]);
            rlimit files{};
            ::getrlimit(RLIMIT_NOFILE, &files);
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
            int opened = 0;
            for (; opened < count; ++opened) {
                int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0 ||
                    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                    break;
            }
            (void)!::write(report_[1], &opened, sizeof(opened));
            while (true)
                ::pause();  // keeps every connection open until killed
        }
        ::close(report_[1]);
    }
    ~SilentClients() {
        ::kill(pid_, SIGKILL);  // it may still be waiting to connect
        ::waitpid(pid_, nullptr, 0);
        ::close(report_[0]);
    }
    bool done() const {
        pollfd ready{report_[0], POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }
    int opened() const {
        int count = -1;
        return ::read(report_[0], &count, sizeof(count)) == sizeof(count) ? count : -1;
    }

  private:
    int report_[2]{-1, -1};
    pid_t pid_ = -1;
};

// Lowers this process's limit of open files for the length of a test, so that connections
// held open run into it after a few dozen instead of a thousand.
class FileLimit {
  public:
    explicit FileLimit(rlim_t headroom) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlim_t open = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/fd"))
            ++open;
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(saved_.rlim_cur, open + headroom);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

TEST_F(SingleInstanceTest, ManySilentClientsDoNotKeepALaterStartOut) {
    auto first = startFirst();
    app::SingleInstance second(socketPath(), lockPath());
    ASSERT_FALSE(second.becomePrimary());

    constexpr int kJammers = 400;
    FileLimit limit(64);
    SilentClients jam(socketPath(), kJammers);
    ASSERT_TRUE(pumpUntil([&] { return jam.done(); }));
    EXPECT_EQ(jam.opened(), kJammers);
    EXPECT_LE(first->pendingConnectionCount(), app::SingleInstance::kMaxPendingConnections);

    EXPECT_TRUE(sendWhilePumping(second, "action record"));
    EXPECT_EQ(received, std::vector<std::string>{"action record"});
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
