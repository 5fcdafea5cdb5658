#pragma once
// What a share sheet offers: a file, a piece of text or a web address.

#include <string>

namespace app {

struct ShareItem {
    enum class Kind { file, text, webAddress };
    Kind kind = Kind::text;
    std::string value;  // the file's absolute path, the text, or the address

    static ShareItem file(std::string path) { return {Kind::file, std::move(path)}; }
    static ShareItem text(std::string text) { return {Kind::text, std::move(text)}; }
    static ShareItem webAddress(std::string url) { return {Kind::webAddress, std::move(url)}; }
    bool operator==(const ShareItem&) const = default;
};

}  // namespace app
