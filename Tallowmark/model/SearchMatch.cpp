/*
 * Tests each memo against a search; whether the kind reads as a tag is fixed once, at
 * construction.
 */
#include "Tallowmark/model/SearchMatch.hpp"

namespace tallowmark {

SearchMatch::SearchMatch(std::string_view text, std::string_view type)
    : text_(text),
      type_(type),
      hasText_(!text.empty()),
      hasType_(!type.empty()),
      typeIsTag_(hasType_ && perceivedLength(type) >= 3) {}

bool SearchMatch::operator()(const MemoItem& memo) const {
    // In tag mode the text is ignored, and a memo with no tags never passes.
    if (typeIsTag_)
        return !memo.tag.empty() && type_.foundIn(memo.tag.front());
    return (!hasType_ || type_.foundIn(memo.type)) && (!hasText_ || text_.foundIn(memo.text));
}

}  // namespace tallowmark
