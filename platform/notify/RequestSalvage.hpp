#pragma once
// What a damaged reminders' store still gives before it goes aside, and the setting aside.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/notify/RequestStore.hpp"

namespace notify {

struct SalvagedRequests {
    std::vector<StoredRequest> rows;  // usable, the newest revision of each
    std::set<std::string> lost;       // identifiers the index kept of rows that could not be read

    // Tells the user of the reminders whose rows could not be read: "" when there are none.
    std::string lostText() const;
};

// The rows of the damaged store `file` as SQLite reads its table, and, when that stops at damage,
// those SQLite can still decode page by page past it. The identifiers its index still holds
// name the requests that could not be read.
SalvagedRequests salvageRequests(const std::filesystem::path& file);

// Sets the damaged store aside with its write-ahead companions, never deleting it. Returns where
// the file itself went.
std::filesystem::path moveStoreAside(const std::filesystem::path& file);

}  // namespace notify
