#pragma once
// Vertical scrolling. ScrollView takes the proposal and lays its content out from the top at its
// own width and an unspecified height; wheel and vertical drags scroll it. Its offset survives
// rebuilds (kept by the view's place in the tree).
// LazyVStack builds only the rows on and near the screen (others count with estimated heights)
// and keeps rows it built while they stay within a screen of the viewport; each row is
// identified by its id, so scrollTo(id) finds it, and rows keep their identity when the list
// changes.
// ScrollReader hands its content a proxy that scrolls the scroll views inside it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/layout/RowIds.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace ui {

struct ScrollOptions {
    bool showsIndicators = true;
    // Called after a layout in which the offset (points scrolled from the top) changed.
    std::function<void(double offset)> onOffsetChange{};
};

Element ScrollView(Element content, ScrollOptions options = {});

// Rows by index: `count` rows, row i identified by idAt(i) and built by rowAt(i). The functions
// are kept until the next rebuild and called only for i < count; they must stay valid that long
// (capture copies or objects that outlive the screen).
Element LazyVStack(StackOptions options, std::size_t count,
                   std::function<std::string(std::size_t)> idAt,
                   std::function<Element(std::size_t)> rowAt);

// The same with revisions: revisionAt(i) changes whenever what row i shows changes (a counter
// bumped by the collection, a hash of the row's inputs). A row whose id and revision are
// unchanged keeps its built tree and measured height across evaluations of the owner; only a
// row with a new revision is built and measured again. Without revisions, rows are built again
// whenever the owner is evaluated again.
Element LazyVStack(StackOptions options, std::size_t count,
                   std::function<std::string(std::size_t)> idAt,
                   std::function<std::uint64_t(std::size_t)> revisionAt,
                   std::function<Element(std::size_t)> rowAt);

// The same with the ids kept by the owner, one list changed with its rows (RowIds.hpp): the stack
// borrows them instead of asking for each one at every build. Rows past the list's end (it
// shrank before the next build) count as empty.
Element LazyVStack(StackOptions options, std::shared_ptr<const RowIds> ids,
                   std::function<std::uint64_t(std::size_t)> revisionAt,
                   std::function<Element(std::size_t)> rowAt);

// Rows from a copy of `items`: LazyVStack({}, memos, [](auto& m){ return m.idText(); }, row)
template <typename T, typename IdFn, typename RowFn>
Element LazyVStack(StackOptions options, std::vector<T> items, IdFn idOf, RowFn row) {
    auto shared = std::make_shared<const std::vector<T>>(std::move(items));
    std::size_t count = shared->size();
    return LazyVStack(
        options, count, [shared, idOf](std::size_t i) { return std::string(idOf((*shared)[i])); },
        [shared, row](std::size_t i) { return Element(row((*shared)[i])); });
}

struct ScrollTargets;  // the scroll views under a reader

class ScrollProxy {
  public:
    ScrollProxy() = default;
    explicit ScrollProxy(std::shared_ptr<ScrollTargets> targets) : targets_(std::move(targets)) {}
    // Scrolls the scroll view holding the row `id` (lazy rows included) so that the row's
    // `anchor` meets the viewport's (top, center, bottom); nullopt scrolls the least that shows
    // it. Takes effect at the next layout (scheduled); `animated` moves what is drawn there with
    // the default animation (the offset itself changes at once).
    void scrollTo(const std::string& id, std::optional<UnitPoint> anchor = std::nullopt,
                  bool animated = false) const;
    // The offset of the first scroll view inside the reader (0 when none).
    double offset() const;
    void setOffset(double offset) const;

  private:
    std::shared_ptr<ScrollTargets> targets_;
};

Element ScrollReader(std::function<Element(const ScrollProxy&)> content);

}  // namespace ui
