/*
 * Gives the documents folder and the recordings folder, both worked out anew on each call, and
 * turns any text into one usable file name component.
 */
#include "Tallowmark/audio/Helper.hpp"

#include <filesystem>
#include <system_error>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace tallowmark {

namespace {

constexpr std::size_t kMaxNameBytes = 255;

bool isUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutAtCharacter(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    // Steps back from the first byte that would be dropped while it is a continuation byte. For
    // example, if bytes 254 and 255 form one two-byte character, end becomes 254 and the whole
    // character is left out.
    std::size_t end = limit;
    while (end > 0 && isUtf8Continuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

}  // namespace

Helper& Helper::shared() {
    static Helper* instance = new Helper();
    return *instance;
}

std::string Helper::rootPath() const {
    return foundation::paths::documentsDirectory().string();
}

std::string Helper::audioSavePath() const {
    auto folder = foundation::paths::documentsDirectory() / "AudioFiles";
    std::error_code error;
    // A creation failure is only logged; the path is still returned.
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error)
            foundation::logError("Could not create " + folder.string(), error.message());
    }
    return folder.string();
}

std::string Helper::validFileName(const std::string& name) {
    std::string result = name;
    for (char& c : result) {
        if (c == '/' || c == '\\' || c == '\0')
            c = '-';
    }
    // Checked after the replacement, so "/" becomes "-" rather than being refused.
    if (result.empty() || result == "." || result == "..")
        return "-";
    return cutAtCharacter(result, kMaxNameBytes);
}

}  // namespace tallowmark
