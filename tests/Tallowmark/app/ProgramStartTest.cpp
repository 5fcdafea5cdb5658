// The program started as the desktop starts it, in a process of its own with fresh folders.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

#ifdef TALLOWMARK_PROGRAM

namespace {

TEST(ProgramStart, AWindowlessStartWithNothingPendingEndsBeforeOpeningTheMemos) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::filesystem::path root = home.path().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"data", "cache", "config", "runtime"})
        std::filesystem::create_directories(root / folder);
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((root / "cache").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "runtime").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("TALLOWMARK_CLOUD_DIR");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TALLOWMARK_PROGRAM, {"--windowless"});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the windowless start did not end";
    std::string printed = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << printed;
    EXPECT_FALSE(std::filesystem::exists(root / "data/tallowmark/preferences.sqlite3"))
        << "the memo store was opened";
    EXPECT_EQ(printed.find("Syncing is off"), std::string::npos) << printed;
}

}  // namespace

#endif
