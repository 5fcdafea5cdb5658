#include "Tallowmark/model/CloudListing.hpp"

#include <filesystem>

namespace tallowmark {

namespace {

constexpr std::size_t kUuidLength = 36;

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool isUuidTextAt(const std::string& text, std::size_t start) {
    for (std::size_t i = 0; i < kUuidLength; ++i) {
        char c = text[start + i];
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !isUpperHex(c))
            return false;
    }
    return true;
}

void collectUuidTexts(const std::string& path, std::unordered_set<std::string>& found) {
    for (std::size_t start = 0; start + kUuidLength <= path.size(); ++start) {
        if (isUuidTextAt(path, start))
            found.insert(path.substr(start, kUuidLength));
    }
}

}  // namespace

CloudListing CloudListing::make(std::vector<cloud::ListedFile> listed) {
    CloudListing listing;
    for (auto& file : listed) {
        if (std::filesystem::path(file.relativePath).extension().empty())
            continue;
        collectUuidTexts(file.relativePath, listing.identifiersInPaths);
        if (file.relativePath == kCollectionName)
            listing.hasCollection = true;
        listing.files.push_back(std::move(file));
    }
    return listing;
}

}  // namespace tallowmark
