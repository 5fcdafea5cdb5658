#pragma once
// Scroll views, lazy stacks and scroll readers (internal).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/core/Node.hpp"
#include "platform/ui/core/View.hpp"
#include "platform/ui/layout/ScrollView.hpp"

namespace ui {

// The row at the top of a scroll view: which one (by id, with where it stood as a hint) and how
// far into it the view's top is. Kept across rebuilds, so that rows changing height above it or
// around it do not move what the user sees.
struct ScrollAnchor {
    std::string id;
    std::size_t index = 0;
    double delta = 0;
};

struct ScrollState {
    double offset = 0;
    std::optional<ScrollAnchor> anchor;
    double anchoredOffset = -1;  // the offset the anchor was taken at; another one was scrolled to
    double contentHeight = 0;
    double viewport = 0;
    std::optional<double> reported;
    double shown = 0;          // the offset drawn now (on its way to `offset` while animated)
    bool animateNext = false;  // an animated scrollTo aimed at a row in this update
};

struct ScrollTargets {
    struct Pending {
        std::string id;
        std::optional<UnitPoint> anchor;
        bool animated = false;
        int settlePasses = 3;  // rows found by estimate are measured, then aimed at again
    };
    std::vector<std::weak_ptr<ScrollState>> views;
    std::optional<Pending> pending;
    void add(const std::shared_ptr<ScrollState>& state);
};

class LazyStackNode;

// Row position in the content of a scroll view: top and height relative to the content's top
// (and, in a lazy stack, the row's index).
struct RowPlace {
    double top;
    double height;
    std::size_t index = 0;
};

class ScrollViewNode : public Node, public Scrollable {
  public:
    ScrollViewNode(std::shared_ptr<Node> content, ScrollOptions options)
        : options_(std::move(options)) {
        addChild(std::move(content));
    }
    ScrollState& state() const { return *state_; }
    double offset() const override { return state_->offset; }
    double shownOffset() const override { return state_->shown; }
    void scrollBy(double delta) override;
    void setOffset(double offset) override;
    double maxOffset() const override;
    // Like a platform scroll view, its whole frame takes touches and the wheel, and nothing
    // outside it reaches its content.
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }
    bool admitsTouch(QPointF point) const override { return frame_.contains(point); }
    Scrollable* scrollable() override { return this; }
    // The indicator's knob, in window coordinates, while the content is longer than the view.
    std::optional<QRectF> indicator() const;
    // A press in the strip along the trailing edge takes the indicator: the knob jumps under
    // it, and the content follows the knob, this many points of offset per point moved.
    bool indicatorStripContains(QPointF point) const override;
    double grabIndicator(QPointF point) override;
    // Scrolling by keys: a page (the view less a line kept in sight), or to either end.
    void page(int pages) override;
    void scrollToEnd(bool bottom) override;

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;
    void draw(QPainter& painter) override;

  private:
    bool aimAtPending();
    std::optional<RowPlace> keepAnchoredRow(Node& content, bool& moved);
    void noteAnchor(Node& content, const std::optional<RowPlace>& kept);
    void settleAnchoredRow(Node& content, QSizeF& size);
    ScrollOptions options_;
    std::shared_ptr<ScrollState> state_ = std::make_shared<ScrollState>();
};

std::optional<RowPlace> locateRow(Node& content, const std::string& id);

