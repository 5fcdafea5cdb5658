// The program's stacks come from its module, loaded the first time one is needed: a PDF preview,
// the location service's client. Without the module (gone, or not a module at all) the program
// goes on: it says why, the feature is not there, and nothing stored is lost.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/preview/PdfProbe.hpp"
#include "platform/preview/PreviewFixtures.hpp"
#include "support/MemoBuilder.hpp"
#include "support/PrivateSessionBus.hpp"
#include "support/StoredMemoTexts.hpp"

#ifdef TALLOWMARK_PROGRAM

namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 60000;

QProcessEnvironment environmentAt(const fs::path& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"data", "cache", "config", "runtime"})
        fs::create_directories(root / folder);
    fs::permissions(root / "runtime", fs::perms::owner_all);
    environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((root / "cache").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "runtime").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LANG", "en_US.UTF-8");
    environment.insert("LC_ALL", "en_US.UTF-8");
    environment.remove("LANGUAGE");
    environment.remove("TALLOWMARK_CLOUD_DIR");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    return environment;
}

// Three memos kept as a start finds them.
std::vector<std::string> storeThreeMemos(const fs::path& root) {
    std::vector<tallowmark::MemoItem> memos;
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        texts.push_back("Kept memo " + std::to_string(i));
        memos.push_back(testsupport::memoOf("1", texts.back(), 1714996800.0 - 60 * i));
    }
    fs::create_directories(testsupport::programStoreFile(root).parent_path());
    {
        foundation::Preferences store(testsupport::programStoreFile(root));
        store.setData(tallowmark::Memo::kStorageKey, tallowmark::encodeMemoItems(memos));
        store.flush();
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

void endNormally(QProcess& program) {
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// The previewer's PDF helper is the program itself, through the module's Qt PDF.
TEST(StackModule, APdfIsMeasuredAndDrawnThroughTheModule) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path root = home.path().toStdString();
    fs::path pdf = previewtest::makePdf(root / "two.pdf", 2);
    QProcess program;
    program.setProcessEnvironment(environmentAt(root));
    program.start(TALLOWMARK_PROGRAM,
                  {preview::kPdfHelperOption, QString::number(preview::kPdfHelperAddressSpace),
                   QString::fromStdString(pdf.string())});
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput().toStdString(),
              "pages 2\npage 20000 30000\npage 20000 30000\n");
}

// A copy of the program in a folder of its own, beside a module that is missing, is not one, or
// is the module of another build (the same module with its build identifier changed).
struct Stackless {
    enum class Module { missing, notAModule, anotherBuild };
    const char* name;
    Module module;
};

// The module's bytes with the last character of its build identifier (a time, '-', 16 hex
// digits) changed; empty when none is found.
std::string moduleOfAnotherBuild(const fs::path& module) {
    std::ifstream in(module, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = bytes.find("Z-"); at != std::string::npos;
         at = bytes.find("Z-", at + 1)) {
        const std::size_t last = at + 2 + 15;
        if (at < 15 || last >= bytes.size() || bytes[at - 7] != 'T')
            continue;
        bool hex = true;
        for (std::size_t i = at + 2; i <= last; ++i)
            hex = hex && std::isxdigit(static_cast<unsigned char>(bytes[i]));
        if (!hex)
            continue;
        bytes[last] = bytes[last] == '0' ? '1' : '0';
        return bytes;
    }
    return {};
}

class StacklessProgram : public ::testing::TestWithParam<Stackless> {
  protected:
    QTemporaryDir home;
    fs::path root;
    fs::path program;

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        root = home.path().toStdString();
        fs::create_directories(root / "bin");
        program = root / "bin/tallowmark";
        fs::copy_file(TALLOWMARK_PROGRAM, program);
        const fs::path module = root / "bin/tallowmark-stacks.so";
        if (GetParam().module == Stackless::Module::notAModule)
            std::ofstream(module) << "not a module\n";
        if (GetParam().module == Stackless::Module::anotherBuild) {
            std::string other = moduleOfAnotherBuild(fs::path(TALLOWMARK_PROGRAM).parent_path() /
                                                     "tallowmark-stacks.so");
            ASSERT_FALSE(other.empty()) << "no build identifier in the module";
            std::ofstream(module, std::ios::binary) << other;
        }
    }
};

// Where the location service is on the system bus, the program opens its client just after the
// first frame, from the module: without the module it says why and goes on, and the memos it found
// stay as they were, to the end.
TEST_P(StacklessProgram, TheProgramGoesOnWithTheReasonAndTheMemosStay) {
    testsupport::PrivateSessionBus systemBus;
    ASSERT_TRUE(systemBus.running()) << systemBus.failure().toStdString();
    QDBusConnection service = systemBus.connect();
    ASSERT_TRUE(service.registerService("org.freedesktop.GeoClue2"));
    const std::vector<std::string> kept = storeThreeMemos(root);
    QProcessEnvironment environment = environmentAt(root);
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
    QProcess started;
    started.setProcessEnvironment(environment);
    started.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(started.waitForStarted(kWaitMs));
    const std::string module = (root / "bin/tallowmark-stacks.so").string();
    std::string said;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        said += started.readAllStandardError().toStdString();
        return said.find("loading " + module) != std::string::npos ||
               started.state() != QProcess::Running;
    }));
    EXPECT_NE(said.find("loading " + module), std::string::npos) << said;
    EXPECT_EQ(started.state(), QProcess::Running) << "the program ended: " << said;
    endNormally(started);
    EXPECT_EQ(testsupport::storedMemoTexts(root), kept);
}

// The PDF helper cannot serve the previewer: it ends with a failure and the reason, as a helper
// that cannot open its file does, never by a crash.
TEST_P(StacklessProgram, ThePdfHelperEndsWithTheReason) {
    fs::path pdf = previewtest::makePdf(root / "two.pdf", 2);
    QProcess started;
    started.setProcessEnvironment(environmentAt(root));
    started.start(QString::fromStdString(program.string()),
                  {preview::kPdfHelperOption, QString::number(preview::kPdfHelperAddressSpace),
                   QString::fromStdString(pdf.string())});
    started.closeWriteChannel();
    ASSERT_TRUE(started.waitForFinished(kWaitMs));
    EXPECT_EQ(started.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(started.exitCode(), 1);
    std::string said = started.readAllStandardError().toStdString();
    EXPECT_NE(said.find("Recordings, videos, previews, archives and maps are not available"),
              std::string::npos)
        << said;
}

INSTANTIATE_TEST_SUITE_P(ModuleGone, StacklessProgram,
                         ::testing::Values(Stackless{"missing", Stackless::Module::missing},
                                           Stackless{"notAModule", Stackless::Module::notAModule},
                                           Stackless{"anotherBuild",
                                                     Stackless::Module::anotherBuild}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
