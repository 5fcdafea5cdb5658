// The program started as the desktop starts it, under a small address-space limit, with a named
// pipe where the reminders' store should be: it starts, says why no reminder can be kept, and
// still answers (here: it ends when asked to).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "support/ProgramProcess.hpp"

#ifdef TALLOWMARK_PROGRAM

namespace {

constexpr rlim_t kAddressSpace = 350000 * 1024;  // as `ulimit -v 350000`

TEST(HostileStoreStart, APipeInPlaceOfTheRemindersStoreNeitherHoldsNorEndsTheProgram) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::filesystem::path root = home.path().toStdString();
    QProcessEnvironment environment = testsupport::programEnvironment(root);
    environment.insert("MALLOC_ARENA_MAX", "2");
    std::filesystem::create_directories(root / "data/tallowmark");
    const std::string pipe = (root / "data/tallowmark/notifications.sqlite3").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    QProcess program;
    program.setChildProcessModifier([] {
        rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_TRUE(testsupport::startUntilTheFirstFrame(program, TALLOWMARK_PROGRAM, environment))
        << "no first frame under the limit";
    // The reminders open just after the first frame; then the program must still answer.
    std::string errors = testsupport::readErrorsUntil(program, "named pipe");
    EXPECT_NE(errors.find("named pipe"), std::string::npos) << errors;
    program.terminate();
    bool ended = program.waitForFinished(testsupport::kProgramBoundMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(testsupport::kProgramBoundMs);
    }
    EXPECT_TRUE(ended) << "the program did not answer once the reminders opened";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    struct stat info {};
    EXPECT_TRUE(::stat(pipe.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));  // left as it was
}

}  // namespace

#endif
