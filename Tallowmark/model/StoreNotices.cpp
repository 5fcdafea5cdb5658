/*
 * Builds the sentences shown when the memo store set data aside, naming the store's file and the
 * keys or paths under which that data now sits.
 */
#include "Tallowmark/model/StoreNotices.hpp"

#include "platform/foundation/Paths.hpp"

namespace tallowmark {

namespace {

std::string storeFile() {
    // Every notice names this one file in the data directory.
    return (foundation::paths::dataDirectory() / "preferences.sqlite3").string();
}

std::string memos(std::size_t count) {
    // Singular only for exactly one: 0 gives "0 memos".
    return std::to_string(count) + (count == 1 ? " memo" : " memos");
}

std::string shownCount(std::size_t count) {
    return memos(count) + (count == 1 ? " is shown." : " are shown.");
}

std::string quotedList(const std::vector<std::string>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += i + 1 == keys.size() ? " and " : ", ";
        // Keys are joined in order with commas and a final "and", so three keys read "a", "b" and
        // "c".
        out += "\u201c" + keys[i] + "\u201d";
    }
    return out;
}

}  // namespace

std::string freeKey(const foundation::Preferences& preferences, const std::string& base) {
    std::string key = base;
    // The suffix count starts at 2, so the bare base is tried first, then base-2, base-3, until
    // one is unused.
    for (int n = 2; preferences.contains(key); ++n)
        key = base + "-" + std::to_string(n);
    return key;
}

std::string rowsKeptAsideNotice(const std::vector<std::string>& keys, std::size_t shown) {
    bool one = keys.size() == 1;
    return std::to_string(keys.size()) + (one ? " stored memo" : " stored memos") +
           " could not be read. " + (one ? "It is" : "They are") + " kept aside unchanged in " +
           storeFile() + " under " + quotedList(keys) + ". The other " + shownCount(shown);
}

std::string collectionKeptAsideNotice(const std::string& key, const std::string& problem,
                                      std::size_t shown, std::size_t unreadable) {
    std::string kept =
        " It is kept aside unchanged in " + storeFile() + " under \u201c" + key + "\u201d";
    // A named problem means nothing of the collection was loaded; otherwise the count of
    // unreadable memos is added only when it is above zero.
    if (!problem.empty())
        return "The stored memos could not be read (" + problem + ")." + kept +
               ", and the list starts empty.";
    return "The stored memos could not all be read." + kept + ". " +
           (unreadable > 0 ? memos(unreadable) + " of it could not be read; " : std::string()) +
           "what could be read is shown: " + memos(shown) + ".";
}

std::string recoveryNotice(const foundation::Preferences::Recovery& recovery, std::size_t shown) {
    // `complete` picks between all or only part of the damaged store having been copied.
    return "The store of the memos was damaged. It is kept as it was at " +
           recovery.keptAs.string() + ", and " +
           (recovery.complete ? "everything in it could still be read"
                              : "what could still be read of it") +
           " was copied into a new store. " + shownCount(shown);
}

}  // namespace tallowmark
