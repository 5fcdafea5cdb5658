#pragma once
// One file's bytes carried to or from the cloud folder.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/cloud/Document.hpp"

namespace tallowmark {

class ChatDocument : public cloud::Document {
  public:
    explicit ChatDocument(std::filesystem::path fileURL);

    std::optional<std::string> data;     // filled by opening, or set before saving
    std::optional<std::string> imgData;  // carried, never saved or loaded

    // The bytes to save: `data`, or none at all.
    std::string contentsForType(const std::string& typeName) const;
    // Takes the opened bytes as `data`; always succeeds.
    bool loadFromContents(std::string contents, const std::string& typeName);

  protected:
    std::string contents() override { return contentsForType(typeName()); }
    bool load(std::string bytes) override { return loadFromContents(std::move(bytes), typeName()); }
};

}  // namespace tallowmark
