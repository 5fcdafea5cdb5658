#include "Tallowmark/model/ChatDocument.hpp"

namespace tallowmark {

ChatDocument::ChatDocument(std::filesystem::path fileURL) : cloud::Document(std::move(fileURL)) {}

std::string ChatDocument::contentsForType(const std::string&) const {
    return data.value_or("");
}

bool ChatDocument::loadFromContents(std::string contents, const std::string&) {
    data = std::move(contents);
    return true;
}

}  // namespace tallowmark
