/*
 * Turns the name a user gave a stored file into a one-line display name. It falls back to the
 * stored file's own name when nothing usable was given, and appends the stored file's extension
 * unless the given name already ends in it, compared without regard to case.
 */
#include "platform/foundation/ShownFileName.hpp"

#include <cctype>

namespace foundation::paths {

namespace {

std::string lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One line without slashes or control characters, trimmed of spaces.
std::string oneLine(const std::string& given) {
    std::string name;
    for (char c : given)
        name.push_back(c == '/' ? '-' : (static_cast<unsigned char>(c) < 0x20 ? ' ' : c));
    auto first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string shownFileName(const std::string& given, const std::filesystem::path& file) {
    std::string name = oneLine(given);
    if (name.empty() || name == "." || name == "..")
        return file.filename().string();
    std::string extension = file.extension().string();
    // Given "Report.PDF" for "x.pdf" the name stays as it is; given "Report" it becomes
    // "Report.pdf".
    if (!extension.empty() &&
        lowered(std::filesystem::path(name).extension().string()) != lowered(extension))
        name += extension;
    return name;
}

}  // namespace foundation::paths
