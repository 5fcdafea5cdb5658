#pragma once
// Scroll views, lazy stacks and scroll readers (internal).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Node.hpp"
#include "platform/ui/ScrollView.hpp"

namespace ui {

struct ScrollState {
    double offset = 0;
    double contentHeight = 0;
    double viewport = 0;
    std::optional<double> reported;
    double shown = 0;  // the offset drawn now (on its way to `offset` while animated)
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

class ScrollViewNode : public Node {
  public:
    ScrollViewNode(std::shared_ptr<Node> content, ScrollOptions options)
        : options_(std::move(options)) {
        addChild(std::move(content));
    }
    ScrollState& state() const { return *state_; }
    void scrollBy(double delta);
    void setOffset(double offset);
    double maxOffset() const;
    // Like a platform scroll view, its whole frame takes touches and the wheel.
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;
    void draw(QPainter& painter) override;

  private:
    void aimAtPending();
    ScrollOptions options_;
    std::shared_ptr<ScrollState> state_ = std::make_shared<ScrollState>();
};

// Row position in the content of a scroll view: top and height relative to the content's top.
struct RowPlace {
    double top;
    double height;
};
std::optional<RowPlace> locateRow(Node& content, const std::string& id);

class LazyStackNode : public Node {
  public:
    LazyStackNode(StackOptions options, std::size_t count,
                  std::function<std::string(std::size_t)> idAt,
                  std::function<Element(std::size_t)> rowAt)
        : options_(options), count_(count), idAt_(std::move(idAt)), rowAt_(std::move(rowAt)) {}
    std::optional<RowPlace> locate(const std::string& id);
    std::size_t builtRows() const { return built_.size(); }

  protected:
    void onPrepare() override;
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    struct Heights {
        std::unordered_map<std::string, double> byId;
    };
    double spacing() const { return options_.spacing.value_or(defaultSpacing); }
    void computeTops();
    std::shared_ptr<Node> row(std::size_t index);
    QRectF viewport() const;

    StackOptions options_;
    std::size_t count_;
    std::function<std::string(std::size_t)> idAt_;
    std::function<Element(std::size_t)> rowAt_;
    std::vector<std::string> ids_;
    std::unordered_map<std::string, std::size_t> indexOf_;
    std::vector<double> heights_;  // < 0: not measured yet
    std::vector<double> tops_;
    double estimate_ = 60;
    double knownSum_ = 0;
    std::size_t knownCount_ = 0;
    std::shared_ptr<Heights> known_;
    std::unordered_map<std::string, std::shared_ptr<Node>> built_;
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
};

}  // namespace ui
