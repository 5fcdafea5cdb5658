#pragma once
// Memos as the tests need them: the fields a stored memo of that kind has, made at a set time
// (the manual clock's start by default).

#include <cstddef>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Uuid.hpp"

namespace testsupport {

inline tallowmark::MemoItem memoOf(const std::string& type, const std::string& text,
                                   double unixTime = 1714996800.0) {
    tallowmark::MemoItem memo;
    memo.type = type;
    memo.text = text;
    memo.fileName = type == "1" ? text : std::string();
    memo.image = {""};
    memo.tag = {""};
    memo.createDate = foundation::Date::fromUnix(unixTime);
    return memo;
}

// `count` memos, newest first, a minute apart back from 2024-05-06 12:00 UTC, of every shape a
// stored row may take: to-do lists, tags, texts with quotes, commas, brackets and characters
// beyond ASCII.
inline std::vector<tallowmark::MemoItem> mixedCollection(std::size_t count) {
    std::vector<tallowmark::MemoItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        tallowmark::MemoItem m;
        m.type = i % 3 == 0 ? "7" : "1";
        m.text = "memo " + std::to_string(i) + " with \"quotes\", {commas}] and 写作";
        m.image = {""};
        m.tag = {i % 5 == 0 ? "Tag_Book" : ""};
        m.createDate = foundation::Date::fromUnix(1714996800.0 - 60.0 * static_cast<double>(i));
        if (m.type == "7")
            m.todoList = {tallowmark::TodoItem{foundation::Uuid::make(), "", i % 2 == 0, "do"}};
        items.push_back(std::move(m));
    }
    return items;
}

// The texts, or the identifiers, of memos in their order: collections compared at a glance.
template <typename Memos>
std::vector<std::string> textsOf(const Memos& items) {
    std::vector<std::string> out;
    for (const auto& memo : items)
        out.push_back(memo.text);
    return out;
}
template <typename Memos>
std::vector<std::string> idsOf(const Memos& items) {
    std::vector<std::string> out;
    for (const auto& memo : items)
        out.push_back(memo.id.uuidString());
    return out;
}

}  // namespace testsupport
