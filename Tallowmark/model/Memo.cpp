#include "Tallowmark/model/Memo.hpp"

#include <algorithm>
#include <ctime>
#include <future>
#include <thread>

#include "Tallowmark/model/DayHeaders.hpp"
#include "Tallowmark/model/MemoItem_Class.hpp"
#include "Tallowmark/model/RecordCoding.hpp"
#include "Tallowmark/model/TextSearch.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

namespace {

std::string timeStamp() {
    std::time_t now = static_cast<std::time_t>(foundation::Clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

bool isNewestFirst(const std::vector<MemoItem>& items) {
    return std::is_sorted(items.begin(), items.end(), [](const MemoItem& a, const MemoItem& b) {
        return a.createDate > b.createDate;
    });
}

constexpr std::size_t kBytesPerMemo = 768;  // a generous average, so the text rarely regrows

void encodeRange(json::Writer& w, const std::vector<MemoItem>& items, std::size_t begin,
                 std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
        json::writeRecord(w, items[i]);
}

// The same bytes as encodeMemoItems. A large collection is encoded in slices on several threads:
// the encoding is most of a save's cost to the main thread.
std::string encodeCollection(const std::vector<MemoItem>& items) {
    constexpr std::size_t kSmallestSlice = 1000;
    std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::size_t slices = std::clamp<std::size_t>(items.size() / kSmallestSlice, 1, threads);
    if (slices == 1)
        return encodeMemoItems(items);
    auto bound = [&](std::size_t slice) { return items.size() * slice / slices; };
    std::vector<std::future<std::string>> rest;
    for (std::size_t slice = 1; slice < slices; ++slice) {
        rest.push_back(
            std::async(std::launch::async, [&items, begin = bound(slice), end = bound(slice + 1)] {
                json::Writer w((end - begin) * kBytesPerMemo);
                encodeRange(w, items, begin, end);
                return w.take();
            }));
    }
    json::Writer first(16 + items.size() * kBytesPerMemo);
    first.StartArray();
    encodeRange(first, items, 0, bound(1));
    std::string out = first.take();
    for (auto& slice : rest) {
        out.push_back(',');
        out += slice.get();
    }
    out.push_back(']');
    return out;
}

}  // namespace

Memo::Memo(FolderItem folder) : folder(std::move(folder)) {
    load();
}

Memo::~Memo() = default;

namespace {
foundation::CollectionChange change(foundation::CollectionChange::Kind kind, const MemoItem& memo) {
    return {kind, memo.id.uuidString()};
}
}  // namespace

void Memo::setItems(std::vector<MemoItem> items) {
    publishWillChange();
    items_ = std::move(items);
    saveItems();
    changes_.announce({});
}

void Memo::insertItem(MemoItem item, std::size_t index) {
    publishWillChange();
    index = std::min(index, items_.size());
    bool mirrored = showsAllItems();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    if (mirrored)
        itemsTemp.insert(itemsTemp.begin() + static_cast<std::ptrdiff_t>(index), items_[index]);
    saveChange(mirrored);
    changes_.announce(change(foundation::CollectionChange::Kind::inserted, items_[index]));
}

void Memo::removeItem(std::size_t index) {
    if (index >= items_.size())
        return;
    publishWillChange();
    bool mirrored = showsAllItems();
    auto removed = change(foundation::CollectionChange::Kind::removed, items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    if (mirrored)
        itemsTemp.erase(itemsTemp.begin() + static_cast<std::ptrdiff_t>(index));
    saveChange(mirrored);
    changes_.announce(removed);
}

void Memo::replaceItem(std::size_t index, MemoItem item) {
    if (index >= items_.size())
        return;
    publishWillChange();
    bool mirrored = showsAllItems();
    auto before = change(foundation::CollectionChange::Kind::removed, items_[index]);
    items_[index] = std::move(item);
    if (mirrored)
        itemsTemp[index] = items_[index];
    saveChange(mirrored);
    auto after = change(foundation::CollectionChange::Kind::replaced, items_[index]);
    if (before.id != after.id) {
        changes_.announce(before);
        after.kind = foundation::CollectionChange::Kind::inserted;
    }
    changes_.announce(after);
}

const std::vector<std::shared_ptr<MemoItem_Class>>& Memo::item_Classs() const {
    if (itemClassesPending_) {
        itemClassesPending_ = false;
        itemClasses_.reserve(items_.size());
        for (const auto& item : items_) {
            itemClasses_.push_back(std::make_shared<MemoItem_Class>(item));
        }
    }
    return itemClasses_;
}

void Memo::load() {
    auto& preferences = foundation::Preferences::standard();
    auto stored = preferences.data(kStorageKey);
    std::optional<std::vector<MemoItem>> decoded;
    if (stored) {
        decoded = decodeMemoItems(*stored);
        if (!decoded)
            setAsideUndecodable(*stored);
    }
    // Mirrors of an earlier load would otherwise pile up with every reload.
    publishWillChange();
    itemClasses_.clear();
    itemClassesPending_ = false;
    if (!decoded) {
        setItems({});
        return;
    }
    if (isNewestFirst(*decoded)) {
        // Already in the stored order: writing the same collection back would change nothing.
        publishWillChange();
        items_ = std::move(*decoded);
        showDateArray = dayHeaders(items_);
        changes_.announce({});
    } else {
        std::stable_sort(
            decoded->begin(), decoded->end(),
            [](const MemoItem& a, const MemoItem& b) { return a.createDate > b.createDate; });
        setItems(std::move(*decoded));
    }
    showAll();
    itemClassesPending_ = true;
}

void Memo::setAsideUndecodable(const std::string& bytes) {
    auto& preferences = foundation::Preferences::standard();
    std::string key = std::string(kStorageKey) + ".unreadable-" + timeStamp();
    std::string unique = key;
    for (int n = 2; preferences.data(unique); ++n)
        unique = key + "-" + std::to_string(n);
    preferences.setData(unique, bytes);
    foundation::logError("The stored memo collection could not be read; it is kept under \"" +
                         unique + "\" and the list starts empty");
}

// Only the encoding stays on the main thread (in slices on several threads when large); the
// durable write happens on the store's writer thread, and reads meanwhile see the new bytes.
void Memo::saveItems() {
    saveChange(false);
}

// With no search the shown list is the whole collection; a change of one memo is made to it in
// place of copying every memo into it again.
void Memo::saveChange(bool shownListUpdated) {
    foundation::Preferences::standard().setDataLater(kStorageKey, encodeCollection(items_));
    showDateArray = dayHeaders(items_);
    if (!shownListUpdated)
        search(searchText, searchType);
}

// The size check guards against a shown list changed from outside since it was filled.
bool Memo::showsAllItems() const {
    return shownIsAll_ && searchText.empty() && searchType.empty() &&
           itemsTemp.size() == items_.size();
}

void Memo::search(const std::string& text, const std::string& type) {
    searchText = text;
    searchType = type;
    if (text.empty() && type.empty()) {
        showAll();
        return;
    }
    shownIsAll_ = false;
    bool typeIsTag = !type.empty() && perceivedLength(type) >= 3;
    TextMatcher textMatcher(text);
    TextMatcher typeMatcher(type);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const MemoItem& item = items_[i];
        bool match;
        if (typeIsTag) {
            match = !item.tag.empty() && typeMatcher.foundIn(item.tag.front());
        } else {
            match = (type.empty() || typeMatcher.foundIn(item.type)) &&
                    (text.empty() || textMatcher.foundIn(item.text));
        }
        if (match)
            kept.push_back(i);
    }
    show(kept);
}

// Assigning into the shown list element by element reuses the texts it already holds; a search
// per keystroke would otherwise copy every kept memo afresh.
void Memo::show(const std::vector<std::size_t>& indices) {
    std::size_t reused = std::min(itemsTemp.size(), indices.size());
    for (std::size_t j = 0; j < reused; ++j)
        itemsTemp[j] = items_[indices[j]];
    itemsTemp.erase(itemsTemp.begin() + static_cast<std::ptrdiff_t>(reused), itemsTemp.end());
    // Reserving the exact size would move every shown memo to a new buffer on each added memo;
    // growing by doubling moves them only now and then.
    if (itemsTemp.capacity() < indices.size())
        itemsTemp.reserve(std::max(indices.size(), 2 * itemsTemp.capacity()));
    for (std::size_t j = reused; j < indices.size(); ++j)
        itemsTemp.push_back(items_[indices[j]]);
}

void Memo::showAll() {
    std::vector<std::size_t> all(items_.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    show(all);
    shownIsAll_ = true;
}

bool Memo::addMemo(const MemoItem& item) {
    {
        std::lock_guard lock(lastAddedMutex_);
        static constexpr const char* kKindsThatMayRepeat[] = {"7", "4", "2", "3", "8"};
        bool kindMayRepeat =
            std::any_of(std::begin(kKindsThatMayRepeat), std::end(kKindsThatMayRepeat),
                        [&](const char* k) { return textContains(item.type, k); });
        if (textContains(lastText, item.text) && textContains(lastType, item.type) &&
            !kindMayRepeat) {
            return false;
        }
        if (item.text.empty())
            return false;
        if (textContains(item.type, "8") && textContains(item.address, lastAddress))
            return false;
    }
    foundation::MainQueue::async([this, alive = liveness_.token(), copy = item] {
        if (!alive.expired())
            addItem(copy);
    });
    return true;
}

void Memo::addItem(const MemoItem& item) {
    insertItem(item, 0);
    std::lock_guard lock(lastAddedMutex_);
    lastText = item.text;
    lastType = item.type;
    lastAddress = item.address;
}

bool Memo::updateMemo(const MemoItem& old, const MemoItem& updated) {
    // The memo is looked up again when the block runs: by then it may have moved or gone, and
    // replacing by a remembered position would hit another memo.
    if (foundation::MainQueue::isMainThread()) {
        bool present = std::any_of(items_.begin(), items_.end(),
                                   [&](const MemoItem& m) { return m.id == old.id; });
        if (!present)
            return true;
    }
    foundation::MainQueue::async([this, alive = liveness_.token(), oldId = old.id, copy = updated] {
        if (!alive.expired())
            applyUpdate(oldId, copy);
    });
    return true;
}

void Memo::applyUpdate(const foundation::Uuid& oldId, const MemoItem& updated) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const MemoItem& m) { return m.id == oldId; });
    if (it == items_.end())
        return;
    replaceItem(static_cast<std::size_t>(it - items_.begin()), updated);
}

}  // namespace tallowmark
