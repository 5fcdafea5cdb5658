#pragma once
// While alive, every write that would make a file of this process longer than a few bytes fails
// (EFBIG), as writes do on a full disk: databases, journals and value files cannot grow. Reading
// works as before. The limit is the process's own, so no mount or privilege is needed. Given a
// room in bytes, files may grow up to that size first (a disk that fills up part-way).

#include <sys/resource.h>

#include <csignal>
#include <iostream>

namespace testsupport {

class FullDisk {
  public:
    explicit FullDisk(rlim_t room = 1) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit full = before_;
        full.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        // A standard stream whose write failed stays failed until cleared.
        std::cerr.clear();
        std::clog.clear();
        std::cout.clear();
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit before_{};
};

}  // namespace testsupport
