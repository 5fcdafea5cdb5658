#pragma once
// What one listing of the cloud "Documents" folder found, prepared in the background so that the
// synchroniser's main-thread work stays short: the files that have an extension, other than the
// unreadable copies of the collection kept aside there (those stay in the cloud folder only), and
// the set of their relative paths.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/cloud/Listing.hpp"

namespace tallowmark {

struct CloudListing {
    static constexpr const char* kCollectionName = "userinfo.info";
    // Names of the unreadable copies of the collection kept aside at the top of the folder.
    static constexpr const char* kKeptAsidePrefix = "userinfo.unreadable-";
    static constexpr const char* kKeptAsideExtension = ".info";

    std::vector<cloud::ListedFile> files;
    std::unordered_set<std::string> relativePaths;
    bool hasCollection = false;

    static CloudListing make(std::vector<cloud::ListedFile> listed);

    // Whether a file lies at this path below the cloud folder.
    bool holds(const std::string& relativePath) const { return relativePaths.count(relativePath); }

    // Whether the relative path names a copy of the collection kept aside as unreadable.
    static bool isKeptAside(std::string_view relativePath);
};

}  // namespace tallowmark
