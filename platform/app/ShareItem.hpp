#pragma once
// What a share sheet offers: a file, a piece of text or a web address.

#include <string>

namespace app {

struct ShareItem {
    enum class Kind { file, text, webAddress };
    Kind kind = Kind::text;
    std::string value;  // the file's absolute path, the text, or the address
    std::string name;   // what the user calls the file; its own name when empty

    static ShareItem file(std::string path, std::string name = {}) {
        return {Kind::file, std::move(path), std::move(name)};
    }
    static ShareItem text(std::string text) { return {Kind::text, std::move(text), {}}; }
    static ShareItem webAddress(std::string url) { return {Kind::webAddress, std::move(url), {}}; }
    bool operator==(const ShareItem&) const = default;
};

}  // namespace app
