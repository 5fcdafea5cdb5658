#pragma once
// Whether a memo is one a search keeps: a kind of three or more characters is a tag, matched in
// the memo's first tag; otherwise the kind is matched in the memo's kind code and the text in its
// text (each only when given). Both are matched as TextMatcher does.

#include <string_view>

#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TextSearch.hpp"

namespace tallowmark {

class SearchMatch {
  public:
    SearchMatch(std::string_view text, std::string_view type);

    bool operator()(const MemoItem& memo) const;
    bool typeIsTag() const { return typeIsTag_; }
    bool hasText() const { return hasText_; }
    bool hasType() const { return hasType_; }
    const TextMatcher& text() const { return text_; }
    const TextMatcher& type() const { return type_; }

  private:
    TextMatcher text_;
    TextMatcher type_;
    bool hasText_;
    bool hasType_;
    bool typeIsTag_;
};

}  // namespace tallowmark
