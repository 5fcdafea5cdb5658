#pragma once
// The memory a piece of work takes at its peak, measured in a child process so that a runaway
// allocation cannot take the test program with it: the child resets its high-water mark
// (/proc/self/clear_refs), runs the work and reports how far VmHWM rose above where it started.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS"); -1 when missing.
inline std::int64_t statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    return -1;
}

// How many kilobytes the peak resident size grew while `work` ran in a child process; nothing
// when the child did not finish (it crashed, or could not measure).
inline std::optional<std::int64_t> peakGrowthKilobytes(const std::function<void()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::int64_t before = statusKilobytes("VmHWM");
        work();
        const std::int64_t growth = statusKilobytes("VmHWM") - before;
        const bool measured =
            before > 0 && ::write(channel[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(measured ? 0 : 1);
    }
    ::close(channel[1]);
    std::int64_t growth = -1;
    const bool read = child > 0 && ::read(channel[0], &growth, sizeof growth) == sizeof growth;
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return growth;
}

}  // namespace testsupport
