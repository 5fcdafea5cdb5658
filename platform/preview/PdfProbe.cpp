#include "platform/preview/PdfProbe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/preview/PdfPages.hpp"

extern char** environ;

namespace preview {

namespace {

constexpr const char* kMeasureOption = "--measure-pdf";

// The helper's answer: "pages N" once the document opened and every page was measured.
[[noreturn]] void measureAndExit(const char* path) {
    const int pages = pdfPageCount(path);
    if (pages < 0)
        std::_Exit(1);
    std::printf("pages %d\n", pages);
    std::fflush(stdout);
    std::_Exit(0);
}

// Waits for the helper until it ends or the deadline passes, collecting what it writes.
bool awaitHelper(pid_t helper, int output, double deadline, std::string& written, int& status) {
    for (;;) {
        pollfd readable{output, POLLIN, 0};
        if (::poll(&readable, 1, 20) > 0) {
            char chunk[256];
            const ssize_t got = ::read(output, chunk, sizeof chunk);
            if (got > 0 && written.size() < 4096)
                written.append(chunk, std::size_t(got));
        }
        if (::waitpid(helper, &status, WNOHANG) == helper) {
            char chunk[256];
            ssize_t got;
            while ((got = ::read(output, chunk, sizeof chunk)) > 0 && written.size() < 4096)
                written.append(chunk, std::size_t(got));
            return true;
        }
        if (foundation::Clock::monotonic() > deadline) {
            ::kill(helper, SIGKILL);
            ::waitpid(helper, &status, 0);
            return false;
        }
    }
}

}  // namespace

void measurePdfIfAsked(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kMeasureOption) == 0)
        measureAndExit(argv[2]);
}

PdfMeasure measurePdf(const std::filesystem::path& path, double deadline) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    std::string self = "/proc/self/exe";
    std::string file = path.string();
    char* arguments[] = {self.data(), const_cast<char*>(kMeasureOption), file.data(), nullptr};
    pid_t helper = 0;
    const int spawned = posix_spawn(&helper, self.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (spawned != 0) {
        ::close(channel[0]);
        foundation::logError("cannot start the PDF helper for " + file, std::strerror(spawned));
        return {};
    }
    std::string written;
    int status = 0;
    const bool ended = awaitHelper(helper, channel[0], deadline, written, status);
    ::close(channel[0]);
    if (!ended) {
        foundation::logError("gave up measuring the PDF " + file, "it took too long");
        return {PdfMeasure::Outcome::expired, 0};
    }
    int pages = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(written.c_str(), "pages %d", &pages) != 1)
        return {};
    return {PdfMeasure::Outcome::measured, pages};
}

}  // namespace preview
