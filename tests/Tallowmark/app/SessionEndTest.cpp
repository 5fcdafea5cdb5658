// The end of a session, met as the desktop ends the program: a SIGTERM, then a SIGKILL a few
// seconds later. While no save can succeed, the program still ends in time, and what it could
// not store is there at the next start.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tallowmark/app/UnsavedMemos.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/MemoBuilder.hpp"
#include "support/PrivateSessionBus.hpp"
#include "support/ProgramProcess.hpp"
#include "support/StoredMemoTexts.hpp"

#ifdef TALLOWMARK_PROGRAM

namespace {

namespace fs = std::filesystem;

// Files of the program may grow to this size and no further: room for the store's shared-memory
// index (32 KB) and for a copy of the collection below, but not for the store's log to take the
// collection as well.
constexpr rlim_t kFileSizeLimit = 48 * 1024;
constexpr int kArrivingMemos = 60;

// Memos arrive from the cloud while the session's file-size limit keeps the store from growing:
// every save fails and is retried. The session ends: the program is gone within its grace, not
// held by its window, and the next start, with the limit gone and no cloud, shows the memos.
TEST(SessionEnd, SigtermEndsTheProgramWhileSavesFailAndTheNextStartHasTheMemos) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path root = home.path().toStdString();
    std::vector<tallowmark::MemoItem> arriving;
    std::vector<std::string> texts;
    for (int i = 0; i < kArrivingMemos; ++i) {
        texts.push_back("From the cloud " + std::to_string(100 + i));
        arriving.push_back(testsupport::memoOf("1", texts.back(), 1714996800.0 - 60 * i));
    }
    std::sort(texts.begin(), texts.end());
    // Oldest first: the program's own copy, written back once the memos are in its store, is
    // newest first.
    fs::create_directories(root / "cloud/Documents");
    const fs::path cloudCopy = root / "cloud/Documents/userinfo.info";
    std::ofstream(cloudCopy, std::ios::binary) << tallowmark::encodeMemoItems(
        std::vector<tallowmark::MemoItem>(arriving.rbegin(), arriving.rend()));

    QProcessEnvironment environment = testsupport::programEnvironment(root);
    environment.insert("TALLOWMARK_CLOUD_DIR", QString::fromStdString((root / "cloud").string()));
    QProcess program;
    program.setChildProcessModifier([] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kFileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    // Its SIGTERM handling is in place once the first frame is drawn.
    ASSERT_TRUE(testsupport::startUntilTheFirstFrame(program, TALLOWMARK_PROGRAM, environment))
        << program.readAllStandardError().toStdString();
    const std::string failing = "Could not store preference \"" +
                                std::string(tallowmark::Memo::kStorageKey) + "\"; trying again";
    std::string output = testsupport::readErrorsUntil(program, failing);
    ASSERT_NE(output.find(failing), std::string::npos) << output;
    // The memos are in the program, not in its store: it has written its copy for the cloud.
    auto holdsTheMemos = [&] {
        std::ifstream in(cloudCopy, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto copy = tallowmark::decodeMemoItems(bytes);
        return copy && copy->size() == arriving.size() && copy->front().text == arriving[0].text;
    };
    ASSERT_TRUE(testsupport::pumpUntil(holdsTheMemos)) << output;

    program.terminate();
    const bool ended = program.waitForFinished(30000);
    output += program.readAllStandardError().toStdString();
    if (!ended) {
        program.kill();
        program.waitForFinished(60000);
    }
    ASSERT_TRUE(ended) << "still running after SIGTERM:\n" << output;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    EXPECT_TRUE(fs::exists(root / "data/tallowmark" / tallowmark::UnsavedMemos::file().filename()))
        << output;

    // The next start, with the limit gone and no cloud, ended once its window is drawn.
    QProcess again;
    ASSERT_TRUE(testsupport::startUntilTheFirstFrame(again, TALLOWMARK_PROGRAM,
                                                     testsupport::programEnvironment(root)))
        << again.readAllStandardError().toStdString();
    std::string said = testsupport::readErrorsUntil(again, "are stored again");
    EXPECT_NE(said.find("are stored again"), std::string::npos) << said;
    again.terminate();
    ASSERT_TRUE(again.waitForFinished(30000));
    said += again.readAllStandardError().toStdString();
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(again.exitCode(), 0) << said;

    EXPECT_EQ(testsupport::storedMemoTexts(root), texts);
    EXPECT_FALSE(fs::exists(root / "data/tallowmark" / tallowmark::UnsavedMemos::file().filename()))
        << "kept although stored";
}

}  // namespace

#endif
