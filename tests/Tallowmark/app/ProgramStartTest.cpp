// The program started as the desktop starts it, in a process of its own with fresh folders.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/preview/PdfProbe.hpp"
#include "platform/preview/PreviewFixtures.hpp"
#include "support/PrivateSessionBus.hpp"
#include "support/ProgramProcess.hpp"

#ifdef TALLOWMARK_PROGRAM

namespace {

// The libraries of the stacks loaded on first use that a process has mapped: media, PDF and
// sound, the MP3 encoder, the archive writer, the location service's client and the network
// client of places and maps (with which a start would also map Kerberos and the proxy resolver).
std::string stackLibrariesMapped(qint64 pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    std::string found;
    while (std::getline(maps, line)) {
        for (const char* library :
             {"libavcodec", "libavformat", "libQt6Pdf", "libQt6Multimedia", "libpulse",
              "libmp3lame", "libminizip", "libQt6Positioning", "tallowmark-stacks", "libQt6Network",
              "libgssapi_krb5", "libproxy"}) {
            if (line.find(library) != std::string::npos && found.find(library) == std::string::npos)
                found += std::string(library) + " ";
        }
    }
    return found;
}

bool mapsLibrary(qint64 pid, const std::string& library) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos)
            return true;
    }
    return false;
}

using testsupport::programEnvironment;

// Starts the program on `environment` and waits for its first frame; false when none came.
bool startUntilTheFirstFrame(QProcess& program, const QProcessEnvironment& environment) {
    return testsupport::startUntilTheFirstFrame(program, TALLOWMARK_PROGRAM, environment);
}

TEST(ProgramStart, TheFirstFrameIsDrawnWithoutTheMediaPdfSoundPositionAndNetworkLibraries) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    ASSERT_TRUE(startUntilTheFirstFrame(program, programEnvironment(home.path().toStdString())))
        << program.readAllStandardError().toStdString();
    EXPECT_TRUE(mapsLibrary(program.processId(), "libQt6Widgets"));  // the maps are readable
    EXPECT_EQ(stackLibrariesMapped(program.processId()), "");
    EXPECT_TRUE(testsupport::terminatesCleanly(program));
}

// With the location service on the system bus, the stacks' module with its client is loaded once
// the first frame is drawn, every symbol of it bound as it loads, and the program goes on.
TEST(ProgramStart, TheLocationClientLoadsAfterTheFirstFrameWhereTheServiceIsOnTheBus) {
    testsupport::PrivateSessionBus systemBus;
    ASSERT_TRUE(systemBus.running()) << systemBus.failure().toStdString();
    QDBusConnection service = systemBus.connect();
    ASSERT_TRUE(service.registerService("org.freedesktop.GeoClue2"));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = programEnvironment(home.path().toStdString());
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
    QProcess program;
    ASSERT_TRUE(startUntilTheFirstFrame(program, environment))
        << program.readAllStandardError().toStdString();
    auto loaded = [&] {
        return mapsLibrary(program.processId(), "tallowmark-stacks.so") &&
               mapsLibrary(program.processId(), "libQt6Positioning");
    };
    EXPECT_TRUE(
        testsupport::pumpUntil([&] { return loaded() || program.state() != QProcess::Running; }));
    EXPECT_TRUE(loaded());
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(testsupport::terminatesCleanly(program));
}

// A second start while the program runs hands its request to it and ends; the running program
// goes on. Each start tries to take the store first thing: only the first one holds it.
TEST(ProgramStart, ASecondStartHandsItsRequestOverAndEnds) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess first;
    ASSERT_TRUE(startUntilTheFirstFrame(first, programEnvironment(home.path().toStdString())))
        << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(programEnvironment(home.path().toStdString()));
    second.start(TALLOWMARK_PROGRAM, {"--action", "todo"});
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(testsupport::terminatesCleanly(first));
}

