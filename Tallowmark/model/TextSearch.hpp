#pragma once
// The store's containment test: `needle` is not empty and occurs in `haystack` as a run of
// characters, case-sensitively, with canonically equivalent sequences counted as equal.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmark {

// One needle tested against many texts: the needle is brought to its composed form once.
class TextMatcher {
  public:
    explicit TextMatcher(std::string_view needle);
    bool foundIn(std::string_view haystack) const;
    // The needle in composed form.
    const std::string& needle() const { return needle_; }

  private:
    std::string needle_;
};

bool textContains(std::string_view haystack, std::string_view needle);
// Appends the composed (NFC) form of `text` to `out`.
void appendComposed(std::string_view text, std::string& out);
// Length in user-perceived characters (grapheme clusters).
std::size_t perceivedLength(std::string_view text);

}  // namespace tallowmark
