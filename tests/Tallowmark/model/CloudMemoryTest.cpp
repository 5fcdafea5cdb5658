// A pass copies files of any size through a bounded amount of memory. A child process (a fresh
// program, where no memory that earlier tests freed can hide what the pass takes) runs one pass
// that downloads and uploads a few large files and reports how far its peak resident size
// (VmHWM) rose above where it stood before the pass.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "Tallowmark/model/CloudFixture.hpp"

// The parent's environment is copied from environ into the child's, behind the scratch-folder
// variable.
extern char** environ;

namespace {

// Name of the environment variable that hands the scratch folder to the child test; the child
// asserts that it is present.
constexpr const char* kChildFolder = "TALLOWMARK_TEST_MEMORY_CHILD";
// 48 << 20 is 48 MiB per file.
constexpr std::size_t kFileBytes = std::size_t(48) << 20;
// In KiB, the unit VmHWM reports: 24 * 1024 = 24576 KiB, which is 24 MiB.
constexpr long kBoundKiB = 24 * 1024;  // half of one file

// VmHWM in /proc/self/status is the process's peak resident size in kB. stol skips the spaces
// after the six-character label and stops at " kB". If the line is absent the result is -1, which
// the parent's check that idle is above zero rejects.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

// Writes 1 MiB at a time, so the test never holds a whole file in memory; 48 chunks reach
// kFileBytes exactly.
void writeLarge(const std::filesystem::path& path, char fill) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string chunk(1 << 20, fill);
    for (std::size_t written = 0; written < kFileBytes; written += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

class CloudMemory : public testsupport::CloudMachines {};

// Three 48 MiB files wait in the cloud to be downloaded, and two local ones of the same size wait
// to be uploaded.
TEST_F(CloudMemory, APassOverLargeFilesKeepsItsPeakWithinHalfAFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep freed blocks and shadow every byte touched";
#endif
    std::vector<std::string> down;
    for (char fill : {'a', 'b', 'c'}) {
        auto video = memo("4", std::string("from elsewhere ") + fill, 0);
        down.push_back(mediaOf(video)[0]);
        writeLarge(cloudDocuments() / down.back(), fill);
    }
    std::vector<tallowmark::MemoItem> local;
    for (char fill : {'x', 'y'}) {
        local.push_back(memo("5", std::string("made here ") + fill, 1));
        writeLarge(documents() / mediaOf(local.back())[0], fill);
    }
    store(local);
    auto report = scratch / "peak";

    // The scratch folder goes in as KEY=value ahead of the inherited entries. The vector only
    // points into folder and environ, so both must stay alive until the spawn.
    std::string folder = std::string(kChildFolder) + "=" + scratch.native();
    std::vector<char*> environment{folder.data()};
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(nullptr);
    // The child is this same test binary, told to run only the disabled child test.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=CloudMemoryChild.DISABLED_Pass";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child pass failed";

    long idle = 0, peak = 0;
    // The child writes idle and peak as two numbers. If the report is missing, both stay 0 and the
    // check below fails.
    std::ifstream(report) >> idle >> peak;
    ASSERT_GT(idle, 0);
    // Records the rise as a property in the test's report.
    RecordProperty("peak_rise_KiB", static_cast<int>(peak - idle));
    EXPECT_LT(peak - idle, kBoundKiB) << "peak " << peak << " KiB, before the pass " << idle
                                      << " KiB, files of " << (kFileBytes >> 10) << " KiB";
    // The sizes show that every copy was made in full, so a low peak cannot come from a pass that
    // copied nothing.
    for (const auto& relative : down)
        EXPECT_EQ(std::filesystem::file_size(documents() / relative), kFileBytes) << relative;
    for (const auto& memo : local) {
        auto relative = mediaOf(memo)[0];
        EXPECT_EQ(std::filesystem::file_size(cloudDocuments() / relative), kFileBytes) << relative;
    }
}

// Run by the test above in a process of its own.
TEST(CloudMemoryChild, DISABLED_Pass) {
    // Points the data folder at the parent's machine A and the cloud folder at its cloud, then
    // restarts preferences so that they are read from there.
    const char* folder = std::getenv(kChildFolder);
    ASSERT_TRUE(folder);
    std::filesystem::path scratch(folder);
    setenv("XDG_DATA_HOME", (scratch / "machine-A").c_str(), 1);
    setenv("TALLOWMARK_CLOUD_DIR", (scratch / "cloud").c_str(), 1);
    foundation::Preferences::resetStandardForTests();
    auto memos = tallowmark::decodeMemoItems(
        foundation::Preferences::standard().data(tallowmark::Memo::kStorageKey).value_or(""));
    ASSERT_TRUE(memos);
    // Measured after the collection is decoded, so that only the pass's own rise counts.
    long idle = peakResidentKiB();
    {
        tallowmark::CloudManager manager;
        manager.loactItems = *memos;
        manager.prepareContainer();
        manager.startQuery();
        testsupport::settleCloud();
    }
    // VmHWM never falls, so reading it after the pass gives the highest point the pass reached.
    std::ofstream(scratch / "peak") << idle << " " << peakResidentKiB();
}

}  // namespace
