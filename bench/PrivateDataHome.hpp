#pragma once
// A data folder of the benchmark's own for as long as it lives (XDG_DATA_HOME points at it, and
// XDG_CACHE_HOME at its "cache" folder), on the same disk as the user's so that durable writes
// really sync; removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace benchdata {

class PrivateDataHome {
  public:
    PrivateDataHome()
        : path_(std::filesystem::temp_directory_path() /
                ("tallowmark-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
        setenv("XDG_DATA_HOME", path_.c_str(), 1);
        setenv("XDG_CACHE_HOME", (path_ / "cache").c_str(), 1);
    }
    ~PrivateDataHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;

  private:
    std::filesystem::path path_;
};

}  // namespace benchdata