// The helper that reads and draws PDFs is the program itself: its first use of Qt PDF loads the
// stacks, every symbol of which is bound as they load.
TEST(ProgramStart, TheStacksLoadOnFirstUse) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::filesystem::path root = home.path().toStdString();
    std::filesystem::path pdf = previewtest::makePdf(root / "three.pdf", 3);
    QProcess program;
    program.setProcessEnvironment(programEnvironment(root));
    program.start(TALLOWMARK_PROGRAM,
                  {preview::kPdfHelperOption, QString::number(preview::kPdfHelperAddressSpace),
                   QString::fromStdString(pdf.string())});
    program.write("draw 1 100\n");
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const std::string sizes = "pages 3\npage 20000 30000\npage 20000 30000\npage 20000 30000\n";
    const std::string picture = "picture 1 100 150\n";
    const std::string said = program.readAllStandardOutput().toStdString();
    EXPECT_EQ(said.substr(0, sizes.size() + picture.size()), sizes + picture);
    EXPECT_EQ(said.size(), sizes.size() + picture.size() + 100 * 150 * 4);
}

// Under an English locale the program's console lines are English, the line of its activation
// too.
TEST(ProgramStart, AnEnglishStartSaysItsActivationInEnglish) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = programEnvironment(home.path().toStdString());
    environment.insert("LANG", "en_US.UTF-8");
    environment.insert("LC_ALL", "en_US.UTF-8");
    environment.remove("LANGUAGE");
    QProcess program;
    ASSERT_TRUE(startUntilTheFirstFrame(program, environment))
        << program.readAllStandardError().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(errors.find("程序激活"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Tallowmark is active"), std::string::npos) << errors;
}

// Asked for its options, or given one it does not know, the program answers and ends as a
// program should, not by a crash on its way out.
TEST(ProgramStart, HelpAndUnknownOptionsEndNormally) {
    struct Case {
        const char* argument;
        int exitCode;
        const char* said;  // on the output for help, on the error output otherwise
    };
    for (const Case& given :
         {Case{"--help", 0, "--windowless"},
          Case{"--no-such-option", 1, "Unknown option 'no-such-option'"},
          Case{"--action=reminder", 1,
               "unknown action \"reminder\"; the actions are: location, remind, todo, record"}}) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home.path().toStdString()));
        program.start(TALLOWMARK_PROGRAM, {given.argument});
        ASSERT_TRUE(program.waitForFinished(60000)) << given.argument;
        std::string output = program.readAllStandardOutput().toStdString();
        std::string errors = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << given.argument << ": " << errors;
        EXPECT_EQ(program.exitCode(), given.exitCode) << given.argument << ": " << errors;
        const std::string& said = given.exitCode == 0 ? output : errors;
        EXPECT_NE(said.find(given.said), std::string::npos) << given.argument << ": " << said;
    }
}

// The module loaded on first use calls the program's own functions: every one of them must be in
// the program, or the module would fail to load the first time the user needs it. Loaded with the
// program and bound at once, a module that needs a function the program lacks stops the start.
TEST(ProgramStart, TheModuleFindsInTheProgramWhatItCalls) {
    const std::filesystem::path folder = std::filesystem::path(TALLOWMARK_PROGRAM).parent_path();
    for (const char* module : {"tallowmark-stacks.so"}) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = programEnvironment(home.path().toStdString());
        environment.insert("LD_PRELOAD", QString::fromStdString((folder / module).string()));
        environment.insert("LD_BIND_NOW", "1");
        // A program built with AddressSanitizer wants its runtime first; the module comes first
        // here, which changes nothing the sanitizer checks.
        QString sanitizer = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") +
                                               "verify_asan_link_order=0");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(TALLOWMARK_PROGRAM, {"--help"});
        ASSERT_TRUE(program.waitForFinished(60000)) << module;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << module;
        EXPECT_EQ(program.exitCode(), 0)
            << module << ": " << program.readAllStandardError().toStdString();
    }
}

TEST(ProgramStart, AWindowlessStartWithNothingPendingEndsBeforeOpeningTheMemos) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::filesystem::path root = home.path().toStdString();
    QProcess program;
    program.setProcessEnvironment(programEnvironment(root));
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
