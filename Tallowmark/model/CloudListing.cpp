#include "Tallowmark/model/CloudListing.hpp"

#include <filesystem>

namespace tallowmark {

bool CloudListing::isKeptAside(std::string_view relativePath) {
    return relativePath.find('/') == std::string_view::npos &&
           relativePath.starts_with(kKeptAsidePrefix) &&
           relativePath.ends_with(kKeptAsideExtension);
}

CloudListing CloudListing::make(std::vector<cloud::ListedFile> listed) {
    CloudListing listing;
    for (auto& file : listed) {
        if (std::filesystem::path(file.relativePath).extension().empty())
            continue;
        // Kept for the user to recover by hand: another computer must not take it for a file of
        // its own and copy it into its documents folder.
        if (isKeptAside(file.relativePath))
            continue;
        listing.relativePaths.insert(file.relativePath);
        if (file.relativePath == kCollectionName)
            listing.hasCollection = true;
        listing.files.push_back(std::move(file));
    }
    return listing;
}

}  // namespace tallowmark
