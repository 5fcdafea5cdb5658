#pragma once
// The writes of a preferences store, each one durable transaction: a whole value or changes of
// the elements of an array value, the removal of a key, and its move to another key. A large
// whole value's file is complete and durable before the row names it; the file the row named
// before goes once the new row is committed. Each write takes the database's locks itself, and
// has the store's integrity check settled (`settle`) before it writes anything.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PendingWrites.hpp"
#include "platform/foundation/PreferencesDatabase.hpp"
#include "platform/foundation/PreferencesRetiredFiles.hpp"
#include "platform/foundation/PreferencesRows.hpp"
#include "platform/foundation/PreferencesWriter.hpp"

namespace foundation {

class PreferencesRowWrites {
  public:
    PreferencesRowWrites(PreferencesDatabase& database, const PreferencesRows& rows,
                         PreferencesRetiredFiles& retired, std::function<void()> settle);

    // The whole value (when given), then the element changes. A value kept as elements stays
    // so. `whileCommitted` runs once the write is stored, with the database's mutex held.
    WriteOutcome store(const std::string& key, const PreferenceValue* whole,
                       const std::vector<ElementChange>& changes, bool asElements, std::string& why,
                       const std::function<void()>& whileCommitted = {});
    void remove(const std::string& key);
    // False when `to` holds a value, `from` none, or the move failed.
    bool rename(const std::string& from, const std::string& to);

  private:
    bool belongsInFile(const std::string& key, stored::Kind kind, const std::string& bytes) const;
    WriteOutcome storeRows(const std::string& key, const PreferenceRow& old,
                           const PreferenceValue* whole,
                           const std::optional<std::vector<std::string_view>>& slices,
                           const std::optional<std::string>& newFile,
                           const std::vector<ElementChange>& changes, bool asElements,
                           bool& replacedOld, std::string& why);
    static std::size_t descendingRemovals(const std::vector<ElementChange>& changes,
                                          std::size_t at);
    bool removeRun(const std::string& key, const std::vector<ElementChange>& changes,
                   std::size_t at, std::size_t run, std::string& why);
    bool upsertRow(const std::string& key, int storedKind, const std::string& bytes,
                   std::int64_t number, std::string& why);

    PreferencesDatabase& database_;
    const PreferencesRows& rows_;
    PreferencesRetiredFiles& retired_;
    std::function<void()> settle_;
};

}  // namespace foundation
