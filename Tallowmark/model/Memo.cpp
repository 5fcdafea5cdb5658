#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoRowsAhead.hpp"

#include <algorithm>
#include <ctime>
#include <future>
#include <thread>

#include "Tallowmark/model/DayHeaders.hpp"
#include "Tallowmark/model/FreedMemos.hpp"
#include "Tallowmark/model/MemoItem_Class.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "Tallowmark/model/MemoSalvage.hpp"
#include "Tallowmark/model/RecordCoding.hpp"
#include "Tallowmark/model/SearchMatch.hpp"
#include "Tallowmark/model/StoreNotices.hpp"
#include "Tallowmark/model/StoreTrouble.hpp"
#include "Tallowmark/model/TextSearch.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/TimeStamp.hpp"

namespace tallowmark {

namespace {

// How many of the fields other than the identifier two memos share.
int fieldsInCommon(const MemoItem& a, const MemoItem& b) {
    const bool same[] = {a.type == b.type,
                         a.text == b.text,
                         a.image == b.image,
                         a.fileName == b.fileName,
                         a.createDate == b.createDate,
                         a.backgroundColor == b.backgroundColor,
                         a.isFavourite == b.isFavourite,
                         a.tag == b.tag,
                         a.folderID == b.folderID,
                         a.latitude == b.latitude,
                         a.longitude == b.longitude,
                         a.address == b.address,
                         a.todoList == b.todoList,
                         a.editCheck == b.editCheck,
                         a.remindDate == b.remindDate,
                         a.remindRepeate == b.remindRepeate,
                         a.dateStr == b.dateStr};
    return int(std::count(std::begin(same), std::end(same), true));
}

constexpr std::size_t kBytesPerMemo = 768;  // a generous average, so the text rarely regrows

void encodeRange(json::Writer& w, const MemoItems& items, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
        json::writeRecord(w, items[i]);
}

// The same bytes as encodeMemoItems. A large collection is encoded in slices on several threads:
// the encoding is most of a save's cost to the main thread.
std::string encodeCollection(const MemoItems& items) {
    constexpr std::size_t kSmallestSlice = 1000;
    std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::size_t slices = std::clamp<std::size_t>(items.size() / kSmallestSlice, 1, threads);
    if (slices == 1)
        return json::encodeArray(items, kBytesPerMemo);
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
foundation::CollectionChange change(foundation::CollectionChange::Kind kind, const MemoItem& memo,
                                    std::size_t index = 0) {
    return {kind, memo.id.uuidString(), index};
}
}  // namespace

void Memo::setItems(std::vector<MemoItem> items) {
    publishWillChange();
    items_ = MemoItems::fromNewestFirst(std::move(items));
    searchIndex_.clear();
    saveItems();
    changes_.announce({});
}

void Memo::insertItem(MemoItem item, std::size_t index) {
    publishWillChange();
    index = std::min(index, items_.size());
    items_.insert(index, std::move(item));
    foundation::Preferences::standard().insertElementLater(kStorageKey, index,
                                                           encodeMemoItem(items_[index]));
    searchIndex_.inserted(items_, index);
    dayHeaders_.inserted(items_, index);
    showChange(ShownChange::inserted, index);
    changes_.announce(change(foundation::CollectionChange::Kind::inserted, items_[index], index));
}

// One change for the whole batch: the memos move once, the day headers are worked out once, and
// each memo is stored in a row of its own; each insertion is then announced, nearest the newest
// first, so that a list applying them one by one ends up as the store is.
void Memo::insertByDate(std::vector<MemoItem> memos) {
    if (memos.empty())
        return;
    // Given order decides among memos of one time, as if each were inserted after the others.
    std::stable_sort(memos.begin(), memos.end(), [](const MemoItem& a, const MemoItem& b) {
        return a.createDate > b.createDate;
    });
    std::vector<std::size_t> at;
    at.reserve(memos.size());
    for (std::size_t j = 0; j < memos.size(); ++j) {
        auto after = std::partition_point(items_.begin(), items_.end(), [&](const MemoItem& kept) {
            return !(kept.createDate < memos[j].createDate);
        });
        at.push_back(static_cast<std::size_t>(after - items_.begin()) + j);
    }
    publishWillChange();
    items_.insert(at, std::move(memos));
    auto& preferences = foundation::Preferences::standard();
    for (std::size_t index : at) {
        preferences.insertElementLater(kStorageKey, index, encodeMemoItem(items_[index]));
        searchIndex_.inserted(items_, index);  // ascending: each lands where it ends up
    }
    dayHeaders_.inserted(items_, at);
    for (std::size_t index : at)
        showChange(ShownChange::inserted, index);
    for (std::size_t index : at)
        changes_.announce(
            change(foundation::CollectionChange::Kind::inserted, items_[index], index));
}

void Memo::removeItem(std::size_t index) {
    if (index >= items_.size())
        return;
    publishWillChange();
    auto removed = change(foundation::CollectionChange::Kind::removed, items_[index]);
    items_.erase(index);
    foundation::Preferences::standard().removeElementLater(kStorageKey, index);
    searchIndex_.removed(index);
    dayHeaders_.removed(items_, index);
    showChange(ShownChange::removed, index);
    changes_.announce(removed);
}

void Memo::removeItems(std::vector<std::size_t> indices) {
    std::erase_if(indices, [&](std::size_t index) { return index >= items_.size(); });
    if (indices.empty())
        return;
    publishWillChange();
    freeElsewhere(items_.erase(indices));
    searchIndex_.removed(indices);
    foundation::Preferences::standard().removeElementsLater(kStorageKey, std::move(indices));
    dayHeaders_.rebuild(items_);
    showChange(false);
    changes_.announce({});
}

void Memo::replaceItem(std::size_t index, MemoItem item) {
    if (index >= items_.size())
        return;
    publishWillChange();
    auto before = change(foundation::CollectionChange::Kind::removed, items_[index]);
    items_[index] = std::move(item);
    foundation::Preferences::standard().replaceElementLater(kStorageKey, index,
                                                            encodeMemoItem(items_[index]));
    searchIndex_.replaced(items_, index);
    dayHeaders_.replaced(items_, index);
    showChange(ShownChange::replaced, index);
    auto after = change(foundation::CollectionChange::Kind::replaced, items_[index], index);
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

// Only the encoding stays on the main thread (in slices on several threads when large); the
// durable write happens on the store's writer thread, and reads meanwhile see the new bytes.
// A change of one memo is stored by itself (insertItem, removeItem, replaceItem).
void Memo::saveItems() {
    foundation::Preferences::standard().setDataLater(kStorageKey, encodeCollection(items_));
    dayHeaders_.rebuild(items_);
    showChange(false);
}

// With no search the shown list reads through to the whole collection and needs no update.
void Memo::showChange(bool shownListUpdated) {
    previousSearch_.reset();
    if (!shownListUpdated)
        search(searchText, searchType);
}

// One memo changed under a search: the shown list gains or loses that memo alone, and the search
// it shows stays current.
void Memo::showChange(ShownChange kind, std::size_t index) {
    if (showsAllItems())
        return;
    if (!previousSearch_) {
        showChange(false);
        return;
    }
    if (kind == ShownChange::removed) {
        itemsTemp.removed(index);
        return;
    }
    bool shown = SearchMatch(searchText, searchType)(items_[index]);
    if (kind == ShownChange::inserted)
        itemsTemp.inserted(index, shown);
    else
        itemsTemp.replaced(index, shown);
}

bool Memo::showsAllItems() const {
    return itemsTemp.showsAll() && searchText.empty() && searchType.empty();
}

// A text that extends the previous one (in composed form) can only match memos the previous
// text matched: only those are searched again.
bool Memo::narrowsPreviousSearch(const std::string& needle, const std::string& type) const {
    return previousSearch_ && !itemsTemp.showsAll() && previousSearch_->type == type &&
           needle.starts_with(previousSearch_->needle);
}

void Memo::search(const std::string& text, const std::string& type) {
    searchText = text;
    searchType = type;
    if (text.empty() && type.empty()) {
        itemsTemp.showAll();
        previousSearch_.reset();
        searchIndex_.clear();
        return;
    }
    const SearchMatch matches(text, type);
    const TextMatcher& textMatcher = matches.text();
    bool narrows = narrowsPreviousSearch(textMatcher.needle(), type);
    std::vector<std::size_t> kept;
    if (!matches.typeIsTag() && matches.hasText()) {
        // The text decides first, from the memo texts laid side by side; the kind then only
        // for the memos whose text matched.
        if (!searchIndex_.isBuilt())
            searchIndex_.build(items_);
        kept = narrows ? searchIndex_.find(textMatcher.needle(), itemsTemp.positions())
                       : searchIndex_.find(textMatcher.needle());
        if (matches.hasType())
            std::erase_if(kept,
                          [&](std::size_t i) { return !matches.type().foundIn(items_[i].type); });
    } else if (narrows) {
        for (std::size_t i : itemsTemp.positions()) {
            if (matches(items_[i]))
                kept.push_back(i);
        }
    } else {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (matches(items_[i]))
                kept.push_back(i);
        }
    }
    itemsTemp.show(std::move(kept));
    previousSearch_ = PreviousSearch{textMatcher.needle(), type};
}

bool Memo::addMemo(const MemoItem& item) {
    std::string refusal;
    {
        std::lock_guard lock(lastAddedMutex_);
        refusal = storeProblem_;
    }
    if (!refusal.empty()) {
        // Nothing reaches the disk in this run: the memo is refused with the reason rather than
        // shown and lost, and what was typed stays with the caller.
        foundation::NotificationCenter::defaultCenter().post(
            kStoreProblemNotification, refusal, {{"title", std::string(kStoreProblemOpenTitle)}});
        return false;
    }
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
    adding_ = item.id;
    insertItem(item, 0);
    adding_.reset();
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
    foundation::MainQueue::async([this, alive = liveness_.token(), old, copy = updated] {
        if (!alive.expired())
            applyUpdate(old, copy);
    });
    return true;
}

std::optional<std::size_t> Memo::positionOf(const MemoItem& memo) const {
    auto it = std::find(items_.begin(), items_.end(), memo);
    if (it != items_.end())
        return std::size_t(it - items_.begin());
    // Changed since it was read: of the memos with its identifier, the one most like it, so that
    // a copy sharing the identifier is not taken for it.
    std::optional<std::size_t> best;
    int bestLikeness = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].id != memo.id)
            continue;
        int likeness = fieldsInCommon(items_[i], memo);
        if (likeness > bestLikeness) {
            best = i;
            bestLikeness = likeness;
        }
    }
    return best;
}

// Where a memo of `date` goes among the others (newest first) once the one at `leaving` is out:
// ahead of those of its own time, as the latest change among them.
std::size_t Memo::datedPosition(const foundation::Date& date, std::size_t leaving) const {
    std::size_t newer = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i != leaving && date < items_[i].createDate)
            ++newer;
    }
    return newer;
}

// A memo dated anew moves to where its date places it: the memos are kept newest first, and a
// later load would put it there anyway.
void Memo::applyUpdate(const MemoItem& old, const MemoItem& updated) {
    std::optional<std::size_t> at = positionOf(old);
    if (!at)
        return;
    std::size_t to = *at;
    if (items_[*at].createDate != updated.createDate)
        to = datedPosition(updated.createDate, *at);
    if (to == *at) {
        replaceItem(*at, updated);
        return;
    }
    removeItem(*at);
    insertItem(updated, to);
}

}  // namespace tallowmark
