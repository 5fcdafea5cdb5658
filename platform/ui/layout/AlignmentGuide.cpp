// Alignment guides, drawing order and layout direction: modifiers that change where children of
// a container go, not what they draw.

#include "platform/ui/layout/AlignmentGuide.hpp"

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Nodes.hpp"

namespace ui {

namespace {

// An empty element has no node, so an EmptyNode stands in; every modifier below then always has a
// real child to pass through to.
std::shared_ptr<Node> orEmpty(const std::shared_ptr<Node>& node) {
    return node ? node : std::make_shared<EmptyNode>();
}

// Answers only the one guide it was built for, by calling compute_ with the queried size and the
// child, so the closure can read the child's own guides through ViewDimensions; any other guide
// query goes on to PassNode.
class GuideNode : public PassNode {
  public:
    using Compute = std::function<double(const ViewDimensions&)>;
    GuideNode(std::shared_ptr<Node> child, std::optional<HAlign> h, std::optional<VAlign> v,
              Compute compute)
        : PassNode(std::move(child)), h_(h), v_(v), compute_(std::move(compute)) {}

    std::optional<double> explicitGuide(HAlign guide, QSizeF size) const override {
        // For a vertical-guide modifier h_ is nullopt, so no horizontal guide matches and the
        // query passes on unchanged.
        if (h_ == guide)
            return compute_(ViewDimensions{size.width(), size.height(), &child()});
        return PassNode::explicitGuide(guide, size);
    }
    std::optional<double> explicitGuide(VAlign guide, QSizeF size) const override {
        if (v_ == guide)
            return compute_(ViewDimensions{size.width(), size.height(), &child()});
        return PassNode::explicitGuide(guide, size);
    }

  private:
    std::optional<HAlign> h_;
    std::optional<VAlign> v_;
    Compute compute_;
};

class ZIndexNode : public PassNode {
  public:
    ZIndexNode(std::shared_ptr<Node> child, double value)
        : PassNode(std::move(child)), value_(value) {}
    // Returns the stored value as it is, whatever zIndex the child itself reports.
    double zIndex() const override { return value_; }

  private:
    double value_;
};

// The guide set inside, or the edge or centre it names (leading/top 0, centre, trailing/bottom).
template <typename Guide>
double guideOrEdge(const ViewDimensions& d, Guide guide, double length) {
    // Without a node only the default position is possible; with one, a guide set further inside
    // the element wins.
    if (d.node)
        if (auto set = d.node->explicitGuide(guide, QSizeF(d.width, d.height)))
            return *set;
    // int(guide) counts leading/top 0, centre 1, trailing/bottom 2, so for a width of 80 this
    // gives 0, 40 or 80.
    return length * int(guide) / 2;
}

}  // namespace

double ViewDimensions::operator[](HAlign guide) const {
    return guideOrEdge(*this, guide, width);
}

double ViewDimensions::operator[](VAlign guide) const {
    return guideOrEdge(*this, guide, height);
}

Element Element::alignmentGuide(HAlign guide,
                                std::function<double(const ViewDimensions&)> compute) const {
    return Element(
        std::make_shared<GuideNode>(orEmpty(shared()), guide, std::nullopt, std::move(compute)));
}

Element Element::alignmentGuide(VAlign guide,
                                std::function<double(const ViewDimensions&)> compute) const {
    return Element(
        std::make_shared<GuideNode>(orEmpty(shared()), std::nullopt, guide, std::move(compute)));
}

Element Element::zIndex(double value) const {
    return Element(std::make_shared<ZIndexNode>(orEmpty(shared()), value));
}

Element Element::layoutDirection(LayoutDirection direction) const {
    // Only the environment seen by the child changes: EnvNode applies this lambda to a copy of its
    // environment before preparing the child.
    return Element(std::make_shared<EnvNode>(
        orEmpty(shared()), [direction](Env& env) { env.layoutDirection = direction; }));
}

}  // namespace ui
