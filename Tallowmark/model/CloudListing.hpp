#pragma once
// What one listing of the cloud "Documents" folder found, prepared in the background so that the
// synchroniser's main-thread work stays short: the files that have an extension and every memo
// identifier text that occurs in their paths.

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/cloud/Listing.hpp"

namespace tallowmark {

struct CloudListing {
    static constexpr const char* kCollectionName = "userinfo.info";

    std::vector<cloud::ListedFile> files;
    std::unordered_set<std::string> identifiersInPaths;
    bool hasCollection = false;

    static CloudListing make(std::vector<cloud::ListedFile> listed);

    // Whether the identifier text occurs in the path of a listed file.
    bool mentions(const std::string& uuidText) const { return identifiersInPaths.count(uuidText); }
};

}  // namespace tallowmark
