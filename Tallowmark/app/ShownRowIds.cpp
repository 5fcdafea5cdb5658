#include "Tallowmark/app/ShownRowIds.hpp"

#include <string_view>
#include <unordered_set>

namespace tallowmark {
namespace {

// The shown memos' identifiers, in their order: the memos themselves are read once.
std::vector<foundation::Uuid> identifiersOf(const ShownMemos& shown) {
    std::vector<foundation::Uuid> ids;
    ids.reserve(shown.size());
    for (const MemoItem& memo : shown)
        ids.push_back(memo.id);
    return ids;
}

}  // namespace

ShownRowIds::ShownRowIds(const ShownMemos& shown, MadeAhead madeAhead)
    : shown_(shown), madeAhead_(std::move(madeAhead)) {}

const ui::RowIds& ShownRowIds::current() {
    applyInsertions();
    if (stale_ || ids_->size() != shown_.size())
        makeAll();
    return *ids_;
}

void ShownRowIds::forget() {
    stale_ = true;
    insertions_.clear();
}

void ShownRowIds::makeAll() {
    const std::vector<foundation::Uuid> identifiers = identifiersOf(shown_);
    // At start, the texts of the memos read then were made while the window was built.
    std::optional<IdentifierTexts> madeAhead =
        madeAhead_ ? madeAhead_(identifiers) : std::optional<IdentifierTexts>();
    IdentifierTexts made = madeAhead ? std::move(*madeAhead) : identifierTextsOf(identifiers);
    std::vector<std::string>& ids = made.texts;
    idsRepeat_ = made.anIdentifierRepeats;
    if (idsRepeat_) {
        // Stored or synced data can hold two memos with one identifier: each keeps a row of its
        // own, the later ones keyed by their position as well.
        std::unordered_set<std::string> seen;
        for (std::size_t row = 0; row < ids.size(); ++row) {
            if (!seen.insert(ids[row]).second)
                ids[row] += "#" + std::to_string(row);
        }
    }
    // The look-up from id to row waits for the first change that needs it, after the rows are on
    // screen.
    ids_->assign(std::move(ids));
    stale_ = false;
}

// Keys of rows sharing an identifier hold positions, which shift: those are made again.
void ShownRowIds::follow(const foundation::CollectionChange& change) {
    using Kind = foundation::CollectionChange::Kind;
    if (stale_ || idsRepeat_ || change.kind == Kind::reset) {
        forget();
        return;
    }
    switch (change.kind) {
        case Kind::inserted:
            followInserted(change);
            break;
        case Kind::removed:
            followRemoved(change);
            break;
        case Kind::replaced:
            followReplaced(change);
            break;
        case Kind::reset:
            break;
    }
}

std::optional<std::size_t> ShownRowIds::shownIndexOf(
    const foundation::CollectionChange& change) const {
    std::optional<std::size_t> at = shown_.indexOf(change.index);
    if (at && shown_[*at].id.uuidString() == change.id)
        return at;
    return std::nullopt;
}

// A memo a search does not keep has no row; one that should have a row but is not where the
// store says makes them all again.
void ShownRowIds::followInserted(const foundation::CollectionChange& change) {
    if (std::optional<std::size_t> at = shownIndexOf(change))
        insertRow(*at, change.id);
    else if (shown_.showsAll())
        forget();
}

void ShownRowIds::followRemoved(const foundation::CollectionChange& change) {
    applyInsertions();
    if (stale_)
        return;
    if (std::optional<std::size_t> at = ids_->find(change.id))
        ids_->erase(*at);
    else if (shown_.showsAll())
        forget();
}

// A changed memo can come into the search shown or leave it.
void ShownRowIds::followReplaced(const foundation::CollectionChange& change) {
    if (shown_.showsAll())
        return;
    applyInsertions();
    if (stale_)
        return;
    std::optional<std::size_t> shownAt = shownIndexOf(change);
    std::optional<std::size_t> rowAt = ids_->find(change.id);
    if (shownAt && !rowAt)
        insertRow(*shownAt, change.id);
    else if (!shownAt && rowAt)
        ids_->erase(*rowAt);
}

void ShownRowIds::insertRow(std::size_t at, std::string id) {
    if (!insertions_.empty() && insertions_.back().first >= at)
        applyInsertions();
    if (!stale_)
        insertions_.emplace_back(at, std::move(id));
}

// The insertions waiting, in one pass. A memo whose identifier is already shown (stored or synced
// data can hold two) makes the ids again.
void ShownRowIds::applyInsertions() {
    if (insertions_.empty())
        return;
    std::unordered_set<std::string_view> arriving;
    for (const auto& [at, id] : insertions_) {
        if (!arriving.insert(id).second || ids_->find(id)) {
            forget();
            return;
        }
    }
    ids_->insert(std::exchange(insertions_, {}));
}

}  // namespace tallowmark
