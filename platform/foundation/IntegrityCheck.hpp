#pragma once
// SQLite's quick check of a database file, run on a read-only connection of its own on a thread
// of its own, so that the store can be read while its pages are checked. The verdict is waited
// for once; destroying a check waits for its thread.

#include <filesystem>
#include <future>
#include <string>

namespace foundation {

class IntegrityCheck {
  public:
    enum class Result { ok, corrupt, notRun };
    struct Verdict {
        Result result = Result::notRun;
        std::string detail;  // SQLite's finding, or why the check could not run
    };

    explicit IntegrityCheck(const std::filesystem::path& file);
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    Verdict verdict();  // waits for the check; once only

    // The same check, on the calling thread.
    static Verdict run(const std::filesystem::path& file);

  private:
    std::future<Verdict> verdict_;
};

}  // namespace foundation
