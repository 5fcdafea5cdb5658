#include "platform/preview/PdfProbe.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/preview/PdfPages.hpp"

namespace preview {

namespace {

// The helper must not outlive the window that asked for it, nor take more than its share.
bool bindHelper(const char* addressSpace) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() == 1)
        return false;
    char* end = nullptr;
    const long long bytes = std::strtoll(addressSpace, &end, 10);
    if (end == addressSpace || *end != '\0' || bytes <= 0)
        return false;
    // A helper that runs out of its share ends at once, without writing gigabytes of core.
    const rlimit noCore{0, 0};
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0)
        return false;
    return !kPdfHelperAddressSpaceLimited || ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace

void runPdfHelperIfAsked(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], kPdfHelperOption) != 0)
        return;
    if (!bindHelper(argv[2]))
        std::_Exit(3);
    std::_Exit(servePdfPages(argv[3]));
}

}  // namespace preview
