#pragma once
// The elements of a JSON array as slices of its text, without decoding them: a value kept as an
// array is stored element by element, and the slices joined by commas inside brackets give back
// the compact array they came from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The top-level elements of `text`, trimmed of surrounding white space, or nothing when the text
// is not one array (unbalanced brackets, an unterminated string, anything after the array).
// Elements themselves are not validated.
std::optional<std::vector<std::string_view>> jsonArraySlices(std::string_view text);
// The elements complete before the text stops being one array (cut short, or damaged further
// on): what can still be told apart of a damaged array. All of them when the text is one.
std::vector<std::string_view> jsonArraySlicesBeforeDamage(std::string_view text);

// "[" + the elements joined by "," + "]".
template <typename Elements>
std::string joinJsonArray(const Elements& elements) {
    std::size_t size = 2;
    for (const auto& element : elements)
        size += element.size() + 1;
    std::string out;
    out.reserve(size);
    out.push_back('[');
    for (const auto& element : elements) {
        if (out.size() > 1)
            out.push_back(',');
        out.append(element.data(), element.size());
    }
    out.push_back(']');
    return out;
}

}  // namespace foundation
