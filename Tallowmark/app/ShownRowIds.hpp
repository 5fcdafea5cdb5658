#pragma once
// The texts that key the rows of the memos the list shows, in order, kept with the store: a memo
// inserted, removed or changed gains or loses its one row, with every memo shown or through the
// search shown; a new search or a change of everything makes them all again when next asked for.
// The list borrows them.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Tallowmark/model/IdentifierTexts.hpp"
#include "Tallowmark/model/ShownMemos.hpp"
#include "platform/foundation/CollectionChanges.hpp"
#include "platform/ui/layout/RowIds.hpp"

namespace tallowmark {

class ShownRowIds {
  public:
    // The texts of the identifiers given (newest first) when they were made ahead, or none.
    using MadeAhead =
        std::function<std::optional<IdentifierTexts>(std::span<const foundation::Uuid>)>;

    ShownRowIds(const ShownMemos& shown, MadeAhead madeAhead);

    // The ids of the rows shown now.
    const ui::RowIds& current();
    // The same list, for the list to borrow; current() brings it up to date.
    std::shared_ptr<const ui::RowIds> borrowed() const { return ids_; }
    // The ids as they stand, not brought up to date: what a list being built counted its rows by.
    const ui::RowIds& asBorrowed() const { return *ids_; }
    // What the store announced after a change of its memos, the shown memos already updated.
    void follow(const foundation::CollectionChange& change);
    // The shown memos are another set now (a new search).
    void forget();

  private:
    void makeAll();
    void followInserted(const foundation::CollectionChange& change);
    void followRemoved(const foundation::CollectionChange& change);
    void followReplaced(const foundation::CollectionChange& change);
    // Where the memo `change` names is shown, checked by its identifier.
    std::optional<std::size_t> shownIndexOf(const foundation::CollectionChange& change) const;
    void insertRow(std::size_t at, std::string id);
    void applyInsertions();

    const ShownMemos& shown_;
    MadeAhead madeAhead_;
    std::shared_ptr<ui::RowIds> ids_ = std::make_shared<ui::RowIds>();
    bool stale_ = true;
    bool idsRepeat_ = false;  // some memos share an identifier
    // Rows inserted since the ids were last asked for, at ascending positions: a batch of
    // insertions changes the ids once.
    std::vector<std::pair<std::size_t, std::string>> insertions_;
};

}  // namespace tallowmark
