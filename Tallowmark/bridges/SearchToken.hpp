#pragma once
// One token of the search field, equal and ordered by its text. Coded as {"text": ...} only.

#include <optional>
#include <string>
#include <string_view>

namespace tallowmark {

struct SearchToken {
    std::string text;

    bool operator==(const SearchToken&) const = default;
    auto operator<=>(const SearchToken&) const = default;

    std::string encode() const;
    // Nothing unless the JSON is an object whose only key is "text", holding a string.
    static std::optional<SearchToken> decode(std::string_view json);
};

}  // namespace tallowmark

template <>
struct std::hash<tallowmark::SearchToken> {
    std::size_t operator()(const tallowmark::SearchToken& token) const noexcept {
        return std::hash<std::string>()(token.text);
    }
};
