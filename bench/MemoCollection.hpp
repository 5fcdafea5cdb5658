/*
 * Builds benchmark memos whose text and kinds repeat for a given seed, and writes them to
 * preferences under the memo storage key. words() joins random picks from a fixed list mixing
 * ASCII, accented, CJK and emoji text. memoCollection() gives each memo a kind and fills the
 * fields that kind uses. storeMemos() encodes a whole list in one setData call.
 */
#pragma once
// Collections of memos of mixed kinds, about 600 bytes each when stored, for the benchmarks.

#include <random>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Preferences.hpp"

namespace benchdata {

inline std::string words(std::mt19937& random, int count) {
    static const char* kWords[] = {"milk",  "meeting", "idea",   "call",  "Café",    "travel",
                                   "写作",  "book",    "garden", "train", "dentist", "photo",
                                   "music", "😀",       "report", "lunch", "walk",    "remember"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

// Newest first, as the store keeps them; a few memos per day going back in time.
inline std::vector<tallowmark::MemoItem> memoCollection(std::size_t count, unsigned seed = 42) {
    std::mt19937 random(seed);
    // Kind "1" comes up in about three draws of ten; the others in about one each.
    static const char* kKinds[] = {"1", "1", "1", "2", "3", "4", "5", "6", "7", "8"};
    // One fresh folder id is shared by all memos of a call. It and the memo ids differ between
    // runs even with the same seed.
    std::string folderID = foundation::Uuid::make().uuidString();
    std::vector<tallowmark::MemoItem> items;
    items.reserve(count);
    double date = 737654321.123456;
    for (std::size_t i = 0; i < count; ++i) {
        tallowmark::MemoItem m;
        m.type = kKinds[random() % std::size(kKinds)];
        m.text = words(random, 12) + " #" + std::to_string(i);
        // Kinds "2", "4" and "6" get an image named after the memo's id; other kinds get an empty
        // string.
        m.image = {m.type == "2" || m.type == "4" || m.type == "6" ? m.id.uuidString() + ".jpg"
                                                                   : ""};
        m.fileName = m.type == "1" ? m.text : m.id.uuidString() + ".jpg";
        m.createDate = foundation::Date{date};
        // Each memo is seven hours plus under one second older than the one before, so the list
        // runs newest first.
        date -= 3600.0 * 7 + (random() % 1000) / 1000.0;
        m.backgroundColor = m.type == "7" || m.type == "8" ? "#5856D6" : "";
        m.tag = {random() % 5 == 0 ? "Tag_Book" : ""};
        m.folderID = folderID;
        m.address = m.type == "8" ? "2024/05/20 09:30  Weekly" : "";
        if (m.type == "7") {
            m.todoList = {
                tallowmark::TodoItem{foundation::Uuid::make(), "", true, words(random, 3)},
                tallowmark::TodoItem{foundation::Uuid::make(), "", false, words(random, 2)}};
        }
        // The reminder date equals the creation date.
        m.remindDate = m.createDate;
        items.push_back(std::move(m));
    }
    return items;
}

// Stores `memos` as the program's collection, for the store the benchmark opens next.
inline void storeMemos(const std::vector<tallowmark::MemoItem>& memos) {
    foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey,
                                                tallowmark::encodeMemoItems(memos));
}

}  // namespace benchdata
