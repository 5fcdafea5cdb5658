#pragma once
// Opening a preferences store, and what becomes of one that cannot be opened. A store that SQLite
// reports as corrupt, or that fails its integrity check, is moved aside (never deleted), started
// afresh, and what can still be read of it is copied into the fresh one; a store that cannot be
// opened for any other reason is left as it is, and the values live in memory for this run. The
// integrity check runs beside the first reads; its verdict is acted on before the first write and
// before a read hands anything out. A store of the earlier layout has its rows moved into their
// compact table later, on a connection of its own.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/IntegrityCheck.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/PreferencesDatabase.hpp"
#include "platform/foundation/PreferencesRetiredFiles.hpp"

namespace foundation {

class PreferencesOpening {
  public:
    // `whenSound` is called (with the database's mutex held) once the store is found sound.
    PreferencesOpening(PreferencesDatabase& database, PreferencesRetiredFiles& retired,
                       std::function<void()> whenSound);

    // Opens the store at `file` into the database, or recovers as above. True when it holds rows
    // of the earlier layout, to be moved (moveLayout) once the program has started.
    bool open(const std::filesystem::path& file);
    // Called with the database's mutex held. True when the store was replaced: whatever was
    // read from it before does not count.
    bool settleIntegrity();
    // On the writer thread. The move runs on a connection of its own, so that reads through the
    // store's connection go on meanwhile. Its free pages are given back as well.
    void moveLayout();
    // On the writer thread, once the store is found sound. The first commit after opening starts
    // the write-ahead log afresh and syncs its header and the folder that names it as well: two
    // syncs more than any later commit, which the first change a user makes would wait for.
    void startLog();

    // Under the database's mutex, once the verdict is settled.
    const std::optional<std::string>& openProblem() const { return openProblem_; }
    std::optional<Preferences::Recovery> takeRecovery() { return std::exchange(recovery_, {}); }

  private:
    // Where the database and its value files went.
    struct MovedAside {
        std::filesystem::path database;
        std::filesystem::path values;
    };
    // The database, its write-ahead companions and its value files go aside together, never
    // deleted.
    static MovedAside moveAside(const std::filesystem::path& file);
    // A store that could not be opened, or failed its check: kept in memory for this run when
    // the file may still hold everything, otherwise moved aside and started afresh.
    void recover(const std::filesystem::path& file, Opened opened, const std::string& problem);
    void recoverFrom(const MovedAside& moved, const std::filesystem::path& file);
    void openInMemory();
    void moveLayoutOnOwnConnection();

    PreferencesDatabase& database_;
    PreferencesRetiredFiles& retired_;
    std::function<void()> whenSound_;
    std::filesystem::path storePath_;  // the store as named when opened
    std::unique_ptr<IntegrityCheck> check_;
    std::optional<std::string> openProblem_;
    std::optional<Preferences::Recovery> recovery_;
};

}  // namespace foundation
