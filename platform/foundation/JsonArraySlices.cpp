#include "platform/foundation/JsonArraySlices.hpp"

#include <cstring>

namespace foundation {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// The index just past the string whose opening quote is at `at`, or npos when unterminated.
std::size_t skipString(std::string_view text, std::size_t at) {
    for (++at; at < text.size(); ++at) {
        // Most of a memo is plain text: jump to the next quote or backslash at once.
        const void* stop = nullptr;
        const char* from = text.data() + at;
        std::size_t left = text.size() - at;
        const void* quote = std::memchr(from, '"', left);
        const void* escape =
            std::memchr(from, '\\', quote ? static_cast<const char*>(quote) - from : left);
        stop = escape ? escape : quote;
        if (!stop)
            return std::string_view::npos;
        at = static_cast<std::size_t>(static_cast<const char*>(stop) - text.data());
        if (text[at] == '"')
            return at + 1;
        ++at;  // the escaped character, whatever it is
    }
    return std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
    std::size_t begin = skipSpace(text, 0);
    std::size_t end = text.size();
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The elements into `slices` as they are found; false once the text is found not to be one array.
bool sliceArray(std::string_view text, std::vector<std::string_view>& slices) {
    std::size_t at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != '[')
        return false;
    std::size_t depth = 0;
    std::size_t elementStart = ++at;
    bool sawContent = false;
    while (at < text.size()) {
        char c = text[at];
        if (c == '"') {
            at = skipString(text, at);
            if (at == std::string_view::npos)
                return false;
            sawContent = true;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == '}' || (c == ']' && depth > 0)) {
            if (depth == 0)
                return false;
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            auto element = trimmed(text.substr(elementStart, at - elementStart));
            if (element.empty() && (c == ',' || sawContent || !slices.empty()))
                return false;  // "[,", "[1,]" or "[1,,2]"
            if (!element.empty())
                slices.push_back(element);
            if (c == ']')
                return skipSpace(text, at + 1) == text.size();
            elementStart = at + 1;
        }
        if (!isSpace(c))
            sawContent = true;
        ++at;
    }
    return false;
}

}  // namespace

std::optional<std::vector<std::string_view>> jsonArraySlices(std::string_view text) {
    std::vector<std::string_view> slices;
    if (!sliceArray(text, slices))
        return std::nullopt;
    return slices;
}

std::vector<std::string_view> jsonArraySlicesBeforeDamage(std::string_view text) {
    std::vector<std::string_view> slices;
    sliceArray(text, slices);
    return slices;
}

}  // namespace foundation
