#pragma once
// The program started as the desktop starts it, in a process of its own with fresh folders: the
// environment it gets, and reading what it says as it comes up.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>
#include <string>

namespace testsupport {

inline constexpr int kProgramBoundMs = 60000;  // a safety net against a hung program

// The program's environment with fresh data, cache, config and runtime folders under `root`,
// offscreen, with no cloud folder and no session bus.
inline QProcessEnvironment programEnvironment(const std::filesystem::path& root) {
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
    return environment;
}

// Asks the program to write a line on its standard output once its first frame is drawn.
inline void reportFirstFrame(QProcessEnvironment& environment) {
    environment.insert("TALLOWMARK_FIRST_FRAME_FD", "1");
}

// Waits for the line of the first frame of a program whose environment asked for it; false when
// it ended or said nothing before the bound.
inline bool waitForFirstFrame(QProcess& program) {
    program.setReadChannel(QProcess::StandardOutput);
    bool drawn = false;
    while (!drawn && program.waitForReadyRead(kProgramBoundMs))
        drawn = program.readAllStandardOutput().contains('\n');
    return drawn;
}

// Starts `program` (as set up, with its limits) at `executable` on `environment` and waits for
// its first frame; false when none came.
inline bool startUntilTheFirstFrame(QProcess& program, const QString& executable,
                                    QProcessEnvironment environment) {
    reportFirstFrame(environment);
    program.setProcessEnvironment(environment);
    program.start(executable, {});
    return program.waitForStarted(kProgramBoundMs) && waitForFirstFrame(program);
}

// Reads the program's error output until `text` appears in it or the program ends; all it read.
inline std::string readErrorsUntil(QProcess& program, const std::string& text) {
    program.setReadChannel(QProcess::StandardError);
    std::string read = program.readAllStandardError().toStdString();
    while (read.find(text) == std::string::npos && program.waitForReadyRead(kProgramBoundMs))
        read += program.readAllStandardError().toStdString();
    return read;
}

// Ends the program as the desktop ends it (SIGTERM): a success when it ends in time, normally and
// with code 0; otherwise what went wrong and what it said on its error output (a program that
// does not end is killed).
inline testing::AssertionResult terminatesCleanly(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(kProgramBoundMs)) {
        program.kill();
        program.waitForFinished(kProgramBoundMs);
        return testing::AssertionFailure() << "still running after SIGTERM";
    }
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return testing::AssertionFailure()
               << (program.exitStatus() == QProcess::NormalExit ? "ended with code " : "crashed, ")
               << program.exitCode() << ": " << program.readAllStandardError().toStdString();
    return testing::AssertionSuccess();
}

}  // namespace testsupport
