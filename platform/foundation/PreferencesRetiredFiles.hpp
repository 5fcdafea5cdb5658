#pragma once
// The value files of a preferences store that no row names any more. A file a row gives up is
// recorded in the transaction that replaced the row, so that one left by a kill before its
// removal goes at the next start. A file no row ever gave up is never removed: it may be the only
// copy of a value whose store was lost. Called with the database's mutex held.

#include <string>

#include "platform/foundation/PreferencesDatabase.hpp"

namespace foundation {

class PreferencesRetiredFiles {
  public:
    explicit PreferencesRetiredFiles(PreferencesDatabase& database);

    // Records, inside the caller's transaction, that no row names the file `name` any more.
    bool retire(const std::string& name, std::string& why);
    // Removes the recorded files; one that cannot be removed is tried again at the next start.
    void removeAll();

  private:
    PreferencesDatabase& database_;
};

}  // namespace foundation
