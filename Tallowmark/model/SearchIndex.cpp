#include "Tallowmark/model/SearchIndex.hpp"

#include "Tallowmark/model/TextSearch.hpp"

namespace tallowmark {

void SearchIndex::build(const MemoItems& items) {
    clear();
    std::size_t total = 0;
    for (const auto& item : items)
        total += item.text.size();
    texts_.reserve(total);
    starts_.reserve(items.size() + 1);
    for (const auto& item : items) {
        starts_.push_back(texts_.size());
        appendComposed(item.text, texts_);
    }
    starts_.push_back(texts_.size());
    built_ = true;
}

void SearchIndex::clear() {
    std::string().swap(texts_);
    std::vector<std::size_t>().swap(starts_);
    built_ = false;
}

std::string_view SearchIndex::textAt(std::size_t position) const {
    return std::string_view(texts_).substr(starts_[position],
                                           starts_[position + 1] - starts_[position]);
}

std::vector<std::size_t> SearchIndex::find(std::string_view needle) const {
    std::vector<std::size_t> found;
    std::string_view all(texts_);
    std::size_t memo = 0;
    std::size_t memos = starts_.empty() ? 0 : starts_.size() - 1;
    for (std::size_t at = all.find(needle); at != std::string_view::npos && memo < memos;) {
        while (starts_[memo + 1] <= at)
            ++memo;
        // A match that runs on into the next memo's text is no match.
        if (at + needle.size() <= starts_[memo + 1]) {
            found.push_back(memo);
            at = all.find(needle, starts_[++memo]);
        } else {
            at = all.find(needle, at + 1);
        }
    }
    return found;
}

std::vector<std::size_t> SearchIndex::find(std::string_view needle,
                                           const std::vector<std::size_t>& candidates) const {
    std::vector<std::size_t> found;
    for (std::size_t memo : candidates) {
        if (textAt(memo).find(needle) != std::string_view::npos)
            found.push_back(memo);
    }
    return found;
}

}  // namespace tallowmark
