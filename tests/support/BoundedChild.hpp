#pragma once
// Runs a piece of a test in a forked child bounded in time (and, when asked, in address space),
// so that a hang or a crash fails the test instead of holding or ending the test program. The
// parent waits for the child's end and nothing else.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

struct ChildEnd {
    int exitCode = -1;  // the child's exit code, when it exited
    int signal = 0;     // the signal that ended it (SIGALRM: it ran past its time)
    bool exited() const { return signal == 0 && exitCode >= 0; }
    std::string describe() const {
        if (signal == SIGALRM)
            return "still running when its time was up";
        if (signal != 0)
            return "ended by signal " + std::to_string(signal);
        return "exited with " + std::to_string(exitCode);
    }
};

// `body` returns the child's exit code. `addressSpace` bytes (0: no limit) bound its memory.
inline ChildEnd runBounded(const std::function<int()>& body, unsigned seconds,
                           rlim_t addressSpace = 0) {
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        if (addressSpace > 0) {
            rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::_exit(body());
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return end;
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

}  // namespace testsupport
