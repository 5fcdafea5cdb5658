#include "platform/app/StoreLock.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/ScratchFolder.hpp"

namespace {

using Result = app::StoreLock::Result;

// Another process, as a second program would be. It reports one byte through a pipe; nothing
// here waits for time to pass.
class ChildProcess {
  public:
    // Runs `report` in a forked child, whose answer then waits in the pipe; with `stay`, the
    // child keeps running (and holding what it took) until kill().
    ChildProcess(const std::function<char()>& report, bool stay) {
        if (::pipe(answer_) != 0 || ::pipe(hold_) != 0)
            ADD_FAILURE() << "pipe";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(answer_[0]);
            ::close(hold_[1]);
            char byte = report();
            (void)!::write(answer_[1], &byte, 1);
            if (stay)
                (void)!::read(hold_[0], &byte, 1);  // until the parent ends it
            ::_exit(0);
        }
        ::close(answer_[1]);
        ::close(hold_[0]);
    }
    ~ChildProcess() {
        kill();
        ::close(answer_[0]);
    }
    char answer() {
        char byte = '?';
        return ::read(answer_[0], &byte, 1) == 1 ? byte : '?';
    }
    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(hold_[1]);
        pid_ = -1;
    }

  private:
    int answer_[2]{-1, -1};
    int hold_[2]{-1, -1};
    pid_t pid_ = -1;
};

char tryInAnotherProcess(const std::filesystem::path& file) {
    ChildProcess child(
        [&] {
            app::StoreLock lock(file);
            switch (lock.tryLock()) {
                case Result::taken:
                    return 't';
                case Result::heldElsewhere:
                    return 'h';
                case Result::unavailable:
                    return 'u';
            }
            return '?';
        },
        false);
    return child.answer();
}

class StoreLockTest : public testsupport::ScratchFolder {
  protected:
    std::filesystem::path file() const { return folder / "tallowmark.lock"; }
};

TEST_F(StoreLockTest, AnotherProcessCannotTakeTheLockWhileItIsHeld) {
    app::StoreLock lock(file());
    ASSERT_EQ(lock.tryLock(), Result::taken);
    EXPECT_TRUE(lock.isHeld());
    EXPECT_EQ(tryInAnotherProcess(file()), 'h');

    lock.unlock();
    EXPECT_FALSE(lock.isHeld());
    EXPECT_EQ(tryInAnotherProcess(file()), 't');
}

// Something other than a regular file in the lock file's place (a named pipe would hold an open
// for reading for ever) is never taken for the lock, and is left as it was.
TEST_F(StoreLockTest, APipeInPlaceOfTheLockFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    app::StoreLock lock(file());
    EXPECT_EQ(lock.tryLock(), Result::unavailable);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_NE(lock.error().find("not a regular file"), std::string::npos) << lock.error();
    struct stat info {};
    EXPECT_TRUE(::stat(file().c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

TEST_F(StoreLockTest, ASecondLockInTheSameProcessIsRefusedToo) {
    app::StoreLock first(file());
    ASSERT_EQ(first.tryLock(), Result::taken);
    EXPECT_EQ(first.tryLock(), Result::taken);  // already held by this object
    app::StoreLock second(file());
    EXPECT_EQ(second.tryLock(), Result::heldElsewhere);
    EXPECT_FALSE(second.isHeld());
}

TEST_F(StoreLockTest, LockGoesWithTheProcessHoldingIt) {
    ChildProcess holder(
        [&] {
            static app::StoreLock lock(file());  // held for the child's whole life
            return lock.tryLock() == Result::taken ? 't' : 'n';
        },
        true);
    ASSERT_EQ(holder.answer(), 't');
    app::StoreLock lock(file());
    EXPECT_EQ(lock.tryLock(), Result::heldElsewhere);

    holder.kill();  // dies without unlocking anything
    EXPECT_EQ(lock.tryLock(), Result::taken);
}

TEST_F(StoreLockTest, LockKeptUntilExitOutlivesItsObject) {
    {
        app::StoreLock lock(file());
        ASSERT_EQ(lock.tryLock(), Result::taken);
        lock.keepUntilExit();
    }
    EXPECT_EQ(tryInAnotherProcess(file()), 'h');
}

TEST_F(StoreLockTest, LockFileThatCannotBeOpenedIsReported) {
    app::StoreLock lock(folder / "missing-folder" / "tallowmark.lock");
    EXPECT_EQ(lock.tryLock(), Result::unavailable);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_NE(lock.error().find("missing-folder"), std::string::npos) << lock.error();
}

TEST(StoreLockDefaultPath, LiesInTheDataFolder) {
    auto path = app::StoreLock::defaultPath();
    EXPECT_EQ(path.filename(), "tallowmark.lock");
    EXPECT_EQ(path.parent_path().filename(), "tallowmark");
}

}  // namespace
