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

#ifdef TALLOWMARK_PROGRAM

namespace {

constexpr rlim_t kAddressSpace = 350000 * 1024;  // as `ulimit -v 350000`
constexpr int kBoundMs = 60000;

QProcessEnvironment environmentUnder(const std::filesystem::path& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"data/tallowmark", "cache", "config", "runtime"})
        std::filesystem::create_directories(root / folder);
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((root / "cache").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "runtime").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("MALLOC_ARENA_MAX", "2");
    environment.insert("TALLOWMARK_FIRST_FRAME_FD", "1");
    environment.remove("TALLOWMARK_CLOUD_DIR");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    return environment;
}

TEST(HostileStoreStart, APipeInPlaceOfTheRemindersStoreNeitherHoldsNorEndsTheProgram) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::filesystem::path root = home.path().toStdString();
    QProcessEnvironment environment = environmentUnder(root);
    const std::string pipe = (root / "data/tallowmark/notifications.sqlite3").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    program.start(TALLOWMARK_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(kBoundMs));
    bool drawn = false;
    while (!drawn && program.waitForReadyRead(kBoundMs))
        drawn = program.readAllStandardOutput().contains('\n');
    EXPECT_TRUE(drawn) << "no first frame under the limit";
    // The reminders open just after the first frame; then the program must still answer.
    program.setReadChannel(QProcess::StandardError);
    std::string errors = program.readAllStandardError().toStdString();
    while (errors.find("named pipe") == std::string::npos && program.waitForReadyRead(kBoundMs))
        errors += program.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("named pipe"), std::string::npos) << errors;
    program.terminate();
    bool ended = program.waitForFinished(kBoundMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(kBoundMs);
    }
    EXPECT_TRUE(ended) << "the program did not answer once the reminders opened";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    struct stat info {};
    EXPECT_TRUE(::stat(pipe.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));  // left as it was
}

}  // namespace

#endif