class LazyStackNode : public Node {
  public:
    using RevisionAt = std::function<std::uint64_t(std::size_t)>;
    LazyStackNode(StackOptions options, std::size_t count,
                  std::function<std::string(std::size_t)> idAt, RevisionAt revisionAt,
                  std::function<Element(std::size_t)> rowAt)
        : options_(options),
          count_(count),
          idAt_(std::move(idAt)),
          revisionAt_(std::move(revisionAt)),
          rowAt_(std::move(rowAt)) {}
    // Rows whose ids the owner keeps (and changes with the rows); the stack borrows them.
    LazyStackNode(StackOptions options, std::shared_ptr<const RowIds> ids, RevisionAt revisionAt,
                  std::function<Element(std::size_t)> rowAt)
        : options_(options),
          count_(ids->size()),
          revisionAt_(std::move(revisionAt)),
          rowAt_(std::move(rowAt)),
          ids_(std::move(ids)) {}
    std::optional<RowPlace> locate(const std::string& id);
    // Like locate, trying the row at `hint` first (where it was at the last layout), and with a
    // row whose height is still an estimate built and measured first (and kept built): a place
    // worked out from an estimate would move once the row is drawn.
    std::optional<RowPlace> locateMeasured(const std::string& id, std::size_t hint);
    // The row covering `y` (from the stack's top) and how far into it `y` is.
    std::optional<ScrollAnchor> rowAt(double y) const;
    std::size_t builtRows() const;

  protected:
    void onPrepare() override;
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;
    void draw(QPainter& painter) override;
    void childContentChanged(Node& child) override;

  private:
    // What the stack keeps of a row across layouts and across evaluations of its owner: the
    // height measured for a revision and width, and the built row while it is on or near the
    // screen.
    struct KeptRow {
        std::uint64_t revision = 0;
        double width = -1;
        double height = -1;
        std::shared_ptr<Node> node;
    };
    struct Memory {
        std::unordered_map<std::string, KeptRow> rows;
        std::uint64_t unversioned = 0;  // stands for the revision of stacks without one
    };
    double spacing() const { return options_.spacing.value_or(defaultSpacing); }
    const std::string& idOf(std::size_t index) const { return (*ids_)[index]; }
    void recallHeights();
    void computeTops();
    std::uint64_t revision(std::size_t index) const;
    std::shared_ptr<Node> row(std::size_t index);
    double measureRow(std::size_t index, Node& node, double width);
    void setHeight(std::size_t index, double height);
    QRectF viewport() const;

    StackOptions options_;
    std::size_t count_;
    std::function<std::string(std::size_t)> idAt_;
    RevisionAt revisionAt_;
    std::function<Element(std::size_t)> rowAt_;
    ContentOwner owner_;
    std::uint64_t ownRevision_ = 0;
    std::shared_ptr<const RowIds> ids_;  // made from idAt_ at each preparation, or borrowed
    std::vector<double> heights_;        // < 0: not measured yet
    std::vector<double> tops_;
    double estimate_ = 60;
    double knownSum_ = 0;
    std::size_t knownCount_ = 0;
    std::shared_ptr<Memory> memory_;
    std::vector<std::size_t> placed_;  // indexes of the rows in children(), in order
    std::optional<double> width_;
};

// Finds the enclosing scroll view when placed; the host hands it over once per appearance.
class ScrollLookupNode : public Node {
  public:
    ScrollLookupNode(std::shared_ptr<Node> child, std::function<void(const ScrollProxy&)> found)
        : found_(std::move(found)) {
        addChild(std::move(child));
    }
    const std::function<void(const ScrollProxy&)>& found() const { return found_; }
    void accept(TreeVisitor& visitor) override { visitor.visit(*this); }
    std::shared_ptr<ScrollState> scrollState() const { return state_; }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override { return children()[0]->measure(p); }
    void placeChildren() override;

  private:
    std::function<void(const ScrollProxy&)> found_;
    std::shared_ptr<ScrollState> state_;
};

class ScrollReaderNode : public Node {
  public:
    explicit ScrollReaderNode(std::function<Element(const ScrollProxy&)> content)
        : content_(std::move(content)) {}

  protected:
    void onPrepare() override;
    QSizeF sizeThatFits(const Proposal& p) override { return children()[0]->measure(p); }

  private:
    std::function<Element(const ScrollProxy&)> content_;
    ContentOwner owner_;
};

}  // namespace ui
